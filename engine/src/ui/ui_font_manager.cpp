/*
 * Keeps one UIFont per name and decides which package fonts are read from. getFont() answers from
 * the map or builds a font with the package that getFontPackage() takes from the XML settings on
 * its first call. The constructor publishes the object through gUIFontManager, and the font
 * pointers handed out last until clear() or destruction.
 */
#include "ui/ui_font_manager.h"

#include <pugixml.hpp>

#include "core/engine_assert.h"
#include "files/file.h"
#include "files/file_system.h"
#include "core/stack_allocator.h"
#include "ui/ui_font.h"

KX::UIFontManager* gUIFontManager = nullptr;

namespace KX {

UIFontManager::UIFontManager()
{
    gUIFontManager = this;
}

UIFontManager::~UIFontManager()
{
    clear();
    if (gUIFontManager == this)
        gUIFontManager = nullptr;
}

UIFont* UIFontManager::getFont(const std::string& name)
{
    auto found = mFonts.find(name);
    if (found != mFonts.end())
        return found->second.get();
    const std::string package = getFontPackage();
    auto font = std::make_unique<UIFont>(name, package);
    UIFont* result = font.get();
    mFonts.emplace(name, std::move(font));
    return result;
}

const std::string& UIFontManager::getFontPackage()
{
    if (mLoaded)
        return mPackage;
    // Set before the file is tried, so a missing file is not looked for again.
    mLoaded = true;
    std::unique_ptr<File> file(FileSystem::instance->open("font_settings_xml", "localization"));
    if (!file) {
        mPackage = "default";
        return mPackage;
    }
    StackAllocator* scratch =
        EngineAllocators::instance ? EngineAllocators::instance->stackAllocator() : nullptr;
    const int size = file->size();
    const uint32_t marker = scratch ? scratch->top() : 0;
    void* block = scratch && size >= 0 ? scratch->allocate(uint32_t(size)) : nullptr;
    if (!block)
        KX_FATAL("Failed to allocate memory block for reading logo.xml");
    int got = 0;
    while (got < size) {
        const int n = file->read(static_cast<char*>(block) + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(block, size_t(got));
    // pugixml's load_buffer() works on its own copy, so the scratch memory can go back before the
    // document is read.
    scratch->freeToMarker(marker);
    if (!parsed)
        KX_FATAL("Failed to parse XML");
    // A missing node or attribute gives an empty package name; "default" stands only for a missing
    // file.
    mPackage = document.child("root").child("package").attribute("value").as_string("");
    return mPackage;
}

void UIFontManager::clear()
{
    mFonts.clear();
}

} // namespace KX
