/*
 * Parses a text that describes sounds and gives typed access to their values. A line starting with
 * "effect" or "music" opens a sound, and key=value words on that line or later ones belong to the
 * sound opened last. Keys are checked against the sound's kind while parsing, but values are kept
 * as text; the accessors convert or return them later, with a fallback for absent keys. Parsing
 * stops at the first error, with its line number in the message.
 */
#include "description.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace soundgen {

namespace {

// The keys each kind reads; a key outside its set is a typo that would silently fall back.
const std::set<std::string>& keysOf(const SoundSpec& desc)
{
    static const std::set<std::string> music = {
        "tempo", "bars",    "root",   "scale", "chords", "voices", "melody", "pad",     "padcentre",
        "arp",   "arprate", "arpoct", "bass",  "keys",   "perc",   "lead",   "leadoct", "reverb",
    };
    static const std::map<std::string, std::set<std::string>> effects = {
        {"pop", {"freq", "length"}},
        {"click", {"freq", "length"}},
        {"pluck", {"freq", "length"}},
        {"chime", {"freq", "length"}},
        {"thud", {"freq", "length"}},
        {"crack", {"freq", "length", "count"}},
        {"clink", {"freq", "length", "count"}},
        {"crumble", {"freq", "length", "count"}},
        {"clang", {"freq", "length"}},
        {"whoosh", {"freq", "to", "length"}},
        {"boom", {"freq", "length"}},
        {"sweep", {"freq", "to", "length"}},
        {"sparkle", {"freq", "to", "length", "count"}},
        {"jingle", {"freq", "length", "notes", "step", "tone"}},
    };
    if (desc.mType == SoundSpec::MUSIC)
        return music;
    // at() throws for a kind missing from the map. parseDescription accepts only kinds from
    // effectKinds, so a new kind has to be added both there and here.
    return effects.at(desc.mKind);
}

} // namespace

const std::vector<std::string>& effectKinds()
{
    static const std::vector<std::string> kinds = {"pop",   "click", "pluck",   "chime", "thud",
                                                   "crack", "clink", "crumble", "clang", "whoosh",
                                                   "boom",  "sweep", "sparkle", "jingle"};
    return kinds;
}

double SoundSpec::number(const std::string& key, double fallback) const
{
    auto it = mValues.find(key);
    if (it == mValues.end())
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    // Text with anything after the number counts as absent: "440" gives 440, "440Hz" the fallback.
    return end && *end == '\0' ? value : fallback;
}

std::string SoundSpec::text(const std::string& key, const std::string& fallback) const
{
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : it->second;
}

// Appends to out without clearing it, and on failure leaves the sounds read so far. Names must be
// unique within one call.
bool parseDescription(const std::string& text, std::vector<SoundSpec>& out, std::string& error)
{
    const std::vector<std::string>& kinds = effectKinds();
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    SoundSpec* current = nullptr;
    while (std::getline(lines, line)) {
        ++number;
        // A '#' starts a comment anywhere in the line, even inside a value.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // A '=' in the first word marks a line that continues the current sound.
        if (word.find('=') != std::string::npos) {
            if (!current) {
                error = where + "key=value before the first sound";
                return false;
            }
            // The first word is already a pair, so the line is read again from its start; clear()
            // drops the end-of-file state that a line of one word leaves.
            words.clear();
            words.seekg(0);
        } else {
            SoundSpec desc;
            desc.mLine = number;
            if (word == "effect")
                desc.mType = SoundSpec::EFFECT;
            else if (word == "music")
                desc.mType = SoundSpec::MUSIC;
            else {
                error = where + "expected 'effect' or 'music', got '" + word + "'";
                return false;
            }
            if (!(words >> desc.mName)) {
                error = where + "missing name";
                return false;
            }
            for (char c : desc.mName) {
                if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
                    error = where + "names use letters, digits and '_' only";
                    return false;
                }
            }
            if (!names.insert(desc.mName).second) {
                error = where + "'" + desc.mName + "' is described twice";
                return false;
            }
            if (desc.mType == SoundSpec::EFFECT) {
                bool known = false;
                // An effect has a third word, its kind; for music that place already holds pairs.
                if (words >> desc.mKind)
                    for (const std::string& kind : kinds)
                        known = known || kind == desc.mKind;
                if (!known) {
                    std::string list;
                    for (const std::string& kind : kinds)
                        list += (list.empty() ? "" : ", ") + kind;
                    error = where + "effect kind must be one of " + list;
                    return false;
                }
            }
            out.push_back(std::move(desc));
            // push_back may move the earlier sounds, so the pointer is taken anew after each one.
            current = &out.back();
        }
        while (words >> word) {
            const size_t eq = word.find('=');
            // Key and value must both be non-empty, so eq - 1 below is a valid index.
            if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) {
                error = where + "expected key=value, got '" + word + "'";
                return false;
            }
            // For "chords+=Am" eq is 7, word[6] is '+', and the key is the first 6 characters.
            const bool append = word[eq - 1] == '+';
            const std::string key = word.substr(0, append ? eq - 1 : eq);
            if (!keysOf(*current).count(key)) {
                error = where + "'" + key + "' is not a key of " +
                        (current->mType == SoundSpec::MUSIC ? std::string("music") : current->mKind);
                return false;
            }
            if (append) {
                static const std::set<std::string> lists = {"chords", "voices", "melody", "notes"};
                auto it = current->mValues.find(key);
                if (!lists.count(key)) {
                    error = where + "only chords, voices, melody and notes take '+='";
                    return false;
                }
                if (it == current->mValues.end()) {
                    error = where + "'" + key + "+=' before '" + key + "='";
                    return false;
                }
                // Joined with a comma: "notes=C4,E4" and then "notes+=G4" hold "C4,E4,G4".
                it->second += "," + word.substr(eq + 1);
            } else if (!current->mValues.emplace(key, word.substr(eq + 1)).second) {
                // emplace leaves the first value in place when the key exists, so a repeat is
                // refused rather than overwriting it.
                error = where + "'" + key + "' is given twice";
                return false;
            }
        }
    }
    return true;
}

} // namespace soundgen
