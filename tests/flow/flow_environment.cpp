/*
 * Prepares what the flow tests share: before the first test the data root is set to the runnable
 * tree's media, and spawns go to a recorder that stores each argument vector and reports success.
 */
#include <gtest/gtest.h>

#include "files/file_system.h"
#include "flow_fixture.h"
#include "platform/desktop_open.h"

std::vector<std::vector<std::string>>& spawnedCommands()
{
    static std::vector<std::vector<std::string>> commands;
    return commands;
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

// GoogleTest takes ownership of the environment and deletes it.
const testing::Environment* const gFlowEnvironment = testing::AddGlobalTestEnvironment(new FlowEnvironment);

} // namespace
