/*
 * Turns a moving head position into a bent, textured strip. When enough time has gathered, update
 * shifts the head into the point list and calls updateSegments, which derives running angles and
 * then two edge vertices per point. Later draw calls use those stored edges, reshaping one
 * borrowed sprite for each segment, so edges change only when a sample is taken or updateSegments
 * is called directly.
 */
#include "render/trail_renderer.h"

#include <cmath>

#include "animation/animation.h"
#include "render/sprite.h"

namespace KX {

namespace {

constexpr float PI = 3.14159265358979323846f;

float degrees(float radians)
{
    return radians * 180.0f / PI;
}

// Directions too short to tell anything take the direction of the whole trail.
constexpr float MIN_DIRECTION_LENGTH = 0.05f;

} // namespace

// Positive angles turn the x axis towards the y axis: (1, 0) by 90 about the origin gives (0, 1).
void rotatePoint(Vector2& point, float angle, float centerX, float centerY)
{
    const float a = angle * PI / 180.0f;
    const float dx = point.x - centerX;
    const float dy = point.y - centerY;
    const float c = std::cos(a);
    const float s = std::sin(a);
    point = Vector2(centerX + c * dx - s * dy, centerY + c * dy + s * dx);
}

TrailRenderer::TrailRenderer(Sprite* sprite, const Sprite* templateSprite, float duration,
                             unsigned pointCount, const Vector2& start)
    : mPoints(pointCount, start),
      mEdges(pointCount),
      mAngles(pointCount, 0.0f),
      mPointCount(pointCount),
      mDuration(duration),
      mSprite(sprite)
{
    mStepTime = pointCount > 0 ? duration / float(pointCount) : 0.0f;
    if (templateSprite) {
        mTextureRect = templateSprite->getSrcRect();
        mHalfWidth = templateSprite->mSize.y;
        mWidthScale = templateSprite->mScale.y;
    }
}

void TrailRenderer::bindToAnimation(Animation& animation)
{
    animation.addParameter<Vector2>("pos", &mHead);
}

void TrailRenderer::update(float dt)
{
    mStepTime = mPointCount > 0 ? mDuration / float(mPointCount) : 0.0f;
    mAccumulator += dt;
    // At most one sample per update, however long the frame.
    if (!(mAccumulator > mStepTime) || mPoints.empty())
        return;
    // The surplus is dropped, not carried over. With a step of 0.05 and frames of 0.03, every
    // second frame takes a sample.
    mAccumulator = 0.0f;
    // The old last point is overwritten before the shift, so A B C with head H becomes B H H. From
    // two points up, the last two then coincide and the final segment has no length, a case the
    // direction fallback in updateSegments has to cover.
    mPoints.back() = mHead;
    for (size_t i = 0; i + 1 < mPoints.size(); ++i)
        mPoints[i] = mPoints[i + 1];
    mPoints.pop_back();
    mPoints.push_back(mHead);
    updateSegments();
}

void TrailRenderer::updateSegments()
{
    const size_t n = mPoints.size();
    mEdges.resize(n);
    mAngles.resize(n);
    if (n == 0)
        return;
    const Vector2 whole = mPoints.back() - mPoints.front();
    for (size_t i = 0; i < n; ++i) {
        // The first point is measured against the x axis, which makes its angle absolute; later
        // points add their turn to the one before.
        Vector2 incoming = i == 0 ? Vector2(1.0f, 0.0f) : mPoints[i] - mPoints[i - 1];
        Vector2 outgoing;
        if (i + 1 < n)
            outgoing = mPoints[i + 1] - mPoints[i];
        else
            outgoing = i > 0 ? mPoints[i] - mPoints[i - 1] : Vector2(1.0f, 0.0f);
        // A short segment is replaced alike as the outgoing side of one point and the incoming
        // side of the next, so the running sum stays consistent.
        if (incoming.length() < MIN_DIRECTION_LENGTH)
            incoming = whole;
        if (outgoing.length() < MIN_DIRECTION_LENGTH)
            outgoing = whole;
        incoming.normalize();
        outgoing.normalize();

        float turn = degrees(clampedAcos(outgoing.x * incoming.x + outgoing.y * incoming.y));
        // Bring the incoming direction onto the x axis; the outgoing one then shows the side.
        float toAxis = degrees(clampedAcos(incoming.x));
        if (incoming.y > 0.0f)
            toAxis = -toAxis;
        rotatePoint(incoming, toAxis, 0.0f, 0.0f);
        rotatePoint(outgoing, toAxis, 0.0f, 0.0f);
        // Angles are stored with the opposite sign to rotatePoint: a first segment along (0, 1)
        // gives -90.
        if (outgoing.y > 0.0f)
            turn = -turn;
        mAngles[i] = i == 0 ? turn : mAngles[i - 1] + turn;
    }

    const float w = mHalfWidth * mWidthScale;
    for (size_t a = 0; a < n; ++a) {
        // Inner points take the mean of the segments on both sides, so neighbouring quads share
        // one slanted edge. The angles are sums that do not wrap, so 170 and 190 average to 180.
        float q = 0.0f;
        if (a == 0)
            q = mAngles[0];
        else if (a + 1 < n)
            q = (mAngles[a - 1] + mAngles[a]) / 2.0f;
        const Vector2& point = mPoints[a];
        Edge& edge = mEdges[a];
        edge.mLeft = point + Vector2(w, 0.0f);
        edge.mRight = point + Vector2(-w, 0.0f);
        // The minus sign undoes the stored sign. For a direction of (1, 0), q is 0 and the left
        // vertex lands at (0, w) from the point; for (0, 1), q is -90 and it lands at (-w, 0).
        rotatePoint(edge.mLeft, 90.0f - q, point.x, point.y);
        rotatePoint(edge.mRight, 90.0f - q, point.x, point.y);
    }
}

float TrailRenderer::totalLength() const
{
    float length = 0.0f;
    for (size_t i = 0; i + 1 < mPoints.size(); ++i)
        length += (mPoints[i + 1] - mPoints[i]).length();
    return length;
}

void TrailRenderer::draw()
{
    if (!mSprite || mEdges.size() < 2 || mPoints.size() < mEdges.size())
        return;
    const float length = totalLength();
    const float left = mTextureRect.mLeft;
    const float span = mTextureRect.mRight - mTextureRect.mLeft;
    float run = 0.0f;
    for (size_t i = 0; i + 1 < mEdges.size(); ++i) {
        // Texture is shared out by distance, not by point. With a span of 100 and segments of 30
        // and 10, the quads cover 0 to 75 and 75 to 100 from the left edge. Zero length would
        // divide by zero, so it gets 0.
        const float u0 = length > 0.0f ? left + span * run / length : 0.0f;
        run += (mPoints[i + 1] - mPoints[i]).length();
        const float u1 = length > 0.0f ? left + span * run / length : 0.0f;
        mSprite->setSrcRect(0, Rect(u0, mTextureRect.mTop, u1, mTextureRect.mBottom), true);
        // Column 0 is the older end and column 1 the newer. The same four vertices are reused, so
        // each segment must be drawn before the next overwrites them.
        mSprite->setVertexOffset(mEdges[i].mLeft, 0, 0);
        mSprite->setVertexOffset(mEdges[i].mRight, 0, 1);
        mSprite->setVertexOffset(mEdges[i + 1].mLeft, 1, 0);
        mSprite->setVertexOffset(mEdges[i + 1].mRight, 1, 1);
        mSprite->draw();
    }
}

} // namespace KX
