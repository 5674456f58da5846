#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/ui_fixture.h"

class GameApplication;

// Every argument vector a spawn of the desktop opener got in this process (no test ever starts
// xdg-open: the hook stands in for every spawn of the test binaries here).
std::vector<std::vector<std::string>>& spawnedCommands();

// The engine as UITest makes it, on the runnable tree's media.
using FlowTest = UITest;

// The game application on a 1024 x 768 recording device (handed out through device when asked),
// with a test mouse and key states, created: its screens' parts made, the logos current.
// gGameProperties must exist.
std::unique_ptr<GameApplication> makeHeadlessGame(platform::RecordingDevice** device = nullptr);
