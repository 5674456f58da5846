// The rules of play: selection, the click, hits on chips and cells, combos, score, time, stars,
// the player's statistics and achievements, the wall wobble and the reshuffle.
#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "core/random.h"
#include "field/chip.h"
#include "field/chip_appearence.h"
#include "field/chip_manager.h"
#include "field/chip_prototype.h"
#include "field/chip_selector.h"
#include "field/drawable.h"
#include "field/field_effects.h"
#include "field/game_field.h"
#include "field/hint_fx.h"
#include "field/level_context.h"
#include "field/particle_fx_drawable.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "player/achievement.h"
#include "player/achievement_refs.h"
#include "player/profile_record.h"
#include "sound_system/sound_manager.h"

namespace {

// A click marks a group through the chip's selector, destroys the marked chips and turns their
// points, the group's size and the combo count into score. From destroyChip the effect spreads
// outwards: the cell beneath loses a layer, and neighbours and a torch in reach may be hit. The
// flag mHitThisFrame keeps one chip from being hit repeatedly in such a spread. Other methods,
// driven by elapsed time, let the combo lapse, feed statistics and achievements and move the
// walls. The chips' mSelected flags and the mMarked list describe the same selection and have to
// change together.
constexpr float MIXING_TIME_SCALE = 0.85f;

bool isChains(BehaviorType type)
{
    return type == BT_SINGLE_CHAINS || type == BT_DOUBLE_CHAINS || type == BT_SINGLE_CHAINS_T2;
}

void playSound(const char* name)
{
    if (KX::SoundManager* sounds = gSoundManager; sounds && sounds->mEnabled)
        sounds->play(name);
}

// Achievement values are unsigned, and a plain cast would turn a score of -5 into more than four
// billion.
std::uint32_t nonNegative(std::int32_t value)
{
    return value > 0 ? std::uint32_t(value) : 0u;
}

} // namespace

// Both records are needed: onClick finds the group by the flag, while selectGroup counts it from
// the list.
void GameField::markSelected(Chip& chip)
{
    chip.mSelected = true;
    mMarked.push_back(&chip);
}

// Goes through the whole pool, not just mMarked, so no flag outlives the list.
void GameField::clearSelection()
{
    for (const auto& chip : mChipManager->mChips)
        chip->mSelected = false;
    mMarked.clear();
    mSelectedCount = 0;
}

// The old marks are dropped before the cell is looked at, so a null or unlit cell also ends the
// previous selection. The result goes back to the caller; mSelectedCount is left at 0 here.
int GameField::selectGroup(GameFieldCell* cell, bool allMode)
{
    if (mCells.empty())
        return 0;
    clearSelection();
    if (!cell)
        return 0;
    if (!isLit(cell->mX, cell->mY))
        return 0;
    // A chip without a selector is a placeholder that the next relink removes.
    if (cell->mChip && cell->mChip->mSelector)
        cell->mChip->mSelector->select(*this, *cell->mChip, allMode);
    // A selector may mark chips that are already destroyed; they don't count towards the size of
    // the group.
    return int(std::count_if(mMarked.begin(), mMarked.end(), [](const Chip* chip) { return !chip->mDestroyed; }));
}

void GameField::updateSelection(bool allMode)
{
    if (!mLevel->isClickable() || !(mLevel->interactionFactor() > 0.0f) || isLevelComplete() || mCells.empty()) {
        // What was marked before must not be taken by a click that follows.
        clearSelection();
        return;
    }
    const KX::Vector2T<int> cursor = mLevel->cursorPosition();
    mSelectedCount = selectGroup(cellAt(cursor.x, cursor.y), allMode);
    // Three is the smallest group. A smaller one is unmarked and its count set back to 0, so
    // afterwards mSelectedCount is either 0 or at least 3. Resting the cursor on a valid group
    // also keeps the idle time at zero.
    if (mSelectedCount >= 3)
        mIdleTime = 0.0f;
    else
        clearSelection();
}

void GameField::onClick()
{
    if (!isAppearanceFinished())
        return;
    if (GameTypeStats* stats = statistics())
        stats->mClicks += 1;
    mAchievementRefs->add(AchievementRefs::STAMINA, 1);
    const KX::Vector2T<int> cursor = mLevel->cursorPosition();
    mClickPosition = {float(cursor.x), float(cursor.y)};
    mIdleTime = 0.0f;
    // Selects afresh at the cursor in all mode, since the marks left from earlier may belong to
    // another place or mode.
    updateSelection(true);
    // destroyChip adds each chip's points straight to both scores, so the values from before are
    // needed to replace them below.
    const std::int32_t scoreBefore = mScore;
    const std::int32_t totalBefore = mTotalScore;

    if (mSelectedCount < 3) {
        mComboTimer = 0.0f;
        mComboCount = 0;
        const GameFieldCell* target = cellAt(cursor.x, cursor.y);
        const bool timed = mLevel->currentLevel().mGameType == GAME_TYPE_UNLIMITED || !mLevel->relaxMode();
        // A miss is counted just for a chip in a playable cell and in timed play. A click
        // elsewhere still ends the combo.
        if (target && target->mSolidity > 0 && target->mChip && target->mY > 0 && timed) {
            mMisses += 1;
            mPenaltyGiven = false;
            playSlot(mClickMissSound);
        }
        return;
    }

    mSuccessfulClicks += 1;
    // Indexed, with the size read again on each pass, so the loop holds even if the pool grows
    // during a destruction.
    for (size_t i = 0; i < mChipManager->mChips.size(); ++i) {
        Chip& chip = *mChipManager->mChips[i];
        if (chip.mSelected)
            destroyChip(chip, true, false);
    }
    // Nothing is running the behaviours the group lost; they go with the click.
    mChipManager->purgeRemovedBehaviors();
    // The combo advances before the points are worked out, so this click already earns the tier it
    // reaches.
    advanceCombo();
    lowerDropCounters(mSelectedCount > 4 ? 2.0f : 1.0f);

    // The chips' own points give way to the group's, raised by its size and the combo tier.
    const float gained = float(mScore - scoreBefore);
    // Each chip beyond the third adds a tenth of the gain, and the tier multiplies the sum. Five
    // chips worth 100 together at tier 1 give 2 * (100 + 0.1 * 100 * 2) = 240.
    const float points = float(comboTier(mComboCount) + 1) * (gained + 0.1f * gained * float(mSelectedCount - 3));
    const std::int32_t awarded = std::int32_t(std::trunc(points));
    mScore = scoreBefore + awarded;
    mTotalScore = totalBefore + awarded;
    mEffects->addPointText(awarded, mClickPosition.x - 16.0f, mClickPosition.y - 16.0f, 1.0f);

    if (mComboCount >= 3) {
        // A count of 3 is index 0. A count of 11 plays index 8, the last of the nine sounds,
        // before the count restarts below.
        const int index = int(mComboCount) - 3;
        mEffects->playComboEffect(index, mClickPosition.x, mClickPosition.y);
        if (size_t(index) < mComboSounds.size())
            playSlot(mComboSounds[size_t(index)]);
    }
    // The eleventh click of a combo pays out the time bonus and ends the run, so the next
    // successful click starts again at 1. Its explosion was already ordered by advanceCombo.
    if (mComboCount > 10) {
        mComboCount = 0;
        addTime(30.0f);
        mAchievementRefs->add(AchievementRefs::AGILITY, 1);
        if (GameTypeStats* stats = statistics())
            stats->mCombos += 1;
        addDistortionAt(mClickPosition.x, mClickPosition.y, 0.1f, 0.75f);
    }
}

void GameField::addDistortionAt(float x, float y, float scale, float life)
{
    mEffects->addDistortion(FieldDistortion{x, y, scale, scale, life, life, 0});
}

// One call takes the top behaviour, and the chip itself goes once none are left. While any remain
// it gives no points, its cell keeps its layers and its neighbours are not hit.
void GameField::destroyChip(Chip& chip, bool hitNeighbours, bool force)
{
    if (chip.mDestroyed || chip.mHitThisFrame)
        return;
    // Has to come before destroyTop, because the effects are read from the behaviour that is about
    // to go.
    spawnDestroyEffects(chip);
    // Counted before anything is removed. The special effects below ask for a count of 1, so a
    // bonus lying with other behaviours doesn't set them off yet.
    const size_t behaviors = chip.mBehaviors.size();
    if (chip.mBehaviors.has(BT_TIME) && behaviors == 1)
        spawnTimeBonusEffect(chip);
    bool blast = true;
    if (chip.mBehaviors.has(BT_GROUP_DESTROYER)) {
        if (behaviors == 1)
            spawnGroupDestroyerEffect(chip);
        else
            blast = false;
    }
    if (blast && behaviors == 1 && (chip.mBehaviors.has(BT_BOMB) || chip.mBehaviors.has(BT_CROSS))) {
        const KX::Vector2 at = gridPixel(chip.mPosition);
        addDistortionAt(at.x, at.y, 0.1f, 0.5f);
    }
    chip.mBehaviors.destroyTop(*this, chip, force);
    if (!chip.mBehaviors.empty())
        return;

    chip.mSelected = false;
    // Set before the neighbours are hit, so a chain of hits that comes back to this chip ends at
    // the first test.
    chip.mDestroyed = true;
    // A falling chip has reserved the cell it is heading for. Without the release isCellFree would
    // go on refusing that cell to other chips.
    if (chip.mState == Chip::FALLING) {
        if (GameFieldCell* target = getCell(chip.mTarget.x, chip.mTarget.y))
            target->mReserved = false;
    }
    reduceCellSolidity(getCell(chip.mPosition.x, chip.mPosition.y));
    // The parameter hides the method of the same name, hence the explicit this.
    if (hitNeighbours)
        this->hitNeighbours(chip);
    chip.mBehaviors.clear();
    chip.mHitThisFrame = true;
    mIdleTime = 0.0f;
    // For the chips of a clicked group onClick replaces these points by the group's. Destructions
    // outside a click keep them.
    mScore += chip.mPoints;
    mTotalScore += chip.mPoints;
}

void GameField::hitNeighbours(Chip& chip)
{
    const int x = int(chip.mPosition.x);
    const int y = int(chip.mPosition.y);
    static const int offsets[4][2] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}}; // above, left, right, below
    for (const auto& offset : offsets) {
        const int row = y + offset[1];
        // The spawn row is never hit, and a column beside the grid gives no cell.
        GameFieldCell* neighbour = row >= 1 ? cell(x + offset[0], row) : nullptr;
        if (neighbour && neighbour->mChip)
            hitNeighbourChip(*neighbour->mChip, chip);
    }

    const GameFieldCell* home = getCell(chip.mPosition.x, chip.mPosition.y);
    if (!home || mTorchMap.size() != mCells.size())
        return;
    const int index = mTorchMap[size_t(home->mX) + size_t(home->mY) * mGridWidth];
    if (index == 0 || size_t(index) > mTorches.size())
        return;
    Chip& torch = *mTorches[size_t(index) - 1];
    // The torch map is built once per level; its record may since have died or become
    // another chip.
    if (torch.mDestroyed || !torch.mBehaviors.has(BT_TORCH))
        return;
    // The fourth idle drawable is restarted when it is a particle effect. This happens before the
    // distance test, so the flame reacts even to a chip the torch won't count.
    if (const Behavior* first = torch.mBehaviors.base(); first && first->mOnIdleDrawables.size() >= 4) {
        if (auto* flame = dynamic_cast<ParticleFXDrawable*>(&first->mOnIdleDrawables[3]); flame && flame->mEffect)
            flame->mEffect->restart();
    }
    const KX::Vector2 centre = torch.mPosition + KX::Vector2(0.5f, 0.5f);
    // The map was drawn with mTorchRadius; the torch's own mRadius can narrow the reach further. A
    // chip exactly at that distance is out.
    if (!(float(torch.mRadius) > (chip.mPosition - centre).length()))
        return;
    mEffects->spawnFlight(gridPixel(chip.mPosition), gridPixel(centre));
    mAchievementRefs->add(AchievementRefs::FIRE_RAISER, 1);
    torch.mBehaviors.destroyTop(*this, chip, false);
}

// The topmost behaviour that isn't a chain decides whether the hit counts, but the top one is
// removed. With chains over a wall that gives way, the chains go and the wall waits for another
// hit. A chip with nothing but chains is left alone.
void GameField::hitNeighbourChip(Chip& neighbour, const Chip& source)
{
    if (neighbour.mHitThisFrame)
        return;
    const Behavior* hit = nullptr;
    for (auto at = neighbour.mBehaviors.end(); at != neighbour.mBehaviors.begin();) {
        --at;
        if (!isChains(at->mType)) {
            hit = &*at;
            break;
        }
    }
    if (!hit || !givesWayToNeighbour(hit->mType, neighbour.mColorGroup == source.mColorGroup))
        return;
    spawnDestroyEffects(neighbour);
    // The top goes, which is a chain when one lies over what was hit.
    neighbour.mBehaviors.destroyTop(*this, neighbour, true);
    // Set after a hit that counted, so several chips of one group take a single layer. A refused
    // hit leaves the flag clear, and a later source of the matching colour can still succeed.
    neighbour.mHitThisFrame = true;
}

void GameField::reduceCellSolidity(GameFieldCell* c)
{
    // Blocked, unplayable and plain cells have no layer to give. A cell of solidity 3 therefore
    // adds to mGoalCleared twice, just as often as computeGoal counted it.
    if (!c || c->mSolidity < 2)
        return;
    mGoalCleared += 1;
    const KX::Vector2 centre = gridPixel({float(c->mX) + 0.5f, float(c->mY) + 0.5f});
    mEffects->spawnFlightToGoal(centre);
    c->mSolidity = std::max(c->mSolidity - 1, 1);
    mAchievementRefs->add(AchievementRefs::RESISTANT, 1);
    mEffects->spawnFieldFx(centre.x, centre.y);
    playSlot(mSolidityReducedSound);
}

// Counts behaviours, not whole chips: one that loses two of them raises mChipsDestroyed twice.
// Types without a case still enter that statistic but move no achievement.
void GameField::onBehaviorDestroyed(BehaviorType type)
{
    if (GameTypeStats* stats = statistics())
        stats->mChipsDestroyed += 1;
    switch (type) {
    case BT_REGULAR:
        mAchievementRefs->add(AchievementRefs::LEADER, 1);
        break;
    case BT_SINGLE_ICE:
    case BT_DOUBLE_ICE:
    case BT_FREEZING_SOURCE:
        mAchievementRefs->add(AchievementRefs::ICE_GUARDIAN, 1);
        break;
    case BT_SINGLE_CHAINS:
    case BT_DOUBLE_CHAINS:
    case BT_SINGLE_CHAINS_T2:
        mAchievementRefs->add(AchievementRefs::LIBERATOR, 1);
        break;
    case BT_COLORED_WALL:
    case BT_WALL_CENTER:
    case BT_WALL_TOP_LEFT:
    case BT_WALL_TOP_RIGHT:
    case BT_WALL_BOTTOM_LEFT:
    case BT_WALL_BOTTOM_RIGHT:
    case BT_DOUBLE_WALL:
        mAchievementRefs->add(AchievementRefs::DEMOLISHER, 1);
        break;
    case BT_FALLING_LEVEL_GOAL:
        mAchievementRefs->add(AchievementRefs::JEWELLER, 1);
        break;
    case BT_BOMB:
    case BT_CROSS:
    case BT_SPECIAL:
    case BT_TIME:
    case BT_GROUP_DESTROYER:
        mAchievementRefs->add(AchievementRefs::FIGHTER, 1);
        if (GameTypeStats* stats = statistics())
            stats->mBonusesDestroyed += 1;
        break;
    default:
        break;
    }
}

void GameField::addEffectItem(const Drawable& drawable, float x, float y)
{
    std::unique_ptr<Drawable> copy = drawable.clone();
    // Read before the copy is moved into the item, after which the pointer is empty.
    const std::int32_t layer = copy->mLayer;
    mEffectItems.push_back(EffectItem{std::move(copy), x, y, layer});
}

void GameField::spawnDestroyEffects(Chip& chip)
{
    const Behavior* top = chip.mBehaviors.top();
    if (!top)
        return;
    // A chip's position is its centre, so half a cell is taken off to reach the corner. With cells
    // of 50 pixels, origin 100 and x = 2.5 that is 125 + 100 - 25 = 200, the left edge of column
    // 2.
    const int half = mCellSize / 2;
    for (const auto& drawable : top->mOnDestroyDrawables)
        addEffectItem(*drawable, float(mCellSize) * chip.mPosition.x + float(mOffsetX - half),
                      float(mCellSize) * chip.mPosition.y + float(mOffsetY - half));
}

void GameField::spawnGroupDestroyerEffect(Chip& chip)
{
    const int half = mCellSize / 2;
    addEffectItem(*mGroupDestroyerFx, float(mCellSize) * chip.mPosition.x + float(mOffsetX - half),
                  float(mCellSize) * chip.mPosition.y + float(mOffsetY - half));
}

void GameField::spawnCrossEffects(GameFieldCell& c, bool horizontal)
{
    // Here the result is the centre of the cell, not its corner: column 2 with cells of 50 pixels
    // and origin 0 gives 150 - 25 = 125.
    const int half = mCellSize / 2;
    addEffectItem(horizontal ? *mCrossHorFx : *mCrossVerFx, float(mCellSize * (c.mX + 1) + mOffsetX - half),
                  float(mCellSize * (c.mY + 1) + mOffsetY - half));
}

// Purely visual: without a particle system or the effect nothing is shown, and no time is added
// here.
void GameField::spawnTimeBonusEffect(Chip& chip)
{
    KX::ParticleSystem* particles = KX::ParticleSystem::instance;
    KX::ParticleFX* effect = particles ? particles->createParticleFX("time_destroyed_fx") : nullptr;
    if (!effect)
        return;
    const KX::Vector2 from = gridPixel(chip.mPosition);
    const float side = KX::rand() % 2 == 0 ? 1.0f : -1.0f;
    // Out sideways, then up to the time gauge, leaving the particles behind as a trail.
    auto path = std::make_unique<KX::Animation>();
    // Binding comes first because it gives the path the "pos" track that the keys below are
    // written to.
    effect->bindAnimation(*path);
    // The flight takes one second in all, 0.2 + 0.2 + 0.4 + 0.2; the last key just marks where it
    // ends.
    const struct {
        float duration;
        KX::Vector2 position;
    } keys[] = {{0.2f, from},
                {0.2f, from + KX::Vector2(64.0f * side, 64.0f)},
                {0.4f, from + KX::Vector2(128.0f * side, 0.0f)},
                {0.2f, {508.0f, 100.0f}},
                {0.0f, {508.0f, 65.0f}}};
    for (const auto& key : keys)
        path->addFrame(key.duration);
    for (int i = 0; i < 5; ++i)
        path->getKeyValue<KX::Vector2>("pos", i) = keys[i].position;
    effect->mAnimation = std::move(path);
    effect->mLoopedAnimation = false;
    for (KX::ParticleEmitter* emitter : effect->mParticleEmitters)
        emitter->mGlobalCoords = true;
    effect->restart();
    particles->attachParticleFX(effect, 0);
}

void GameField::advanceCombo()
{
    mComboTimer = mComboTimerInitialValue * 0.75f;
    mComboCount += 1;
    // Tested from the top down, since a count of 11 would pass all three tests. Counts 6 to 8 get
    // radius 1, 9 and 10 radius 2, and 11 radius 3.
    if (mComboCount > 10)
        applyComboExplosion(3);
    else if (mComboCount > 8)
        applyComboExplosion(2);
    else if (mComboCount > 5)
        applyComboExplosion(1);
}

void GameField::updateComboTimer(float dt)
{
    // With an initial value of 4 and an attenuation of 1 per second, a click sets 3 and the combo
    // lapses just after three seconds. The floor of -1 lets the timer rest below zero, where the
    // count is held at 0.
    mComboTimer = std::max(mComboTimer - mComboTimerAttenuation * dt, -1.0f);
    if (mComboTimer < 0.0f)
        mComboCount = 0;
}

void GameField::applyComboExplosion(int radius)
{
    // Raised but not lowered, so a longer pause already running keeps its length. The shake
    // intensity below follows the same rule.
    mSuspendTime = std::max(mSuspendTime, 0.3f);
    const GameFieldCell* centre = cellAt(int(mClickPosition.x), int(mClickPosition.y));
    if (!centre)
        return;
    const int cx = centre->mX;
    const int cy = centre->mY;
    // The click's own row and column are spared.
    for (int row = std::max(cy - radius, 1); row <= std::min(cy + radius, int(mGridHeight)); ++row)
        for (int column = std::max(cx - radius, 0); column <= std::min(cx + radius, mGridWidth - 1); ++column)
            if (column != cx && row != cy)
                addDestroyChipInCellTask(column, row, 0.0f);
    shakeWave(10.0f, 0.2f, float(cx), float(cy));
    mShakeIntensity = std::max(mShakeIntensity, 0.2f);
}

// Takes 100 times the factor off each available prototype's counter, with 2 as the floor. At
// factor 2 a counter of 250 becomes 50, and one of 150 becomes 2.
void GameField::lowerDropCounters(float factor)
{
    for (auto& [name, prototype] : mChipManager->mAvailablePrototypes)
        if (prototype)
            prototype->mCurrentDrop = std::max(prototype->mCurrentDrop - 100.0f * factor, 2.0f);
}

void GameField::addTime(float seconds)
{
    // Time is given by turning back the time played, while mLevelTime stays put. It stops at 0, so
    // 30 seconds added after 20 played lose the extra 10.
    mPlayTime = std::max(mPlayTime - seconds, 0.0f);
    mLevel->onTimeAdded();
    playSound("time_added_ogg");
}

void GameField::applyTimePenalty(float seconds)
{
    if (!(mLevelTime > mPlayTime))
        return;
    // Capped at the level time, so a penalty can use up what is left but not push past it: 10
    // seconds at 115 of 120 give 120. Once the time is up, the test above leaves everything as it
    // is.
    mPlayTime = std::min(mPlayTime + seconds, mLevelTime);
    mLevel->onTimeReduced();
    playSound("time_reduced_ogg");
    if (GameTypeStats* stats = statistics())
        stats->mPenalties += 1;
}

void GameField::updateCounters()
{
    if (mPerLevelAchievement && mPerLevelAchievement->setValue(nonNegative(mScore)))
        AchievementRefs::queuePopup(*mPerLevelAchievement);
    if (mCumulativeAchievement && mCumulativeAchievement->setValue(std::uint32_t(comboTier(mComboCount))))
        AchievementRefs::queuePopup(*mCumulativeAchievement);
}

void GameField::updateStats(float dt)
{
    // The score can start again at zero with a new level, so the larger of the old value and the
    // present score is kept.
    if (const Achievement* expert = mAchievementRefs->get(AchievementRefs::EXPERT))
        mAchievementRefs->set(AchievementRefs::EXPERT, std::max(expert->mValue, nonNegative(mScore)));
    mAchievementRefs->set(AchievementRefs::COLLECTOR, nonNegative(mTotalScore));
    if (GameTypeStats* stats = statistics()) {
        stats->mTotalTime += dt;
        // Whole minutes: 90 seconds count as 1.
        mAchievementRefs->set(AchievementRefs::FAN, std::uint32_t(std::max(stats->mTotalTime / 60.0f, 0.0f)));
    }

    // What follows happens once per completed level although the method runs repeatedly. The flag
    // is set at the end and cleared by loadLevel.
    if (mCompletionRecorded || !isLevelComplete())
        return;
    if (mMisses == 0)
        mAchievementRefs->addLucky();
    if (mLevel->currentLevel().mGameType == GAME_TYPE_UNLIMITED)
        mAchievementRefs->addProfessional();
    const ProfileRecord* profile = mLevel->profile();
    Achievement* starRain = mAchievementRefs->get(AchievementRefs::STAR_RAIN);
    // The stars are added just when all levels already have three; the order of the tests keeps
    // addValue from running before that is known.
    if (profile && starRain && profile->allLevelsHaveThreeStars() && starRain->addValue(std::uint32_t(starRating())))
        AchievementRefs::queuePopup(*starRain);
    mCompletionRecorded = true;
}

void GameField::updateWobble(float dt)
{
    // Near the end of a level the walls jiggle.
    if (mGoalTotal > 0 && (float(mGoalCleared) / float(mGoalTotal) < 0.75f || isLevelComplete()))
        return;
    mWobbleAnimation->update(dt);
    static const float X[5] = {-0.5f, 1.0f, 0.7f, -0.15f, 0.3f};
    static const float Y[5] = {0.5f, -1.0f, -0.3f, 0.86f, -0.7f};
    for (const auto& owned : mChipManager->mChips) {
        Chip& chip = *owned;
        // A falling chip has its position set by its fall, and writing a resting place here would
        // break that.
        if (chip.mDestroyed || chip.mState == Chip::FALLING)
            continue;
        const BehaviorsGroup& b = chip.mBehaviors;
        if (!(b.has(BT_COLORED_WALL) || b.has(BT_WALL_CENTER) || b.has(BT_WALL_TOP_LEFT) || b.has(BT_WALL_TOP_RIGHT) ||
              b.has(BT_WALL_BOTTOM_LEFT) || b.has(BT_WALL_BOTTOM_RIGHT)))
            continue;
        // The offset is applied to the middle of the cell, not to the last position, so it doesn't
        // build up from frame to frame. It has to stay below half a cell, or the truncation would
        // find a neighbouring cell next time.
        const float column = std::trunc(chip.mPosition.x);
        const float row = std::trunc(chip.mPosition.y);
        // The column picks the x part and the row the y part, each repeating after five, so walls
        // side by side don't move in step.
        KX::Vector2 direction(X[int(std::fabs(column)) % 5], Y[int(std::fabs(row)) % 5]);
        direction.normalize();
        chip.mPosition = {column + 0.5f + direction.x * mWobbleOffset.x, row + 0.5f + direction.y * mWobbleOffset.y};
    }
}

void GameField::mixChips()
{
    // Nothing is remembered when this returns early, so the caller has to ask again once the field
    // is still.
    if (!isAppearanceFinished() || mChipsFalling)
        return;
    mChipAppearences->clear();
    mChipAppearences->add(std::make_unique<ChipMixing>(MIXING_TIME_SCALE));
    // The mixing is the one entry left in the set, so the random pick can't choose anything else.
    mChipAppearences->pickRandom();
    if (ChipAppearence* appearence = mChipAppearences->current())
        appearence->start(*this);
    mIdleTime = 0.0f;
    mHintFx->reset();
    mEffects->onNoMoves();
}
