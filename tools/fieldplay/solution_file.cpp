/*
 * Stores a click list as plain text and reads it back, and derives a puzzle's short name from its
 * script name.
 */
#include "fieldplay/solution_file.h"

#include <fstream>
#include <sstream>

// Replaces what clicks held. After an error it keeps the clicks read before the bad line. Whether
// a cell lies on a grid is not checked here.
bool readSolution(const std::string& path, std::vector<Click>& clicks, std::string& error)
{
    clicks.clear();
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Comments and blank lines count too, so the number in an error matches the one an editor
        // shows.
        ++number;
        if (line.rfind("--", 0) == 0 || line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        std::istringstream words(line);
        Click click;
        std::string rest;
        // The extra read catches trailing words: "3 8" is a click, "3 8 1" is an error.
        if (!(words >> click.mColumn >> click.mRow) || (words >> rest)) {
            error = path + ":" + std::to_string(number) + ": not \"column row\"";
            return false;
        }
        clicks.push_back(click);
    }
    return true;
}

bool writeSolution(const std::string& path, const std::string& level, const std::vector<Click>& clicks)
{
    std::ofstream out(path, std::ios::trunc);
    // The leading "--" makes readSolution() skip this line.
    out << "-- The clicks that clear " << level << ", found by levelsolve: column row of each, in order.\n";
    for (const Click& click : clicks)
        out << click.mColumn << ' ' << click.mRow << '\n';
    return bool(out);
}

std::string descriptionName(const std::string& levelScript)
{
    std::string name = levelScript;
    if (name.rfind("level_", 0) == 0)
        name = name.substr(6);
    // Each end is cut independently, so "level_p_1" also gives "p_1". A bare "_lua" is kept whole.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, "_lua") == 0)
        name.resize(name.size() - 4);
    return name;
}
