/*
 * Renders one described sound effect into mono samples. The kind picks default values, the
 * description overrides them, and the results are checked before any sound is made. Jingle, clink,
 * clang and sparkle are built by adding whole notes into the buffer, with filtered noise on top
 * for the last three; the other kinds are computed sample by sample in one loop. All of them end
 * in the same fade and peak normalisation, so levels inside a kind matter only relative to each
 * other. Randomness is seeded from the effect's name, which makes a render repeatable.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "dsp.h"

namespace soundgen {

namespace {

std::string lineOf(const SoundSpec& desc)
{
    return "line " + std::to_string(desc.mLine) + ": ";
}

bool positive(const SoundSpec& desc, const char* key, double value, std::string& error)
{
    // NaN fails the comparison and infinity fails isfinite, so both are refused along with zero
    // and negatives.
    if (value > 0.0 && std::isfinite(value))
        return true;
    error = lineOf(desc) + key + " must be a positive number";
    return false;
}

bool belowNyquist(const SoundSpec& desc, const char* key, double value, std::string& error)
{
    // Exactly 22050 is refused too. The message spells the limit out, so it has to change together
    // with SAMPLE_RATE.
    if (value < SAMPLE_RATE / 2.0)
        return true;
    error = lineOf(desc) + key + " must stay below 22050";
    return false;
}

// Onset times: the first at 0, the rest spread over 0..span, earlier ones denser when
// skew > 1, in ascending order.
std::vector<double> onsets(Noise& noise, int count, double span, double skew)
{
    // Slot 0 keeps its 0.0 through the sort, and callers treat index 0 as the main strike. A count
    // below 1 still yields this one onset.
    std::vector<double> times(size_t(std::max(count, 1)), 0.0);
    for (size_t k = 1; k < times.size(); ++k)
        times[k] = span * std::pow(noise.unit(), skew);
    std::sort(times.begin(), times.end());
    return times;
}

// A note of an inharmonic or harmonic set of partials, added into out.
struct Partial {
    // The ratio multiplies the note's frequency, the amplitude its gain; tau is the decay time in
    // seconds.
    double ratio, amplitude, tau;
};
// Mixes one note into out from start seconds on, adding to what is already there so that notes may
// overlap. Each partial is a sine starting at phase zero with its own decay, and whatever would
// run past the end of the buffer is cut off.
void addPartials(std::vector<float>& out, double start, double freq, double gain, double attack,
                 const std::vector<Partial>& partials)
{
    const size_t first = size_t(std::lround(start * RATE));
    for (const Partial& p : partials) {
        const double hz = freq * p.ratio;
        // A partial at or above half the sample rate would fold back as a false lower tone, so it
        // is left out.
        if (hz >= SAMPLE_RATE / 2.0)
            continue;
        // The inner min keeps the unsigned subtraction from wrapping when a note starts beyond the
        // buffer; the count is then 0. Otherwise a partial runs for at most 8 tau, so tau 0.1
        // gives 0.8 seconds.
        const size_t count = std::min(out.size() - std::min(first, out.size()), size_t(8.0 * p.tau * RATE));
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / RATE;
            out[first + i] +=
                float(gain * p.amplitude * std::sin(TWO_PI * hz * t) * envelope(t, attack, p.tau));
        }
    }
}

// Sum of decaying bursts at the given onsets, each attack then decay tau.
double bursts(const std::vector<double>& times, const std::vector<double>& gains, double t, double attack,
              double tau)
{
    // Gains pair with times by index and must be at least as many. Until burst k begins, t -
    // times[k] is negative, so envelope has to cope with negative times.
    double sum = 0.0;
    for (size_t k = 0; k < times.size(); ++k)
        sum += gains[k] * envelope(t - times[k], attack, tau);
    return sum;
}

// Semitone offsets of a jingle: "0,4,7,0+4+7" (a '+' joins notes struck together).
bool parseNotes(const std::string& text, std::vector<std::vector<double>>& steps)
{
    std::stringstream in(text);
    std::string step;
    while (std::getline(in, step, ',')) {
        std::vector<double> chord;
        std::stringstream notes(step);
        std::string note;
        while (std::getline(notes, note, '+')) {
            char* end = nullptr;
            const double value = std::strtod(note.c_str(), &end);
            // The whole piece must be a number, so "4x" fails, as does the empty piece in "0++4".
            // The isfinite test is needed because NaN would slip past the range check. The limit
            // of 48 semitones is four octaves, a factor of 16 in frequency.
            if (note.empty() || *end != '\0' || !std::isfinite(value) || std::fabs(value) > 48.0)
                return false;
            chord.push_back(value);
        }
        // An empty step, as in "0,,7", is an error rather than a rest.
        if (chord.empty())
            return false;
        steps.push_back(chord);
    }
    return !steps.empty();
}

} // namespace

uint32_t nameHash(const std::string& name)
{
    // This is 32-bit FNV-1a, where the xor comes before the multiply and overflow wraps as
    // unsigned arithmetic does. Changing it would alter the noise and the random choices of the
    // effects.
    uint32_t h = 2166136261u;
    // Reading bytes as unsigned keeps the result for non-ASCII names the same whether or not plain
    // char is signed.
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
    // Silence returns here, which also avoids dividing by zero.
    if (largest <= 0.0f)
        return;
    // The scale works both ways: with peak 0.89 a largest value of 2.0 gives 0.445, and one of 0.5
    // gives 1.78.
    const float scale = peak / largest;
    for (float& s : audio.mSamples)
        s *= scale;
}

// Validates the description, then renders it into out. The first bad value stops the work with a
// message that names its line. Errors found before the buffer is set up leave out untouched; a bad
// jingle setting is found later and leaves it silent at full length.
bool renderEffect(const SoundSpec& desc, Audio& out, std::string& error)
{
    // Fallback frequency in Hz and length in seconds for each kind; the table also serves as the
    // list of known kinds.
    struct Defaults {
        const char* kind;
        double freq, length;
    };
    static const Defaults defaults[] = {
        {"pop", 500.0, 0.12},     {"click", 2500.0, 0.04}, {"pluck", 440.0, 0.5},  {"chime", 880.0, 1.5},
        {"thud", 60.0, 0.35},     {"crack", 2400.0, 0.35}, {"clink", 1800.0, 0.4}, {"crumble", 700.0, 0.5},
        {"clang", 420.0, 0.9},    {"whoosh", 400.0, 0.6},  {"boom", 55.0, 1.0},    {"sweep", 300.0, 0.4},
        {"sparkle", 1200.0, 0.8}, {"jingle", 523.25, 1.0},
    };
    const Defaults* d = nullptr;
    for (const Defaults& candidate : defaults)
        if (desc.mKind == candidate.kind)
            d = &candidate;
    if (!d) {
        error = lineOf(desc) + "unknown effect kind '" + desc.mKind + "'";
        return false;
    }
    const std::string& kind = desc.mKind;
    const double freq = desc.number("freq", d->freq);
    const double length = desc.number("length", d->length);
    if (!positive(desc, "freq", freq, error) || !positive(desc, "length", length, error) ||
        !belowNyquist(desc, "freq", freq, error))
        return false;
    if (length > 10.0) {
        error = lineOf(desc) + "an effect lasts at most 10 seconds";
        return false;
    }
    // Without a given value, a sparkle at 1200 Hz climbs one octave to 2400, a whoosh goes from
    // 400 to 2400 and a sweep from 300 to 1500.
    const double to = desc.number("to", kind == "sparkle"  ? 2.0 * freq
                                        : kind == "whoosh" ? 6.0 * freq
                                                           : 5.0 * freq);
    if (!positive(desc, "to", to, error) || !belowNyquist(desc, "to", to, error))
        return false;
    const double countValue = desc.number("count", kind == "crack"     ? 5
                                                   : kind == "clink"   ? 4
                                                   : kind == "crumble" ? 28
                                                                       : 14);
    // NaN passes both range tests but never equals its own floor, so the last test refuses it.
    if (countValue < 1 || countValue > 200 || countValue != std::floor(countValue)) {
        error = lineOf(desc) + "count must be a whole number from 1 to 200";
        return false;
    }
    const int count = int(countValue);

    const size_t frames = size_t(std::lround(length * SAMPLE_RATE));
    out.mChannels = 1;
    out.mSamples.assign(frames, 0.0f);
    // One generator supplies the audible noise, the other the random times, pitches and gains.
    // Keeping them apart means that a different number of picks does not shift the noise samples.
    Noise noise(nameHash(desc.mName));
    Noise picks(nameHash(desc.mName) ^ 0x5bd1e995u);

    if (kind == "jingle") {
        std::vector<std::vector<double>> steps;
        if (!parseNotes(desc.text("notes", "0,4,7"), steps)) {
            error = lineOf(desc) + "notes are semitone offsets joined by ',' (in turn) or '+' (together)";
            return false;
        }
        const double step = desc.number("step", 0.1);
        const std::string tone = desc.text("tone", "pluck");
        if (!positive(desc, "step", step, error))
            return false;
        if (tone != "pluck" && tone != "chime" && tone != "bell") {
            error = lineOf(desc) + "tone must be pluck, chime or bell";
            return false;
        }
        for (size_t s = 0; s < steps.size(); ++s) {
            const double start = double(s) * step;
            const bool last = s + 1 == steps.size();
            // Earlier notes are short; the last one rings to the end.
            const double ring = last ? std::max(0.05, (length - start) / 3.0) : std::min(0.3, 2.5 * step);
            for (double semitones : steps[s]) {
                // Twelve semitones double the frequency, so 7 above 523.25 Hz is about 784 Hz.
                // Notes can rise past half the sample rate here; addPartials drops such partials.
                const double hz = freq * std::pow(2.0, semitones / 12.0);
                if (tone == "pluck")
                    addPartials(out.mSamples, start, hz, 1.0, 0.003,
                                {{1, 1.0, ring}, {2, 0.5, ring / 2}, {3, 0.33, ring / 3}});
                else if (tone == "chime")
                    addPartials(out.mSamples, start, hz, 1.0, 0.002,
                                {{1, 1.0, ring}, {2.756, 0.5, ring / 2.5}, {5.404, 0.3, ring / 4}});
                else
                    addPartials(out.mSamples, start, hz, 1.0, 0.002,
                                {{1, 1.0, ring * 1.2}, {4.0, 0.25, ring / 3}, {10.0, 0.06, ring / 8}});
            }
        }
    } else if (kind == "clink" || kind == "clang") {
        // Metal: inharmonic partials; a clink is small, short and repeated, a clang is one big strike.
        const bool clang = kind == "clang";
        // Clinks fall within the first 55% of the length, leaving the last one time to ring.
        const std::vector<double> times = onsets(picks, clang ? 1 : count, 0.55 * length, 1.0);
        for (size_t k = 0; k < times.size(); ++k) {
            // The first strike has the exact pitch and full gain; repeats vary from 0.9 to 1.12 in
            // pitch and from 0.45 to 0.85 in gain.
            const double hz = freq * (k == 0 ? 1.0 : 0.9 + 0.22 * picks.unit());
            const double gain = k == 0 ? 1.0 : 0.45 + 0.4 * picks.unit();
            if (clang) {
                const double s = length;
                // The close pairs beat against each other: at 420 Hz, 1.0 and 1.003 lie 1.26 Hz
                // apart, which gives a slow shimmer.
                const std::vector<Partial> partials = {
                    {1.0, 1.0, s / 2.5},   {1.003, 0.6, s / 2.5}, {2.32, 0.7, s / 3.0}, {2.327, 0.4, s / 3.0},
                    {3.86, 0.45, s / 4.0}, {5.12, 0.3, s / 5.0},  {6.95, 0.18, s / 6.0}};
                addPartials(out.mSamples, times[k], hz, gain, 0.001, partials);
            } else {
                // Decay times are set for a length of 0.4 and stretch with it: a length of 0.8
                // doubles them.
                const double s = length / 0.4;
                addPartials(out.mSamples, times[k], hz, gain, 0.0005,
                            {{1.0, 1.0, 0.06 * s}, {2.76, 0.45, 0.035 * s}, {5.40, 0.2, 0.02 * s}});
            }
        }
        BandPass strike(3.0 * freq, 1.0);
        // Each strike also gets a tick of filtered noise at level 0.6, whatever the gain of its
        // tone.
        const std::vector<double> ones(times.size(), 0.6);
        for (size_t i = 0; i < frames; ++i) {
            const double t = double(i) / RATE;
            out.mSamples[i] += float(strike.process(noise.next()) * bursts(times, ones, t, 0.0003, 0.005));
        }
    } else if (kind == "sparkle") {
        // Tiny chimes whose pitch walks from freq to 'to', drawn from a pentatonic set.
        static const double steps[] = {1.0, 9.0 / 8.0, 5.0 / 4.0, 3.0 / 2.0, 5.0 / 3.0};
        for (int k = 0; k < count; ++k) {
            // Runs from 0 at the first chime to 1 at the last; a single chime would otherwise
            // divide by zero.
            const double along = count > 1 ? double(k) / (count - 1) : 0.0;
            const double start = 0.6 * length * along + (k ? 0.02 * picks.unit() : 0.0);
            // The power moves in equal ratios, so halfway from 1200 to 2400 is about 1697 Hz. The
            // factor 4.999 keeps the index at 4 or below even for a draw of 1.
            const double hz = freq * std::pow(to / freq, along) * steps[size_t(picks.unit() * 4.999)];
            const double tau = std::min(0.15, 0.08 + 0.07 * picks.unit());
            addPartials(out.mSamples, start, hz, 0.8 + 0.2 * picks.unit(), 0.001,
                        {{1.0, 1.0, tau}, {2.76, 0.3, tau / 2.0}});
        }
        BandPass air(6000.0, 0.8);
        for (size_t i = 0; i < frames; ++i) {
            const double t = double(i) / RATE;
            out.mSamples[i] +=
                float(0.15 * air.process(noise.next()) * envelope(t, 0.1 * length, 0.3 * length));
        }
    } else {
        // Filters keep state from sample to sample, so they are created once, outside the loop.
        // The cap of 18000 keeps these two centres below half the sample rate.
        BandPass band(std::min(freq, 18000.0), 1.5);
        BandPass low(std::min(freq * 3.0, 18000.0), 0.7);
        BandPass snap(2500.0, 0.9);
        BandPass bands[3] = {BandPass(0.6 * freq, 1.2), BandPass(freq, 1.2), BandPass(1.6 * freq, 1.2)};
        LowPass rumble(900.0), rumble2(900.0);
        // Crumble grains crowd towards the start and reach to 70% of the length; otherwise onsets
        // spread evenly over the first half.
        const std::vector<double> times =
            onsets(picks, count, (kind == "crumble" ? 0.7 : 0.5) * length, kind == "crumble" ? 2.0 : 1.0);
        std::vector<double> gains(times.size());
        // Crumble grains weaken with time: at 70% of the length the factor is 0.3 to the power
        // 1.5, about 0.16, before the random part.
        for (size_t k = 0; k < times.size(); ++k)
            gains[k] = kind == "crumble" ? std::pow(1.0 - times[k] / length, 1.5) * (0.5 + 0.5 * picks.unit())
                                         : (k == 0 ? 1.0 : 0.5 + 0.5 * picks.unit());
        // Grains split over separate filters, so neighbouring grains differ in colour.
        std::vector<double> split[3];
        std::vector<double> splitGains[3];
        for (size_t k = 0; k < times.size(); ++k) {
            // Grains are dealt out in turn: five of them go 0 and 3, 1 and 4, then 2.
            split[k % 3].push_back(times[k]);
            splitGains[k % 3].push_back(gains[k]);
        }
        // Where the pitch moves, phase is summed step by step; multiplying a changing frequency by
        // t would give the wrong pitch.
        double phase = 0.0;
        for (size_t i = 0; i < frames; ++i) {
            const double t = double(i) / RATE;
            double v = 0.0;
            if (kind == "pop") {
                // A quick downward sweep with a breath of noise at the start.
                const double f = freq * (0.6 + 1.0 * std::exp(-t / (length * 0.25)));
                phase += TWO_PI * f / SAMPLE_RATE;
                v = std::sin(phase) * envelope(t, 0.002, length * 0.25) +
                    0.3 * noise.next() * envelope(t, 0.0005, 0.004);
            } else if (kind == "click") {
                v = band.process(noise.next()) * envelope(t, 0.0005, length / 6.0);
            } else if (kind == "pluck") {
                const double tau = length / 3.0;
                // Harmonic k has 1/k of the level and of the decay time, so the tone darkens as it
                // fades.
                for (int k = 1; k <= 3; ++k)
                    v += std::sin(TWO_PI * freq * k * t) / k * envelope(t, 0.003, tau / k);
            } else if (kind == "chime") {
                static const double ratios[] = {1.0, 2.756, 5.404, 8.933};
                static const double amps[] = {1.0, 0.5, 0.3, 0.15};
                for (int k = 0; k < 4; ++k)
                    if (freq * ratios[k] < SAMPLE_RATE / 2.0)
                        v += amps[k] * std::sin(TWO_PI * freq * ratios[k] * t) *
                             envelope(t, 0.002, length / (2.0 + 1.5 * k));
            } else if (kind == "thud") {
                // The pitch drops from 2.5 times freq to freq, 150 to 60 Hz by default, which
                // gives the impact its weight.
                const double f = freq * (1.0 + 1.5 * std::exp(-t / 0.04));
                phase += TWO_PI * f / SAMPLE_RATE;
                v = std::sin(phase) * envelope(t, 0.002, length / 4.0) +
                    0.4 * low.process(noise.next()) * envelope(t, 0.001, 0.02);
            } else if (kind == "crack") {
                // Ice: sharp bright snaps over a short glassy ring.
                const float n = noise.next();
                for (int b = 0; b < 3; ++b)
                    v += bands[b].process(n) * bursts(split[b], splitGains[b], t, 0.0003, 0.004 + 0.0025 * b);
                static const double ring[] = {1.0, 1.47, 2.09};
                for (int k = 0; k < 3; ++k)
                    if (freq * ring[k] < SAMPLE_RATE / 2.0)
                        v += 0.12 * std::sin(TWO_PI * freq * ring[k] * t) *
                             envelope(t, 0.001, length / (5.0 + k));
            } else if (kind == "crumble") {
                // Stone: a dull knock, then grit that thins out.
                const double f = 60.0 + 40.0 * std::exp(-t / 0.05);
                phase += TWO_PI * f / SAMPLE_RATE;
                const float n = noise.next();
                v = 0.8 * std::sin(phase) * envelope(t, 0.002, 0.06);
                for (int b = 0; b < 3; ++b)
                    v += 1.4 * bands[b].process(n) *
                         bursts(split[b], splitGains[b], t, 0.001, 0.008 + 0.006 * b);
            } else if (kind == "whoosh") {
                // Noise through a band that glides from freq to 'to', swelling then fading.
                if (i % 32 == 0)
                    band.tune(freq * std::pow(to / freq, t / length), 1.2);
                const double attack = 0.35 * length;
                // Both halves equal 1 at t = attack, so the swell meets the fade without a jump.
                // By the end the level is down to about 0.04.
                const double env =
                    t < attack ? (t / attack) * (t / attack) : std::exp(-(t - attack) / (0.2 * length));
                v = band.process(noise.next()) * env;
            } else if (kind == "boom") {
                const double f = freq * (1.0 + 2.5 * std::exp(-t / 0.03));
                phase += TWO_PI * f / SAMPLE_RATE;
                const float n = noise.next();
                // The two low-passes run in series for a steeper cut, and each needs its own
                // state.
                v = std::sin(phase) * envelope(t, 0.001, length / 3.0) +
                    1.6 * rumble2.process(rumble.process(n)) * envelope(t, 0.002, length / 5.0) +
                    0.5 * snap.process(n) * envelope(t, 0.0005, 0.008);
            } else { // sweep
                const double f = freq * std::pow(to / freq, t / length);
                phase += TWO_PI * f / SAMPLE_RATE;
                if (i % 32 == 0)
                    band.tune(std::min(2.0 * f, 18000.0), 2.0);
                // Ten milliseconds of fade-in, then a fall to zero at the end; max keeps the
                // square root's argument from going negative.
                const double env = std::min(1.0, t / 0.01) * std::sqrt(std::max(0.0, 1.0 - t / length));
                v = (std::sin(phase) + 0.3 * std::sin(2.0 * phase)) * env +
                    0.6 * band.process(noise.next()) * env;
            }
            out.mSamples[i] += float(v);
        }
    }
    // A short fade so the end never clicks.
    for (size_t i = 0; i < frames; ++i) {
        // The fade covers the last 220 samples, and the final one is scaled by about 0.0045.
        const double tail = double(frames - i) / SAMPLE_RATE;
        if (tail < 0.005)
            out.mSamples[i] *= float(tail / 0.005);
    }
    // Normalising comes after the fade, so the peak is measured on the finished samples.
    normalisePeak(out, PEAK);
    return true;
}

} // namespace soundgen
