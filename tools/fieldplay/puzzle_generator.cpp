/*
 * Builds logic levels by trial: an attempt lays out a board in memory, puts it into the player's
 * live field, and counts only if the solver clears it there. One random state per attempt passes
 * by reference through filling, decorating and the random playouts, so adding, dropping or
 * reordering a draw changes the boards a seed gives. The template level must be loaded first,
 * since it sets the grid size that the board code works with. Boards are indexed by column + row *
 * width, with row 1 at the top, the height as the bottom row, and row 0 left empty.
 */
#include "fieldplay/puzzle_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "field/behavior.h"
#include "field/chip_prototype.h"
#include "field/chip_selector.h"
#include "field/game_field.h"

namespace {

// SplitMix64: the same boards from the same seed with any standard library.
std::uint64_t next(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Gives 0 to n - 1. For n of zero or less it gives 0 and draws nothing, so the state does not move
// on.
int below(std::uint64_t& state, int n)
{
    return n <= 0 ? 0 : int(next(state) % std::uint64_t(n));
}

// The keys parse() accepts as counts. fill() and decorate() look the counts up by the same
// spelling, so a new decoration needs an entry here as well as code there, or its plan line is
// refused as unknown.
const char* const DECORATIONS[] = {"layers", "glass", "ice", "ice2", "ice3", "chains", "chains2",
                                   "walls", "walls2", "metal", "bombs", "crosses", "jewels"};

// A run of cells of one column, from the one that stops falls (its floor) up.
struct Segment {
    int mColumn = 0;
    int mBottom = 0; // row of the floor cell
    // The item count stays within this, and item k lies in row mBottom - k.
    int mCapacity = 0;
    std::vector<std::string> mItems; // prototypes, floor first
};

} // namespace

// Words are split at white space, so a value cannot hold a blank. The plan is reset first; when
// false comes back, error says why and out may be partly filled.
bool PuzzlePlan::parse(const std::string& line, PuzzlePlan& out, std::string& error)
{
    out = PuzzlePlan();
    out.mLine = line;
    std::istringstream words(line);
    if (!(words >> out.mName)) {
        error = "no name";
        return false;
    }
    // A flag rather than a test of the seed's value, because 0 is a seed a plan may give.
    bool seeded = false;
    for (std::string word; words >> word;) {
        const size_t equals = word.find('=');
        if (equals == std::string::npos) {
            error = "\"" + word + "\" is not key=value";
            return false;
        }
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        if (key == "seed") {
            out.mSeed = std::strtoull(value.c_str(), nullptr, 10);
            seeded = true;
        } else if (key == "shape") {
            const size_t colon = value.find(':');
            out.mShape = value.substr(0, colon);
            // "twin:4x5x1" reads three numbers; "rect:5x4" reads two, which is enough, and leaves
            // the gap at 0. Without a colon the first test settles it, so the scan never starts
            // from a bad offset.
            if (colon == std::string::npos ||
                std::sscanf(value.c_str() + colon + 1, "%dx%dx%d", &out.mWidth, &out.mHeight, &out.mGap) < 2) {
                error = "shape is NAME:WIDTHxHEIGHT[xGAP]";
                return false;
            }
            static const std::set<std::string> shapes = {"rect", "pyramid", "funnel", "steps", "twin"};
            if (!shapes.count(out.mShape)) {
                error = "unknown shape \"" + out.mShape + "\"";
                return false;
            }
        } else if (key == "colours") {
            out.mColours = value;
        } else if (key == "target") {
            out.mTarget = std::strtof(value.c_str(), nullptr);
        } else if (key == "tries") {
            out.mTries = std::atoi(value.c_str());
        } else if (std::find(std::begin(DECORATIONS), std::end(DECORATIONS), key) != std::end(DECORATIONS)) {
            out.mCounts[key] = std::atoi(value.c_str());
        } else {
            error = "unknown key \"" + key + "\"";
            return false;
        }
    }
    if (!seeded) {
        error = "no seed";
        return false;
    }
    return true;
}

PuzzleGenerator::PuzzleGenerator(FieldPlayer& player, const std::string& templateLevel)
    : mPlayer(player), mTemplate(templateLevel)
{
}

// Works on segments, which are stacks without gaps, and copies them to the board only at the end.
// False means this run of draws could not fill the shape exactly; the board is then incomplete,
// and the caller may call again with the same state, which has moved on.
bool PuzzleGenerator::fill(const PuzzlePlan& plan, std::uint64_t& rng, Board& board) const
{
    const int W = mWidth;
    const int H = mHeight;
    auto at = [W](int column, int row) { return size_t(column) + size_t(row) * size_t(W); };
    board.mSolidity.assign(size_t(W) * size_t(H + 1), 0);
    board.mPrototypes.assign(board.mSolidity.size(), "");

    // The shape, standing on the bottom row in the middle of the grid.
    auto open = [&](int column, int row) {
        const int up = H - row; // 0 for the bottom row
        const int w = plan.mWidth;
        const int h = plan.mHeight;
        if (up >= h)
            return false;
        if (plan.mShape == "twin") {
            // In a grid 10 wide, two blocks of width 4 with a gap of 1 start at (10 - 8 - 1) / 2 =
            // 0, so they cover columns 0 to 3 and 5 to 8.
            const int left = (W - 2 * w - plan.mGap) / 2;
            return (column >= left && column < left + w) ||
                   (column >= left + w + plan.mGap && column < left + 2 * w + plan.mGap);
        }
        // With a width of 5 and a height of 3, a pyramid's rows are 5, 3 and 1 wide from the
        // bottom up, and a funnel's are 1, 3 and 5. A span that falls to zero or below opens
        // nothing in that row.
        int span = w;
        if (plan.mShape == "pyramid")
            span = w - 2 * up;
        else if (plan.mShape == "funnel")
            span = w - 2 * (h - 1 - up);
        const int left = (W - w) / 2;
        // The column's height is rounded up, so even the first step has a cell: 5 wide and 4 high
        // gives heights 1, 2, 3, 4 and 4.
        if (plan.mShape == "steps")
            return column >= left && column < left + w && up < (h * (column - left + 1) + w - 1) / w;
        const int inset = (w - span) / 2;
        return span > 0 && column >= left + inset && column < left + inset + span;
    };
    for (int row = 1; row <= H; ++row)
        for (int column = 0; column < W; ++column)
            board.mSolidity[at(column, row)] = open(column, row) ? 1 : 0;

    // Walls stand where they are put; the chips fill what is left around them.
    std::vector<size_t> cells;
    for (size_t i = 0; i < board.mSolidity.size(); ++i)
        if (board.mSolidity[i] > 0)
            cells.push_back(i);
    auto count = [&](const char* key) {
        const auto found = plan.mCounts.find(key);
        return found == plan.mCounts.end() ? 0 : found->second;
    };
    for (const char* key : {"walls", "walls2"}) {
        for (int k = 0; k < count(key) && !cells.empty(); ++k) {
            const size_t pick = size_t(below(rng, int(cells.size())));
            board.mPrototypes[cells[pick]] = std::string(key) == "walls" ? "WallCentral" : "DoubleWall";
            // Taking the cell off the list keeps a second wall from landing on it, and the loop
            // ends when no cell is left.
            cells.erase(cells.begin() + std::ptrdiff_t(pick));
        }
    }

    std::vector<Segment> segments;
    for (int column = 0; column < W; ++column) {
        for (int row = H; row >= 1; --row) {
            const bool free = board.mSolidity[at(column, row)] > 0 && board.mPrototypes[at(column, row)].empty();
            // A floor is a free cell with the grid's edge, a closed cell or a wall beneath it. In
            // a column open over rows 1 to 5 with a wall in row 3, segments start at rows 5 and 2,
            // each with room for two.
            const bool startsHere = free && (row == H || board.mSolidity[at(column, row + 1)] <= 0 ||
                                             !board.mPrototypes[at(column, row + 1)].empty());
            if (!startsHere)
                continue;
            Segment segment;
            segment.mColumn = column;
            segment.mBottom = row;
            for (int r = row; r >= 1 && board.mSolidity[at(column, r)] > 0 && board.mPrototypes[at(column, r)].empty();
                 --r)
                ++segment.mCapacity;
            segments.push_back(segment);
        }
    }
    // Finds the segment whose room covers the cell, filled or not; null for walls, closed cells
    // and columns outside the grid. The pointers stay good because the list of segments no longer
    // changes size.
    auto segmentAt = [&](int column, int row) -> Segment* {
        for (Segment& s : segments)
            if (s.mColumn == column && row <= s.mBottom && row > s.mBottom - s.mCapacity)
                return &s;
        return nullptr;
    };
    int capacity = 0;
    for (const Segment& s : segments)
        capacity += s.mCapacity;
    // Singles that fall with the rest: metal and jewels, put in as the board fills.
    std::vector<std::string> singles;
    for (int k = 0; k < count("metal"); ++k)
        singles.push_back("Metal");
    // Singles are taken from the back, so the jewels go in before the metal.
    for (int k = 0; k < count("jewels"); ++k)
        singles.push_back("LevelGoal");

    int filled = 0;
    int failures = 0;
    while (filled < capacity) {
        // Counts tries in a row that placed nothing. Groups bring three or four chips, so some
        // remainders can never be filled: with no singles, a capacity of 5 leaves 2 cells after a
        // group of three, and this limit ends the loop.
        if (++failures > 400)
            return false;
        // While singles remain, about one try in four places one. The random draw is skipped once
        // they are used up.
        if (!singles.empty() && below(rng, 4) == 0) {
            Segment& s = segments[size_t(below(rng, int(segments.size())))];
            if (int(s.mItems.size()) >= s.mCapacity)
                continue;
            // Any height from the floor to just above the top item will do; items above the chosen
            // place move up by one.
            s.mItems.insert(s.mItems.begin() + below(rng, int(s.mItems.size()) + 1), singles.back());
            singles.pop_back();
            ++filled;
            failures = 0;
            continue;
        }
        // Where the group goes: (segment, index) pairs, each index within what the segment holds.
        std::vector<std::pair<Segment*, int>> slots;
        // Of ten kinds, five are rows, three are stacks and two are corners. The size of four,
        // drawn one time in four, applies to rows and stacks; a corner has three chips.
        const int kind = below(rng, 10);
        const int size = below(rng, 4) == 0 ? 4 : 3;
        // An index equal to the item count means on top of the stack. A higher one would leave a
        // hole below the chip, so it is refused.
        auto fits = [&](Segment* s, int index, int more) {
            return s && index >= 0 && index <= int(s->mItems.size()) && int(s->mItems.size()) + more <= s->mCapacity;
        };
        if (kind < 5) {
            // A row of chips side by side.
            const int row = H - below(rng, plan.mHeight);
            // Where the grid is narrower than the group this gives 0, and the group then fails at
            // the first column without a segment.
            const int first = below(rng, W - size + 1);
            for (int column = first; column < first + size; ++column) {
                Segment* s = segmentAt(column, row);
                if (!s || !fits(s, s->mBottom - row, 1))
                    break;
                slots.push_back({s, s->mBottom - row});
            }
            // A row counts only when all its columns took a chip; a partial one is dropped before
            // anything has been inserted.
            if (int(slots.size()) != size)
                continue;
        } else if (kind < 8) {
            // A stack in one column.
            Segment* s = &segments[size_t(below(rng, int(segments.size())))];
            const int index = below(rng, int(s->mItems.size()) + 1);
            if (!fits(s, index, size))
                continue;
            // The same index repeated makes a stack, since each insertion there lifts the chip put
            // in before it.
            slots.assign(size_t(size), {s, index});
        } else {
            // Two stacked and one beside the lower of them.
            Segment* s = &segments[size_t(below(rng, int(segments.size())))];
            const int index = below(rng, int(s->mItems.size()) + 1);
            const int row = s->mBottom - index;
            Segment* side = segmentAt(s->mColumn + (below(rng, 2) ? 1 : -1), row);
            if (!fits(s, index, 2) || !side || !fits(side, side->mBottom - row, 1))
                continue;
            // The two equal slots end up at index and index + 1 of one segment, and the third lies
            // level with the first.
            slots = {{s, index}, {s, index}, {side, side->mBottom - row}};
        }
        // A colour none of the chips around the slots has, where there is one, so that groups
        // stay apart and the board takes thought.
        std::set<char> around;
        // The colour letter of a plain chip, or 0 for metal, jewels, walls and empty places. The 0
        // matches no colour letter, so those put no limit on the choice.
        auto colourAt = [&](int column, int row) -> char {
            const Segment* s = segmentAt(column, row);
            const int index = s ? s->mBottom - row : -1;
            if (!s || index < 0 || index >= int(s->mItems.size()))
                return 0;
            const std::string& item = s->mItems[size_t(index)];
            return item.rfind("Simple_", 0) == 0 ? item.back() : char(0);
        };
        for (const auto& [s, index] : slots) {
            const int row = s->mBottom - index;
            // The chip now in the slot counts as well: the insertion lifts it, and it comes to
            // rest right on top of the new ones.
            around.insert({colourAt(s->mColumn, row), colourAt(s->mColumn, row + 1), colourAt(s->mColumn - 1, row),
                           colourAt(s->mColumn + 1, row)});
        }
        // With colours "RGB" and a red chip nearby, the choice is between G and B. If all three
        // are nearby, the full set is used again, so a group can then touch its own colour.
        std::string choices;
        for (const char c : plan.mColours)
            if (!around.count(c))
                choices += c;
        if (choices.empty())
            choices = plan.mColours;
        const std::string chip = std::string("Simple_") + choices[size_t(below(rng, int(choices.size())))];
        // Inserting lifts what lies above, the reverse of the fall after a group is taken out.
        for (const auto& [s, index] : slots)
            s->mItems.insert(s->mItems.begin() + index, chip);
        filled += int(slots.size());
        failures = 0;
    }
    // The board filled up before every single found a place, so it lacks pieces the plan asks for.
    if (!singles.empty())
        return false;
    for (const Segment& s : segments)
        for (size_t k = 0; k < s.mItems.size(); ++k)
            board.mPrototypes[at(s.mColumn, s.mBottom - int(k))] = s.mItems[k];
    return true;
}

// Changes a filled board in place without moving a chip. Counts are upper limits: when no suitable
// cell is left, the rest are dropped.
void PuzzleGenerator::decorate(const PuzzlePlan& plan, std::uint64_t& rng, Board& board) const
{
    auto plainCells = [&] {
        std::vector<size_t> out;
        for (size_t i = 0; i < board.mPrototypes.size(); ++i)
            if (board.mPrototypes[i].rfind("Simple_", 0) == 0)
                out.push_back(i);
        return out;
    };
    auto count = [&](const char* key) {
        const auto found = plan.mCounts.find(key);
        return found == plan.mCounts.end() ? 0 : found->second;
    };
    // Chips of a colour become another kind of that colour.
    const std::pair<const char*, const char*> kinds[] = {
        {"ice", "IceSingle_"},   {"ice2", "IceMedium_"},    {"ice3", "IceDouble_"}, {"chains", "ChainSingle_"},
        {"chains2", "ChainDouble_"}, {"bombs", "Bomb_"}, {"crosses", "Cross_"}};
    for (const auto& [key, base] : kinds) {
        for (int k = 0; k < count(key); ++k) {
            // Listed afresh each time, because a changed chip no longer starts with "Simple_". So
            // no chip is changed twice.
            std::vector<size_t> cells = plainCells();
            if (cells.empty())
                break;
            const size_t cell = cells[size_t(below(rng, int(cells.size())))];
            // Skips the 7 characters of "Simple_" and keeps the colour: "Simple_R" becomes
            // "IceSingle_R".
            board.mPrototypes[cell] = base + board.mPrototypes[cell].substr(7);
        }
    }
    for (const char* key : {"layers", "glass"}) {
        std::vector<size_t> cells;
        // Only cells still at 1 are taken, so a cell gets layers or glass but not both. What
        // stands on the cell is not looked at, so one with a wall can be picked too.
        for (size_t i = 0; i < board.mSolidity.size(); ++i)
            if (board.mSolidity[i] == 1)
                cells.push_back(i);
        for (int k = 0; k < count(key) && !cells.empty(); ++k) {
            const size_t pick = size_t(below(rng, int(cells.size())));
            board.mSolidity[cells[pick]] = std::string(key) == "layers" ? 2 : 3;
            cells.erase(cells.begin() + std::ptrdiff_t(pick));
        }
    }
}

// Goes through a snapshot, so a new board enters the field by the same path the solver uses to
// return to one. The board must have as many cells as the field, and its prototype names must be
// known to the chip manager.
void PuzzleGenerator::place(const Board& board)
{
    GameField& field = mPlayer.field();
    FieldSnapshot snapshot;
    snapshot.mSolidity = board.mSolidity;
    snapshot.mSlideToggles.assign(board.mSolidity.size(), false);
    const auto& prototypes = field.mChipManager->mPrototypes;
    for (size_t i = 0; i < board.mPrototypes.size(); ++i) {
        if (board.mPrototypes[i].empty())
            continue;
        const ChipPrototype& prototype = *prototypes.at(board.mPrototypes[i]);
        SavedChip chip;
        // The middle of the cell: in a grid 8 wide, index 17 is column 1 of row 2, so the chip
        // sits at 1.5, 2.5.
        chip.mPosition = {float(i % size_t(mWidth)) + 0.5f, float(i / size_t(mWidth)) + 0.5f};
        chip.mTarget = chip.mPosition;
        chip.mFallSpeed = field.mChipManager->mChipStartSpeed;
        chip.mColorGroup = std::uint8_t(prototype.mColorGroup);
        chip.mSelectorTypeId = prototype.mSelector ? prototype.mSelector->typeId() : 0;
        chip.mPoints = std::int32_t(prototype.mGamePoints);
        for (const Behavior& behavior : prototype.mBehaviors)
            chip.mBehaviors.push_back(behavior.mType);
        snapshot.mChips.push_back(chip);
    }
    // Must be set before restoring, because restore() marks the chips' behaviours as goals only on
    // a logic level.
    field.mIsLogicLevel = true;
    snapshot.restore(field);
    // Restoring wrote the snapshot's zero goal counts into the field, so the goal is worked out
    // afterwards.
    field.computeGoal();
}

// Plays the board from the start with random groups and gives the share cleared: 12 wins in 40 is
// 0.3. The number of playouts must be above zero, as it is the divisor. The field is left as the
// last playout ended.
float PuzzleGenerator::randomWins(const FieldSnapshot& start, std::uint64_t& rng, int playouts)
{
    GameField& field = mPlayer.field();
    int won = 0;
    for (int k = 0; k < playouts; ++k) {
        start.restore(field);
        field.computeGoal();
        // The limit bounds a playout even if clicks are refused, since a refused click still uses
        // up a step.
        for (int step = 0; step < 200 && !field.isLevelComplete(); ++step) {
            const std::vector<Click> choices = PuzzleSolver::groups(field);
            if (choices.empty())
                break;
            PuzzleSolver::clickAndSettle(field, mPlayer, choices[size_t(below(rng, int(choices.size())))]);
        }
        won += field.isLevelComplete() ? 1 : 0;
    }
    return float(won) / float(playouts);
}

std::string PuzzleGenerator::describe(const PuzzlePlan& plan, const Board& board, int clicks) const
{
    static const std::map<std::string, char> FIXED = {{"WallCentral", 'w'}, {"DoubleWall", 'W'}, {"Metal", 'm'},
                                                      {"LevelGoal", 'J'}};
    std::map<std::string, char> legend;
    // Leaves out 'w' and 'm', which stand for fixed prototypes, so a legend letter is not mistaken
    // for one of those.
    const std::string spare = "adefgklnopqrsuvxz";
    std::ostringstream out;
    std::ostringstream legendLines;
    auto code = [&](const std::string& prototype) {
        if (prototype.empty())
            return '.';
        if (prototype.rfind("Simple_", 0) == 0)
            return prototype.back();
        if (const auto fixed = FIXED.find(prototype); fixed != FIXED.end())
            return fixed->second;
        const auto found = legend.find(prototype);
        if (found != legend.end())
            return found->second;
        const char letter = spare[legend.size() % spare.size()];
        legend[prototype] = letter;
        // Legend lines appear as prototypes are first met, so the chip rows have to be built
        // before the header is written.
        legendLines << "legend " << letter << ' ' << prototype << '\n';
        return letter;
    };
    std::vector<std::string> cells;
    std::vector<std::string> chips;
    for (int row = 1; row <= mHeight; ++row) {
        std::string cellRow;
        std::string chipRow;
        for (int column = 0; column < mWidth; ++column) {
            const size_t i = size_t(column) + size_t(row) * size_t(mWidth);
            const int s = board.mSolidity[i];
            // Solidity 2 and 3, set for layers and glass, come out as their digits.
            cellRow += s == 0 ? '.' : s < 0 ? '#' : s == 1 ? 'o' : char('0' + s);
            chipRow += code(board.mPrototypes[i]);
        }
        cells.push_back(cellRow);
        chips.push_back(chipRow);
    }
    // Time to think: a quarter of a minute for each click the solution needs, at least two
    // minutes.
    const int time = std::max(120, int(std::ceil(float(clicks) * 15.0f / 10.0f)) * 10);
    out << "-- Made by levelsolve from its plan in puzzles.plan: " << plan.mLine << "\n";
    out << "time " << time << "\nlogic\ncolours";
    for (const char colour : plan.mColours)
        out << ' ' << colour;
    out << '\n' << legendLines.str() << "cells\n";
    for (const std::string& row : cells)
        out << row << '\n';
    out << "chips\n";
    for (const std::string& row : chips)
        out << row << '\n';
    return out.str();
}

// Runs every attempt even after a good match. If no board is solved, mMade stays false and the
// other results keep their defaults. The node budget applies to each board, not to the whole run.
PuzzleGenerator::Result PuzzleGenerator::make(const PuzzlePlan& plan, int nodeBudget)
{
    mPlayer.load(mTemplate);
    GameField& field = mPlayer.field();
    mWidth = field.mGridWidth;
    mHeight = field.mGridHeight;
    Result best;
    // Further off than any share can be from a target between 0 and 1, so the first solved board
    // is taken.
    float bestDistance = 2.0f;
    PuzzleSolver solver(mPlayer);
    for (int attempt = 0; attempt < plan.mTries; ++attempt) {
        // Each attempt has its own starting state, so its board does not depend on how many
        // numbers earlier attempts drew.
        std::uint64_t rng = plan.mSeed * 1000003ull + std::uint64_t(attempt);
        Board board;
        bool filled = false;
        // The state carries on from one refill to the next; starting it again would only repeat
        // the same failure.
        for (int refill = 0; refill < 50 && !filled; ++refill)
            filled = fill(plan, rng, board);
        if (!filled)
            continue;
        decorate(plan, rng, board);
        place(board);
        // A cheap test that saves a full search on boards that cannot be cleared.
        if (PuzzleSolver::hopeless(field))
            continue;
        // Taken before the solver runs, because the search leaves the field changed and the
        // playouts need the untouched board.
        const FieldSnapshot start = FieldSnapshot::take(field);
        const PuzzleSolver::Result solved = solver.solveField(nodeBudget);
        if (!solved.mSolved)
            continue;
        ++best.mTriesSolved;
        const float wins = randomWins(start, rng, 40);
        const float distance = std::fabs(wins - plan.mTarget);
        // On a tie the earlier board stays, which keeps the result the same from run to run.
        if (distance < bestDistance) {
            bestDistance = distance;
            best.mMade = true;
            best.mRandomWins = wins;
            best.mSolution = solved.mClicks;
            best.mDescription = describe(plan, board, int(solved.mClicks.size()));
        }
    }
    return best;
}
