#include "synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace soundgen {

namespace {

constexpr double TWO_PI = 6.283185307179586;

// A small deterministic noise source (xorshift32).
class Noise {
public:
    explicit Noise(uint32_t seed) : mState(seed ? seed : 0x9E3779B9u) {}
    float next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return float(mState) / 2147483648.0f - 1.0f;
    }

private:
    uint32_t mState;
};

// Two-pole band-pass (constant peak gain).
class BandPass {
public:
    BandPass(double centre, double q)
    {
        const double w = TWO_PI * centre / SAMPLE_RATE;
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

double midiToHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// Attack ramp, then exponential decay with time constant tau.
double envelope(double t, double attack, double tau)
{
    if (t < 0.0)
        return 0.0;
    const double rise = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
    return rise * std::exp(-t / tau);
}

bool positive(const SoundSpec& desc, const char* key, double value, std::string& error)
{
    if (value > 0.0 && std::isfinite(value))
        return true;
    error = "line " + std::to_string(desc.mLine) + ": " + key + " must be a positive number";
    return false;
}

std::vector<std::string> splitList(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

} // namespace

uint32_t nameHash(const std::string& name)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

void normalisePeak(Audio& audio, float peak)
{
    float largest = 0.0f;
    for (float s : audio.mSamples)
        largest = std::max(largest, std::fabs(s));
    if (largest <= 0.0f)
        return;
    const float scale = peak / largest;
    for (float& s : audio.mSamples)
        s *= scale;
}

bool renderEffect(const SoundSpec& desc, Audio& out, std::string& error)
{
    struct Defaults {
        const char* kind;
        double freq, length;
    };
    static const Defaults defaults[] = {
        {"pop", 500.0, 0.12}, {"click", 2500.0, 0.04}, {"pluck", 440.0, 0.5},
        {"chime", 880.0, 1.5}, {"thud", 60.0, 0.35},
    };
    const Defaults* d = nullptr;
    for (const Defaults& candidate : defaults)
        if (desc.mKind == candidate.kind)
            d = &candidate;
    if (!d) {
        error = "line " + std::to_string(desc.mLine) + ": unknown effect kind '" + desc.mKind + "'";
        return false;
    }
    const double freq = desc.number("freq", d->freq);
    const double length = desc.number("length", d->length);
    if (!positive(desc, "freq", freq, error) || !positive(desc, "length", length, error))
        return false;
    if (freq >= SAMPLE_RATE / 2.0) {
        error = "line " + std::to_string(desc.mLine) + ": freq must stay below 22050";
        return false;
    }

    const size_t frames = size_t(std::lround(length * SAMPLE_RATE));
    out.mChannels = 1;
    out.mSamples.assign(frames, 0.0f);
    Noise noise(nameHash(desc.mName));
    BandPass band(std::min(freq, 18000.0), 1.5);
    BandPass low(std::min(freq * 3.0, 18000.0), 0.7);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / SAMPLE_RATE;
        double v = 0.0;
        if (desc.mKind == "pop") {
            // A quick downward sweep with a breath of noise at the start.
            const double f = freq * (0.6 + 1.0 * std::exp(-t / (length * 0.25)));
            phase += TWO_PI * f / SAMPLE_RATE;
            v = std::sin(phase) * envelope(t, 0.002, length * 0.25) +
                0.3 * noise.next() * envelope(t, 0.0005, 0.004);
        } else if (desc.mKind == "click") {
            v = band.process(noise.next()) * envelope(t, 0.0005, length / 6.0);
        } else if (desc.mKind == "pluck") {
            const double tau = length / 3.0;
            for (int k = 1; k <= 3; ++k)
                v += std::sin(TWO_PI * freq * k * t) / k * envelope(t, 0.003, tau / k);
        } else if (desc.mKind == "chime") {
            static const double ratios[] = {1.0, 2.756, 5.404, 8.933};
            static const double amps[] = {1.0, 0.5, 0.3, 0.15};
            for (int k = 0; k < 4; ++k)
                if (freq * ratios[k] < SAMPLE_RATE / 2.0)
                    v += amps[k] * std::sin(TWO_PI * freq * ratios[k] * t) *
                         envelope(t, 0.002, length / (2.0 + 1.5 * k));
        } else { // thud
            const double f = freq * (1.0 + 1.5 * std::exp(-t / 0.04));
            phase += TWO_PI * f / SAMPLE_RATE;
            v = std::sin(phase) * envelope(t, 0.002, length / 4.0) +
                0.4 * low.process(noise.next()) * envelope(t, 0.001, 0.02);
        }
        // A short fade so the end never clicks.
        const double tail = double(frames - i) / SAMPLE_RATE;
        if (tail < 0.005)
            v *= tail / 0.005;
        out.mSamples[i] = float(v);
    }
    normalisePeak(out, PEAK);
    return true;
}

bool renderMusic(const SoundSpec& desc, Audio& out, std::string& error)
{
    const std::string where = "line " + std::to_string(desc.mLine) + ": ";
    const double tempo = desc.number("tempo", 96.0);
    const double bars = desc.number("bars", 16.0);
    const double root = desc.number("root", 45.0);
    if (!positive(desc, "tempo", tempo, error) || !positive(desc, "bars", bars, error))
        return false;
    if (bars != std::floor(bars) || bars > 256) {
        error = where + "bars must be a whole number up to 256";
        return false;
    }
    struct Chord {
        int offset;
        bool minor;
    };
    std::vector<Chord> chords;
    for (const std::string& token : splitList(desc.text("chords", "0m,8M,3M,10M"))) {
        char* end = nullptr;
        const long offset = std::strtol(token.c_str(), &end, 10);
        if (end == token.c_str() || (std::string(end) != "M" && std::string(end) != "m")) {
            error = where + "a chord is a semitone offset and M or m, got '" + token + "'";
            return false;
        }
        chords.push_back({int(offset), *end == 'm'});
    }
    if (chords.empty()) {
        error = where + "no chords";
        return false;
    }
    bool pad = false, bass = false, arp = false, perc = false;
    for (const std::string& voice : splitList(desc.text("voices", "pad,bass,arp,perc"))) {
        if (voice == "pad")
            pad = true;
        else if (voice == "bass")
            bass = true;
        else if (voice == "arp")
            arp = true;
        else if (voice == "perc")
            perc = true;
        else {
            error = where + "unknown voice '" + voice + "'";
            return false;
        }
    }

    const double beat = 60.0 / tempo;
    const double bar = 4.0 * beat;
    const size_t loopFrames = size_t(std::lround(bars * bar * SAMPLE_RATE));
    const size_t tailFrames = size_t(10 * SAMPLE_RATE);
    std::vector<float> left(loopFrames + tailFrames, 0.0f), right(loopFrames + tailFrames, 0.0f);
    Noise noise(nameHash(desc.mName));

    // One note: a sum of partials under an envelope, panned (-1 left .. 1 right).
    auto note = [&](double start, double hz, double duration, double attack, double tau, double gain,
                    double pan, const std::vector<double>& partials, double detune) {
        const size_t first = size_t(std::lround(start * SAMPLE_RATE));
        const size_t count = size_t((duration + 10.0 * tau) * SAMPLE_RATE);
        const double l = gain * std::sqrt(0.5 * (1.0 - pan));
        const double r = gain * std::sqrt(0.5 * (1.0 + pan));
        // Held for the duration (sinking towards 0.3 when tau is shorter), then released with
        // the same time constant from wherever it got to.
        auto held = [&](double t) {
            const double rise = std::min(1.0, t / attack);
            return tau < duration ? rise * (0.3 + 0.7 * std::exp(-t / tau)) : rise;
        };
        const double releaseFrom = held(duration);
        for (size_t i = 0; i < count && first + i < left.size(); ++i) {
            const double t = double(i) / SAMPLE_RATE;
            const double env = t <= duration ? held(t) : releaseFrom * std::exp(-(t - duration) / tau);
            double v = 0.0;
            for (size_t k = 0; k < partials.size(); ++k) {
                const double f = hz * double(k + 1);
                if (f < SAMPLE_RATE / 2.0)
                    v += partials[k] * std::sin(TWO_PI * f * (1.0 + detune) * t);
            }
            left[first + i] += float(v * env * l);
            right[first + i] += float(v * env * r);
        }
    };
    auto noiseHit = [&](double start, double centre, double tau, double gain, double pan) {
        BandPass band(centre, 1.2);
        const size_t first = size_t(std::lround(start * SAMPLE_RATE));
        const size_t count = size_t(6.0 * tau * SAMPLE_RATE);
        const double l = gain * std::sqrt(0.5 * (1.0 - pan));
        const double r = gain * std::sqrt(0.5 * (1.0 + pan));
        for (size_t i = 0; i < count && first + i < left.size(); ++i) {
            const double t = double(i) / SAMPLE_RATE;
            const double v = band.process(noise.next()) * envelope(t, 0.001, tau);
            left[first + i] += float(v * l);
            right[first + i] += float(v * r);
        }
    };

    const int barCount = int(bars);
    for (int b = 0; b < barCount; ++b) {
        const Chord& chord = chords[size_t(b) % chords.size()];
        const int third = chord.minor ? 3 : 4;
        const int tones[3] = {0, third, 7};
        const double barStart = b * bar;
        const double base = root + chord.offset;
        if (pad) {
            for (int k = 0; k < 3; ++k) {
                const double hz = midiToHz(base + 12 + tones[k]);
                note(barStart, hz, bar, 0.5, 0.9, 0.07, -0.4, {1.0, 0.25, 0.1}, 0.0015);
                note(barStart, hz, bar, 0.5, 0.9, 0.07, 0.4, {1.0, 0.25, 0.1}, -0.0015);
            }
        }
        if (bass) {
            static const double hits[] = {0.0, 1.5, 2.0, 3.0};
            for (double at : hits)
                note(barStart + at * beat, midiToHz(base), 0.4 * beat, 0.005, 0.25, 0.3, 0.0, {1.0, 0.35},
                     0.0);
        }
        if (arp) {
            for (int k = 0; k < 8; ++k) {
                const double hz = midiToHz(base + 24 + tones[k % 3] + 12 * ((k / 3) % 2));
                note(barStart + k * 0.5 * beat, hz, 0.05, 0.003, 0.18, 0.09, (k % 2) ? 0.35 : -0.35,
                     {1.0, 0.3, 0.1}, 0.0);
            }
        }
        if (perc) {
            for (int k = 0; k < 4; ++k) {
                const double at = barStart + k * beat;
                if (k % 2 == 0)
                    note(at, 55.0, 0.02, 0.002, 0.12, 0.3, 0.0, {1.0}, 0.0);
                else
                    noiseHit(at, 1800.0, 0.06, 0.25, 0.1);
                noiseHit(at + 0.5 * beat, 7000.0, 0.02, 0.15, -0.2);
            }
        }
    }

    // What rings past the end of the loop sounds again at its start.
    out.mChannels = 2;
    out.mSamples.assign(loopFrames * 2, 0.0f);
    for (size_t i = 0; i < left.size(); ++i) {
        const size_t at = i % loopFrames;
        out.mSamples[2 * at] += left[i];
        out.mSamples[2 * at + 1] += right[i];
    }
    normalisePeak(out, PEAK);
    return true;
}

} // namespace soundgen
