/*
 * Fills a map from keys to UTF-16 texts out of an XML strings file and answers lookups from it. A
 * file is read whole, parsed, and its entries are checked and converted from UTF-8 before they
 * enter the map. The constructor also hands a plain lookup function to setTextLookup, which
 * reaches the map through the singleton instance. A key that is not found yields the visible text
 * "!ERROR!" and does not stop the program.
 */
#include "ui/text_manager.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include <pugixml.hpp>
#include <utf8.h>

#include "core/engine_assert.h"
#include "files/file_system.h"
#include "core/stack_allocator.h"
#include "core/string_utils.h"

namespace KX {

namespace {

std::u16string lookupText(const std::string& key)
{
    const TextManager* texts = TextManager::instance;
    return texts ? texts->translate(key) : std::u16string(u"!ERROR!");
}

// The whole file, in scratch memory when it fits there, else on the heap. False when the file
// cannot be read to its last byte.
class WholeFile {
public:
    ~WholeFile()
    {
        // Frees back to the marker taken in read(), so scratch blocks allocated after it must no
        // longer be in use.
        if (mScratch)
            mScratch->freeToMarker(mMarker);
    }

    bool read(File& file)
    {
        const int size = file.size();
        if (size < 0)
            return false;
        mScratch = EngineAllocators::instance ? EngineAllocators::instance->stackAllocator() : nullptr;
        if (mScratch) {
            mMarker = mScratch->top();
            mData = static_cast<char*>(mScratch->allocate(uint32_t(size)));
        }
        if (!mData) {
            mHeap.resize(size_t(size));
            mData = mHeap.data();
        }
        // One read may return fewer bytes than asked for, so reading goes on until the size is
        // reached. Zero or a negative count ends it early and makes the result false.
        int got = 0;
        while (got < size) {
            const int n = file.read(mData + got, size - got);
            if (n <= 0)
                break;
            got += n;
        }
        mSize = size_t(size);
        return got == size;
    }

    const char* data() const { return mData; }
    size_t size() const { return mSize; }

private:
    StackAllocator* mScratch = nullptr;
    uint32_t mMarker = 0;
    char* mData = nullptr;
    size_t mSize = 0;
    std::vector<char> mHeap;
};

} // namespace

TextManager::TextManager()
{
    setTextLookup(&lookupText);
}

TextManager::~TextManager()
{
    // A manager that is not the registered instance leaves the lookup in place.
    if (instance == this)
        setTextLookup(nullptr);
}

void TextManager::load()
{
    loadFile("strings_xml", "localization");
}

void TextManager::loadFile(const std::string& name, const std::string& package)
{
    std::unique_ptr<File> file(FileSystem::instance ? FileSystem::instance->open(name, package) : nullptr);
    if (!file)
        return; // "Failed to load locale strings": the table stays as it was

    pugi::xml_document document;
    {
        // load_buffer() works on its own copy of the bytes, so the scratch memory can go back at
        // the end of this block while the document lives on.
        WholeFile contents;
        if (!contents.read(*file))
            return; // a file that cannot be read whole counts as missing
        const pugi::xml_parse_result parsed = document.load_buffer(contents.data(), contents.size());
        KX_CHECK(parsed, "Failed to parse XML");
    }

    for (pugi::xml_node entry : document.child("root").children()) {
        if (entry.type() != pugi::node_element)
            continue;
        // A missing child reads as an empty string, so an entry without "translate" gets an empty
        // text, not "!ERROR!".
        const std::string key = entry.child("text").child_value();
        const std::string text = entry.child("translate").child_value();
        KX_CHECK(utf8::is_valid(text.begin(), text.end()), "");
        std::u16string wide;
        // The unchecked conversion does not detect bad sequences, so the validity check has to
        // come first.
        utf8::unchecked::utf8to16(text.begin(), text.end(), std::back_inserter(wide));
        mTexts.emplace(key, std::move(wide));
    }
}

const std::u16string& TextManager::translate(const std::string& key) const
{
    auto it = mTexts.find(key);
    if (it != mTexts.end())
        return it->second;
    // Static because a reference to it is returned and must outlive the call.
    static const std::u16string missing(u"!ERROR!");
    return missing;
}

std::u16string scriptText(const std::string& text)
{
    // A lone "#" passes through as plain text.
    if (text.size() > 1 && text[0] == '#')
        return TextManager::instance->translate(text.substr(1));
    std::u16string wide(text.size(), u'\0');
    // Without the step through uint8_t, a signed char 0xE9 would widen to 0xFFE9 and not to
    // 0x00E9.
    std::transform(text.begin(), text.end(), wide.begin(), [](char c) { return char16_t(uint8_t(c)); });
    return wide;
}

} // namespace KX
