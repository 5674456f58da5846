/*
 * Scales the virtual screen by one factor until it touches two opposite window edges, then centres
 * it.
 */
#include "render/letterbox.h"

namespace KX {

Letterbox computeLetterbox(float virtualWidth, float virtualHeight, float windowWidth,
                           float windowHeight)
{
    Letterbox box;
    const float aspect = virtualWidth / virtualHeight;
    // A window wider in proportion gets side bars: 800x600 in 1920x1080 becomes 1440x1080 at x
    // offset 240.
    if (aspect < windowWidth / windowHeight)
        box.mSize = Vector2(windowHeight * aspect, windowHeight);
    else
        box.mSize = Vector2(windowWidth, windowWidth / aspect);
    box.mOffset = Vector2((windowWidth - box.mSize.x) * 0.5f, (windowHeight - box.mSize.y) * 0.5f);
    box.mScale = box.mSize.x / virtualWidth;
    return box;
}

} // namespace KX
