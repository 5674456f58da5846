/*
 * Animates chips into their places, either as a level opening or as a shuffle. Each start method
 * builds one position animation per chip, and update then writes straight into the chips'
 * mPosition until the entries run out. Start takes the current positions as destinations, so it
 * must be called while the chips are at rest. The set at the end owns several such effects and
 * picks one at random.
 */
#include "field/chip_appearence.h"

#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "core/random.h"
#include "field/chip.h"
#include "field/game_field.h"

namespace {

// A looped animation never finishes, and one standing exactly at its total time still needs
// another step.
bool finished(const KX::Animation& animation)
{
    return !animation.mLooped && animation.mTime > animation.mTotalTime;
}

// Every chip of rows 1 to H in reading order that lacks all of the types.
template <class Visit>
void forChipsInReadingOrder(GameField& field, std::initializer_list<BehaviorType> excluded, Visit visit)
{
    for (int row = 1; row <= field.mGridHeight; ++row) {
        for (int column = 0; column < field.mGridWidth; ++column) {
            GameFieldCell* cell = field.cell(column, row);
            if (!cell || !cell->mChip)
                continue;
            Chip& chip = *cell->mChip;
            if (std::none_of(excluded.begin(), excluded.end(),
                             [&](BehaviorType type) { return chip.mBehaviors.has(type); }))
                visit(chip);
        }
    }
}

// An empty stack counts as plain too.
bool onlyPlain(const Chip& chip)
{
    for (const Behavior& behavior : chip.mBehaviors)
        if (behavior.mType != BT_REGULAR)
            return false;
    return true;
}

} // namespace

ChipAppearence::~ChipAppearence() = default;

void ChipAppearence::addEntry(Chip& chip, const std::vector<KX::Vector2>& keys, const std::vector<float>& durations,
                              float delay)
{
    auto animation = std::make_unique<KX::Animation>();
    animation->mSmooth = true;
    animation->mLooped = false;
    // The animation holds the address of mPosition, so the chip must outlive its entry.
    animation->addParameter<KX::Vector2>("position", &chip.mPosition);
    for (float duration : durations)
        animation->addFrame(duration);
    // Keys are written into frames that already exist, so there must be no more keys than
    // durations.
    for (size_t i = 0; i < keys.size(); ++i)
        animation->getKeyValue<KX::Vector2>("position", int(i)) = keys[i];
    mEntries.push_back(Entry{&chip, std::move(animation), false, delay});
}

void ChipAppearence::update(float dt)
{
    for (size_t i = 0; i < mEntries.size();) {
        Entry& entry = mEntries[i];
        if (entry.mDelay > 0.0f) {
            // The step that uses up the delay does not advance the animation, and any time left
            // over is dropped.
            entry.mDelay -= dt;
            ++i;
            continue;
        }
        entry.mAnimation->update(dt);
        // After an erase the next entry slides into index i, so i is not advanced.
        if (finished(*entry.mAnimation))
            mEntries.erase(mEntries.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

// True without entries, so an effect on a field with no matching chips ends at once.
bool ChipAppearence::isFinished() const
{
    return std::all_of(mEntries.begin(), mEntries.end(),
                       [](const Entry& entry) { return finished(*entry.mAnimation); });
}

void ChipAppearenceCross::start(GameField& field)
{
    mEntries.clear();
    const float width = float(field.mGridWidth);
    const float height = float(field.mGridHeight);
    const float a = 0.25f / mTimeScale;
    const float b = 0.5f / mTimeScale;
    const KX::Vector2 centre(width / 2.0f, height / 2.0f);
    const float reach = centre.length();
    forChipsInReadingOrder(field, {BT_TORCH}, [&](Chip& chip) {
        const KX::Vector2 own = chip.mPosition;
        // Distance from the centre as a share of the centre-to-corner distance. On an 8 by 8 grid
        // a chip at (0.5, 0.5) has r = 0.875, so its first duration is about 0.77 of a, while a
        // chip at the centre has none.
        const float r = reach > 0.0f ? (own - centre).length() / reach : 0.0f;
        // A chip on the middle line counts as right or bottom.
        const bool left = own.x < centre.x;
        const bool top = own.y < centre.y;
        // The chip comes from outside its own quadrant: with width 8, x = 2 starts at -8 and
        // passes 0, while x = 6 starts at 16 and passes 8.
        const KX::Vector2 far(left ? -width : 2.0f * width, top ? -height : 2.0f * height);
        const KX::Vector2 corner(left ? 0.0f : width, top ? 0.0f : height);
        addEntry(chip, {far, corner, own}, {r * r * a, b, a}, 0.0f);
    });
}

void ChipAppearenceLine::start(GameField& field)
{
    mEntries.clear();
    const float width = float(field.mGridWidth);
    const float height = float(field.mGridHeight);
    const float q = 0.25f / mTimeScale;
    const float s = q / (width * height);
    float offset = 0.0f;
    forChipsInReadingOrder(field, {BT_TORCH}, [&](Chip& chip) {
        const KX::Vector2 above(width / 2.0f, -height / 2.0f);
        addEntry(chip, {above, above, {width / 2.0f, 0.0f}, chip.mPosition}, {offset, s, q, 0.0f}, 0.0f);
        // Spaces the chips out in reading order. The first two keys are the same point, so a
        // longer first duration keeps a chip waiting above the field. With an 8 by 8 grid and a
        // time scale of 1, each chip starts about 0.005 later than the one before.
        offset += (2.0f * q + s) / 100.0f;
    });
}

void ChipMixing::start(GameField& field)
{
    mEntries.clear();
    const float width = float(field.mGridWidth);
    const float height = float(field.mGridHeight);
    std::vector<Chip*> chips;
    // The chips are gathered first because partners are drawn by index. Both torch types stay
    // where they are.
    forChipsInReadingOrder(field, {BT_TORCH, BT_FAKE_TORCH}, [&](Chip& chip) { chips.push_back(&chip); });
    std::vector<bool> paired(chips.size(), false);
    int unpaired = int(chips.size());
    const int attempts = int(chips.size()) + 2;

    for (size_t p = 0; p < chips.size(); ++p) {
        if (paired[p])
            continue;
        Chip& chip = *chips[p];
        paired[p] = true;
        --unpaired;
        // A chip with any special behaviour, or the last one left, makes the trip but returns to
        // its own place.
        if (!onlyPlain(chip) || unpaired < 1) {
            addTravel(chip, chip.mPosition, width, height);
            continue;
        }
        const int after = int(chips.size() - p - 1);
        size_t partner = p;
        for (int failed = 0; failed < attempts; ++failed) {
            // Draws from p up to the last chip; with 10 chips and p = 3 that is 3 to 9. Index p is
            // already marked as paired, so it is rejected like any other taken chip.
            const size_t candidate = p + size_t(KX::rand() * after / KX::RAND_MAXIMUM);
            if (candidate < chips.size() && !paired[candidate] && onlyPlain(*chips[candidate])) {
                partner = candidate;
                break;
            }
        }
        paired[partner] = true;
        --unpaired;
        // No draw found a free plain chip within the allowed attempts, so this one also returns
        // home.
        if (partner == p) {
            addTravel(chip, chip.mPosition, width, height);
            continue;
        }
        const KX::Vector2 own = chip.mPosition;
        addTravel(chip, chips[partner]->mPosition, width, height);
        addTravel(*chips[partner], own, width, height);
    }
}

void ChipMixing::addTravel(Chip& chip, const KX::Vector2& destination, float width, float height)
{
    const KX::Vector2 from = chip.mPosition;
    const bool left = from.x < width / 2.0f;
    const float side = left ? -1.0f : width + 1.0f;
    const float half = mTimeScale * 0.5f;
    // Chips nearer the right and bottom edges get a shorter first duration. On an 8 by 8 grid, (2,
    // 4) gives 0.75 * 0.5 * 0.475 + 0.025, about 0.203, and the constant keeps it above zero at
    // the edges.
    const float first = std::fabs(from.x - width) / width * (std::fabs(from.y - height) / height) * 0.5f * 0.95f + 0.025f;
    // The route drops below the field, rises along the nearer side, crosses over the top and ends
    // at the destination. All chips share the delay of 3, so they leave together.
    addEntry(chip,
             {from, {from.x, height + 5.0f}, {side, height / 2.0f}, {side, -1.0f}, {width / 2.0f, -1.0f}, destination,
              destination},
             {first, half * 0.5f, half * 0.35f, half * 0.25f, 0.25f, 0.25f, 0.0f}, 3.0f);
}

ChipAppearenceSet::~ChipAppearenceSet() = default;

void ChipAppearenceSet::clear()
{
    mAppearences.clear();
}

void ChipAppearenceSet::pickRandom()
{
    const int count = int(mAppearences.size());
    // The clamp covers both ends: with 3 effects the highest roll gives 3 and becomes 2, and an
    // empty set gives 0, which current() turns into null.
    mCurrent = size_t(std::max(0, std::min(count - 1, count * KX::rand() / KX::RAND_MAXIMUM)));
}

ChipAppearence* ChipAppearenceSet::current() const
{
    return mCurrent < mAppearences.size() ? mAppearences[mCurrent].get() : nullptr;
}

bool ChipAppearenceSet::isFinished() const
{
    const ChipAppearence* appearence = current();
    // With nothing selected the answer is true, so a caller waiting for the end is not held up.
    return !appearence || appearence->isFinished();
}
