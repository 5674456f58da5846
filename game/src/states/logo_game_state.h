#pragma once

#include <functional>
#include <string>
#include <vector>

#include "states/i_game_state.h"

namespace KX {
class Sprite;
}

// The start-up screen: the pictures of "logo_xml" one after another, each faded in, held and
// faded out over the whole screen, then the main menu.
class LogoGameState : public IGameState {
public:
    struct Logo {
        KX::Sprite* mSprite = nullptr; // the sprite manager's
        bool mEsc = false;             // a skip key moves on to the next logo
        float mAppearTime = 0.0f;
        float mShowTime = 0.0f;
        float mHideTime = 0.0f;
        float mElapsed = 0.0f;

        // The screen's fade at this logo's elapsed time.
        float fade() const;
    };

    ~LogoGameState() override;

    // Synchronous. The pictures are loose files in the folder "fsdata" beside the data root.
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onDeactivate() override;
    std::string getName() const override { return "LogoGameState"; }

    std::vector<Logo> mLogos;
    // What follows the last logo; the main menu unless set.
    std::function<void()> mOnFinished;
    unsigned mCurrent = 0;
};
