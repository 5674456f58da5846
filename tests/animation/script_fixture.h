#pragma once

#include <memory>

#include "files/file_system.h"
#include "core/stack_allocator.h"

// The file system and scratch allocator that script readers need, over this folder's fixtures.
struct ScriptFixture {
    KX::EngineAllocators allocators;
    KX::FileSystem fileSystem;

    ScriptFixture()
    {
        allocators.init();
        gDataRootPath = std::string(KX_TEST_SOURCE_DIR) + "/tests/animation/fixtures/";
        fileSystem.setEntry("default", "params_lua", "params.lua");
        fileSystem.setEntry("default", "anim_lua", "anim.lua");
    }
};
