/*
 * Runs a game field without the game around it and measures how a simple automatic player fares.
 * HeadlessEngine brings up the managers and takes them down again; FieldPlayer keeps one field and
 * loads level after level into it. play() resets seeds and counters, loads the level and steps the
 * field in fixed frames. Whenever settled() reports rest, chooseClick() puts a target into the
 * level's cursor for onClick(), and at the end the field's counters are copied into the result.
 */
#include "fieldplay/field_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "archives/object_factory.h"
#include "core/engine_assert.h"
#include "core/random.h"
#include "core/stack_allocator.h"
#include "field/chip.h"
#include "field/chip_appearence.h"
#include "field/chip_manager.h"
#include "field/chip_prototype.h"
#include "field/game_field.h"
#include "field/task_manager.h"
#include "files/file_system.h"
#include "particles/particle_system.h"
#include "platform/recording_device.h"
#include "platform/window.h"
#include "render/render_system.h"
#include "render/sprite_manager.h"
#include "script/config_manager.h"
#include "textures/texture_manager.h"
#include "ui/ui_font_manager.h"

HeadlessEngine::HeadlessEngine(const std::string& mediaFolder, bool particles, Device device,
                               const DeviceWrapper& wrap)
    : mSavedRoot(gDataRootPath)
{
    // The root has to end in a slash: "media" becomes "media/", while an empty path stays empty.
    // It is a global, so the destructor puts the former value back.
    gDataRootPath = mediaFolder.empty() || mediaFolder.back() == '/' ? mediaFolder : mediaFolder + "/";
    mAllocators = std::make_unique<KX::EngineAllocators>();
    mAllocators->init();
    mFiles = std::make_unique<KX::FileSystem>();
    mConfig = std::make_unique<KX::ConfigManager>();
    mFiles->loadFileLists();
    mWindow.mWidth = 1024;
    mWindow.mHeight = 768;
    mSprites = std::make_unique<KX::SpriteManager>();
    mTextures = std::make_unique<KX::TextureManager>();
    mRenderSystem = std::make_unique<KX::RenderSystem>(&mWindow, nullptr);
    mRenderSystem->setTextureProvider(mTextures.get());
    std::unique_ptr<platform::GraphicsDevice> graphics;
    if (device == Device::OPENGL) {
        mGLWindow = platform::createWindow("fieldplay", 0, 0, 1024, 768);
        if (!mGLWindow)
            KX_FATAL(("No OpenGL window: " + platform::lastError()).c_str());
        graphics = platform::createOpenGLDevice(mGLWindow->nativeHandle(), 1024, 768);
    } else {
        graphics = std::make_unique<platform::RecordingDevice>();
    }
    // The wrapper takes ownership, and whatever it returns becomes the render system's device.
    if (graphics && wrap)
        graphics = wrap(std::move(graphics));
    mRenderSystem->init(std::move(graphics), 1024, 768);
    mFonts = std::make_unique<KX::UIFontManager>();
    if (particles) {
        mFactory = std::make_unique<KX::ObjectFactory>();
        mParticles = std::make_unique<KX::ParticleSystem>();
    }
}

// The resets are explicit because the members' own reverse order would destroy the render system
// before the textures and sprites. The window goes after the render system, whose device was made
// on its handle.
HeadlessEngine::~HeadlessEngine()
{
    // The application's order: effects, sprites, textures, the render system, then files.
    mParticles.reset();
    mFactory.reset();
    mFonts.reset();
    mSprites.reset();
    mTextures.reset();
    mRenderSystem.reset();
    mGLWindow.reset();
    mConfig.reset();
    mFiles.reset();
    mAllocators.reset();
    gDataRootPath = mSavedRoot;
}

FieldPlayer::FieldPlayer()
{
    mLevel.mClickable = true;
    mLevel.mProfile = &mProfile;
    mField = std::make_unique<GameField>(&mLevel);
    // Every refill draws from a sequence of its own, so a seed replays a level exactly.
    mField->mChipManager->mSeedSource = [this] { return mSeed * 2654435761u + mRefills++; };
}

// Defined here because unique_ptr needs the complete GameField to delete it, and the header only
// declares that class.
FieldPlayer::~FieldPlayer() = default;

LevelInfo FieldPlayer::levelOfScript(const std::string& levelScript)
{
    LevelInfo level;
    level.mFreshStart = 1;
    char letter = 0;
    int episode = 0;
    int number = 0;
    // All three values must match; text after them is ignored. "level_p_2_5_lua" gives a puzzle,
    // episode 2, level 5, movie mode 1. A letter other than p or u counts as campaign, and a name
    // that does not fit keeps the defaults set above.
    if (std::sscanf(levelScript.c_str(), "level_%c_%d_%d", &letter, &episode, &number) == 3) {
        level.mGameType = letter == 'p' ? GAME_TYPE_PUZZLE : letter == 'u' ? GAME_TYPE_UNLIMITED : GAME_TYPE_CAMPAIGN;
        level.mEpisode = episode;
        level.mLevel = number;
        level.mMovieMode = level.mGameType == GAME_TYPE_CAMPAIGN ? 0 : 1;
        if (level.mGameType == GAME_TYPE_UNLIMITED)
            level.mColorCount = 3;
    }
    return level;
}

// All conditions must hold together, since a group chosen while chips still appear or fall could
// have changed by the time it is clicked.
bool FieldPlayer::settled() const
{
    const GameField& field = *mField;
    return !field.isCellAppearanceRunning() && field.isAppearanceFinished() && !field.mChipsFalling &&
           field.mSuspendTime <= 0.0f && field.mTaskManager->size() == 0;
}

// Tries the groups of three or more chips and ranks them by goal cells taken, then by smallest
// reach, then by size. A group of 3 on two goal cells beats a group of 10 on one. Ties keep the
// group found first, from the bottom row up and from left to right. point is written only when the
// result is true.
bool FieldPlayer::chooseClick(KX::Vector2T<int>& point)
{
    GameField& field = *mField;
    struct Place {
        int column;
        int row;
    };
    std::vector<Place> goals;
    for (const GameFieldCell& cell : field.mCells)
        if (cell.mY >= 1 && cell.mSolidity >= 2)
            goals.push_back({cell.mX, cell.mY});
    // How far a chip is from sending new chips through a goal cell: chips in or below a goal
    // cell make the column above it move.
    auto reach = [&goals](int column, int row) {
        // A row below the goal costs 1 and a row above it costs 2. For a goal at column 4, row 5,
        // a chip at column 3, row 7 gets 1 + 2 = 3 and one at column 3, row 3 gets 1 + 4 = 5. With
        // no goals every chip gets 1 << 20, so reach decides nothing.
        int best = 1 << 20;
        for (const Place& goal : goals) {
            const int up = row >= goal.row ? row - goal.row : 2 * (goal.row - row);
            best = std::min(best, std::abs(column - goal.column) + up);
        }
        return best;
    };

    std::vector<bool> seen(field.mCells.size(), false);
    bool found = false;
    int bestGoals = 0;
    int bestReach = 0;
    int bestSize = 0;
    for (int row = field.mGridHeight; row >= 1; --row) {
        for (int column = 0; column < field.mGridWidth; ++column) {
            GameFieldCell* cell = field.cell(column, row);
            const size_t at = size_t(column) + size_t(row) * field.mGridWidth;
            if (seen[at] || !cell->mChip)
                continue;
            // The group is read back from the chips' mSelected flags, and its cells are marked as
            // seen so that its other chips do not start the same search again.
            const int size = field.selectGroup(cell, true);
            int goalsTaken = 0;
            int nearest = 1 << 20;
            for (const auto& chip : field.mChipManager->mChips) {
                if (!chip->mSelected)
                    continue;
                if (const GameFieldCell* home = field.getCell(chip->mPosition.x, chip->mPosition.y)) {
                    seen[size_t(home->mX) + size_t(home->mY) * field.mGridWidth] = true;
                    goalsTaken += home->mSolidity >= 2 ? 1 : 0;
                    nearest = std::min(nearest, reach(home->mX, home->mY));
                }
            }
            if (size < 3)
                continue;
            const bool better = !found || goalsTaken > bestGoals ||
                                (goalsTaken == bestGoals && (nearest < bestReach ||
                                                             (nearest == bestReach && size > bestSize)));
            if (!better)
                continue;
            found = true;
            bestGoals = goalsTaken;
            bestReach = nearest;
            bestSize = size;
            // The middle of the cell, where the field is drawn now.
            point = {field.mOffsetX + field.mCellSize * column + field.mCellSize / 2,
                     field.mOffsetY + field.mCellSize * row + field.mCellSize / 2};
        }
    }
    field.clearSelection();
    return found;
}

PlayResult FieldPlayer::play(const std::string& levelScript, unsigned seed, float maxSeconds)
{
    GameField& field = *mField;
    mLevel.mInfo = levelOfScript(levelScript);
    mSeed = seed;
    // The seed source counts this up: seed 1 yields 2654435761, then 2654435762, and seed 2 starts
    // at 1013904226 after unsigned wrapping. Without the reset, a repeated seed would continue
    // from the previous play's count.
    mRefills = 0;
    KX::srand(seed);
    // A fresh start: the drop counters as the prototypes give them.
    for (auto& [name, prototype] : field.mChipManager->mPrototypes)
        prototype->mCurrentDrop = prototype->mDropRate;
    field.loadLevel(levelScript);

    PlayResult result;
    result.mLevel = levelScript;
    result.mSeed = seed;
    result.mLevelTime = field.mLevelTime;
    const ChipAppearence* appearance = field.mChipAppearences->current();
    bool clicked = false;
    // The fraction is cut off: 3600 seconds give 109090 frames.
    const int frames = int(maxSeconds / FRAME);
    for (int frame = 0; frame < frames; ++frame) {
        if (field.isLevelOver())
            break;
        const bool timeLeft = field.mPlayTime <= field.mLevelTime;
        // chooseClick() stands last, so the search runs only on a resting field with time left.
        // Once the time is up, frames go on without clicks until isLevelOver() ends the loop.
        if (timeLeft && !clicked && settled() && chooseClick(mLevel.mCursor)) {
            const int groupsBefore = field.mSuccessfulClicks;
            field.onClick();
            // Taken as a difference, so a click that the field does not count as successful adds
            // nothing.
            result.mGroups += field.mSuccessfulClicks - groupsBefore;
            clicked = true;
        }
        field.update(FRAME);
        if (mOnFrame)
            mOnFrame(FRAME);
        clicked = false;
        result.mSeconds += FRAME;
        const ChipAppearence* now = field.mChipAppearences->current();
        // Comparing with the previous frame's appearance counts a mix once, however many frames it
        // stays current.
        if (now != appearance && dynamic_cast<const ChipMixing*>(now))
            ++result.mMixes;
        appearance = now;
    }
    result.mWon = field.isLevelComplete();
    result.mTimeUsed = field.mPlayTime;
    result.mStars = result.mWon ? field.starRating() : 0;
    result.mScore = field.mScore;
    result.mMisses = field.mMisses;
    result.mGoalCleared = field.mGoalCleared;
    result.mGoalTotal = field.mGoalTotal;
    return result;
}
