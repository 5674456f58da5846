#pragma once

#include "math/color.h"
#include "math/vector2.h"

class GameField;
struct GameFieldCell;

// Where and how a cell is drawn: what its appearance or solidity-change animation gave it, or
// at rest in its place, untinted, when it has never been animated (a grid laid out by hand).
struct CellPose {
    KX::Vector2 mPosition; // pixels, the configured origin
    KX::Vector2 mScale{1.0f, 1.0f};
    float mAngle = 0.0f; // degrees
    KX::Color mColor{0xFFFFFFFFu};
};

CellPose cellPose(const GameField& field, const GameFieldCell& cell);
