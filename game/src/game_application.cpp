#include "game_application.h"

GameApplication::GameApplication()
{
    // (text table) the localised text of key "LM2"; register the command "openUrl".
    mName = "Lumorra 2";
}

void GameApplication::update()
{
}

void GameApplication::render()
{
    // (render system) begin the frame into the scene texture, cleared to grey; end the frame;
    // present.
}

void GameApplication::create()
{
}

void GameApplication::destroy()
{
}

void GameApplication::updateLoading()
{
}

void GameApplication::renderLoading()
{
}

void GameApplication::renderBorders(KX::Vector2&, KX::Vector2&)
{
}

void GameApplication::renderCursor(float)
{
}
