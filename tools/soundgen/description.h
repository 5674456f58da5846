#pragma once

#include <map>
#include <string>
#include <vector>

namespace soundgen {

// One line of a sound description: "effect NAME KIND key=value ..." or
// "music NAME key=value ...". '#' starts a comment.
struct SoundSpec {
    enum Type { EFFECT, MUSIC };
    Type mType = EFFECT;
    std::string mName;
    std::string mKind; // effects only: pop, click, pluck, chime, thud
    std::map<std::string, std::string> mValues;
    int mLine = 0;

    double number(const std::string& key, double fallback) const;
    std::string text(const std::string& key, const std::string& fallback) const;
};

// False with a message naming the line when the text is malformed.
bool parseDescription(const std::string& text, std::vector<SoundSpec>& out, std::string& error);

} // namespace soundgen
