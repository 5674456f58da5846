/*
 * Checks that TextManager turns XML string files into UTF-16 texts looked up by key, and that
 * digit grouping picks up its separator from the same table. The fixture's write supplies the
 * files, which must exist before loadFile reads them. Missing files are tolerated and leave keys
 * unresolved, while malformed content ends the process, so those cases run as death tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/string_utils.h"
#include "ui/text_manager.h"
#include "../lua/script_fixture.h"

using KX::TextManager;

namespace {

const char* const STRINGS = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <!-- entries may have any element name -->
  <string><text>LM2</text><translate>Lumorra 2</translate></string>
  <entry><text>LM2</text><translate>second copy</translate></entry>
  <string><text>SEPARATOR</text><translate>,</translate></string>
  <string><text>CDATA</text><translate><![CDATA[a <b> & c]]></translate></string>
  <string><text>WIDE</text><translate>Ä€😀</translate></string>
  <string><text>EMPTY</text></string>
  <string><translate>no key</translate></string>
</root>
)";

using TextManagerTest = ScriptFixture;

} // namespace

TEST_F(TextManagerTest, EntriesFirstDuplicateWinsAndWideTexts)
{
    write("strings_xml", STRINGS, "en");
    write("more_xml", "<root><s><text>LM2</text><translate>third</translate></s>"
                      "<s><text>LOADING</text><translate>LOADING</translate></s></root>", "en");
    TextManager texts;
    EXPECT_EQ(TextManager::instance, &texts);
    // Load order decides the winner: LM2 occurs twice in this file and once in the next, and the
    // very first translation is kept.
    texts.loadFile("strings_xml", "en");
    texts.loadFile("more_xml", "en");
    EXPECT_EQ(texts.translate("LM2"), u"Lumorra 2");
    EXPECT_EQ(texts.translate("LOADING"), u"LOADING");
    EXPECT_EQ(texts.translate("CDATA"), u"a <b> & c");
    // Outside the Basic Multilingual Plane: a surrogate pair.
    EXPECT_EQ(texts.translate("WIDE"), std::u16string(u"\u00C4\u20AC\xD83D\xDE00"));
    // Counts UTF-16 units, not characters: one each for the first two and two for the emoji.
    EXPECT_EQ(texts.translate("WIDE").size(), 4u);
    EXPECT_EQ(texts.translate("EMPTY"), u"");
    EXPECT_EQ(texts.translate(""), u"no key");
    EXPECT_EQ(texts.translate("lm2"), u"!ERROR!");
    // Compares addresses, so translate must return a reference to one common object for missing
    // keys, not a fresh string.
    EXPECT_EQ(&texts.translate("nothing"), &texts.translate("other")); // one shared text
    EXPECT_EQ(scratch().top(), 0u);
}

TEST_F(TextManagerTest, MissingFileLeavesEveryKeyMissing)
{
    TextManager texts;
    texts.load();
    texts.loadFile("strings_xml", "en");
    EXPECT_EQ(texts.translate("LM2"), u"!ERROR!");
    EXPECT_EQ(texts.translate(""), u"!ERROR!");
}

// formatThousands finds the separator through the live manager. Without an entry it leaves 1234567
// ungrouped instead of inserting the missing-key text, and it must do the same once the manager is
// destroyed.
TEST_F(TextManagerTest, SeparatorOfDigitGroupsComesFromTheTable)
{
    write("strings_xml", STRINGS, "en");
    {
        TextManager texts;
        EXPECT_EQ(KX::formatThousands(1234567), "1234567"); // no SEPARATOR yet
        texts.loadFile("strings_xml", "en");
        EXPECT_EQ(KX::formatThousands(1234567), "1,234,567");
    }
    EXPECT_EQ(KX::formatThousands(1234567), "1234567");
}

TEST_F(TextManagerTest, MalformedXmlAndInvalidUtf8AreFatal)
{
    answerFatalWithCancel();
    write("broken_xml", "<root><s><text>A</text>", "en");
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte. The next file's ED A0
    // 80 would decode to U+D800, a surrogate, which UTF-8 forbids.
    write("bad_utf8_xml", "<root><s><text>A</text><translate>ok \xC3\x28 bad</translate></s></root>", "en");
    write("surrogate_xml", "<root><s><text>A</text><translate>\xED\xA0\x80</translate></s></root>", "en");
    // Builds a regular expression, so special characters in a description would act as pattern
    // syntax.
    const auto report = [](const std::string& description) {
        return "Description:\n  " + description + "\n\nFile:\n  [^\n]*text_manager\\.cpp";
    };
    // The braced block runs in a child process, so its exit with code 255 leaves the test program
    // running.
    EXPECT_EXIT(
        {
            TextManager texts;
            texts.loadFile("broken_xml", "en");
        },
        ::testing::ExitedWithCode(255), report("Failed to parse XML"));
    EXPECT_EXIT(
        {
            TextManager texts;
            texts.loadFile("bad_utf8_xml", "en");
        },
        ::testing::ExitedWithCode(255), report(""));
    EXPECT_EXIT(
        {
            TextManager texts;
            texts.loadFile("surrogate_xml", "en");
        },
        ::testing::ExitedWithCode(255), report(""));
}
