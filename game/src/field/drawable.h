#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "math/rect.h"

class ScriptCache;

// One visual of a behaviour drawn at a chip's pixel position on a draw layer. It remembers
// whether it was visible before its last change, so animations can restart when it appears.
class Drawable {
public:
    explicit Drawable(int layer) : mLayer(layer) {}
    virtual ~Drawable() = default;
    Drawable(const Drawable&) = delete;
    Drawable& operator=(const Drawable&) = delete;

    virtual void render(int x, int y) = 0;
    virtual std::unique_ptr<Drawable> clone() const = 0;
    // False once there is nothing left to show; field effects are dropped then.
    virtual bool isAlive() = 0;
    virtual void update(float dt) = 0;

    void setVisible(bool visible)
    {
        mWasVisible = mVisible;
        mVisible = visible;
    }
    void setRestartOnShow(bool restart) { mRestartOnShow = restart; }
    void setCornerAlphas(float topLeft, float topRight, float bottomLeft, float bottomRight)
    {
        mCornerAlpha[0] = topLeft;
        mCornerAlpha[1] = topRight;
        mCornerAlpha[2] = bottomLeft;
        mCornerAlpha[3] = bottomRight;
    }
    void setAlpha(float alpha) { mAlpha = std::min(alpha, 1.0f); }

    bool mVisible = false;
    bool mWasVisible = false;
    int mLayer = 0;
    bool mRestartOnShow = true;
    float mCornerAlpha[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mAlpha = 1.0f;
    bool mClipped = false;
    KX::Rect mClipRect;
};

// A drawable of the kind "Sprite", "AnimSprite" or "ParticleFX"; any other kind gives none.
// Sprite tables come from the script cache; a table that cannot be opened is a fatal report.
std::unique_ptr<Drawable> createDrawable(const std::string& kind, int layer, const std::string& script,
                                         const std::string& table, ScriptCache& scripts);
