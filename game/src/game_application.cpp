/*
 * Ties the game's parts to the engine's frame: it sets up the profile, sprites, fonts and states,
 * then updates and draws the current state each frame. Loading frames, screen borders, the cursor
 * and a debug overlay are drawn by separate methods that do nothing while the objects they need
 * are absent. Setup and teardown depend on their order, because the states work with the profile.
 * File names to be opened on the desktop, from scripts or from shutdown, pass through one check
 * first.
 */
#include "game_application.h"

#include <algorithm>
#include <cstdio>

#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "core/log_system.h"
#include "core/memory_tracker.h"
#include "core/profiler.h"
#include "core/random.h"
#include "core/string_utils.h"
#include "core/timer_manager.h"
#include "input/input_manager.h"
#include "input/mouse_device_win.h"
#include "particles/particle_system.h"
#include "platform/clock.h"
#include "platform/desktop_open.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "player/achievement_refs.h"
#include "player/game_properties.h"
#include "render/font.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/config_manager.h"
#include "sound_system/sound_manager.h"
#include "states/game_level.h"
#include "states/game_state_manager.h"
#include "states/level_trace.h"
#include "states/logo_game_state.h"
#include "states/main_menu.h"
#include "states/movie.h"
#include "states/popup_achievement.h"
#include "textures/texture_manager.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

const KX::Color WHITE(0xFFFFFFFFu);

// Programs in any of the forms a desktop opener would run.
bool namesAProgram(const std::string& fileName)
{
    static const char* const EXTENSIONS[] = {".exe", ".com", ".bat", ".cmd", ".msi", ".scr", ".pif", ".desktop"};
    std::string lower = fileName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* extension : EXTENSIONS) {
        const std::string ext(extension);
        // The length is compared first, because the unsigned subtraction would wrap for a name
        // shorter than the extension. Lower-casing makes "Setup.EXE" match too.
        if (lower.size() >= ext.size() && lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
            return true;
    }
    return false;
}

// Compares whole steps between slashes, so "a/../b" is found while "a..b" is not.
bool hasParentStep(const std::string& fileName)
{
    std::size_t start = 0;
    // The equal case lets the empty step after a trailing slash be looked at; start then passes
    // the size and the loop ends.
    while (start <= fileName.size()) {
        std::size_t end = fileName.find('/', start);
        if (end == std::string::npos)
            end = fileName.size();
        if (fileName.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Draws the picture on both sides of the scene along one axis, mirrored on the near side. The
// mirror is a negative scale: the sprite's mirror flags flip coordinates of the whole texture,
// which in an atlas would show a neighbouring picture.
void drawBorderPair(KX::Sprite& sprite, bool vertical, const KX::Vector2& size, const KX::Vector2& offset)
{
    const float extent = vertical ? sprite.mSize.x : sprite.mSize.y;
    // Written as a negation so that a NaN extent is turned away as well, before the division.
    if (!(extent > 0.0f))
        return; // a picture without size cannot be scaled to the bars
    // Both axes get the same scale, so the picture keeps its proportions: one 512 high beside a
    // scene 768 high is drawn at 1.5.
    const float scale = (vertical ? size.x : size.y) / extent;
    if (vertical) {
        sprite.setScale(scale, -scale);
        sprite.setPosition(offset.x, offset.y);
        sprite.draw();
        sprite.setScale(scale, scale);
        sprite.setPosition(offset.x, offset.y + size.y);
    } else {
        sprite.setScale(-scale, scale);
        sprite.setPosition(offset.x, offset.y);
        sprite.draw();
        sprite.setScale(scale, scale);
        sprite.setPosition(offset.x + size.x, offset.y);
    }
    sprite.draw();
}

} // namespace

GameApplication::GameApplication()
{
    mName = KX::wideToAnsi(KX::TextManager::instance->translate("LM2"));
    mConfigManager->mVertexFormat = 0x15;
    using Command = KX::Function1<std::string, GameApplication>;
    // Lets scripts call openUrl by name with one string, which is why the checks sit in openUrl
    // itself and not in its callers.
    KX::LexBindedFunctionManager::instance->registerBinder(
        "openUrl", new KX::LexBinder1<std::string, GameApplication>(new Command(this, &GameApplication::openUrl)));
}

GameApplication::~GameApplication() = default;

float GameApplication::stateDt() const
{
    // After a long stall the states move on by at most MAX_STATE_DT, so game time falls behind
    // instead of jumping.
    return std::min(mTimerManager->mFrameTime, MAX_STATE_DT);
}

void GameApplication::create()
{
    mOverlayFont = std::make_unique<KX::Font>();
    mOverlayFont->load("font2_fnt");
    // Owners advance their own effects; the engine tick only the layered ones.
    KX::ParticleSystem::instance->mAutoUpdate = false;
    // The definitions first: the profile's stored values are matched to them by id.
    gGameProperties->mCurrentRecord.mAchievements.load();
    gGameProperties->init(true); // the whole current profile

    mPopup = std::make_unique<PopupAchievement>();
    // The popup is looked up when an achievement arrives, not captured here, so one that arrives
    // while there is no popup is simply not shown.
    AchievementRefs::setPopupQueue([](Achievement& achievement) {
        if (gPopupAchievement)
            gPopupAchievement->queue(achievement);
    });

    mLoadingMovie = std::make_unique<Movie>();
    mLoadingMovie->load("loading_movie", "default");

    KX::SpriteManager& sprites = *mSpriteManager;
    mTitleSprite = sprites.createSprite("lm2_sprites", "lm2_png", "default");
    mLeftBorderSprite = sprites.createSprite("screen_borders_sprites", "screen_leftborder", "default");
    mTopBorderSprite = sprites.createSprite("screen_borders_sprites", "screen_topborder", "default");
    mCursorSprite = sprites.createSprite("cursor_sprites", "cursor", "default");

    mStateManager = std::make_unique<GameStateManager>();

    mLoadingFont = gUIFontManager->getFont("font01_fnt");
    mSmallFont = gUIFontManager->getFont("small_font_fnt");

    if (mShowUIGallery) {
        mGallery = std::make_unique<UIGallery>();
        // The debug gallery takes the mouse; the menu's windows over it would take it away.
        if (mStateManager->mMainMenu)
            mStateManager->mMainMenu->mShowWindows = false;
    }
    if (!mTestLevel.empty())
        startTestLevelAfterLogos();
}

void GameApplication::startTestLevelAfterLogos()
{
    LevelInfo level;
    char letter = 0;
    int episode = 0, number = 0;
    // All three parts must be read: "p_2_5" gives the puzzle game, episode 2, level 5. Text after
    // the last number is ignored.
    if (std::sscanf(mTestLevel.c_str(), "%c_%d_%d", &letter, &episode, &number) != 3) {
        KX::logLine("--test-level: '%s' is no level name like c_1_1", mTestLevel.c_str());
        return;
    }
    // Any letter other than 'p' and 'u' starts a campaign level.
    level.mGameType = letter == 'p' ? GAME_TYPE_PUZZLE : letter == 'u' ? GAME_TYPE_UNLIMITED : GAME_TYPE_CAMPAIGN;
    level.mMovieMode = level.mGameType == GAME_TYPE_CAMPAIGN ? 0 : 1;
    level.mEpisode = episode;
    level.mLevel = number;
    level.mFreshStart = 1;
    level.mColorCount = level.mGameType == GAME_TYPE_UNLIMITED ? 3 : -1;
    const unsigned seed = mTestSeed;
    // Both values are captured by copy, since the callback runs long after this method has
    // returned. Seeding right before the start keeps random draws made during the logos from
    // changing the level's sequence.
    mStateManager->mLogoState->mOnFinished = [level, seed] {
        KX::srand(seed);
        GameLevel::start(level, false);
    };
}

void GameApplication::destroy()
{
    mGallery.reset(); // prints the controls' last values
    KX::SpriteManager* sprites = mSpriteManager;
    // Pointers to the members are walked, so each one is also nulled; renderBorders and
    // renderCursor then return early.
    for (KX::Sprite** sprite : {&mLeftBorderSprite, &mTopBorderSprite, &mCursorSprite}) {
        if (sprites)
            sprites->destroySprite(*sprite);
        *sprite = nullptr;
    }
    mLoadingMovie.reset();
    if (sprites)
        sprites->destroySprite(mTitleSprite);
    mTitleSprite = nullptr;

    // The callback goes before the popup it feeds, so nothing is queued while the popup is being
    // deleted.
    AchievementRefs::setPopupQueue({});
    mPopup.reset();
    // A level in progress saves itself as its field goes.
    mStateManager.reset();
    // Deleted only after the states, so that they still find the profile while they shut down and
    // their last changes to it are saved.
    delete gGameProperties; // saves the profile list and the current profile
    gGameProperties = nullptr;
    mOverlayFont.reset();

    openUrl("play.url");
    // The name ends in ".exe", so refusalOf turns it away and the call leaves only a log line.
    openUrl("fscommand/vexrun.exe");
}

void GameApplication::update()
{
    if (mGallery)
        mGallery->update();
    // Settings are copied every frame, so a change in the profile takes effect without any
    // notification. Group 1 takes the music volume and group 0 the sound volume.
    if (gGameProperties) {
        mWindowInfo->mHideCursor = gGameProperties->mHideSystemCursor;
        if (mSoundManager && mSoundManager->mEnabled) {
            mSoundManager->mGroupVolumes[1] = gGameProperties->mMusicVolume;
            mSoundManager->mGroupVolumes[0] = gGameProperties->mSoundVolume;
            mSoundManager->refreshVolumes();
        }
    }
    const float dt = stateDt();
    if (mPopup)
        mPopup->update(dt);
    if (mStateManager) {
        IGameState* state = mStateManager->currentState();
        // A state that has not finished loading is current but is neither updated nor, in render,
        // drawn.
        if (state && state->mLoaded)
            state->update(dt);
        // Traced after the state's update, so the trace sees the result of this frame, and only
        // while the level is the current state.
        if (mTrace && state == mStateManager->mGameLevel)
            mTrace->update(*mStateManager->mGameLevel);
    }
    if (mInputManager->mKeyStates) {
        if (mInputManager->wasKeyReleased(platform::VK_F11))
            mOverlayShown = !mOverlayShown;
        if (mInputManager->wasKeyReleased(platform::VK_F10))
            mSlowFrames = !mSlowFrames;
    }
    // The sleep comes on top of the frame's own work; F10 switches it on and off.
    if (mSlowFrames)
        platform::sleepMilliseconds(SLOW_FRAME_MS);
}

void GameApplication::render()
{
    mRenderSystem->beginFrame();
    if (mStateManager) {
        IGameState* state = mStateManager->currentState();
        if (state && state->mLoaded)
            state->render();
    }
    // Drawn after the state, so the overlay lies on top of it.
    if (mOverlayShown)
        renderOverlay();
    mRenderSystem->endFrame();
    presentFrame();
}

void GameApplication::presentFrame()
{
    mRenderSystem->present(); // flags a lost device for the frames that follow
}

void GameApplication::renderOverlay()
{
    if (!mOverlayFont)
        return;
    // Capped at 0.1 seconds, so the FPS line does not fall below 10 however long the frame took; a
    // zero frame time shows 0 instead of dividing by it.
    const float frame = std::min(mTimerManager->mFrameTime, 0.1f);
    KX::Vector2T<int> cursor;
    if (KX::MouseDeviceWin* mouse = mInputManager->mMouse.get()) {
        cursor = mInputManager->windowToVirtual(mouse->mWindowPosition.x, mouse->mWindowPosition.y);
        // Drawing the overlay also refreshes the mouse's stored virtual position, so this is more
        // than a display step.
        mouse->mVirtualPosition = cursor;
    }
    const uint32_t ram = KX::gMemoryTracker.ramBytes();
    const uint32_t vram = uint32_t(mTextureManager->totalBytes());
    const std::string lines[] = {
        KX::formatString("FPS %.2f", frame > 0.0f ? 1.0f / frame : 0.0f),
        KX::formatString("Cursor pos = [%i, %i]", cursor.x, cursor.y),
        KX::formatString("Render time: %f", frame),
        KX::formatString("Tries Count: %i", mRenderSystem->mTriesCount),
        KX::formatString("Dip Count: %i", mRenderSystem->mDipCount),
        KX::formatString("RAM Used: %i KB", int(ram / 1024)),
        KX::formatString("VRAM Used: %i KB", int(vram / 1024)),
        KX::formatString("Total Memory Used: %i KB", int((ram + vram) / 1024)),
        KX::formatString("Alloc Count: %i", int(KX::gMemoryTracker.allocationCount())),
    };
    float y = 0.0f;
    for (const std::string& line : lines) {
        mOverlayFont->drawText(KX::Vector2(0.0f, y), line, 1.0f, WHITE);
        y += 20.0f;
    }
    if (!mSmallFont || !mProfiler)
        return;
    // Node 0 is the 100 percent that the others are measured against, so the list starts at node
    // 1. With a total of 0.016 s, a node of 0.004 s reads "4.00 msec, 25.00 %".
    const float total = mProfiler->mNodes[0].mTotalTime;
    mSmallFont->mColor = WHITE;
    // The second limit keeps the index below MAX_NODES even if the count is higher.
    for (uint32_t i = 1; i < mProfiler->mNodeCount && i < uint32_t(KX::Profiler::MAX_NODES); ++i) {
        const KX::ProfileNode& node = mProfiler->mNodes[i];
        const float share = total > 0.0f ? node.mTotalTime / total * 100.0f : 0.0f;
        mSmallFont->drawString(KX::Rect(0.0f, 0.0f, 0.0f, 0.0f), KX::Vector2(0.0f, 200.0f + 20.0f * float(i - 1)),
                               KX::formatString("%s: %.2f msec, %.2f %%", node.mName, node.mTotalTime * 1000.0f, share),
                               0, 0.65f, 1.0f, false, KX::Vector2(0.0f, 0.0f));
    }
}

void GameApplication::updateLoading()
{
    // Uses the same capped step as the states, so a slow loading step does not make the movie skip
    // far ahead.
    if (mLoadingMovie)
        mLoadingMovie->update(stateDt());
}

void GameApplication::renderLoading()
{
    if (!mLoadingMovie || !mTitleSprite)
        return;
    mRenderSystem->beginFrame();
    mLoadingMovie->render();
    mTitleSprite->setPosition(0.0f, 212.0f);
    mTitleSprite->draw();
    // Checked apart from the movie and the title because create fetches the font later; without it
    // the frame still shows those two.
    if (mLoadingFont) {
        mLoadingFont->mColor = KX::Color(1.0f, 1.0f, 1.0f, 0.5f);
        mLoadingFont->drawText(KX::Rect(0.0f, 0.0f, 0.0f, 0.0f), KX::Vector2(0.0f, 480.0f),
                               KX::TextManager::instance->translate("LOADING"), false, 1, 1, -1.25f, 1.0f, false,
                               true, 1024.0f, 50.0f);
    }
    mRenderSystem->endFrame();
    presentFrame();
}

void GameApplication::renderBorders(KX::Vector2& size, KX::Vector2& offset)
{
    if (!mLeftBorderSprite || !mTopBorderSprite)
        return;
    // The side bars are fitted to the scene's height and the top and bottom bars to its width.
    drawBorderPair(*mLeftBorderSprite, false, size, offset);
    drawBorderPair(*mTopBorderSprite, true, size, offset);
}

void GameApplication::renderCursor(float scale)
{
    if (!mCursorSprite || !mInputManager->mMouse)
        return;
    // Window coordinates, not the virtual ones the overlay prints, so the caller has to pass a
    // scale that suits the window.
    const KX::Vector2T<int>& at = mInputManager->mMouse->mWindowPosition;
    mCursorSprite->setScale(scale, scale);
    mCursorSprite->setPosition(float(at.x), float(at.y));
    mCursorSprite->draw();
}

// Returns the first reason that applies, as text for the log, or null when the name may be opened.
// "../a.exe" is reported as leaving the folder, since that test comes before the one for programs;
// "docs/help.txt" gives null.
const char* GameApplication::refusalOf(const std::string& fileName)
{
    if (fileName.empty())
        return "no file name";
    if (fileName[0] == '/')
        return "an absolute path";
    if (fileName[0] == '-')
        return "it begins with '-'";
    if (hasParentStep(fileName))
        return "it steps out of the game's folder";
    if (namesAProgram(fileName))
        return "it names a program";
    return nullptr;
}

void GameApplication::openUrl(const std::string& fileName)
{
    // Any UI script can run this command with any name: only plain documents of the game's
    // own folder go to the desktop.
    if (const char* why = refusalOf(fileName)) {
        KX::logLine("openUrl: '%s' is not opened: %s", fileName.c_str(), why);
        return;
    }
    // The name is passed on together with the executable's folder, which is why absolute paths and
    // parent steps are refused above. A failed start is only logged, with the result's number, and
    // the caller is not told.
    const platform::DesktopOpenResult result = platform::openWithDesktop(platform::executableFolder(), fileName);
    if (result != platform::DesktopOpenResult::OPEN_STARTED)
        KX::logLine("openUrl: '%s' is not opened (%d)", fileName.c_str(), int(result));
}
