#pragma once

#include "field/level_context.h"

// The level state of a field that is played without the level screen (tools, benchmarks) or
// not played at all: fixed values that the owner sets; time effects and level changes do
// nothing.
class StandaloneLevel : public LevelContext {
public:
    const LevelInfo& currentLevel() const override { return mInfo; }
    bool isClickable() const override { return mClickable; }
    float interactionFactor() const override { return mClickable ? 1.0f : 0.0f; }
    bool relaxMode() const override { return mRelax; }
    ProfileRecord* profile() override { return mProfile; }
    KX::Vector2T<int> cursorPosition() override { return mCursor; }
    void onTimeAdded() override {}
    void onTimeReduced() override {}
    float fieldVisibility() const override { return mVisibility; }
    bool isLoaded() const override { return true; }
    void loadLevel(const LevelInfo&, bool, bool) override {}
    void setPendingLevel(const LevelInfo&, bool) override {}

    LevelInfo mInfo;
    bool mClickable = false;
    bool mRelax = false;
    ProfileRecord* mProfile = nullptr; // not owned
    KX::Vector2T<int> mCursor;
    float mVisibility = 1.0f;
};
