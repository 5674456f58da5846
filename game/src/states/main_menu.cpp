#include "states/main_menu.h"

#include "core/function.h"
#include "core/job_manager.h"
#include "sound_system/sound_manager.h"
#include "states/game_state_manager.h"
#include "states/movie.h"

namespace {

// The menu's movie runs at twice the usual rate.
constexpr float MENU_MOVIE_UPDATE_RATE = 60.0f;

} // namespace

MainMenu::MainMenu() = default;

MainMenu::~MainMenu()
{
    unload();
}

void MainMenu::load()
{
    if (mLoaded || mLoading)
        return;
    mLoading = true;
    KX::JobManager::instance->addJob(new KX::Function<MainMenu>(this, &MainMenu::initialize));
}

void MainMenu::initialize()
{
    mMovie = std::make_unique<Movie>();
    mMovie->mUpdateRate = MENU_MOVIE_UPDATE_RATE;
    mMovie->load("main_menu_movie", "default");
    if (gSoundManager)
        gSoundManager->loadSoundResources("sound_resources_lua", "default");
    onActivate();
    mLoading = false;
    mLoaded = true;
}

void MainMenu::unload()
{
    onDeactivate();
    mMovie.reset();
    mLoaded = false;
}

void MainMenu::onActivate()
{
    mMusicPending = true;
}

void MainMenu::onDeactivate()
{
    mMusicPending = false;
    mMusic.stop();
    if (mMovie)
        mMovie->stopSounds();
}

void MainMenu::update(float dt)
{
    if (mMusicPending && gSoundManager) {
        mMusicPending = false;
        mMusic.play("main_menu_ogg");
    }
    if (mMovie)
        mMovie->update(dt);
}

void MainMenu::render()
{
    if (mMovie)
        mMovie->render();
    renderShownWindows();
}
