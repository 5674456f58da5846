#pragma once

#include <map>
#include <string>
#include <vector>

namespace soundgen {

// One sound of a description: "effect NAME KIND key=value ..." or "music NAME key=value ...".
// A line that starts with key=value goes on with the sound above it; key+=value adds to a list
// given before ("melody=1:2" then "melody+=3:2"); '#' starts a comment.
struct SoundSpec {
    enum Type { EFFECT, MUSIC };
    Type mType = EFFECT;
    std::string mName;
    std::string mKind; // effects only
    std::map<std::string, std::string> mValues;
    int mLine = 0;

    double number(const std::string& key, double fallback) const;
    std::string text(const std::string& key, const std::string& fallback) const;
};

// The effect kinds soundgen knows.
const std::vector<std::string>& effectKinds();

// False with a message naming the line when the text is malformed, a key is given twice or a
// key is not one the sound's type and kind use.
bool parseDescription(const std::string& text, std::vector<SoundSpec>& out, std::string& error);

} // namespace soundgen
