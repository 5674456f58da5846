/*
 * Checks level scripts and reports each problem found as a sentence of text. For a single level it
 * first reads the Lua tables alone and, only when these give no problem, loads the level into a
 * real GameField and examines the resulting grid. The script stage records the placed chips in
 * mPlaced, and the field stage works from that list, so the two must run in this order on the same
 * script. One field and its chip prototypes serve every level given to the same validator. The
 * checks of a whole level set look at script names only and need no validator object.
 */
#include "fieldplay/level_validator.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "core/string_utils.h"
#include "field/behavior.h"
#include "field/chip_manager.h"
#include "field/chip_prototype.h"
#include "field/game_field.h"
#include "fieldplay/field_player.h"
#include "files/file_system.h"
#include "script/lua_script.h"

namespace {

constexpr size_t MAX_STACK = 8;
constexpr float MAX_DROP_RATE = 32768.0f;
// Index 0 is episode 1, so checkSet looks up episode e + 1 for entry e.
const int CAMPAIGN_EPISODES[] = {8, 7, 8, 7, 7, 6, 7};
constexpr int PUZZLE_EPISODES = 7;
constexpr int PUZZLE_LEVELS = 7;

// One behaviour with the goal flag is enough, wherever it sits in the prototype's stack.
bool hasLevelGoal(const ChipPrototype& prototype)
{
    return std::any_of(prototype.mBehaviors.begin(), prototype.mBehaviors.end(),
                       [](const Behavior& behavior) { return behavior.mLevelGoal; });
}

// A name of one colour of a family: "Bomb_R".
bool hasColourSuffix(const std::string& name)
{
    // The length test comes first because size() - 2 would wrap around for a shorter name.
    if (name.size() < 2 || name[name.size() - 2] != '_')
        return false;
    const char c = name.back();
    return c == 'R' || c == 'G' || c == 'B' || c == 'Y' || c == 'M';
}

struct LevelName {
    char mType = 0;
    int mEpisode = 0;
    int mLevel = 0;
    bool mRelax = false;
};

// Splits a script name into its parts and writes out only when the whole name fits. A false result
// leaves out as it was.
bool parseLevelName(const std::string& script, LevelName& out)
{
    char type = 0;
    int episode = 0;
    int level = 0;
    int used = 0;
    // %n stores how many characters were read and does not add to the result, so 3 means all three
    // fields matched. For "level_c_2_3_lua" used becomes 11, which leaves "_lua" as the rest to
    // compare.
    if (std::sscanf(script.c_str(), "level_%c_%d_%d%n", &type, &episode, &level, &used) != 3)
        return false;
    const std::string rest = script.substr(size_t(used));
    if (rest != "_lua" && rest != "_relax_lua")
        return false;
    if (type != 'c' && type != 'p' && type != 'u')
        return false;
    out = {type, episode, level, rest == "_relax_lua"};
    return true;
}

} // namespace

// A "Random" chip has no prototype and so answers false for every behaviour.
bool LevelValidator::Placed::has(BehaviorType type) const
{
    return mPrototype && mPrototype->mBehaviors.has(type);
}

LevelValidator::LevelValidator()
{
    mLevel.mClickable = false;
    // The field is given the address of mLevel, which is declared before mField and is therefore
    // built before it and destroyed after it. Keep that order of members.
    mField = std::make_unique<GameField>(&mLevel);
}

// Defined here because the header only forward declares GameField, and unique_ptr needs the full
// type to delete it.
LevelValidator::~LevelValidator() = default;

int LevelValidator::cellPictures()
{
    if (mCellPictures >= 0)
        return mCellPictures;
    // Set before loading, so that a script or table that cannot be opened leaves a count of 0 and
    // is not tried again. With 0 pictures checkField reports each cell of solidity 1 or more.
    mCellPictures = 0;
    KX::LuaScript script;
    if (script.load("cells_sprites") && script.openTable("CellSprites")) {
        for (KX::LuaTableIterator entry(script); entry; entry.next())
            ++mCellPictures;
        script.closeTable();
    }
    return mCellPictures;
}

std::vector<std::string> LevelValidator::check(const std::string& levelScript)
{
    std::vector<std::string> problems;
    LevelName name;
    // A name that does not parse is not a problem here. The level is then checked as one outside
    // the unlimited game.
    const bool named = parseLevelName(levelScript, name);
    KX::LuaScript probe;
    if (!probe.load(levelScript)) {
        problems.push_back("the script does not run");
        return problems;
    }
    if (!probe.openTable("GameField")) {
        problems.push_back("the script has no table GameField");
        return problems;
    }
    float logic = 0.0f;
    // A level without IsLogicLevel counts as a timed one.
    const bool isLogic = probe.get("IsLogicLevel", &logic) && logic > 0.0f;
    probe.closeTable();

    const bool unlimited = named && name.mType == 'u';
    checkScript(levelScript, isLogic, unlimited, problems);
    if (!problems.empty())
        return problems; // the field would not make sense of it

    // The level's details have to be in mLevel before loadLevel runs, since the field was built on
    // that object. An unlimited level gets 5 colours, the largest count LevelFigures plays.
    mLevel.mInfo = FieldPlayer::levelOfScript(levelScript);
    if (unlimited)
        mLevel.mInfo.mColorCount = 5;
    mField->loadLevel(levelScript);
    checkField(isLogic, problems);
    return problems;
}

void LevelValidator::checkScript(const std::string& levelScript, bool logic, bool unlimited,
                                 std::vector<std::string>& problems)
{
    // The list still holds the chips of the level checked before. The script's load and table need
    // no test here, as check has just opened both with its probe.
    mPlaced.clear();
    KX::LuaScript script;
    script.load(levelScript);
    script.openTable("GameField");
    // The prototypes exist before any level is loaded, so names can be looked up at this stage.
    // mPlaced keeps pointers to them that checkField follows after loadLevel, so they must outlive
    // the load.
    const auto& prototypes = mField->mChipManager->mPrototypes;
    auto problem = [&problems](const std::string& text) { problems.push_back(text); };
    // Runs for each use of a prototype, not once per prototype: one that is offered and also
    // placed three times is reported four times. A stack of 8 passes, 9 does not.
    auto checkStack = [&](const ChipPrototype& prototype) {
        if (prototype.mBehaviors.size() > MAX_STACK)
            problem(KX::formatString("%s has %i behaviours, more than %i", prototype.mName.c_str(),
                                     int(prototype.mBehaviors.size()), int(MAX_STACK)));
    };

    float time = 0.0f;
    // Written as a negation so that a NaN time is reported too.
    if (!script.get("LevelTime", &time) || !(time > 0.0f))
        problem("LevelTime is not above 0");

    if (script.openTable("AvailableChips")) {
        for (KX::LuaTableIterator entry(script); entry; entry.next()) {
            std::string chip;
            if (!script.readTop(&chip)) {
                problem("AvailableChips holds something other than a name");
                continue;
            }
            const auto found = prototypes.find(chip);
            if (found == prototypes.end()) {
                problem("AvailableChips names \"" + chip + "\", which is no prototype");
                continue;
            }
            const ChipPrototype& prototype = *found->second;
            // "Bomb_R" is reported, while "Bomb_G" and names without a colour suffix pass.
            if (unlimited && hasColourSuffix(chip) && chip.back() != 'G')
                problem("the unlimited level names \"" + chip + "\" instead of its family's \"_G\" prototype");
            if (hasLevelGoal(prototype))
                problem("AvailableChips offers \"" + chip + "\", a goal that the count would miss");
            if (prototype.mDropRate < 2.0f || prototype.mDropRate > MAX_DROP_RATE)
                problem(KX::formatString("\"%s\" has the drop rate %g, outside 2 to 32768", chip.c_str(),
                                         double(prototype.mDropRate)));
            checkStack(prototype);
        }
        script.closeTable();
    } else {
        problem("there is no AvailableChips");
    }

    // A level without Chips is accepted; it just has no placed chips, so its layers depend on
    // spawn points alone.
    if (script.openTable("Chips")) {
        for (KX::LuaTableIterator entry(script); entry; entry.next()) {
            if (!script.openCurrentTable())
                continue;
            std::string type;
            float x = 0.0f;
            float y = 0.0f;
            // Starts at 1, a value that both radius tests below report.
            int radius = 1;
            script.getString("Type", &type);
            script.get("PosX", &x);
            script.get("PosY", &y);
            script.get("Radius", &radius);
            // Closed before any of the continues below, so that the iterator finds the Chips table
            // on top again.
            script.closeTable();
            const std::string at = KX::formatString(" at (%g, %g)", double(x), double(y));
            if (type == "Random") {
                if (logic)
                    problem("a logic level places a chip of a random colour" + at);
                // Kept without a prototype, because a random chip still takes up a cell and can
                // still clear layers. Positions lose their fraction here, while the messages print
                // them as written.
                mPlaced.push_back({int(x), int(y), nullptr});
                continue;
            }
            const auto found = prototypes.find(type);
            if (found == prototypes.end()) {
                problem("the chip \"" + type + "\"" + at + " is no prototype");
                continue;
            }
            const ChipPrototype& prototype = *found->second;
            mPlaced.push_back({int(x), int(y), &prototype});
            checkStack(prototype);
            if (prototype.mBehaviors.has(BT_TORCH)) {
                if (logic)
                    problem("a logic level places a torch" + at + ", which nothing destroys");
                if (radius <= 3)
                    problem(KX::formatString("the torch%s has the radius %i, not above the least light of 3",
                                             at.c_str(), radius));
            }
            if (prototype.mBehaviors.has(BT_FREEZING_SOURCE) && radius < 2)
                problem(KX::formatString("the freezing source%s has the radius %i, too small to freeze", at.c_str(),
                                         radius));
        }
        script.closeTable();
    }
    script.closeTable();
}

void LevelValidator::checkField(bool logic, std::vector<std::string>& problems)
{
    GameField& field = *mField;
    auto problem = [&problems](const std::string& text) { problems.push_back(text); };
    const int width = field.mGridWidth;
    const int height = field.mGridHeight;
    // Rows count from 1 to the height and row 0 is not used for chips, so the cell arrays need
    // height + 1 rows. With a width of 9, column 2 of row 1 is entry 11.
    auto index = [width](int column, int row) { return size_t(column) + size_t(row) * size_t(width); };

    if (field.mGoalTotal <= 0)
        problem("the level has no goal");
    const int pictures = cellPictures();
    for (const GameFieldCell& cell : field.mCells)
        if (cell.mSolidity > pictures)
            problem(KX::formatString("cell (%i, %i) has solidity %i, above the %i cell pictures", cell.mX, cell.mY,
                                     cell.mSolidity, pictures));

    // Where each chip stands as the script places it: the appearance has taken them elsewhere.
    std::vector<const Placed*> standing(field.mCells.size(), nullptr);
    std::vector<char> torch(field.mCells.size(), 0);
    for (const Placed& chip : mPlaced) {
        // Row 0 is turned away here, although index has room for it.
        const GameFieldCell* cell = chip.mRow >= 1 ? field.cell(chip.mColumn, chip.mRow) : nullptr;
        if (!cell) {
            problem(KX::formatString("a chip at (%i, %i) stands off the grid", chip.mColumn, chip.mRow));
            continue;
        }
        const size_t at = index(cell->mX, cell->mY);
        // Solidity 0 is a gap, a negative one is blocked, and a positive one is a usable cell with
        // solidity - 1 layers.
        if (cell->mSolidity <= 0)
            problem(KX::formatString("a chip stands on cell (%i, %i), which is %s", cell->mX, cell->mY,
                                     cell->mSolidity == 0 ? "no cell" : "blocked"));
        if (standing[at])
            problem(KX::formatString("two chips share cell (%i, %i)", cell->mX, cell->mY));
        // When two chips share a cell the later one replaces the earlier, so only one of them
        // counts towards the supply below.
        standing[at] = &chip;
        torch[at] = chip.has(BT_TORCH) ? 1 : 0;
    }

    // The cells a chip can fall or slide into from the given ones; torches never move away.
    auto passable = [&](int column, int row) {
        const GameFieldCell* cell = row >= 1 ? field.cell(column, row) : nullptr;
        // fallFrom also asks for columns -1 and width, so this relies on field.cell giving null
        // beside the grid.
        return cell && cell->mSolidity > 0 && !torch[index(column, row)];
    };
    auto fallFrom = [&](std::vector<char>& reached) {
        // One pass from the top is enough, since each step leads exactly one row down and a row is
        // complete before it is read. From (4, 1) over open cells it marks columns 3 to 5 in row 2
        // and 2 to 6 in row 3.
        for (int row = 1; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (reached[index(column, row)])
                    for (int dx = -1; dx <= 1; ++dx)
                        if (passable(column + dx, row + 1))
                            reached[index(column + dx, row + 1)] = 1;
    };

    std::vector<char> fromSpawn(field.mCells.size(), 0);
    // In a logic level fromSpawn stays all zero, so its layers must be covered by the placed chips
    // alone.
    if (!logic) {
        for (int row = 1; row <= height; ++row)
            for (int column = 0; column < width; ++column)
                if (field.mSpawnMap[index(column, row)] == 1 && passable(column, row))
                    fromSpawn[index(column, row)] = 1;
        fallFrom(fromSpawn);
    }
    // The chips placed that can come to each cell.
    std::vector<int> supply(field.mCells.size(), 0);
    std::vector<char> reached;
    for (int row = 1; row <= height; ++row) {
        for (int column = 0; column < width; ++column) {
            const Placed* chip = standing[index(column, row)];
            if (!chip || torch[index(column, row)])
                continue;
            reached.assign(field.mCells.size(), 0);
            reached[index(column, row)] = 1;
            fallFrom(reached);
            // A chip counts for its own cell and for each cell it could reach, although it can end
            // in only one. Supply is thus an upper bound: a cell reported as short really is, but
            // one that passes may still be hard to clear.
            for (size_t i = 0; i < reached.size(); ++i)
                supply[i] += reached[i];

            if (chip->has(BT_FALLING_LEVEL_GOAL) || chip->has(BT_FIELD_SOLIDITY)) {
                bool floor = false;
                // A floor is the bottom row or a cell directly above a gap of solidity 0; a
                // blocked cell below does not count. Testing r == height first keeps the lookup
                // from going below the grid.
                for (int r = 1; r <= height && !floor; ++r)
                    for (int c = 0; c < width && !floor; ++c)
                        floor = reached[index(c, r)] && (r == height || field.cell(c, r + 1)->mSolidity == 0);
                if (!floor)
                    problem(KX::formatString("the %s at (%i, %i) can fall to no floor",
                                             chip->has(BT_FALLING_LEVEL_GOAL) ? "jewel" : "hole filler",
                                             column, row));
            }
        }
    }
    for (int row = 1; row <= height; ++row) {
        for (int column = 0; column < width; ++column) {
            const GameFieldCell& cell = *field.cell(column, row);
            if (cell.mSolidity < 2)
                continue;
            const size_t at = index(column, row);
            if (torch[at])
                problem(KX::formatString("cell (%i, %i) has layers under a torch, which never leaves", column, row));
            else if (!fromSpawn[at] && supply[at] < cell.mSolidity - 1)
                problem(KX::formatString("cell (%i, %i) has %i layers but only %i chips can come to it", column, row,
                                         cell.mSolidity - 1, supply[at]));
        }
    }
}

std::vector<std::string> LevelValidator::checkSet(const std::vector<std::string>& levelScripts)
{
    std::vector<std::string> problems;
    std::set<std::string> present(levelScripts.begin(), levelScripts.end());
    std::map<char, std::map<int, std::set<int>>> levels;
    for (const std::string& script : levelScripts) {
        LevelName name;
        if (!parseLevelName(script, name)) {
            problems.push_back("\"" + script + "\" is no level name");
            continue;
        }
        // Variants are only matched to their base level and stay out of the number sets, so a
        // variant cannot fill the gap of a missing level.
        if (name.mRelax) {
            const std::string base = KX::formatString("level_%c_%i_%i_lua", name.mType, name.mEpisode, name.mLevel);
            if (!present.count(base))
                problems.push_back("the relax variant \"" + script + "\" has no level");
            continue;
        }
        levels[name.mType][name.mEpisode].insert(name.mLevel);
    }
    auto expect = [&](char type, const std::vector<int>& counts) {
        // Creates an empty entry when the game has no levels at all, and then each of its episodes
        // is reported below.
        const auto& episodes = levels[type];
        for (const auto& [episode, numbers] : episodes)
            if (episode < 1 || episode > int(counts.size()))
                problems.push_back(KX::formatString("there is a level in episode %i of game '%c', which has %i", episode,
                                                    type, int(counts.size())));
        for (size_t e = 0; e < counts.size(); ++e) {
            const auto found = episodes.find(int(e) + 1);
            std::set<int> wanted;
            for (int l = 1; l <= counts[e]; ++l)
                wanted.insert(l);
            // Comparing whole sets finds missing and surplus levels alike: for a count of 7, both
            // 1 to 6 and 1 to 8 fail.
            if (found == episodes.end() || found->second != wanted)
                problems.push_back(KX::formatString("episode %i of game '%c' does not hold levels 1 to %i", int(e) + 1,
                                                    type, counts[e]));
        }
    };
    expect('c', std::vector<int>(std::begin(CAMPAIGN_EPISODES), std::end(CAMPAIGN_EPISODES)));
    expect('p', std::vector<int>(PUZZLE_EPISODES, PUZZLE_LEVELS));
    const std::set<int>& unlimited = levels['u'][1];
    const int count = int(unlimited.size());
    // Distinct numbers from 1 up have no gap when the largest equals their count: 1, 2 and 4 are
    // three numbers but end in 4. The empty set is caught first, as rbegin may not be read there.
    if (count == 0 || *unlimited.rbegin() != count)
        problems.push_back("the unlimited game does not hold levels 1 to n");
    // The lookup of episode 1 above has already created its entry, so the size is at least 1 and a
    // larger one means another episode.
    if (levels['u'].size() != 1)
        problems.push_back("the unlimited game has episodes other than 1");
    return problems;
}

std::vector<std::string> LevelValidator::listedLevels()
{
    std::vector<std::string> out;
    if (!KX::FileSystem::instance)
        return out;
    for (const auto& [package, names] : KX::FileSystem::instance->packages())
        for (const auto& [name, file] : names)
            if (name.rfind("level_", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, "_lua") == 0)
                out.push_back(name);
    // A name can stand in several packages, and unique drops only neighbouring duplicates, so the
    // sort has to come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
