#pragma once

#include <atomic>
#include <sched.h>

#include "core/function.h"

// A job body that runs until the test lets it go: a job that is surely running meanwhile.
class WaitingFunction : public KX::IFunction {
public:
    explicit WaitingFunction(std::atomic<bool>& release) : mRelease(release) {}
    void invoke() override
    {
        while (!mRelease.load())
            sched_yield();
    }

private:
    std::atomic<bool>& mRelease;
};
