/*
 * Gives a test of the save code its own throwaway data folder and ways to plant and inspect files
 * in it. The fixture owns a ScopedUserFolder, which points XDG_DATA_HOME at a new directory;
 * paths, raw reads and raw writes are built on that root. The word helpers make the bytes that
 * such files are given or compared with.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A private XDG data folder for as long as it lives.
class ScopedUserFolder {
public:
    explicit ScopedUserFolder(const std::filesystem::path& base = std::filesystem::temp_directory_path())
    {
        // mkdtemp fills in the six X characters in place, so the pattern has to be a writable
        // string. On failure mRoot stays empty, which is what the checks here and in SetUp look
        // at.
        std::string pattern = (base / "kx-saves-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            mRoot = pattern;
        EXPECT_FALSE(mRoot.empty()) << "no folder in " << base;
        ::setenv("XDG_DATA_HOME", mRoot.c_str(), 1);
    }
    ~ScopedUserFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!mRoot.empty())
            std::filesystem::remove_all(mRoot, ignored);
    }
    ScopedUserFolder(const ScopedUserFolder&) = delete;
    ScopedUserFolder& operator=(const ScopedUserFolder&) = delete;

    const std::string& root() const { return mRoot; }

private:
    std::string mRoot;
};

// Each test gets its own XDG data folder (test cases of one binary run in parallel).
class TempUserFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFolder = std::make_unique<ScopedUserFolder>(baseFolder());
        mRoot = mFolder->root();
        // A fatal failure here keeps the test body from running; with an empty root, gameFolder()
        // would be the relative path Lumorra2.
        ASSERT_FALSE(mRoot.empty());
    }

    void TearDown() override { mFolder.reset(); }

    virtual std::filesystem::path baseFolder() const { return std::filesystem::temp_directory_path(); }

    std::filesystem::path gameFolder() const { return std::filesystem::path(mRoot) / "Lumorra2"; }
    std::filesystem::path file(const std::string& name) const { return gameFolder() / name; }

    std::vector<std::uint8_t> rawFile(const std::string& name) const
    {
        // A file that cannot be opened reads as no bytes, the same result as an empty file.
        std::ifstream in(file(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void writeRaw(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::filesystem::create_directories(gameFolder());
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    int countTemporaryFiles() const
    {
        int count = 0;
        // With the error_code a missing game folder gives an empty iteration, and so a count of 0.
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(gameFolder(), ignored))
            if (entry.path().filename().string().find(".tmp-") != std::string::npos)
                ++count;
        return count;
    }

    std::unique_ptr<ScopedUserFolder> mFolder;
    std::string mRoot;
};

// Little-endian words for hand-written expected bytes.
inline void putWordAt(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    // 0x01020304 at offset 8 puts 04 03 02 01 into bytes 8 to 11. The vector must already reach
    // that far, since indexing does not grow it.
    for (int i = 0; i < 4; ++i)
        bytes[offset + std::size_t(i)] = std::uint8_t(value >> (8 * i));
}

// Little-endian words appended in order, for hand-built payloads.
inline std::vector<std::uint8_t> words(std::initializer_list<std::uint32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : values)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(std::uint8_t(v >> (8 * i)));
    return bytes;
}
