#pragma once

#include <cstdint>
#include <memory>

#include "math/vector2.h"

namespace KX {

class Sprite;

// What every tail of one emitter shares; it lives in the emitter.
struct ParticleTailParams {
    int32_t mRingCapacity = 9; // mMaxSegments + 7: the ring's indices run modulo this
    int32_t mHeadSizeTex = 0;  // texels along x given to the head segment
    int32_t mHeadSize = 0;     // world length of the head segment
    int32_t mMaxSegments = 17; // above this many segments the tail shortens with the particle
    float mFadeSpeed = 0.0f;   // length consumed from the back per second
    float mMinDistSegments = 10.0f;
    // The sprite's first source rectangle: the texture strip stretched along the tail.
    float mTexWidth = 0.0f;
    float mTexHeight = 0.0f;
    float mTexLeft = 0.0f;
    float mTexTop = 0.0f;

    // A file's count gives the ring; it never has fewer than the three segments a tail starts
    // with, nor more than a tail could ever use.
    static constexpr int MAX_RING = 4096;
    // The ring for the current mMaxSegments: seven more (without overflowing on a file's count).
    void sizeRing()
    {
        const long long ring = (long long)mMaxSegments + 7;
        mRingCapacity = int32_t(ring < 0 ? 0 : (ring > MAX_RING ? MAX_RING : ring));
    }
    int ringCapacity() const { return mRingCapacity < 3 ? 3 : (mRingCapacity > MAX_RING ? MAX_RING : mRingCapacity); }
};

// One quad of a tail: from A to B, with its four corners and texture span.
struct ParticleTailSegment {
    Vector2 mA;
    Vector2 mB;
    Vector2 mCorners[4]; // start left, end left, end right, start right
    float mU0 = 0.0f;
    float mU1 = 0.0f;
    Vector2 mNormalWidth; // the normal times the width
    Vector2 mDelta;       // B - A
    Vector2 mDirection;
    float mLength = 0.0f;
};

// A ribbon trailing one particle: a ring of segments whose newest (the head) follows the particle
// and whose oldest are consumed from the back as the tail fades. Points are world coordinates.
class ParticleTail {
public:
    // Fresh cleared segments for the parameters' ring; no live segment.
    void init(Sprite* sprite, const ParticleTailParams* params);
    // The particle's point this step; dt may be 0.
    void update(float dt, const Vector2& point);
    void draw();
    void resetCounters()
    {
        mCount = 0;
        mHead = 0;
    }
    // Gives the segment array back; init makes a new one.
    void releaseSegments()
    {
        mSegments.reset();
        mSegmentCount = 0;
    }

    static void computeSegment(ParticleTailSegment& segment, float width);
    static void joinSegments(const ParticleTailSegment& segment, const ParticleTailSegment& neighbour,
                             ParticleTailSegment& target, float width);
    static void joinSegmentEnd(const ParticleTailSegment& segment, ParticleTailSegment& target, float width);

    int count() const { return mCount; }
    int head() const { return mHead; }
    const ParticleTailSegment& segment(int index) const { return mSegments[size_t(wrap(index))]; }

    Sprite* mSprite = nullptr;
    float mWidth = 0.0f;       // half width of the ribbon
    float mTotalLength = 0.0f; // of the segments behind the head

private:
    int ring() const;
    int wrap(int index) const;
    ParticleTailSegment& at(int index) { return mSegments[size_t(wrap(index))]; }
    // The head segment and the one behind it from the anchor to the point, along n.
    void rebuildHead(const Vector2& point, const Vector2& n);

    std::unique_ptr<ParticleTailSegment[]> mSegments;
    int mSegmentCount = 0;
    const ParticleTailParams* mParams = nullptr;
    int mCount = 0;
    int mHead = 0;
    Vector2 mAnchor;
    Vector2 mLastPoint;
    bool mMoved = false;
};

} // namespace KX
