#pragma once

#include <string>
#include <vector>

#include "fieldplay/field_player.h"

// A puzzle's solution beside its description ("p_1_1.solution"): one click a line, "column row"
// of the cell clicked, in order; lines that start with "--" are comments.
bool readSolution(const std::string& path, std::vector<Click>& clicks, std::string& error);
bool writeSolution(const std::string& path, const std::string& level, const std::vector<Click>& clicks);
// "level_p_2_5_lua" -> "p_2_5"; the name as it is for anything else.
std::string descriptionName(const std::string& levelScript);
