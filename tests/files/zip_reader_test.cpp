/*
 * Writes small zip archives into temporary folders and reads them back through ZipReader. The
 * tests cover how names are matched, how long they may be, two entries read in turn, an archive
 * that appears after the reader was made, and a damaged entry.
 */
#include <gtest/gtest.h>

#include "file_fixtures.h"
#include "files/zip_reader.h"

namespace {

// Makes repeatable printable text from '!' to 'z'. With seed 3 it starts "!$'" and repeats after
// 30 characters, because 30 * 3 is a multiple of 90.
std::string pattern(int length, int seed)
{
    std::string s;
    for (int i = 0; i < length; ++i)
        s += char('!' + (i * seed) % 90);
    return s;
}

} // namespace

TEST(ZipReader, LeadingSlashAndLetterCaseFindTheSameEntry)
{
    TempFolder dir;
    const std::string click = pattern(5000, 3);
    ASSERT_TRUE(writeZip(dir.path() + "data.zip", {{"Sounds/Click.ogg", click}, {"notes.txt", "n"}}));
    KX::ZipReader reader(dir.path() + "data.zip");
    for (const char* name : {"Sounds/Click.ogg", "/Sounds/Click.ogg", "sounds/click.ogg", "/SOUNDS/CLICK.OGG"}) {
        std::unique_ptr<KX::File> file(reader.open(name));
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->size(), 5000);
        EXPECT_EQ(readAll(*file, 777), click) << name;
        EXPECT_EQ(file->tell(), 5000);
        // At the end of the data, a read of no bytes into a null buffer must give 0 and not an
        // error.
        EXPECT_EQ(file->read(nullptr, 0), 0);
    }
    // Only one leading "/" goes; other near names do not match.
    for (const char* name : {"//Sounds/Click.ogg", "Sounds/Click.og", "Sounds/Click.ogg2", "Sounds\\Click.ogg", ""})
        EXPECT_EQ(std::unique_ptr<KX::File>(reader.open(name)), nullptr) << name;
}

TEST(ZipReader, NamesOver255BytesAreNeverFound)
{
    TempFolder dir;
    const std::string fits(255, 'a');
    const std::string over(256, 'b');
    ASSERT_TRUE(writeZip(dir.path() + "data.zip", {{fits, "fits"}, {over, "over"}}));
    KX::ZipReader reader(dir.path() + "data.zip");
    std::unique_ptr<KX::File> found(reader.open(fits));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(readAll(*found), "fits");
    // With the slash the name is 256 bytes long and is still found, so the slash does not count
    // towards the limit.
    found.reset(reader.open("/" + fits));
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(std::unique_ptr<KX::File>(reader.open(over)), nullptr);
}

TEST(ZipReader, TwoOpenFilesReadTheirOwnBytes)
{
    TempFolder dir;
    const std::string one = pattern(20000, 7), two = pattern(15000, 11);
    ASSERT_TRUE(writeZip(dir.path() + "data.zip", {{"one.bin", one}, {"two.bin", two}}));
    KX::ZipReader reader(dir.path() + "data.zip");
    std::unique_ptr<KX::File> a(reader.open("one.bin"));
    std::unique_ptr<KX::File> b(reader.open("two.bin"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::string gotA, gotB;
    // Small alternating reads make the two files take turns on one archive, so a shared position
    // or shared inflate state would mix up their bytes. The shorter file ends first and must go on
    // returning 0 until the other is done.
    char buffer[333];
    for (;;) {
        const int na = a->read(buffer, sizeof buffer);
        ASSERT_GE(na, 0);
        gotA.append(buffer, size_t(na));
        const int nb = b->read(buffer, sizeof buffer);
        ASSERT_GE(nb, 0);
        gotB.append(buffer, size_t(nb));
        if (na == 0 && nb == 0)
            break;
    }
    EXPECT_EQ(gotA, one);
    EXPECT_EQ(gotB, two);
}

TEST(ZipReader, MissingArchiveIsLookedForAgain)
{
    TempFolder dir;
    KX::ZipReader reader(dir.path() + "data.zip");
    // This failed open must not be remembered, or the archive written next would stay unseen by
    // the same reader.
    EXPECT_EQ(std::unique_ptr<KX::File>(reader.open("late.txt")), nullptr);
    ASSERT_TRUE(writeZip(dir.path() + "data.zip", {{"late.txt", "here"}}));
    std::unique_ptr<KX::File> file(reader.open("late.txt"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(*file), "here");
}

TEST(ZipReader, DamagedEntryReportsAnError)
{
    TempFolder dir;
    const std::string path = dir.path() + "data.zip";
    std::string body;
    // A fixed seed makes noise that is the same on every run. The unsigned product wraps without
    // undefined behaviour, and the top byte is taken because the low bits of such a generator
    // repeat soon.
    uint32_t seed = 12345;
    for (int i = 0; i < 50000; ++i) {
        seed = seed * 1103515245u + 12345u;
        body += char(seed >> 24);
    }
    ASSERT_TRUE(writeZip(path, {{"body.bin", body}}));
    // The deflate stream starts after the 30-byte local header, the name and the extra field;
    // a first byte of 0xFF declares the reserved block type.
    std::string bytes = readFileBytes(path);
    // The name and extra lengths are two little-endian bytes each, at offsets 26 and 28. The casts
    // keep a byte above 127 from turning negative. For "body.bin" without an extra field the data
    // starts at 30 + 8 = 38.
    const size_t start = 30 + uint8_t(bytes[26]) + 256 * uint8_t(bytes[27]) + uint8_t(bytes[28]) +
                         256 * uint8_t(bytes[29]);
    bytes[start] = char(0xFF);
    writeFile(path, bytes);
    KX::ZipReader reader(path);
    std::unique_ptr<KX::File> file(reader.open("body.bin"));
    // The damage lies in the data and not in the headers, so opening still succeeds and the error
    // shows on reading.
    ASSERT_NE(file, nullptr);
    char buffer[4096];
    int result = 0;
    std::string got;
    while ((result = file->read(buffer, sizeof buffer)) > 0)
        got.append(buffer, size_t(result));
    EXPECT_LT(result, 0);
    EXPECT_EQ(file->read(buffer, sizeof buffer), 0); // closed itself
}
