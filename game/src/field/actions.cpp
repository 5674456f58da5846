/*
 * Turns script names into action objects and carries out what each one does to the field around
 * its chip. Many effects are delayed: an action works out cells and delays from the chip's
 * position and queues tasks on the field, which also holds the suspend time and shake intensity
 * that actions share. The helpers at the top choose cells by distance and answer questions about
 * blocking, ice and floor. The boolean an action returns is its verdict, which
 * ActionsGroup::executeAll ANDs with those of the other actions in the list.
 */
#include "field/actions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "field/behavior.h"
#include "field/chip.h"
#include "field/chip_manager.h"
#include "field/game_field.h"

namespace {

void raiseSuspendTime(GameField& field, float seconds)
{
    // Keeps the larger value, so a short action cannot cut a longer suspend already set: with 1.0
    // stored, a request for 0.3 leaves 1.0.
    field.mSuspendTime = std::max(field.mSuspendTime, seconds);
}

float distance(float ax, float ay, float bx, float by)
{
    return std::hypot(ax - bx, ay - by);
}

// Every cell of the rows and columns from trunc(position - r) to trunc(position + r), the
// last one only when includeLast is set, whose centre lies within r of the centre; with that
// distance.
template <class Visit>
void forCellsWithin(float x, float y, float r, bool includeLast, float centreX, float centreY, Visit visit)
{
    // int() drops the fraction. At x 4.5 with r 2.5 and includeLast off, the columns run from
    // int(2.0) to int(7.0) - 1, that is 2 to 6.
    const int lastRow = int(y + r) - (includeLast ? 0 : 1);
    const int lastColumn = int(x + r) - (includeLast ? 0 : 1);
    for (int i = int(y - r); i <= lastRow; ++i) {
        for (int j = int(x - r); j <= lastColumn; ++j) {
            // Cell centres lie half a cell past the index. The test trims the square to a disc:
            // from a cell centre with r 2.5, the cell two across and one down (2.24) is visited,
            // the one two across and two down (2.83) is not.
            const float d = distance(float(j) + 0.5f, float(i) + 0.5f, centreX, centreY);
            if (d <= r)
                visit(j, i, d);
        }
    }
}

bool blocksCross(const GameFieldCell& cell)
{
    // Comes before the chip test: a cell without solidity stops a sweep whatever it holds, while a
    // solid cell with no chip lets it pass.
    if (cell.mSolidity <= 0)
        return true;
    if (!cell.mChip)
        return false;
    const BehaviorsGroup& behaviors = cell.mChip->mBehaviors;
    return behaviors.has(BT_TORCH) || behaviors.has(BT_FAKE_TORCH) || behaviors.has(BT_FALLING_LEVEL_GOAL) ||
           behaviors.has(BT_FIELD_SOLIDITY);
}

bool hasAnyIce(const Chip& chip)
{
    return chip.mBehaviors.has(BT_SINGLE_ICE) || chip.mBehaviors.has(BT_MEDIUM_ICE) ||
           chip.mBehaviors.has(BT_DOUBLE_ICE);
}

// The cell below the chip's cell exists and is not a hole.
bool floorReached(GameField& field, const Chip& chip)
{
    // Truncating the position gives the chip's cell, and rows grow downwards, so the floor is at
    // row + 1. A null cell counts as floor not reached.
    const GameFieldCell* below = field.cell(int(chip.mPosition.x), int(chip.mPosition.y) + 1);
    return below && below->mSolidity != 0;
}

// A neighbour of the cell (up, right, down, left; rows 1 and below) holds a frozen chip.
bool nextToFrozen(GameField& field, int column, int row)
{
    static const int offsets[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const auto& offset : offsets) {
        const int r = row + offset[1];
        const GameFieldCell* neighbour = field.cell(column + offset[0], r);
        // The row test keeps row 0 out: for a cell in row 1 the neighbour above never counts, even
        // if it holds a frozen chip.
        if (r >= 1 && neighbour && neighbour->mChip && GameField::hasIce(*neighbour->mChip))
            return true;
    }
    return false;
}

} // namespace

std::unique_ptr<Action> createAction(const std::string& name)
{
    using Factory = std::function<std::unique_ptr<Action>()>;
    // Built once, on the first call; each lookup then runs the factory, so every caller owns a
    // fresh object. The keys are the strings scripts use, and changing one makes the old name
    // return null. Radii carry a fraction beyond the whole number of cells they reach: 2.5 and
    // 2.75 both reach two cells each way from a cell centre.
    static const std::map<std::string, Factory> factories = {
        {"SomeAction", [] { return std::make_unique<SomeAction>(); }},
        {"DestroyAllChipsAround", [] { return std::make_unique<DestroyAllChipsAround>(); }},
        {"DestroyAllChipsIn2x2Range", [] { return std::make_unique<DestroyAllChipsInRange>(2.5f); }},
        {"DestroyAllChipsIn3x3Range", [] { return std::make_unique<DestroyAllChipsInRange>(3.5f); }},
        {"DestroyAllChipsInRowAndColumn", [] { return std::make_unique<DestroyAllChipsInRowAndColumn>(); }},
        {"AddBehaviorSingleChains", [] { return std::make_unique<AddBehavior>(BT_SINGLE_CHAINS); }},
        {"AddBehaviorSingleChainsType2", [] { return std::make_unique<AddBehavior>(BT_SINGLE_CHAINS_T2); }},
        {"AddBehaviorSingleIce", [] { return std::make_unique<AddBehavior>(BT_SINGLE_ICE); }},
        {"FreezeNearestChips", [] { return std::make_unique<FreezeNearestChips>(); }},
        {"FreezeSelfFully", [] { return std::make_unique<FreezeSelfFully>(); }},
        {"ShakeFieldLow", [] { return std::make_unique<ShakeField>(5.0f, 0.3f); }},
        {"ShakeFieldMedium", [] { return std::make_unique<ShakeField>(10.0f, 0.4f); }},
        {"ShakeFieldHigh", [] { return std::make_unique<ShakeField>(20.0f, 0.5f); }},
        {"FreezeField", [] { return std::make_unique<FreezeField>(); }},
        {"IncreaseBrightnessBy0_25", [] { return std::make_unique<IncreaseBrightness>(0.25f); }},
        {"IncreaseBrightnessBy1", [] { return std::make_unique<IncreaseBrightness>(1.0f); }},
        {"IncreaseBrightnessBy2", [] { return std::make_unique<IncreaseBrightness>(2.0f); }},
        {"SetFieldCellSolidityIn2x2Area", [] { return std::make_unique<SetFieldCellSolidityInArea>(2.75f, 1); }},
        {"SetFieldCellSolidityIn3x3Area", [] { return std::make_unique<SetFieldCellSolidityInArea>(3.75f, 1); }},
        {"SetSolidityIfFloorIsReached", [] { return std::make_unique<SetSolidityIfFloorIsReached>(); }},
        {"CanNotBeDestoyed", [] { return std::make_unique<CanNotBeDestoyed>(); }},
        {"DestroyIfFloorIsReached", [] { return std::make_unique<DestroyIfFloorIsReached>(); }},
        {"DestroyAllChipsOnFieldWithSameGroup",
         [] { return std::make_unique<DestroyAllChipsOnFieldWithSameGroup>(); }},
        {"AddTime", [] { return std::make_unique<AddTime>(15.0f); }},
    };
    const auto found = factories.find(name);
    return found == factories.end() ? nullptr : found->second();
}

bool SomeAction::execute(GameField&, Chip&)
{
    // Changes nothing; true leaves the ANDed result of the list as the other actions made it.
    return true;
}

bool CanNotBeDestoyed::execute(GameField&, Chip&)
{
    // One false settles the result of the whole list, so a hit is refused, though the other
    // actions of the list still run.
    return false;
}

bool DestroyAllChipsAround::execute(GameField& field, Chip& chip)
{
    raiseSuspendTime(field, 0.3f);
    const float x = chip.mPosition.x;
    const float y = chip.mPosition.y;
    // The chip's own cell is not in the table. All eight tasks share one delay, equal to the
    // suspend time raised above.
    static const int offsets[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (const auto& offset : offsets)
        field.addDestroyChipInCellTask(int(x + float(offset[0])), int(y + float(offset[1])), 0.3f);
    return true;
}

bool DestroyAllChipsInRange::execute(GameField& field, Chip& chip)
{
    raiseSuspendTime(field, 0.3f);
    const float x = chip.mPosition.x;
    const float y = chip.mPosition.y;
    const float r = mRadius;
    // The delay grows with distance, so the blast spreads outwards: with radius 2.5 a cell 2 away
    // waits 0.3 * 2 / 2.5 = 0.24. Since d never exceeds r, no delay is longer than the 0.3
    // suspend.
    forCellsWithin(x, y, r, false, x, y,
                   [&](int column, int row, float d) { field.addDestroyChipInCellTask(column, row, 0.3f * d / r); });
    return true;
}

bool DestroyAllChipsInRowAndColumn::execute(GameField& field, Chip& chip)
{
    const float x = chip.mPosition.x;
    const float y = chip.mPosition.y;
    const int c = int(x);
    const int r = int(y);
    // Scales distance by the longer side of the grid, so a sweep across the whole field takes
    // about 1, in line with the suspend time. With a longer side of 10, a distance of 5 gives a
    // delay of 0.5.
    const float g = 1.0f / float(std::max(field.mGridWidth, field.mGridHeight));
    raiseSuspendTime(field, 1.0f);

    struct Sweep {
        int dx;
        int dy;
        bool horizontal;
    };
    static const Sweep sweeps[4] = {{-1, 0, true}, {1, 0, true}, {0, -1, false}, {0, 1, false}};
    // Each sweep starts on the chip's own cell. If that cell blocks, nothing is swept in any
    // direction; otherwise it gets a destroy task from all four sweeps.
    for (const Sweep& sweep : sweeps) {
        for (int column = c, row = r;; column += sweep.dx, row += sweep.dy) {
            GameFieldCell* cell = field.cell(column, row);
            // The only way out of the loop. It comes before the tasks are queued, so a blocking
            // cell is not hit by this sweep and shelters everything behind it.
            if (!cell || blocksCross(*cell))
                break;
            const float delay = distance(float(column), float(row), x, y) * g;
            // Deliberately no sweep picture over a chip of the top row.
            if (!(column == c && row == r && r == 1))
                field.addSpawnCrossEffectsTask(delay, cell, sweep.horizontal);
            field.addDestroyChipInCellTask(column, row, delay);
        }
    }
    return true;
}

bool AddBehavior::execute(GameField& field, Chip& chip)
{
    // The prototype is chosen by type and by the chip's own colour group, so the same action gives
    // chips of different colours their matching variant.
    chip.mBehaviors.add(field.mChipManager->mBehaviorPrototypes.create(mBehaviorType, chip.mColorGroup));
    return true;
}

bool FreezeNearestChips::execute(GameField& field, Chip& chip)
{
    // Only the four cells sharing a side are iced, not the diagonals or the chip itself: a chip in
    // column 3, row 4 ices (3,3), (4,4), (3,5) and (2,4).
    const int x = int(chip.mPosition.x);
    const int y = int(chip.mPosition.y);
    field.addSingleIce(x, y - 1);
    field.addSingleIce(x + 1, y);
    field.addSingleIce(x, y + 1);
    field.addSingleIce(x - 1, y);
    return true;
}

bool FreezeSelfFully::execute(GameField& field, Chip& chip)
{
    // Acts on the chip's own cell and leaves its neighbours alone, unlike FreezeNearestChips.
    field.addDoubleIce(int(chip.mPosition.x), int(chip.mPosition.y));
    return true;
}

bool ShakeField::execute(GameField& field, Chip& chip)
{
    field.shakeWave(mRadius, mStrength, chip.mPosition.x, chip.mPosition.y);
    // The field-wide intensity is only ever raised here: a 0.3 shake during a 0.5 one adds its
    // wave but leaves the intensity at 0.5.
    field.mShakeIntensity = std::max(field.mShakeIntensity, mStrength);
    return true;
}

bool FreezeField::execute(GameField& field, Chip& chip)
{
    // The reach belongs to the chip, not to the action, so chips running the same action can
    // freeze areas of different size.
    const int radius = chip.mRadius;
    const KX::Vector2 centre = field.gridPixel(chip.mPosition);
    // The ring works in pixels, hence the cell size factor. Its 0.45 per cell of radius is the
    // factor of the freeze delays below; keep the two in step.
    field.addFreezingRing({centre.x, centre.y, 0.45f * float(radius), 0.0f, float(field.mCellSize * radius)});

    const int x = int(chip.mPosition.x);
    const int y = int(chip.mPosition.y);
    // Ice grows first where there is some, then spreads to chips without.
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = std::max(y - radius, 1); row <= y + radius; ++row) {
            for (int column = x - radius; column <= x + radius; ++column) {
                GameFieldCell* cell = field.cell(column, row);
                if (!cell || !cell->mChip)
                    continue;
                const Chip& other = *cell->mChip;
                const bool thinIce = other.mBehaviors.has(BT_SINGLE_ICE) || other.mBehaviors.has(BT_MEDIUM_ICE);
                // The first pass offers chips with single or medium ice, the second those with
                // none. The test below drops falling chips and those for which hasIce is true in
                // both passes.
                const bool offered = pass == 0 ? thinIce : !thinIce && !GameField::hasIce(other);
                if (!offered || other.mState == Chip::FALLING || GameField::hasIce(other))
                    continue;
                const float d = (other.mPosition - chip.mPosition).length();
                // The loops cover a square, so the distance test rounds it off, and a chip
                // qualifies only beside one already frozen. With radius 3 and d 2 the delay is
                // 0.45 * 2 - 0.05 = 0.85 and the last argument is 1. The clamp matters for small
                // d: at 0 the delay would be -0.05.
                if (d <= float(radius) && nextToFrozen(field, column, row))
                    field.addFreezeChipInCellTask(std::max(0.45f * d - 0.05f, 0.0f), column, row,
                                                  std::max(float(radius) - d, 0.0f));
            }
        }
    }
    return true;
}

bool IncreaseBrightness::execute(GameField& field, Chip& chip)
{
    // Taking off half a cell turns a centre position into an index, 2.5 into 2; the clamp keeps it
    // from going below 0.
    field.addLight(std::max(int(chip.mPosition.x - 0.5f), 0), std::max(int(chip.mPosition.y - 0.5f), 0), mAmount);
    // False fails the whole list, as in CanNotBeDestoyed: a hit adds light but is not accepted.
    return false;
}

bool SetFieldCellSolidityInArea::execute(GameField& field, Chip& chip)
{
    // The range comes from the chip's exact position, the distance from its cell's centre, so the
    // last row and column must be included. At x 4.1 with r 2.75 the range ends at column 6, whose
    // centre is 2 from 4.5; leaving it out would lose a cell within reach.
    raiseSuspendTime(field, 0.3f);
    const float x = chip.mPosition.x;
    const float y = chip.mPosition.y;
    const float r = mRadius;
    // Measured from the centre of the chip's cell.
    forCellsWithin(x, y, r, true, std::trunc(x) + 0.5f, std::trunc(y) + 0.5f, [&](int column, int row, float d) {
        field.addSetFieldCellSolidityTask(0.3f * d / r, column, row, mSolidity);
    });
    return true;
}

bool DestroyIfFloorIsReached::execute(GameField& field, Chip& chip)
{
    // The verdict is the sole effect: true above a cell with solidity, false above a hole or where
    // there is no cell below.
    return floorReached(field, chip);
}

bool SetSolidityIfFloorIsReached::execute(GameField& field, Chip& chip)
{
    if (floorReached(field, chip))
        return true;
    // Runs the three actions at once, without regard to their delays or results. The pointer is
    // used directly, so each name must stay in the factory table. The last one gives the cells
    // around the chip solidity 1, including a hole below it.
    for (const char* name : {"DestroyAllChipsIn2x2Range", "ShakeFieldMedium", "SetFieldCellSolidityIn2x2Area"})
        createAction(name)->execute(field, chip);
    return false;
}

bool DestroyAllChipsOnFieldWithSameGroup::execute(GameField& field, Chip& chip)
{
    // The suspend outlasts the destroy tasks below, which come due at 1.5.
    raiseSuspendTime(field, 2.0f);
    const KX::Vector2 from = field.gridPixel(chip.mPosition);
    for (int column = 0; column < field.mGridWidth; ++column) {
        // Columns count from 0 but rows from 1, so the last row is mGridHeight itself and row 0 is
        // left out.
        for (int row = 1; row <= field.mGridHeight; ++row) {
            GameFieldCell* cell = field.cell(column, row);
            // Nothing excludes the acting chip: while it is still in its cell, it matches its own
            // colour group.
            if (!cell || !cell->mChip || cell->mChip->mColorGroup != chip.mColorGroup)
                continue;
            Chip& target = *cell->mChip;
            const BehaviorsGroup& behaviors = target.mBehaviors;
            // Iced specials go too, though the ice keeps them out of groups.
            if (!behaviors.canIterateWithGroup() && !(behaviors.hasSpecial() && hasAnyIce(target)))
                continue;
            field.spawnCurved(from, field.gridPixel(target.mPosition), 1.0f);
            field.spawnGroupDestroyerEffect(target);
            field.addDestroyChipInCellTask(column, row, 1.5f);
        }
    }
    return true;
}

bool AddTime::execute(GameField& field, Chip&)
{
    // The amount is fixed by the factory, 15 for the script name AddTime; the chip plays no part.
    field.addAddTimeTask(1.0f, mSeconds);
    return true;
}
