/*
 * Draws a headless field into the render system's scene texture and brings the pixels back for a
 * PNG. update() advances the looks and particles without drawing; render() draws one frame and
 * reads it before the frame ends; writePng() accepts only a buffer of the full picture size.
 */
#include "fieldplay/field_shot.h"

#include "common/png_encoder.h"
#include "field/flying_effects_manager.h"
#include "field/game_field_renderer.h"
#include "math/color.h"
#include "particles/particle_system.h"
#include "platform/graphics_device.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "textures/texture.h"
#include "textures/texture_manager.h"

FieldShot::FieldShot(GameField& field) : mRenderer(std::make_unique<GameFieldRenderer>(field))
{
    mBackdrop = KX::SpriteManager::instance->createSpriteFromTexture(nullptr);
    mBackdrop->setSize({float(WIDTH), float(HEIGHT)});
    for (size_t i = 0; i < 4 && i < mBackdrop->mVertexColors.size(); ++i)
        *mBackdrop->mVertexColors[i] = KX::Color(BACKDROP[i]);
}

FieldShot::~FieldShot()
{
    mRenderer.reset();
    // The sprite belongs to the sprite manager, so it is handed back there, and left alone if the
    // manager is already gone.
    if (KX::SpriteManager::instance)
        KX::SpriteManager::instance->destroySprite(mBackdrop);
}

void FieldShot::update(float dt)
{
    mRenderer->update(dt);
    if (KX::ParticleSystem::instance)
        KX::ParticleSystem::instance->update(dt);
}

std::vector<std::uint8_t> FieldShot::render()
{
    KX::RenderSystem& renderSystem = *KX::RenderSystem::instance;
    // What the loading screen's frames would have put on the device.
    KX::TextureManager::instance->uploadPending();
    renderSystem.beginFrame();
    mBackdrop->draw();
    mRenderer->render();
    mRenderer->mFlyingEffects->render();
    // Draws that are still batched must reach the scene texture before it is read.
    renderSystem.flush();
    std::vector<std::uint8_t> rgba;
    const KX::Texture* scene = renderSystem.deviceState()->mSceneTexture;
    if (!scene || !renderSystem.device()->readPixels(scene->mDeviceTexture, 0, 0, WIDTH, HEIGHT, rgba) ||
        rgba.size() != size_t(WIDTH) * size_t(HEIGHT) * 4)
        rgba.clear();
    // Runs after a failed read too, so that each beginFrame() gets its endFrame().
    renderSystem.endFrame();
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return rgba;
}

bool FieldShot::writePng(const std::string& path, const std::vector<std::uint8_t>& rgba)
{
    // The size must be 1024 x 768 x 4 = 3145728 bytes. The empty result of a failed render()
    // therefore gives false and creates no file.
    return rgba.size() == size_t(WIDTH) * size_t(HEIGHT) * 4 && tools::writePngFile(path, WIDTH, HEIGHT, rgba);
}
