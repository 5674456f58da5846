/*
 * Turns the text description of a level into a Lua script. The parser goes line by line: header
 * lines pass through one shared routine, map rows are taken raw, and lines for the relax variant
 * are kept back until the level is complete. That variant starts as a copy of the level and then
 * has its own lines applied. The script writer does no checking of its own, so it needs a level
 * that has passed the parser with the same width and height.
 */
#include "levelgen/level_description.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>

namespace levelgen {

namespace {

std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Only the right end is trimmed: leading blanks of a map row count as cells.
std::string trimRight(const std::string& line)
{
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
        --end;
    return line.substr(0, end);
}

bool isNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole word must be consumed: "90" passes, "90s" does not.
    return !text.empty() && end && *end == '\0';
}

bool knownColour(char c)
{
    return c == 'R' || c == 'G' || c == 'B' || c == 'Y' || c == 'M';
}

// FNV-1a: a colour for each '*' of a map that stays put when other cells change.
std::uint32_t hashOf(const std::string& text)
{
    // Unsigned arithmetic wraps at 32 bits, and the cast to a byte keeps the result the same
    // whether char is signed or not.
    std::uint32_t h = 2166136261u;
    for (const char c : text) {
        h ^= std::uint8_t(c);
        h *= 16777619u;
    }
    return h;
}

std::string formatNumber(double value)
{
    // Default stream formatting keeps six significant digits and no trailing zeros: 90 gives "90",
    // 92.5 gives "92.5".
    std::ostringstream out;
    out << value;
    return out.str();
}

// Applies one header line ("time 90", "legend a IceSingle_R") to a level. The keys in
// "replaced" start afresh on their first line rather than adding to what they had.
bool applyHeader(const std::vector<std::string>& w, LevelDescription& level, std::set<std::string>* replaced,
                 std::string& error)
{
    const std::string& key = w[0];
    // True just once for each key while relax lines are applied; with no set given it is false, so
    // the level's own lines add up. With "colours R G B" in the level, "relax colours R" and
    // "relax colours Y" leave "RY".
    auto firstOf = [&](const std::string& name) { return replaced && replaced->insert(name).second; };
    double number = 0.0;
    if (key == "time") {
        if (w.size() != 2 || !isNumber(w[1], number) || number < 0.0) {
            error = "\"time\" takes the seconds the level allows";
            return false;
        }
        level.mTime = float(number);
    } else if (key == "logic") {
        if (w.size() != 1) {
            error = "\"logic\" takes nothing";
            return false;
        }
        level.mLogic = true;
    } else if (key == "colours") {
        if (firstOf(key))
            level.mColours.clear();
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i].size() != 1 || !knownColour(w[i][0])) {
                error = "unknown colour \"" + w[i] + "\" (R, G, B, Y or M)";
                return false;
            }
            level.mColours += w[i];
        }
    } else if (key == "available") {
        if (firstOf(key))
            level.mAvailable.clear();
        level.mAvailable.insert(level.mAvailable.end(), w.begin() + 1, w.end());
    } else if (key == "legend") {
        if (w.size() < 3 || w.size() > 4 || w[1].size() != 1 || (w.size() == 4 && !isNumber(w[3], number))) {
            error = "\"legend\" takes a code, a prototype name and optionally a radius";
            return false;
        }
        // A later line for the same code wins, over the defaults too. Codes '.' and '_' are
        // handled before the legend is looked up, so an entry for them has no effect.
        level.mLegend[w[1][0]] = ChipCode{w[2], w.size() == 4 ? int(number) : 0};
    } else if (key == "wall") {
        double x = 0.0;
        double y = 0.0;
        if (w.size() != 5 || !isNumber(w[3], x) || !isNumber(w[4], y)) {
            error = "\"wall\" takes an image, its package and the pixel position x y";
            return false;
        }
        if (firstOf(key))
            level.mWalls.clear();
        // Positions are cut to whole pixels towards zero: 10.7 becomes 10.
        level.mWalls.push_back({w[1], w[2], int(x), int(y)});
    } else {
        error = "unknown line \"" + key + "\"";
        return false;
    }
    return true;
}

// Writes a quoted Lua string; a quote or backslash inside gets a backslash before it so that it
// does not end the string or start an escape.
void appendString(std::ostringstream& out, const std::string& text)
{
    out << '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out << '\\';
        out << c;
    }
    out << '"';
}

} // namespace

const std::map<char, ChipCode>& defaultLegend()
{
    // Built once and shared; parseLevel copies it, so a level's own legend lines do not alter it.
    // Entries with no number have radius 0.
    static const std::map<char, ChipCode> legend = {
        {'R', {"Simple_R"}},        {'G', {"Simple_G"}},         {'B', {"Simple_B"}},
        {'Y', {"Simple_Y"}},        {'M', {"Simple_M"}},         {'i', {"IceSingle_*"}},
        {'I', {"IceMedium_*"}},     {'D', {"IceDouble_*"}},      {'c', {"ChainSingle_*"}},
        {'C', {"ChainDouble_*"}},   {'h', {"ChainSingleType2_*"}}, {'w', {"WallCentral"}},
        {'W', {"DoubleWall"}},      {'q', {"ColoredWall_*"}},    {'[', {"WallTopLeft"}},
        {']', {"WallTopRight"}},    {'{', {"WallBottomLeft"}},   {'}', {"WallBottomRight"}},
        {'m', {"Metal"}},           {'T', {"Torch", 5}},         {'f', {"FakeTorch"}},
        {'Z', {"FreezingSource", 2}}, {'J', {"LevelGoal"}},       {'S', {"FieldSolidity"}},
        {'b', {"Bomb_*"}},          {'B', {"BigBomb_*"}},        {'x', {"Cross_*"}},
        {'t', {"Time_*"}},          {'g', {"GroupDestroyer_*"}},
    };
    return legend;
}

bool parseLevel(const std::string& name, const std::string& text, int width, int height, ParsedLevel& out,
                std::string& error)
{
    out = ParsedLevel();
    LevelDescription& level = out.mLevel;
    level.mName = name;
    level.mLegend = defaultLegend();
    // Relax lines wait here because the variant copies the finished level, including header lines
    // and maps that come after them.
    std::vector<std::vector<std::string>> relaxLines;
    std::vector<int> relaxLineNumbers;

    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(trimRight(line));
    }
    bool timeGiven = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i) + 1;
        // Returns false so that a caller can report and leave in one statement. The text is put
        // together before error is assigned, so passing error itself as the message works.
        auto fail = [&](const std::string& message) {
            error = "line " + std::to_string(lineNumber) + ": " + message;
            return false;
        };
        const std::string& line = lines[i];
        if (line.empty() || line.rfind("--", 0) == 0)
            continue;
        const std::vector<std::string> w = words(line);
        if (w.empty())
            continue;
        if (w[0] == "cells" || w[0] == "chips") {
            if (w.size() != 1)
                return fail("\"" + w[0] + "\" stands alone; its rows follow");
            std::vector<std::string>& rows = w[0] == "cells" ? level.mCells : level.mChips;
            if (!rows.empty())
                return fail("the map \"" + w[0] + "\" is given twice");
            for (int row = 0; row < height; ++row) {
                if (i + 1 >= lines.size())
                    return fail("the map \"" + w[0] + "\" has fewer than " + std::to_string(height) + " rows");
                // Takes rows straight from the lines, so blank lines and lines starting with "--"
                // count as rows here. Moving i on also keeps the outer loop from reading them as
                // header lines.
                const std::string& cells = lines[++i];
                if (int(cells.size()) != width) {
                    // Names the row's own line, whereas fail would name the line that opened the
                    // map.
                    error = "line " + std::to_string(i + 1) + ": a row of \"" + w[0] + "\" has " +
                            std::to_string(cells.size()) + " cells, not " + std::to_string(width);
                    return false;
                }
                rows.push_back(cells);
            }
            continue;
        }
        if (w[0] == "relax") {
            // Refusing these words means the level and its variant have the same maps and the same
            // logic flag.
            if (w.size() < 2 || w[1] == "relax" || w[1] == "cells" || w[1] == "chips" || w[1] == "logic")
                return fail("\"relax\" is followed by a line of the header that the relax variant changes");
            relaxLines.emplace_back(w.begin() + 1, w.end());
            relaxLineNumbers.push_back(lineNumber);
            continue;
        }
        timeGiven = timeGiven || w[0] == "time";
        if (!applyHeader(w, level, nullptr, error))
            return fail(error);
    }
    if (!timeGiven) {
        error = "no \"time\" line";
        return false;
    }
    if (level.mCells.empty()) {
        error = "no \"cells\" map";
        return false;
    }
    // Without a chips map each cell gets '.', which the writer turns into a random chip or
    // nothing.
    if (level.mChips.empty())
        level.mChips.assign(size_t(height), std::string(size_t(width), '.'));

    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const char cell = level.mCells[size_t(row)][size_t(column)];
            if (cell != '.' && cell != '#' && cell != 'o' && !(cell >= '1' && cell <= '9')) {
                error = std::string("cells: unknown cell '") + cell + "' in row " + std::to_string(row + 1);
                return false;
            }
        }
    }

    // Copied once the level is complete, so the variant inherits whatever its lines do not
    // mention.
    out.mRelax = level;
    std::set<std::string> replaced;
    for (size_t k = 0; k < relaxLines.size(); ++k) {
        if (!applyHeader(relaxLines[k], out.mRelax, &replaced, error)) {
            error = "line " + std::to_string(relaxLineNumbers[k]) + ": " + error;
            return false;
        }
    }
    out.mHasRelax = !relaxLines.empty();

    // The variant is checked as well, since its legend and colours may have changed: a bare "relax
    // colours" empties them. The writer needs both results: it looks codes up with at() and takes
    // a remainder by the number of colours.
    for (const LevelDescription* variant : {&out.mLevel, &out.mRelax}) {
        for (int row = 0; row < height; ++row) {
            for (int column = 0; column < width; ++column) {
                const char code = variant->mChips[size_t(row)][size_t(column)];
                if (code == '.' || code == '_' || variant->mLegend.count(code))
                    continue;
                error = std::string("chips: the code '") + code + "' in row " + std::to_string(row + 1) +
                        " has no legend";
                return false;
            }
        }
        if (variant->mColours.empty()) {
            error = "no \"colours\" line";
            return false;
        }
    }
    return true;
}

std::string writeLevelScript(const LevelDescription& level, int width, int height)
{
    std::ostringstream out;
    out << "-- Made by levelgen from levels/" << level.mName << ".level; change that file, not this one.\n";
    out << "GameField = {\n";
    out << "    LevelTime = " << formatNumber(level.mTime) << ",\n";
    out << "    IsLogicLevel = " << (level.mLogic ? 1 : 0) << ",\n";
    out << "    Grid = {\n        Cells = {\n";
    // Rows are numbered from 1 in the script, columns from 0.
    for (int row = 1; row <= height; ++row) {
        for (int column = 0; column < width; ++column) {
            const char cell = level.mCells[size_t(row - 1)][size_t(column)];
            // '.' gives 0, '#' -1, 'o' 1 and a digit its value, so '3' gives 3. Cells of solidity
            // 1 are left out of the script.
            const int solidity = cell == '.' ? 0 : cell == '#' ? -1 : cell == 'o' ? 1 : cell - '0';
            if (solidity != 1)
                out << "            { PosX = " << column << ", PosY = " << row << ", Solidity = " << solidity << " },\n";
        }
    }
    out << "        },\n    },\n";

    out << "    AvailableChips = {";
    // The plain colours come first, in the order given, then the further names: "RG" yields
    // Simple_R and Simple_G.
    std::vector<std::string> available;
    for (const char colour : level.mColours)
        available.push_back(std::string("Simple_") + colour);
    available.insert(available.end(), level.mAvailable.begin(), level.mAvailable.end());
    for (size_t i = 0; i < available.size(); ++i) {
        out << (i == 0 ? " " : ", ");
        appendString(out, available[i]);
    }
    out << " },\n";

    out << "    Chips = {\n";
    for (int row = 1; row <= height; ++row) {
        for (int column = 0; column < width; ++column) {
            const char code = level.mChips[size_t(row - 1)][size_t(column)];
            const char cell = level.mCells[size_t(row - 1)][size_t(column)];
            std::string type;
            int radius = 0;
            // A '.' asks for a random chip, but gives nothing in a logic level or on a '.' or '#'
            // cell. A '_' leaves the place without a chip in any level.
            if (code == '.') {
                if (level.mLogic || cell == '.' || cell == '#')
                    continue;
                type = "Random";
            } else if (code == '_') {
                continue;
            } else {
                const ChipCode& chip = level.mLegend.at(code);
                type = chip.mType;
                radius = chip.mRadius;
                const size_t star = type.find('*');
                if (star != std::string::npos) {
                    // The colour depends on the level name, the place and the colours on offer, so
                    // editing one cell leaves the others as they were. For column 4, row 2 of
                    // c_1_1 the key is "c_1_1:4:2"; with colours "RGB", a hash leaving remainder 1
                    // turns "IceSingle_*" into "IceSingle_G".
                    const std::string key =
                        level.mName + ":" + std::to_string(column) + ":" + std::to_string(row);
                    type[star] = level.mColours[hashOf(key) % level.mColours.size()];
                }
            }
            out << "        { Type = ";
            appendString(out, type);
            out << ", PosX = " << column << ", PosY = " << row;
            if (radius > 0)
                out << ", Radius = " << radius;
            out << " },\n";
        }
    }
    out << "    },\n";

    out << "    WallImages = {";
    for (const WallImageEntry& wall : level.mWalls) {
        out << "\n        { imagename = ";
        appendString(out, wall.mImage);
        out << ", package = ";
        appendString(out, wall.mPackage);
        out << ", posx = " << wall.mX << ", posy = " << wall.mY << " },";
    }
    out << (level.mWalls.empty() ? "},\n" : "\n    },\n");
    out << "}\n";
    return out.str();
}

} // namespace levelgen
