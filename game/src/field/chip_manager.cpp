/*
 * Keeps a pool of chips and fills them from prototypes, level tables or saved chips. Loading turns
 * the prototype script into mPrototypes, which owns the prototypes; mAvailablePrototypes and
 * mSimplePrototypes hold plain pointers, so buildSimpleList has to run again after the available
 * set changes. Random creation draws among the available prototypes by their drop counters and
 * falls back to the plain list. The creation methods all take their chip from allocateChip, so a
 * Chip pointer kept after its chip is destroyed may later stand for a new one.
 */
#include "field/chip_manager.h"

#include <cmath>
#include <lua.hpp>

#include "core/engine_assert.h"
#include "core/random.h"
#include "field/chip.h"
#include "field/chip_prototype.h"
#include "field/script_values.h"
#include "platform/clock.h"
#include "player/game_properties.h"
#include "script/lua_script.h"

namespace {

// A bound far past any real walk: only a set that can never draw reaches it.
constexpr int MAX_DRAW_PASSES = 1 << 20;
// rand() mod N can reach N - 1 only up to this N.
constexpr std::int64_t MAX_DROP_COUNT = 32768;

// The colour endings whose counters are reset together, the same five that loadPrototypes gives a
// multicoloured chip.
const char* const FAMILY_SUFFIXES[] = {"_R", "_G", "_B", "_Y", "_M"};
const char* const SIMPLE_NAMES[] = {"Simple_G", "Simple_R", "Simple_B", "Simple_Y", "Simple_M"};

bool relaxModeOfCurrentProfile()
{
    return gGameProperties && gGameProperties->mCurrentRecord.mRelaxMode != 0;
}

// The cast keeps the low 32 bits, the part of the counter that changes fastest, so draws a moment
// apart are seeded differently.
std::uint32_t performanceCounterSeed()
{
    return std::uint32_t(platform::performanceCounter());
}

// Turns a relative stack index into one that stays right while more values are pushed: with five
// values on the stack, -2 becomes 5 - 2 + 1 = 4. Positive indices and pseudo-indices pass through
// unchanged.
int absoluteIndex(lua_State* state, int index)
{
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(state) + index + 1 : index;
}

} // namespace

ChipManager::ChipManager(const std::string& prototypesScript)
    : mRelaxMode(relaxModeOfCurrentProfile), mSeedSource(performanceCounterSeed)
{
    mChips.reserve(500);
    loadPrototypes(prototypesScript);
}

ChipManager::~ChipManager()
{
    // Chips go first and the owning map last, so neither list is left pointing at a deleted
    // prototype. The behaviour prototypes and selectors are members and outlive this body.
    deleteChips();
    mSimplePrototypes.clear();
    mAvailablePrototypes.clear();
    mPrototypes.clear();
}

void ChipManager::loadPrototypes(const std::string& scriptName)
{
    KX::LuaScript script;
    if (!script.load(scriptName, "default"))
        KX_FATAL("Failed to load chip prototypes file");
    if (!script.openTable("ChipPrototypes"))
        KX_FATAL("");
    for (KX::LuaTableIterator element(script); element; element.next()) {
        if (!script.openCurrentTable())
            KX_FATAL("");
        if (!script.openTable("Behavior"))
            KX_FATAL("");
        bool multipleColors = false;
        // Only the first table inside Behavior is asked for MultipleColors; entries that are not
        // tables are passed over.
        for (KX::LuaTableIterator behavior(script); behavior; behavior.next()) {
            if (script.openCurrentTable()) {
                bool value = false;
                if (script.getBool("MultipleColors", &value))
                    multipleColors = value;
                script.closeTable();
                break;
            }
        }
        // Closed here because ChipPrototype::load opens Behavior itself from the element table,
        // once for each colour.
        script.closeTable();

        static const std::vector<std::string> colored = {"_R", "_G", "_B", "_M", "_Y"};
        static const std::vector<std::string> single = {""};
        for (const std::string& suffix : multipleColors ? colored : single) {
            std::unique_ptr<ChipPrototype> prototype = ChipPrototype::load(suffix, script, *this);
            // The first prototype of a name stays; a later one goes, its registered
            // behaviours stay.
            const std::string name = prototype->mName;
            mPrototypes.try_emplace(name, std::move(prototype));
        }
        script.closeTable();
    }
    script.closeTable();
    clearScripts();
}

// The pool grows only when no chip in it is dead. Chips sit behind unique_ptr, so growth past the
// reserved 500 moves the pointers but not the chips, and a Chip pointer stays valid until
// deleteChips.
Chip* ChipManager::allocateChip()
{
    mChipStartSpeed = 7.5f;
    for (const auto& chip : mChips) {
        if (chip->mDestroyed) {
            chip->reset();
            return chip.get();
        }
    }
    mChips.push_back(std::make_unique<Chip>());
    mChips.back()->reset();
    return mChips.back().get();
}

void ChipManager::deleteChips()
{
    mChips.clear();
}

void ChipManager::initChip(Chip& chip, const ChipPrototype* prototype)
{
    if (!prototype)
        return;
    mChipStartSpeed = 7.5f;
    Chip::initFromPrototype(chip, prototype);
}

Chip* ChipManager::createRandomChip(float x, float y)
{
    Chip* chip = allocateChip();
    // Seeding before each draw makes the choice repeatable: the same seed with the same counters
    // and field gives the same prototype. The fallback below continues the same sequence.
    KX::srand(mSeedSource ? mSeedSource() : 0u);
    ChipPrototype* chosen = drawPrototype();
    if (!chosen)
        chosen = randomSimplePrototype();
    // With nothing to draw the chip stays without behaviours; the next relink removes it.
    initChip(*chip, chosen);
    chip->mPosition = {x, y};
    return chip;
}

// Only a whole count from 1 to MAX_DROP_COUNT can win: a counter of 0.9 counts as 0 and bars the
// prototype, 3.7 counts as 3. One living group destroyer bars further ones, and relax mode bars
// time chips.
bool ChipManager::drawable(const ChipPrototype& prototype, bool relax, bool destroyerOnField) const
{
    const std::int64_t count = truncated(prototype.mCurrentDrop);
    if (count < 1 || count > MAX_DROP_COUNT)
        return false;
    if (destroyerOnField && prototype.mBehaviors.has(BT_GROUP_DESTROYER))
        return false;
    return !(relax && prototype.mBehaviors.has(BT_TIME));
}

ChipPrototype* ChipManager::drawPrototype()
{
    const bool relax = mRelaxMode && mRelaxMode();
    const bool destroyerOnField = isGroupDestroyerOnField();
    bool anyDrawable = false;
    for (const auto& [name, prototype] : mAvailablePrototypes)
        anyDrawable = anyDrawable || (prototype && drawable(*prototype, relax, destroyerOnField));
    // Without this check a set with no possible winner would run through every one of the
    // MAX_DRAW_PASSES passes before giving up.
    if (!anyDrawable)
        return nullptr;

    // Nothing changes the counters during the walk, so each is read once; refills happen
    // every frame.
    mDrawOrder.clear();
    // A zero count is left out because it would be a division by zero below. Other barred
    // prototypes stay in the walk and still use up a random number on their turn. The entries
    // point into the map, so they hold only while it is unchanged.
    for (const auto& entry : mAvailablePrototypes)
        if (entry.second && truncated(entry.second->mCurrentDrop) != 0)
            mDrawOrder.push_back({&entry, truncated(entry.second->mCurrentDrop)});
    for (int pass = 0; pass < MAX_DRAW_PASSES; ++pass) {
        for (const DrawEntry& candidate : mDrawOrder) {
            const std::int64_t draw = KX::rand();
            // A count of N wins one draw in N: with 4 the draws 3, 7, 11 and so on win, with 1
            // every draw does. Turns go in name order, so an earlier name gets the first chance in
            // each pass.
            if (draw % candidate.mCount != candidate.mCount - 1)
                continue;
            ChipPrototype* prototype = candidate.mEntry->second;
            // A barred prototype that wins its turn is passed over with its counter untouched, and
            // the walk goes on.
            if (!drawable(*prototype, relax, destroyerOnField))
                continue;
            // Reset here as well, since a name without a colour suffix gets nothing from
            // resetFamilyCounters.
            prototype->mCurrentDrop = prototype->mDropRate;
            resetFamilyCounters(candidate.mEntry->first);
            return prototype;
        }
    }
    return nullptr;
}

// Puts all colours of the drawn kind back to their full drop rate, so that they wait together:
// after "Bomb_G" the base is "Bomb", and "Bomb_R" to "Bomb_M" are reset where available.
void ChipManager::resetFamilyCounters(const std::string& name)
{
    for (const char* suffix : FAMILY_SUFFIXES) {
        const size_t at = name.find(suffix);
        if (at == std::string::npos)
            continue;
        const std::string base = name.substr(0, at);
        for (const char* color : FAMILY_SUFFIXES) {
            const auto found = mAvailablePrototypes.find(base + color);
            if (found != mAvailablePrototypes.end() && found->second)
                found->second->mCurrentDrop = found->second->mDropRate;
        }
        return;
    }
}

Chip* ChipManager::createMetalChip(float x, float y)
{
    // Looked up among all prototypes, so a level need not list "Metal" as available.
    const auto found = mPrototypes.find("Metal");
    if (found == mPrototypes.end())
        KX_FATAL("Failed to create Metal Block Chip");
    Chip* chip = allocateChip();
    initChip(*chip, found->second.get());
    chip->mPosition = {x, y};
    return chip;
}

Chip* ChipManager::createChipFromTable(KX::LuaScript& script, int index)
{
    lua_State* state = script.state();
    const int table = absoluteIndex(state, index);
    if (!lua_istable(state, table))
        return nullptr;
    KX::LuaStackGuard guard(state);
    const ChipPrototype* prototype = nullptr;
    lua_getfield(state, table, "Type");
    if (lua_isstring(state, -1)) {
        lua_pushvalue(state, -1); // a number converts a copy
        const std::string type = lua_tostring(state, -1);
        lua_pop(state, 1);
        if (type == "Random") {
            prototype = randomSimplePrototype();
            // Without plain chips to choose from there is no chip.
            if (!prototype)
                return nullptr;
        } else {
            const auto found = mPrototypes.find(type);
            prototype = found == mPrototypes.end() ? nullptr : found->second.get();
        }
    }
    lua_pop(state, 1);
    // A chip is taken only now, so the null returns above leave the pool untouched.
    Chip* chip = allocateChip();
    initChip(*chip, prototype);

    lua_getfield(state, table, "PosX");
    // The half puts the chip in the middle of its cell: PosX 3 becomes 3.5, which truncates back
    // to column 3.
    if (lua_isnumber(state, -1))
        chip->mPosition.x = float(lua_tonumber(state, -1)) + 0.5f;
    lua_pop(state, 1);
    lua_getfield(state, table, "PosY");
    if (lua_isnumber(state, -1))
        chip->mPosition.y = float(lua_tonumber(state, -1)) + 0.5f;
    lua_pop(state, 1);
    lua_getfield(state, table, "Radius");
    chip->mRadius = lua_isnumber(state, -1) ? truncatedInt32(lua_tonumber(state, -1)) : 1;
    lua_pop(state, 1);
    return chip;
}

Chip* ChipManager::createChipFromSave(const SavedChip& saved)
{
    Chip* chip = allocateChip();
    // Behaviours are rebuilt from their types and the saved colour group, without a chip
    // prototype. They have to be in place before mHasTorch is worked out from them below.
    for (const BehaviorType type : saved.mBehaviors)
        chip->mBehaviors.add(mBehaviorPrototypes.createForRestore(type, saved.mColorGroup));
    chip->mPosition = saved.mPosition;
    chip->mState = saved.mState;
    chip->mTarget = saved.mTarget;
    chip->mShakePush = saved.mShakePush;
    chip->mShakeOffset = saved.mShakeOffset;
    chip->mFallSpeed = saved.mFallSpeed;
    chip->mColorGroup = saved.mColorGroup;
    chip->mRadius = saved.mRadius;
    chip->mPoints = saved.mPoints;
    chip->mSelector = mSelectors.getByTypeId(saved.mSelectorTypeId);
    chip->mHasTorch = chip->mBehaviors.has(BT_TORCH) || chip->mBehaviors.has(BT_FAKE_TORCH);
    return chip;
}

ChipPrototype* ChipManager::randomSimplePrototype()
{
    const int count = int(mSimplePrototypes.size());
    if (count == 0)
        return nullptr;
    // Multiplying before dividing keeps the integer quotient from collapsing to 0. A draw equal to
    // RAND_MAXIMUM gives count itself, one past the end, hence the clamp.
    const int index = std::min(count - 1, KX::rand() * count / KX::RAND_MAXIMUM);
    return mSimplePrototypes[size_t(index)];
}

// A snapshot in the order of SIMPLE_NAMES, not the map's name order, so a given random index means
// the same colour whenever all five are available.
void ChipManager::buildSimpleList()
{
    mSimplePrototypes.clear();
    for (const char* name : SIMPLE_NAMES) {
        const auto found = mAvailablePrototypes.find(name);
        if (found != mAvailablePrototypes.end() && found->second)
            mSimplePrototypes.push_back(found->second);
    }
}

bool ChipManager::isGroupDestroyerOnField() const
{
    // Dead chips remain in mChips until reused, so they must not count.
    for (const auto& chip : mChips)
        if (!chip->mDestroyed && chip->mBehaviors.has(BT_GROUP_DESTROYER))
            return true;
    return false;
}

void ChipManager::purgeRemovedBehaviors()
{
    for (const auto& chip : mChips)
        chip->mBehaviors.purgeRemoved();
}
