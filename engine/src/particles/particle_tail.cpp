/*
 * Builds a textured ribbon behind a moving particle out of a ring of quads. Live segments run from
 * the oldest, at mHead - mCount + 1, to the head at mHead, and at() wraps these indices. An update
 * moves the head to the new point, consumes length at the back, spreads the texture, and only then
 * opens a new segment if the particle has gone far enough. init must come first; draw shows the
 * corners that update left.
 */
#include "particles/particle_tail.h"

#include <algorithm>
#include <cmath>

#include "render/sprite.h"

namespace KX {

namespace {

// Spare entries past the ring.
constexpr int SPARE_SEGMENTS = 100;
// Below this a direction cannot be taken from a vector.
constexpr float MIN_LENGTH = 1e-4f;

Vector2 normalized(Vector2 v)
{
    v.normalize();
    return v;
}

float dot(const Vector2& a, const Vector2& b)
{
    return a.x * b.x + a.y * b.y;
}

// A quad whose ends crossed over is folded flat instead of drawn twisted.
void untwist(ParticleTailSegment& t)
{
    Vector2* c = t.mCorners;
    // e points along the quad, square to its start edge. With c[0] = (0, 2) and c[3] = (0, -2) it
    // is (4, 0); an end corner at (-1, 2) gives -4, so c[0] moves onto it.
    const Vector2 e(c[0].y - c[3].y, -(c[0].x - c[3].x));
    if (dot(c[1] - c[0], e) < 0.0f)
        c[0] = c[1];
    if (dot(c[2] - c[3], e) < 0.0f)
        c[3] = c[2];
}

} // namespace

// params is kept as a pointer, so it must stay alive as long as the tail is used.
void ParticleTail::init(Sprite* sprite, const ParticleTailParams* params)
{
    mSprite = sprite;
    mParams = params;
    mSegmentCount = params->ringCapacity() + SPARE_SEGMENTS;
    mSegments = std::make_unique<ParticleTailSegment[]>(size_t(mSegmentCount));
    mCount = 0;
    mHead = 0;
}

// The parameters can change after init, so the ring is held to the segments allocated. It is 0
// after releaseSegments, which makes update and draw return.
int ParticleTail::ring() const
{
    return mParams ? std::min(mParams->ringCapacity(), mSegmentCount) : 0;
}

// The ring must not be 0 here. % keeps the sign, so in a ring of 9 index -2 gives -2 and then 7.
int ParticleTail::wrap(int index) const
{
    const int r = ring();
    const int m = index % r;
    return m < 0 ? m + r : m;
}

// A delta of (3, 4) with width 2 gives length 5, direction (0.6, 0.8) and normal (-1.6, 1.2). An
// empty segment counts as length 1, which avoids a division by zero.
void ParticleTail::computeSegment(ParticleTailSegment& s, float width)
{
    s.mDelta = s.mB - s.mA;
    float length = s.mDelta.length();
    if (length < 0.0001f || length > 10000000.0f)
        length = 1.0f;
    s.mDirection = s.mDelta / length;
    s.mNormalWidth = Vector2(-s.mDirection.y * width, s.mDirection.x * width);
    s.mLength = length;
}

// Offsets follow the sum of two neighbouring normals, so one quad's end and the next one's start
// spread alike at a bend. The target may be its own neighbour, which gives a square end, since
// only corners are written.
void ParticleTail::joinSegments(const ParticleTailSegment& s, const ParticleTailSegment& n, ParticleTailSegment& t,
                                float width)
{
    const Vector2 m1 = normalized(t.mNormalWidth + s.mNormalWidth) * width;
    const Vector2 m2 = normalized(n.mNormalWidth + t.mNormalWidth) * width;
    const Vector2 start = t.mA + t.mDirection * 0.1f;
    t.mCorners[0] = start + m1;
    t.mCorners[3] = start - m1;
    t.mCorners[1] = t.mB + m2;
    t.mCorners[2] = t.mB - m2;
    untwist(t);
}

void ParticleTail::joinSegmentEnd(const ParticleTailSegment& s, ParticleTailSegment& t, float width)
{
    const Vector2 m = normalized(s.mNormalWidth + t.mNormalWidth) * width;
    t.mCorners[1] = t.mB + m;
    t.mCorners[2] = t.mB - m;
    untwist(t);
}

void ParticleTail::rebuildHead(const Vector2& point, const Vector2& n)
{
    const ParticleTailParams& p = *mParams;
    const float halfHead = float(p.mHeadSize) * 0.5f;
    ParticleTailSegment& h = at(mHead);
    ParticleTailSegment& behind = at(mHead - 1);
    ParticleTailSegment& q = at(mHead - 2);
    h.mA = point - n * halfHead;
    h.mB = point + n * halfHead;
    h.mU0 = p.mTexWidth - float(p.mHeadSizeTex);
    h.mU1 = p.mTexWidth;
    behind.mA = mAnchor - n * 0.1f;
    behind.mB = h.mA;
    behind.mU0 = p.mTexWidth - float(p.mHeadSizeTex) - 10.0f;
    behind.mU1 = p.mTexWidth - float(p.mHeadSize);
    // Joins read the normals, so all three segments are computed before the first join.
    computeSegment(behind, mWidth);
    computeSegment(q, mWidth);
    computeSegment(h, mWidth);
    joinSegments(h, h, h, mWidth);
    joinSegments(q, behind, behind, mWidth);
    joinSegmentEnd(behind, q, mWidth);
}

void ParticleTail::update(float dt, const Vector2& point)
{
    const int r = ring();
    if (r == 0)
        return;
    const ParticleTailParams& p = *mParams;
    mHead = wrap(mHead);

    // The head follows the particle; far enough from the anchor, a new segment is due.
    bool newSegment = false;
    Vector2 n;
    if (mCount < r && mMoved) {
        const Vector2 v = point - mAnchor;
        const float length = v.length();
        if (length >= MIN_LENGTH) {
            n = v / length;
            rebuildHead(point, n);
            // With a head of 20 and a minimum distance of 10, a segment is due beyond 21.
            newSegment = float(p.mHeadSize) * 0.5f + p.mMinDistSegments + 1.0f < length;
        }
    }

    if (mCount >= 1) {
        // Shortening from the back; a long tail keeps up with the particle. A step of 0 (an
        // inactive effect) has no speed to keep up with.
        float speed = p.mFadeSpeed;
        // mLastPoint still holds an earlier point: 10 units moved in 0.1 s make a speed of 90, so
        // 9 units are consumed.
        if (mCount > p.mMaxSegments && dt > 0.0f)
            speed = std::max(speed, (mLastPoint - point).length() / dt * 0.9f);
        float budget = speed * dt;
        mTotalLength = 0.0f;
        // With a budget of 6, an oldest segment of 4 goes whole and the next one loses 2.
        for (int taken = 0;;) {
            const ParticleTailSegment& oldest = at(mHead - mCount + 1);
            if (budget >= oldest.mLength && taken + 1 <= mCount) {
                --mCount;
                ++taken;
                budget -= oldest.mLength;
            } else {
                break;
            }
        }
        if (mCount >= 1) {
            const int index = mHead - mCount + 1;
            ParticleTailSegment& stop = at(index);
            stop.mA += stop.mDirection * budget;
            computeSegment(stop, mWidth);
            joinSegments(stop, at(index + 1), stop, mWidth);
        }
        for (int j = 1; j <= mCount - 1; ++j)
            mTotalLength += at(mHead - j).mLength;
        // The texture runs from the head's start down to 0 at the far end, by length.
        const float base = p.mTexWidth - float(p.mHeadSizeTex);
        // For a base of 100 and lengths 30 and 20 from the head, the spans are 40 to 100 and 0 to
        // 40.
        float sum = 0.0f;
        float previousU0 = base;
        for (int j = 1; j <= mCount - 1; ++j) {
            ParticleTailSegment& s = at(mHead - j);
            sum += s.mLength;
            s.mU1 = previousU0;
            s.mU0 = mTotalLength > 0.0f ? base - base * sum / mTotalLength : base;
            previousU0 = s.mU0;
        }
    }

    if (newSegment) {
        // The old head slot becomes the segment behind, which starts almost empty at the new
        // anchor and stretches in later steps.
        mHead = mHead + 1 >= r ? 0 : mHead + 1;
        ++mCount;
        mAnchor = point - n * (float(p.mHeadSize) * 0.5f);
        rebuildHead(point, n);
    }

    // mLastPoint is kept here, so small steps add up: of two steps of 0.06 along one axis, the
    // second counts as movement.
    if (std::fabs(mLastPoint.x - point.x) <= 0.1f && std::fabs(mLastPoint.y - point.y) <= 0.1f) {
        mMoved = false;
        return;
    }
    mMoved = true;
    mLastPoint = point;
    if (mCount <= 1) {
        // Starts over with three empty segments at the point.
        for (int i = 0; i < 3; ++i) {
            mSegments[size_t(i)] = ParticleTailSegment();
            mSegments[size_t(i)].mA = point;
            mSegments[size_t(i)].mB = point;
        }
        mHead = 2;
        mCount = 3;
        mAnchor = point;
        mTotalLength = 0.0f;
    }
}

void ParticleTail::draw()
{
    if (mCount < 2 || !mSprite || !mParams || ring() == 0)
        return;
    const ParticleTailParams& p = *mParams;
    // Runs from the oldest segment to the head, which is drawn last.
    for (int b = 0; b < mCount; ++b) {
        const ParticleTailSegment& s = at(mHead + b - mCount + 1);
        mSprite->setVertexOffset(s.mCorners[0], 0, 0);
        mSprite->setVertexOffset(s.mCorners[1], 1, 0);
        mSprite->setVertexOffset(s.mCorners[2], 1, 1);
        mSprite->setVertexOffset(s.mCorners[3], 0, 1);
        mSprite->setVertexTexCoord(Vector2(s.mU0 + p.mTexLeft, p.mTexTop), 0, 0);
        mSprite->setVertexTexCoord(Vector2(s.mU1 + p.mTexLeft, p.mTexTop), 1, 0);
        mSprite->setVertexTexCoord(Vector2(s.mU1 + p.mTexLeft, p.mTexTop + p.mTexHeight), 1, 1);
        mSprite->setVertexTexCoord(Vector2(s.mU0 + p.mTexLeft, p.mTexTop + p.mTexHeight), 0, 1);
        mSprite->draw();
    }
}

} // namespace KX
