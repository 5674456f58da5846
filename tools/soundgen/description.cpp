#include "description.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace soundgen {

double SoundSpec::number(const std::string& key, double fallback) const
{
    auto it = mValues.find(key);
    if (it == mValues.end())
        return fallback;
    char* end = nullptr;
    const double value = std::strtod(it->second.c_str(), &end);
    return end && *end == '\0' ? value : fallback;
}

std::string SoundSpec::text(const std::string& key, const std::string& fallback) const
{
    auto it = mValues.find(key);
    return it == mValues.end() ? fallback : it->second;
}

bool parseDescription(const std::string& text, std::vector<SoundSpec>& out, std::string& error)
{
    static const std::set<std::string> kinds = {"pop", "click", "pluck", "chime", "thud"};
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word))
            continue;
        SoundSpec desc;
        desc.mLine = number;
        const std::string where = "line " + std::to_string(number) + ": ";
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
            if (!(words >> desc.mKind) || !kinds.count(desc.mKind)) {
                error = where + "effect kind must be pop, click, pluck, chime or thud";
                return false;
            }
        }
        while (words >> word) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == word.size()) {
                error = where + "expected key=value, got '" + word + "'";
                return false;
            }
            desc.mValues[word.substr(0, eq)] = word.substr(eq + 1);
        }
        out.push_back(std::move(desc));
    }
    return true;
}

} // namespace soundgen
