#pragma once

#include "core/function.h"
#include "core/singleton.h"

#include "platform/worker_thread.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <pthread.h>
#include <vector>

namespace KX {

class JobManager;

// One background job: a callable run once on a thread of its own. Created and owned by the
// job manager.
class Job {
public:
    explicit Job(IFunction* function);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Waits for the thread's end when it was started; true when waiting failed.
    bool join();

    bool isStarted() const { return mStarted; }
    bool isLaunched() const { return mLaunched.load(); }
    bool isRunning() const { return mRunning.load(); }
    bool isDone() const { return mDone.load(); }

private:
    friend class JobManager;
    friend void* threadStart(void* parameter);

    struct StartEntry {
        void (*mRoutine)(Job*) = nullptr;
        Job* mArgument = nullptr;
    };

    bool start(const platform::CpuMask& mask);

    pthread_t mThread{};
    StartEntry mStart;
    // Written and read by the main thread only.
    bool mStarted = false;
    bool mJoined = false;
    // Written by the worker, read by the main thread without a lock.
    std::atomic<bool> mDone{false};
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mLaunched{false};
    std::unique_ptr<IFunction> mFunction;
};

// The background jobs, in the order of creation. Touched by the main thread only.
//
// A job counts as running from its creation. Its thread is started by the next poll (update),
// so no worker runs beside the rest of the frame that created it. While any job runs the main
// thread leaves the game state, the UI and the sound alone; that is what lets a worker build a
// screen without locks.
class JobManager : public Singleton<JobManager> {
public:
    // Job threads get the CPU mask of the constructing thread, taken now: the main thread is
    // pinned to one CPU later.
    JobManager();
    explicit JobManager(const platform::CpuMask& workerMask);
    ~JobManager() override;

    // Takes the function over and returns its job; the thread starts at the next poll.
    Job* addJob(IFunction* function);

    // The poll: starts new jobs, deletes finished ones (joining their threads first) and returns
    // how many are running. A thread that cannot be started is a fatal report.
    int update();

    // Waits for every started job's thread (a running function finishes first) and deletes all.
    void clear();

    std::size_t jobCount() const { return mJobs.size(); }
    Job* jobAt(std::size_t index) const { return mJobs[index].get(); }

    // The worker's body: flags around one call of the job's function.
    static void threadRoutine(Job* job);

private:
    platform::CpuMask mWorkerMask;
    std::vector<std::unique_ptr<Job>> mJobs;
};

// A job thread's entry: its crash stack, then routine(argument) from the job's start entry.
void* threadStart(void* parameter);

} // namespace KX
