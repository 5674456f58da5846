/*
 * Drives KX::JobManager through a job's life: addJob stores a function, update starts its thread
 * and later removes it once finished, and clear or the destructor waits for running work. A gate
 * inside the job's function holds the worker still, so the states between start and finish can be
 * checked without a race. Results travel back through a Probe, which is declared before the
 * manager because the function still writes to it while being deleted. A job pointer is valid only
 * until the update or clear that removes the job.
 */
#include <gtest/gtest.h>

#include "core/function.h"
#include "core/job_manager.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace {

// A gate the test opens; the job's function waits at it.
class Gate {
public:
    // The flag is never reset, so an opened gate lets later waits through at once.
    void open()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        // The predicate covers both a gate opened before the worker arrives and a spurious wakeup;
        // a bare wait could sleep forever in the first case.
        mChanged.wait(lock, [this] { return mOpen; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// Shared between the test and its worker. The flags are atomic because the test polls them while
// the worker runs; the plain vector may be read only after update has retired the job.
struct Probe {
    Gate gate;
    std::atomic<bool> entered{false};
    std::atomic<bool> finished{false};
    std::atomic<int> deleted{0};
    std::vector<int> built; // written by the worker without a lock
};

// The test passes this to addJob and never deletes it; the count raised in the destructor shows
// that the manager did so, and exactly once per function.
class GatedFunction : public KX::IFunction {
public:
    explicit GatedFunction(Probe& probe, int value = 1) : mProbe(probe), mValue(value) {}
    ~GatedFunction() override { ++mProbe.deleted; }
    void invoke() override
    {
        // Set before the wait, so a test that sees it knows the worker is at the gate or about to
        // reach it. The finished flag comes last, after the vector is filled.
        mProbe.entered = true;
        mProbe.gate.wait();
        mProbe.built.assign(1000, mValue);
        mProbe.finished = true;
    }

private:
    Probe& mProbe;
    int mValue;
};

// Keeps its own copy of the callable, but variables captured by reference must outlive the job.
template <class F>
class Lambda : public KX::IFunction {
public:
    explicit Lambda(F f) : mF(f) {}
    void invoke() override { mF(); }

private:
    F mF;
};

template <class F>
KX::IFunction* lambda(F f)
{
    return new Lambda<F>(f);
}

// Waits until the worker has left the job.
void waitUntilFinished(const KX::Job* job)
{
    // Both conditions are needed, since isRunning is also false before the thread begins. Call
    // this only after an update has started the job, or it spins forever, and before the next
    // update, which may delete the job.
    while (!(job->isLaunched() && !job->isRunning()))
        std::this_thread::yield();
}

} // namespace

TEST(JobManager, NoJobsPollsZero)
{
    KX::JobManager jobs;
    EXPECT_EQ(jobs.update(), 0);
    jobs.clear();
    EXPECT_EQ(jobs.update(), 0);
}

// Follows one job through each state. Launched and running are checked only after the worker has
// reported in, because the started thread may not have been scheduled yet when update returns.
TEST(JobManager, JobRunsFromCreationButItsThreadStartsAtThePoll)
{
    Probe probe;
    KX::JobManager jobs;
    KX::Job* job = jobs.addJob(new GatedFunction(probe));
    EXPECT_FALSE(job->isStarted());
    EXPECT_FALSE(job->isLaunched());
    EXPECT_FALSE(job->isRunning());
    EXPECT_FALSE(probe.entered);

    // The poll of the creating frame already counts the job.
    EXPECT_EQ(jobs.update(), 1);
    EXPECT_TRUE(job->isStarted());
    EXPECT_EQ(jobs.update(), 1);
    while (!probe.entered)
        std::this_thread::yield();
    EXPECT_TRUE(job->isLaunched());
    EXPECT_TRUE(job->isRunning());
    EXPECT_FALSE(job->isDone());
    EXPECT_EQ(jobs.update(), 1);
    EXPECT_EQ(jobs.jobCount(), 1u);

    probe.gate.open();
    waitUntilFinished(job);
    // Read before the next poll, as that poll deletes the job.
    EXPECT_TRUE(job->isDone());
    // The first poll after the function returned deletes the job and its function.
    EXPECT_EQ(jobs.update(), 0);
    EXPECT_EQ(jobs.jobCount(), 0u);
    EXPECT_EQ(probe.deleted, 1);
    // Everything the worker built is visible to the main thread.
    ASSERT_EQ(probe.built.size(), 1000u);
    EXPECT_EQ(probe.built.back(), 1);
}

// Finishing the middle job of three must close the gap and keep the order, so a and c end up at
// indexes 0 and 1.
TEST(JobManager, FinishedJobsLeaveWithoutDisturbingTheOthers)
{
    Probe first, second, third;
    KX::JobManager jobs;
    KX::Job* a = jobs.addJob(new GatedFunction(first));
    KX::Job* b = jobs.addJob(new GatedFunction(second));
    KX::Job* c = jobs.addJob(new GatedFunction(third));
    EXPECT_EQ(jobs.update(), 3);

    second.gate.open();
    waitUntilFinished(b);
    EXPECT_EQ(jobs.update(), 2);
    ASSERT_EQ(jobs.jobCount(), 2u);
    EXPECT_EQ(jobs.jobAt(0), a);
    EXPECT_EQ(jobs.jobAt(1), c);
    EXPECT_EQ(second.deleted, 1);

    first.gate.open();
    third.gate.open();
    waitUntilFinished(a);
    waitUntilFinished(c);
    EXPECT_EQ(jobs.update(), 0);
    EXPECT_EQ(first.deleted + third.deleted, 2);
}

TEST(JobManager, ClearWaitsForARunningJob)
{
    Probe probe;
    KX::JobManager jobs;
    jobs.addJob(new GatedFunction(probe));
    EXPECT_EQ(jobs.update(), 1);
    // The main thread will be blocked in clear, so another thread has to open the gate. The 20 ms
    // pause gives clear time to start waiting while the job is still held.
    std::thread opener([&probe] {
        while (!probe.entered)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        probe.gate.open();
    });
    jobs.clear();
    EXPECT_TRUE(probe.finished) << "clear returned before the function did";
    EXPECT_EQ(probe.deleted, 1);
    EXPECT_EQ(jobs.jobCount(), 0u);
    opener.join();
}

TEST(JobManager, ShutdownWaitsForARunningJob)
{
    Probe probe;
    // Declared outside the inner scope, whose end destroys the manager and blocks until the job is
    // done; the opener must still be alive then to release it.
    std::thread opener;
    {
        KX::JobManager jobs;
        jobs.addJob(new GatedFunction(probe));
        jobs.update();
        opener = std::thread([&probe] {
            while (!probe.entered)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            probe.gate.open();
        });
    }
    EXPECT_TRUE(probe.finished);
    EXPECT_EQ(probe.deleted, 1);
    opener.join();
}

// Without an update no thread starts, so clear must delete both functions without invoking them.
// The gate stays closed, so running either one would hang.
TEST(JobManager, ClearDeletesJobsThatNeverStarted)
{
    Probe probe;
    KX::JobManager jobs;
    jobs.addJob(new GatedFunction(probe));
    jobs.addJob(new GatedFunction(probe));
    jobs.clear();
    EXPECT_EQ(probe.deleted, 2);
    EXPECT_FALSE(probe.entered);
    EXPECT_EQ(jobs.update(), 0);
}

TEST(JobManager, WorkerGetsTheMaskFromConstructionAndAnAlternateStack)
{
    cpu_set_t original;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof original, &original), 0);
    KX::JobManager jobs;

    // The main thread is pinned to its first CPU after the manager exists.
    int first = 0;
    // Finds the lowest CPU this thread may use: a mask of CPUs 2 and 3 gives 2.
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &original))
        ++first;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    CPU_SET(first, &pinned);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof pinned, &pinned), 0);

    cpu_set_t seen;
    CPU_ZERO(&seen);
    stack_t altStack{};
    KX::Job* job = jobs.addJob(lambda([&] {
        pthread_getaffinity_np(pthread_self(), sizeof seen, &seen);
        // With a null first argument this only queries the calling thread's alternate signal
        // stack.
        sigaltstack(nullptr, &altStack);
    }));
    jobs.update();
    waitUntilFinished(job);
    EXPECT_EQ(jobs.update(), 0);
    // Restored before the checks so that later tests in this process are not left pinned.
    pthread_setaffinity_np(pthread_self(), sizeof original, &original);

    // A Linux thread inherits its creator's mask, so without the manager applying the earlier one
    // the worker would see a single CPU. If the original mask has just one CPU, the comparison
    // cannot tell the two apart.
    EXPECT_TRUE(CPU_EQUAL(&seen, &original));
    EXPECT_FALSE(altStack.ss_flags & SS_DISABLE);
    EXPECT_GE(altStack.ss_size, std::size_t(64 * 1024));
}

TEST(JobManager, ManyShortJobs)
{
    KX::JobManager jobs;
    std::atomic<int> ran{0};
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 4; ++i)
            jobs.addJob(lambda([&ran] { ++ran; }));
        // The same call starts the round's four jobs and removes finished ones, so the loop drains
        // the manager before the next round; 20 rounds of 4 give 80 runs.
        while (jobs.update() != 0)
            std::this_thread::yield();
    }
    EXPECT_EQ(ran, 80);
    EXPECT_EQ(jobs.jobCount(), 0u);
}
