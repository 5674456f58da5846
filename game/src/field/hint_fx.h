#pragma once

#include <vector>

#include "math/vector2.h"

namespace KX {
class ParticleFX;
}

class GameField;

// The best-move hint: once the player has been idle for a third of the hint period it looks
// for the largest group a click would take (and has the chips mixed when there is none); after
// the whole period it marks that group's cells with the effect "hint_fx". Any activity that
// resets the field's idle time hides it again.
class HintFx {
public:
    explicit HintFx(GameField& field);
    ~HintFx();
    HintFx(const HintFx&) = delete;
    HintFx& operator=(const HintFx&) = delete;

    void reset();
    // First thing in every field update.
    void update(float dt);
    // The effect over every highlighted cell while the hint shows.
    void render();

    std::vector<KX::Vector2> mCells; // centres of the highlighted cells, in cell units
    GameField& mField;
    bool mVisible = false;
    KX::ParticleFX* mEffect = nullptr; // none when the particle pool is full
    bool mSearched = false;
    // The last search found a group; the level screen reads it to end a logic level.
    bool mMoveExists = true;

private:
    // A highlighted cell went dark, lost its chip or froze solid.
    bool highlightLost() const;
};
