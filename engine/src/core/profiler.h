#pragma once

#include <cstdint>

#include "core/w_timer.h"

namespace KX {

// One row of the profiler table. Nothing fills it in; the debug overlay lists the rows.
struct ProfileNode {
    uint32_t mLink = 0;
    float mTotalTime = 0.0f;
    float mSecondTotal = 0.0f;
    uint32_t mWord = 0;
    char mName[32] = {};
    WTimer mTimer;
};

// A fixed table of profile nodes; node 0 is the root.
class Profiler {
public:
    static inline Profiler* instance = nullptr;
    static constexpr int MAX_NODES = 100;

    Profiler() { instance = this; }
    ~Profiler()
    {
        if (instance == this)
            instance = nullptr;
    }
    Profiler(const Profiler&) = delete;
    Profiler& operator=(const Profiler&) = delete;

    uint32_t mNodeCount = 1;
    ProfileNode mNodes[MAX_NODES];
};

} // namespace KX
