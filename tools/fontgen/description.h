#pragma once

#include <string>
#include <vector>

namespace fontgen {

// One atlas image: several fonts may share it.
struct AtlasSpec {
    std::string mName; // the image resource the scripts name
    std::string mFile; // written under the output folder
    int mWidth = 512;
};

// One font script: a face at a pixel size with an outline, packed into an atlas.
struct FontSpec {
    std::string mName;
    std::string mFile;
    std::string mAtlas;
    std::string mFace; // file name under the face folder
    int mPixels = 16;
    int mOutline = 1;
};

struct Description {
    std::vector<AtlasSpec> mAtlases;
    std::vector<FontSpec> mFonts;
};

// Lines "atlas NAME FILE [WIDTH]" and "font NAME FILE ATLAS FACE PIXELS OUTLINE"; '#' starts a
// comment. False with a message naming the line on any malformed or inconsistent entry.
bool parseDescription(const std::string& text, Description& out, std::string& error);

// The character codes every font covers, ascending: line feed, printable ASCII, Latin-1.
std::vector<int> fontCodes();

} // namespace fontgen
