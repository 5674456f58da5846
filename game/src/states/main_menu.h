#pragma once

#include <memory>
#include <string>

#include "states/i_game_state.h"
#include "states/music_channel.h"

class Movie;

// The main menu as far as it goes yet: it loads on a background job behind the loading screen
// (the menu movie and the game's sound list), then shows the menu movie under the shown windows
// (on its first frame, where its loops run on) and plays the menu music once per activation.
class MainMenu : public IGameState {
public:
    MainMenu();
    ~MainMenu() override;

    // Starts the loading job; its thread starts at the next job poll.
    void load() override;
    void unload() override;
    void update(float dt) override;
    void render() override;
    void onActivate() override;
    void onDeactivate() override;
    std::string getName() const override { return "MainMenu"; }

    // The job's body, on the worker: ends with the first activation, then marks the state loaded.
    void initialize();

    std::unique_ptr<Movie> mMovie;
    bool mLoading = false;
    bool mMusicPending = false;
    MusicChannel mMusic;
};
