/*
 * Collects the results of many level runs and turns them into Markdown tables and a list of
 * failures. play() produces the runs, by seed or from solution files, and files them through add()
 * and addReplay() into mRows, one row for each level and colour count. The reports only read those
 * rows: table() prints a line for each row, summary() a line for each group, and failures() names
 * what was not won or never reached three stars.
 */
#include "fieldplay/level_figures.h"

#include <algorithm>
#include <cstdio>

#include "core/string_utils.h"
#include "fieldplay/solution_file.h"

namespace {

float share(const PlayResult& run)
{
    return run.mLevelTime > 0.0f ? run.mTimeUsed / run.mLevelTime : 0.0f;
}

// Works on a copy, so the caller's order survives the sort. An even count averages the middle two:
// 0.2, 0.4, 0.6, 0.9 gives 0.5. No values give 0.
float median(std::vector<float> values)
{
    if (values.empty())
        return 0.0f;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : 0.5f * (values[half - 1] + values[half]);
}

bool isRelax(const std::string& level)
{
    return level.find("_relax_") != std::string::npos;
}

} // namespace

void LevelFigures::add(const PlayResult& result, int colourCount)
{
    // The colour count is part of the key, so "level_u_1_1_lua/3" and "level_u_1_1_lua/4" gather
    // their runs apart, while different seeds share a row.
    Row& row = mRows[KX::formatString("%s/%i", result.mLevel.c_str(), colourCount)];
    row.mLevel = result.mLevel;
    row.mColours = colourCount;
    row.mRuns.push_back(result);
}

void LevelFigures::addReplay(const PlayResult& result, int clicks)
{
    // This is the key add() builds for a colour count of 0. Setting mClicks makes table() show the
    // solution's length in place of a median.
    Row& row = mRows[result.mLevel + "/0"];
    row.mLevel = result.mLevel;
    row.mClicks = clicks;
    row.mRuns.push_back(result);
}

std::vector<std::string> LevelFigures::play(FieldPlayer& player, const std::vector<std::string>& levels,
                                            unsigned firstSeed, unsigned lastSeed, const std::string& solutionsDir,
                                            const std::function<void(const PlayResult&, int)>& onRun)
{
    std::vector<std::string> broken;
    for (const std::string& level : levels) {
        if (level.rfind("level_p_", 0) == 0) {
            // Puzzles are replayed, not searched, so without a solutions folder they are left out
            // and not reported as broken. An unreadable solution is reported, and the remaining
            // levels still run.
            if (solutionsDir.empty())
                continue;
            std::vector<Click> clicks;
            std::string error;
            if (!readSolution(solutionsDir + "/" + descriptionName(level) + ".solution", clicks, error)) {
                broken.push_back(level + ": " + error);
                continue;
            }
            const PlayResult r = player.replay(level, clicks);
            if (onRun)
                onRun(r, 0);
            addReplay(r, int(clicks.size()));
            continue;
        }
        const bool unlimited = level.rfind("level_u_", 0) == 0;
        // Unlimited levels run with 3, 4 and 5 colours, so seeds 1 to 10 give 30 runs. The others
        // run once per seed with 3, but are filed under 0, which the table prints as "-".
        for (int colours = 3; colours <= (unlimited ? 5 : 3); ++colours) {
            for (unsigned seed = firstSeed; seed <= lastSeed; ++seed) {
                const PlayResult r = player.play(level, seed, 3600.0f, colours);
                if (onRun)
                    onRun(r, unlimited ? colours : 0);
                add(r, unlimited ? colours : 0);
                // If lastSeed is 4294967295, the increment wraps to 0 and the loop condition stays
                // true, so the loop has to end here.
                if (seed == lastSeed)
                    break; // the last unsigned seed
            }
        }
    }
    return broken;
}

// The relax test comes before the type, so a relax variant of a campaign level does not count
// towards its episode. Of the rest, "level_c_2_7_lua" gives "campaign episode 2", and a type other
// than c or p falls through to the unlimited title.
std::string LevelFigures::groupOf(const Row& row)
{
    char type = 0;
    int episode = 0;
    std::sscanf(row.mLevel.c_str(), "level_%c_%d", &type, &episode);
    if (isRelax(row.mLevel))
        return "relax variants";
    if (type == 'c')
        return KX::formatString("campaign episode %i", episode);
    if (type == 'p')
        return KX::formatString("puzzle episode %i", episode);
    return KX::formatString("unlimited, %i colours", row.mColours);
}

std::vector<LevelFigures::Group> LevelFigures::groups() const
{
    std::vector<Group> out;
    for (const auto& [key, row] : mRows) {
        const std::string title = groupOf(row);
        auto found = std::find_if(out.begin(), out.end(), [&](const Group& g) { return g.mTitle == title; });
        if (found == out.end()) {
            out.push_back({title, {}});
            // push_back may move the vector's storage, so the iterator is taken anew.
            found = out.end() - 1;
        }
        // The groups point into mRows and must not outlive this object.
        found->mRows.push_back(&row);
    }
    return out;
}

std::string LevelFigures::table() const
{
    std::string out = "| level | colours | runs | won | time share: median (least - most) | stars: best, runs with 3 | "
                      "groups (median) | reshuffles |\n|---|---|---|---|---|---|---|---|\n";
    for (const Group& group : groups()) {
        for (const Row* row : group.mRows) {
            int won = 0;
            int best = 0;
            int three = 0;
            int mixes = 0;
            std::vector<float> shares;
            std::vector<float> clicks;
            for (const PlayResult& run : row->mRuns) {
                won += run.mWon ? 1 : 0;
                best = std::max(best, run.mStars);
                three += run.mStars == 3 ? 1 : 0;
                mixes += run.mMixes;
                shares.push_back(share(run));
                clicks.push_back(float(run.mGroups));
            }
            // Both iterators are dereferenced below, which needs at least one run. add() and
            // addReplay() keep to this by storing a run whenever they create a row.
            const auto [least, most] = std::minmax_element(shares.begin(), shares.end());
            const std::string colours = row->mColours > 0 ? std::to_string(row->mColours) : "-";
            const std::string stars = isRelax(row->mLevel) ? std::string("(relax)")
                                                           : KX::formatString("%i, %i", best, three);
            const std::string groups = row->mClicks >= 0 ? KX::formatString("%i (solution)", row->mClicks)
                                                         : KX::formatString("%.0f", double(median(clicks)));
            out += KX::formatString("| %s | %s | %i | %i | %.3f (%.3f - %.3f) | %s | %s | %i |\n", row->mLevel.c_str(),
                                    colours.c_str(), int(row->mRuns.size()), won, double(median(shares)),
                                    double(*least), double(*most), stars.c_str(), groups.c_str(), mixes);
        }
    }
    return out;
}

std::string LevelFigures::summary() const
{
    std::string out = "| games | levels | runs | won | median time share | levels with 3 stars |\n"
                      "|---|---|---|---|---|---|\n";
    for (const Group& group : groups()) {
        int runs = 0;
        int won = 0;
        int threeStarLevels = 0;
        std::vector<float> shares;
        for (const Row* row : group.mRows) {
            bool three = false;
            for (const PlayResult& run : row->mRuns) {
                ++runs;
                won += run.mWon ? 1 : 0;
                three = three || run.mStars == 3;
                // The shares of all runs in the group go into one list, so a level with more runs
                // weighs more in the median. Stars are counted by level: three such runs of one
                // level still add 1.
                shares.push_back(share(run));
            }
            threeStarLevels += three ? 1 : 0;
        }
        // The title is compared as text, so it must stay equal to the one groupOf() returns.
        const std::string stars = group.mTitle == "relax variants" ? std::string("-") : std::to_string(threeStarLevels);
        out += KX::formatString("| %s | %i | %i | %i | %.3f | %s |\n", group.mTitle.c_str(), int(group.mRows.size()),
                                runs, won, double(median(shares)), stars.c_str());
    }
    return out;
}

// Each lost run gives a line of its own, and a campaign level outside the relax variants gives one
// more if no run earned three stars. Such a level lost on all of 3 seeds gives 4 lines. An empty
// list means that neither case occurred.
std::vector<std::string> LevelFigures::failures() const
{
    std::vector<std::string> out;
    for (const auto& [key, row] : mRows) {
        bool three = false;
        for (const PlayResult& run : row.mRuns) {
            if (!run.mWon)
                out.push_back(KX::formatString("%s (colours %i, seed %u) is lost: %i of %i goals in %.1f s",
                                               row.mLevel.c_str(), row.mColours, run.mSeed, run.mGoalCleared,
                                               run.mGoalTotal, double(run.mTimeUsed)));
            three = three || run.mStars == 3;
        }
        if (row.mLevel.rfind("level_c_", 0) == 0 && !isRelax(row.mLevel) && !three)
            out.push_back(row.mLevel + " has three stars on no run");
    }
    return out;
}
