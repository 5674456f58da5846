#pragma once

#include <memory>
#include <string>

#include "field/drawable.h"

namespace KX {
class ParticleFX;
}

// A particle effect drawn at a chip; its emitters restart whenever it appears. The effect
// comes from the particle system and goes back to it with the drawable. Without one (the
// particle pool was full) it draws and updates nothing and is not alive.
class ParticleFXDrawable : public Drawable {
public:
    // Creates the effect at once.
    ParticleFXDrawable(const std::string& effectName, int layer);
    ~ParticleFXDrawable() override;

    void render(int x, int y) override;
    // The copy makes its effect when it is first drawn, updated or asked whether it is alive.
    std::unique_ptr<Drawable> clone() const override;
    bool isAlive() override;
    void update(float dt) override;

    KX::ParticleFX* mEffect = nullptr;
    std::string mEffectName;

private:
    struct Lazy {};
    ParticleFXDrawable(const std::string& effectName, int layer, Lazy);
    // The effect, made now when there is none yet; none while the pool refuses it.
    KX::ParticleFX* effect();
};
