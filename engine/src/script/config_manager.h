#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/singleton.h"

namespace KX {

class LuaScript;

struct Platform {
    std::string mName;
    std::vector<std::string> mDirectories; // data directories whose package lists are read
    int mWidth = 0;                        // virtual screen resolution in pixels
    int mHeight = 0;
};

// What the engine must know before it can load anything else, read once from "config.lua" at
// construction. Missing required keys are fatal; only the language may be left out ("en").
class ConfigManager : public Singleton<ConfigManager> {
public:
    // The current platform's resolution lies within 1..MAX_RESOLUTION each way, or loading is
    // fatal.
    static constexpr int MAX_RESOLUTION = 16384;

    ConfigManager();
    ~ConfigManager() override;

    // The directories of the platform named by mCurrentPlatformName, or null.
    const std::vector<std::string>* currentPlatformDirectories() const;

    uint32_t mVertexFormat = 0; // set by the application once the render layout is known
    std::vector<Platform> mPlatforms;
    std::string mCurrentPlatformName;
    Platform* mCurrentPlatform = nullptr;
    std::string mCurrentLanguage;

private:
    void load();
    void readPlatform(LuaScript& script);
    void selectPlatform();
};

} // namespace KX
