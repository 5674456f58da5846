/*
 * Runs each job's function on a thread of its own while the main thread polls for its end. addJob
 * only queues; update starts the thread, which enters threadStart and then threadRoutine, and a
 * later update joins it and deletes the job. The worker reports its progress solely through the
 * job's atomic flags.
 */
#include "core/job_manager.h"

#include "core/engine_assert.h"

#include "platform/crash_handler.h"

namespace KX {

Job::Job(IFunction* function) : mFunction(function) {}

Job::~Job() = default;

bool Job::join()
{
    if (!mStarted || mJoined)
        return false;
    // Joining a pthread twice is undefined, so the flag is set before waiting and a failed wait is
    // not retried.
    mJoined = true;
    return !platform::joinWorkerThread(mThread);
}

bool Job::start(const platform::CpuMask& mask)
{
    if (mStarted || mRunning.load())
        return mStarted;
    // The entry lives in the job because the new thread may read it after this function has
    // returned.
    mStart.mRoutine = &JobManager::threadRoutine;
    mStart.mArgument = this;
    mStarted = platform::startWorkerThread(mThread, &threadStart, &mStart, mask);
    return mStarted;
}

void* threadStart(void* parameter)
{
    platform::installCrashHandlerForThread();
    const Job::StartEntry entry = *static_cast<const Job::StartEntry*>(parameter);
    entry.mRoutine(entry.mArgument);
    return nullptr;
}

JobManager::JobManager() : JobManager(platform::currentThreadCpuMask()) {}

JobManager::JobManager(const platform::CpuMask& workerMask) : mWorkerMask(workerMask) {}

JobManager::~JobManager()
{
    clear();
}

Job* JobManager::addJob(IFunction* function)
{
    mJobs.push_back(std::make_unique<Job>(function));
    return mJobs.back().get();
}

void JobManager::threadRoutine(Job* job)
{
    // Must precede mLaunched: otherwise a poll between the two stores would see launched without
    // running, take the job for finished and block in join.
    job->mRunning.store(true);
    job->mDone.store(false);
    job->mLaunched.store(true);
    if (job->mFunction)
        job->mFunction->invoke();
    job->mDone.store(true);
    // The last access to the job: from here on the main thread may delete it.
    job->mRunning.store(false);
}

int JobManager::update()
{
    int running = 0;
    for (auto it = mJobs.begin(); it != mJobs.end();) {
        Job& job = **it;
        // Launched before running: the worker sets running first and clears it last.
        const bool launched = job.mLaunched.load();
        const bool stillRunning = job.mRunning.load();
        if (launched && !stillRunning) {
            // The thread may still be returning from its routine, so it is joined before the job
            // is freed.
            job.join();
            it = mJobs.erase(it);
            continue;
        }
        if (!job.mStarted && !job.start(mWorkerMask))
            KX_FATAL("Failed to start job thread");
        ++running;
        ++it;
    }
    return running;
}

void JobManager::clear()
{
    // For a job never started, join returns at once and the function is deleted uncalled.
    for (auto& job : mJobs)
        job->join();
    mJobs.clear();
}

} // namespace KX
