/*
 * Turns a fatal signal into a text report in KX.dmp and a message box, then ends the process with
 * that same signal. installCrashHandler prepares beforehand what the handler cannot obtain while
 * crashing: the loaded unwinder, the executable's path, the headless flag and an alternate stack;
 * other threads get their stack from installCrashHandlerForThread. On a signal, onFatalSignal
 * fills a Crash, writeDump saves it, and showDumpBox starts the executable again with a special
 * argument that runCrashBox recognises. gCrashingThread lets a single thread through this path.
 */
#include "platform/crash_handler.h"

#include "platform/message_box.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

// Everything reached from the signal handler below uses async-signal-safe calls only (open, write,
// read, close, sigaltstack, sigaction, raise, backtrace after its warm-up, _Fork, execve,
// waitpid). The "Dump" box needs SDL and X11, which are not: a fresh copy of the executable
// shows it.

namespace platform {

namespace {

constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};

// Big enough for the message box code as well as for the report itself.
constexpr std::size_t ALT_STACK_SIZE = 1024 * 1024;
// A fault this close to the low end of the thread's stack is taken for a stack overflow.
constexpr uintptr_t GUARD_WINDOW_BELOW = 1024 * 1024;
constexpr uintptr_t GUARD_WINDOW_ABOVE = 64 * 1024;

constexpr char CRASH_BOX_ARGUMENT[] = "--kx-crash-box";

bool gHeadless = true;
// Kernel id of the first thread that crashed, 0 before that. It is not reset, because the handler
// does not return.
std::atomic<pid_t> gCrashingThread{0};
// The executable that shows the box, read at start-up; empty when the program cannot.
char gBoxProgram[4096] = {};

// Plain thread-locals: readable from the handler without any lazy initialisation.
thread_local uintptr_t tStackLow = 0;
thread_local bool tHasAltStack = false;

// Owns the thread's alternate stack; the mapping has one inaccessible page below the stack.
class AltStack {
public:
    ~AltStack()
    {
        if (!mMapping)
            return;
        // The kernel must let go of the stack before it is unmapped, or a later signal on this
        // thread would be delivered onto missing memory.
        stack_t disable{};
        disable.ss_flags = SS_DISABLE;
        sigaltstack(&disable, nullptr);
        munmap(mMapping, mSize);
        tHasAltStack = false;
    }

    // On failure the object stays empty and the thread runs the handler on its ordinary stack,
    // where an overflow leaves no room for it.
    void install()
    {
        if (mMapping)
            return;
        const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
        mSize = ALT_STACK_SIZE + page;
        void* mapping = mmap(nullptr, mSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapping == MAP_FAILED)
            return;
        // The stack grows downwards, so a handler that overruns it faults on this page instead of
        // overwriting whatever is mapped below.
        mprotect(mapping, page, PROT_NONE);
        stack_t stack{};
        stack.ss_sp = static_cast<char*>(mapping) + page;
        stack.ss_size = ALT_STACK_SIZE;
        if (sigaltstack(&stack, nullptr) != 0) {
            munmap(mapping, mSize);
            return;
        }
        mMapping = mapping;
        tHasAltStack = true;
    }

private:
    void* mMapping = nullptr;
    std::size_t mSize = 0;
};

thread_local AltStack tAltStack;

pid_t currentThreadId()
{
    return pid_t(syscall(SYS_gettid));
}

// A fixed buffer with async-signal-safe appenders.
class Text {
public:
    // Text beyond 511 characters is dropped silently; the buffer stays NUL-terminated after each
    // append.
    Text& str(const char* s)
    {
        while (*s && mLength < sizeof mBuffer - 1)
            mBuffer[mLength++] = *s++;
        mBuffer[mLength] = '\0';
        return *this;
    }

    Text& dec(long long value)
    {
        char digits[24];
        int n = 0;
        // Negating as unsigned also works for the most negative value, where -value would
        // overflow.
        unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
        do {
            // Digits come out lowest first: 139 is stored as 9, 3, 1 and appended backwards below.
            // The do-while makes 0 print as one digit.
            digits[n++] = char('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0)
            str("-");
        while (n > 0) {
            const char c[2] = {digits[--n], '\0'};
            str(c);
        }
        return *this;
    }

    // The glibc "%p" format: "0x" and lowercase hex digits, "(nil)" for null.
    Text& pointer(uintptr_t value)
    {
        if (value == 0)
            return str("(nil)");
        char digits[20];
        int n = 0;
        while (value) {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        }
        str("0x");
        while (n > 0) {
            const char c[2] = {digits[--n], '\0'};
            str(c);
        }
        return *this;
    }

    const char* c_str() const { return mBuffer; }
    std::size_t size() const { return mLength; }

private:
    char mBuffer[512] = {};
    std::size_t mLength = 0;
};

// write may take only part of the data or be interrupted by a signal, so this goes on from where
// it stopped.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool writeText(int fd, const Text& text)
{
    return writeAll(fd, text.c_str(), text.size());
}

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGTRAP: return "SIGTRAP";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

// Gives 0 without a context or on another architecture; the report then shows "(nil)".
uintptr_t instructionAddress(const void* context)
{
    if (!context)
        return 0;
    const ucontext_t* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return uintptr_t(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return uintptr_t(uc->uc_mcontext.pc);
#else
    (void)uc;
    return 0;
#endif
}

bool onAlternateStack()
{
    // A null first argument only queries the current state and changes nothing.
    stack_t current{};
    return sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_ONSTACK);
}

struct Crash {
    int sig = 0;
    int code = 0;
    uintptr_t faultAddress = 0;
    uintptr_t instruction = 0;
    pid_t thread = 0;
    bool stackOverflow = false;
};

// The map relates the backtrace's raw addresses to the loaded modules. Only a failed write counts
// as failure: a map that cannot be opened leaves a placeholder, and a read error just ends the
// copy.
bool copyMemoryMap(int fd)
{
    const int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return writeAll(fd, "(unavailable)\n", 14);
    char chunk[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(maps, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        if (!writeAll(fd, chunk, std::size_t(n))) {
            ok = false;
            break;
        }
    }
    close(maps);
    return ok;
}

bool writeReport(int fd, const Crash& crash)
{
    Text head;
    head.str("KX crash report\nSignal: ").dec(crash.sig).str(" (").str(signalName(crash.sig)).str(")\n");
    head.str("Code: ").dec(crash.code).str("\n");
    head.str("Fault address: ").pointer(crash.faultAddress).str("\n");
    head.str("Instruction address: ").pointer(crash.instruction).str("\n");
    head.str("Thread: ").dec(crash.thread).str("\n");
    head.str("Stack overflow: ").str(crash.stackOverflow ? "yes" : "no").str("\n");
    head.str("Backtrace:\n");
    if (!writeText(fd, head))
        return false;
    void* frames[64];
    const int count = backtrace(frames, 64);
    // Writes straight to the descriptor, whereas backtrace_symbols would allocate its result.
    backtrace_symbols_fd(frames, count, fd);
    return writeAll(fd, "Memory map:\n", 12) && copyMemoryMap(fd);
}

// The file goes to the current directory and replaces an earlier dump. A failure is only reported
// on standard output; the caller still shows the box.
void writeDump(const Crash& crash)
{
    const int fd = open("KX.dmp", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Text line;
        line.str("CreateFile failed. Error: ").dec(errno).str(" \n");
        writeText(STDOUT_FILENO, line);
        return;
    }
    if (writeReport(fd, crash)) {
        writeAll(STDOUT_FILENO, "KX dump created.\n", 17);
    } else {
        Text line;
        line.str("KX MiniDumpWriteDump failed. Error: ").dec(errno).str(" \n");
        writeText(STDOUT_FILENO, line);
    }
    close(fd);
}

void writeDumpBoxText(const Text& text)
{
    Text line;
    line.str("Dump\n").str(text.c_str()).str("\n");
    writeText(STDERR_FILENO, line);
}

// Starts the box program and waits for it; false when it could not show the box.
bool runBoxProcess(const Text& text)
{
    // execve takes mutable strings.
    static char argument[sizeof CRASH_BOX_ARGUMENT];
    // Static buffers suffice because gCrashingThread admits one thread, and they keep the strings
    // off the handler's stack.
    static char message[512];
    std::memcpy(argument, CRASH_BOX_ARGUMENT, sizeof argument);
    std::size_t i = 0;
    for (; text.c_str()[i] && i + 1 < sizeof message; ++i)
        message[i] = text.c_str()[i];
    message[i] = '\0';
    char* argv[] = {gBoxProgram, argument, message, nullptr};

    // _Fork, unlike fork, runs no handlers and takes no locks.
    const pid_t child = _Fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // A signal mask survives execve, so without this the box program would start with the
        // fatal signals still blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(gBoxProgram, argv, environ);
        // Reached only when execve failed; the parent sees the non-zero status and falls back to
        // standard error.
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void showDumpBox(const Crash& crash)
{
    // An abort or a floating-point SIGFPE gets the general text, while an integer division by zero
    // shows its instruction address.
    const bool withAddress = crash.sig == SIGSEGV || crash.sig == SIGBUS ||
                             (crash.sig == SIGFPE && crash.code == FPE_INTDIV) || crash.stackOverflow;
    Text text;
    if (withAddress)
        text.str("ExceptionAddress: ").pointer(crash.instruction);
    else
        text.str("An error was occured.");
    // The order matters: the process is started only with a display and a known path, and the text
    // goes to standard error if any of these steps fails.
    if (gHeadless || gBoxProgram[0] == '\0' || !runBoxProcess(text))
        writeDumpBoxText(text);
}

// The signal is blocked while its handler runs, so raise only leaves it pending and unblocking
// delivers it with the default action. The parent thus sees a real death by signal. The exit code,
// 139 for SIGSEGV (11), serves only if the process survives that.
[[noreturn]] void endProcess(int sig)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(sig, &fallback, nullptr);
    raise(sig);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    _exit(128 + sig);
}

void onFatalSignal(int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const pid_t self = currentThreadId();
    pid_t expected = 0;
    // A failed exchange puts the id of the thread already reporting into expected, which the test
    // below relies on.
    if (!gCrashingThread.compare_exchange_strong(expected, self)) {
        // A fault inside the handler ends the process at once; a second faulting thread waits
        // for the first to finish its report.
        if (expected == self)
            endProcess(sig);
        // pause returns after a handled signal, hence the loop; the reporting thread ends the
        // whole process.
        for (;;)
            pause();
    }

    Crash crash;
    crash.sig = sig;
    crash.code = info ? info->si_code : 0;
    crash.faultAddress = info ? uintptr_t(info->si_addr) : 0;
    crash.instruction = instructionAddress(context);
    crash.thread = self;
    // After an overflow the handler can only be running on the alternate stack, so other cases
    // need no address check.
    if (sig == SIGSEGV && tStackLow != 0 && onAlternateStack()) {
        const uintptr_t low = tStackLow;
        // The clamp prevents wrap-around for a low address. With low at 0x10000000 the window runs
        // from 0xFF00000 up to, but not including, 0x10010000: a fault at 0xFFFFFF8 counts as an
        // overflow, one at 0 does not.
        const uintptr_t from = low > GUARD_WINDOW_BELOW ? low - GUARD_WINDOW_BELOW : 0;
        crash.stackOverflow = crash.faultAddress >= from && crash.faultAddress < low + GUARD_WINDOW_ABOVE;
    }

    errno = savedErrno;
    writeDump(crash);
    showDumpBox(crash);
    endProcess(sig);
}

// Done ahead of any crash because pthread_getattr_np may allocate. On failure tStackLow stays 0,
// which turns overflow detection off for the thread.
void rememberStackBounds()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0)
        tStackLow = uintptr_t(address);
    pthread_attr_destroy(&attr);
}

} // namespace

// Each thread needs its own call, since alternate stacks are per thread. Repeating it is harmless,
// and after a failed install it tries again.
void installCrashHandlerForThread()
{
    if (tHasAltStack)
        return;
    tAltStack.install();
    rememberStackBounds();
}

// True means this process was started to show the box, with the message in argv[2]. The caller
// must then exit with 0, which runBoxProcess reads as success.
bool runCrashBox(int argc, char** argv)
{
    if (argc < 3 || !argv || std::strcmp(argv[1], CRASH_BOX_ARGUMENT) != 0)
        return false;
    showOkCancelBox("Dump", argv[2], BoxIcon::NONE);
    return true;
}

// boxProgram says that the executable calls runCrashBox; when false, the path stays empty and the
// message goes to standard error.
void installCrashHandler(bool boxProgram)
{
    // The first backtrace() loads the unwinder, which allocates; do it now, not in the handler.
    void* warmUp[2];
    backtrace(warmUp, 2);

    if (boxProgram && gBoxProgram[0] == '\0') {
        // readlink adds no terminator, so the next line does; a failure (-1) terminates at index 0
        // and leaves the path empty.
        const ssize_t n = readlink("/proc/self/exe", gBoxProgram, sizeof gBoxProgram - 1);
        gBoxProgram[n > 0 && std::size_t(n) < sizeof gBoxProgram ? n : 0] = '\0';
    }
    gHeadless = boxesHeadless();
    installCrashHandlerForThread();

    // The handlers go in last, so that a crash finds all the state above ready.
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK moves the handler to the alternate stack, without which a stack overflow could
    // not be reported.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : FATAL_SIGNALS)
        sigaddset(&action.sa_mask, sig);
    for (int sig : FATAL_SIGNALS)
        sigaction(sig, &action, nullptr);
}

} // namespace platform
