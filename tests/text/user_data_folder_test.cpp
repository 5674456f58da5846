/*
 * Checks where the user data folder is placed and that it gets created, by pointing XDG_DATA_HOME
 * and HOME into a temporary directory. The fixture saves both variables before each test and puts
 * them back afterwards. The call returns 0 on success and 1 on failure, and gives the path with a
 * trailing slash.
 */
#include <gtest/gtest.h>

#include "core/user_data_folder.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Restores the variables the folder is derived from.
class UserDataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char folderTemplate[] = "/tmp/kx-udf-XXXXXX";
        mTemp = mkdtemp(folderTemplate);
        save("XDG_DATA_HOME", mXdg, mHadXdg);
        save("HOME", mHome, mHadHome);
    }
    void TearDown() override
    {
        restore("XDG_DATA_HOME", mXdg, mHadXdg);
        restore("HOME", mHome, mHadHome);
        std::system(("rm -rf '" + mTemp + "'").c_str());
    }

    std::string mTemp;

private:
    static void save(const char* name, std::string& value, bool& had)
    {
        const char* v = std::getenv(name);
        // Tells an unset variable from an empty one, so that restore can unset it again.
        had = v != nullptr;
        value = v ? v : "";
    }
    static void restore(const char* name, const std::string& value, bool had)
    {
        if (had)
            setenv(name, value.c_str(), 1);
        else
            unsetenv(name);
    }

    std::string mXdg, mHome;
    bool mHadXdg = false, mHadHome = false;
};

} // namespace

TEST_F(UserDataFolder, XdgDataHomeWithMissingParents)
{
    // Neither a nor b exists yet, so the whole chain must be created.
    const std::string root = mTemp + "/a/b";
    setenv("XDG_DATA_HOME", root.c_str(), 1);
    std::string folder;
    EXPECT_EQ(KX::getUserDataFolder(folder), 0);
    EXPECT_EQ(folder, root + "/Lumorra2/");
    EXPECT_TRUE(isDirectory(folder));
    EXPECT_EQ(KX::getUserDataFolder(), folder) << "an existing folder is fine";
}

TEST_F(UserDataFolder, HomeWhenXdgIsUnsetOrRelative)
{
    setenv("HOME", mTemp.c_str(), 1);
    // A relative path must be ignored just like an unset variable. The second round finds the
    // folder already made by the first.
    for (const char* xdg : {static_cast<const char*>(nullptr), "relative/path"}) {
        if (xdg)
            setenv("XDG_DATA_HOME", xdg, 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::string folder;
        EXPECT_EQ(KX::getUserDataFolder(folder), 0);
        EXPECT_EQ(folder, mTemp + "/.local/share/Lumorra2/");
        EXPECT_TRUE(isDirectory(folder));
    }
}

TEST_F(UserDataFolder, FolderThatCannotBeCreatedFails)
{
    // A regular file where a parent folder should be.
    const std::string blocker = mTemp + "/file";
    FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    setenv("XDG_DATA_HOME", blocker.c_str(), 1);
    std::string folder;
    EXPECT_EQ(KX::getUserDataFolder(folder), 1);
    // The path is filled in even when creating it fails.
    EXPECT_EQ(folder, blocker + "/Lumorra2/");
}
