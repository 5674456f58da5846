#pragma once

#include "field/level_context.h"

class GameField;

// The level state of a field that is played without the level screen (tools, benchmarks) or
// not played at all: fixed values that the owner sets; time effects do nothing. A level it is
// asked to start loads onto its field as the level screen would load it, or nowhere without one.
class StandaloneLevel : public LevelContext {
public:
    const LevelInfo& currentLevel() const override { return mInfo; }
    bool isClickable() const override { return mClickable; }
    float interactionFactor() const override { return mClickable ? 1.0f : 0.0f; }
    bool relaxMode() const override { return mRelax; }
    ProfileRecord* profile() override { return mProfile; }
    std::int32_t profileId() const override { return mProfileId; }
    KX::Vector2T<int> cursorPosition() override { return mCursor; }
    void onTimeAdded() override {}
    void onTimeReduced() override {}
    float fieldVisibility() const override { return mVisibility; }
    bool isLoaded() const override { return true; }
    void loadLevel(const LevelInfo& level, bool preview, bool fromSavedGame) override;
    void setPendingLevel(const LevelInfo& level, bool fromSavedGame) override;

    LevelInfo mInfo;
    bool mClickable = false;
    bool mRelax = false;
    ProfileRecord* mProfile = nullptr; // not owned
    std::int32_t mProfileId = -1;       // no saved levels
    KX::Vector2T<int> mCursor;
    float mVisibility = 1.0f;
    GameField* mField = nullptr; // not owned
};
