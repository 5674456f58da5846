#pragma once

#include <memory>
#include <vector>

#include "math/vector2.h"

namespace KX {
class Animation;
}

class Chip;
class GameField;

// A field-wide animation of chip positions during which the rest of the field waits: the chips
// flying in when a level starts, or reshuffled when no move is left. Each chip gets one
// position animation that starts after its own delay.
class ChipAppearence {
public:
    struct Entry {
        Chip* mChip = nullptr;
        std::unique_ptr<KX::Animation> mAnimation;
        bool mUnused = false;
        float mDelay = 0.0f;
    };

    explicit ChipAppearence(float timeScale) : mTimeScale(timeScale) {}
    virtual ~ChipAppearence();
    ChipAppearence(const ChipAppearence&) = delete;
    ChipAppearence& operator=(const ChipAppearence&) = delete;

    // Drops every entry, then builds one per chip that takes part.
    virtual void start(GameField& field) = 0;
    // Waits out the delays and advances the animations; finished ones leave.
    void update(float dt);
    bool isFinished() const;

    std::vector<Entry> mEntries;
    float mTimeScale;

protected:
    // A smooth position animation of the chip through the keys, each held for its duration.
    void addEntry(Chip& chip, const std::vector<KX::Vector2>& keys, const std::vector<float>& durations,
                  float delay);
};

// Every chip comes in from beyond the nearest corner of the field.
class ChipAppearenceCross : public ChipAppearence {
public:
    using ChipAppearence::ChipAppearence;
    void start(GameField& field) override;
};

// The chips pour in one after another through the middle of the top edge.
class ChipAppearenceLine : public ChipAppearence {
public:
    using ChipAppearence::ChipAppearence;
    void start(GameField& field) override;
};

// Plain chips swap places in pairs on a loop around the field; special chips come back to
// their own places.
class ChipMixing : public ChipAppearence {
public:
    using ChipAppearence::ChipAppearence;
    void start(GameField& field) override;

private:
    void addTravel(Chip& chip, const KX::Vector2& destination, float width, float height);
};

// The field's appearances, one of them current.
class ChipAppearenceSet {
public:
    explicit ChipAppearenceSet(GameField& field) : mField(field) {}
    ~ChipAppearenceSet();
    ChipAppearenceSet(const ChipAppearenceSet&) = delete;
    ChipAppearenceSet& operator=(const ChipAppearenceSet&) = delete;

    void clear();
    void add(std::unique_ptr<ChipAppearence> appearence) { mAppearences.push_back(std::move(appearence)); }
    // Makes one of them current at random.
    void pickRandom();
    // None when the index is past the end.
    ChipAppearence* current() const;
    // None running, or the current one has finished.
    bool isFinished() const;

    std::vector<std::unique_ptr<ChipAppearence>> mAppearences;
    GameField& mField;
    size_t mCurrent = 0;
};
