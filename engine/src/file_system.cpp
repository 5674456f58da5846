#include "file_system.h"

#include "local_file.h"

std::string gDataRootPath;

namespace KX {

FileSystem::FileSystem()
{
    instance = this;
    mReaders.push_back(std::make_unique<LocalReader>());
    setEntry("default", "config", "config.lua");
    setEntry("default", "filelist.lua", "filelist.lua");
}

FileSystem::~FileSystem()
{
    if (instance == this)
        instance = nullptr;
}

void FileSystem::setEntry(const std::string& package, const std::string& name, const std::string& fileName)
{
    mPackages[package][name] = fileName;
}

File* FileSystem::open(const std::string& name, const std::string& package)
{
    const std::string* fileName = nullptr;
    auto findIn = [&](const std::string& pkg) -> const std::string* {
        auto p = mPackages.find(pkg);
        if (p == mPackages.end())
            return nullptr;
        auto n = p->second.find(name);
        return n == p->second.end() ? nullptr : &n->second;
    };
    fileName = findIn(package);
    if (!fileName)
        fileName = findIn("default");
    if (!fileName)
        return nullptr;
    for (auto& reader : mReaders) {
        if (File* f = reader->open(*fileName))
            return f;
    }
    return nullptr;
}

} // namespace KX
