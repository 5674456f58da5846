// One frame of the field: appearances, tasks, effects and, once the field is settled, the
// selection, the chips' idle actions, the refill and the falling.
#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "core/log_system.h"
#include "field/chip.h"
#include "field/chip_appearence.h"
#include "field/chip_manager.h"
#include "field/drawable.h"
#include "field/field_effects.h"
#include "field/game_field.h"
#include "field/hint_fx.h"
#include "field/level_context.h"
#include "field/light_map.h"
#include "field/task_manager.h"

namespace {

// A chip crosses about one cell per frame at its fastest; the legs of one frame end long
// before this.
constexpr int MAX_LEGS_PER_FRAME = 16;

// A time equal to the total still counts as running, so the animation gets one more update that
// carries it past its end.
bool stillRunning(const KX::Animation& animation)
{
    return animation.mLooped || animation.mTime <= animation.mTotalTime;
}

} // namespace

// Runs in stages. Shake, hint and cell animations go on in any state; while the cells or chips are
// still appearing the frame ends early; the selection, refill and falling wait until the suspend
// time has run out.
void GameField::update(float dt)
{
    if (mCells.empty())
        return;
    mLevelAge += dt;
    updateShake(dt);
    mHintFx->update(dt);
    // Cleared every frame and set again by updateChipFall as soon as one chip is on its way.
    mChipsFalling = false;
    if (mSuspendTime <= 0.0f)
        mIdleTime += dt;
    mChipHotspotTime += dt;
    if (mChipHotspotTime > mChipHotspotPeriod)
        mChipHotspotTime = 0.0f;
    updateCellAnimations(dt);
    if (mCellAppearanceRunning)
        return;
    if (ChipAppearence* appearence = mChipAppearences->current()) {
        appearence->update(dt);
        // Tested after the update, so the frame in which the appearance finishes goes straight on
        // with normal play.
        if (!appearence->isFinished())
            return;
    }

    // refillAndFall indexes this map by cell, so it must have one entry per cell. Just a change of
    // size is noticed here; a change of content needs its own computeSpawnMap call.
    if (mSpawnMap.size() != mCells.size())
        computeSpawnMap();
    mEffects->updateFlights(dt);
    updateEffectItems(dt);
    mLightMap->update(dt);
    mTaskManager->update(dt);
    updateShakeSprings(dt);
    updateComboTimer(dt);
    // Clamped to exactly 0, because the next test and the one in relinkChips compare with 0 and
    // not with a small remainder.
    mSuspendTime = mSuspendTime - dt > 0.0f ? mSuspendTime - dt : 0.0f;
    if (mSuspendTime == 0.0f) {
        markGroups();
        relinkChips();
        updateSelection(false);
        // By index: idle actions never add chips, but the pool's vector is not walked by
        // iterator while they run.
        for (size_t i = 0; i < mChipManager->mChips.size(); ++i) {
            Chip& chip = *mChipManager->mChips[i];
            chip.mBehaviors.runIdleActions(*this, chip, dt);
        }
        refillAndFall(dt);
    }

    updateCounters();
    // Play time stands still while the level screen is not clickable and after completion, where
    // the completed time runs instead.
    if (isLevelComplete())
        mCompletedTime += dt;
    else if (mLevel->isClickable())
        mPlayTime += dt;
    if (mLevel->currentLevel().mGameType == GAME_TYPE_UNLIMITED && isLevelComplete() && !mCompletionBonusGiven) {
        mCompletionBonusGiven = true;
        addTime(30.0f);
    }
    // The count stays at 5 for many frames, so the flag keeps the ten seconds from being taken
    // again in each of them. It has to be cleared before the count reaches 10 for the next penalty
    // to apply.
    if (mMisses != 0 && mMisses % 5 == 0 && !mPenaltyGiven) {
        applyTimePenalty(10.0f);
        mPenaltyGiven = true;
    }
    updateStats(dt);
    updateWobble(dt);
    // Behaviours taken off a stack this frame are no longer in use.
    mChipManager->purgeRemovedBehaviors();
}

// Borrows the chips' own selectors to find out how large the group round each chip is, then undoes
// their marks. It reads the cells' chip links, so it sees the links as they stood before
// relinkChips.
void GameField::markGroups()
{
    // A group's count is the same from each of its chips when every chip rests in the cell that
    // holds it, so it is counted once per group.
    std::vector<int>& counted = mGroupSizes;
    // -1 stands for not counted yet. The index is column + row * width, with row 0 included as in
    // mCells.
    counted.assign(mCells.size(), -1);
    clearSelection();
    for (int row = mGridHeight; row >= 1; --row) {
        for (int column = 0; column < mGridWidth; ++column) {
            GameFieldCell* c = cell(column, row);
            if (!c->mChip)
                continue;
            Chip& chip = *c->mChip;
            const bool showsGroup = std::any_of(chip.mBehaviors.begin(), chip.mBehaviors.end(),
                                                [](const Behavior& b) { return !b.mInGroupDrawables.empty(); });
            // Without drawables for the group state the answer would not be visible, so the costly
            // selection is skipped.
            if (!showsGroup) {
                chip.mInGroup = false;
                continue;
            }
            if (!chip.mBehaviors.canIterateWithGroup()) {
                chip.mInGroup = false;
                continue;
            }
            const size_t at = size_t(column) + size_t(row) * mGridWidth;
            int count = counted[at];
            if (count < 0) {
                mMarked.clear();
                count = 0;
                // A chip in an unlit cell marks nothing and ends with a count of 0, so it is not
                // in a group.
                if (isLit(column, row) && chip.mSelector)
                    chip.mSelector->select(*this, chip, false);
                bool regular = true;
                for (Chip* member : mMarked) {
                    // A destroyed member is left out of the count and stops the result from being
                    // shared with the others.
                    if (member->mDestroyed) {
                        regular = false;
                        continue;
                    }
                    ++count;
                    const GameFieldCell* home = getCell(member->mPosition.x, member->mPosition.y);
                    // Sharing needs every member to sit in the cell that links to it; a chip
                    // between cells could otherwise write its count into the entry of another
                    // chip.
                    regular = regular && home && home->mChip == member;
                }
                // The selector marked these chips as selected, which must not outlast the count.
                // In a regular group of four, the first chip stores 4 for all and the other three
                // read it from the table.
                for (Chip* member : mMarked) {
                    member->mSelected = false;
                    if (regular)
                        counted[size_t(int(member->mPosition.x)) + size_t(int(member->mPosition.y)) * mGridWidth] =
                            count;
                }
                mMarked.clear();
            }
            chip.mInGroup = count >= 3;
        }
    }
}

// Goes from the bottom row up, so a chip that drops into the row below lands in one already
// visited and is not moved twice in a frame.
void GameField::refillAndFall(float dt)
{
    for (int row = mGridHeight; row >= 1; --row) {
        for (int column = 0; column < mGridWidth; ++column) {
            GameFieldCell& c = *cell(column, row);
            const std::uint8_t spawn = mSpawnMap[size_t(column) + size_t(row) * mGridWidth];
            // Logic levels are never refilled. A reserved cell is skipped because a chip is
            // already on its way to it. The new chip goes through the rest of this pass and starts
            // to fall in the same frame.
            if (!mIsLogicLevel && !c.mChip && !c.mReserved && spawn != 0)
                respawnChip(column, c, row);
            if (!c.mChip)
                continue;
            Chip& chip = *c.mChip;
            if (spawn != 0) {
                // Nothing of a chip coming in shows above its cell's row.
                chip.mClipped = true;
                // With cells of 48 pixels, an offset of 20 and row 1, the clip starts at 68, which
                // hides the part of the entering chip above that line.
                const float top = float(mCellSize * row + mGridOffsetY);
                chip.mClipRect = KX::Rect(0.0f, top, 1024.0f, top + 128.0f);
            } else {
                // Has to be reset, or a chip would keep the clip of its entry cell on the way down
                // and vanish below it.
                chip.mClipped = false;
            }
            updateChipFall(chip, dt);
        }
    }
}

// Rebuilds the links from cells to chips out of the chips' own positions, so links left behind by
// moved or destroyed chips disappear. While the field is suspended no chip is linked and the cells
// stay empty.
void GameField::relinkChips()
{
    for (GameFieldCell& c : mCells)
        c.mChip = nullptr;
    for (size_t i = 0; i < mChipManager->mChips.size(); ++i) {
        Chip& chip = *mChipManager->mChips[i];
        if (chip.mBehaviors.empty())
            destroyChip(chip, false, false);
        if (chip.mDestroyed || mSuspendTime != 0.0f)
            continue;
        chip.mSelected = false;
        // More than half a cell away the target is used; nearer than that the position already
        // lies in the target cell. Either way a falling chip belongs to the cell it is heading
        // for, and the one it left becomes empty.
        const bool farFromTarget = chip.mState == Chip::FALLING && (chip.mTarget - chip.mPosition).length() > 0.5f;
        const KX::Vector2 point = farFromTarget ? chip.mTarget : chip.mPosition;
        if (GameFieldCell* home = getCell(point.x, point.y))
            home->mChip = &chip;
    }
}

// A resting chip looks for a free cell and starts towards it; moveChip then either uses up the
// time or arrives and returns what is left for another leg.
void GameField::updateChipFall(Chip& chip, float dt)
{
    // Each leg ends at a cell centre; the time left carries into the next leg at once.
    for (int leg = 0; leg < MAX_LEGS_PER_FRAME; ++leg) {
        chip.mHitThisFrame = false;
        if (chip.mState == Chip::RESTING && chip.mBehaviors.canFalling()) {
            if (GameFieldCell* next = findNextCell(chip)) {
                chip.mTarget = {float(next->mX) + 0.5f, float(next->mY) + 0.5f};
                chip.mState = Chip::FALLING;
                // Reserved at the start of the way, so that no other chip and no refill takes the
                // cell before this one arrives.
                next->mReserved = true;
                chip.mFallSpeed = mChipManager->mChipStartSpeed;
            }
        }
        float rest = 0.0f;
        if (chip.mState == Chip::FALLING) {
            mChipsFalling = true;
            rest = moveChip(chip, dt);
        }
        chip.mBehaviors.update(chip, dt);
        // A chip at rest or still on its way has no time left and ends here, usually after one
        // leg.
        if (!(rest > 0.0f))
            return;
        dt = rest;
    }
}

// Moves the chip towards its target and returns the unused time, 0 if it has not arrived.
float GameField::moveChip(Chip& chip, float dt)
{
    KX::Vector2 direction = chip.mTarget - chip.mPosition;
    direction.normalize();
    chip.mFallSpeed += mChipAcceleration * dt;
    const float distance = (chip.mPosition - chip.mTarget).length();
    // At speed 10 and 0.05 s the reach is 0.5; with 0.2 left to go the chip arrives after 0.02 s
    // and 0.03 s are returned.
    const float reach = chip.mFallSpeed * dt;
    if (reach < distance) {
        chip.mPosition += direction * reach;
        return 0.0f;
    }
    // Arrived: exactly on the target, with the time the rest of the way did not need.
    const float rest = chip.mFallSpeed > 0.0f ? dt - distance / chip.mFallSpeed : 0.0f;
    chip.mPosition = chip.mTarget;
    // The cell is linked at once and not at the next relinkChips, so chips handled later in this
    // frame find it taken.
    if (GameFieldCell* here = getCell(chip.mPosition.x, chip.mPosition.y)) {
        here->mReserved = false;
        here->mChip = &chip;
    }
    chip.mState = Chip::RESTING;
    // Must come after the position was set to the target, since the search starts from the chip's
    // position. The call may also flip a slide toggle, so it is made once and its result kept.
    GameFieldCell* next = findNextCell(chip);
    if (next && chip.mBehaviors.canFalling()) {
        // The speed carries on, so a chip accelerates over several cells.
        chip.mTarget = {float(next->mX) + 0.5f, float(next->mY) + 0.5f};
        chip.mState = Chip::FALLING;
        next->mReserved = true;
    } else {
        // The landing push grows with the speed and acts along the fall, weaker after a diagonal
        // step because direction.y is then about 0.7.
        chip.mShakePush += KX::Vector2(0.0f, mLandingBounce * chip.mFallSpeed * direction.y);
        chip.mPosition = {std::trunc(chip.mPosition.x) + 0.5f, std::trunc(chip.mPosition.y) + 0.5f};
        chip.mFallSpeed = mChipManager->mChipStartSpeed;
    }
    return rest;
}

// Prefers the cell straight below and otherwise tries the two diagonal ones. A chip in row 0 may
// enter row 1, but none goes below the last row.
GameFieldCell* GameField::findNextCell(Chip& chip)
{
    const int x = int(chip.mPosition.x);
    const int y = int(chip.mPosition.y);
    if (x < 0 || x >= mGridWidth || y + 1 < 1 || y + 1 > mGridHeight)
        return nullptr;
    GameFieldCell& below = *cell(x, y + 1);
    if (isCellFree(below))
        return &below;
    // The toggle belongs to the blocked cell below and flips at each attempt: from column 4 the
    // first try is column 3, the next time column 5, so a pile spreads to both sides.
    const int first = below.mSlideToggle ? x + 1 : x - 1;
    const int second = below.mSlideToggle ? x - 1 : x + 1;
    below.mSlideToggle = !below.mSlideToggle;
    for (int column : {first, second}) {
        // A side column that gets its own chips from above is left to them; sliding in would
        // compete for the same cell.
        if (column < 0 || column >= mGridWidth || columnFeedsFromAbove(column, y))
            continue;
        GameFieldCell& diagonal = *cell(column, y + 1);
        if (isCellFree(diagonal))
            return &diagonal;
    }
    return nullptr;
}

// Looks upwards from the given row through at most five cells, and the first chip or wall decides.
// From row 3 with nothing in the way it passes rows 3, 2 and 1 and answers true at row 0; from row
// 7 it gives up after row 3.
bool GameField::columnFeedsFromAbove(int column, int row) const
{
    for (int k = 0; k < 5; ++k) {
        const int r = row - k;
        if (r <= 0)
            return true; // the spawn row will fill it
        const GameFieldCell& c = *cell(column, r);
        if (c.mSolidity <= 0)
            return false;
        if (c.mChip)
            return c.mChip->mBehaviors.canFalling();
    }
    return false;
}

// The chip starts one cell above its target and is put directly into the falling state. Linking
// and reserving the cell at once keeps refillAndFall from filling it a second time.
void GameField::respawnChip(int column, GameFieldCell& c, int row)
{
    const float x = float(column) + 0.5f;
    const float y = float(row) - 0.5f;
    const bool metal = mSpawnMap[size_t(column) + size_t(row) * mGridWidth] == 2;
    Chip* chip = metal ? mChipManager->createMetalChip(x, y) : mChipManager->createRandomChip(x, y);
    c.mChip = chip;
    chip->mState = Chip::FALLING;
    chip->mTarget = {x, float(row) + 0.5f};
    c.mReserved = true;
    // A new torch neither counts as one nor lights anything until the torch map is rebuilt.
    if (chip->mBehaviors.has(BT_TORCH))
        KX::logLine("GameField::respawnChip");
}

// The push shrinks by a fixed length per second, not by a share: with dt * mShakingAttenuation =
// 0.1 a push of 0.5 gets the factor 0.8 and becomes 0.4. The tests for greater than 0 avoid a
// division by a zero length.
void GameField::updateShakeSprings(float dt)
{
    for (const auto& owned : mChipManager->mChips) {
        Chip& chip = *owned;
        const float push = chip.mShakePush.length();
        const float k = dt * push * mShakingAttenuation > 0.0f ? std::max(0.0f, 1.0f - dt * mShakingAttenuation / push)
                                                                : 1.0f;
        chip.mShakePush *= k;
        const KX::Vector2 towards = chip.mShakePush - chip.mShakeOffset;
        const float gap = towards.length();
        // The offset moves to within the same fixed length of the push: a gap of 0.5 is covered by
        // 0.4. A gap already smaller than that leaves the offset where it is.
        const float follow = dt * mShakingAttenuation * gap > 0.0f
                                 ? std::max(0.0f, 1.0f - dt * mShakingAttenuation / gap)
                                 : 1.0f;
        chip.mShakeOffset += towards * follow;
        // Offsets are in cells, so this is three pixels; below that the chip snaps back to its
        // place and does not hang slightly beside it.
        if (chip.mShakeOffset.length() < 3.0f / float(mCellSize))
            chip.mShakeOffset = {};
    }
}

void GameField::updateCellAnimations(float dt)
{
    for (int row = mGridHeight; row >= 1; --row) {
        for (int column = 0; column < mGridWidth; ++column) {
            GameFieldCell& c = *cell(column, row);
            if (c.mAnimation && stillRunning(*c.mAnimation))
                c.mAnimation->update(dt);
        }
    }
    if (mCellAppearanceRunning) {
        mCellAppearanceTime += dt;
        // update tests this flag right after the call, so play goes on in the same frame in which
        // the length is exceeded.
        mCellAppearanceRunning = mCellAppearanceTime <= mCellAppearanceLength;
    }
}

// Drops dead items by moving the live ones forward in their order: of A, dead B and C, C moves to
// slot 1 and the list is cut to two. An item that dies during its update stays until the next
// frame.
void GameField::updateEffectItems(float dt)
{
    size_t kept = 0;
    for (size_t i = 0; i < mEffectItems.size(); ++i) {
        EffectItem& item = mEffectItems[i];
        if (!item.mDrawable->isAlive())
            continue;
        item.mDrawable->setVisible(true);
        item.mDrawable->update(dt);
        // An item already in its place is not moved, since moving it onto itself could empty it.
        if (kept != i)
            mEffectItems[kept] = std::move(item);
        ++kept;
    }
    mEffectItems.resize(kept);
}
