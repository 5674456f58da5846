#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/window_info.h"
#include "field/standalone_level.h"
#include "player/profile_record.h"

namespace platform {
class GraphicsDevice;
class Window;
}

namespace KX {
class ConfigManager;
class EngineAllocators;
class FileSystem;
class ObjectFactory;
class ParticleSystem;
class RenderSystem;
class SpriteManager;
class TextureManager;
class UIFontManager;
}

class GameField;

// The engine's managers that a field needs, without sound: the game's media from a folder (its
// "data.kxp" and loose files), textures and sprites on a recording graphics device or on OpenGL
// in a hidden window, the UI fonts, and optionally the particle system.
class HeadlessEngine {
public:
    enum class Device { RECORDING, OPENGL };
    // Puts something between the render system and the device (a recorder of what is drawn).
    using DeviceWrapper =
        std::function<std::unique_ptr<platform::GraphicsDevice>(std::unique_ptr<platform::GraphicsDevice>)>;

    // OpenGL without a context to be had is a fatal report.
    HeadlessEngine(const std::string& mediaFolder, bool particles, Device device = Device::RECORDING,
                   const DeviceWrapper& wrap = {});
    ~HeadlessEngine();
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    KX::RenderSystem& renderSystem() { return *mRenderSystem; }

private:
    std::string mSavedRoot;
    WindowInfo mWindow;
    std::unique_ptr<platform::Window> mGLWindow;
    std::unique_ptr<KX::EngineAllocators> mAllocators;
    std::unique_ptr<KX::FileSystem> mFiles;
    std::unique_ptr<KX::ConfigManager> mConfig;
    std::unique_ptr<KX::SpriteManager> mSprites;
    std::unique_ptr<KX::TextureManager> mTextures;
    std::unique_ptr<KX::RenderSystem> mRenderSystem;
    std::unique_ptr<KX::UIFontManager> mFonts;
    std::unique_ptr<KX::ObjectFactory> mFactory;
    std::unique_ptr<KX::ParticleSystem> mParticles;
};

// How one level went.
struct PlayResult {
    std::string mLevel;
    unsigned mSeed = 0;
    bool mWon = false;
    float mTimeUsed = 0.0f;  // the level's play time when it ended
    float mLevelTime = 0.0f; // the time the level allows
    int mStars = 0;
    int mScore = 0;
    int mGroups = 0; // clicks that took a group
    int mMisses = 0;
    int mGoalCleared = 0;
    int mGoalTotal = 0;
    int mMixes = 0; // reshuffles because no move was left
    float mSeconds = 0.0f; // field time simulated, appearances included
};

// Plays levels as a player would who clicks, whenever the field has come to rest, the group
// that clears the most goal layers (the largest of those), at 30 frames a second. Each level
// starts fresh from its seed, so a level and a seed always play the same way.
class FieldPlayer {
public:
    static constexpr float FRAME = 0.033f;

    FieldPlayer();
    ~FieldPlayer();

    // The level script (as "level_c_1_1_lua") played until it is complete or its time has run
    // out (4 seconds over, as the level screen decides), at most maxSeconds of field time.
    PlayResult play(const std::string& levelScript, unsigned seed, float maxSeconds = 3600.0f);

    // The level descriptor of a script name; campaign episode -1 for other names.
    static LevelInfo levelOfScript(const std::string& levelScript);

    // The field as the last play left it, and its level state (whose profile id names the
    // saved levels), to save the level part-way or look at it.
    GameField& field() { return *mField; }
    StandaloneLevel& level() { return mLevel; }
    // Called after every field update with its frame time (to drive the field's looks).
    std::function<void(float)> mOnFrame;

private:
    // The cell whose group the player would take; none when no group is left.
    bool chooseClick(KX::Vector2T<int>& point);
    bool settled() const;

    StandaloneLevel mLevel;
    ProfileRecord mProfile;
    unsigned mRefills = 0;
    unsigned mSeed = 0;
    // Last: it reads the player's record when it is built.
    std::unique_ptr<GameField> mField;
};
