#pragma once

#include <string>

// One screen of the game: the logos, the main menu, the level. The state manager updates and
// draws only the current state, and only once it is loaded. A state loads itself when it first
// becomes current: at once, or on a background job (KX::JobManager::addJob) whose function ends
// by setting mLoaded and calling onActivate; the job's thread starts at the next job poll, and
// until the job is done the frame shows the loading screen and leaves every state alone.
class IGameState {
public:
    virtual ~IGameState() = default;
    virtual void load() = 0;
    virtual void unload() = 0;
    virtual void update(float dt) = 0;
    virtual void render() = 0;
    virtual void onActivate() {}
    virtual void onDeactivate() {}
    virtual std::string getName() const = 0;

    bool mLoaded = false;
};
