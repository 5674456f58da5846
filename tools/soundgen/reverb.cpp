/*
 * Adds a simulated room to a stereo loop in place. Both sides are mixed into one input that feeds
 * two sets of delay lines; in each set eight combs run side by side and their sum goes through
 * four all-passes in turn. The delay lines keep their contents between the two passes, which
 * carries the tail across the loop point.
 */
#include "reverb.h"

#include <cstddef>

namespace soundgen {

namespace {

class Comb {
public:
    explicit Comb(size_t length) : mBuffer(length, 0.0f) {}
    float process(float x)
    {
        const float y = mBuffer[mIndex];
        // An impulse of 1 leaves after one buffer length as 1 and after two as 0.7 * 0.82 = 0.574;
        // this low-pass dulls the sound a little more on each trip.
        mStore = y * (1.0f - DAMP) + mStore * DAMP;
        mBuffer[mIndex] = x + mStore * FEEDBACK;
        mIndex = mIndex + 1 == mBuffer.size() ? 0 : mIndex + 1;
        return y;
    }

private:
    static constexpr float FEEDBACK = 0.82f;
    static constexpr float DAMP = 0.3f;
    std::vector<float> mBuffer;
    size_t mIndex = 0;
    float mStore = 0.0f;
};

class AllPass {
public:
    explicit AllPass(size_t length) : mBuffer(length, 0.0f) {}
    float process(float x)
    {
        const float stored = mBuffer[mIndex];
        mBuffer[mIndex] = x + stored * 0.5f;
        mIndex = mIndex + 1 == mBuffer.size() ? 0 : mIndex + 1;
        return stored - x;
    }

private:
    std::vector<float> mBuffer;
    size_t mIndex = 0;
};

class Channel {
public:
    explicit Channel(size_t spread)
    {
        for (size_t length : {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617})
            mCombs.emplace_back(length + spread);
        for (size_t length : {556, 441, 341, 225})
            mAllPasses.emplace_back(length + spread);
    }
    float process(float x)
    {
        float sum = 0.0f;
        for (Comb& comb : mCombs)
            sum += comb.process(x);
        for (AllPass& pass : mAllPasses)
            sum = pass.process(sum);
        return sum;
    }

private:
    std::vector<Comb> mCombs;
    std::vector<AllPass> mAllPasses;
};

} // namespace

void Reverb::applyToLoop(std::vector<float>& left, std::vector<float>& right, double amount)
{
    if (amount <= 0.0 || left.empty())
        return;
    // The 23 extra samples in each right-hand delay make the sides differ although both get the
    // same input.
    Channel roomLeft(0), roomRight(23);
    const size_t frames = left.size();
    std::vector<float> wetLeft(frames), wetRight(frames);
    constexpr float INPUT_GAIN = 0.015f;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < frames; ++i) {
            const float in = (left[i] + right[i]) * INPUT_GAIN;
            wetLeft[i] = roomLeft.process(in);
            wetRight[i] = roomRight.process(in);
        }
    }
    const float wet = float(3.0 * amount);
    // The dry signal changes only now, since both passes must read it unaltered.
    for (size_t i = 0; i < frames; ++i) {
        left[i] += wet * wetLeft[i];
        right[i] += wet * wetRight[i];
    }
}

} // namespace soundgen
