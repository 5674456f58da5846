#pragma once

#include <cstdint>

#include "field/freezing_ring.h"
#include "math/vector2.h"

// A screen distortion around a point: a normal-map picture that grows and fades (pixels).
struct FieldDistortion {
    float mX = 0.0f;
    float mY = 0.0f;
    float mScaleX = 0.0f;
    float mScaleY = 0.0f;
    float mLife = 0.0f;
    float mRemaining = 0.0f;
    std::int32_t mStrategy = 0; // 0 the explosion ring, 1 torch heat
};

// What the field shows beyond its cells, chips and effect items: the field renderer's point
// texts, distortions, combo, field and no-moves effects, and the flights and freezing rings.
// The field only calls it; the renderer implements it. Pixel positions are virtual pixels.
class FieldEffects {
public:
    virtual ~FieldEffects() = default;

    // "+ points" rising from the point for life seconds.
    virtual void addPointText(std::int32_t points, float x, float y, float life) = 0;
    virtual void addDistortion(const FieldDistortion& distortion) = 0;
    // The effect of combo count index + 3, moved to the point and restarted.
    virtual void playComboEffect(int index, float x, float y) = 0;
    // The effect where a cell lost a layer.
    virtual void spawnFieldFx(float x, float y) = 0;
    // No move was left: the chips are being mixed.
    virtual void onNoMoves() = 0;
    // A new level starts without the last one's queued drawables and distortions.
    virtual void clearDrawQueue() = 0;
    virtual void clearDistortions() = 0;

    // Flights of a trail: around a torch, up to the goal counter, along the group destroyer's
    // loop; advanced every field frame.
    virtual void spawnFlight(const KX::Vector2& from, const KX::Vector2& to) = 0;
    virtual void spawnFlightToGoal(const KX::Vector2& from) = 0;
    virtual void spawnCurvedFlight(const KX::Vector2& from, const KX::Vector2& to, float duration) = 0;
    virtual void updateFlights(float dt) = 0;

    virtual void addFreezingRing(const FreezingRing& ring) = 0;
    virtual void clearFreezingRings() = 0;

    // How many cell pictures there are: the highest solidity a level may give a cell. Negative
    // when the pictures are not known.
    virtual int cellSpriteCount() const = 0;
};
