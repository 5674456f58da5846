#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/vector2.h"
#include "player/level_info.h"

namespace KX {
class LuaScript;
class Sprite;
class UICheckBox;
class UILabel;
class UIParticleFX;
class UISprite;
class UIWidget;
} // namespace KX

class GameLevel;

// One short tutorial text of a level, shown once after a delay or a number of groups.
struct Hint {
    LevelInfo mLevel; // episode and level -1: never selected for a level
    float mTimeDelay = -1.0f;
    std::int32_t mClickDelay = -1;
    std::u16string mText;
    std::int32_t mHasArrow = 0; // shown in the dark window, pointing at mPosition
    KX::Vector2 mPosition;
    KX::Sprite* mMask = nullptr; // the sprite manager's
    std::uint32_t mOrderNumber = 0;
    std::int32_t mShowInRelaxMode = 1;
    bool mShowParticle = true;
    float mWindowYOffset = 0.0f;
    bool mShown = false;
};

// What the hint clock needs of the field every frame.
struct HintProgress {
    float mPlayTime = 0.0f;
    std::int32_t mSuccessfulClicks = 0;
    bool mLevelComplete = false;
};

// The level screen's tutorial hints: those of "hints_lua" and the two built-in ones the level
// queues on events (the time penalty, the first combo), each shown at most once per profile
// ("hints%i.sav"), in the plain window or, pointing at a spot, in the dark window around it.
class LevelHints {
public:
    static constexpr float SCREEN_WIDTH = 1024.0f;
    static constexpr float SCREEN_HEIGHT = 768.0f;
    static constexpr int SHADINGS = 9;
    static constexpr int BUILT_IN_HINTS = 2;

    // Registers "closeCurrentHint", loads both windows and "hints_lua". The level (none in
    // tests) is told when a hint opens and closes.
    explicit LevelHints(GameLevel* level);
    ~LevelHints();
    LevelHints(const LevelHints&) = delete;
    LevelHints& operator=(const LevelHints&) = delete;

    // The built-in hints, then one per table of the script's `Hints`; a missing script or table
    // leaves the built-in ones only.
    void load(const std::string& script, const std::string& package);
    void clear();
    void selectForLevel(const LevelInfo& level);
    void update(float hintTime, const HintProgress& progress);
    void showHint(Hint& hint);
    void closeCurrentHint();
    // The hint marked not shown and put at the front of the queue.
    void queueFirst(Hint& hint);
    // After a restart the field counts its groups from 0 again.
    void resetClicks() { mClicksSeen = 0; }

    // The shown flags of the current profile.
    void save() const;
    void restore();
    // When the player is another than the one whose flags are held: every hint unseen, then
    // that player's file.
    void followProfile(std::int32_t profileId);
    static std::string fileName(std::int32_t profileId);
    // The file's words: the count, then each hint's flag in list order.
    std::vector<std::uint8_t> savedFlags() const;
    // Takes the flags when the payload holds exactly as many hints as there are; false otherwise.
    bool applyFlags(const std::uint8_t* payload, std::size_t size);

    // The dark window's spot: the window's place and the nine shading pieces round the mask.
    struct DarkLayout {
        KX::Vector2 mWindow;
        KX::Vector2 mPositions[SHADINGS];
        KX::Vector2 mSizes[SHADINGS];
    };
    static DarkLayout darkLayout(const Hint& hint, const KX::Vector2& windowSize);
    static KX::Vector2 plainWindowPosition(const Hint& hint, const KX::Vector2& windowSize);

    GameLevel* mLevel;
    LevelInfo mSelectedLevel;
    std::vector<std::unique_ptr<Hint>> mHints; // the built-in ones first: the order of the file
    std::size_t mScriptHintCount = 0;
    std::vector<Hint*> mQueue;
    Hint* mCurrentHint = nullptr;
    float mHintClock = 0.0f;
    std::int32_t mClicksSeen = 0;
    KX::UIWidget* mDarkWindow = nullptr;
    KX::UILabel* mDarkText = nullptr;
    KX::UISprite* mDarkSprite = nullptr;
    KX::UIParticleFX* mDarkFX = nullptr;
    KX::UICheckBox* mDarkCheckbox = nullptr;
    KX::UISprite* mShadings[SHADINGS] = {};
    KX::UIWidget* mPlainWindow = nullptr;
    KX::UILabel* mPlainText = nullptr;
    KX::UISprite* mPlainSprite = nullptr;
    KX::UICheckBox* mPlainCheckbox = nullptr;
    Hint* mTimePenaltyHint = nullptr;
    Hint* mComboHint = nullptr;
    std::int32_t mProfileId = -1; // whose flags are held; -1 none yet

private:
    void createWindows();
    void createBuiltInHints();
    static std::unique_ptr<Hint> readHint(KX::LuaScript& script);
};
