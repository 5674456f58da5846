/*
 * Runs one level at a time from loading to the step that follows it, on top of a field, its
 * renderer, hints, statistics, a background movie and the interface windows. A job builds all of
 * these once and then loads the pending level; later levels reuse them and go straight to
 * loadLevel. From then on update moves everything per frame, steered by three shared flags:
 * mPreviewMode fades between movie and field, mClickable lets clicks and time reach the field, and
 * mPreviewLocked keeps the preview from being left. A completed level is recorded once, then
 * loadNextLevel picks the next level, the episode movie or the final statistics.
 */
#include "states/game_level.h"

#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "core/function.h"
#include "core/job_manager.h"
#include "core/lex_binded_function_manager.h"
#include "core/lex_binder.h"
#include "core/log_system.h"
#include "core/string_utils.h"
#include "field/flying_effects_manager.h"
#include "field/game_field.h"
#include "field/game_field_renderer.h"
#include "field/hint_fx.h"
#include "input/input_manager.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "platform/virtual_keys.h"
#include "player/achievement.h"
#include "player/achievement_refs.h"
#include "player/game_properties.h"
#include "render/render_system.h"
#include "render/sprite.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"
#include "states/game_state_manager.h"
#include "states/main_menu.h"
#include "states/level_hints.h"
#include "states/level_statistics.h"
#include "states/movie.h"
#include "states/progress_bar.h"
#include "states/window_widgets.h"
#include "ui/text_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_font_manager.h"
#include "ui/ui_label.h"
#include "ui/ui_manager.h"
#include "ui/ui_particle_fx.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace {

constexpr float SCREEN_WIDTH = 1024.0f;
constexpr float SLIDE_TIME = 0.5f;
constexpr float SKIP_BUTTON_SLIDE_TIME = 1.0f;
constexpr float NEXT_LEVEL_DELAY = 4.25f; // as long as the statistics wait
constexpr float MUSIC_DELAY = 0.25f; // seconds of level age before the music starts
// Compared with usedShare(): for a level of 200 seconds the warning effect starts once more than
// 180 seconds are played.
constexpr float LOW_TIME_SHARE = 0.9f;
// Clock units per second. With the clock at 0, the factor 1 - clock in update reaches 0 after two
// thirds of a second, so the field slows to a stop instead of freezing at once.
constexpr float SLOW_DOWN_RATE = 1.5f;
constexpr float PREVIEW_MOVIE_RATE = 60.0f;
constexpr float PLAY_MOVIE_RATE = 30.0f;
constexpr float CAMERA_ZOOM_TIME = 3.0f;
constexpr float SOUND_SAMPLE_INTERVAL = 2.0f;
constexpr float SOUND_SAMPLE_CHANGE = 0.15f;
// Stored in the profile's mComboHintMarker, where 0 means the hint is still to come.
constexpr std::uint8_t COMBO_HINT_SHOWN = 255;

const KX::Vector2 ARROW_CENTRE(5.0f, 5.0f);


KX::UIWidget* findRoot(const std::string& name)
{
    // Returns the first root of that name, or null. Windows looked up this way are optional, so
    // the callers test the pointer before they use it.
    for (KX::UIWidget* root : KX::UIManager::instance->mRoots) {
        if (root->mName == name)
            return root;
    }
    return nullptr;
}

// Two frames of the widget's position: from its place to the place given, over the slide time.
std::unique_ptr<KX::Animation> slideAnimation(KX::UIWidget& widget, float seconds, const KX::Vector2& from,
                                              const KX::Vector2& to)
{
    // The start frame gets the whole slide time and the end frame none. Both frames exist and the
    // position is bound before the two "pos" keys are written, since the keys 0 and 1 stand for
    // these frames.
    auto animation = std::make_unique<KX::Animation>();
    animation->addFrame(seconds);
    animation->addFrame(0.0f);
    widget.bindPositionToAnimation(*animation);
    animation->getKeyValue<KX::Vector2>("pos", 0) = from;
    animation->getKeyValue<KX::Vector2>("pos", 1) = to;
    animation->mLooped = false;
    return animation;
}

// The animation shown at a time of its own, clamped to its length.
void evaluateAt(KX::Animation& animation, float time)
{
    // Sets the time directly and updates by zero seconds, so the pose follows from the caller's
    // state and not from elapsed time. Callers may pass times beyond either end, as the restart
    // button does when the level is complete and the field fades too.
    animation.mTime = std::min(std::max(time, 0.0f), animation.mTotalTime);
    animation.update(0.0f);
}

KX::ParticleFX* effectOf(KX::UIWidget& window, const char* name)
{
    // The widget has to exist, as it is used without a test, but its effect may be null and the
    // callers check for that.
    return requiredWidget<KX::UIParticleFX>(window, name)->mEffect;
}

void registerCommand(const char* name, GameLevel* level, void (GameLevel::*method)())
{
    using Command = KX::Function<GameLevel>;
    // The command keeps the level's pointer and the method, so calling the name later runs the
    // method on this very object.
    KX::LexBindedFunctionManager::instance->registerBinder(name,
                                                           new KX::LexBinder<GameLevel>(new Command(level, method)));
}

bool isShown(const KX::UIWidget* window)
{
    return window && window->mVisible;
}

AchievementRefs* achievementRefs(GameField* field)
{
    // Null both without a field and for a field without achievement refs, so each caller needs one
    // test.
    return field ? field->mAchievementRefs.get() : nullptr;
}

// The zoom of the camera at the end of an episode, by episode; none for the others.
bool cameraTarget(int episode, KX::Vector2& target)
{
    // Returns false and leaves target untouched for an episode without a zoom; updateCamera then
    // uses a zoom length of 0 and goes on as soon as the movie has ended.
    switch (episode) {
    case 1: target = {126.0f, 70.0f}; return true;
    case 2: target = {178.0f, 51.0f}; return true;
    case 3: target = {-36.0f, -174.0f}; return true;
    case 6: target = {9.0f, 45.0f}; return true;
    default: return false;
    }
}

} // namespace

GameLevel::GameLevel() = default;

GameLevel::~GameLevel()
{
    // mLoaded is set near the end of initialize, so before that the explicit teardown is skipped
    // and the members just destruct in their usual order.
    if (!mLoaded)
        return;
    KX::UIManager* ui = KX::UIManager::instance;
    // The animations are bound to windows and a sprite that are destroyed with the roots below, so
    // they go first.
    mPanelAnimation.reset();
    mPanelHotspotAnimation.reset();
    mRestartButtonAnimation.reset();
    mSkipMovieAnimation.reset();
    mProgressBar.reset();
    // The statistics and the renderer read the field; the field saves the level in progress as
    // it goes (not a level that is over).
    mLevelStats.reset();
    mRenderer.reset();
    mField.reset();
    mLevelHints.reset();
    mMovie.reset();
    if (ui) {
        // The windows listed are those initialize created with requiredWindow. The in-game menu
        // and the options window were merely looked up among the roots, so they are left alone
        // here.
        for (KX::UIWidget** window : {&mInterface, &mLogicLevelCampaign, &mLogicLevelPuzzle, &mRestartButton,
                                      &mOutOfTimeWindow, &mSkipMovieButton}) {
            if (*window)
                ui->destroyRoot(*window);
            *window = nullptr;
        }
    }
}

void GameLevel::start(const LevelInfo& level, bool fromSavedGame)
{
    if (gGameStateManager)
        gGameStateManager->startLevel(level, fromSavedGame);
}

// --- LevelContext ---

bool GameLevel::relaxMode() const
{
    // Without game properties the game counts as regular, not relaxed.
    return gGameProperties && gGameProperties->mCurrentRecord.mRelaxMode != 0;
}

ProfileRecord* GameLevel::profile()
{
    // Points into the global properties: what is written through it changes the current profile at
    // once, and reaches the disk with writeProfile. Null without properties.
    return gGameProperties ? &gGameProperties->mCurrentRecord : nullptr;
}

std::int32_t GameLevel::profileId() const
{
    return gGameProperties ? gGameProperties->mCurrentProfileId : -1;
}

KX::Vector2T<int> GameLevel::cursorPosition()
{
    KX::InputManager* input = KX::InputManager::instance;
    if (!input || !input->mMouse)
        return {};
    return input->mMouse->mVirtualPosition;
}

void GameLevel::onTimeAdded()
{
    if (mTimeAddedFX)
        mTimeAddedFX->restart();
}

void GameLevel::onTimeReduced()
{
    if (mTimePenaltyFX)
        mTimePenaltyFX->restart();
}

void GameLevel::setPendingLevel(const LevelInfo& level, bool fromSavedGame)
{
    // Nothing is loaded here. onActivate compares this level with the current one and loads it if
    // they differ.
    mPendingLevel = level;
    mPendingFromSavedGame = fromSavedGame;
}

// --- Loading ---

void GameLevel::initializeAsync()
{
    // The flag goes up before the job is queued, so a second call while the job waits or runs adds
    // no second job. initialize clears it when it is done.
    if (mLoaded || mLoading)
        return;
    mLoading = true;
    KX::JobManager::instance->addJob(new KX::Function<GameLevel>(this, &GameLevel::initialize));
}

void GameLevel::initialize()
{
    KX::logLine("Loading gamefield...");
    // The field comes first because the renderer, the statistics and the progress bar all take a
    // reference to it.
    mField = std::make_unique<GameField>(this);
    mRenderer = std::make_unique<GameFieldRenderer>(*mField);

    mLevelHints = std::make_unique<LevelHints>(this);
    registerCommand("loadNextLevel", this, &GameLevel::loadNextLevel);
    registerCommand("togglePreviewMode", this, &GameLevel::togglePreviewMode);
    registerCommand("toggleClickableMode", this, &GameLevel::toggleClickableMode);
    registerCommand("enableClickableMode", this, &GameLevel::enableClickableMode);
    registerCommand("disableClickableMode", this, &GameLevel::disableClickableMode);
    registerCommand("restartLevel", this, &GameLevel::restartLevel);
    registerCommand("skipLevel", this, &GameLevel::skipLevel);
    registerCommand("showInGameMenu", this, &GameLevel::showInGameMenu);
    registerCommand("showLevelSelectWindow", this, &GameLevel::showLevelSelectWindow);
    registerCommand("showBackground", this, &GameLevel::showBackground);
    registerCommand("skipCurrentMovieAnimation", this, &GameLevel::skipCurrentMovieAnimation);

    mLevelStats = createLevelStatistics(*this, *mField);

    KX::logLine("Loading gui...");
    mInterface = requiredWindow("ingame_interface_ui", "InGameInterface");
    mPointsInfoValue = requiredWidget<KX::UILabel>(*mInterface, "pointsInfoValue");
    mLevelInfoValue = requiredWidget<KX::UILabel>(*mInterface, "levelInfoValue");
    mArrow = requiredWidget<KX::UISprite>(*mInterface, "arrow");
    mTimeCover = requiredWidget<KX::UISprite>(*mInterface, "timeCover");
    KX::UISprite* panelHotspot = requiredWidget<KX::UISprite>(*mInterface, "panelHotspot");
    KX::UISprite* panel = requiredWidget<KX::UISprite>(*mInterface, "panel");
    mInGameMenu = findRoot("InGameMenu");

    mLowTimeFX = effectOf(*mInterface, "lowTimeFX");
    mTimePenaltyFX = effectOf(*mInterface, "timePenaltyFX");
    mTimeAddedFX = effectOf(*mInterface, "timeAddedFX");
    // This effect runs from the start and is silenced through its emitters' rate in
    // updateLowTimeEffect. The other two stay inactive until time is taken or added, when restart
    // plays them from the beginning.
    if (mLowTimeFX)
        mLowTimeFX->restart();
    for (KX::ParticleFX* effect : {mTimePenaltyFX, mTimeAddedFX}) {
        if (effect)
            effect->mActive = false;
    }

    mLogicLevelCampaign = requiredWindow("logic_lvl_campaign_ui", "LogicLevelCampaign");
    mLogicLevelPuzzle = requiredWindow("logic_lvl_puzzle_ui", "LogicLevelPuzzle");
    mOutOfTimeWindow = requiredWindow("out_of_time_wnd_ui", "OutOfTimeWindow");
    mRestartButton = requiredWindow("ingame_restart_btn_ui", "InGameRestartButton");

    // The place from the window's layout is the shown end of the slide, at time 0; the other end
    // lies lower by the button's own height, which takes it off its place.
    const KX::Vector2 restartHome = mRestartButton->mPosition;
    mRestartButtonAnimation =
        slideAnimation(*mRestartButton, SLIDE_TIME, restartHome,
                       KX::Vector2(restartHome.x, restartHome.y + mRestartButton->contentSize().y));

    mPanelHotspotSprite = panelHotspot->mSprite;
    if (mPanelHotspotSprite) {
        mPanelHotspotAnimation = std::make_unique<KX::Animation>();
        mPanelHotspotSprite->bindToAnimation(*mPanelHotspotAnimation);
        if (!mPanelHotspotAnimation->load("panel_hotspot_animation_sprites", "default", "s_panel_hotspot_animation"))
            KX_FATAL("Failed to load s_panel_hotspot_animation of panel_hotspot_animation_sprites");
        mPanelHotspotAnimation->mLooped = true;
        mPanelHotspotAnimation->mPlaying = true;
    }
    // Without a sprite the height is 0 and the interface stays where it is instead of sliding up.
    const float panelHeight = panel->mSprite ? panel->mSprite->mSize.y : 0.0f;
    mPanelAnimation =
        slideAnimation(*mInterface, SLIDE_TIME, KX::Vector2(0.0f, 0.0f), KX::Vector2(0.0f, -panelHeight));

    mOptionsWindow = findRoot("OptionsWindow");

    mSkipMovieButton = requiredWindow("skip_movie_btn_ui", "SkipMovieButton");
    // Slides in from the right screen edge to its layout place. The slide lasts exactly one
    // second, which lets updateSkipMovieButton pass the button's transparency of 0 to 1 directly
    // as the time.
    const KX::Vector2 skipHome = mSkipMovieButton->mPosition;
    mSkipMovieAnimation = slideAnimation(*mSkipMovieButton, SKIP_BUTTON_SLIDE_TIME,
                                         KX::Vector2(SCREEN_WIDTH, skipHome.y), skipHome);

    mTextFont = gUIFontManager->getFont("font03_fnt");
    if (!mTextFont)
        KX_FATAL("Failed to load font03_fnt");

    KX::logLine("Loading background...");
    mMovie = std::make_unique<Movie>();
    KX::logLine("Loading progress bar...");
    mProgressBar = std::make_unique<ProgressBar>(*mField, this);
    // Hints seen in earlier runs stay seen.
    mLevelHints->followProfile(profileId());
    KX::logLine("Done.");

    mFieldVisibility = 0.0f;
    mInteractionFactor = 1.0f;
    mPreviewMode = true;
    mLoading = false;
    // Set before onActivate and after everything loadLevel touches has been built, because
    // setLevel takes this flag as leave to load at once instead of storing a pending level.
    mLoaded = true;
    onActivate();
}

void GameLevel::onActivate()
{
    // onDeactivate hides every root, so coming back has to show the interface again.
    mInterface->show();
    const LevelInfo& pending = mPendingLevel;
    // Returning to the level already in play keeps its state instead of loading it anew. Fresh
    // start and colour count are not compared, and a negative episode or level never counts as the
    // same.
    const bool same = pending.mEpisode >= 0 && pending.mLevel >= 0 && pending.mGameType == mCurrentLevel.mGameType &&
                      pending.mMovieMode == mCurrentLevel.mMovieMode && pending.mEpisode == mCurrentLevel.mEpisode &&
                      pending.mLevel == mCurrentLevel.mLevel;
    if (!same)
        loadLevel(mPendingLevel, true, mPendingFromSavedGame);
    mSkipMovieButton->show();
}

void GameLevel::onDeactivate()
{
    if (KX::UIManager::instance) {
        for (KX::UIWidget* root : KX::UIManager::instance->mRoots)
            root->hideForcibly();
    }
    // After an unlimited game has run out of time there is nothing to resume, so neither the hints
    // nor the field are saved.
    if (!mGameOver) {
        if (mLevelHints)
            mLevelHints->save();
        // A finished level has no progress left to keep; its save was deleted with the result.
        if (mField && !mResultRecorded)
            mField->saveGame();
    }
    // Letting go of the track makes updateMusic start it again when play resumes, since it waits
    // for a track that is not held.
    mMusic.release();
    if (gSoundManager)
        gSoundManager->stopAll();
}

bool GameLevel::levelScriptExists(const LevelInfo& level) const
{
    // In relax mode a level may have a script of its own; if that fails to load, the regular
    // script decides. Each call really loads a script to find out, so this is no cheap test.
    if (relaxMode()) {
        KX::LuaScript relax;
        if (relax.load(GameField::levelScriptName(level, true), "default"))
            return true;
    }
    KX::LuaScript script;
    return script.load(GameField::levelScriptName(level, false), "default");
}

void GameLevel::loadLevel(const LevelInfo& level, bool preview, bool fromSavedGame)
{
    // A missing script ends the game here, which is why loadNextLevel, skipLevel and the digit
    // keys ask levelScriptExists first.
    if (!levelScriptExists(level))
        KX_FATAL(KX::formatString("Failed to load level script %i_%i", int(level.mEpisode), int(level.mLevel)));
    mPreviousLevel = mCurrentLevel;
    mCurrentLevel = level;
    // Keeps the pending level equal to the current one, so that the next onActivate finds them the
    // same and does not load again.
    mPendingLevel = level;
    mInteractionFactor = 1.0f;
    loadBackgroundMovie(level);
    // The hints follow the profile before restore, so that saved hints are read for the player who
    // is now active.
    mLevelHints->followProfile(profileId());
    if (fromSavedGame) {
        mLevelHints->restore();
        mField->loadGame();
    } else {
        mField->loadCurrentLevel(mCurrentLevel);
    }
    // The progress bar and the statistics were built on the field, so they are reset after it
    // holds the new level.
    mProgressBar->reset();
    if (mLevelStats)
        mLevelStats->reset();
    mLevelHints->selectForLevel(mCurrentLevel);

    mRemainingTimeFraction = 0.0f;
    mLastMisses = 0;
    mLevelInfoValue->setText(KX::formatString("%i - %i", int(mCurrentLevel.mEpisode), int(mCurrentLevel.mLevel)));
    // At 1 the slow-down factor is 0: until clicks are enabled, the hints and the field get no
    // time at all.
    mSlowDownClock = 1.0f;
    mCameraClock = 0.0f;
    mPreviewMode = preview;
    mResultRecorded = false;
    mNextLevelRequested = false;
    mTimeOutHandled = false;
    mEpisodeMovieStarted = false;
    mCameraSequenceRunning = false;
    mCameraSoundPlayed = false;
    mPreviewLocked = false;
    mGameOver = false;
    // Drops the track of the last level; updateMusic picks the new one when the preview ends.
    mMusic.release();
    if (mLevelStats)
        mLevelStats->resetFinalEffects();
}

void GameLevel::loadBackgroundMovie(const LevelInfo& level)
{
    if (!mMovie)
        return;
    Movie& movie = *mMovie;
    auto lastEpisode = [&movie] { return int(movie.mEpisodes.size()) - 1; };
    // The movie file is loaded again just when the episode changes or the last load was marked as
    // not reusable with -1. Levels of one episode otherwise share the loaded movie and move
    // between its parts.
    if (mMovieEpisode < 0 || mMovieEpisode != level.mEpisode) {
        movie.unload();
        // Only the seven episodes have backgrounds.
        const int episode = level.mEpisode >= 1 && level.mEpisode <= LAST_EPISODE ? level.mEpisode : 1;
        movie.load(KX::formatString("bk%i_movie", episode), "default");
        if (level.mGameType == GAME_TYPE_CAMPAIGN) {
            mMovieEpisode = level.mEpisode;
            mPlayingMovieEpisode = 0;
        } else if (level.mMovieMode == 1 || level.mMovieMode == 2) {
            mMovieEpisode = level.mEpisode;
            mPlayingMovieEpisode = lastEpisode();
            movie.playEpisode(std::uint32_t(std::max(mPlayingMovieEpisode, 0)));
        } else {
            // Forces a fresh load on the next call, whatever episode that asks for.
            mMovieEpisode = -1;
        }
    }
    // Each campaign level has its own part of the movie, counted from 0, while the other game
    // types use the last part. Campaign level 2 - 3 thus plays part 2 of bk2_movie. A movie
    // without parts gives -1 for the other types, and nothing is played.
    const int target = level.mGameType == GAME_TYPE_CAMPAIGN ? level.mLevel - 1 : lastEpisode();
    if (target >= 0)
        movie.playEpisode(std::uint32_t(target));
    mPlayingMovieEpisode = target;
    if (level.mMovieMode == 1 || level.mMovieMode == 2)
        movie.skipToEpisodeEnd();
}

void GameLevel::setLevel(const LevelInfo& level, bool fromSavedGame, bool preview)
{
    // Before loading is done the preview choice is dropped: onActivate loads the pending level
    // with the preview on.
    if (mLoaded)
        loadLevel(level, preview, fromSavedGame);
    else
        setPendingLevel(level, fromSavedGame);
}

void GameLevel::loadNextLevel()
{
    // Tries in turn the next level of the episode, the movie at the episode's end, the first level
    // of the next episode, and the final statistics. The end of an episode takes two calls: the
    // first starts the movie, and updateCamera makes the second when it is over.
    LevelInfo next = mCurrentLevel;
    next.mLevel += 1;
    next.mFreshStart = 1;
    const bool preview = mCurrentLevel.mGameType == GAME_TYPE_CAMPAIGN;

    if (mCurrentLevel.mGameType == GAME_TYPE_UNLIMITED) {
        // Past the last level the unlimited game starts over at level 1 with one more colour, up
        // to five: after a round with 3 colours comes one with 4, and a round with 5 stays at 5.
        if (!levelScriptExists(next)) {
            next.mLevel = 1;
            next.mColorCount = std::min(next.mColorCount + 1, 5);
        }
        // Play time and score carry on through the unlimited game.
        next.mFreshStart = 0;
        setLevel(next, false, preview);
        return;
    }
    if (levelScriptExists(next)) {
        setLevel(next, false, preview);
        return;
    }
    // This flag tells the second call at the end of an episode from the first. Without it the
    // movie would start again and the next episode would never be reached.
    if (!mEpisodeMovieStarted) {
        startEpisodeMovie();
        return;
    }
    LevelInfo nextEpisode = next;
    nextEpisode.mEpisode += 1;
    nextEpisode.mLevel = 1;
    if (levelScriptExists(nextEpisode)) {
        setLevel(nextEpisode, false, preview);
        return;
    }
    // The whole game type is done.
    if (!mPreviewLocked)
        mPreviewMode = !mPreviewMode;
    // Under the final statistics neither clicks nor the end of the preview may bring the field
    // back, so clicks are off and the preview is locked.
    mClickable = false;
    mPreviewLocked = true;
    mEpisodeMovieStarted = false;
    // No camera runs over the final statistics.
    mCameraSequenceRunning = false;
    if (mLevelStats)
        mLevelStats->showFinalStats();
}

void GameLevel::startEpisodeMovie()
{
    // At the end of a level the preview is off, so the flip turns it on and fades the field out
    // over the movie. The lock set below then keeps a click from returning to play.
    if (!mPreviewLocked)
        mPreviewMode = !mPreviewMode;
    mClickable = false;
    mPreviewLocked = true;
    mEpisodeMovieStarted = true;
    mCameraSequenceRunning = true;
    // Moves on to the next part of the movie if there is one. Otherwise the part on screen stays,
    // and the camera sequence waits for that one.
    if (mMovie && mMovie->mCurrentEpisode + 1 < mMovie->mEpisodes.size()) {
        mMovie->nextEpisode();
        mPlayingMovieEpisode = int(mMovie->mCurrentEpisode);
    } else if (mMovie) {
        // The sound cues of the episode shown are armed again.
        for (MovieSound& sound : mMovie->mSounds)
            sound.mStarted = false;
    }
}

void GameLevel::skipLevel()
{
    // Works within the episode and for logic levels alone. The level left behind gets no result
    // and no stars, and after the last level of an episode nothing happens.
    if (!mField || !mField->mIsLogicLevel)
        return;
    LevelInfo next = mCurrentLevel;
    next.mLevel += 1;
    if (levelScriptExists(next))
        setLevel(next, false, true);
}

void GameLevel::restartLevel()
{
    // A restart counts towards the achievement when enough time was spent on the level, so quick
    // restarts in a row add nothing.
    if (mField->mPlayTime > PERSISTENCE_PLAY_TIME) {
        if (AchievementRefs* refs = achievementRefs(mField.get()))
            refs->add(AchievementRefs::PERSISTENCE, 1);
    }
    if (!mField->mLevelName.empty()) {
        mField->loadLevel(mField->mLevelName);
        mLevelHints->resetClicks();
    }
    if (mTimeOutHandled)
        mMusic.release(); // the music starts again with the level
    // Lets updateTimeOut fire again for the new attempt.
    mTimeOutHandled = false;
}

void GameLevel::showLevelSelectWindow()
{
    if (!gGameStateManager)
        return;
    gGameStateManager->setState("MainMenu");
    // The menu opens the selection of the game type being played, filled from the profile.
    if (MainMenu* menu = gGameStateManager->mMainMenu) {
        if (mCurrentLevel.mGameType == GAME_TYPE_PUZZLE)
            menu->mImpl.showPuzzleLvlSelectWindow();
        else
            menu->mImpl.showCampaignLvlSelectWindow();
    }
}

void GameLevel::recordLevelResult()
{
    // Set first, as update calls this on each frame of a complete level until the flag is up. It
    // also tells onDeactivate not to write the save that is deleted below.
    mResultRecorded = true;
    const int rating = mField->starRating();
    ProfileRecord* record = profile();
    if (record) {
        if (LevelRecord* levelRecord = record->getLevelRecord(mCurrentLevel)) {
            levelRecord->mOpened = 1;
            // Stars never go down: 3 stars stay 3 after a replay worth 2. Relax mode opens the
            // level but earns no stars.
            if (!relaxMode())
                levelRecord->mStars = std::max(levelRecord->mStars, std::int32_t(rating));
        }
        GameTypeStats& stats = record->getGameTypeStats(mCurrentLevel.mGameType);
        stats.mScore += mField->mScore;
        const float time = mField->mPlayTime;
        // A fastest time below 0.01 means none is set yet. From 0, a first level of 95 seconds
        // gives 95 for both records; a second of 80 lowers the fastest to 80, and a third of 120
        // raises the slowest to 120.
        if (stats.mFastestLevel > time || stats.mFastestLevel < 0.01f)
            stats.mFastestLevel = time;
        if (time > stats.mSlowestLevel)
            stats.mSlowestLevel = time;
    }
    mField->deleteSaveGame();
    if (AchievementRefs* refs = achievementRefs(mField.get())) {
        // The last level has the same number as the last episode, so one constant serves for both
        // comparisons.
        if (mCurrentLevel.mEpisode == LAST_EPISODE && mCurrentLevel.mLevel == LAST_EPISODE) {
            if (mCurrentLevel.mGameType == GAME_TYPE_CAMPAIGN)
                refs->set(AchievementRefs::WINNER, 1);
            else if (mCurrentLevel.mGameType == GAME_TYPE_PUZZLE)
                refs->set(AchievementRefs::SAGE, 1);
        }
    }
    // Written last, so that the stars, totals and times changed above are all in the files.
    if (gGameProperties) {
        gGameProperties->writeProfileList();
        gGameProperties->writeProfile();
    }
}

// --- Commands ---

void GameLevel::togglePreviewMode()
{
    if (!mPreviewLocked)
        mPreviewMode = !mPreviewMode;
}

void GameLevel::enableClickableMode()
{
    mClickable = true;
    // Giving clicks back also lifts the lock, so a click may end the preview again.
    mPreviewLocked = false;
}

void GameLevel::showInGameMenu()
{
    // The menu opens during play and not over a preview, a finished level or another window that
    // has already taken the clicks.
    if (mField->isLevelComplete() || mPreviewMode || !mClickable)
        return;
    if (mInGameMenu)
        mInGameMenu->show();
    mClickable = false;
}

void GameLevel::showBackground()
{
    mPreviewMode = true;
    if (AchievementRefs* refs = achievementRefs(mField.get()))
        refs->add(AchievementRefs::OBSERVER, 1);
}

void GameLevel::skipCurrentMovieAnimation()
{
    if (mMovie)
        mMovie->skipToEpisodeEnd();
}

// --- Shared rules ---

bool GameLevel::timedPlay() const
{
    // The unlimited game is played against the clock even in relax mode; for the other types relax
    // mode lifts the limit.
    return mCurrentLevel.mGameType == GAME_TYPE_UNLIMITED || !relaxMode();
}

std::string GameLevel::musicTrackName(int level)
{
    // Four tracks take turns: levels 1 to 4 get tracks 1 to 4, and level 5 starts again with track
    // 1.
    return KX::formatString("track0%i_ogg", ((level - 1) & 3) + 1);
}

float GameLevel::usedShare() const
{
    // A level time of 0 counts as nothing used, which also avoids the division by zero.
    if (!mField || mField->mLevelTime == 0.0f)
        return 0.0f;
    return std::min(mField->mPlayTime / mField->mLevelTime, 1.0f);
}

// --- Every frame ---

void GameLevel::update(float dt)
{
    GameField& field = *mField;
    if (mPreviewMode) {
        // The visibility moves by the frame time, so a full fade takes one second. The panel, the
        // restart button, the movie's volume and the music all follow this one value.
        mFieldVisibility = std::max(mFieldVisibility - dt, 0.0f);
        if (mMovie)
            mMovie->mUpdateRate = PREVIEW_MOVIE_RATE;
    } else {
        mFieldVisibility = std::min(mFieldVisibility + dt, 1.0f);
        if (mMovie)
            mMovie->mUpdateRate = PLAY_MOVIE_RATE;
    }
    mSlowDownClock += SLOW_DOWN_RATE * dt;

    updateKeys();
    updateClick();
    // Taken after updateClick, which needs the value of the last frame to notice that a window has
    // just handed the clicks back.
    mPreviousClickable = mClickable;
    mProgressBar->update(dt);

    // While clicks are off time runs slower and then stops: at a clock of 0.25 a frame counts
    // three quarters, from 1 on it counts nothing. A preview stops the hints and an unfinished
    // field at once.
    const float factor = mClickable ? 1.0f : std::max(1.0f - mSlowDownClock, 0.0f);
    const float hintTime = mPreviewMode ? 0.0f : factor * dt;
    mLevelHints->update(hintTime, HintProgress{field.mPlayTime, field.mSuccessfulClicks, field.isLevelComplete()});
    // A complete level gets the full frame time, so that what follows completion runs on even when
    // a window or the preview has stopped play.
    field.update(field.isLevelComplete() ? dt : hintTime);

    if (mMovie)
        mMovie->update(dt);
    if (mPanelHotspotAnimation)
        mPanelHotspotAnimation->update(dt);
    updateTimeArrow(dt);

    evaluateAt(*mPanelAnimation, mPanelAnimation->mTotalTime * (1.0f - mFieldVisibility));
    // At full visibility and a completed time of 0 the button is in place. It slides out either as
    // the field fades or as time passes after completion: half a second after it, it is halfway
    // out.
    evaluateAt(*mRestartButtonAnimation,
               mRestartButtonAnimation->mTotalTime * (field.mCompletedTime + 1.0f - mFieldVisibility));

    mRenderer->mDistortionFactor = mClickable ? mFieldVisibility : 0.0f;
    mRenderer->update(dt);

    if (mLevelStats) {
        if (relaxMode())
            mLevelStats->updateRelax(dt);
        else
            mLevelStats->updateRegular(dt);
        mLevelStats->updateFinal(dt);
    }

    updateLogicLevelWindows();
    updatePointsLabel();
    updateLowTimeEffect();
    updateHintEvents();
    if (field.isLevelComplete() && !mResultRecorded)
        recordLevelResult();
    // Without statistics windows nothing offers "loadNextLevel": the level goes on by itself once
    // the level-end sounds and effects have had their time.
    if (!mLevelStats && mResultRecorded && !mNextLevelRequested && field.mCompletedTime > NEXT_LEVEL_DELAY) {
        // loadNextLevel may just start the episode movie and keep this level, so without the flag
        // the call would be repeated on every frame.
        mNextLevelRequested = true;
        loadNextLevel();
    }
    // The same case as !timedPlay(): where time does not count, the clock is hidden under its
    // cover.
    const bool covered = relaxMode() && mCurrentLevel.mGameType != GAME_TYPE_UNLIMITED;
    // At once: the interface shows every part of itself when it opens.
    if (covered && !mTimeCover->mVisible)
        mTimeCover->show();
    else if (!covered && mTimeCover->mVisible)
        mTimeCover->hideForcibly();
    updateTimeOut();

    updateCamera(dt);
    updateMusic();
    updateOptionsSliders(dt);
    updateSkipMovieButton();
}

void GameLevel::updateKeys()
{
    KX::InputManager* input = KX::InputManager::instance;
    if (!input || !input->mKeyStates)
        return;
    GameField& field = *mField;
    if (input->wasKeyReleased(platform::VK_ESCAPE))
        showInGameMenu();
    if (input->wasKeyReleased('F'))
        field.mGoalCleared = field.mGoalTotal;
    for (int digit = 0; digit <= 9; ++digit) {
        if (!input->wasKeyReleased('0' + digit))
            continue;
        // Digits whose level has no script are ignored, because loadLevel would stop the game on
        // them.
        const LevelInfo level{GAME_TYPE_CAMPAIGN, 0, 1, digit, 1, -1};
        if (levelScriptExists(level))
            loadLevel(level, true, false);
    }
    if (input->wasKeyReleased(platform::VK_F5)) {
        if (field.mPlayTime > PERSISTENCE_PLAY_TIME) {
            if (AchievementRefs* refs = achievementRefs(&field))
                refs->add(AchievementRefs::PERSISTENCE, 1);
        }
        if (!field.mLevelName.empty())
            field.loadLevel(field.mLevelName);
    }
    if (input->wasKeyReleased(platform::VK_SPACE))
        field.mixChips();
    if (input->wasKeyReleased('Q'))
        mHidden = !mHidden;
    if (input->wasKeyReleased('A')) {
        if (AchievementRefs* refs = achievementRefs(&field); refs && refs->get(AchievementRefs::LEADER))
            AchievementRefs::queuePopup(*refs->get(AchievementRefs::LEADER));
    }
}

void GameLevel::updateClick()
{
    KX::InputManager* input = KX::InputManager::instance;
    if (!input || !input->mMouse || mInteractionFactor <= 0.0f)
        return;
    const KX::MouseDeviceWin& mouse = *input->mMouse;
    // A click counts when the button is let go: up in this frame, down in the last.
    const bool click = mouse.mButtons[0] == 0 && mouse.mPreviousButtons[0] != 0;
    if (!click)
        return;
    GameField& field = *mField;
    if (timedPlay() && field.mPlayTime > field.mLevelTime)
        return;
    if (mPreviewMode) {
        // A click ends the preview once the field has faded far enough, the skip button is gone
        // and no lock is set. It is used up in either case and never reaches the field in the same
        // frame.
        if (mFieldVisibility < PREVIEW_END_VISIBILITY && !isShown(mSkipMovieButton) && !mPreviewLocked)
            mPreviewMode = false;
        return;
    }
    // A window that closed this frame must not pass its click on to the field.
    if (mPreviousClickable && mClickable && !field.isLevelComplete())
        field.onClick();
}

void GameLevel::updateTimeArrow(float dt)
{
    const float used = usedShare();
    if (mLevelStats && mLevelStats->trailTime() > 0.0f) {
        // While the statistics trail runs, the hand sweeps through the unused time at 0.3 of the
        // dial per second, and at 0.8 from a reading of 0.305 on. With half the time used, the
        // other half takes about 0.63 seconds.
        const float speed = used + mRemainingTimeFraction >= 0.305f ? 8.0f / 3.0f : 1.0f;
        mRemainingTimeFraction = std::min(mRemainingTimeFraction + speed * dt / 5.0f * 1.5f, 1.0f - used);
    }
    const float value = std::min(used + mRemainingTimeFraction, 1.0f);
    KX::Sprite* sprite = mArrow->mSprite;
    if (!sprite)
        return;
    sprite->mRotCenter = ARROW_CENTRE;
    // The old value is replaced just when the change is large enough, so slow movement adds up
    // across frames and is not lost, while the sprite is not rebuilt for nothing.
    if (std::fabs(value - mTimeArrowValue) >= KX::Sprite::DIRTY_THRESHOLD) {
        mTimeArrowValue = value;
        // The dial is a half circle from -90 to 90 degrees; half the time used points to 0.
        sprite->setAngle(value * 180.0f - 90.0f);
        sprite->markDirty();
    }
}

void GameLevel::updatePointsLabel()
{
    // The text is built again just when the score has changed.
    if (mField->mScore == mShownScore)
        return;
    mShownScore = mField->mScore;
    mPointsInfoValue->setText(KX::formatThousands(mShownScore));
}

void GameLevel::updateLogicLevelWindows()
{
    GameField& field = *mField;
    if (!field.mIsLogicLevel)
        return;
    // With no move left an unfinished logic level cannot be won, so the window for its game type
    // comes up. The unlimited game has none.
    if (field.mHintFx && !field.mHintFx->mMoveExists && !field.isLevelComplete()) {
        KX::UIWidget* window = mCurrentLevel.mGameType == GAME_TYPE_CAMPAIGN  ? mLogicLevelCampaign
                               : mCurrentLevel.mGameType == GAME_TYPE_PUZZLE ? mLogicLevelPuzzle
                                                                             : nullptr;
        if (window && !window->mVisible) {
            window->show();
            // No click reaches the field under the window; its buttons enable clicks again.
            mClickable = false;
        }
    }
    if (!mRestartButton->mVisible)
        mRestartButton->show();
}

void GameLevel::updateLowTimeEffect()
{
    if (!mLowTimeFX)
        return;
    const float rate = !relaxMode() && usedShare() > LOW_TIME_SHARE ? 1.0f : 0.0f;
    for (KX::ParticleEmitter* emitter : mLowTimeFX->mParticleEmitters)
        emitter->mRateFactor = rate;
}

void GameLevel::updateHintEvents()
{
    GameField& field = *mField;
    const std::int32_t misses = field.mMisses;
    // The penalty hint comes at 5 misses and then at 20, 40, 60 and so on. The comparison with the
    // last count keeps it from being queued on every frame while the number stands still.
    if (misses != mLastMisses && misses != 0 && (misses == 5 || misses % 20 == 0) &&
        field.mPlayTime < field.mLevelTime && mLevelHints->mTimePenaltyHint)
        mLevelHints->queueFirst(*mLevelHints->mTimePenaltyHint);
    mLastMisses = misses;

    ProfileRecord* record = profile();
    // The marker lives in the profile's record, so the first combo brings this hint once per
    // player and not once per level.
    if (record && field.mComboCount > 1 && record->mComboHintMarker == 0 && mLevelHints->mComboHint) {
        mLevelHints->queueFirst(*mLevelHints->mComboHint);
        record->mComboHintMarker = COMBO_HINT_SHOWN;
    }
}

void GameLevel::updateTimeOut()
{
    if (mTimeOutHandled || !GameField::isTimedOut(mField->mPlayTime, mField->mLevelTime, timedPlay()))
        return;
    // Handled once per attempt; restartLevel and loadLevel clear the flag.
    mTimeOutHandled = true;
    if (mCurrentLevel.mGameType == GAME_TYPE_UNLIMITED) {
        // Running out of time is the normal end of the unlimited game: the field fades out, the
        // final statistics appear, and mGameOver keeps onDeactivate from saving. The other types
        // offer their window instead.
        if (!mPreviewLocked)
            mPreviewMode = !mPreviewMode;
        mClickable = false;
        mPreviewLocked = true;
        mGameOver = true;
        if (mLevelStats)
            mLevelStats->showFinalStats();
    } else if (mOutOfTimeWindow && !mOutOfTimeWindow->mVisible) {
        // Cleared rather than flipped: a window already up has cleared it.
        mClickable = false;
        mOutOfTimeWindow->show();
    }
    mField->deleteSaveGame();
}

void GameLevel::resetCamera()
{
    KX::RenderSystem* render = KX::RenderSystem::instance;
    if (!render)
        return;
    // Runs on each frame without a camera sequence, so a zoom that was cut off by a new level
    // leaves no offset, turn or fade behind.
    render->mCameraOffset = KX::Vector2(0.0f, 0.0f);
    render->mCameraScale = KX::Vector2(1.0f, 1.0f);
    render->mCameraAngle = 0.0f;
    render->flush();
    render->setProjection(render->virtualWidth(), render->virtualHeight());
    render->mFade = 1.0f;
}

void GameLevel::updateCamera(float dt)
{
    if (!mCameraSequenceRunning) {
        resetCamera();
        return;
    }
    KX::Vector2 target;
    const bool zoom = cameraTarget(mCurrentLevel.mEpisode, target);
    const float length = zoom ? CAMERA_ZOOM_TIME : 0.0f;
    mCameraClock += dt;
    float wait = 0.0f;
    if (mMovie && mMovie->mFrameRate > 0 && mMovie->mCurrentEpisode < mMovie->mEpisodes.size()) {
        const Movie::Episode& episode = mMovie->mEpisodes[mMovie->mCurrentEpisode];
        // The zoom waits until the movie part has run its length: 90 frames at a frame rate of 30
        // hold it back for 3 seconds.
        wait = float(episode.mEndFrame - episode.mStartFrame) / float(mMovie->mFrameRate);
    }
    const float t = std::max(mCameraClock - wait, 0.0f);
    const float p = length > 0.0f ? std::min(t / length, 1.0f) : 0.0f;
    // Squaring makes the zoom start gently. Halfway through, p is 0.5 and q is 0.25, which gives a
    // scale of 2, an angle of 2.5 and a fade of 0.75; at the end the scale is 5 and the picture is
    // gone.
    const float q = p * p;
    if (zoom) {
        KX::RenderSystem* render = KX::RenderSystem::instance;
        if (render) {
            render->mCameraOffset = target * q;
            render->mCameraScale = KX::Vector2(1.0f + 4.0f * q, 1.0f + 4.0f * q);
            render->mCameraAngle = 10.0f * q;
            render->mFade = std::max(1.0f - q, 0.0f);
            render->flush();
            render->setProjection(render->virtualWidth(), render->virtualHeight());
        }
        if (q > 0.0f && !mCameraSoundPlayed) {
            mCameraSoundPlayed = true;
            if (gSoundManager)
                gSoundManager->play("camera_ogg");
        }
    }
    // Both the movie and the zoom must be over. mEpisodeMovieStarted is still set here, so
    // loadNextLevel goes on to the next episode or the final statistics.
    if (mEpisodeMovieStarted && mMovie && mMovie->isEpisodeFinished() && t > length)
        loadNextLevel();
}

void GameLevel::updateMusic()
{
    if (mMovie) {
        const bool wasEnabled = mMovie->mSoundsEnabled;
        mMovie->mSoundsEnabled = mPreviewMode;
        // Stops the movie's sounds in the one frame in which the preview ends; its volume then
        // falls as the music's rises with the field.
        if (wasEnabled && !mPreviewMode)
            mMovie->stopSounds();
        mMovie->setVolume(1.0f - mFieldVisibility);
    }
    // Once play has begun and the level is old enough, the other sounds are stopped and the track
    // starts. It is held from then on, so this does not repeat until someone releases it.
    if (!mPreviewMode && !mMusic.held() && mField->mLevelAge > MUSIC_DELAY) {
        if (gSoundManager)
            gSoundManager->stopAll();
        mMusic.play(musicTrackName(mCurrentLevel.mLevel));
    }
    if (gSoundManager && gSoundManager->mEnabled)
        mMusic.setVolume(mFieldVisibility);
}

void GameLevel::updateOptionsSliders(float dt)
{
    if (!isShown(mOptionsWindow) || !gGameProperties)
        return;
    if (auto* music = mOptionsWindow->findChild<KX::UIProgressBar>("musicProgressBar"))
        gGameProperties->mMusicVolume = music->mValue;
    auto* sound = mOptionsWindow->findChild<KX::UIProgressBar>("soundProgressBar");
    if (!sound)
        return;
    gGameProperties->mSoundVolume = sound->mValue;
    mOptionsSampleTimer += dt;
    // Lets the player hear the new volume, at most once in 2 seconds and after a clear change:
    // from 0.5 to 0.7 plays the sample, from 0.5 to 0.6 does not.
    if (mOptionsSampleTimer > SOUND_SAMPLE_INTERVAL && std::fabs(sound->mValue - mLastSoundVolume) > SOUND_SAMPLE_CHANGE) {
        if (gSoundManager)
            gSoundManager->play("hint_ogg");
        mOptionsSampleTimer = 0.0f;
        mLastSoundVolume = sound->mValue;
    }
}

void GameLevel::updateSkipMovieButton()
{
    // No movie counts as a finished one, so the button cannot stay up and block the click that
    // ends the preview.
    const bool finished = !mMovie || mMovie->isEpisodeFinished();
    if (finished && mSkipMovieButton->mVisible)
        mSkipMovieButton->hide();
    else if (!finished && !mSkipMovieButton->mVisible)
        mSkipMovieButton->show();
    evaluateAt(*mSkipMovieAnimation, std::max(mSkipMovieButton->mTransparency, 0.0f));
}

void GameLevel::render()
{
    // Draws from back to front: movie, field, progress bar, flying effects, windows, statistics
    // and finally the prompt, so the order of the calls decides what covers what.
    if (mHidden)
        return;
    if (mMovie && mMovie->mActive)
        mMovie->render();
    mRenderer->render();
    mProgressBar->render();
    if (mRenderer->mFlyingEffects)
        mRenderer->mFlyingEffects->render();
    renderShownWindows();
    if (mLevelStats)
        mLevelStats->render();

    const bool lastLevel = mCurrentLevel.mEpisode == LAST_EPISODE && mCurrentLevel.mLevel == LAST_EPISODE;
    // The prompt appears as both the field and the skip button disappear: at a visibility of 0.25
    // and a button transparency of 0.5 its alpha is 0.375. On the very last level it stays
    // invisible.
    const float alpha =
        lastLevel ? 0.0f : (1.0f - mFieldVisibility) * (1.0f - std::max(mSkipMovieButton->mTransparency, 0.0f));
    mTextFont->mColor = KX::Color(1.0f, 1.0f, 1.0f, alpha);
    mTextFont->drawText(KX::Rect(0.0f, 0.0f, 0.0f, 0.0f), KX::Vector2(0.0f, 718.0f),
                        KX::TextManager::instance->translate("CLICK_TO_CONTINUE"), false, 1, 1, -1.0f, 1.0f, false,
                        true, SCREEN_WIDTH, 50.0f);
}
