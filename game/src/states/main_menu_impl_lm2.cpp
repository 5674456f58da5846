// The main menu's windows, the achievements, the level selection and the campaign intro.
#include "states/main_menu_impl_lm2.h"

#include <algorithm>

#include "core/engine_assert.h"
#include "core/function.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "core/log_system.h"
#include "core/string_utils.h"
#include "field/game_field.h"
#include "input/input_manager.h"
#include "input/mouse_device_win.h"
#include "platform/virtual_keys.h"
#include "player/achievement.h"
#include "player/game_properties.h"
#include "render/render_system.h"
#include "render/sprite_manager.h"
#include "script/config_manager.h"
#include "sound_system/sound_manager.h"
#include "states/game_state_manager.h"
#include "states/main_menu.h"
#include "states/movie.h"
#include "states/popup_achievement.h"
#include "states/window_widgets.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_text_edit.h"

namespace {

constexpr float MOVIE_UPDATE_RATE = 60.0f;
// The level-select scroll bar per opened episode, and the nudge once past the first.
constexpr float EPISODE_SCROLL_STEP = 0.2484f;
constexpr float EPISODE_SCROLL_NUDGE = 0.0251f;
// The intro's zoom: scale 1 to 7 and a turn of 30 degrees, centred a little above the middle.
constexpr float INTRO_ZOOM = 6.0f;
constexpr float INTRO_TURN = 30.0f;
constexpr float INTRO_OFFSET_Y = -72.0f;

// A window the menu's scripts made by name: missing is a fault of the data, reported once by
// name rather than found later as a null pointer.
KX::UIWidget* requiredWindow(const std::string& name)
{
    // Only windows that already exist are searched, so whatever makes the window must have run
    // before this call.
    KX::UIWidget* window = KX::UIManager::instance->findInRoots(name);
    if (!window)
        KX_FATAL(KX::formatString("The menu's UI scripts lack the window %s", name.c_str()).c_str());
    return window;
}

// Entering a state tells the UI controller the top window changed, which ends a press or a
// keyboard focus in progress: a window already in the state is left alone.
void hideDescription(KX::UIWidget& window)
{
    if (window.mVisible)
        window.hideForcibly();
}

// Climbs the parents to the window that holds the widget; a root returns itself. The widget must
// not be null.
KX::UIWidget* rootOf(KX::UIWidget* widget)
{
    while (widget->mParent)
        widget = widget->mParent;
    return widget;
}

// On a shown window the widget changes its look at once; on a hidden one only the flag changes,
// and the look follows when the window shows (entering a state of its own now would draw it over
// the hidden window).
void setEnabled(KX::UIWidget* widget, bool enabled)
{
    if (widget->mEnabled == enabled)
        return;
    // The root's visibility decides, not the widget's own, because a widget may count as visible
    // inside a window that is hidden.
    if (!rootOf(widget)->mVisible)
        widget->mEnabled = enabled;
    else if (enabled)
        widget->enable();
    else
        widget->disable();
}

ProfileRecord* currentRecord()
{
    // The pointer leads into the global properties and is not a copy, so changes made through it
    // reach the current profile. It is null while there are no properties, and callers have to
    // test for that.
    return gGameProperties ? &gGameProperties->mCurrentRecord : nullptr;
}

std::u16string widened(const std::string& text)
{
    // Each char becomes one UTF-16 unit without any decoding, which is right for ASCII only. Texts
    // in other alphabets must not go through here.
    return std::u16string(text.begin(), text.end());
}

void setCamera(const KX::Vector2& offset, float scale, float angle)
{
    KX::RenderSystem* render = KX::RenderSystem::instance;
    if (!render)
        return;
    render->mCameraOffset = offset;
    render->mCameraScale = KX::Vector2(scale, scale);
    render->mCameraAngle = angle;
    // What has been queued so far is sent out before the projection is replaced; left in the
    // queue, it would be drawn with the new one.
    render->flush();
    const KX::Platform* platform = KX::ConfigManager::instance ? KX::ConfigManager::instance->mCurrentPlatform : nullptr;
    if (platform)
        render->setProjection(platform->mWidth, platform->mHeight);
}

} // namespace

MainMenuImplLM2::MainMenuImplLM2() = default;

// Of the windows only the main one is destroyed here. Both managers are tested because they may be
// gone already at shutdown.
MainMenuImplLM2::~MainMenuImplLM2()
{
    mLobbyMovie.reset();
    mMenuMovie.reset();
    if (KX::UIManager::instance && mMainWindow)
        KX::UIManager::instance->destroyRoot(mMainWindow);
    if (KX::SpriteManager::instance) {
        for (KX::Sprite* sprite : mBorderSprites)
            KX::SpriteManager::instance->destroySprite(sprite);
    }
}

bool MainMenuImplLM2::menuLoaded() const
{
    // The flag is set as the last step of MainMenu::initialize, so this is still false during
    // createWindows and during the first activation.
    return mOwner && mOwner->mLoaded;
}

// Each binder holds a pointer to this object, which must therefore stay at its address for as long
// as the commands can be called. Registration comes before createWindows, which is why the methods
// behind the commands test their window pointers before use.
void MainMenuImplLM2::registerCommands()
{
    const struct {
        const char* name;
        void (MainMenuImplLM2::*method)();
    } commands[] = {
        {"showCampaignLvlSelectWindow", &MainMenuImplLM2::showCampaignLvlSelectWindow},
        {"showPuzzleLvlSelectWindow", &MainMenuImplLM2::showPuzzleLvlSelectWindow},
        {"playCampaignGame", &MainMenuImplLM2::playCampaignGame},
        {"playRelax", &MainMenuImplLM2::playRelax},
        {"playNotRelax", &MainMenuImplLM2::playNotRelax},
        {"createProfile", &MainMenuImplLM2::createProfile},
        {"showProfilesWindow", &MainMenuImplLM2::showProfilesWindow},
        {"deleteProfile", &MainMenuImplLM2::deleteProfile},
        {"changeProfile", &MainMenuImplLM2::changeProfile},
        {"clearProfileTextEdit", &MainMenuImplLM2::clearProfileTextEdit},
        {"askForProfileDeletion", &MainMenuImplLM2::askForProfileDeletion},
        {"saveSettings", &MainMenuImplLM2::saveSettings},
        {"updateOptionsWindow", &MainMenuImplLM2::updateOptionsWindow},
    };
    for (const auto& command : commands)
        KX::LexBindedFunctionManager::instance->registerBinder(
            command.name, new KX::LexBinder<MainMenuImplLM2>(new KX::Function<MainMenuImplLM2>(this, command.method)));
}

void MainMenuImplLM2::createWindows(MainMenu* owner)
{
    // The owner is stored first, since menuLoaded and startGame both work through it and treat
    // null as not ready.
    mOwner = owner;
    mMenuMovie = std::make_unique<Movie>();
    mMenuMovie->load("main_menu_movie", "default");
    mMenuMovie->mUpdateRate = MOVIE_UPDATE_RATE;

    mLobbyMovie = std::make_unique<Movie>();
    mLobbyMovie->load("lobby_movie", "default");
    // The lobby movie waits on its second episode, index 1, the same one startIntro plays. The
    // sounds are marked as not started after the seek, so nothing the seek did to those flags
    // remains. A movie with fewer episodes is left as loaded.
    if (mLobbyMovie->mEpisodes.size() >= 2) {
        mLobbyMovie->mCurrentEpisode = 1;
        mLobbyMovie->seek();
        mLobbyMovie->mPreviousEpisode = 1;
        for (MovieSound& sound : mLobbyMovie->mSounds)
            sound.mStarted = false;
    }
    // An inactive movie is not drawn by render, though update still advances it.
    mLobbyMovie->mActive = false;
    mLobbyMovie->setVolume(1.0f);
    mLobbyMovie->mUpdateRate = MOVIE_UPDATE_RATE;

    mMainWindow = requiredWindow("main_menu_ui", "MainMenu");
    mUserNameLabel = requiredWidget<KX::UILabel>(*mMainWindow, "lbUsername");
    // The results of these two calls are not kept: they check at load time that the buttons exist,
    // and updateGameButtons finds them again by name.
    requiredWidget<KX::UIButton>(*mMainWindow, "btnPuzzleGame");
    requiredWidget<KX::UIButton>(*mMainWindow, "btnUnlimitedGame");

    mAchievementDescWindow = requiredWindow("achiev_desc_window_ui", "AchievementDescWindow");
    mAchievementBrief = requiredWidget<KX::UILabel>(*mAchievementDescWindow, "achievementBrief");
    mAchievementDesc = requiredWidget<KX::UILabel>(*mAchievementDescWindow, "achievementDesc");

    mAchievementsWindow = requiredWindow("AchievementsWindow");
    mLevelSelectWindow = requiredWindow("LevelSelectWindow");
    mPuzzleLevelSelectWindow = requiredWindow("PuzzleLevelSelectWindow");
    mContinueGameWindow = requiredWindow("ContinueGameWindow");
    mRelaxModeWindow = requiredWindow("RelaxModeWindow");
    mProfilesWindow = requiredWindow("ProfilesWindow");
    mProfilesList = requiredWidget<KX::UIListView>(*mProfilesWindow, "listview");
    mOptionsWindow = requiredWindow("OptionsWindow");
    // These are checks at load time as well, with the widgets themselves not stored.
    for (const char* bar : {"musicProgressBar", "soundProgressBar"})
        requiredWidget<KX::UIProgressBar>(*mOptionsWindow, bar);
    for (const char* box : {"fullscreenCheckbox", "systemCursorCheckbox", "relaxModeCheckbox", "showHintsCheckbox"})
        requiredWidget<KX::UICheckBox>(*mOptionsWindow, box);
    // The lookup is by name, so this string has to match the window's name in the UI data letter
    // for letter, spelling included.
    mProfileNameWindow = requiredWindow("ProfilenameEditWinow");
    mProfileNameEdit = requiredWidget<KX::UITextEdit>(*mProfileNameWindow, "textedit");
    mLastProfileWindow = requiredWindow("LastProfileDeletionAttention");
    mAskDeletionWindow = requiredWindow("AskForProfileDeletionWindow");
    mNameConflictsWindow = requiredWindow("NameConflicts");

    // The array index equals the number in the sprite's name, and updateAchievementIcons uses the
    // result of borderIndex as that index. Changing the order here would put the wrong border
    // around an achievement.
    for (int i = 0; i < BORDER_SPRITES; ++i)
        mBorderSprites[std::size_t(i)] = KX::SpriteManager::instance->createSprite(
            "achievs_sprites", KX::formatString("s_achiev_border_%i_png", i), "default");
    // The slot number is what an achievement's mContainerId refers to, both when icons are set and
    // when the pointer is over one.
    for (int i = 0; i < ACHIEVEMENT_SLOTS; ++i) {
        AchievementSlot& slot = mAchievementSlots[std::size_t(i)];
        slot.mIcon = requiredWidget<KX::UISprite>(*mAchievementsWindow, KX::formatString("ach%i", i));
        slot.mBorder =
            requiredWidget<KX::UISprite>(*mAchievementsWindow, KX::formatString("achBorder%i", i));
    }
    updateUserName();
}

void MainMenuImplLM2::update(float dt)
{
    // updateCamera uses both movies without testing them, so nothing below may run until
    // createWindows has made the two.
    if (!mMenuMovie || !mLobbyMovie)
        return;
    mMenuMovie->update(dt);
    mLobbyMovie->update(dt);
    handleDebugKeys();
    updateAchievementIcons();
    showAchievementDescription();
    if (mIntroRunning)
        updateCamera(dt);
    updateOptions(dt);
}

void MainMenuImplLM2::render()
{
    // The movies are drawn before the windows, which then lie on top. Of two active movies the
    // lobby would cover the menu.
    for (Movie* movie : {mMenuMovie.get(), mLobbyMovie.get()}) {
        if (movie && movie->mActive)
            movie->render();
    }
    if (mMainWindow)
        renderShownWindows();
}

void MainMenuImplLM2::handleDebugKeys()
{
    KX::InputManager* input = KX::InputManager::instance;
    ProfileRecord* record = currentRecord();
    if (!input || !input->mKeyStates || !record)
        return;
    // Opening the whole campaign also unlocks the puzzle and unlimited buttons, so they are
    // refreshed at once instead of at the next activation.
    if (input->wasKeyReleased(platform::VK_F1)) {
        for (LevelRecord& level : record->mCampaignRecords)
            level.mOpened = 1;
        updateGameButtons();
    }
    if (input->wasKeyReleased(platform::VK_F2)) {
        for (LevelRecord& level : record->mPuzzleRecords)
            level.mOpened = 1;
        updateGameButtons();
    }
    // Key 1 stands for level 0, which clears the achievements, and key 6 for level 5: the number
    // passed on is one less than the key.
    for (int key = '1'; key <= '6'; ++key) {
        if (input->wasKeyReleased(key))
            setAllAchievementsLevel(unsigned(key - '1'));
    }
}

void MainMenuImplLM2::setAllAchievementsLevel(unsigned level)
{
    // A level equal to MAX_LEVELS is allowed, because the threshold is read at level - 1.
    if (level > Achievement::MAX_LEVELS)
        KX_FATAL("Bad achiev level specified");
    ProfileRecord* record = currentRecord();
    if (!record)
        return;
    for (const auto& [name, achievement] : record->mAchievements.entries()) {
        // The reset comes first for every level, so going down from a higher level leaves nothing
        // behind; for level 0 it is all that is needed.
        achievement->reset();
        if (level == 0)
            continue;
        achievement->mValue = achievement->mLevelThresholds[level - 1];
        // The level is worked out from the value by the achievement itself, so the two agree with
        // its own thresholds.
        achievement->mLevel = achievement->levelOf(achievement->mValue);
    }
}

void MainMenuImplLM2::updateAchievementIcons()
{
    ProfileRecord* record = currentRecord();
    if (!record)
        return;
    for (const auto& [name, achievement] : record->mAchievements.entries()) {
        const int id = achievement->mContainerId;
        // The id is used as an array index below, so an achievement without a place among the
        // slots is passed over.
        if (id < 0 || id >= ACHIEVEMENT_SLOTS)
            continue;
        const unsigned level = achievement->getLevel();
        const AchievementSlot& slot = mAchievementSlots[std::size_t(id)];
        if (slot.mIcon)
            slot.mIcon->setSprite(level > 0 ? achievement->mActiveImage : achievement->mInactiveImage);
        if (slot.mBorder) {
            const int border = PopupAchievement::borderIndex(level, achievement->getMaxLevel());
            // A negative index means that no border belongs to this level, and the null sprite
            // removes one set earlier.
            slot.mBorder->setSprite(border < 0 ? nullptr : mBorderSprites[std::size_t(border)]);
        }
    }
}

std::u16string MainMenuImplLM2::achievementBriefText(Achievement& achievement)
{
    std::u16string text = achievement.mBrief;
    const unsigned maxLevel = achievement.getMaxLevel();
    // With a single level there are no steps to count, so the text stays without figures.
    if (maxLevel <= 1)
        return text;
    // The threshold of the next level, the last one once at the top; never a threshold past
    // the achievement's own levels, which would read "(0/0)".
    const unsigned level = achievement.getLevel();
    // With thresholds 10, 50 and 100, level 1 and a value of 27 the index is 1 and the text ends
    // in "(27/50)". At level 3 with 250 the index stops at 2 and the value is cut to the
    // threshold: "(100/100)".
    const std::uint32_t next = achievement.mLevelThresholds[std::min(level, maxLevel - 1)];
    const std::uint32_t shown = std::min(achievement.mValue, next);
    text += widened(KX::formatString(" (%s/%s)", KX::formatThousands(int(shown)).c_str(),
                                     KX::formatThousands(int(next)).c_str()));
    return text;
}

void MainMenuImplLM2::showAchievementDescription()
{
    if (!mAchievementDescWindow || !mAchievementsWindow)
        return;
    KX::Vector2T<int> mouse;
    if (KX::InputManager* input = KX::InputManager::instance; input && input->mMouse) {
        KX::MouseDeviceWin& device = *input->mMouse;
        // The virtual position is worked out afresh from the window position and also stored in
        // the mouse device, so other readers of the device see the new value too.
        device.mVirtualPosition = input->windowToVirtual(device.mWindowPosition.x, device.mWindowPosition.y);
        mouse = device.mVirtualPosition;
    }
    // The window's transparency decides instead of mVisible, so the description also works while
    // the window is partly faded. Written as a negation, the test treats a NaN like 0.
    if (!(mAchievementsWindow->mTransparency > 0.0f)) {
        hideDescription(*mAchievementDescWindow);
        return;
    }
    const float mx = float(mouse.x);
    const float my = float(mouse.y);
    int hovered = -1;
    KX::Vector2 box;
    // The loop ends at the first hit, which leaves box holding that icon's position; the placement
    // further down depends on it.
    for (int i = 0; i < ACHIEVEMENT_SLOTS && hovered < 0; ++i) {
        const KX::UISprite* icon = mAchievementSlots[std::size_t(i)].mIcon;
        if (!icon)
            continue;
        // The icon's own position is relative to its parent, while the pointer is in screen
        // coordinates, so the parent's absolute position has to be added.
        box = icon->mPosition + icon->mOffset;
        if (icon->mParent)
            box = box + icon->mParent->absolutePosition();
        // The edges themselves do not count, so a pointer exactly between two touching icons
        // belongs to neither.
        if (box.x < mx && mx < box.x + ICON_SIZE && box.y < my && my < box.y + ICON_SIZE)
            hovered = i;
    }
    if (hovered < 0) {
        hideDescription(*mAchievementDescWindow);
        return;
    }
    ProfileRecord* record = currentRecord();
    Achievement* achievement = nullptr;
    if (record) {
        for (const auto& [name, candidate] : record->mAchievements.entries()) {
            if (candidate->mContainerId == hovered) {
                achievement = candidate.get();
                break;
            }
        }
    }
    if (!achievement)
        return;
    // Both texts are set before contentSize is read, so a size that depends on them is already the
    // new one.
    mAchievementBrief->mText = achievementBriefText(*achievement);
    // Levels beyond the last description keep showing the last one, which also keeps the index
    // inside the array.
    const unsigned level = std::min<unsigned>(achievement->getLevel(), Achievement::DESCRIPTIONS - 1);
    mAchievementDesc->mText = achievement->mFirstDescriptions[level];

    const KX::Vector2 size = mAchievementDescWindow->contentSize();
    const KX::Platform* platform = KX::ConfigManager::instance ? KX::ConfigManager::instance->mCurrentPlatform : nullptr;
    const float screenWidth = platform ? float(platform->mWidth) : 1024.0f;
    const float screenHeight = platform ? float(platform->mHeight) : 768.0f;
    // The window is centred on the icon and then kept on the screen. With an icon 80 wide and a
    // window 300 wide, an icon at x 10 gives 10 + 40 - 150 = -100, raised to 0; one at x 900 gives
    // 790, lowered to 724 on a screen 1024 wide.
    float x = box.x + ICON_SIZE / 2.0f - size.x / 2.0f;
    if (!(x > 0.0f))
        x = 0.0f;
    x = std::min(x, screenWidth - size.x);
    float y = box.y + ICON_SIZE;
    // Below the icon is the normal place; the window goes above it only when its lower edge would
    // pass the bottom of the screen.
    if (box.y + ICON_SIZE + size.y > screenHeight)
        y = box.y - size.y;
    mAchievementDescWindow->mPosition = KX::Vector2(x, y);
    // Text and position follow on every frame, but the window is shown only if it is hidden, since
    // showing it again would end a press or a keyboard focus in progress.
    if (!mAchievementDescWindow->mVisible)
        mAchievementDescWindow->showForcibly();
}

// Counts episodes from the first without a gap, judging each by its first level: with episodes 1,
// 2 and 4 opened the result is 2. It is never below 1, not even without a profile, so the scroll
// value computed from it cannot become negative.
int MainMenuImplLM2::openedEpisodeCount(int gameType)
{
    const ProfileRecord* record = currentRecord();
    int count = 1;
    if (!record)
        return count;
    for (int episode = 1; episode <= ProfileRecord::EPISODES; ++episode) {
        const LevelRecord* first = record->getLevelRecord(LevelInfo{gameType, 0, episode, 1, 1, -1});
        if (!first || !first->mOpened)
            break;
        count = episode;
    }
    return count;
}

void MainMenuImplLM2::fillCampaignLevelSelect()
{
    fillLevelSelect(mLevelSelectWindow, GAME_TYPE_CAMPAIGN);
}

void MainMenuImplLM2::fillPuzzleLevelSelect()
{
    fillLevelSelect(mPuzzleLevelSelectWindow, GAME_TYPE_PUZZLE);
}

// Brings the scroll bar, the buttons and the stars of a level window in line with the current
// profile. It changes nothing until the menu is loaded, and it may be called again at any time
// after a change to the records.
void MainMenuImplLM2::fillLevelSelect(KX::UIWidget* window, int gameType)
{
    ProfileRecord* record = currentRecord();
    if (!menuLoaded() || !window || !record)
        return;
    KX::UIScrollArea* area = window->findChild<KX::UIScrollArea>("scrollarea");
    if (!area)
        return;
    if (auto* bar = window->findChild<KX::UIProgressBar>("scrollbar")) {
        const int opened = openedEpisodeCount(gameType);
        // With one opened episode the value is 0; with three it is 2 x 0.2484 + 0.0251 = 0.5219.
        bar->setValue(float(opened - 1) * EPISODE_SCROLL_STEP + (opened > 1 ? EPISODE_SCROLL_NUDGE : 0.0f));
    }
    const bool relax = record->mRelaxMode != 0;
    const int movieMode = gameType == GAME_TYPE_CAMPAIGN ? 0 : 1;
    // A level can be played if it or the one before it is opened, and this start value makes the
    // very first one playable in a new profile. It is not reset between episodes, so the last
    // level of one episode unlocks the first of the next. With levels 1 to 3 opened, buttons 1 to
    // 4 are enabled.
    bool previousOpened = true;
    for (int e = 1; e <= ProfileRecord::EPISODES; ++e) {
        KX::UIWidget* paper = area->findChild<KX::UIWidget>(KX::formatString("PaperRoll%i", e));
        if (!paper)
            return;
        // Only the episode's own levels have records: a button past them is left alone.
        const int levels = ProfileRecord::episodeLevelCount(gameType, e);
        for (int l = 1; l <= levels; ++l) {
            auto* button = paper->findChild<KX::UIButton>(KX::formatString("E%i_L%i", e, l));
            if (!button)
                break;
            // The record is dereferenced without a test, which holds only because l stays within
            // episodeLevelCount.
            const LevelRecord& level = *record->getLevelRecord(LevelInfo{gameType, movieMode, e, l, 1, -1});
            setEnabled(button, previousOpened || level.mOpened != 0);
            previousOpened = level.mOpened != 0;
            for (int m = 0; m < 3; ++m) {
                auto* star = button->findChild<KX::UISprite>(KX::formatString("E%i_L%i_STAR%i", e, l, m));
                auto* back = button->findChild<KX::UISprite>(KX::formatString("E%i_L%i_STAR%i_BACK", e, l, m));
                if (!star || !back)
                    break;
                back->mDrawn = !relax;
                // A level with two stars draws stars 0 and 1 and leaves only the back of star 2
                // visible. Relax mode hides both stars and backs.
                star->mDrawn = !relax && m < level.mStars;
            }
        }
    }
}

void MainMenuImplLM2::showLevelSelect(KX::UIWidget* window, bool& pending, int gameType)
{
    // Before loading is complete the wish is only noted; MainMenu::onActivate shows the window
    // later and clears the flag.
    if (!menuLoaded()) {
        pending = true;
        return;
    }
    if (!window)
        return;
    // A window that is already up is not shown a second time, but its content is refreshed either
    // way.
    if (!window->mVisible)
        window->show();
    fillLevelSelect(window, gameType);
}

void MainMenuImplLM2::showCampaignLvlSelectWindow()
{
    showLevelSelect(mLevelSelectWindow, mCampaignSelectPending, GAME_TYPE_CAMPAIGN);
}

void MainMenuImplLM2::showPuzzleLvlSelectWindow()
{
    showLevelSelect(mPuzzleLevelSelectWindow, mPuzzleSelectPending, GAME_TYPE_PUZZLE);
}

// Decides between a first start and a return. If level 1 of episode 1 is neither opened nor held
// in a saved game, the player is asked about relax mode, and the answer leads through startIntro
// into the first level. In any other case the level selection opens.
void MainMenuImplLM2::playCampaignGame()
{
    const ProfileRecord* record = currentRecord();
    if (!record)
        return;
    const LevelInfo saved = GameField::readSaveHeader(GAME_TYPE_CAMPAIGN);
    const bool firstOpened = record->getLevelRecord(LevelInfo{GAME_TYPE_CAMPAIGN, 0, 1, 1, 1, -1})->mOpened != 0;
    // The game type is compared as well, so a header that holds no campaign game does not count as
    // a saved first level.
    const bool savedFirst = saved.mGameType == GAME_TYPE_CAMPAIGN && saved.mEpisode == 1 && saved.mLevel == 1;
    if (!firstOpened && !savedFirst) {
        if (mRelaxModeWindow)
            mRelaxModeWindow->show();
        return;
    }
    showCampaignLvlSelectWindow();
}

void MainMenuImplLM2::playRelax()
{
    startIntro(1);
}

void MainMenuImplLM2::playNotRelax()
{
    startIntro(0);
}

void MainMenuImplLM2::startIntro(int relaxMode)
{
    if (mRelaxModeWindow)
        mRelaxModeWindow->hide();
    // The mode has to be in the profile before the intro ends, because startGame reads it there to
    // decide which level script must exist.
    if (ProfileRecord* record = currentRecord())
        record->mRelaxMode = relaxMode;
    // The menu music stays silent through the intro: MainMenu starts it only while
    // mMenuMusicStarted is false, and that flag is not touched here.
    if (gSoundManager)
        gSoundManager->stopAll();
    mIntroTime = 0.0f;
    mIntroRunning = true;
    mIntroSoundPlayed = false;
    if (mMainWindow)
        mMainWindow->hide();
    if (mMenuMovie && mLobbyMovie) {
        mMenuMovie->mActive = true;
        mLobbyMovie->mActive = false;
        // The lobby movie is set to its episode and rewound now, though it is not to be seen until
        // the zoom is over.
        mLobbyMovie->playEpisode(1);
        mLobbyMovie->seek();
    }
}

// Runs the intro in two phases measured by t, the elapsed time divided by the zoom time. Below 1
// the menu picture grows, turns and fades out; from 1 on the lobby fades in with a plain camera.
// When the lobby time is over as well, the menu is put back and the first campaign level is
// started.
void MainMenuImplLM2::updateCamera(float dt)
{
    mIntroTime += dt;
    const float t = mIntroTime / INTRO_ZOOM_TIME;
    KX::RenderSystem* render = KX::RenderSystem::instance;
    if (t < 1.0f) {
        mMenuMovie->mActive = true;
        mLobbyMovie->mActive = false;
        // Halfway through, at t = 0.5, the scale is 4, the turn 15 degrees and the fade 0.5.
        setCamera(KX::Vector2(0.0f, INTRO_OFFSET_Y), 1.0f + INTRO_ZOOM * t, INTRO_TURN * t);
        if (render)
            render->mFade = 1.0f - t;
        if (!mIntroSoundPlayed) {
            if (gSoundManager)
                gSoundManager->play("camera01_ogg");
            // Set whether or not a sound manager exists, so the sound is asked for once per intro.
            mIntroSoundPlayed = true;
        }
    } else {
        mMenuMovie->mActive = false;
        mLobbyMovie->mActive = true;
        // The fade starts again from 0 at the change of pictures: t = 1.25 gives 0.25.
        if (render)
            render->mFade = t - 1.0f;
        // Repeated on each frame of this phase, so even one long frame that jumps over the end of
        // the zoom leaves the camera straight.
        setCamera(KX::Vector2(0.0f, 0.0f), 1.0f, 0.0f);
    }
    if (mIntroTime - INTRO_ZOOM_TIME > INTRO_LOBBY_TIME) {
        // Time and flag are cleared before the level starts; otherwise the next update would come
        // through here and start it again.
        mIntroTime = 0.0f;
        mIntroRunning = false;
        // The window and movies return to their resting state before startGame, because that call
        // can refuse the level or only open the question about a saved game, and the player then
        // stays in the menu.
        if (mMainWindow)
            mMainWindow->show();
        mMenuMovie->mActive = true;
        mLobbyMovie->mActive = false;
        mLobbyMovie->seek();
        startGame(LevelInfo{GAME_TYPE_CAMPAIGN, 0, 1, 1, 1, -1}, GameField::readSaveHeader(GAME_TYPE_CAMPAIGN));
    }
}

void MainMenuImplLM2::updateGameButtons()
{
    const ProfileRecord* record = currentRecord();
    if (!mMainWindow || !record)
        return;
    // Both game types depend on the whole campaign being opened, so one result serves both
    // buttons. On a hidden window setEnabled changes just the flag, which lets this run before the
    // menu is shown.
    const bool all = record->allCampaignLevelsOpened();
    for (const char* name : {"btnPuzzleGame", "btnUnlimitedGame"}) {
        if (auto* button = mMainWindow->findChild<KX::UIButton>(name))
            setEnabled(button, all);
    }
}

// Tells whether the saved game is the one the player is asking for. Except for unlimited games
// only episode and level are compared, so the caller must pass the save header read for the same
// game type: campaign 1-3 and puzzle 1-3 would otherwise match.
bool MainMenuImplLM2::savedGameMatches(const LevelInfo& level, const LevelInfo& saved)
{
    if (saved.mGameType == GAME_TYPE_UNLIMITED)
        return saved.mEpisode > 0 && saved.mLevel > 0;
    return saved.mEpisode == level.mEpisode && saved.mLevel == level.mLevel;
}

// The common way into a level for the start commands and the intro. It refuses a level without a
// script, holds the level back while the player is asked about a matching save, or enters it at
// once.
void MainMenuImplLM2::startGame(const LevelInfo& level, const LevelInfo& saved)
{
    if (!mOwner)
        return;
    // A bad command text or a level the media lacks would end in a fatal report of the level
    // state: it is refused here instead.
    const bool relax = gGameProperties && gGameProperties->mCurrentRecord.mRelaxMode != 0;
    if (!GameField::levelScriptExists(level, relax)) {
        KX::logLine("WARNING: no level script for game type %i, episode %i, level %i: not started",
                    int(level.mGameType), int(level.mEpisode), int(level.mLevel));
        return;
    }
    if (savedGameMatches(level, saved)) {
        mOwner->mQueuedLevel = level;
        // The colour count is taken from the save, while the rest stays as requested. The level
        // then waits in the owner until one of its two queued commands continues it or starts it
        // over.
        mOwner->mQueuedLevel.mColorCount = saved.mColorCount;
        if (mContinueGameWindow)
            mContinueGameWindow->show();
        return;
    }
    // With no matching save there is nothing to continue, so the level starts from its beginning.
    mOwner->enterLevel(level, false);
}
