// A small program the fatal-report tests run in a temporary folder: it installs the crash
// handler the way main() does and then fails in the way its argument names.
#include "core/engine_assert.h"
#include "core/function.h"
#include "core/job_manager.h"

#include "core/crash_handler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

volatile uintptr_t gBadAddress = 0x10;
volatile bool gNeverTrue = false;

__attribute__((no_sanitize("address", "undefined"), noinline)) void writeToBadAddress()
{
    *reinterpret_cast<volatile int*>(gBadAddress) = 1;
}

__attribute__((no_sanitize("address", "undefined"), noinline)) int recurse(int depth)
{
    volatile char frame[256];
    frame[0] = char(depth);
    if (gNeverTrue)
        return 0;
    return recurse(depth + 1) + frame[0];
}

// glibc's allocator checks the top chunk's size; with it overwritten the next allocation from
// the top aborts inside malloc, and every later one in this process fails the same way.
__attribute__((no_sanitize("address", "undefined"), noinline)) void abortInsideMalloc()
{
    // Larger than any freed chunk at this point, smaller than the mmap threshold: carved from
    // the top, which then begins right after it, its size field 8 bytes in.
    constexpr std::size_t BLOCK = 100 * 1024;
    void* volatile block = std::malloc(BLOCK);
    const uintptr_t topSize = reinterpret_cast<uintptr_t>(block) + BLOCK + 8;
    *reinterpret_cast<volatile std::size_t*>(topSize) = (std::size_t(1) << 62) | 1;
    void* volatile next = std::malloc(BLOCK);
    (void)next;
}

volatile int gZero = 0;

__attribute__((no_sanitize("address", "undefined"), noinline)) int divideByZero()
{
    return 7 / gZero;
}

class Call : public KX::IFunction {
public:
    explicit Call(void (*body)()) : mBody(body) {}
    void invoke() override { mBody(); }

private:
    void (*mBody)();
};

// Runs the body as a job and polls like the main loop until the process dies.
[[noreturn]] void runAsJob(void (*body)())
{
    KX::JobManager jobs;
    jobs.addJob(new Call(body));
    for (;;) {
        jobs.update();
        usleep(1000);
    }
}

void limitAddressSpace()
{
    // Leave room for small allocations only: a thread stack no longer fits.
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + 2 * 1024 * 1024;
    const rlimit rl{limit, limit};
    setrlimit(RLIMIT_AS, &rl);
}

} // namespace

int main(int argc, char** argv)
{
    if (KX::runCrashBox(argc, argv))
        return 0;
    KX::installCrashHandler(true);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "assert") == 0)
        KX_FATAL("Something failed");
    if (std::strcmp(mode, "assert1251") == 0)
        KX_FATAL("LuaScript::closeTable() \xE2\xFB\xE7\xE2\xE0\xED \xE8\xE7\xEB\xE8\xF8\xED\xE5\xE5 "
                 "\xEA\xEE\xEB-\xE2\xEE \xF0\xE0\xE7");
    if (std::strcmp(mode, "segv") == 0)
        writeToBadAddress();
    if (std::strcmp(mode, "overflow") == 0)
        return recurse(0);
    if (std::strcmp(mode, "divzero") == 0)
        return divideByZero();
    if (std::strcmp(mode, "abort") == 0)
        std::abort();
    if (std::strcmp(mode, "abort-in-malloc") == 0)
        abortInsideMalloc();
    if (std::strcmp(mode, "segv-no-folder") == 0) {
        // The working folder is gone: the dump cannot be created.
        char here[4096];
        if (!getcwd(here, sizeof here) || chdir("gone") != 0 || rmdir((std::string(here) + "/gone").c_str()) != 0)
            return 3;
        writeToBadAddress();
    }
    if (std::strcmp(mode, "job-assert") == 0)
        runAsJob([] { KX_FATAL("From a job"); });
    if (std::strcmp(mode, "job-overflow") == 0)
        runAsJob([] { recurse(0); });
    if (std::strcmp(mode, "job-no-thread") == 0) {
        KX::JobManager jobs;
        jobs.addJob(new Call([] {}));
        limitAddressSpace();
        jobs.update();
        return 4;
    }
    return 2;
}
