#pragma once

#include <memory>
#include <vector>

#include "core/mutex.h"
#include "core/singleton.h"

namespace KX {

// Something that would receive log lines. The program installs none.
class LogSink {
public:
    virtual ~LogSink() = default;
};

// Owner of the log sinks. Every log and trace line is formatted and then dropped.
class LogSystem : public Singleton<LogSystem> {
public:
    LogSystem();
    ~LogSystem() override;

    std::size_t sinkCount() const { return mSinks.size(); }

private:
    std::vector<std::unique_ptr<LogSink>> mSinks;
    Mutex mMutex;
};

// Formats a log line and drops it: no sink is ever installed.
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace KX
