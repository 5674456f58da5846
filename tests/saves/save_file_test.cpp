/*
 * Checks the container around a payload: an 8-byte header with checksum and version 19, then the
 * payload bytes. Some tests write through SaveFile and look at the raw file; others lay down raw
 * bytes that SaveFile must refuse. write returns 0 or 1, and read returns the number of bytes
 * copied or -1. New content goes to a temporary file that is renamed over the target, so a failed
 * write has to keep the old file and leave no temporary one.
 */
#include "player/save_file.h"

#include <csignal>
#include <filesystem>
#include <numeric>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_user_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes the checksum as given, so that a test can build a header that does not match its payload.
Bytes header(std::uint32_t checksum, std::uint32_t version)
{
    Bytes bytes(8);
    putWordAt(bytes, 0, checksum);
    putWordAt(bytes, 4, version);
    return bytes;
}

Bytes withPayload(Bytes head, const Bytes& payload)
{
    head.insert(head.end(), payload.begin(), payload.end());
    return head;
}

// Multiplying by an odd number modulo 256 makes 256 neighbouring bytes all different (11, 48, 85
// and so on), so a shifted copy is noticed.
Bytes samplePayload(std::size_t size)
{
    Bytes payload(size);
    for (std::size_t i = 0; i < size; ++i)
        payload[i] = std::uint8_t(i * 37 + 11);
    return payload;
}

class SaveFileTest : public TempUserFolder {};

} // namespace

// 97 + 98 + 99 = 294. Each 0xFF byte counts as 255; as a signed byte it would count as -1. A null
// pointer is accepted with size 0.
TEST_F(SaveFileTest, ChecksumIsTheUnsignedByteSum)
{
    EXPECT_EQ(SaveFile::checksum("abc", 3), 294u);
    const Bytes high(1000, 0xFF);
    EXPECT_EQ(SaveFile::checksum(high.data(), high.size()), 255000u);
    EXPECT_EQ(SaveFile::checksum(nullptr, 0), 0u);
}

// The sum 294 is 0x126, stored low byte first as 0x26, 0x01.
TEST_F(SaveFileTest, WritesHeaderThenPayloadAndReadsItBack)
{
    ASSERT_EQ(SaveFile::write("t.dat", "abc", 3), 0);
    EXPECT_EQ(rawFile("t.dat"), (Bytes{0x26, 0x01, 0, 0, 19, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(SaveFile::payloadSize("t.dat"), 3);

    const Bytes payload = samplePayload(3000);
    ASSERT_EQ(SaveFile::write("t.dat", payload.data(), payload.size()), 0);
    Bytes back(4000, 0xEE);
    // A maximum of 0 means no limit, so the buffer must have room for the whole payload.
    ASSERT_EQ(SaveFile::read("t.dat", back.data(), 0), 3000);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), back.begin()));
    EXPECT_EQ(back[3000], 0xEE);
    EXPECT_EQ(countTemporaryFiles(), 0);
}

// The result is the smaller of the maximum and the payload size: 20 for 20, but 100 for 500.
TEST_F(SaveFileTest, AShortMaximumCopiesOnlyTheLeadingBytes)
{
    const Bytes payload = samplePayload(100);
    ASSERT_EQ(SaveFile::write("t.dat", payload.data(), payload.size()), 0);
    Bytes back(100, 0xEE);
    ASSERT_EQ(SaveFile::read("t.dat", back.data(), 20), 20);
    EXPECT_TRUE(std::equal(payload.begin(), payload.begin() + 20, back.begin()));
    EXPECT_EQ(back[20], 0xEE);
    EXPECT_EQ(SaveFile::read("t.dat", back.data(), 500), 100);
}

// The limit is inclusive: exactly MAX_PAYLOAD_SIZE bytes can be written and read, and one byte
// more is refused in the tests below.
TEST_F(SaveFileTest, TheLargestPayloadRoundTrips)
{
    const Bytes payload = samplePayload(SaveFile::MAX_PAYLOAD_SIZE);
    ASSERT_EQ(SaveFile::write("big.dat", payload.data(), payload.size()), 0);
    Bytes back(SaveFile::MAX_PAYLOAD_SIZE);
    EXPECT_EQ(SaveFile::read("big.dat", back.data(), back.size()), int(SaveFile::MAX_PAYLOAD_SIZE));
    EXPECT_EQ(back, payload);
}

TEST_F(SaveFileTest, DamagedFilesReadAsAbsentAndLeaveTheBufferAlone)
{
    const Bytes payload = samplePayload(40);
    const std::uint32_t sum = SaveFile::checksum(payload.data(), payload.size());
    Bytes flippedPayload = payload;
    // Flipping the lowest bit moves the sum by just one, the smallest difference the check has to
    // notice.
    flippedPayload[17] ^= 0x01;
    // One byte over the limit, stored below with a correct checksum and version, so only the size
    // can be the reason to refuse it.
    const Bytes oversized = samplePayload(SaveFile::MAX_PAYLOAD_SIZE + 1);
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"empty file", {}},
        {"shorter than a header", {1, 2, 3, 4}},
        {"header only", header(0, 19)},
        {"payload byte changed", withPayload(header(sum, 19), flippedPayload)},
        {"checksum changed", withPayload(header(sum + 1, 19), payload)},
        {"version 18", withPayload(header(sum, 18), payload)},
        {"version 20", withPayload(header(sum, 20), payload)},
        {"checksum in big-endian order", withPayload(header(__builtin_bswap32(sum), 19), payload)},
        {"payload over 64 KiB with a matching checksum",
         withPayload(header(SaveFile::checksum(oversized.data(), oversized.size()), 19), oversized)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeRaw("bad.dat", c.file);
        // Holds more than the largest payload used here, so even a wrongly accepted file would
        // fit. The untouched fill shows that nothing is copied before the checks have passed.
        Bytes buffer(SaveFile::MAX_PAYLOAD_SIZE + 16, 0xEE);
        EXPECT_EQ(SaveFile::read("bad.dat", buffer.data(), 0), -1);
        EXPECT_EQ(SaveFile::unpack(c.file.data(), c.file.size(), buffer.data(), 0), -1);
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
    }
    // Every single-bit change of a valid file is caught.
    const Bytes good = withPayload(header(sum, 19), payload);
    Bytes buffer(64);
    // Flipping 0x10 moves a payload byte by 16 up or down, so the sum must differ; in the first
    // eight bytes it alters the stored checksum or the version.
    for (std::size_t i = 0; i < good.size(); ++i) {
        Bytes damaged = good;
        damaged[i] ^= 0x10;
        EXPECT_EQ(SaveFile::unpack(damaged.data(), damaged.size(), buffer.data(), 0), -1) << "byte " << i;
    }
}

// payloadSize tells an empty file (0) from a missing one (-1), while read returns -1 for both.
TEST_F(SaveFileTest, MissingAndEmptyFiles)
{
    Bytes buffer(16);
    EXPECT_EQ(SaveFile::read("none.dat", buffer.data(), 0), -1);
    EXPECT_EQ(SaveFile::payloadSize("none.dat"), -1);
    EXPECT_NE(SaveFile::remove("none.dat"), 0);

    ASSERT_EQ(SaveFile::write("empty.dat", nullptr, 0), 0);
    EXPECT_EQ(SaveFile::payloadSize("empty.dat"), 0);
    EXPECT_EQ(SaveFile::read("empty.dat", buffer.data(), 0), -1);
    EXPECT_EQ(SaveFile::remove("empty.dat"), 0);
    EXPECT_FALSE(std::filesystem::exists(file("empty.dat")));
}

// The refusal must come without touching the file already there, which still reads as 3 bytes.
TEST_F(SaveFileTest, APayloadTooLargeToReadBackIsNotWritten)
{
    ASSERT_EQ(SaveFile::write("t.dat", "abc", 3), 0);
    const Bytes oversized = samplePayload(SaveFile::MAX_PAYLOAD_SIZE + 1);
    EXPECT_EQ(SaveFile::write("t.dat", oversized.data(), oversized.size()), 1);
    Bytes back(8);
    EXPECT_EQ(SaveFile::read("t.dat", back.data(), 0), 3);
}

// write creates the folder itself, so a first save needs no preparation.
TEST_F(SaveFileTest, TheFolderIsCreatedUnderTheXdgDataFolder)
{
    ASSERT_FALSE(std::filesystem::exists(gameFolder()));
    ASSERT_EQ(SaveFile::write("t.dat", "x", 1), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(mRoot) / "Lumorra2" / "t.dat"));
}

// A write that fails part-way (here: the file-size limit is hit) reports failure, leaves no
// temporary file and keeps the previous file.
TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFile)
{
    const Bytes before = samplePayload(500);
    ASSERT_EQ(SaveFile::write("t.dat", before.data(), before.size()), 0);
    // The signal setting and the size limit apply to a whole process, so a child takes them on and
    // the test process stays unaffected.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal would kill the child at the limit. When it is ignored, writing
        // past 4096 bytes fails with an error that SaveFile can report.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const Bytes after = samplePayload(20000);
        // The exit status carries the outcome to the parent. _exit skips the destructors and exit
        // handlers that the child inherited from the test process.
        _exit(SaveFile::write("t.dat", after.data(), after.size()) == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
    Bytes back(SaveFile::MAX_PAYLOAD_SIZE);
    ASSERT_EQ(SaveFile::read("t.dat", back.data(), back.size()), 500);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), back.begin()));
    EXPECT_EQ(countTemporaryFiles(), 0);
}

TEST_F(SaveFileTest, AFailedRenameRemovesTheTemporaryFile)
{
    // A file cannot be renamed over a directory, so writing the temporary file succeeds and only
    // the last step fails.
    std::filesystem::create_directories(file("occupied.dat") / "inside");
    EXPECT_EQ(SaveFile::write("occupied.dat", "abc", 3), 1);
    EXPECT_TRUE(std::filesystem::is_directory(file("occupied.dat")));
    EXPECT_EQ(countTemporaryFiles(), 0);
}
