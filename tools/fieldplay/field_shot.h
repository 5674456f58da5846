#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace KX {
class Sprite;
}

class GameField;
class GameFieldRenderer;

// The game's field renderer on a field that is played headless, drawn over a plain backdrop in
// place of the level screen's, and read back from the scene as the screen would show it.
class FieldShot {
public:
    static constexpr int WIDTH = 1024;
    static constexpr int HEIGHT = 768;
    // The backdrop's corners, top left, top right, bottom left, bottom right: deep blue-violet,
    // lighter at the top.
    static constexpr std::uint32_t BACKDROP[4] = {0xFF2A2070, 0xFF1A1650, 0xFF120E38, 0xFF0A0822};

    // The render system must be on a device that can read its pixels back (OpenGL).
    explicit FieldShot(GameField& field);
    ~FieldShot();
    FieldShot(const FieldShot&) = delete;
    FieldShot& operator=(const FieldShot&) = delete;

    // The looks and the layered effects advance with the field's frame.
    void update(float dt);
    // One frame: backdrop, field, then the flights' trails; the scene as WIDTH x HEIGHT RGBA
    // rows, top first, opaque. Empty when the pixels cannot be read.
    std::vector<std::uint8_t> render();

    GameFieldRenderer& renderer() { return *mRenderer; }

    static bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba);

private:
    std::unique_ptr<GameFieldRenderer> mRenderer;
    KX::Sprite* mBackdrop = nullptr;
};
