/*
 * Supplies the sample-level parts of a synthesiser: noise, two recursive filters, a table sine,
 * pitch conversion and an envelope. The classes carry state from one call to the next, so a sound
 * that should start from silence needs a fresh filter, and samples have to pass through process in
 * time order. The free functions depend on their arguments alone. Times are in seconds and
 * frequencies in hertz, at the fixed RATE.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace soundgen {

constexpr double TWO_PI = 6.283185307179586;
constexpr double RATE = 44100.0;

// A small deterministic noise source (xorshift32).
class Noise {
public:
    // Zero would stay zero under the shifts below, so that seed is swapped for a fixed non-zero
    // one.
    explicit Noise(uint32_t seed) : mState(seed ? seed : 0x9E3779B9u) {}
    // Uniform in -1..1.
    float next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return float(mState) / 2147483648.0f - 1.0f;
    }
    // Uniform in 0..1.
    double unit() { return 0.5 * (double(next()) + 1.0); }

private:
    uint32_t mState;
};

// Two-pole band-pass (constant peak gain).
class BandPass {
public:
    BandPass(double centre, double q) { tune(centre, q); }
    void tune(double centre, double q)
    {
        // Capping the centre at 19845 Hz keeps w below pi, where alpha stays positive.
        const double w = TWO_PI * std::min(centre, 0.45 * RATE) / RATE;
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        mB0 = alpha / a0;
        mB2 = -alpha / a0;
        mA1 = -2.0 * std::cos(w) / a0;
        mA2 = (1.0 - alpha) / a0;
    }
    float process(float x)
    {
        const double y = mB0 * x + mB2 * mX2 - mA1 * mY1 - mA2 * mY2;
        mX2 = mX1;
        mX1 = x;
        mY2 = mY1;
        mY1 = y;
        return float(y);
    }

private:
    double mB0 = 0, mB2 = 0, mA1 = 0, mA2 = 0;
    double mX1 = 0, mX2 = 0, mY1 = 0, mY2 = 0;
};

// One-pole low-pass.
class LowPass {
public:
    explicit LowPass(double cutoff) : mA(1.0 - std::exp(-TWO_PI * cutoff / RATE)) {}
    float process(float x)
    {
        mY += mA * (x - mY);
        return float(mY);
    }

private:
    double mA;
    double mY = 0.0;
};

// sin(2 pi x) from a table: the sequencer runs many oscillators per sample.
inline double sineCycles(double x)
{
    static constexpr int SIZE = 4096;
    static const std::array<float, SIZE + 1> table = [] {
        std::array<float, SIZE + 1> t{};
        for (int i = 0; i <= SIZE; ++i)
            t[size_t(i)] = float(std::sin(TWO_PI * i / SIZE));
        return t;
    }();
    const double f = (x - std::floor(x)) * SIZE;
    // Rounding can lift f to SIZE when x lies just below a whole number; the clamp then reads the
    // last pair with frac 1.
    const int i = std::min(int(f), SIZE - 1);
    const double frac = f - i;
    return table[size_t(i)] + frac * (table[size_t(i) + 1] - table[size_t(i)]);
}

inline double midiToHz(double note)
{
    // Note 69 gives 440 Hz and note 57, an octave lower, 220 Hz.
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Attack ramp, then exponential decay with time constant tau.
inline double envelope(double t, double attack, double tau)
{
    if (t < 0.0)
        return 0.0;
    const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-t / tau);
}

} // namespace soundgen
