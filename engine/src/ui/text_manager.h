#pragma once

#include <map>
#include <string>

#include "core/singleton.h"

namespace KX {

// The localised texts: key (ASCII, compared byte for byte) to UTF-16 text in the current
// language. Filled once at start-up and read-only afterwards, so lookups from loading workers
// need no lock.
class TextManager : public Singleton<TextManager> {
public:
    // Empty; becomes the text lookup of the digit-group separator.
    TextManager();
    ~TextManager() override;

    // "strings_xml" of the current language's package.
    void load();
    // Adds the entries of one strings file; a key already present keeps its first text. A
    // missing file changes nothing; malformed XML or invalid UTF-8 is fatal.
    void loadFile(const std::string& name, const std::string& package);

    // The text, or "!ERROR!" for a missing key.
    const std::u16string& translate(const std::string& key) const;

private:
    std::map<std::string, std::u16string> mTexts;
};

// A text of a data script: "#KEY" is looked up in the text table, anything else takes one code
// unit per byte (bytes above 0x7F read as Latin-1).
std::u16string scriptText(const std::string& text);

} // namespace KX
