// The state manager: states by name, switching with leave and enter in order, the command.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/lex_binded_function_manager.h"
#include "flow_fixture.h"
#include "states/game_state_manager.h"

namespace {

// The fake states append each load, unload, activation, deactivation and deletion to one shared
// log, and the tests compare that log with the exact order they expect from the manager. A test
// acts through addState, setState, the bound command or the manager's destruction, then reads the
// log and the current state's name. The log is static and outlives each fixture, so it has to be
// emptied before a test's own calls are counted.
std::vector<std::string>& calls()
{
    static std::vector<std::string> log;
    return log;
}

class FakeState : public IGameState {
public:
    // load() only logs and leaves mLoaded alone, so a state made unloaded stays unloaded. That is
    // what lets a second setState("B") log "load B" again.
    FakeState(std::string name, bool loaded) : mName(std::move(name)) { mLoaded = loaded; }
    ~FakeState() override { calls().push_back("delete " + mName); }
    void load() override { calls().push_back("load " + mName); }
    void unload() override { calls().push_back("unload " + mName); }
    void update(float) override {}
    void render() override {}
    void onActivate() override { calls().push_back("activate " + mName); }
    void onDeactivate() override { calls().push_back("deactivate " + mName); }
    std::string getName() const override { return mName; }

    std::string mName;
};

class GameStateManagerTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        // The fixture before this one logged its three deletions while tearing down.
        calls().clear();
        mManager = std::make_unique<GameStateManager>(GameStateManager::NoStates{});
        mManager->addState(new FakeState("A", true));
        mManager->addState(new FakeState("B", false));
        mManager->addState(new FakeState("C", true));
    }

    void TearDown() override
    {
        mManager.reset();
        FlowTest::TearDown();
    }

    std::unique_ptr<GameStateManager> mManager;
};

TEST_F(GameStateManagerTest, TheFirstStateAddedIsCurrentWithoutBeingEnteredAndANameKeepsItsFirstState)
{
    ASSERT_NE(mManager->currentState(), nullptr);
    EXPECT_EQ(mManager->currentState()->getName(), "A");
    // The manager owns what it is given, so the rejected duplicate is deleted at once. Both are
    // called B, and only mLoaded tells which one was kept: false is the first.
    mManager->addState(new FakeState("B", true)); // a second "B"
    const std::vector<std::string> expected = {"delete B"};
    EXPECT_EQ(calls(), expected);
    EXPECT_FALSE(mManager->findState("B")->mLoaded); // the first one stays
    EXPECT_EQ(gGameStateManager, mManager.get());
}

TEST_F(GameStateManagerTest, SetStateLeavesTheOldStateAndEntersTheNewOne)
{
    const struct {
        const char* what;
        const char* start; // made current first, its calls forgotten
        const char* name;
        std::vector<std::string> calls;
        const char* current;
    } cases[] = {
        {"unknown name: nothing", "A", "Nowhere", {}, "A"},
        {"names are exact", "A", "b", {}, "A"},
        {"to a loaded state: leave, then activate", "A", "C", {"deactivate A", "activate C"}, "C"},
        {"to a state not loaded: leave, then load", "A", "B", {"deactivate A", "load B"}, "B"},
        {"the current loaded state: activated again, not left", "C", "C", {"activate C"}, "C"},
        {"the current state not loaded: loaded again", "B", "B", {"load B"}, "B"},
    };
    for (const auto& c : cases) {
        // The cases share one manager, so this also undoes the case before. After the move from A
        // to C it logs "deactivate C" and "activate A", which the clear then drops.
        mManager->setState(c.start);
        calls().clear();
        mManager->setState(c.name);
        EXPECT_EQ(calls(), c.calls) << c.what;
        EXPECT_EQ(mManager->currentState()->getName(), c.current) << c.what;
    }
}

TEST_F(GameStateManagerTest, TheCommandSwitchesByTheNameItIsGiven)
{
    KX::ILexBinder* command = KX::LexBindedFunctionManager::instance->find("setState");
    ASSERT_NE(command, nullptr);
    // bind gives an object the test must delete, while the found command is only borrowed.
    std::unique_ptr<KX::ILexBinder> bound(command->bind({"C"}));
    bound->invoke();
    EXPECT_EQ(mManager->currentState()->getName(), "C");
    const std::vector<std::string> expected = {"deactivate A", "activate C"};
    EXPECT_EQ(calls(), expected);
}

TEST_F(GameStateManagerTest, TheManagerDeletesEveryStateOnce)
{
    mManager.reset();
    std::vector<std::string> deleted = calls();
    // The order of deletion is left open. A state deleted twice would still show as a fourth
    // entry.
    std::sort(deleted.begin(), deleted.end());
    const std::vector<std::string> expected = {"delete A", "delete B", "delete C"};
    EXPECT_EQ(deleted, expected);
    EXPECT_EQ(gGameStateManager, nullptr);
}

} // namespace
