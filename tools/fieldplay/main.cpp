// fieldplay: plays levels of the game's media on the real field code, headless, and prints one
// line of results per level and seed.
//
//   fieldplay [--media DIR] [--seed N | --seeds FIRST-LAST] [--max-seconds S] [--effects] LEVEL...
//   fieldplay [--media DIR] [--seed N] --png FILE [--png-at S] LEVEL
//
// LEVEL is a level script name ("level_c_1_1_lua") or its short form ("c_1_1"); DIR is the
// game's media folder, "./media/" by default (so run it from build/run). Each result is one line
// "level=... seed=... won=0|1 time=... limit=... stars=... score=... groups=... misses=...
// goals=cleared/total mixes=...", then "summary runs=... won=... lost=...". The exit status is 0
// when every level was won with every seed, 1 when one was lost, 2 for bad arguments.
//
// With --png the level is played S seconds of field time (12 by default, appearances included)
// with the game's field renderer on OpenGL (SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise), and that frame is written to FILE as a 1024 x 768 PNG; the exit status is 0 when
// the file was written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fieldplay/field_player.h"
#include "fieldplay/field_shot.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: fieldplay [--media DIR] [--seed N | --seeds FIRST-LAST] [--max-seconds S] [--effects] "
                 "LEVEL...\n"
                 "       fieldplay [--media DIR] [--seed N] --png FILE [--png-at S] LEVEL\n");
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

} // namespace

int main(int argc, char** argv)
{
    std::string media = "./media/";
    unsigned firstSeed = 1;
    unsigned lastSeed = 1;
    float maxSeconds = 3600.0f;
    bool effects = false;
    std::string png;
    float pngAt = 12.0f;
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
        } else if (argument == "--effects") {
            effects = true;
        } else if (argument.rfind("--", 0) == 0) {
            return usage();
        } else {
            levels.push_back(scriptName(argument));
        }
    }
    if (levels.empty())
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
    FieldPlayer player;
    int lost = 0;
    int runs = 0;
    for (const std::string& level : levels) {
        for (unsigned seed = firstSeed; seed <= lastSeed; ++seed) {
            const PlayResult r = player.play(level, seed, maxSeconds);
            std::printf("level=%s seed=%u won=%d time=%.2f limit=%.0f stars=%d score=%d groups=%d misses=%d "
                        "goals=%d/%d mixes=%d\n",
                        r.mLevel.c_str(), r.mSeed, r.mWon ? 1 : 0, r.mTimeUsed, r.mLevelTime, r.mStars, r.mScore,
                        r.mGroups, r.mMisses, r.mGoalCleared, r.mGoalTotal, r.mMixes);
            std::fflush(stdout);
            lost += r.mWon ? 0 : 1;
            ++runs;
            if (seed == lastSeed)
                break; // the last unsigned seed
        }
    }
    std::printf("summary runs=%d won=%d lost=%d\n", runs, runs - lost, lost);
    return lost == 0 ? 0 : 1;
}
