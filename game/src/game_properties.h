#pragma once

// The player's settings and profiles. The window code reads the first two fields.
class GameProperties {
public:
    int mFullscreen = 1;
    int mHideSystemCursor = 1;
    float mMusicVolume = 0.5f;
    float mSoundVolume = 0.7f;
};

extern GameProperties* gGameProperties;
