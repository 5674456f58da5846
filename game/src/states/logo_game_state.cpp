/*
 * Shows a list of full-screen pictures in order and then hands control on. load reads the list
 * from XML and makes one sprite per usable entry, update adds time to the current entry and steps
 * the index when its time is up or a skip is accepted, and render draws that entry and sets the
 * render system's fade from its timing. An index past the end of the list marks the sequence as
 * finished. The fade is shared with the rest of the program, so leaving the state has to put it
 * back to 1.
 */
#include "states/logo_game_state.h"

#include <memory>
#include <pugixml.hpp>

#include "core/engine_assert.h"
#include "core/stack_allocator.h"
#include "files/file_system.h"
#include "input/input_manager.h"
#include "input/mouse_device_win.h"
#include "platform/virtual_keys.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/config_manager.h"
#include "states/game_state_manager.h"

namespace {

bool skipReleased()
{
    const KX::InputManager* input = KX::InputManager::instance;
    if (!input)
        return false;
    // Without a key table the keys are passed over, but the mouse below is still asked.
    if (input->mKeyStates && (input->wasKeyReleased(platform::VK_ESCAPE) || input->wasKeyReleased(platform::VK_RETURN) ||
                              input->wasKeyReleased(platform::VK_SPACE)))
        return true;
    const KX::MouseDeviceWin* mouse = input->mMouse.get();
    if (!mouse)
        return false;
    for (int button = 0; button < 2; ++button) {
        // A release is a button that was down in the previous state and is up in this one, so
        // holding it does not skip again and again.
        if (mouse->mPreviousButtons[button] != 0 && mouse->mButtons[button] == 0)
            return true;
    }
    return false;
}

} // namespace

// With times 1, 2 and 1, an elapsed time of 0.25 gives 0.25, 2 gives 1 and 3.5 gives 0.5. A zero
// appear time never reaches the first division, since the elapsed time is not below it. With a
// zero hide time, update has already moved on when the last division would apply.
float LogoGameState::Logo::fade() const
{
    if (mElapsed < mAppearTime)
        return mElapsed / mAppearTime;
    if (mElapsed > mAppearTime + mShowTime)
        return 1.0f - (mElapsed - mAppearTime - mShowTime) / mHideTime;
    return 1.0f;
}

LogoGameState::~LogoGameState()
{
    // Does nothing if onDeactivate has already released the sprites, because unload clears
    // mLoaded.
    unload();
}

void LogoGameState::load()
{
    if (mLoaded)
        return;
    KX::FileSystem& files = *KX::FileSystem::instance;
    std::unique_ptr<KX::File> file = files.openUnique("logo_xml", "default");
    if (file) {
        KX::StackAllocator& scratch = *KX::EngineAllocators::instance->stackAllocator();
        const uint32_t marker = scratch.top();
        const int size = file->size();
        void* bytes = size > 0 ? scratch.allocate(uint32_t(size)) : nullptr;
        if (!bytes)
            KX_FATAL("Failed to allocate memory block for reading logo.xml");
        const bool read = file->read(bytes, size) == size;
        file.reset();
        pugi::xml_document document;
        const bool parsed = read && document.load_buffer(bytes, std::size_t(size));
        // pugixml's load_buffer works on its own copy of the text, so the scratch memory can go
        // back while the document is still being read.
        scratch.freeToMarker(marker);
        if (!parsed)
            KX_FATAL("Failed to parse XML");

        const KX::Platform* platform = KX::ConfigManager::instance->mCurrentPlatform;
        for (pugi::xml_node node : document.child("root").children()) {
            if (node.type() != pugi::node_element)
                continue;
            const std::string name = node.attribute("name").as_string();
            // The name is mapped to its loose file first, because the test open and the sprite
            // creation below both look the picture up by that name.
            files.setEntry("default", name, "/../fsdata/" + name);
            // A picture that is not there leaves its logo out.
            if (!files.openUnique(name, "default"))
                continue;
            Logo logo;
            logo.mSprite = KX::SpriteManager::instance->createSpriteFromImage(name, "default");
            if (!logo.mSprite)
                continue;
            if (platform)
                logo.mSprite->setSize(KX::Vector2(float(platform->mWidth), float(platform->mHeight)));
            // pugixml returns 0 for an absent attribute, so a logo without times ends at the first
            // update with a positive dt.
            logo.mAppearTime = node.attribute("appearTime").as_float();
            logo.mShowTime = node.attribute("showTime").as_float();
            logo.mHideTime = node.attribute("hideTime").as_float();
            logo.mEsc = node.attribute("esc").as_bool();
            mLogos.push_back(logo);
        }
    }
    // This is set even when there is no list: update then finds no logos and goes straight to what
    // follows.
    mLoaded = true;
}

void LogoGameState::unload()
{
    if (!mLoaded)
        return;
    for (Logo& logo : mLogos) {
        // At shutdown the sprite manager may be gone before this state; the pointers are then only
        // dropped.
        if (KX::SpriteManager::instance)
            KX::SpriteManager::instance->destroySprite(logo.mSprite);
    }
    mLogos.clear();
    mLoaded = false;
}

void LogoGameState::update(float dt)
{
    if (!mLoaded)
        return;
    // One release skips one logo at most, and only if that logo allows it. The next logo receives
    // this frame's dt at once.
    if (skipReleased() && mCurrent < mLogos.size() && mLogos[mCurrent].mEsc)
        ++mCurrent;
    if (mCurrent < mLogos.size()) {
        Logo& logo = mLogos[mCurrent];
        logo.mElapsed += dt;
        if (logo.mElapsed > logo.mAppearTime + logo.mShowTime + logo.mHideTime)
            ++mCurrent;
        // The step past the last logo also returns here, so the hand-over below happens on the
        // following update.
        return;
    }
    if (mOnFinished)
        mOnFinished();
    else
        GameStateManager::instance->setState("MainMenu");
}

void LogoGameState::render()
{
    if (!mLoaded || mCurrent >= mLogos.size())
        return;
    const Logo& logo = mLogos[mCurrent];
    logo.mSprite->draw();
    KX::RenderSystem::instance->mFade = logo.fade();
}

void LogoGameState::onDeactivate()
{
    // The last logo ends with a fade close to 0, which would leave the next state's picture dark.
    KX::RenderSystem::instance->mFade = 1.0f;
    unload();
}
