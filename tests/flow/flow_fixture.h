#pragma once

#include <string>
#include <vector>

#include "ui/ui_fixture.h"

// Every argument vector a spawn of the desktop opener got in this process (no test ever starts
// xdg-open: the hook stands in for every spawn of the test binaries here).
std::vector<std::vector<std::string>>& spawnedCommands();

// The engine as UITest makes it, on the runnable tree's media.
using FlowTest = UITest;
