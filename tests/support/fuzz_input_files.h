#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "textures/memory_file.h"

// For fuzz targets: a file system whose one listed resource opens the current input. With
// once, only the first open of each input gets it and later ones an empty file.
class FuzzInputFiles {
public:
    FuzzInputFiles(const std::string& resource, bool once)
    {
        auto reader = std::make_unique<Reader>(once);
        mReader = reader.get();
        std::vector<std::unique_ptr<KX::FileReader>> readers;
        readers.push_back(std::move(reader));
        mFileSystem = std::make_unique<KX::FileSystem>(std::move(readers));
        mFileSystem->setEntry("default", resource, resource);
        KX::FileSystem::instance = mFileSystem.get();
    }

    void setInput(const uint8_t* data, size_t size)
    {
        mReader->mBytes.assign(data, data + size);
        mReader->mServed = false;
    }

private:
    class Reader : public KX::FileReader {
    public:
        explicit Reader(bool once) : mOnce(once) {}
        KX::File* open(const std::string&) override
        {
            const bool empty = mOnce && mServed;
            mServed = true;
            return new MemoryFile(empty ? std::vector<uint8_t>() : mBytes);
        }
        std::vector<uint8_t> mBytes;
        bool mOnce;
        bool mServed = false;
    };

    Reader* mReader = nullptr;
    std::unique_ptr<KX::FileSystem> mFileSystem;
};
