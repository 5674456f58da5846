// The main menu on the runnable tree's media, headless: handing levels to the level state,
// the level selection, the achievements window, the campaign intro, the debug keys, the
// profiles through the windows' commands and the options.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/lex_binded_function_manager.h"
#include "core/timer_manager.h"
#include "field/level_context.h"
#include "files/file_system.h"
#include "flow_fixture.h"
#include "game_application.h"
#include "input/input_manager.h"
#include "input/mouse_device_win.h"
#include "platform/virtual_keys.h"
#include "player/achievement.h"
#include "player/game_properties.h"
#include "player/save_file.h"
#include "render/render_system.h"
#include "saves/temp_user_folder.h"
#include "sound_system/sound.h"
#include "sound_system/sound_manager.h"
#include "states/game_state_manager.h"
#include "states/main_menu.h"
#include "states/movie.h"
#include "ui/text_manager.h"
#include "ui/ui_button.h"
#include "ui/ui_check_box.h"
#include "ui/ui_label.h"
#include "ui/ui_list_view.h"
#include "ui/ui_progress_bar.h"
#include "ui/ui_scroll_area.h"
#include "ui/ui_sprite.h"
#include "ui/ui_text_edit.h"

namespace fs = std::filesystem;

namespace {

// Gives a level as type, episode, level and colour count, so {GAME_TYPE_CAMPAIGN, 0, 1, 2, 1, -1}
// reads "0:1-2 colours -1". The second and fifth fields of LevelInfo are left out, so two levels
// that differ only there compare as equal in the expectations.
std::string describe(const LevelInfo& level)
{
    return std::to_string(level.mGameType) + ":" + std::to_string(level.mEpisode) + "-" + std::to_string(level.mLevel) +
           " colours " + std::to_string(level.mColorCount);
}

// The level state as the menu sees it: it records what it is asked, in order, and loads only
// when the test says so.
class FakeLevel : public IGameState, public LevelContext {
public:
    // Logging is the whole effect: mLoaded stays as it was, so after a "load" entry the state
    // still reports itself as not loaded until a test sets the flag.
    void load() override { mLog.push_back("load"); }
    void unload() override {}
    void update(float) override {}
    void render() override {}
    void onActivate() override { mLog.push_back("activate"); }
    // The state manager looks states up by name, and SetUp erases the entry of this same name
    // first, so setState("GameLevel") reaches this recorder.
    std::string getName() const override { return "GameLevel"; }

    const LevelInfo& currentLevel() const override { return mCurrent; }
    bool isClickable() const override { return false; }
    float interactionFactor() const override { return 0.0f; }
    bool relaxMode() const override { return false; }
    ProfileRecord* profile() override { return nullptr; }
    std::int32_t profileId() const override { return -1; }
    KX::Vector2T<int> cursorPosition() override { return {}; }
    void onTimeAdded() override {}
    void onTimeReduced() override {}
    float fieldVisibility() const override { return 1.0f; }
    bool isLoaded() const override { return mLoaded; }
    // The unnamed middle flag is not recorded, so no expectation here can depend on it; the last
    // one becomes "continued" or "fresh" in the log.
    void loadLevel(const LevelInfo& level, bool, bool fromSavedGame) override
    {
        mLog.push_back("loadLevel " + describe(level) + (fromSavedGame ? " continued" : " fresh"));
    }
    // The entry differs from loadLevel's only in its first word, which lets a test tell a level
    // left for the loading job from one handed over directly.
    void setPendingLevel(const LevelInfo& level, bool fromSavedGame) override
    {
        mLog.push_back("pending " + describe(level) + (fromSavedGame ? " continued" : " fresh"));
    }

    LevelInfo mCurrent;
    // One log takes the calls of both base classes, so a single vector comparison checks which
    // calls came and in what order. Tests clear it between steps.
    std::vector<std::string> mLog;
};

// Contents of "profiles.dat" decoded without going through GameProperties, for comparison with
// what that class holds in memory. The current id stays -1 when the stored payload is too short to
// hold even the count.
struct StoredProfiles {
    std::vector<std::pair<std::int32_t, std::u16string>> profiles;
    std::int32_t current = -1;
};

// Builds a whole application on a temporary user folder for each test, with the level state
// replaced by a recorder. Tests drive it through the commands the windows use, step time by hand
// with frame(), and read the result from the widgets, the log and the stored files.
class MainMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder has to exist before create(), because the first run writes its profile files
        // there and saveFolder() looks for them under this root.
        mFolder = std::make_unique<ScopedUserFolder>();
        gGameProperties = new GameProperties();
        mApp = std::make_unique<GameApplication>();
        prepareHeadlessGame(*mApp);
        mApp->create(); // a first run: one unnamed profile
        // The recording level state stands in for the real one, which is never built here.
        mApp->mStateManager->mStates.erase("GameLevel");
        // The manager refers to the level state by this pointer as well as by the map entry, so
        // both are cleared before the recorder is added.
        mApp->mStateManager->mGameLevel = nullptr;
        mLevel = new FakeLevel();
        mApp->mStateManager->addState(mLevel);
        mMenu = mApp->mStateManager->mMainMenu;
        // The loading job's body, run here: what it builds is the same, only on this thread.
        mMenu->initialize();
        // Entering the menu comes after initialize(), since activation works on widgets built
        // there: on a first run it opens the profile name window.
        mApp->mStateManager->setState("MainMenu");
        // Points at a member inside the menu object, so it is valid just as long as the menu is.
        mImpl = &mMenu->mImpl;
    }

    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp failed, so the application may not exist. The
        // engine is shut down while the application object is still whole, and the folder goes
        // last so that it outlives whatever uses it.
        if (mApp)
            mApp->destroyEngine();
        mApp.reset();
        mFolder.reset();
    }

    // Finds the registered function by name, binds the string arguments to it and invokes the
    // bound copy, which is freed on return. An unknown command fails the test, but the ASSERT
    // leaves only this helper: the caller's next lines still run.
    void run(const std::string& command, const std::vector<std::string>& arguments = {})
    {
        const KX::ILexBinder* binder = KX::LexBindedFunctionManager::instance->find(command);
        ASSERT_NE(binder, nullptr) << command;
        std::unique_ptr<KX::ILexBinder> bound(binder->bind(arguments));
        bound->invoke();
    }

    // One frame of the menu and of the windows' states.
    void frame(float dt)
    {
        // The windows' update takes no time argument, so the step is put in the timer manager as
        // well as passed to the menu. The application's own update is not part of this; a test
        // that needs it calls it separately.
        mApp->mTimerManager->mFrameTime = dt;
        mApp->mUIManager->update();
        mMenu->update(dt);
    }

    // The list is the complete set of keys held in this tick. A release is therefore a later call
    // without the key, such as keys({}).
    void keys(const std::vector<uint8_t>& down)
    {
        tickKeys(*mApp->mInputManager, down);
    }

    void pointAt(float x, float y)
    {
        // Coordinates are cut to whole pixels, and the new position has no effect on the menu
        // until the next frame().
        mApp->mInputManager->mMouse->mWindowPosition = KX::Vector2T<int>(int(x), int(y));
    }

    // Refers to the one record in memory, whose contents are replaced when the profile changes.
    // The same call therefore shows another profile's progress after "changeProfile".
    ProfileRecord& record() { return gGameProperties->mCurrentRecord; }

    void typeName(const std::u16string& name)
    {
        // The caption is looked up first because the next line writes through its pointer. The
        // text is set directly, with no key events involved.
        mImpl->mProfileNameEdit->findCaption();
        mImpl->mProfileNameEdit->mCaption->mText = name;
    }

    std::vector<std::u16string> listItems()
    {
        std::vector<std::u16string> items;
        // The cast is unchecked and relies on the scroll area of this list holding labels and
        // nothing else.
        for (KX::UIWidget* item : mImpl->mProfilesList->mScrollArea->mChildren)
            items.push_back(static_cast<KX::UILabel*>(item)->mText);
        return items;
    }

    fs::path saveFolder() const { return fs::path(mFolder->root()) / "Lumorra2"; }

    std::vector<std::uint8_t> payload(const std::string& name)
    {
        // The buffer starts at the largest payload a save file can have and is then cut to the
        // size read. A result of zero or less gives an empty vector, which callers must check
        // before reading words from it.
        std::vector<std::uint8_t> bytes(SaveFile::MAX_PAYLOAD_SIZE);
        const int size = SaveFile::read(name, bytes.data(), bytes.size());
        bytes.resize(size > 0 ? std::size_t(size) : 0);
        return bytes;
    }

    // Copies four bytes in the machine's own byte order; memcpy keeps this valid at offsets that
    // are not aligned. There is no range check, so the caller must know that at + 4 bytes are
    // present.
    static std::uint32_t word(const std::vector<std::uint8_t>& bytes, std::size_t at)
    {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    // The same as word() for a stored float, with the same demand on the caller's offset.
    static float real(const std::vector<std::uint8_t>& bytes, std::size_t at)
    {
        float value = 0.0f;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    }

    // "profiles.dat" as stored: ids and names in order, and the current id.
    StoredProfiles storedProfiles()
    {
        const std::vector<std::uint8_t> bytes = payload("profiles.dat");
        StoredProfiles stored;
        if (bytes.size() < 4)
            return stored;
        // After the count come, for each profile, the id, the name length and the characters at
        // four bytes apiece, and after the last profile the current id. With one profile "Ann" the
        // id is at 4, the length at 8, the characters at 12, 16 and 20, and the current id at 24.
        std::size_t at = 4;
        for (std::uint32_t i = 0; i < word(bytes, 0); ++i) {
            const std::int32_t id = std::int32_t(word(bytes, at));
            const std::uint32_t length = word(bytes, at + 4);
            at += 8;
            std::u16string name;
            for (std::uint32_t k = 0; k < length; ++k, at += 4)
                name.push_back(char16_t(word(bytes, at)));
            stored.profiles.emplace_back(id, name);
        }
        stored.current = std::int32_t(word(bytes, at));
        return stored;
    }

    // The files agree with the profiles in memory: the same list and current profile, a file for
    // every listed profile and none for another id up to the highest one ever given.
    void expectFilesConsistent()
    {
        const StoredProfiles stored = storedProfiles();
        // Stops here on a different count, since the loop below uses the same index for both
        // lists.
        ASSERT_EQ(stored.profiles.size(), gGameProperties->mProfiles.size());
        for (std::size_t i = 0; i < stored.profiles.size(); ++i) {
            EXPECT_EQ(stored.profiles[i].first, gGameProperties->mProfiles[i].mId);
            EXPECT_EQ(stored.profiles[i].second, gGameProperties->mProfiles[i].mName);
        }
        EXPECT_EQ(stored.current, gGameProperties->mCurrentProfileId);
        // Ids are not reused for the listed profiles' positions, so the walk goes by id: with
        // profiles 1 and 3 left out of four created, files 0 and 2 must be gone.
        for (std::int32_t id = 0; id < gGameProperties->mNextProfileId; ++id) {
            bool listed = false;
            for (const auto& profile : stored.profiles)
                listed = listed || profile.first == id;
            EXPECT_EQ(fs::exists(saveFolder() / GameProperties::profileFileName(id)), listed) << id;
        }
    }

    // Episode and level count from 1, as in "E2_L3". The search goes down through nested widgets,
    // so the whole window or a single episode's roll can be passed; no match gives null.
    KX::UIButton* levelButton(KX::UIWidget* window, int e, int l)
    {
        return window->findChild<KX::UIButton>("E" + std::to_string(e) + "_L" + std::to_string(l));
    }

    // Unlike episode and level, the star index m counts from 0 to 2. With back set the name gets
    // "_BACK", which is the socket behind the star: star(w, 1, 2, 0, true) looks for
    // "E1_L2_STAR0_BACK".
    KX::UISprite* star(KX::UIWidget* window, int e, int l, int m, bool back)
    {
        const std::string name =
            "E" + std::to_string(e) + "_L" + std::to_string(l) + "_STAR" + std::to_string(m) + (back ? "_BACK" : "");
        return window->findChild<KX::UISprite>(name);
    }

    // Playing channels of a sound.
    int playing(const std::string& name)
    {
        // Goes from the name to a slot and its resource, then counts the channels that hold a
        // sound of that resource and have not stopped. Empty channels are skipped, and a name the
        // manager does not know counts as 0.
        KX::SoundManager& sounds = *mApp->mSoundManager;
        auto found = sounds.mNames.find(name);
        if (found == sounds.mNames.end())
            return 0;
        const KX::SoundResource* resource = sounds.mSlots[std::size_t(found->second)].get();
        int n = 0;
        for (KX::Sound* sound : sounds.mChannels)
            n += sound && sound->mResource == resource && !sound->mStopped ? 1 : 0;
        return n;
    }

    // Declared before the application, so that even without TearDown the application would be
    // destroyed first.
    std::unique_ptr<ScopedUserFolder> mFolder;
    std::unique_ptr<GameApplication> mApp;
    // This pointer and the two below do not own what they point to; they must not be used once the
    // application has been torn down.
    MainMenu* mMenu = nullptr;
    MainMenuImplLM2* mImpl = nullptr;
    FakeLevel* mLevel = nullptr;
};

// Episode and level of -1 match no real level, which is how a missing save is passed to
// startGame().
const LevelInfo NO_SAVE{GAME_TYPE_CAMPAIGN, 0, -1, -1, 0, -1};

// Fills in the second field as the levels in these tests have it, 0 for the campaign and 1 for the
// other types, so that a save differs from the requested level only in the values given.
LevelInfo saved(std::int32_t gameType, std::int32_t episode, std::int32_t level, std::int32_t colours)
{
    return LevelInfo{gameType, gameType == GAME_TYPE_CAMPAIGN ? 0 : 1, episode, level, 1, colours};
}

// --- Handing a level to the level state ---

TEST_F(MainMenuTest, StartGameContinuesAMatchingSaveAndElseEntersTheLevelWithThePendingLevelWrittenFirst)
{
    // The shipped media have no unlimited level yet: one stands in for it.
    mApp->mFileSystem->setEntry("default", "level_u_1_1_lua", "levels/level_c_1_1.lua");
    const LevelInfo campaign12{GAME_TYPE_CAMPAIGN, 0, 1, 2, 1, -1};
    const LevelInfo unlimited{GAME_TYPE_UNLIMITED, 1, 1, 1, 1, 3};
    // A campaign save is offered only for the very same level, while an unlimited save is offered
    // whatever its level, unless that level is 0. The queued level keeps the requested episode and
    // level but takes the colours of the save: asking for 1-1 with 3 colours against a save at 1-4
    // with 5 queues 1-1 with 5.
    const struct {
        const char* what;
        LevelInfo level;
        LevelInfo saved;
        bool offered; // the continue-game window instead of the level
        std::string queued;
    } cases[] = {
        {"no save", campaign12, NO_SAVE, false, ""},
        {"the same level saved", campaign12, saved(GAME_TYPE_CAMPAIGN, 1, 2, 4), true, "0:1-2 colours 4"},
        {"another level saved", campaign12, saved(GAME_TYPE_CAMPAIGN, 1, 3, -1), false, ""},
        {"an unlimited game saved anywhere", unlimited, saved(GAME_TYPE_UNLIMITED, 1, 4, 5), true, "2:1-1 colours 5"},
        {"an unlimited save without a level", unlimited, saved(GAME_TYPE_UNLIMITED, 1, 0, 5), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mApp->mStateManager->setState("MainMenu");
        // An earlier case may have left the window open, which would spoil the visibility check of
        // this one.
        mImpl->mContinueGameWindow->hideForcibly();
        mLevel->mLog.clear();
        mImpl->startGame(c.level, c.saved);
        EXPECT_EQ(mImpl->mContinueGameWindow->mVisible, c.offered);
        if (c.offered) {
            // While the question is open the level state hears nothing; the level waits in
            // mQueuedLevel until one of the two queued-level commands takes it.
            EXPECT_TRUE(mLevel->mLog.empty());
            EXPECT_EQ(mApp->mStateManager->currentState(), mMenu);
            EXPECT_EQ(describe(mMenu->mQueuedLevel), c.queued);
        } else {
            // The pending level is in place before the state change starts the loading job.
            const std::vector<std::string> expected = {"pending " + describe(c.level) + " fresh", "load"};
            EXPECT_EQ(mLevel->mLog, expected);
            EXPECT_EQ(mApp->mStateManager->currentState(), mLevel);
        }
    }
}

TEST_F(MainMenuTest, TheQueuedLevelIsContinuedOrStartedAnewAndAnewClearsOnlyTheUnlimitedStatistics)
{
    // Giving all game types the same score makes a reset of the wrong one visible.
    for (GameTypeStats& stats : record().mStats)
        stats.mScore = 500;
    mMenu->mQueuedLevel = LevelInfo{GAME_TYPE_UNLIMITED, 1, 1, 1, 1, 5};
    run("loadQueuedLevelFromBeginning");
    // The colour count 5 survives the new start: beginning again drops the saved progress, not the
    // queued level's settings. There is no "activate" entry, because the recorder still reports
    // that it is not loaded.
    EXPECT_EQ(mLevel->mLog, (std::vector<std::string>{"pending 2:1-1 colours 5 fresh", "load"}));
    EXPECT_EQ(record().mStats[GAME_TYPE_UNLIMITED].mScore, 0);
    EXPECT_FLOAT_EQ(record().mStats[GAME_TYPE_UNLIMITED].mFastestLevel, GameTypeStats::INITIAL_FASTEST_LEVEL);
    EXPECT_EQ(record().mStats[GAME_TYPE_CAMPAIGN].mScore, 500);
    EXPECT_EQ(record().mStats[GAME_TYPE_PUZZLE].mScore, 500);

    // Once the level state is loaded it is entered first, then given the level.
    mApp->mStateManager->setState("MainMenu");
    // Switches the menu to its other path: a loaded state needs no loading job, so the level goes
    // straight to loadLevel instead of being left as pending.
    mLevel->mLoaded = true;
    mLevel->mLog.clear();
    mMenu->mQueuedLevel = LevelInfo{GAME_TYPE_CAMPAIGN, 0, 1, 2, 1, -1};
    run("loadQueuedLevelAndContinue");
    EXPECT_EQ(mLevel->mLog, (std::vector<std::string>{"activate", "loadLevel 0:1-2 colours -1 continued"}));
    // Continuing keeps the statistics, so the score set at the top is still there.
    EXPECT_EQ(record().mStats[GAME_TYPE_CAMPAIGN].mScore, 500);
}

TEST_F(MainMenuTest, StartCommandsRefuseLevelsWithoutAScriptAndStartTheOthers)
{
    // Arguments arrive as text, as they do from the window scripts. "playUnlimitedGame" takes none
    // and, with no save to continue, starts at 1-1 with 3 colours.
    const struct {
        const char* command;
        std::vector<std::string> arguments;
        const char* pending; // null: refused
    } cases[] = {
        {"loadCampaignLevel", {"1", "3"}, "pending 0:1-3 colours -1 fresh"},
        {"loadCampaignLevel", {"1", "9"}, nullptr}, // past the episode
        {"loadCampaignLevel", {"0", "0"}, nullptr},
        {"loadCampaignLevel", {"9", "1"}, nullptr},
        {"loadCampaignLevel", {"x", "y"}, nullptr}, // reads as 0, 0
        {"loadCampaignLevel", {}, nullptr},
        {"loadCampaignLevel", {"7", "8"}, nullptr}, // past the last episode's levels
        {"loadPuzzleLevel", {"1", "1"}, "pending 1:1-1 colours -1 fresh"},
        {"playUnlimitedGame", {}, "pending 2:1-1 colours 3 fresh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + ::testing::PrintToString(c.arguments));
        mApp->mStateManager->setState("MainMenu");
        mLevel->mLog.clear();
        run(c.command, c.arguments);
        EXPECT_FALSE(mImpl->mContinueGameWindow->mVisible);
        if (c.pending) {
            EXPECT_EQ(mApp->mStateManager->currentState(), mLevel);
            EXPECT_EQ(mLevel->mLog, (std::vector<std::string>{c.pending, "load"}));
        } else {
            // A refused command must leave no trace: the menu stays current and the level state is
            // asked for nothing, not even a pending level.
            EXPECT_EQ(mApp->mStateManager->currentState(), mMenu);
            EXPECT_TRUE(mLevel->mLog.empty());
        }
    }
}

// --- Level selection ---

TEST_F(MainMenuTest, TheLevelSelectWindowsHoldAButtonWithThreeStarsForEveryLevelOfEachEpisodeOnly)
{
    for (auto [window, gameType] : {std::pair{mImpl->mLevelSelectWindow, GAME_TYPE_CAMPAIGN},
                                    std::pair{mImpl->mPuzzleLevelSelectWindow, GAME_TYPE_PUZZLE}}) {
        auto* area = window->findChild<KX::UIScrollArea>("scrollarea");
        ASSERT_NE(area, nullptr);
        ASSERT_NE(window->findChild<KX::UIProgressBar>("scrollbar"), nullptr);
        for (int e = 1; e <= ProfileRecord::EPISODES; ++e) {
            // Buttons are looked up inside their own episode's roll, so one placed in the wrong
            // episode does not count.
            KX::UIWidget* paper = area->findChild<KX::UIWidget>("PaperRoll" + std::to_string(e));
            ASSERT_NE(paper, nullptr) << e;
            const int count = ProfileRecord::episodeLevelCount(gameType, e);
            for (int l = 1; l <= count; ++l) {
                ASSERT_NE(paper->findChild<KX::UIButton>("E" + std::to_string(e) + "_L" + std::to_string(l)), nullptr);
                for (int m = 0; m < 3; ++m) {
                    EXPECT_NE(star(paper, e, l, m, false), nullptr);
                    EXPECT_NE(star(paper, e, l, m, true), nullptr);
                }
            }
            // The first number past the episode's end must find nothing, which catches a roll with
            // too many buttons.
            EXPECT_EQ(levelButton(paper, e, count + 1), nullptr) << e;
        }
    }
}

TEST_F(MainMenuTest, LevelSelectionFollowsTheProfile)
{
    // Everything up to E2_L3 finished, with stars on a few.
    for (int index = 0; index < 8 + 3; ++index)
        record().mCampaignRecords[std::size_t(index)].mOpened = 1;
    record().mCampaignRecords[0].mStars = 3;
    record().mCampaignRecords[1].mStars = 2;
    // A button beyond the episode's levels (episode 6 has six) is left alone, not asked about.
    KX::UIWidget* roll6 = mImpl->mLevelSelectWindow->findChild<KX::UIWidget>("PaperRoll6");
    auto* extra = new KX::UIButton("E6_L7", roll6);
    roll6->insertChild(extra, int(roll6->mChildren.size()));
    // Disabled beforehand, so that filling the window would show if it enabled this button.
    extra->mEnabled = false;

    run("showCampaignLvlSelectWindow");
    KX::UIWidget* window = mImpl->mLevelSelectWindow;
    EXPECT_TRUE(window->mVisible);
    for (int e = 1; e <= ProfileRecord::EPISODES; ++e) {
        for (int l = 1; l <= ProfileRecord::episodeLevelCount(GAME_TYPE_CAMPAIGN, e); ++l) {
            // One level beyond the last finished one can be played too: with E2_L3 finished, E2_L4
            // is enabled and E2_L5 is not.
            const bool open = e == 1 || (e == 2 && l <= 4);
            EXPECT_EQ(levelButton(window, e, l)->mEnabled, open) << e << "-" << l;
        }
    }
    EXPECT_FALSE(extra->mEnabled);
    // Level 3 is finished without stars, so it must show three empty sockets. For level 2, stars 0
    // and 1 are drawn and star 2 is not.
    const int stars[] = {3, 2, 0};
    for (int l = 1; l <= 3; ++l) {
        for (int m = 0; m < 3; ++m) {
            EXPECT_TRUE(star(window, 1, l, m, true)->mDrawn);
            EXPECT_EQ(star(window, 1, l, m, false)->mDrawn, m < stars[l - 1]) << l << " " << m;
        }
    }
    auto* bar = window->findChild<KX::UIProgressBar>("scrollbar");
    // A bar that is still gliding has its final position in mTarget and not yet in mValue, so the
    // one to compare depends on mKinetic.
    EXPECT_NEAR(bar->mKinetic ? bar->mTarget : bar->mValue, 0.2484f + 0.0251f, 1e-6f);

    // Relax mode shows no stars and no sockets.
    record().mRelaxMode = 1;
    // Called directly to refill the window that is already open after the record has changed.
    mImpl->fillCampaignLevelSelect();
    for (int m = 0; m < 3; ++m) {
        EXPECT_FALSE(star(window, 1, 1, m, true)->mDrawn);
        EXPECT_FALSE(star(window, 1, 1, m, false)->mDrawn);
    }
}

// Counting starts at 1 even with nothing opened and stops at the first episode whose level 1 is
// closed. Episodes 1, 2 and 4 give 2 because 3 is missing, and 2 and 3 without 1 give 1.
TEST_F(MainMenuTest, TheOpenedEpisodesCountWithoutAGap)
{
    const struct {
        std::vector<int> openedFirstLevels; // episodes whose level 1 is opened
        int count;
    } cases[] = {
        {{}, 1}, {{1}, 1}, {{1, 2}, 2}, {{1, 2, 4}, 2}, {{2, 3}, 1}, {{1, 2, 3, 4, 5, 6, 7}, 7},
    };
    for (const auto& c : cases) {
        // The records are emptied for each case, otherwise levels opened by the previous one would
        // fill the gaps.
        record().mPuzzleRecords = {};
        for (int e : c.openedFirstLevels)
            record().getLevelRecord(LevelInfo{GAME_TYPE_PUZZLE, 1, e, 1, 1, -1})->mOpened = 1;
        EXPECT_EQ(MainMenuImplLM2::openedEpisodeCount(GAME_TYPE_PUZZLE), c.count)
            << ::testing::PrintToString(c.openedFirstLevels);
    }
}

// What counts as a first start is the first campaign record: while it is not opened the relax
// question comes up, and once it is, the same command goes to the level selection.
TEST_F(MainMenuTest, TheCampaignStartsWithTheRelaxQuestionOnlyOnAFirstStart)
{
    run("playCampaignGame");
    EXPECT_TRUE(mImpl->mRelaxModeWindow->mVisible);
    EXPECT_FALSE(mImpl->mLevelSelectWindow->mVisible);

    mImpl->mRelaxModeWindow->hideForcibly();
    record().mCampaignRecords[0].mOpened = 1;
    run("playCampaignGame");
    EXPECT_FALSE(mImpl->mRelaxModeWindow->mVisible);
    EXPECT_TRUE(mImpl->mLevelSelectWindow->mVisible);
}

TEST_F(MainMenuTest, TheIntroZoomsFadesShowsTheLobbyAndThenStartsTheFirstLevel)
{
    run("playNotRelax");
    EXPECT_EQ(record().mRelaxMode, 0);
    EXPECT_TRUE(mImpl->mIntroRunning);
    EXPECT_FALSE(mImpl->mMainWindow->mVisible);
    KX::RenderSystem& render = *mApp->mRenderSystem;
    // Three steps of 0.5 s bring the intro to 1.5 s, where the menu picture is zoomed, turned and
    // half faded but the lobby has not taken over yet.
    for (int i = 0; i < 3; ++i)
        frame(0.5f);
    EXPECT_FLOAT_EQ(render.mCameraScale.x, 4.0f);
    EXPECT_FLOAT_EQ(render.mCameraAngle, 15.0f);
    EXPECT_FLOAT_EQ(render.mCameraOffset.y, -72.0f);
    EXPECT_FLOAT_EQ(render.mFade, 0.5f);
    EXPECT_TRUE(mImpl->mMenuMovie->mActive);
    EXPECT_FALSE(mImpl->mLobbyMovie->mActive);
    EXPECT_TRUE(mImpl->mIntroSoundPlayed);

    for (int i = 0; i < 4; ++i)
        frame(0.5f); // 3.5 s: the lobby fades in
    // The camera is back to its plain state once the lobby shows, so the zoom of the menu picture
    // does not carry over to it.
    EXPECT_FLOAT_EQ(render.mCameraScale.x, 1.0f);
    EXPECT_FLOAT_EQ(render.mCameraAngle, 0.0f);
    EXPECT_NEAR(render.mFade, 0.5f / 3.0f, 1e-5f);
    EXPECT_FALSE(mImpl->mMenuMovie->mActive);
    EXPECT_TRUE(mImpl->mLobbyMovie->mActive);
    // The level is requested only at the end of the intro, not while the lobby is on screen.
    EXPECT_TRUE(mLevel->mLog.empty());

    // The limit of ten frames keeps an intro that does not end from hanging the test; the next
    // expectation fails instead.
    for (int i = 0; i < 10 && mImpl->mIntroRunning; ++i)
        frame(0.5f);
    EXPECT_FALSE(mImpl->mIntroRunning);
    EXPECT_EQ(mLevel->mLog, (std::vector<std::string>{"pending 0:1-1 colours -1 fresh", "load"}));
    // The menu's own movie is active again, ready for the player's return from the level.
    EXPECT_TRUE(mImpl->mMenuMovie->mActive);
}

TEST_F(MainMenuTest, DebugKeysActWhenReleased)
{
    // The later checks mean something only if the puzzle button starts out disabled.
    EXPECT_FALSE(mImpl->mMainWindow->findChild<KX::UIButton>("btnPuzzleGame")->mEnabled);
    keys({platform::VK_F1});
    frame(0.016f);
    keys({platform::VK_F1}); // held
    frame(0.016f);
    // Neither the press nor the held frame may act; the cheat runs in the first frame in which the
    // key is up again.
    EXPECT_FALSE(record().allCampaignLevelsOpened());
    keys({});
    frame(0.016f);
    EXPECT_TRUE(record().allCampaignLevelsOpened());
    EXPECT_TRUE(mImpl->mMainWindow->findChild<KX::UIButton>("btnPuzzleGame")->mEnabled);
    EXPECT_TRUE(mImpl->mMainWindow->findChild<KX::UIButton>("btnUnlimitedGame")->mEnabled);

    // Key 3 puts every achievement at its second level (key 1 at none).
    keys({'3'});
    frame(0.016f);
    keys({});
    frame(0.016f);
    for (const auto& [name, achievement] : record().mAchievements.entries()) {
        // Achievements with a single level have 0 as their second threshold. For them the value
        // becomes 0 and the level 0, while the others reach level 2.
        EXPECT_EQ(achievement->mValue, achievement->mLevelThresholds[1]) << name;
        EXPECT_EQ(achievement->mLevel, achievement->mLevelThresholds[1] ? 2u : 0u) << name;
    }
}

// --- Achievements ---

TEST_F(MainMenuTest, TheAchievementsWindowShowsEachAchievementWithItsBorderAndDescribesTheHoveredOne)
{
    Achievement* leader = record().mAchievements.find("LEADER");
    Achievement* winner = record().mAchievements.find("WINNER");
    Achievement* jeweller = record().mAchievements.find("JEWELLER");
    ASSERT_TRUE(leader && winner && jeweller);
    // Three levels only: at the top the progress shows the last threshold, never "(0/0)".
    leader->mLevelThresholds = {10, 20, 30, 0, 0};
    // Above the last threshold on purpose: the level is 3, and the text must stop at 30/30 instead
    // of showing 40.
    leader->mValue = 40;
    winner->mValue = 1;
    jeweller->mValue = 3; // level 2 of 5
    mImpl->mAchievementsWindow->showForcibly();
    // Places the pointer away from the icons, so that the first frame draws the slots without
    // opening a description.
    pointAt(10, 10);
    frame(0.016f);

    const auto& slots = mImpl->mAchievementSlots;
    // The border goes by the level reached, 3 for leader and 2 for jeweller. Winner has a single
    // level and gets border 0, and an achievement without a level has an unlit icon and no border.
    const struct {
        Achievement* achievement;
        bool lit;
        int border; // -1: none
    } cases[] = {
        {leader, true, 3}, {winner, true, 0}, {jeweller, true, 2}, {record().mAchievements.find("SAGE"), false, -1},
    };
    for (const auto& c : cases) {
        // Slots are indexed by the achievement's container id, not by its place in the record.
        const auto& slot = slots[std::size_t(c.achievement->mContainerId)];
        EXPECT_EQ(slot.mIcon->mSprite, c.lit ? c.achievement->mActiveImage : c.achievement->mInactiveImage);
        EXPECT_EQ(slot.mBorder->mSprite, c.border < 0 ? nullptr : mImpl->mBorderSprites[std::size_t(c.border)]);
    }
    EXPECT_FALSE(mImpl->mAchievementDescWindow->mVisible);

    // Moves the pointer 40 pixels into the icon, runs one frame so that the menu notices, and
    // returns the icon's position for the placement checks.
    auto hover = [&](const Achievement* achievement) {
        const KX::UISprite& icon = *slots[std::size_t(achievement->mContainerId)].mIcon;
        const KX::Vector2 at = icon.absolutePosition();
        pointAt(at.x + 40, at.y + 40);
        frame(0.016f);
        return at;
    };
    KX::UIWidget& desc = *mImpl->mAchievementDescWindow;
    const KX::Vector2 size = desc.contentSize();
    hover(leader); // the top-left slot: centring would place it left of the screen
    EXPECT_TRUE(desc.mVisible);
    EXPECT_EQ(mImpl->mAchievementBrief->mText, leader->mBrief + u" (30/30)");
    EXPECT_EQ(mImpl->mAchievementDesc->mText, leader->mFirstDescriptions[3]);
    // The window is held at the left edge of the screen instead of taking the negative x that
    // centring would give.
    EXPECT_FLOAT_EQ(desc.mPosition.x, 0.0f);

    const KX::Vector2 jewellerAt = hover(jeweller);
    EXPECT_EQ(mImpl->mAchievementBrief->mText, jeweller->mBrief + u" (3/8)");
    // The window is centred on a point 47 pixels into the icon and placed 94 pixels below the
    // icon's top.
    EXPECT_FLOAT_EQ(desc.mPosition.x, jewellerAt.x + 47.0f - size.x / 2.0f);
    EXPECT_FLOAT_EQ(desc.mPosition.y, jewellerAt.y + 94.0f);

    // A single level shows the brief alone; near the bottom the window goes above the icon.
    mImpl->mAchievementsWindow->mPosition.y += 200.0f;
    const KX::Vector2 winnerAt = hover(winner);
    EXPECT_EQ(mImpl->mAchievementBrief->mText, winner->mBrief);
    EXPECT_FLOAT_EQ(desc.mPosition.y, winnerAt.y - size.y);

    pointAt(1000, 5);
    frame(0.016f);
    EXPECT_FALSE(desc.mVisible);
}

TEST_F(MainMenuTest, TheProgressUsesTheThousandsSeparator)
{
    Achievement* collector = record().mAchievements.find("COLLECTOR");
    ASSERT_NE(collector, nullptr);
    // Between two thresholds the text shows the next one to reach, here 12,000, and both numbers
    // get the separator.
    collector->mValue = 7500;
    EXPECT_EQ(MainMenuImplLM2::achievementBriefText(*collector), collector->mBrief + u" (7,500/12,000)");
}

// --- Profiles ---

TEST_F(MainMenuTest, AFirstStartAsksForTheNameAndConfirmingItRenamesTheOnlyProfile)
{
    const std::u16string defaultName = KX::TextManager::instance->translate("DEFAULT_PLAYER_NAME");
    // Without this check a missing translation could pass unnoticed, since the edit and the label
    // below would show the same error text as defaultName.
    ASSERT_NE(defaultName, u"!ERROR!");
    EXPECT_TRUE(mImpl->mProfileNameWindow->mVisible);
    EXPECT_EQ(mImpl->mProfileNameEdit->getText(), defaultName);
    EXPECT_EQ(mImpl->mProfileNameEdit->mCaret, defaultName.size());
    EXPECT_EQ(mImpl->mUserNameLabel->mText, defaultName);

    typeName(u"Mira");
    // The same command serves both uses: while the first profile is unnamed it renames that one,
    // and afterwards it adds a new profile.
    run("createProfile");
    ASSERT_EQ(gGameProperties->mProfiles.size(), 1u);
    EXPECT_EQ(gGameProperties->mProfiles[0].mName, u"Mira");
    EXPECT_EQ(gGameProperties->mProfileNameSet, 1);
    EXPECT_EQ(mImpl->mUserNameLabel->mText, u"Mira");
    EXPECT_FALSE(mImpl->mProfileNameWindow->mVisible);
    EXPECT_TRUE(mImpl->mProfileNameEdit->getText().empty());
    expectFilesConsistent();
    // Named once, the menu no longer asks.
    mApp->mStateManager->setState("GameLevel");
    mApp->mStateManager->setState("MainMenu");
    EXPECT_FALSE(mImpl->mProfileNameWindow->mVisible);
}

TEST_F(MainMenuTest, ProfilesAreCreatedChangedAndDeletedThroughTheWindowsWithTheFilesKeptInStep)
{
    typeName(u"Ann");
    run("createProfile"); // names the first profile, id 0
    // These two are real additions with ids 1 and 2. The newest profile becomes the current one
    // and the selected row.
    for (const char16_t* name : {u"Bob", u"Cid"}) {
        typeName(name);
        run("createProfile");
    }
    EXPECT_EQ(listItems(), (std::vector<std::u16string>{u"Ann", u"Bob", u"Cid"}));
    EXPECT_EQ(mImpl->mProfilesList->mSelected, 2);
    EXPECT_EQ(mImpl->mUserNameLabel->mText, u"Cid");
    expectFilesConsistent();

    // A taken name is refused with the conflict window; another case of it is a new name.
    typeName(u"Bob");
    run("createProfile");
    EXPECT_TRUE(mImpl->mNameConflictsWindow->mVisible);
    EXPECT_EQ(gGameProperties->mProfiles.size(), 3u);
    mImpl->mNameConflictsWindow->hideForcibly();
    typeName(u"");
    run("createProfile");
    // An empty name is turned down without the conflict window. That it added nothing shows in the
    // next count: three profiles plus "bob" make four.
    EXPECT_FALSE(mImpl->mNameConflictsWindow->mVisible);
    typeName(u"bob");
    run("createProfile");
    EXPECT_EQ(gGameProperties->mProfiles.size(), 4u);

    // Change: what the profile left had gained is kept.
    record().mCampaignRecords[0].mOpened = 1;
    run("showProfilesWindow");
    // The commands act on the selected row, so setting mSelected stands in for a click on the
    // list.
    mImpl->mProfilesList->mSelected = 0;
    run("changeProfile");
    EXPECT_EQ(gGameProperties->mCurrentProfileId, 0);
    EXPECT_EQ(mImpl->mUserNameLabel->mText, u"Ann");
    // Ann's own record is in memory now, without the level that "bob" opened; switching back below
    // must bring that level back from the file.
    EXPECT_EQ(record().mCampaignRecords[0].mOpened, 0);
    mImpl->mProfilesList->mSelected = 3;
    run("changeProfile");
    EXPECT_EQ(record().mCampaignRecords[0].mOpened, 1);
    mImpl->mProfilesList->mSelected = 0;
    run("changeProfile");
    expectFilesConsistent();

    // Deleting the current profile: profile 0 itself, then, with 0 gone, the current one again.
    run("askForProfileDeletion");
    EXPECT_TRUE(mImpl->mAskDeletionWindow->mVisible);
    run("deleteProfile");
    EXPECT_EQ(listItems(), (std::vector<std::u16string>{u"Bob", u"Cid", u"bob"}));
    // Selection and current profile are separate here: the selected row is the last one, while the
    // current profile is Bob, the first of those left.
    EXPECT_EQ(mImpl->mProfilesList->mSelected, 2);
    EXPECT_EQ(gGameProperties->mCurrentProfileId, 1);
    EXPECT_EQ(mImpl->mUserNameLabel->mText, u"Bob");
    expectFilesConsistent();

    mImpl->mProfilesList->mSelected = 1;
    run("changeProfile");
    // Row 1 is Cid, just made current. With him gone the first remaining profile, Bob, takes over,
    // and the label and the loaded record must follow.
    run("deleteProfile"); // Cid, current
    EXPECT_EQ(gGameProperties->mCurrentProfileId, 1);
    EXPECT_EQ(mImpl->mUserNameLabel->mText, u"Bob");
    EXPECT_EQ(gGameProperties->currentProfile().mName, u"Bob");
    expectFilesConsistent();

    // Row 1 is now "bob", which is not current, so deleting it leaves Bob as the single profile.
    mImpl->mProfilesList->mSelected = 1;
    run("deleteProfile");
    // Closed first, so that the check below tells whether the second request opened it again.
    mImpl->mAskDeletionWindow->hideForcibly();
    run("askForProfileDeletion"); // the last one
    EXPECT_TRUE(mImpl->mLastProfileWindow->mVisible);
    EXPECT_FALSE(mImpl->mAskDeletionWindow->mVisible);
    expectFilesConsistent();
}

TEST_F(MainMenuTest, TheProfilesListScrollsToTheCurrentProfile)
{
    typeName(u"P1");
    run("createProfile");
    for (const char16_t* name : {u"P2", u"P3", u"P4", u"P5"}) {
        typeName(name);
        run("createProfile");
    }
    // The scroll area may not have looked up its bar yet; it is then found by name among the root
    // windows.
    KX::UIProgressBar* bar = mImpl->mProfilesList->mScrollArea->mScrollBar;
    if (!bar)
        bar = static_cast<KX::UIProgressBar*>(mApp->mUIManager->findInRoots(mImpl->mProfilesList->mScrollArea->mScrollBarName));
    ASSERT_NE(bar, nullptr);
    auto position = [&] { return bar->mKinetic ? bar->mTarget : bar->mValue; };
    // P5 was created last and is current, so the list stands at its end.
    EXPECT_FLOAT_EQ(position(), 1.0f);
    EXPECT_FLOAT_EQ(bar->mStep, 3.0f / 5.0f);
    // Changes the profile behind the window's back; the list follows when it is shown again. P3 is
    // row 2 of 0 to 4, the middle, hence the position 0.5.
    gGameProperties->changeProfile(u"P3");
    run("showProfilesWindow");
    EXPECT_FLOAT_EQ(position(), 0.5f);
    EXPECT_EQ(mImpl->mProfilesList->mSelected, 2);
}

// --- Options ---

TEST_F(MainMenuTest, OptionsShowTheSettingsActLiveAndAreSaved)
{
    KX::UIWidget& options = *mImpl->mOptionsWindow;
    auto* music = options.findChild<KX::UIProgressBar>("musicProgressBar");
    auto* sound = options.findChild<KX::UIProgressBar>("soundProgressBar");
    // Looks the box up by name at each use. A missing one gives null, so the names must match
    // those in the window's script.
    auto box = [&](const char* name) { return options.findChild<KX::UICheckBox>(name); };
    run("show", {"OptionsWindow"});
    run("updateOptionsWindow");
    EXPECT_FLOAT_EQ(music->mKinetic ? music->mTarget : music->mValue, GameProperties::DEFAULT_MUSIC_VOLUME);
    EXPECT_FLOAT_EQ(sound->mKinetic ? sound->mTarget : sound->mValue, GameProperties::DEFAULT_SOUND_VOLUME);
    EXPECT_TRUE(box("fullscreenCheckbox")->mChecked);
    // The box is the reverse of the stored setting, which says whether the system cursor is
    // hidden: unchecked here means hidden.
    EXPECT_FALSE(box("systemCursorCheckbox")->mChecked); // the game's own cursor
    EXPECT_FALSE(box("relaxModeCheckbox")->mChecked);
    EXPECT_TRUE(box("showHintsCheckbox")->mChecked);

    // Dragging acts at once, before any save.
    music->mValue = 0.2f;
    // The menu's update carries the bar's value into the game properties; the sound manager gets
    // it only from the application's update below.
    frame(0.016f);
    EXPECT_FLOAT_EQ(gGameProperties->mMusicVolume, 0.2f);
    mApp->mTimerManager->mFrameTime = 0.016f;
    mApp->update();
    EXPECT_FLOAT_EQ(mApp->mSoundManager->mGroupVolumes[1], 0.2f);

    box("fullscreenCheckbox")->mChecked = false;
    box("systemCursorCheckbox")->mChecked = true;
    box("relaxModeCheckbox")->mChecked = true;
    sound->mValue = 0.35f;
    run("saveSettings");
    // The file is read back raw, so the offsets below are part of the save format: hidden cursor
    // at 0, full screen at 4, music volume at 8 and sound volume at 12.
    const std::vector<std::uint8_t> file = payload(GameProperties::profileFileName(gGameProperties->mCurrentProfileId));
    ASSERT_GE(file.size(), GameProperties::PROFILE_FIXED_SIZE);
    EXPECT_EQ(word(file, 0), 0u); // hide the system cursor: no
    EXPECT_EQ(word(file, 4), 0u); // full screen: no
    EXPECT_FLOAT_EQ(real(file, 8), 0.2f);
    EXPECT_FLOAT_EQ(real(file, 12), 0.35f);
    EXPECT_EQ(record().mRelaxMode, 1);
    EXPECT_EQ(gGameProperties->mFullscreen, 0);
}

// The level's pause window opens the same options over itself and stays up under them, since
// only it leads back to the level.
TEST_F(MainMenuTest, TheInGameMenuOpensTheOptionsOverItselfAndStaysShown)
{
    KX::UIWidget* pause = mApp->mUIManager->loadScript("ingame_menu_ui", "InGameMenu", nullptr, "default");
    ASSERT_NE(pause, nullptr);
    auto* button = pause->findChild<KX::UIButton>("btnOptions");
    ASSERT_NE(button, nullptr);
    pause->showForcibly();
    // A value other than the default, so that the last check proves the options were filled when
    // opened from this window too.
    gGameProperties->mMusicVolume = 0.3f;

    button->activate();
    // Activating the button only queues its script call; without this line the options would not
    // be open when the frame runs.
    mApp->mUIManager->runPendingCalls();
    frame(0.016f);

    KX::UIWidget& options = *mImpl->mOptionsWindow;
    EXPECT_TRUE(options.mVisible);
    EXPECT_TRUE(pause->mVisible);
    EXPECT_EQ(mApp->mUIManager->topVisibleRoot(), &options);
    auto* music = options.findChild<KX::UIProgressBar>("musicProgressBar");
    EXPECT_FLOAT_EQ(music->mKinetic ? music->mTarget : music->mValue, 0.3f);
}

TEST_F(MainMenuTest, MovingTheSoundBarPreviewsTheSoundAtMostEveryTwoSeconds)
{
    // With sound disabled no channel would ever play and the counts below would say nothing.
    ASSERT_TRUE(mApp->mSoundManager->mEnabled);
    auto* sound = mImpl->mOptionsWindow->findChild<KX::UIProgressBar>("soundProgressBar");
    run("show", {"OptionsWindow"});
    run("updateOptionsWindow"); // previewed: 0.7
    // A preview needs both a large enough move from the last previewed value and two seconds since
    // then. 0.6 is only 0.1 away from 0.7; 0.5 is 0.2 away and plays; 0.2 comes after 0.5 s and
    // has to wait until 0.5 + 1.6 = 2.1 s; 0.25 is again too close.
    const struct {
        float value;
        float dt;
        int previews; // so far
    } steps[] = {
        {0.6f, 2.1f, 0},   // moved by 0.1
        {0.5f, 0.01f, 1},  // by 0.2 after 2 s
        {0.2f, 0.5f, 1},   // too soon
        {0.2f, 1.6f, 2},   // 2.1 s after the last
        {0.25f, 2.5f, 2},
    };
    int previews = 0;
    for (const auto& step : steps) {
        // An earlier preview may still be playing, so a new one is recognised by a rise in the
        // number of channels.
        const int before = playing("hint_ogg");
        sound->mValue = step.value;
        frame(step.dt);
        previews += playing("hint_ogg") > before ? 1 : 0;
        EXPECT_EQ(previews, step.previews) << step.value;
    }
}

TEST_F(MainMenuTest, SavedVolumesAreAlwaysBetweenZeroAndOne)
{
    // Values beyond the range go to the nearer end, infinity included. NaN has no nearer end and
    // is stored as the default volume.
    const struct {
        float set;
        float stored;
    } cases[] = {
        {0.4f, 0.4f}, {1.7f, 1.0f}, {-0.5f, 0.0f}, {NAN, GameProperties::DEFAULT_MUSIC_VOLUME}, {INFINITY, 1.0f},
    };
    for (const auto& c : cases) {
        // Set directly in the properties, past the options window, so the limit is tested where
        // the profile is written.
        gGameProperties->mMusicVolume = c.set;
        gGameProperties->writeProfile();
        const std::vector<std::uint8_t> file = payload(GameProperties::profileFileName(gGameProperties->mCurrentProfileId));
        // The music volume takes bytes 8 to 11, so twelve bytes are what the read below needs.
        ASSERT_GE(file.size(), 12u);
        EXPECT_FLOAT_EQ(real(file, 8), c.stored) << c.set;
    }
}

} // namespace
