#pragma once

#include <memory>
#include <string>

#include "core/stack_allocator.h"
#include "files/file_system.h"
#include "script/config_manager.h"

// The runnable tree's built media read as the game reads it: its data root (data.kxp first), the
// configuration and every package list. The data root is put back when it goes.
class GameMedia {
public:
    GameMedia() : mOldRoot(gDataRootPath)
    {
        gDataRootPath = std::string(KX_RUN_DIR) + "/media/";
        mAllocators.init();
        mFiles = std::make_unique<KX::FileSystem>();
        mConfig = std::make_unique<KX::ConfigManager>();
        mFiles->loadFileLists();
    }

    ~GameMedia()
    {
        mConfig.reset();
        mFiles.reset();
        gDataRootPath = mOldRoot;
    }

    GameMedia(const GameMedia&) = delete;
    GameMedia& operator=(const GameMedia&) = delete;

    KX::FileSystem& files() { return *mFiles; }

private:
    std::string mOldRoot;
    KX::EngineAllocators mAllocators;
    std::unique_ptr<KX::FileSystem> mFiles;
    std::unique_ptr<KX::ConfigManager> mConfig;
};
