#pragma once

#include "field/field_effects.h"

namespace KX {
class Sprite;
}

// Draws one entry of the field renderer's distortion list into the normal-map pass: a
// normal-map picture centred on the entry, growing with its scale and fading with its time.
class DistortionStrategy {
public:
    // The picture is the table of "normalmaps_sprites"; the scale grows by growth a second.
    DistortionStrategy(const char* table, float growth);
    virtual ~DistortionStrategy();
    DistortionStrategy(const DistortionStrategy&) = delete;
    DistortionStrategy& operator=(const DistortionStrategy&) = delete;

    virtual void update(FieldDistortion& entry, float dt);
    virtual void render(const FieldDistortion& entry, float factor) = 0;

    KX::Sprite* mSprite = nullptr; // owned through the sprite manager

protected:
    void draw(const FieldDistortion& entry, float alpha);

private:
    float mGrowth;
};

// The ring of a blast: strategy 0, fading out over its life.
class DistortionFromExplosionStrategy : public DistortionStrategy {
public:
    DistortionFromExplosionStrategy();
    void render(const FieldDistortion& entry, float factor) override;
};

// The heat over a torch: strategy 1, fading in over its first second and out with its life.
class DistortionFromTorchStrategy : public DistortionStrategy {
public:
    DistortionFromTorchStrategy();
    void render(const FieldDistortion& entry, float factor) override;
};
