#include "fieldplay/field_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "archives/object_factory.h"
#include "core/engine_assert.h"
#include "core/random.h"
#include "core/stack_allocator.h"
#include "field/behavior.h"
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
    if (graphics && wrap)
        graphics = wrap(std::move(graphics));
    mRenderSystem->init(std::move(graphics), 1024, 768);
    mFonts = std::make_unique<KX::UIFontManager>();
    if (particles) {
        mFactory = std::make_unique<KX::ObjectFactory>();
        mParticles = std::make_unique<KX::ParticleSystem>();
    }
}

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

FieldPlayer::~FieldPlayer() = default;

LevelInfo FieldPlayer::levelOfScript(const std::string& levelScript)
{
    LevelInfo level;
    level.mFreshStart = 1;
    char letter = 0;
    int episode = 0;
    int number = 0;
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

bool FieldPlayer::settled() const
{
    const GameField& field = *mField;
    return !field.isCellAppearanceRunning() && field.isAppearanceFinished() && !field.mChipsFalling &&
           field.mSuspendTime <= 0.0f && field.mTaskManager->size() == 0;
}

namespace {

bool isChains(BehaviorType type)
{
    return type == BT_SINGLE_CHAINS || type == BT_DOUBLE_CHAINS || type == BT_SINGLE_CHAINS_T2;
}

// The top behaviour under any chains, which a neighbour's hit would take a layer of.
const Behavior* hitTarget(const Chip& chip)
{
    const Behavior* hit = nullptr;
    for (const Behavior& behavior : chip.mBehaviors)
        if (!isChains(behavior.mType))
            hit = &behavior;
    return hit;
}

bool givesWayToNeighbour(const Chip& chip, int colorGroup)
{
    const Behavior* hit = hitTarget(chip);
    return hit && ::givesWayToNeighbour(hit->mType, chip.mColorGroup == colorGroup);
}

// How far a blast of the chip reaches: 0 for a chip that does not blast, a big number for a
// row and column.
float blastRadius(const Chip& chip)
{
    if (chip.mBehaviors.has(BT_BOMB))
        return 2.5f;
    if (chip.mBehaviors.has(BT_SPECIAL))
        return 3.5f;
    if (chip.mBehaviors.has(BT_CROSS))
        return 100.0f;
    return 0.0f;
}

} // namespace

// What the player aims at on the field as it is now: the cells with layers left, what stands
// in them or above them, the falling jewels and whether the light must grow.
struct FieldPlayer::Aims {
    std::vector<int> goalRows;          // per column: the lowest row with layers, 0 for none
    std::vector<char> goal;             // per cell: layers left
    std::vector<Place> goals;
    std::vector<Place> jewels;
    bool feedTorches = false;
};

void FieldPlayer::findAims(Aims& aims) const
{
    const GameField& field = *mField;
    const int width = field.mGridWidth;
    aims.goalRows.assign(size_t(width), 0);
    aims.goal.assign(field.mCells.size(), 0);
    for (const GameFieldCell& cell : field.mCells) {
        if (cell.mY < 1)
            continue;
        if (cell.mSolidity >= 2) {
            aims.goal[size_t(cell.mX) + size_t(cell.mY) * size_t(width)] = 1;
            aims.goals.push_back({cell.mX, cell.mY});
            aims.goalRows[size_t(cell.mX)] = std::max(aims.goalRows[size_t(cell.mX)], int(cell.mY));
        }
        if (cell.mChip && cell.mChip->mBehaviors.has(BT_FALLING_LEVEL_GOAL))
            aims.jewels.push_back({cell.mX, cell.mY});
    }
    // The light must grow while some goal lies where no click reaches.
    if (!field.mTorches.empty()) {
        for (const Place& goal : aims.goals)
            aims.feedTorches = aims.feedTorches || !field.isLit(goal.column, goal.row);
        for (const Place& jewel : aims.jewels)
            aims.feedTorches = aims.feedTorches || !field.isLit(jewel.column, jewel.row);
    }
}

bool FieldPlayer::chooseClick(KX::Vector2T<int>& point)
{
    GameField& field = *mField;
    const int width = field.mGridWidth;
    Aims aims;
    findAims(aims);
    auto onGoal = [&](int column, int row) {
        return row >= 1 && column >= 0 && column < width && aims.goal[size_t(column) + size_t(row) * size_t(width)];
    };
    // In a column above a cell with layers, so that whatever stands there holds up its supply.
    auto aboveGoal = [&](int column, int row) {
        return column >= 0 && column < width && aims.goalRows[size_t(column)] > row;
    };
    // How far a chip is from sending new chips through a goal cell: chips in or below a goal
    // cell make the column above it move.
    auto reach = [&aims](int column, int row) {
        int best = 1 << 20;
        for (const Place& goal : aims.goals) {
            const int up = row >= goal.row ? row - goal.row : 2 * (goal.row - row);
            best = std::min(best, std::abs(column - goal.column) + up);
        }
        for (const Place& jewel : aims.jewels)
            best = std::min(best, std::abs(column - jewel.column) + std::abs(row - jewel.row));
        return best;
    };

    std::vector<bool> seen(field.mCells.size(), false);
    std::vector<const Chip*> members;
    std::vector<const Chip*> hit;
    bool found = false;
    int bestProgress = 0;
    int bestReach = 0;
    int bestSize = 0;
    for (int row = field.mGridHeight; row >= 1; --row) {
        for (int column = 0; column < width; ++column) {
            GameFieldCell* cell = field.cell(column, row);
            const size_t at = size_t(column) + size_t(row) * size_t(width);
            if (seen[at] || !cell->mChip)
                continue;
            const int size = field.selectGroup(cell, true);
            members.clear();
            for (const auto& chip : field.mChipManager->mChips)
                if (chip->mSelected && !chip->mDestroyed)
                    members.push_back(chip.get());
            int nearest = 1 << 20;
            for (const Chip* chip : members) {
                const int x = int(chip->mPosition.x);
                const int y = int(chip->mPosition.y);
                if (field.getCell(chip->mPosition.x, chip->mPosition.y))
                    seen[size_t(x) + size_t(y) * size_t(width)] = true;
                nearest = std::min(nearest, reach(x, y));
            }
            if (size < 3)
                continue;

            // Progress: layers taken, obstacles on or over the goals worn down, jewels brought
            // lower, blasts where they count, light where it is wanted.
            int progress = 0;
            hit.clear();
            for (const Chip* chip : members) {
                const int x = int(chip->mPosition.x);
                const int y = int(chip->mPosition.y);
                const bool dies = chip->mBehaviors.size() == 1;
                if (dies && onGoal(x, y))
                    progress += 10;
                if (!dies && isChains(chip->mBehaviors.top()->mType) && (onGoal(x, y) || aboveGoal(x, y)))
                    progress += 4;
                for (const Place& jewel : aims.jewels)
                    if (dies && x == jewel.column && y > jewel.row)
                        progress += 8;
                if (aims.feedTorches && field.mTorchMap.size() == field.mCells.size() &&
                    field.mTorchMap[size_t(x) + size_t(y) * size_t(width)] != 0)
                    progress += 2;
                if (const float radius = blastRadius(*chip); radius > 0.0f) {
                    for (const GameFieldCell& target : field.mCells) {
                        if (target.mY < 1 || !target.mChip)
                            continue;
                        const bool inRange = radius > 50.0f ? (target.mX == x || target.mY == y)
                                                            : std::hypot(float(target.mX - x), float(target.mY - y)) <= radius;
                        if (!inRange)
                            continue;
                        if (target.mChip->mBehaviors.has(BT_METAL))
                            progress += 3;
                        else if (onGoal(target.mX, target.mY))
                            progress += 2;
                    }
                }
                static const int offsets[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
                for (const auto& offset : offsets) {
                    const GameFieldCell* next = y + offset[1] >= 1 ? field.cell(x + offset[0], y + offset[1]) : nullptr;
                    const Chip* neighbour = next ? next->mChip : nullptr;
                    if (!neighbour || neighbour->mSelected || std::find(hit.begin(), hit.end(), neighbour) != hit.end() ||
                        !givesWayToNeighbour(*neighbour, chip->mColorGroup))
                        continue;
                    hit.push_back(neighbour);
                    if (neighbour->mBehaviors.has(BT_FREEZING_SOURCE) || onGoal(next->mX, next->mY))
                        progress += 6;
                    else if (aboveGoal(next->mX, next->mY))
                        progress += 3;
                    else
                        progress += 1;
                }
            }

            const bool better = !found || progress > bestProgress ||
                                (progress == bestProgress &&
                                 (nearest < bestReach || (nearest == bestReach && size > bestSize)));
            if (!better)
                continue;
            found = true;
            bestProgress = progress;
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

void FieldPlayer::start(const std::string& levelScript, unsigned seed, int colourCount)
{
    GameField& field = *mField;
    mLevel.mInfo = levelOfScript(levelScript);
    if (mLevel.mInfo.mGameType == GAME_TYPE_UNLIMITED)
        mLevel.mInfo.mColorCount = colourCount;
    mLevel.mRelax = levelScript.find("_relax_") != std::string::npos;
    mSeed = seed;
    mRefills = 0;
    KX::srand(seed);
    // A fresh start: the drop counters as the prototypes give them.
    for (auto& [name, prototype] : field.mChipManager->mPrototypes)
        prototype->mCurrentDrop = prototype->mDropRate;
    field.loadLevel(levelScript);
}

void FieldPlayer::load(const std::string& levelScript)
{
    start(levelScript, 1, 3);
    GameField& field = *mField;
    for (int frame = 0; frame < 1000 && !(settled() && field.mComboCount == 0); ++frame)
        field.update(FRAME);
}

bool FieldPlayer::click(const Click& click)
{
    GameField& field = *mField;
    mLevel.mCursor = {field.mOffsetX + field.mCellSize * click.mColumn + field.mCellSize / 2,
                      field.mOffsetY + field.mCellSize * click.mRow + field.mCellSize / 2};
    const int groupsBefore = field.mSuccessfulClicks;
    field.onClick();
    return field.mSuccessfulClicks != groupsBefore;
}

bool FieldPlayer::settle(float frame, bool comboOut)
{
    GameField& field = *mField;
    // A click leaves the field still until the next frame sets its chips falling.
    const int frames = int(60.0f / frame);
    for (int f = 0; f < frames; ++f) {
        field.update(frame);
        if (settled() && (!comboOut || field.mComboCount == 0))
            return true;
    }
    return false;
}

bool FieldPlayer::timedOut() const
{
    // Relax mode has no time limit outside the unlimited game.
    const bool timed = !mLevel.mRelax || mLevel.mInfo.mGameType == GAME_TYPE_UNLIMITED;
    return timed && mField->mPlayTime > mField->mLevelTime;
}

void FieldPlayer::finish(PlayResult& result) const
{
    const GameField& field = *mField;
    result.mWon = field.isLevelComplete();
    result.mTimeUsed = field.mPlayTime;
    result.mLevelTime = field.mLevelTime;
    result.mStars = result.mWon ? field.starRating() : 0;
    result.mScore = field.mScore;
    result.mMisses = field.mMisses;
    result.mGoalCleared = field.mGoalCleared;
    result.mGoalTotal = field.mGoalTotal;
}

PlayResult FieldPlayer::play(const std::string& levelScript, unsigned seed, float maxSeconds, int colourCount)
{
    GameField& field = *mField;
    start(levelScript, seed, colourCount);
    PlayResult result;
    result.mLevel = levelScript;
    result.mSeed = seed;
    const ChipAppearence* appearance = field.mChipAppearences->current();
    const int frames = int(maxSeconds / FRAME);
    for (int frame = 0; frame < frames; ++frame) {
        if (field.isLevelOver())
            break;
        if (!timedOut() && settled() && chooseClick(mLevel.mCursor)) {
            const int groupsBefore = field.mSuccessfulClicks;
            field.onClick();
            result.mGroups += field.mSuccessfulClicks - groupsBefore;
        }
        field.update(FRAME);
        if (mOnFrame)
            mOnFrame(FRAME);
        result.mSeconds += FRAME;
        const ChipAppearence* now = field.mChipAppearences->current();
        if (now != appearance && dynamic_cast<const ChipMixing*>(now))
            ++result.mMixes;
        appearance = now;
    }
    finish(result);
    return result;
}

PlayResult FieldPlayer::replay(const std::string& levelScript, const std::vector<Click>& clicks, float frame)
{
    GameField& field = *mField;
    start(levelScript, 1, 3);
    PlayResult result;
    result.mLevel = levelScript;
    // Long enough for any click to settle; a solution that stalls ends there.
    const int frames = int(600.0f / frame);
    size_t next = 0;
    for (int f = 0; f < frames && !field.isLevelComplete() && !timedOut(); ++f) {
        // Each click waits until the field is still and the combo has run out, as a player
        // who thinks between clicks would.
        if (settled() && field.mComboCount == 0) {
            if (next == clicks.size())
                break;
            if (!click(clicks[next++])) {
                result.mFailedClick = int(next);
                break;
            }
            result.mGroups += 1;
        }
        field.update(frame);
        result.mSeconds += frame;
    }
    finish(result);
    return result;
}
