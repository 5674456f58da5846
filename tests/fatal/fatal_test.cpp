/*
 * Each test here runs a separate child program, lets it end in a fatal error or a signal, and
 * checks what it left behind. The path goes through runChild: it forks, starts the child in its
 * own temporary folder with stdout and stderr sent to files, waits for the end and gathers
 * everything in a ChildRun. The tests then compare the wait status, the two texts and the dump
 * KX.dmp with what the chosen mode and box answer should give. The first test is the exception and
 * calls the report formatter directly.
 */
#include <gtest/gtest.h>

#include "core/engine_assert.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The status is the raw value from waitpid, so it has to be read through exitedWith and killedBy.
// The two exclude each other: a process either exits or is killed. The dump text stays empty when
// dumped is false.
struct ChildRun {
    int status = 0;
    std::string out;
    std::string err;
    bool dumped = false;
    std::string dump;

    // WEXITSTATUS has a meaning only after a normal exit, hence the WIFEXITED test first.
    bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    // WTERMSIG strips the core dump flag. On Linux a raw status of 133 is 128 + 5, and still reads
    // as signal 5.
    bool killedBy(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
};

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error, so a missing output file
    // looks like no output.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the child in a fresh temporary folder with the given box answer. Without one the child
// sees a display that is not there: boxes are tried, fail and fall back to stderr.
ChildRun runChild(const char* mode, const char* answer)
{
    // mkdtemp overwrites the six X characters in place, which is why this is a writable array and
    // not a string literal.
    char folderTemplate[] = "/tmp/kx-fatal-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    mkdir((folder + "/gone").c_str(), 0755);
    const pid_t pid = fork();
    if (pid == 0) {
        // Changing folder comes first because the output files below have relative names. _exit
        // leaves without running the exit handlers or flushing the stdio buffers copied from the
        // test process, and 100 and 101 stay apart from the 255 that the tests expect.
        if (chdir(folder.c_str()) != 0)
            _exit(100);
        const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Descriptors 1 and 2 stay open across exec, so the new program writes to the files
        // without knowing of them.
        dup2(out, 1);
        dup2(err, 2);
        if (answer) {
            setenv("KX_FATAL_ANSWER", answer, 1);
        } else {
            // An answer inherited from the caller's environment would hide the missing display, so
            // it is removed.
            unsetenv("KX_FATAL_ANSWER");
            setenv("DISPLAY", ":65000", 1);
        }
        // execl returns only when it fails, so the line after it is reached in that case alone.
        // The cast makes the terminator a real null pointer in the variable argument list.
        execl(KX_FATAL_CHILD, KX_FATAL_CHILD, mode, static_cast<char*>(nullptr));
        _exit(101);
    }
    ChildRun run;
    // The files are read after the child has ended, and before the folder is removed below.
    waitpid(pid, &run.status, 0);
    run.out = readFile(folder + "/out.txt");
    run.err = readFile(folder + "/err.txt");
    struct stat st {};
    run.dumped = stat((folder + "/KX.dmp").c_str(), &st) == 0;
    if (run.dumped)
        run.dump = readFile(folder + "/KX.dmp");
    std::system(("rm -rf '" + folder + "'").c_str());
    return run;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The "Dump" box as it reaches stderr headless: "ExceptionAddress: " and a %p address.
bool showsExceptionAddress(const std::string& err)
{
    // The text ends with the 0x prefix so that the scan below counts only the digits after it.
    const std::string head = "Dump\nExceptionAddress: 0x";
    const std::size_t at = err.find(head);
    if (at == std::string::npos)
        return false;
    std::size_t i = at + head.size();
    const std::size_t digitsFrom = i;
    while (i < err.size() && std::isxdigit(static_cast<unsigned char>(err[i])))
        ++i;
    // At least one digit must come, followed directly by a line break: "0x7f3a\n" passes, "0x\n"
    // and a text cut off after "0x7f" do not.
    return i > digitsFrom && i < err.size() && err[i] == '\n';
}

} // namespace

TEST(FatalReport, TextJoinsTheFieldsInOrder)
{
    EXPECT_EQ(KX::fatalReportText("KX", "Bad thing", "src/a.cpp", 42),
              "Name:\n  KX\n\nDescription:\n  Bad thing\n\nFile:\n  src/a.cpp\n\nLine:\n  42");
    // An empty description still keeps its indented line, and the line number is printed with its
    // sign.
    EXPECT_EQ(KX::fatalReportText("KX", "", "f", -1),
              "Name:\n  KX\n\nDescription:\n  \n\nFile:\n  f\n\nLine:\n  -1");
}

TEST(FatalReport, CancelEndsWithStatus255AndNoDump)
{
    const ChildRun run = runChild("assert", "cancel");
    EXPECT_TRUE(run.exitedWith(255)) << run.status;
    EXPECT_FALSE(run.dumped);
    // The message about a created dump goes to stdout, so an empty stdout and no "Dump" in stderr
    // both show that the crash handler stayed out of it.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(contains(run.err, "An error was occured\nName:\n  KX\n\nDescription:\n  Something failed\n\nFile:\n  "))
        << run.err;
    // The folder in front of the file name and the line number are left open, because they depend
    // on the build and on edits to the child.
    EXPECT_TRUE(contains(run.err, "fatal_child.cpp\n\nLine:\n  ")) << run.err;
    EXPECT_FALSE(contains(run.err, "Dump"));
}

TEST(FatalReport, OkWritesTheDumpThroughTheCrashHandler)
{
    const ChildRun run = runChild("assert", "ok");
    EXPECT_TRUE(run.killedBy(SIGTRAP)) << run.status;
    EXPECT_TRUE(run.dumped);
    EXPECT_EQ(run.out, "KX dump created.\n");
    EXPECT_TRUE(contains(run.err, "Description:\n  Something failed")) << run.err;
    // Two boxes follow one another in stderr: first the report, then the generic text of the
    // handler, without an address.
    EXPECT_TRUE(contains(run.err, "\nDump\nAn error was occured.\n")) << run.err;
    EXPECT_TRUE(contains(run.dump, "Signal: 5 (SIGTRAP)\n")) << run.dump;
    EXPECT_TRUE(contains(run.dump, "Backtrace:\n"));
    EXPECT_TRUE(contains(run.dump, "Memory map:\n"));
    EXPECT_TRUE(contains(run.dump, "[stack]")) << "the memory map is copied";
}

TEST(FatalReport, Windows1251DescriptionIsShownAsUtf8)
{
    const ChildRun run = runChild("assert1251", "cancel");
    EXPECT_TRUE(run.exitedWith(255));
    EXPECT_TRUE(contains(run.err, "LuaScript::closeTable() вызван излишнее кол-во раз\n")) << run.err;
}

TEST(FatalReport, FromAJobThread)
{
    // Cancelling has to end the whole process with 255, not just the thread that reported the
    // error.
    const ChildRun cancelled = runChild("job-assert", "cancel");
    EXPECT_TRUE(cancelled.exitedWith(255));
    EXPECT_TRUE(contains(cancelled.err, "From a job"));
    const ChildRun confirmed = runChild("job-assert", "ok");
    EXPECT_TRUE(confirmed.killedBy(SIGTRAP)) << confirmed.status;
    EXPECT_EQ(confirmed.out, "KX dump created.\n");
}

TEST(FatalReport, JobThreadThatCannotStartIsFatal)
{
    const ChildRun run = runChild("job-no-thread", "cancel");
    EXPECT_TRUE(run.exitedWith(255)) << run.status << run.err;
    EXPECT_TRUE(contains(run.err, "Failed to start job thread")) << run.err;
}

TEST(CrashHandler, AccessViolationShowsTheExceptionAddress)
{
    const ChildRun run = runChild("segv", "ok");
    EXPECT_TRUE(run.killedBy(SIGSEGV)) << run.status;
    EXPECT_EQ(run.out, "KX dump created.\n");
    EXPECT_TRUE(showsExceptionAddress(run.err)) << run.err;
    EXPECT_TRUE(contains(run.dump, "Signal: 11 (SIGSEGV)\n")) << run.dump;
    EXPECT_TRUE(contains(run.dump, "Fault address: 0x10\n")) << run.dump;
    EXPECT_TRUE(contains(run.dump, "Stack overflow: no\n"));
    // The box shows the faulting instruction, which the report also names.
    const std::size_t at = run.err.find("ExceptionAddress: ") + 18;
    // The label "ExceptionAddress: " is 18 characters long, so the address starts 18 after its
    // beginning and runs to the end of that line.
    const std::string address = run.err.substr(at, run.err.find('\n', at) - at);
    EXPECT_TRUE(contains(run.dump, "Instruction address: " + address + "\n")) << run.dump;
}

TEST(CrashHandler, StackOverflowIsCaughtOnTheAlternateStack)
{
    // An alternate signal stack belongs to one thread, so the main thread and a job thread are
    // tried separately.
    for (const char* mode : {"overflow", "job-overflow"}) {
        SCOPED_TRACE(mode);
        const ChildRun run = runChild(mode, "ok");
        EXPECT_TRUE(run.killedBy(SIGSEGV)) << run.status;
        EXPECT_EQ(run.out, "KX dump created.\n");
        EXPECT_TRUE(showsExceptionAddress(run.err)) << run.err;
        EXPECT_TRUE(contains(run.dump, "Stack overflow: yes\n")) << run.dump.substr(0, 400);
    }
}

TEST(CrashHandler, IntegerDivisionByZeroShowsTheExceptionAddress)
{
    const ChildRun run = runChild("divzero", "ok");
    EXPECT_TRUE(run.killedBy(SIGFPE)) << run.status;
    EXPECT_EQ(run.out, "KX dump created.\n");
    EXPECT_TRUE(showsExceptionAddress(run.err)) << run.err;
    // Both lines are matched as one string, so the code has to follow the signal directly.
    EXPECT_TRUE(contains(run.dump, "Signal: 8 (SIGFPE)\nCode: 1\n")) << run.dump;
}

TEST(CrashHandler, OtherSignalsShowTheGenericText)
{
    const ChildRun run = runChild("abort", "ok");
    EXPECT_TRUE(run.killedBy(SIGABRT)) << run.status;
    EXPECT_EQ(run.out, "KX dump created.\n");
    // Compared as a whole: nothing else may reach stderr, and no address is shown for this signal.
    EXPECT_EQ(run.err, "Dump\nAn error was occured.\n");
}

// With a display the box is shown by a fresh copy of the program, never from the handler.
TEST(CrashHandler, WithADisplayTheBoxComesFromAFreshProcess)
{
    // A null answer makes runChild point DISPLAY at a display that is not there, so the box text
    // ends up in stderr, where the address can be checked.
    const ChildRun segv = runChild("segv", nullptr);
    EXPECT_TRUE(segv.killedBy(SIGSEGV)) << segv.status;
    EXPECT_EQ(segv.out, "KX dump created.\n");
    EXPECT_TRUE(showsExceptionAddress(segv.err)) << segv.err;
}

// After a fault inside malloc nothing in the crashed process may allocate again.
TEST(CrashHandler, AFaultInsideMallocStillShowsTheBox)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap belongs to the sanitizer";
#endif
    const ChildRun heap = runChild("abort-in-malloc", nullptr);
    EXPECT_TRUE(heap.killedBy(SIGABRT)) << heap.status;
    // This line is written by the allocator of glibc before it aborts. It shares stderr with the
    // box, which is why both are searched for and not compared whole.
    EXPECT_TRUE(contains(heap.err, "malloc(): corrupted top size")) << heap.err;
    EXPECT_EQ(heap.out, "KX dump created.\n");
    EXPECT_TRUE(contains(heap.err, "Dump\nAn error was occured.\n")) << heap.err;
}

TEST(CrashHandler, DumpThatCannotBeCreatedIsReportedOnStdout)
{
    const ChildRun run = runChild("segv-no-folder", "ok");
    EXPECT_TRUE(run.killedBy(SIGSEGV)) << run.status;
    // The blank before the line break is part of the expected text. Failing to write the dump must
    // neither hide the box nor change the signal that ends the process.
    EXPECT_EQ(run.out, "CreateFile failed. Error: 2 \n");
    EXPECT_TRUE(showsExceptionAddress(run.err)) << run.err;
}
