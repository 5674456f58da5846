// levelsolve: finds the clicks that clear logic levels of the game's media, on the real field
// code, and checks them by replaying them as the game would, at 30 and at 60 frames a second.
//
//   levelsolve [--media DIR] [--budget N] [--write DIR] LEVEL...
//   levelsolve [--media DIR] [--budget N] --generate PLAN --out DIR [NAME...]
//
// LEVEL is a level script name ("level_p_1_1_lua") or its short form ("p_1_1"); DIR is the game's
// media folder, "./media/" by default (run it from build/run). It prints "level=... solved=0|1
// clicks=... nodes=..." per level; with --write it writes DIR/p_1_1.solution for each level
// solved. The exit status is 0 when every level was solved, 1 when one was not, 2 for bad
// arguments.
//
// --generate makes the level descriptions DIR/NAME.level of the plan's lines (those named, or
// all), each a board the solver clears; see PuzzleGenerator. Build the media and run levelsolve
// on the new levels to write their solutions.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <fstream>

#include "fieldplay/field_player.h"
#include "fieldplay/puzzle_generator.h"
#include "fieldplay/puzzle_solver.h"
#include "fieldplay/solution_file.h"

namespace {

int usage()
{
    std::fprintf(stderr, "usage: levelsolve [--media DIR] [--budget N] [--write DIR] LEVEL...\n"
                         "       levelsolve [--media DIR] [--budget N] --generate PLAN --out DIR [NAME...]\n");
    return 2;
}

int generate(const std::string& planPath, const std::string& outDir, const std::vector<std::string>& names,
             int budget)
{
    std::ifstream in(planPath);
    if (!in) {
        std::fprintf(stderr, "levelsolve: cannot read %s\n", planPath.c_str());
        return 2;
    }
    FieldPlayer player;
    PuzzleGenerator generator(player, "level_c_1_1_lua");
    int failed = 0;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind("--", 0) == 0 || line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        PuzzlePlan plan;
        std::string error;
        if (!PuzzlePlan::parse(line, plan, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", planPath.c_str(), number, error.c_str());
            return 2;
        }
        if (!names.empty() && std::find(names.begin(), names.end(), plan.mName) == names.end())
            continue;
        const PuzzleGenerator::Result made = generator.make(plan, budget);
        std::printf("level=%s made=%d clicks=%d random-wins=%.3f solved-tries=%d of %d\n", plan.mName.c_str(),
                    made.mMade ? 1 : 0, int(made.mSolution.size()), double(made.mRandomWins), made.mTriesSolved,
                    plan.mTries);
        std::fflush(stdout);
        if (!made.mMade) {
            ++failed;
            continue;
        }
        std::ofstream out(outDir + "/" + plan.mName + ".level", std::ios::trunc);
        out << made.mDescription;
        if (!out) {
            std::fprintf(stderr, "levelsolve: cannot write into %s\n", outDir.c_str());
            return 1;
        }
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string media = "./media/";
    std::string writeTo;
    std::string plan;
    std::string outDir;
    int budget = 200000;
    std::vector<std::string> levels;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--media" && hasValue)
            media = argv[++i];
        else if (argument == "--budget" && hasValue)
            budget = std::atoi(argv[++i]);
        else if (argument == "--write" && hasValue)
            writeTo = argv[++i];
        else if (argument == "--generate" && hasValue)
            plan = argv[++i];
        else if (argument == "--out" && hasValue)
            outDir = argv[++i];
        else if (argument.rfind("--", 0) == 0)
            return usage();
        else
            levels.push_back(argument);
    }
    if (budget <= 0 || plan.empty() != outDir.empty() || (plan.empty() && levels.empty()))
        return usage();

    HeadlessEngine engine(media, false);
    if (!plan.empty())
        return generate(plan, outDir, levels, budget);
    for (std::string& level : levels)
        level = level.rfind("level_", 0) == 0 ? level : "level_" + level + "_lua";
    FieldPlayer player;
    PuzzleSolver solver(player);
    int unsolved = 0;
    for (const std::string& level : levels) {
        const PuzzleSolver::Result found = solver.solve(level, budget);
        bool replayed = found.mSolved;
        for (const float frame : {FieldPlayer::FRAME, 1.0f / 60.0f}) {
            if (!replayed)
                break;
            const PlayResult again = player.replay(level, found.mClicks, frame);
            replayed = again.mWon;
            if (!replayed)
                std::printf("level=%s replay at %.4f s frames: %d of %d goals, click %d took nothing\n", level.c_str(),
                            double(frame), again.mGoalCleared, again.mGoalTotal, again.mFailedClick);
        }
        std::printf("level=%s solved=%d clicks=%d nodes=%d%s\n", level.c_str(), replayed ? 1 : 0,
                    int(found.mClicks.size()), found.mNodes, found.mGaveUp ? " (budget spent)" : "");
        std::fflush(stdout);
        if (!replayed) {
            ++unsolved;
            continue;
        }
        if (!writeTo.empty() &&
            !writeSolution(writeTo + "/" + descriptionName(level) + ".solution", descriptionName(level), found.mClicks)) {
            std::fprintf(stderr, "levelsolve: cannot write into %s\n", writeTo.c_str());
            return 1;
        }
    }
    return unsolved == 0 ? 0 : 1;
}
