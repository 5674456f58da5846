#include "game_application.h"

#include "particles/particle_system.h"
#include "player/game_properties.h"
#include "render/render_system.h"
#include "core/string_utils.h"
#include "ui/text_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

GameApplication::GameApplication()
{
    // (game flow) register the command "openUrl".
    mName = KX::wideToAnsi(KX::TextManager::instance->translate("LM2"));
}

void GameApplication::update()
{
    if (mGallery)
        mGallery->update();
}

void GameApplication::render()
{
    // The scene texture, cleared to grey, composed into the window.
    KX::RenderSystem* renderSystem = KX::RenderSystem::instance;
    renderSystem->beginFrame();
    // The shown windows, bottom first (the screens of the game states will draw theirs).
    for (KX::UIWidget* window : mUIManager->mShownStack)
        window->render();
    renderSystem->endFrame();
    renderSystem->present();
}

void GameApplication::create()
{
    // Owners advance their own effects; the engine tick only the layered ones.
    KX::ParticleSystem::instance->mAutoUpdate = false;
    // The definitions first: the profile's stored values are matched to them by id.
    gGameProperties->mCurrentRecord.mAchievements.load();
    gGameProperties->init(true); // the whole current profile
    if (mShowUIGallery)
        mGallery = std::make_unique<UIGallery>();
}

void GameApplication::destroy()
{
    mGallery.reset(); // prints the controls' last values
    delete gGameProperties; // saves the profile list and the current profile
    gGameProperties = nullptr;
}

void GameApplication::updateLoading()
{
}

void GameApplication::renderLoading()
{
}

void GameApplication::renderBorders(KX::Vector2&, KX::Vector2&)
{
}

void GameApplication::renderCursor(float)
{
}
