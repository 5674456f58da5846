#include <gtest/gtest.h>

#include "files/file_system.h"
#include "flow_fixture.h"
#include "game_application.h"
#include "input/mouse_device_win.h"
#include "platform/desktop_open.h"

std::vector<std::vector<std::string>>& spawnedCommands()
{
    static std::vector<std::vector<std::string>> commands;
    return commands;
}

std::unique_ptr<GameApplication> makeHeadlessGame(platform::RecordingDevice** device)
{
    auto app = std::make_unique<GameApplication>();
    app->mWindowInfo->mWidth = 1024;
    app->mWindowInfo->mHeight = 768;
    KX::InputManager& input = *app->mInputManager;
    input.mMouse = std::make_unique<KX::MouseDeviceWin>(app.get(), std::make_unique<TestMouse>());
    input.mKeyStates = std::make_unique<uint8_t[]>(2 * KX::InputManager::KEY_COUNT);
    auto recording = std::make_unique<platform::RecordingDevice>(1024, 768, true);
    if (device)
        *device = recording.get();
    app->mRenderSystem->init(std::move(recording), 1024, 768);
    app->create();
    return app;
}

namespace {

bool recordSpawn(const std::vector<std::string>& argv)
{
    spawnedCommands().push_back(argv);
    return true;
}

class FlowEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        gDataRootPath = std::string(KX_RUN_DIR) + "/media/";
        platform::setSpawnHook(recordSpawn);
    }
};

const testing::Environment* const gFlowEnvironment = testing::AddGlobalTestEnvironment(new FlowEnvironment);

} // namespace
