#pragma once

#include <vector>

#include "math/rect.h"
#include "math/vector2.h"

namespace KX {

class Animation;
class Sprite;

// Rotates the point in place by degrees about (centerX, centerY).
void rotatePoint(Vector2& point, float degrees, float centerX, float centerY);

// A ribbon behind a moving head: the head is sampled at a fixed rate into a short list of points,
// each point gets two edge vertices across the direction of travel, and every segment is drawn as
// one bent quad of a 1 x 1 sprite whose texture runs along the whole ribbon.
class TrailRenderer {
public:
    struct Edge {
        Vector2 mLeft;
        Vector2 mRight;
    };

    // The drawn sprite is borrowed and used at position (0, 0), scale 1 and angle 0. The template
    // sprite (may be null) gives the texture rectangle and the width.
    TrailRenderer(Sprite* sprite, const Sprite* templateSprite, float duration, unsigned pointCount,
                  const Vector2& start);

    // The head position as the parameter "pos".
    void bindToAnimation(Animation& animation);
    void update(float dt);
    void draw();
    float totalLength() const;
    void updateSegments();

    std::vector<Vector2> mPoints; // oldest first
    std::vector<Edge> mEdges;
    std::vector<float> mAngles; // degrees, the direction of each point's outgoing segment
    unsigned mPointCount = 0;
    float mStepTime = 0.0f;
    float mAccumulator = 0.0f;
    float mHalfWidth = 0.0f;
    float mWidthScale = 1.0f;
    float mDuration = 0.0f;
    Sprite* mSprite = nullptr;
    Rect mTextureRect;
    Vector2 mHead{0.0f, 0.0f};
};

} // namespace KX
