/*
 * Reads the text that lists atlases and fonts, one entry per line, and supplies the character
 * codes to draw. The parser splits a line into words, checks them against the entry's form and
 * stops at the first bad line with a numbered message. Entries are checked against those above
 * them, so the order of lines matters.
 */
#include "description.h"

#include <set>
#include <sstream>

namespace fontgen {

namespace {

// Accepts plain digits only, so a sign fails. out is written only on success, which keeps the
// caller's default when the word is bad.
bool readInt(const std::string& word, int low, int high, int& out)
{
    // Six digits at most keep the sum below 1,000,000, so it cannot overflow an int before the
    // range check.
    if (word.empty() || word.size() > 6)
        return false;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < low || value > high)
        return false;
    out = value;
    return true;
}

} // namespace

bool parseDescription(const std::string& text, Description& out, std::string& error)
{
    out = Description();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Atlases and fonts share this one set, so a font cannot take the name of an atlas either.
    std::set<std::string> names;
    while (std::getline(lines, line)) {
        ++number;
        // The cut is made at the first '#' even inside a word, so names cannot contain one.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        if (w[0] == "atlas") {
            AtlasSpec atlas;
            if (w.size() != 3 && w.size() != 4) {
                error = where + "expected: atlas NAME FILE [WIDTH]";
                return false;
            }
            atlas.mName = w[1];
            atlas.mFile = w[2];
            // Without a fourth word readInt() is not called and the width stays at the 512 of
            // AtlasSpec.
            if (w.size() == 4 && !readInt(w[3], 64, 4096, atlas.mWidth)) {
                error = where + "bad atlas width";
                return false;
            }
            if (!names.insert(atlas.mName).second) {
                error = where + "duplicate name " + atlas.mName;
                return false;
            }
            out.mAtlases.push_back(atlas);
        } else if (w[0] == "font") {
            FontSpec font;
            if (w.size() != 7) {
                error = where + "expected: font NAME FILE ATLAS FACE PIXELS OUTLINE";
                return false;
            }
            font.mName = w[1];
            font.mFile = w[2];
            font.mAtlas = w[3];
            font.mFace = w[4];
            if (!readInt(w[5], 4, 256, font.mPixels) || !readInt(w[6], 0, 8, font.mOutline)) {
                error = where + "bad pixel size or outline";
                return false;
            }
            // Searches only the atlases read so far, so a font's atlas has to stand on an earlier
            // line.
            bool known = false;
            for (const AtlasSpec& atlas : out.mAtlases)
                known = known || atlas.mName == font.mAtlas;
            if (!known) {
                error = where + "atlas " + font.mAtlas + " is not declared above";
                return false;
            }
            if (!names.insert(font.mName).second) {
                error = where + "duplicate name " + font.mName;
                return false;
            }
            out.mFonts.push_back(font);
        } else {
            error = where + "unknown entry " + w[0];
            return false;
        }
    }
    return true;
}

std::vector<int> fontCodes()
{
    // Gives 1 + 95 + 96 = 192 codes; the order here becomes the order of the cells and of the
    // script's entries.
    std::vector<int> codes{10};
    for (int c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (int c = 160; c <= 255; ++c)
        codes.push_back(c);
    return codes;
}

} // namespace fontgen
