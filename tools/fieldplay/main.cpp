// fieldplay: plays levels of the game's media on the real field code, headless, and prints one
// line of results per level and seed.
//
//   fieldplay [--media DIR] [--seed N | --seeds FIRST-LAST] [--max-seconds S] [--colours N] [--effects] LEVEL...
//   fieldplay [--media DIR] [--seed N] --png FILE [--png-at S] LEVEL
//   fieldplay [--media DIR] --check [LEVEL...]
//   fieldplay [--media DIR] [--seeds FIRST-LAST] --all [--solutions DIR] [--table FILE]
//
// LEVEL is a level script name ("level_c_1_1_lua") or its short form ("c_1_1"); DIR is the
// game's media folder, "./media/" by default (so run it from build/run). Each result is one line
// "level=... seed=... won=0|1 time=... limit=... stars=... score=... groups=... misses=...
// goals=cleared/total mixes=...", then "summary runs=... won=... lost=...". The exit status is 0
// when every level was won with every seed, 1 when one was lost, 2 for bad arguments. --colours
// gives the unlimited game's colour count (3 to 5, 3 by default).
//
// --check validates the levels (all that the package lists name, and the set as a whole, when
// none is given) and prints "level=... problem=..." for each fault; exit status 1 when there is
// one.
//
// --all plays every level the package lists name: campaign levels and their relax variants with
// each seed, unlimited levels with 3, 4 and 5 colours, and each puzzle by the solution in the
// solutions folder (the level descriptions). It writes the figures as Markdown to the table
// file and fails (status 1) when a level is lost or a campaign level reaches three stars on no
// seed.
//
// With --png the level is played S seconds of field time (12 by default, appearances included)
// with the game's field renderer on OpenGL (SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise), and that frame is written to FILE as a 1024 x 768 PNG; the exit status is 0 when
// the file was written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fieldplay/field_player.h"
#include "fieldplay/field_shot.h"
#include "fieldplay/level_figures.h"
#include "fieldplay/level_validator.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: fieldplay [--media DIR] [--seed N | --seeds FIRST-LAST] [--max-seconds S] [--colours N] [--effects] "
                 "LEVEL...\n"
                 "       fieldplay [--media DIR] [--seed N] --png FILE [--png-at S] LEVEL\n"
                 "       fieldplay [--media DIR] --check [LEVEL...]\n"
                 "       fieldplay [--media DIR] [--seeds FIRST-LAST] --all [--solutions DIR] [--table FILE]\n");
    return 2;
}

std::string scriptName(const std::string& level)
{
    return level.rfind("level_", 0) == 0 ? level : "level_" + level + "_lua";
}

// The level played for `seconds` with its looks, that frame written as a PNG.
int shoot(const std::string& media, const std::string& level, unsigned seed, float seconds, const std::string& path)
{
    // No window is shown; a display is not needed.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HeadlessEngine engine(media, true, HeadlessEngine::Device::OPENGL);
    FieldPlayer player;
    FieldShot shot(player.field());
    player.mOnFrame = [&shot](float dt) { shot.update(dt); };
    const PlayResult r = player.play(level, seed, seconds);
    if (!FieldShot::writePng(path, shot.render())) {
        std::fprintf(stderr, "fieldplay: could not write '%s'\n", path.c_str());
        return 1;
    }
    std::printf("level=%s seed=%u time=%.2f goals=%d/%d png=%s\n", r.mLevel.c_str(), r.mSeed, r.mSeconds,
                r.mGoalCleared, r.mGoalTotal, path.c_str());
    return 0;
}

void printResult(const PlayResult& r, int colours)
{
    std::printf("level=%s seed=%u won=%d time=%.2f limit=%.0f stars=%d score=%d groups=%d misses=%d "
                "goals=%d/%d mixes=%d",
                r.mLevel.c_str(), r.mSeed, r.mWon ? 1 : 0, r.mTimeUsed, r.mLevelTime, r.mStars, r.mScore, r.mGroups,
                r.mMisses, r.mGoalCleared, r.mGoalTotal, r.mMixes);
    if (colours > 0)
        std::printf(" colours=%d", colours);
    std::printf("\n");
    std::fflush(stdout);
}

int check(const std::vector<std::string>& given)
{
    std::vector<std::string> levels = given;
    std::vector<std::string> problems;
    if (levels.empty()) {
        levels = LevelValidator::listedLevels();
        for (const std::string& problem : LevelValidator::checkSet(levels))
            problems.push_back("level=(set) problem=" + problem);
    }
    LevelValidator validator;
    for (const std::string& level : levels)
        for (const std::string& problem : validator.check(level))
            problems.push_back("level=" + level + " problem=" + problem);
    for (const std::string& problem : problems)
        std::printf("%s\n", problem.c_str());
    std::printf("checked levels=%d problems=%d\n", int(levels.size()), int(problems.size()));
    return problems.empty() ? 0 : 1;
}

int playAll(unsigned firstSeed, unsigned lastSeed, const std::string& solutions, const std::string& tablePath)
{
    FieldPlayer player;
    LevelFigures figures;
    const std::vector<std::string> broken = figures.play(player, LevelValidator::listedLevels(), firstSeed, lastSeed,
                                                         solutions, printResult);
    std::vector<std::string> failures = figures.failures();
    failures.insert(failures.end(), broken.begin(), broken.end());
    if (!tablePath.empty()) {
        std::ofstream out(tablePath, std::ios::trunc);
        out << "# The headless player over every level\n\n" << figures.summary() << "\n" << figures.table();
        if (!out)
            failures.push_back("cannot write " + tablePath);
    }
    std::printf("%s", figures.summary().c_str());
    for (const std::string& failure : failures)
        std::printf("failure: %s\n", failure.c_str());
    return failures.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string media = "./media/";
    unsigned firstSeed = 1;
    unsigned lastSeed = 1;
    float maxSeconds = 3600.0f;
    int colours = 3;
    bool effects = false;
    std::string png;
    float pngAt = 12.0f;
    bool checkLevels = false;
    bool all = false;
    std::string solutions;
    std::string table;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--media" && hasValue) {
            media = argv[++i];
        } else if (argument == "--seed" && hasValue) {
            firstSeed = lastSeed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        } else if (argument == "--seeds" && hasValue) {
            if (std::sscanf(argv[++i], "%u-%u", &firstSeed, &lastSeed) != 2 || lastSeed < firstSeed)
                return usage();
        } else if (argument == "--max-seconds" && hasValue) {
            maxSeconds = std::strtof(argv[++i], nullptr);
        } else if (argument == "--png" && hasValue) {
            png = argv[++i];
        } else if (argument == "--png-at" && hasValue) {
            pngAt = std::strtof(argv[++i], nullptr);
        } else if (argument == "--colours" && hasValue) {
            colours = std::atoi(argv[++i]);
            if (colours < 3 || colours > 5)
                return usage();
        } else if (argument == "--effects") {
            effects = true;
        } else if (argument == "--check") {
            checkLevels = true;
        } else if (argument == "--all") {
            all = true;
        } else if (argument == "--solutions" && hasValue) {
            solutions = argv[++i];
        } else if (argument == "--table" && hasValue) {
            table = argv[++i];
        } else if (argument.rfind("--", 0) == 0) {
            return usage();
        } else {
            levels.push_back(scriptName(argument));
        }
    }
    if (levels.empty() && !checkLevels && !all)
        return usage();
    if ((all && (checkLevels || !levels.empty())) || (!all && (!solutions.empty() || !table.empty())))
        return usage();
    if (FILE* config = std::fopen((media + "/config.lua").c_str(), "rb")) {
        std::fclose(config);
    } else {
        std::fprintf(stderr, "fieldplay: no game media in '%s' (see --media)\n", media.c_str());
        return 2;
    }

    if (!png.empty()) {
        if (levels.size() != 1 || !(pngAt > 0.0f))
            return usage();
        return shoot(media, levels[0], firstSeed, pngAt, png);
    }

    HeadlessEngine engine(media, effects);
    if (checkLevels)
        return check(levels);
    if (all)
        return playAll(firstSeed, lastSeed, solutions, table);
    FieldPlayer player;
    int lost = 0;
    int runs = 0;
    for (const std::string& level : levels) {
        for (unsigned seed = firstSeed; seed <= lastSeed; ++seed) {
            const PlayResult r = player.play(level, seed, maxSeconds, colours);
            printResult(r, level.rfind("level_u_", 0) == 0 ? colours : 0);
            lost += r.mWon ? 0 : 1;
            ++runs;
            if (seed == lastSeed)
                break; // the last unsigned seed
        }
    }
    std::printf("summary runs=%d won=%d lost=%d\n", runs, runs - lost, lost);
    return lost == 0 ? 0 : 1;
}
