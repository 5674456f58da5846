#pragma once

#include <map>
#include <memory>
#include <string>

namespace KX {

class UIFont;

// The UI fonts by name, loaded on first use from the package the language's font settings name.
// Used from loader threads too, under the hand-over rule: no lock.
class UIFontManager {
public:
    UIFontManager();
    ~UIFontManager();
    UIFontManager(const UIFontManager&) = delete;
    UIFontManager& operator=(const UIFontManager&) = delete;

    // The cached font, else a new one from the font package.
    UIFont* getFont(const std::string& name);
    // Read once from "font_settings_xml" of the current language; "default" without that file.
    const std::string& getFontPackage();
    // Deletes every cached font.
    void clear();

private:
    std::map<std::string, std::unique_ptr<UIFont>> mFonts;
    std::string mPackage;
    bool mLoaded = false;
};

} // namespace KX

extern KX::UIFontManager* gUIFontManager;
