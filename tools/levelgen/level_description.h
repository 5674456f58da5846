#pragma once

#include <map>
#include <string>
#include <vector>

namespace levelgen {

// What a chip code of a level's map places: a prototype name, where '*' stands for one of the
// level's colours, and the chip's radius (0: none given).
struct ChipCode {
    std::string mType;
    int mRadius = 0;
};

struct WallImageEntry {
    std::string mImage;
    std::string mPackage;
    int mX = 0;
    int mY = 0;
};

// One level as its description gives it (see media/levels/README.md): the header, the map of
// cells and the map of chips, row 1 first.
struct LevelDescription {
    std::string mName;      // "c_1_1": the script is "level_c_1_1_lua"
    float mTime = 0.0f;
    bool mLogic = false;
    std::string mColours;   // "RGB": the plain chips on offer
    std::vector<std::string> mAvailable; // further names of AvailableChips
    std::map<char, ChipCode> mLegend;    // the map's chip codes, defaults included
    std::vector<WallImageEntry> mWalls;
    std::vector<std::string> mCells;
    std::vector<std::string> mChips;
};

// The level and, when the description has "relax" lines, its relax variant.
struct ParsedLevel {
    LevelDescription mLevel;
    bool mHasRelax = false;
    LevelDescription mRelax;
};

// The chip codes every level knows.
const std::map<char, ChipCode>& defaultLegend();

// False with a message naming the line when a line is not understood, a map has not height
// rows of width cells, or a map code has no meaning.
bool parseLevel(const std::string& name, const std::string& text, int width, int height, ParsedLevel& out,
                std::string& error);

// The level script: a Lua chunk that sets the table "GameField". The same description always
// gives the same bytes.
std::string writeLevelScript(const LevelDescription& level, int width, int height);

} // namespace levelgen
