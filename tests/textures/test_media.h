#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/file_system.h"
#include "core/stack_allocator.h"

// A file system and scratch allocator of its own, with resources written to a private folder.
class TestMedia {
public:
    TestMedia()
    {
        char folder[] = "/tmp/kx-textures-XXXXXX";
        mFolder = mkdtemp(folder);
        mAllocators.init();
    }
    ~TestMedia() { std::system(("rm -rf '" + mFolder + "'").c_str()); }

    // Writes the bytes and lists them as (name, package).
    void add(const std::string& name, const std::string& package, const std::vector<uint8_t>& bytes)
    {
        const std::string path = mFolder + "/" + package + "_" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        mFileSystem.setEntry(package, name, path);
    }

    KX::StackAllocator& scratch() { return *mAllocators.stackAllocator(); }

private:
    std::string mFolder;
    KX::FileSystem mFileSystem;
    KX::EngineAllocators mAllocators;
};

// Fatal reports in a death test end the child with status 255 and print the text to stderr.
inline void answerFatalWithCancel()
{
    setenv("KX_FATAL_ANSWER", "cancel", 1);
}
