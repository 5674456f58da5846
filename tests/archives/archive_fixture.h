#pragma once

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "archive_test_classes.h"
#include "files/file_system.h"
#include "core/stack_allocator.h"

namespace archive_test {

// The services an xml archive needs: a file system that lists the fixtures, the scratch
// allocator and a factory that knows the shapes.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mAllocators.init();
        registerShapes(mFactory);
    }

    // Lists a fixture file of the source tree as the resource name.
    std::string sourceFixture(const std::string& name, const std::string& file)
    {
        mFileSystem.setEntry("default", name, std::string(KX_TEST_SOURCE_DIR) + "/tests/archives/data/" + file);
        return name;
    }

    // Writes the text to a file of this test and lists it as the resource name.
    std::string fixture(const std::string& name, const std::string& text)
    {
        const std::string path = std::string(KX_TEST_BINARY_DIR) + "/tests/archives/" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name + ".xml";
        std::ofstream(path, std::ios::binary) << text;
        mFileSystem.setEntry("default", name, path);
        return name;
    }

    KX::FileSystem mFileSystem;
    KX::EngineAllocators mAllocators;
    KX::ObjectFactory mFactory;
};

} // namespace archive_test
