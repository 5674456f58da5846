// The tiny sequencer: chords, a melody and up to six voices over a loop of whole bars.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "dsp.h"
#include "reverb.h"
#include "synth.h"

namespace soundgen {

namespace {

// Items are not trimmed, and empty ones are dropped: "a,,b" gives two items.
std::vector<std::string> splitList(const std::string& text, char separator = ',')
{
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, separator))
        if (!item.empty())
            out.push_back(item);
    return out;
}

// True only when the whole text is one finite number: strtod stops at the first character it
// cannot use, so end has to reach the terminator. An empty text would pass that test as well,
// hence the separate check. value is written on failure too, so use it only after a true result.
bool parseNumber(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(value);
}

struct Chord {
    double start = 0.0, beats = 4.0; // in beats from the loop start
    int offset = 0;                  // semitones above the root
    std::vector<int> intervals;      // above the chord's own root
    // Whether the pitch class of note belongs to the chord.
    bool holds(int note, int root) const
    {
        // The comparison is modulo 12, so octaves do not matter and an interval of 14 counts as 2.
        // With root 45, offset 8 and interval 4 the chord tone is 57; note 45 differs by -12 and
        // belongs.
        for (int interval : intervals)
            if (((note - root - offset - interval) % 12 + 12) % 12 == 0)
                return true;
        return false;
    }
};

// Semitones above the chord's root, in rising order. The lists start with 0 and write a perfect
// fifth as 7; voiced() relies on both when it drops the root by position and the fifth by value.
const std::map<std::string, std::vector<int>>& chordTypes()
{
    static const std::map<std::string, std::vector<int>> types = {
        {"M", {0, 4, 7}},          {"m", {0, 3, 7}},          {"M7", {0, 4, 7, 11}},
        {"m7", {0, 3, 7, 10}},     {"D7", {0, 4, 7, 10}},     {"M6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},      {"M9", {0, 4, 7, 11, 14}}, {"m9", {0, 3, 7, 10, 14}},
        {"D9", {0, 4, 7, 10, 14}}, {"sus2", {0, 2, 7}},       {"sus4", {0, 5, 7}},
        {"add9", {0, 4, 7, 14}},   {"dim", {0, 3, 6}},
    };
    return types;
}

// Each scale lists its steps in semitones within one octave, so renderMusic can split a melody
// degree into octaves and a step by dividing by the list's size.
const std::map<std::string, std::vector<int>>& scales()
{
    static const std::map<std::string, std::vector<int>> table = {
        {"major", {0, 2, 4, 5, 7, 9, 11}},  {"minor", {0, 2, 3, 5, 7, 8, 10}},
        {"dorian", {0, 2, 3, 5, 7, 9, 10}}, {"mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"lydian", {0, 2, 4, 6, 7, 9, 11}},
    };
    return table;
}

struct VoiceMix {
    bool on = false;
    double gain = 1.0;
    int firstBar = 1, lastBar = 1 << 20; // 1-based, inclusive
    // A bar is four beats: beat 3.75 lies in bar 1 and beat 4.0 in bar 2. Callers pass the beat
    // where a note starts, so a note begun in the last bar rings on past it, and a chord begun
    // before the first bar is left out whole.
    bool playsAt(double beat) const
    {
        const int bar = int(std::floor(beat / 4.0)) + 1;
        return on && bar >= firstBar && bar <= lastBar;
    }
};

struct MelodyNote {
    // In beats from the start of the melody, not of the loop, because renderMusic repeats the
    // melody to fill the loop.
    double start, beats;
    bool rest;
    int degree;
};

// Everything a music line asks for, checked.
struct Score {
    double tempo = 96, bars = 16, root = 45, reverb = 0.2;
    int arpRate = 2, arpOctaves = 2;
    double padCentre = 64, leadBase = 69;
    std::vector<int> scale;
    std::vector<Chord> chords; // the whole loop, in order
    std::vector<MelodyNote> melody;
    // readScore enters each known voice, switched on or not, so looking one up by name in
    // renderMusic finds an existing entry.
    std::map<std::string, VoiceMix> voices;
    std::string pad, arp, bass, keys, perc, lead;
};

// The first allowed word doubles as the default, so the order of the list matters. out is set even
// when the word is refused.
bool choose(const SoundSpec& desc, const char* key, const std::vector<std::string>& allowed, std::string& out,
            std::string& error)
{
    out = desc.text(key, allowed.front());
    if (std::find(allowed.begin(), allowed.end(), out) != allowed.end())
        return true;
    std::string list;
    for (const std::string& a : allowed)
        list += (list.empty() ? "" : ", ") + a;
    error = "line " + std::to_string(desc.mLine) + ": " + key + " must be one of " + list;
    return false;
}

// Fills the score and stops at the first value that fails. Later steps lean on earlier checks: the
// pad and lead defaults come from root, and the chords, voice ranges and melody are measured
// against bars. renderMusic depends on what is settled here, such as at least one chord and a
// melody whenever the lead plays.
bool readScore(const SoundSpec& desc, Score& score, std::string& error)
{
    const std::string where = "line " + std::to_string(desc.mLine) + ": ";
    score.tempo = desc.number("tempo", 96.0);
    score.bars = desc.number("bars", 16.0);
    score.root = desc.number("root", 45.0);
    score.reverb = desc.number("reverb", 0.2);
    // Written as a negated range so that NaN, for which these comparisons are false, is refused as
    // well.
    if (!(score.tempo > 0.0 && score.tempo <= 400.0)) {
        error = where + "tempo must be a positive number up to 400";
        return false;
    }
    // A whole number of bars makes the later int conversion exact and ends the loop on a bar line.
    if (!(score.bars > 0.0) || score.bars != std::floor(score.bars) || score.bars > 256) {
        error = where + "bars must be a whole number up to 256";
        return false;
    }
    if (!(score.root >= 24.0 && score.root <= 72.0) || !(score.reverb >= 0.0 && score.reverb <= 1.0)) {
        error = where + "root must lie in 24..72 and reverb in 0..1";
        return false;
    }
    // The defaults fit the 36..96 check below for any allowed root: root 24 gives 43 and 48, root
    // 72 gives 91 and 96.
    score.padCentre = desc.number("padcentre", score.root + 19.0);
    score.leadBase = desc.number("leadoct", score.root + 24.0);
    const double arpRate = desc.number("arprate", 2.0), arpOctaves = desc.number("arpoct", 2.0);
    if (arpRate != std::floor(arpRate) || arpRate < 1 || arpRate > 4 ||
        arpOctaves != std::floor(arpOctaves) || arpOctaves < 1 || arpOctaves > 3) {
        error = where + "arprate is 1..4 notes a beat, arpoct 1..3 octaves";
        return false;
    }
    score.arpRate = int(arpRate);
    score.arpOctaves = int(arpOctaves);
    if (!(score.padCentre >= 36 && score.padCentre <= 96 && score.leadBase >= 36 && score.leadBase <= 96)) {
        error = where + "padcentre and leadoct must lie in 36..96";
        return false;
    }
    auto scale = scales().find(desc.text("scale", "minor"));
    if (scale == scales().end()) {
        error = where + "scale must be major, minor, dorian, mixolydian or lydian";
        return false;
    }
    score.scale = scale->second;

    // Chords: OFFSET TYPE [:BEATS], repeated until the loop is full.
    struct Step {
        int offset;
        std::vector<int> intervals;
        double beats;
    };
    std::vector<Step> steps;
    for (const std::string& token : splitList(desc.text("chords", "0m,8M,3M,10M"))) {
        const std::string bad = where +
                                "a chord is a semitone offset, a type (M m M7 m7 D7 M6 m6 M9 m9 D9 "
                                "sus2 sus4 add9 dim) and an optional :BEATS, got '" +
                                token + "'";
        // "8M7:2" reads as offset 8, then "M7:2" is left, which splits at the colon into type "M7"
        // and 2 beats. Without a colon substr takes the whole rest and beats stays at 4, one bar.
        char* end = nullptr;
        const long offset = std::strtol(token.c_str(), &end, 10);
        const std::string rest(end);
        const size_t colon = rest.find(':');
        const auto type = chordTypes().find(rest.substr(0, colon));
        double beats = 4.0;
        if (end == token.c_str() || offset < -24 || offset > 24 || type == chordTypes().end() ||
            (colon != std::string::npos && (!parseNumber(rest.substr(colon + 1), beats) || beats <= 0.0))) {
            error = bad;
            return false;
        }
        steps.push_back({int(offset), type->second, beats});
    }
    if (steps.empty()) {
        error = where + "no chords";
        return false;
    }
    const double totalBeats = score.bars * 4.0;
    // Every step has beats above zero, so this ends. The last chord is cut at the loop's end: with
    // 3 bars (12 beats) and chords of 8 beats, the first runs from 0 to 8 and the second from 8 to
    // 12.
    for (double at = 0.0; at < totalBeats;) {
        for (const Step& step : steps) {
            if (at >= totalBeats)
                break;
            score.chords.push_back({at, std::min(step.beats, totalBeats - at), step.offset, step.intervals});
            at += step.beats;
        }
    }

    // Voices: NAME[:GAIN][@FIRST-LAST], bars counted from 1.
    static const std::vector<std::string> names = {"pad", "keys", "bass", "arp", "lead", "perc"};
    for (const std::string& name : names)
        score.voices[name] = VoiceMix();
    for (const std::string& token : splitList(desc.text("voices", "pad,bass,arp,perc"))) {
        // The bar range is split off first, then the gain: "arp:0.5@5-8" gives the name "arp",
        // gain 0.5 and bars 5 to 8.
        const size_t at = token.find('@');
        const std::string head = token.substr(0, at);
        const size_t colon = head.find(':');
        auto voice = score.voices.find(head.substr(0, colon));
        if (voice == score.voices.end()) {
            error = where + "unknown voice '" + head.substr(0, colon) + "'";
            return false;
        }
        // A reference into the map, so a voice listed twice changes the same entry: the later gain
        // or range wins, and a part not given again keeps its earlier value.
        VoiceMix& mix = voice->second;
        mix.on = true;
        if (colon != std::string::npos &&
            (!parseNumber(head.substr(colon + 1), mix.gain) || mix.gain < 0.0)) {
            error = where + "a voice's gain is a number from 0 up, got '" + token + "'";
            return false;
        }
        if (at != std::string::npos) {
            const std::string range = token.substr(at + 1);
            // Without a dash the same number serves as first and last, so "@5" means bar 5 alone.
            const size_t dash = range.find('-');
            double first = 0, last = 0;
            const bool ok =
                parseNumber(range.substr(0, dash), first) &&
                parseNumber(dash == std::string::npos ? range.substr(0, dash) : range.substr(dash + 1), last);
            if (!ok || first < 1 || last < first || last > score.bars || first != std::floor(first) ||
                last != std::floor(last)) {
                error = where + "a voice's bars are @FIRST-LAST within the loop, got '" + token + "'";
                return false;
            }
            mix.firstBar = int(first);
            mix.lastBar = int(last);
        }
    }

    // Melody: DEGREE:BEATS or r:BEATS; degrees count scale steps from the key's root (7 is the octave).
    double at = 0.0;
    for (const std::string& token : splitList(desc.text("melody", ""))) {
        const size_t colon = token.find(':');
        double beats = 0.0, degree = 0.0;
        const std::string what = token.substr(0, colon);
        const bool rest = what == "r";
        // Degrees reach 21 steps either way, three octaves of a seven-step scale. Beats must be
        // above zero, which also guarantees that the repeat loop in renderMusic moves forward.
        if (colon == std::string::npos || !parseNumber(token.substr(colon + 1), beats) || beats <= 0.0 ||
            (!rest &&
             (!parseNumber(what, degree) || degree != std::floor(degree) || std::fabs(degree) > 21))) {
            error = where + "a melody note is DEGREE:BEATS or r:BEATS, got '" + token + "'";
            return false;
        }
        score.melody.push_back({at, beats, rest, int(degree)});
        at += beats;
    }
    // The small margin forgives rounding when fractional beats add up to exactly the loop's
    // length. A shorter melody is fine, as it is repeated.
    if (at > totalBeats + 1e-9) {
        error = where + "the melody is longer than the loop";
        return false;
    }
    if (score.voices["lead"].on && score.melody.empty()) {
        error = where + "the lead voice needs a melody";
        return false;
    }
    // The chain stops at the first refused word, so error holds the message for that one.
    return choose(desc, "pad", {"warm", "glass", "choir"}, score.pad, error) &&
           choose(desc, "arp", {"up", "down", "updown", "broken"}, score.arp, error) &&
           choose(desc, "bass", {"syncop", "root", "pulse", "octave", "walk"}, score.bass, error) &&
           choose(desc, "keys", {"halves", "offbeat", "charleston"}, score.keys, error) &&
           choose(desc, "perc", {"soft", "shaker", "brush"}, score.perc, error) &&
           choose(desc, "lead", {"flute", "bell", "marimba"}, score.lead, error);
}

struct Partial {
    // ratio multiplies the note's frequency: 1 is the fundamental, 2 the octave above it.
    double ratio, amplitude;
    double tau = 0.0; // its own decay (0: none beyond the note's envelope)
};

// How one note sounds.
struct Tone {
    // renderMusic fills these by position as partials, attack, decay, floor, release. Reordering
    // them would still compile, since the last four are all doubles, but would change the sounds.
    std::vector<Partial> partials;
    double attack = 0.005;
    double decay = 0.0;   // while held: towards floor with this time constant (0: flat)
    // With decay 0.35 and floor 0.55 the level after 0.35 s is 0.55 + 0.45 * 0.37, about 0.72. A
    // floor of 0 lets the note die away while it is held.
    double floor = 1.0;   // the held level decay sinks towards
    double release = 0.2; // after the note ends
    double detune = 0.0;  // relative frequency offset
    double vibrato = 0.0; // relative depth, fading in over the first 0.3 s
    double fmIndex = 0.0; // phase modulation by the note's own frequency, decaying with tau 0.3 s
};

// The loop being rendered: two channels with room for notes that ring past the end.
class Render {
public:
    static constexpr int TABLE = 2048;

    // The tail is extra room behind the loop where notes can ring out; fold() later adds it back
    // to the start. Anything that would run past the tail is cut.
    Render(size_t loopFrames, size_t tailFrames, uint32_t seed)
        : mLoopFrames(loopFrames), mLeft(loopFrames + tailFrames), mRight(loopFrames + tailFrames),
          mNoise(seed)
    {
    }

    // Adds one note to both channels, so calls may come in any order and overlap. start and
    // duration are in seconds, while pan runs from -1 (left) to 1 (right).
    void note(double start, double hz, double duration, double gain, double pan, const Tone& tone)
    {
        const size_t first = size_t(std::lround(start * RATE));
        if (first >= mLeft.size())
            return;
        // Ends once the release has fallen by 60 dB.
        const size_t count = std::min(mLeft.size() - first, size_t((duration + 6.9 * tone.release) * RATE));
        // Equal-power panning: the squares of l and r add up to gain squared wherever the note
        // sits. A pan of 0.45 gives about 0.52 and 0.85 times the gain.
        const double l = gain * std::sqrt(0.5 * (1.0 - pan));
        const double r = gain * std::sqrt(0.5 * (1.0 + pan));
        const double base = hz * (1.0 + tone.detune);
        // The highest frequency vibrato can reach. Partials that would touch half the sample rate
        // there are skipped, since they would fold back as false lower tones.
        const double top = base * (1.0 + tone.vibrato);

        // Partials without a decay of their own share one table of a cycle; the others run
        // one by one. Decays advance by one factor a sample.
        std::array<float, TABLE + 1> table{};
        bool hasTable = false;
        struct Running {
            double ratio, amplitude, factor, phase;
        };
        std::vector<Running> running;
        for (const Partial& p : tone.partials) {
            if (top * p.ratio >= SAMPLE_RATE / 2.0)
                continue;
            // The shared table holds one cycle of the note, so it can only carry partials that
            // repeat exactly within that cycle and keep their level relative to each other. A
            // partial with its own decay needs its own phase and amplitude.
            if (p.tau > 0.0 || p.ratio != std::floor(p.ratio)) {
                running.push_back({p.ratio, p.amplitude, std::exp(-1.0 / (p.tau * RATE)), 0.0});
                continue;
            }
            hasTable = true;
            for (int i = 0; i <= TABLE; ++i)
                table[size_t(i)] += float(p.amplitude * std::sin(TWO_PI * p.ratio * i / TABLE));
        }
        // Multiplying by this factor each sample falls to 1/e after tone.decay seconds, without
        // calling exp in the inner loop. The release and modulation factors work the same way.
        const double decayFactor = tone.decay > 0.0 ? std::exp(-1.0 / (tone.decay * RATE)) : 1.0;
        const double releaseFactor = std::exp(-1.0 / (tone.release * RATE));
        const size_t heldFrames = size_t(duration * RATE);
        double decay = 1.0, release = 1.0, modulation = 1.0;
        const double modulationFactor = std::exp(-1.0 / (0.3 * RATE));
        double phase = 0.0, modulator = 0.0, level = 0.0;
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / RATE;
            // Once the hold is over, level stays at its last value and only release falls. A note
            // that ends during its attack therefore fades from the level it had reached, without a
            // jump.
            if (i <= heldFrames) {
                level = std::min(1.0, t / tone.attack) * (tone.floor + (1.0 - tone.floor) * decay);
                decay *= decayFactor;
            } else {
                release *= releaseFactor;
            }
            const double env = level * release;
            // A 5.2 Hz wobble that reaches full depth after 0.3 s. At a depth of 0.0035 the pitch
            // swings by about 6 cents either way.
            const double bend =
                tone.vibrato > 0.0 ? 1.0 + tone.vibrato * std::min(1.0, t / 0.3) * sineCycles(5.2 * t) : 1.0;
            // Phase modulation by the note's own frequency, in cycles.
            double offset = 0.0;
            if (tone.fmIndex > 0.0) {
                // fmIndex is in radians, so dividing by TWO_PI turns it into cycles: an index of
                // 1.6 moves the phase by at most about 0.25 cycle.
                offset = tone.fmIndex * modulation * sineCycles(modulator) / TWO_PI;
                modulation *= modulationFactor;
                modulator += base * bend / RATE;
            }
            double v = 0.0;
            if (hasTable) {
                const double x = phase + offset;
                // The phase is never wrapped, so floor takes its fraction here. The table's extra
                // last entry makes k + 1 valid, and the clamp covers a fraction that rounds up to
                // 1.
                const double f = (x - std::floor(x)) * TABLE;
                const int k = std::min(int(f), TABLE - 1);
                v = table[size_t(k)] + (f - k) * (table[size_t(k) + 1] - table[size_t(k)]);
            }
            for (Running& p : running) {
                if (p.amplitude < 1e-5)
                    continue; // died away
                // The offset is scaled by the ratio because a lookup in the shared table moves its
                // partials in the same proportion; both groups thus bend as one waveform.
                v += p.amplitude * sineCycles(p.phase + offset * p.ratio);
                p.phase += base * p.ratio * bend / RATE;
                p.amplitude *= p.factor;
            }
            phase += base * bend / RATE;
            mLeft[first + i] += float(v * env * l);
            mRight[first + i] += float(v * env * r);
        }
    }

    // Band-passed noise under an attack and decay.
    void noiseHit(double start, double centre, double q, double attack, double tau, double gain, double pan)
    {
        BandPass band(centre, q);
        const size_t first = size_t(std::lround(start * RATE));
        if (first >= mLeft.size())
            return;
        // Seven time constants bring the decay down to about 0.001 of its peak, so the cut at the
        // end is not heard.
        const size_t count = std::min(mLeft.size() - first, size_t((attack + 7.0 * tau) * RATE));
        const double l = gain * std::sqrt(0.5 * (1.0 - pan));
        const double r = gain * std::sqrt(0.5 * (1.0 + pan));
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / RATE;
            const double v = band.process(mNoise.next()) * envelope(t, attack, tau);
            mLeft[first + i] += float(v * l);
            mRight[first + i] += float(v * r);
        }
    }

    // A soft kick: a sine that drops in pitch.
    void kick(double start, double gain)
    {
        const size_t first = size_t(std::lround(start * RATE));
        if (first >= mLeft.size())
            return;
        // Half a second is five time constants of the 0.1 s decay, which leaves less than 1
        // percent of the level.
        const size_t count = std::min(mLeft.size() - first, size_t(0.5 * RATE));
        double phase = 0.0;
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / RATE;
            // The pitch starts near 110 Hz and sinks towards 50 Hz, passing about 72 Hz after 25
            // ms. Adding up the phase sample by sample keeps the wave continuous while the
            // frequency changes.
            phase += (50.0 + 60.0 * std::exp(-t / 0.025)) / RATE;
            const double v = gain * sineCycles(phase) * envelope(t, 0.002, 0.1);
            mLeft[first + i] += float(v * std::sqrt(0.5));
            mRight[first + i] += float(v * std::sqrt(0.5));
        }
    }

    // A small random factor around 1, so repeated notes are never quite the same.
    double humanise(double spread) { return 1.0 + spread * double(mNoise.next()); }

    // What rings past the end sounds again at the start.
    void fold(Audio& out)
    {
        // Also sizes out for the interleaved result, which renderMusic fills in afterwards.
        out.mChannels = 2;
        out.mSamples.assign(mLoopFrames * 2, 0.0f);
        std::vector<float> left(mLoopFrames, 0.0f), right(mLoopFrames, 0.0f);
        // The modulo copes with a tail longer than the loop, which then wraps several times: one
        // bar at tempo 400 lasts only 0.6 s.
        for (size_t i = 0; i < mLeft.size(); ++i) {
            left[i % mLoopFrames] += mLeft[i];
            right[i % mLoopFrames] += mRight[i];
        }
        // From here on the channels are exactly one loop long. Render all notes before folding,
        // because a later one would be cut at the loop's end instead of wrapping.
        mLeft = std::move(left);
        mRight = std::move(right);
    }

    std::vector<float>& left() { return mLeft; }
    std::vector<float>& right() { return mRight; }

private:
    size_t mLoopFrames;
    std::vector<float> mLeft, mRight;
    Noise mNoise;
};

// The chord sounding at a beat.
const Chord& chordAt(const Score& score, double beat)
{
    // The chords are in time order, so the first one that ends after the beat is the one sounding.
    // The margin gives a beat on a boundary, or a rounding error before it, to the next chord; the
    // last chord catches whatever remains. score.chords must not be empty.
    for (const Chord& chord : score.chords)
        if (beat < chord.start + chord.beats - 1e-9)
            return chord;
    return score.chords.back();
}

// Every MIDI note from low up to (not including) high that belongs to the chord.
std::vector<int> chordNotes(const Score& score, const Chord& chord, int low, int high)
{
    std::vector<int> notes;
    for (int n = low; n < high; ++n)
        if (chord.holds(n, int(score.root)))
            notes.push_back(n);
    return notes;
}

// The chord around centre for the pad and the keys: the bass has the root, so four-note
// chords leave it out and five-note ones the fifth as well; each tone sits in the octave nearest
// centre, and a tone a semitone above another moves up an octave, so no voicing grinds.
std::vector<int> voiced(const Score& score, const Chord& chord, double centre)
{
    // Works on a copy, so the score's chord keeps its root for the bass and the arpeggio.
    Chord upper = chord;
    if (upper.intervals.size() >= 4)
        upper.intervals.erase(upper.intervals.begin());
    // Searched for only after the root is gone, since that erase would invalidate an iterator
    // found earlier. An m9 chord {0, 3, 7, 10, 14} becomes {3, 7, 10, 14} and then {3, 10, 14}.
    const auto fifth = std::find(upper.intervals.begin(), upper.intervals.end(), 7);
    if (upper.intervals.size() >= 4 && fifth != upper.intervals.end())
        upper.intervals.erase(fifth);
    // A window of twelve semitones holds each pitch class exactly once, so every remaining chord
    // tone gets one note and the result is never empty. A centre of 64 covers notes 58 to 69.
    const int low = int(std::lround(centre)) - 6;
    std::vector<int> notes = chordNotes(score, upper, low, low + 12);
    // Moving a note changes its neighbours, so the list is sorted and the scan restarts; i = 0
    // becomes 1 through the loop's ++i. An m9 chord on root 45 around 64 gives 59, 60, 67 and ends
    // up as 59, 67, 72.
    for (size_t i = 1; i < notes.size(); ++i) {
        if (notes[i] - notes[i - 1] == 1) {
            notes[i] += 12;
            std::sort(notes.begin(), notes.end());
            i = 0;
        }
    }
    return notes;
}

int bassNote(const Score& score, const Chord& chord)
{
    // Folds the chord's offset into -5..6 around the root, so the bass stays in one register.
    // Offset 8 becomes -4 and offset 10 becomes -2, while 7 drops to -5.
    return int(score.root) + ((chord.offset + 5) % 12 + 12) % 12 - 5;
}

} // namespace

// Reads and checks the score, adds the voices one after another into a single Render, then folds
// the tail, applies the reverb and interleaves the channels. The voices share one noise source, so
// their order is part of the result: changing how often the keys draw from it also alters the
// arpeggio and the percussion.
bool renderMusic(const SoundSpec& desc, Audio& out, std::string& error)
{
    Score score;
    if (!readScore(desc, score, error))
        return false;

    // Seconds per beat. Positions below are kept in beats and multiplied by this only when a note
    // is placed. At tempo 96 a beat lasts 0.625 s, so 16 bars make a loop of 40 s.
    const double beat = 60.0 / score.tempo;
    const double totalBeats = score.bars * 4.0;
    const size_t loopFrames = size_t(std::lround(totalBeats * beat * SAMPLE_RATE));
    // The seed depends on the name alone, so a sound comes out the same on each run. The longest
    // release, 0.9 s for the glass pad, needs about 6.2 s of tail.
    Render render(loopFrames, size_t(14 * SAMPLE_RATE), nameHash(desc.mName));
    const int barCount = int(score.bars);
    const int root = int(score.root);

    const VoiceMix& pad = score.voices["pad"];
    if (pad.on) {
        Tone tone;
        if (score.pad == "warm")
            tone = {{{1, 1.0}, {2, 0.33}, {3, 0.17}, {4, 0.1}, {5, 0.06}, {6, 0.04}}, 0.45, 0.0, 1.0, 0.7};
        else if (score.pad == "glass")
            tone = {{{1, 1.0}, {2, 0.35, 1.5}, {4, 0.12, 0.8}}, 0.12, 2.0, 0.55, 0.9};
        else
            tone = {{{1, 1.0}, {2, 0.45}, {3, 0.22}, {4, 0.1}, {5, 0.05}}, 0.6, 0.0, 1.0, 0.8};
        if (score.pad == "choir")
            tone.vibrato = 0.0025;
        // The pad holds each chord for its full length; the bar range is tested only where the
        // chord starts.
        for (const Chord& chord : score.chords) {
            if (!pad.playsAt(chord.start))
                continue;
            const std::vector<int> notes = voiced(score, chord, score.padCentre);
            // Dividing by the note count keeps the summed gain of a chord the same however many
            // notes it has: three notes get 0.06 each before the voice's own gain.
            const double gain = 0.06 * pad.gain * 3.0 / double(notes.size());
            for (int n : notes) {
                // Each note sounds twice, slightly flat on the left and slightly sharp on the
                // right, which makes the pad wide and lets it shimmer slowly.
                for (int side : {-1, 1}) {
                    Tone copy = tone;
                    copy.detune = 0.0016 * side;
                    render.note(chord.start * beat, midiToHz(n), chord.beats * beat, gain, 0.45 * side, copy);
                }
            }
        }
    }

    const VoiceMix& keys = score.voices["keys"];
    if (keys.on) {
        // An electric piano: a sine bent by its own frequency, bright at the strike.
        Tone tone{{{1, 1.0}, {2, 0.12, 0.4}}, 0.004, 0.9, 0.25, 0.3};
        tone.fmIndex = 1.6;
        struct Hit {
            // Position and length in beats, with the position counted from the start of the bar.
            double at, length;
        };
        std::vector<Hit> hits;
        if (score.keys == "halves")
            hits = {{0.0, 1.8}, {2.0, 1.8}};
        else if (score.keys == "offbeat")
            hits = {{0.5, 0.4}, {1.5, 0.4}, {2.5, 0.4}, {3.5, 0.4}};
        else
            hits = {{0.0, 1.2}, {1.5, 2.3}};
        for (int b = 0; b < barCount; ++b) {
            for (const Hit& hit : hits) {
                const double at = b * 4.0 + hit.at;
                if (!keys.playsAt(at))
                    continue;
                const std::vector<int> notes = voiced(score, chordAt(score, at), score.padCentre + 7.0);
                // Drawn once per strike, so the notes of a chord vary together and keep their
                // balance. Below, each further note starts 6 ms later, like a light roll, and the
                // notes alternate between the sides.
                const double gain = 0.1 * keys.gain * 3.0 / double(notes.size()) * render.humanise(0.08);
                for (size_t k = 0; k < notes.size(); ++k)
                    render.note(at * beat + 0.006 * double(k), midiToHz(notes[k]), hit.length * beat, gain,
                                k % 2 ? 0.2 : -0.2, tone);
            }
        }
    }

    const VoiceMix& bass = score.voices["bass"];
    if (bass.on) {
        const Tone tone{{{1, 1.0}, {2, 0.35, 0.5}, {3, 0.12, 0.25}}, 0.006, 0.35, 0.55, 0.08};
        struct Hit {
            double at, length;
            int interval;
        };
        // Stays empty for "root", which is handled by chord instead of by bar; the loop over the
        // bars then adds nothing.
        std::vector<Hit> hits;
        if (score.bass == "syncop")
            hits = {{0.0, 0.8, 0}, {1.5, 0.4, 0}, {2.0, 0.8, 0}, {3.0, 0.8, 0}};
        else if (score.bass == "pulse")
            for (int k = 0; k < 8; ++k)
                hits.push_back({0.5 * k, 0.35, 0});
        else if (score.bass == "octave")
            for (int k = 0; k < 8; ++k)
                hits.push_back({0.5 * k, 0.35, k % 2 ? 12 : 0});
        else if (score.bass == "walk")
            hits = {{0.0, 0.9, 0}, {1.0, 0.9, 7}, {2.0, 0.9, 12}, {3.0, 0.9, 7}};
        // One held note per chord, released 0.15 beat early so that the next one has a clear
        // start.
        if (score.bass == "root") {
            for (const Chord& chord : score.chords)
                if (bass.playsAt(chord.start))
                    render.note(chord.start * beat, midiToHz(bassNote(score, chord)),
                                (chord.beats - 0.15) * beat, 0.24 * bass.gain, 0.0,
                                {{{1, 1.0}, {2, 0.3}, {3, 0.08}}, 0.02, 1.5, 0.6, 0.12});
        }
        for (int b = 0; b < barCount; ++b) {
            for (size_t k = 0; k < hits.size(); ++k) {
                const double at = b * 4.0 + hits[k].at;
                if (!bass.playsAt(at))
                    continue;
                // Hits on a whole beat get full gain and those in between 0.8: in "syncop" only
                // the one at 1.5 is softer.
                const double accent = std::fmod(hits[k].at, 1.0) == 0.0 ? 1.0 : 0.8;
                // The chord is looked up at the hit's own beat, so the line follows chords that
                // change within a bar.
                render.note(at * beat, midiToHz(bassNote(score, chordAt(score, at)) + hits[k].interval),
                            hits[k].length * beat, 0.24 * bass.gain * accent * render.humanise(0.06), 0.0,
                            tone);
            }
        }
    }

    const VoiceMix& arp = score.voices["arp"];
    if (arp.on) {
        const Tone tone{{{1, 1.0}, {2, 0.3, 0.12}, {3, 0.1, 0.06}}, 0.003, 0.2, 0.3, 0.12};
        const int low = root + 19;
        // Counts notes over the whole loop: 16 bars at 2 notes a beat make 128 steps. An arprate
        // of 3 gives triplets.
        const int steps = int(totalBeats) * score.arpRate;
        for (int k = 0; k < steps; ++k) {
            const double at = double(k) / score.arpRate;
            if (!arp.playsAt(at))
                continue;
            // The range spans at least one full octave, so it contains every chord tone and n
            // below is never zero.
            const std::vector<int> notes =
                chordNotes(score, chordAt(score, at), low, low + 12 * score.arpOctaves);
            const int n = int(notes.size());
            // k runs on from the loop's start and does not restart at a chord change. "up" uses
            // this line as it stands; "updown" has a period of 2n - 2 so the end notes are not
            // doubled: four notes give 0, 1, 2, 3, 2, 1.
            int index = k % n;
            if (score.arp == "down")
                index = n - 1 - k % n;
            else if (score.arp == "updown")
                index = n > 1 ? (k % (2 * n - 2) < n ? k % (2 * n - 2) : 2 * n - 2 - k % (2 * n - 2)) : 0;
            else if (score.arp == "broken") {
                static const int pattern[] = {0, 2, 1, 3};
                // Plays groups of four in the pattern's order, and each following group starts
                // four notes higher while enough notes remain. Eight notes give 0, 2, 1, 3, 4, 6,
                // 5, 7, and with three notes the modulo turns index 3 into 0.
                index = (pattern[k % 4] + 4 * ((k / 4) % std::max(1, n / 4))) % n;
            }
            const double accent = k % score.arpRate == 0 ? 1.0 : 0.8;
            render.note(at * beat, midiToHz(notes[size_t(index)]), 0.6 * beat / score.arpRate,
                        0.12 * arp.gain * accent * render.humanise(0.12), k % 2 ? 0.35 : -0.35, tone);
        }
    }

    const VoiceMix& lead = score.voices["lead"];
    if (lead.on) {
        Tone tone;
        // The share of its written length that a note is held: the flute stops a little early to
        // separate the notes.
        double length = 0.92;
        if (score.lead == "flute") {
            tone = {{{1, 1.0}, {2, 0.18}, {3, 0.07}}, 0.05, 0.0, 1.0, 0.12};
            tone.vibrato = 0.0035;
        } else if (score.lead == "bell") {
            tone = {{{1, 1.0}, {4, 0.22, 0.15}, {10, 0.04, 0.05}}, 0.002, 1.2, 0.0, 0.6};
            length = 1.0;
        } else {
            tone = {{{1, 1.0}, {4, 0.3, 0.08}, {10, 0.05, 0.03}}, 0.002, 0.35, 0.0, 0.2};
            length = 1.0;
        }
        // Rests count here, so a rest at the end of the melody keeps its place before the repeat.
        // back() is valid because readScore refuses a lead voice without a melody.
        const double total = score.melody.back().start + score.melody.back().beats;
        // Repeats the melody until the loop is full; notes of the last pass that would start
        // beyond the end are skipped. A melody of 24 beats in a loop of 64 starts at 0, 24 and 48.
        // The margin prevents an extra pass caused by rounding.
        for (double cycle = 0.0; cycle + 1e-9 < totalBeats; cycle += total) {
            for (const MelodyNote& m : score.melody) {
                const double at = cycle + m.start;
                if (m.rest || at >= totalBeats || !lead.playsAt(at))
                    continue;
                const int size = int(score.scale.size());
                // Floor, not integer division, so that degrees below zero fall into the octave
                // beneath. Degree -1 in minor gives octave -1 and step 6, which is 10 semitones: a
                // base of 69 leads to 69 - 12 + 10 = 67.
                const int octave = int(std::floor(double(m.degree) / size));
                const int note = int(std::lround(score.leadBase)) + 12 * octave +
                                 score.scale[size_t(m.degree - octave * size)];
                render.note(at * beat, midiToHz(note), m.beats * length * beat, 0.2 * lead.gain, 0.1, tone);
            }
        }
    }

    const VoiceMix& perc = score.voices["perc"];
    if (perc.on) {
        const double g = perc.gain;
        for (int b = 0; b < barCount; ++b) {
            const double bar = b * 4.0;
            // Turns an offset in beats within this bar into seconds from the start of the loop.
            auto at = [&](double offset) { return (bar + offset) * beat; };
            if (score.perc == "soft") {
                for (int k = 0; k < 4; ++k) {
                    if (!perc.playsAt(bar + k))
                        continue;
                    // Kick on the first and third beats, a short band of noise on the second and
                    // fourth, and a quiet, higher tick halfway through each beat.
                    if (k % 2 == 0)
                        render.kick(at(k), 0.35 * g);
                    else
                        render.noiseHit(at(k), 1800.0, 1.2, 0.001, 0.06, 0.25 * g * render.humanise(0.1),
                                        0.1);
                    render.noiseHit(at(k + 0.5), 7000.0, 1.2, 0.001, 0.02, 0.15 * g * render.humanise(0.2),
                                    -0.2);
                }
            } else if (score.perc == "shaker") {
                for (int k = 0; k < 16; ++k) {
                    if (!perc.playsAt(bar + 0.25 * k))
                        continue;
                    // Sixteenths: the one halfway through the beat is loudest, the one on the beat
                    // is middling and the two between are soft.
                    const double accent = k % 4 == 2 ? 1.0 : k % 2 ? 0.45 : 0.65;
                    render.noiseHit(at(0.25 * k), 6500.0, 1.0, 0.004, 0.014,
                                    0.2 * g * accent * render.humanise(0.15), 0.25);
                    // Step 10 is two and a half beats into the bar, a weaker kick that answers the
                    // one on the first beat.
                    if (k == 0 || k == 10)
                        render.kick(at(0.25 * k), (k == 0 ? 0.35 : 0.2) * g);
                    if (k == 4 || k == 12)
                        render.noiseHit(at(0.25 * k), 3000.0, 2.0, 0.001, 0.012, 0.2 * g, -0.15);
                }
            } else { // brush
                for (int k = 0; k < 4; ++k) {
                    if (!perc.playsAt(bar + k))
                        continue;
                    if (k == 0)
                        render.kick(at(0), 0.3 * g);
                    // A slower attack of 20 ms turns the noise on the second and fourth beats into
                    // a sweep rather than a click.
                    if (k % 2 == 1)
                        render.noiseHit(at(k), 3500.0, 0.8, 0.02, 0.09, 0.16 * g * render.humanise(0.1),
                                        0.15);
                    render.noiseHit(at(k + 0.5), 8000.0, 1.5, 0.002, 0.025, 0.08 * g * render.humanise(0.2),
                                    -0.25);
                }
            }
        }
    }

    // Has to follow the last voice and precede the reverb, which then works on a loop that already
    // contains the tails.
    render.fold(out);
    Reverb::applyToLoop(render.left(), render.right(), score.reverb);
    // fold() left each channel loopFrames long and sized mSamples at twice that, so these indices
    // stay in range. Left comes first in each pair.
    for (size_t i = 0; i < loopFrames; ++i) {
        out.mSamples[2 * i] = render.left()[i];
        out.mSamples[2 * i + 1] = render.right()[i];
    }
    normalisePeak(out, PEAK);
    return true;
}

} // namespace soundgen
