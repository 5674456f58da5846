// The player side of the level end-to-end test:
//   level_player next TRACE
//     reads the trace the game writes (--trace) and prints what a player does next, in window
//     pixels: "click X Y", "wait" or "done" (the level's result is recorded);
//   level_player record EPISODE LEVEL
//     prints "opened O stars S" of that campaign level in profile 0 of the user data folder
//     that XDG_DATA_HOME names.
// The move is picked from the live grid: the group of three or more chips of one colour that
// covers the most cells with glass layers left, then the largest.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "player/game_properties.h"
#include "player/level_info.h"

namespace {

struct Trace {
    float originX = 0.0f, originY = 0.0f, scale = 1.0f;
    int preview = 0, clickable = 0, complete = 0, recorded = 0;
    bool hasClose = false;
    float closeX = 0.0f, closeY = 0.0f;
    bool settled = false;
    int width = 0, height = 0, fieldX = 0, fieldY = 0, cell = 0;
    std::vector<int> colours;   // -1: no chip
    std::vector<int> solidity;
};

bool readTrace(const char* path, Trace& trace)
{
    std::ifstream in(path);
    std::string line;
    bool grid = false;
    int row = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (grid && row < trace.height) {
            std::istringstream cells(line);
            std::string cell;
            while (cells >> cell && cell.size() == 2) {
                trace.colours.push_back(cell[0] == '.' ? -1 : cell[0] - '0');
                trace.solidity.push_back(cell[1] - '0');
            }
            ++row;
        } else if (key == "mapping") {
            words >> trace.originX >> trace.originY >> trace.scale;
        } else if (key == "state") {
            words >> trace.preview >> trace.clickable >> trace.complete >> trace.recorded;
        } else if (key == "close") {
            std::string x;
            words >> x;
            trace.hasClose = x != "none";
            if (trace.hasClose) {
                trace.closeX = std::strtof(x.c_str(), nullptr);
                words >> trace.closeY;
            }
        } else if (key == "grid") {
            std::string first;
            words >> first;
            trace.settled = first != "moving";
            if (trace.settled) {
                trace.width = std::atoi(first.c_str());
                words >> trace.height >> trace.fieldX >> trace.fieldY >> trace.cell;
                grid = true;
            }
        }
    }
    return !trace.settled || int(trace.colours.size()) == trace.width * trace.height;
}

void click(const Trace& trace, float x, float y)
{
    std::printf("click %d %d\n", int(trace.originX + x * trace.scale), int(trace.originY + y * trace.scale));
}

// The best group's cell, or false when no group of three is left.
bool pickGroup(const Trace& trace, int& bestColumn, int& bestRow)
{
    const int w = trace.width, h = trace.height;
    std::vector<bool> seen(std::size_t(w * h), false);
    int bestGoals = -1, bestSize = 0;
    for (int start = 0; start < w * h; ++start) {
        if (seen[std::size_t(start)] || trace.colours[std::size_t(start)] < 0)
            continue;
        const int colour = trace.colours[std::size_t(start)];
        std::vector<int> stack{start};
        seen[std::size_t(start)] = true;
        int size = 0, goals = 0;
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            ++size;
            goals += trace.solidity[std::size_t(at)] >= 2 ? 1 : 0;
            const int column = at % w, row = at / w;
            const int next[4][2] = {{column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
            for (const auto& n : next) {
                if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h)
                    continue;
                const int to = n[0] + n[1] * w;
                if (!seen[std::size_t(to)] && trace.colours[std::size_t(to)] == colour) {
                    seen[std::size_t(to)] = true;
                    stack.push_back(to);
                }
            }
        }
        if (size >= 3 && (goals > bestGoals || (goals == bestGoals && size > bestSize))) {
            bestGoals = goals;
            bestSize = size;
            bestColumn = start % w;
            bestRow = start / w + 1; // the trace leaves out the spawn row 0
        }
    }
    return bestGoals >= 0;
}

int next(const char* path)
{
    Trace trace;
    if (!readTrace(path, trace)) {
        std::puts("wait");
        return 0;
    }
    if (trace.recorded) {
        std::puts("done");
        return 0;
    }
    if (trace.hasClose) {
        click(trace, trace.closeX, trace.closeY);
        return 0;
    }
    if (trace.preview) {
        click(trace, 480.0f, 420.0f); // anywhere: the first click ends the preview
        return 0;
    }
    int column = 0, row = 0;
    if (!trace.clickable || !trace.settled || trace.complete || !pickGroup(trace, column, row)) {
        std::puts("wait");
        return 0;
    }
    click(trace, float(trace.fieldX + trace.cell * column + trace.cell / 2),
          float(trace.fieldY + trace.cell * row + trace.cell / 2));
    return 0;
}

int record(int episode, int level)
{
    // Never destroyed: the destructor would write the files back.
    GameProperties& properties = *new GameProperties();
    properties.mCurrentProfileId = 0;
    if (properties.readProfile(true) != 0) {
        std::fprintf(stderr, "level_player: profile0.dat is missing or unreadable\n");
        return 1;
    }
    const LevelRecord* entry =
        properties.mCurrentRecord.getLevelRecord(LevelInfo{GAME_TYPE_CAMPAIGN, 0, episode, level, 1, -1});
    std::printf("opened %d stars %d\n", int(entry->mOpened), int(entry->mStars));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "next")
        return next(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "record")
        return record(std::atoi(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: level_player next TRACE | level_player record EPISODE LEVEL\n");
    return 2;
}
