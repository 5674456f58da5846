/*
 * Checks the package archive from both sides: where the packer places records in the hash table,
 * and what the reader finds, returns or refuses. Well-formed archives come from buildArchive,
 * while rawArchive writes the bytes directly, so that a test can store counts, offsets and names
 * that contradict the file. An archive is a 12-byte header whose last word is the record count N,
 * then N records of 136 bytes, then the data. A name's home slot is its hash modulo N.
 */
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

#include "file_fixtures.h"
#include "files/kxp_reader.h"
#include "kxpack/kxp_writer.h"

namespace {

// A name whose home slot in a table of n records is slot.
std::string nameWithHome(uint32_t n, uint32_t slot, const std::string& stem)
{
    // Tries stem0, stem1 and so on until one fits. The slot must be below n, as no remainder could
    // match it otherwise and the search would not end.
    for (int i = 0;; ++i) {
        std::string name = stem + std::to_string(i);
        if (KX::kxpHash(name.data(), name.size()) % n == slot)
            return name;
    }
}

void putWord(std::string& out, uint32_t v)
{
    // Lowest byte first on any host: 148 is stored as 94 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

struct RawRecord {
    std::string name; // exactly the bytes stored, padded with NULs to 128
    uint32_t offset;
    uint32_t size;
};

// An archive written byte by byte, trusting nothing to the packer.
std::string rawArchive(uint32_t count, const std::vector<RawRecord>& records, const std::string& tail)
{
    std::string out;
    putWord(out, 0);
    putWord(out, 0);
    // The count is written as given and need not match the number of records, which is how tests
    // make a directory claim more than the file holds.
    putWord(out, count);
    for (const RawRecord& r : records) {
        std::string name = r.name;
        // Shorter names are padded with NULs. A name of exactly 128 bytes fills the field and
        // leaves no terminator.
        name.resize(128, '\0');
        out += name;
        putWord(out, r.offset);
        putWord(out, r.size);
    }
    return out + tail;
}

std::unique_ptr<KX::File> openIn(KX::KXPReader& reader, const std::string& name)
{
    return std::unique_ptr<KX::File>(reader.open(name));
}

std::string slotName(const std::string& archive, uint32_t slot)
{
    // Skips the header and the records before the slot. Slot 2 starts at 12 + 2 * 136 = 284, and
    // the name ends at its first NUL.
    return std::string(archive.c_str() + 12 + 136 * slot);
}

} // namespace

TEST(KxpHash, BytesAboveAsciiCountAsNegative)
{
    EXPECT_EQ(KX::kxpHash("", 0), 0u);
    EXPECT_EQ(KX::kxpHash("ab", 2), 97u * 31 + 98);
    EXPECT_EQ(KX::kxpHash("\xFF", 1), 0xFFFFFFFFu);
    EXPECT_EQ(KX::kxpHash("a\x80", 2), 97u * 31 - 128);
    // Wraps at 32 bits.
    const std::string longName(20, 'z');
    uint64_t h = 0;
    // Does the sum in 64 bits and masks it at each step, which gives the same value as 32-bit
    // arithmetic that wraps.
    for (char c : longName)
        h = (h * 31 + uint64_t(c)) & 0xFFFFFFFFu;
    EXPECT_EQ(KX::kxpHash(longName.data(), longName.size()), uint32_t(h));
}

TEST(KxpArchive, CollidingNamesProbeForwardAndWrap)
{
    TempFolder dir;
    // N = 3: two names at home slot 2 (the second wraps to slot 0), one at home slot 0 (taken,
    // so it lands in slot 1).
    const std::string a = nameWithHome(3, 2, "a");
    const std::string b = nameWithHome(3, 2, "b");
    const std::string c = nameWithHome(3, 0, "c");
    std::vector<kxpack::ArchiveEntry> entries {{a, "first"}, {b, "second"}, {c, "third"}};
    std::string archive, error;
    ASSERT_TRUE(kxpack::buildArchive(entries, archive, error)) << error;
    EXPECT_EQ(slotName(archive, 2), a);
    EXPECT_EQ(slotName(archive, 0), b);
    EXPECT_EQ(slotName(archive, 1), c);
    writeFile(dir.path() + "data.kxp", archive);

    KX::KXPReader reader(dir.path() + "data.kxp");
    ASSERT_NE(reader.hashTable(), nullptr);
    EXPECT_EQ(reader.hashTable()->count(), 3u);
    for (const auto& e : entries) {
        auto file = openIn(reader, e.name);
        ASSERT_NE(file, nullptr) << e.name;
        EXPECT_EQ(readAll(*file), e.data);
    }
    // The table is full, so no free slot can end the search. The lookup has to give up by itself
    // after going round once.
    EXPECT_EQ(openIn(reader, nameWithHome(3, 2, "missing")), nullptr);
}

TEST(KxpArchive, HighBytesHashSignedInPlacement)
{
    // "a\xFF" hashes to 3006 signed (slot 3 of 7) but to 3262 unsigned (slot 0).
    std::vector<kxpack::ArchiveEntry> entries {{"a\xFF", "high"}};
    for (int i = 0; i < 6; ++i)
        entries.push_back({"f" + std::to_string(i), "x"});
    std::string archive, error;
    ASSERT_TRUE(kxpack::buildArchive(entries, archive, error)) << error;
    EXPECT_EQ(slotName(archive, 3), "a\xFF");

    TempFolder dir;
    writeFile(dir.path() + "data.kxp", archive);
    KX::KXPReader reader(dir.path() + "data.kxp");
    auto file = openIn(reader, "a\xFF");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(*file), "high");
}

TEST(KxpArchive, RecordAwayFromItsHomeIsStillFound)
{
    // A writer that placed records anywhere: the lookup walks every slot.
    TempFolder dir;
    const std::string name = nameWithHome(4, 1, "far");
    // The first byte after four records, 12 + 544 = 556. The three filler records share the Q
    // there, and the wanted one starts a byte later. It sits in slot 3 although its home is slot
    // 1.
    const uint32_t data = 12 + 4 * 136;
    writeFile(dir.path() + "data.kxp",
              rawArchive(4, {{"x", data, 1}, {"y", data, 1}, {"z", data, 1}, {name, data + 1, 3}}, "Qabc"));
    KX::KXPReader reader(dir.path() + "data.kxp");
    auto file = openIn(reader, name);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(readAll(*file), "abc");
}

TEST(KxpArchive, NamesAreCaseSensitive)
{
    TempFolder dir;
    writeKxp(dir.path() + "data.kxp", {{"config.lua", "lower"}, {"Config.lua", "upper"}});
    KX::KXPReader reader(dir.path() + "data.kxp");
    auto lower = openIn(reader, "config.lua");
    auto upper = openIn(reader, "Config.lua");
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(readAll(*lower), "lower");
    EXPECT_EQ(readAll(*upper), "upper");
    EXPECT_EQ(openIn(reader, "CONFIG.LUA"), nullptr);
    // A prefix of a stored name must not match. The next name holds a NUL after config.lua, so a
    // comparison that stopped at the NUL would wrongly accept it.
    EXPECT_EQ(openIn(reader, "config.lu"), nullptr);
    EXPECT_EQ(openIn(reader, std::string("config.lua\0x", 12)), nullptr);
}

TEST(KxpFile, ReadsStopAtTheEndAndSeekClamps)
{
    TempFolder dir;
    std::string body(300, '\0');
    for (int i = 0; i < 300; ++i)
        body[size_t(i)] = char(i * 7);
    // The entry z.bin gives the archive more data than a.bin alone, so a read not limited to the
    // file's own size could return foreign bytes.
    writeKxp(dir.path() + "data.kxp", {{"a.bin", body}, {"empty", ""}, {"z.bin", "after"}});
    KX::KXPReader reader(dir.path() + "data.kxp");

    auto file = openIn(reader, "a.bin");
    ASSERT_NE(file, nullptr);
    // The cast gives access to seek, and it is valid because KXPReader returns files of this type.
    auto& seekable = static_cast<KX::KXPFile&>(*file);
    EXPECT_EQ(file->size(), 300);
    std::vector<char> buffer(1000);
    EXPECT_EQ(file->read(buffer.data(), 1000), 300);
    EXPECT_EQ(std::string(buffer.data(), 300), body);
    EXPECT_EQ(file->read(buffer.data(), 1000), 0);
    EXPECT_EQ(file->tell(), 300);

    struct Case {
        int to;
        int at;
    };
    // A seek past the end stops at the last byte, not behind it: 300 becomes 299 in a file of 300
    // bytes. It still returns 0. Reading to the end, in contrast, leaves the position at 300.
    for (Case c : {Case {-5, 0}, Case {0, 0}, Case {150, 150}, Case {299, 299}, Case {300, 299}, Case {100000, 299}}) {
        EXPECT_EQ(seekable.seek(c.to), 0);
        EXPECT_EQ(file->tell(), c.at) << c.to;
    }
    seekable.seek(298);
    EXPECT_EQ(file->read(buffer.data(), 1000), 2);
    EXPECT_EQ(buffer[0], body[298]);

    auto empty = openIn(reader, "empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->size(), 0);
    // An empty file has no last byte, so the position stays at 0 and does not become -1.
    static_cast<KX::KXPFile&>(*empty).seek(5);
    EXPECT_EQ(empty->tell(), 0);
    EXPECT_EQ(empty->read(buffer.data(), 10), 0);
}

TEST(KxpFile, TwoFilesReadAlternatelyKeepTheirOwnBytes)
{
    TempFolder dir;
    std::string one, two;
    for (int i = 0; i < 500; ++i) {
        one += char('a' + i % 26);
        two += char('0' + i % 10);
    }
    writeKxp(dir.path() + "data.kxp", {{"one", one}, {"two", two}});
    KX::KXPReader reader(dir.path() + "data.kxp");
    auto a = openIn(reader, "one");
    auto b = openIn(reader, "two");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::string gotA, gotB;
    char buffer[7];
    // The 500 bytes do not divide by 7: after 71 full reads comes one of 3 bytes, then one of 0. A
    // file that relied on the shared stream staying where it left it would pick up the other's
    // bytes.
    for (;;) {
        const int na = a->read(buffer, 7);
        gotA.append(buffer, size_t(na));
        const int nb = b->read(buffer, 7);
        gotB.append(buffer, size_t(nb));
        if (na == 0 && nb == 0)
            break;
    }
    EXPECT_EQ(gotA, one);
    EXPECT_EQ(gotB, two);
}

TEST(KxpArchive, MissingArchiveAnswersNothing)
{
    TempFolder dir;
    KX::KXPReader reader(dir.path() + "data.kxp");
    EXPECT_EQ(reader.hashTable(), nullptr);
    EXPECT_EQ(openIn(reader, "anything"), nullptr);
}

TEST(KxpArchive, DirectoryThatDoesNotFitTheFileIsRejected)
{
    const std::string tail = "payload";
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string shortHeader = rawArchive(1, {}, "");
    shortHeader.resize(8);
    // Five records need 12 + 5 * 136 = 692 bytes, but with two written the file has 284.
    std::string truncated = rawArchive(5, {{"a", 0, 0}, {"b", 0, 0}}, "");
    // The last count is 2^29, and 2^29 * 136 is 17 * 2^32, which is 0 in 32 bits. A size check
    // done in 32 bits would accept it. The record in the last two cases is itself consistent, with
    // its data at 12 + 136 = 148, so the count alone is at fault.
    const std::vector<Case> cases {
        {"empty file", ""},
        {"header cut short", shortHeader},
        {"fewer records than N", truncated},
        {"N near 2^32", rawArchive(0xFFFFFFFFu, {{"a", 148, 1}}, "x")},
        {"N times 136 wraps 32 bits", rawArchive(0x20000000u, {{"a", 148, 1}}, "x")},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        writeFile(dir.path() + "data.kxp", c.bytes);
        KX::KXPReader reader(dir.path() + "data.kxp");
        EXPECT_EQ(reader.hashTable(), nullptr) << c.what;
        EXPECT_EQ(openIn(reader, "a"), nullptr) << c.what;
    }
}

TEST(KxpArchive, LyingRecordsAreAbsent)
{
    TempFolder dir;
    const uint32_t data = 12 + 5 * 136;
    const std::string tail = "0123456789";
    const std::string unterminated(128, 'n');
    // The data starts at 692 and the file ends at 702. The record good ends exactly there, while
    // past_end reaches 703. For wraps the sum of offset and size overflows to 16 in 32 bits, and
    // for huge to 691, so both would look harmless without a wider sum.
    writeFile(dir.path() + "data.kxp", rawArchive(5,
                                                  {
                                                      {"good", data, 10},
                                                      {"past_end", data + 5, 6},
                                                      {"wraps", 0xFFFFFFF0u, 0x20},
                                                      {"huge", data, 0xFFFFFFFFu},
                                                      {unterminated, data, 1},
                                                  },
                                                  tail));
    KX::KXPReader reader(dir.path() + "data.kxp");
    ASSERT_NE(reader.hashTable(), nullptr);
    auto good = openIn(reader, "good");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(readAll(*good), tail);
    for (const char* name : {"past_end", "wraps", "huge"})
        EXPECT_EQ(openIn(reader, name), nullptr) << name;
    // The name without a terminator must be found neither at its full 128 bytes nor cut to 127.
    EXPECT_EQ(openIn(reader, std::string(127, 'n')), nullptr);
    EXPECT_EQ(openIn(reader, unterminated), nullptr);
}

TEST(KxpArchiveDeathTest, NoRecordsIsFatal)
{
    TempFolder dir;
    // A count of 0 would make the home slot a remainder of division by zero. Unlike a directory
    // that does not fit, it ends the process and does not just leave hashTable null.
    writeFile(dir.path() + "data.kxp", rawArchive(0, {}, "some bytes"));
    const std::string path = dir.path() + "data.kxp";
    EXPECT_EXIT(
        {
            setenv("KX_FATAL_ANSWER", "cancel", 1);
            KX::KXPReader reader(path);
        },
        testing::ExitedWithCode(255), "KXP must contain at least one file");
}
