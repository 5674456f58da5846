#pragma once

#include <memory>
#include <string>

#include "application.h"
#include "states/ui_gallery.h"

class GameStateManager;
class LevelTrace;
class Movie;
class PopupAchievement;

namespace KX {
class Font;
class Sprite;
class UIFont;
} // namespace KX

// The game on top of the engine: the states, the achievement pop-up, the loading screen, the
// letterbox borders, the cursor and the diagnostics overlay.
class GameApplication : public Application {
public:
    // The frame time the states and the pop-up see at most.
    static constexpr float MAX_STATE_DT = 0.033f;
    // With F10 on, every update sleeps this long.
    static constexpr int SLOW_FRAME_MS = 50;

    GameApplication();
    ~GameApplication() override;

    void update() override;
    void render() override;
    void create() override;
    void destroy() override;
    void updateLoading() override;
    void renderLoading() override;
    void renderBorders(KX::Vector2& size, KX::Vector2& offset) override;
    void renderCursor(float scale) override;

    // The command "openUrl": a file beside the executable, handed to the desktop when it is
    // a regular file that is no program; anything else is only logged.
    void openUrl(const std::string& fileName);
    // Why a name is not opened, or null when it may be.
    static const char* refusalOf(const std::string& fileName);

    // Debug: show the widget gallery window (the switch --ui-gallery).
    bool mShowUIGallery = false;
    std::unique_ptr<UIGallery> mGallery;
    // Test switches: after the logos, the level of this script name ("c_1_1") starts at once,
    // the field's random numbers seeded; the trace file follows it (LevelTrace).
    std::string mTestLevel;
    unsigned mTestSeed = 1;
    std::unique_ptr<LevelTrace> mTrace;

    std::unique_ptr<GameStateManager> mStateManager;
    std::unique_ptr<KX::Font> mOverlayFont;
    bool mOverlayShown = false;
    bool mSlowFrames = false;
    std::unique_ptr<PopupAchievement> mPopup;
    std::unique_ptr<Movie> mLoadingMovie;
    KX::Sprite* mTitleSprite = nullptr; // sprites are the sprite manager's
    KX::Sprite* mLeftBorderSprite = nullptr;
    KX::Sprite* mTopBorderSprite = nullptr;
    KX::Sprite* mCursorSprite = nullptr;
    KX::UIFont* mLoadingFont = nullptr; // fonts are the UI font manager's
    KX::UIFont* mSmallFont = nullptr;

private:
    void startTestLevelAfterLogos();
    float stateDt() const;
    void renderOverlay();
    void presentFrame();
};
