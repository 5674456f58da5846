/*
 * Shows a pooled particle effect as a widget. The effect comes from the particle system when a
 * script table is loaded, advances in onUpdate, is placed and faded in draw, and goes back to the
 * system in the destructor.
 */
#include "ui/ui_particle_fx.h"

#include "core/engine_assert.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "script/lua_script.h"

namespace KX {

UIParticleFX::UIParticleFX(const std::string& name, UIWidget* parent, ParticleFX* effect)
    : UIWidget(name, parent), mEffect(effect)
{
}

UIParticleFX::~UIParticleFX()
{
    if (mEffect)
        ParticleSystem::instance->releaseParticleFX(mEffect);
}

UIWidget* UIParticleFX::create(LuaScript& script, const std::string& name, UIWidget* parent)
{
    std::string file;
    if (!script.getString("filename", &file))
        KX_FATAL("Failed to read filename for UIParticleFX");
    return new UIParticleFX(name, parent, ParticleSystem::instance->createParticleFX(file));
}

void UIParticleFX::draw()
{
    // No effect when the particle pool was full at creation.
    if (!mEffect || !(mTransparency > 0.01f))
        return;
    const float alpha = float(mColor.alpha()) / 255.0f * mTransparency;
    for (ParticleEmitter* emitter : mEffect->mParticleEmitters)
        emitter->setAlpha(alpha);
    // Set anew each draw, so the effect follows a widget that moves.
    mEffect->mPosition = absolutePosition();
    for (ParticleEmitter* emitter : mEffect->mParticleEmitters)
        emitter->draw(mEffect->mPosition);
}

void UIParticleFX::onUpdate(float dt)
{
    // A fully transparent widget pauses its effect, which resumes where it stopped when the widget
    // fades in again.
    if (mEffect && mTransparency > 0.0f)
        mEffect->update(dt);
}

} // namespace KX
