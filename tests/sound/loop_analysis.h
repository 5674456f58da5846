#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

// Measures on decoded music loops (16-bit interleaved stereo at 44.1 kHz).
namespace loop_analysis {

inline std::vector<float> downmix(const std::vector<int16_t>& stereo)
{
    std::vector<float> mono(stereo.size() / 2);
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = (float(stereo[2 * i]) + float(stereo[2 * i + 1])) / 65536.0f;
    return mono;
}

// Energy of each pitch class (0 = C) in each block of about 0.19 s, from MIDI notes 36 to 95
// found in the signal at a quarter of the rate.
inline std::vector<std::array<double, 12>> chromagram(const std::vector<float>& mono)
{
    std::vector<float> low(mono.size() / 4);
    for (size_t i = 0; i < low.size(); ++i)
        low[i] = 0.25f * (mono[4 * i] + mono[4 * i + 1] + mono[4 * i + 2] + mono[4 * i + 3]);
    const double rate = 44100.0 / 4.0;
    constexpr size_t BLOCK = 2048;
    std::vector<std::array<double, 12>> out(low.size() / BLOCK);
    for (int note = 36; note < 96; ++note) {
        const double hz = 440.0 * std::pow(2.0, (note - 69) / 12.0);
        const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / rate);
        for (size_t b = 0; b < out.size(); ++b) {
            double s1 = 0.0, s2 = 0.0;
            for (size_t i = 0; i < BLOCK; ++i) {
                const double s = low[b * BLOCK + i] + coefficient * s1 - s2;
                s2 = s1;
                s1 = s;
            }
            out[b][size_t(note % 12)] += std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2));
        }
    }
    return out;
}

inline std::array<double, 12> chroma(const std::vector<std::array<double, 12>>& gram)
{
    std::array<double, 12> sum{};
    for (const auto& block : gram)
        for (size_t k = 0; k < 12; ++k)
            sum[k] += block[k];
    return sum;
}

// The key whose profile best matches the chroma: 0..11 major on that root, 12..23 minor.
inline int likeliestKey(const std::array<double, 12>& energy)
{
    static const double major[12] = {6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88};
    static const double minor[12] = {6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17};
    auto correlation = [&](const double* profile, int root) {
        double mx = 0, my = 0;
        for (int i = 0; i < 12; ++i) {
            mx += energy[size_t(i)] / 12.0;
            my += profile[i] / 12.0;
        }
        double sxy = 0, sxx = 0, syy = 0;
        for (int i = 0; i < 12; ++i) {
            const double x = energy[size_t((i + root) % 12)] - mx, y = profile[i] - my;
            sxy += x * y;
            sxx += x * x;
            syy += y * y;
        }
        return sxy / std::sqrt(sxx * syy + 1e-30);
    };
    int best = 0;
    double bestScore = -2.0;
    for (int key = 0; key < 24; ++key) {
        const double score = correlation(key < 12 ? major : minor, key % 12);
        if (score > bestScore) {
            bestScore = score;
            best = key;
        }
    }
    return best;
}

// How much the loop resembles itself moved on by a share of its length (1: a plain repeat),
// compared on the chromagram, so that harmony and melody count and noise does not.
inline double selfSimilarity(const std::vector<std::array<double, 12>>& gram, double share)
{
    const size_t blocks = gram.size();
    const size_t by = size_t(std::lround(share * double(blocks)));
    double mean = 0.0;
    for (const auto& block : gram)
        mean += std::accumulate(block.begin(), block.end(), 0.0) / double(12 * blocks);
    double sxy = 0, sxx = 0;
    for (size_t b = 0; b < blocks; ++b) {
        for (size_t k = 0; k < 12; ++k) {
            const double x = gram[b][k] - mean, y = gram[(b + by) % blocks][k] - mean;
            sxy += x * y;
            sxx += x * x;
        }
    }
    return sxy / (sxx + 1e-30);
}

// The jump from the last frame into the first, against the jumps between neighbouring frames
// inside the loop: the share of those that are larger (0 means no step inside is as large).
inline double wrapJumpRank(const std::vector<int16_t>& stereo)
{
    const size_t frames = stereo.size() / 2;
    double worst = 1.0;
    for (size_t c = 0; c < 2; ++c) {
        // Second differences: a click stands out from any smooth waveform.
        auto at = [&](size_t i) { return double(stereo[2 * (i % frames) + c]); };
        auto bend = [&](size_t i) { return std::fabs(at(i + 1) - 2.0 * at(i) + at(i + frames - 1)); };
        const double wrap = std::max(bend(frames - 1), bend(0));
        size_t larger = 0;
        for (size_t i = 1; i + 1 < frames; ++i)
            larger += bend(i) > wrap;
        worst = std::min(worst, double(larger) / double(frames));
    }
    return worst;
}

} // namespace loop_analysis
