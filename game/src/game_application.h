#pragma once

#include <memory>

#include "application.h"
#include "ui_gallery.h"

// The game on top of the engine.
class GameApplication : public Application {
public:
    GameApplication();
    ~GameApplication() override = default;

    void update() override;
    void render() override;
    void create() override;
    void destroy() override;
    void updateLoading() override;
    void renderLoading() override;
    void renderBorders(KX::Vector2& size, KX::Vector2& offset) override;
    void renderCursor(float scale) override;

    // Debug: show the widget gallery window (the switch --ui-gallery).
    bool mShowUIGallery = false;
    std::unique_ptr<UIGallery> mGallery;
};
