#pragma once

#include <string>
#include <vector>

#include "game_application.h"
#include "input/mouse_device_win.h"
#include "ui/ui_fixture.h"

// Every argument vector a spawn of the desktop opener got in this process (no test ever starts
// xdg-open: the hook stands in for every spawn of the test binaries here).
std::vector<std::vector<std::string>>& spawnedCommands();

// The engine as UITest makes it, on the runnable tree's media.
using FlowTest = UITest;

// A game application without a window, before create: a 1024 x 768 client, the test mouse,
// the key states and a recording graphics device, which it returns.
inline platform::RecordingDevice* prepareHeadlessGame(GameApplication& app)
{
    app.mWindowInfo->mWidth = 1024;
    app.mWindowInfo->mHeight = 768;
    KX::InputManager& input = *app.mInputManager;
    input.mMouse = std::make_unique<KX::MouseDeviceWin>(&app, std::make_unique<TestMouse>());
    input.mKeyStates = std::make_unique<uint8_t[]>(2 * KX::InputManager::KEY_COUNT);
    auto device = std::make_unique<platform::RecordingDevice>(1024, 768, true);
    platform::RecordingDevice* recording = device.get();
    app.mRenderSystem->init(std::move(device), 1024, 768);
    return recording;
}
