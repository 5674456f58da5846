#pragma once

namespace platform {

// Installs the fatal-signal handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) for the
// whole process and the calling thread's alternate signal stack. main() calls it first thing.
// On a fault the handler writes the text crash report "KX.dmp" into the working folder, prints
// the result line to stdout, shows the "Dump" box and ends the process. The box is shown by a
// fresh copy of the executable (boxProgram: main() starts with runCrashBox), since the crashed
// process may hold any lock; headless, or without a box program, its text goes to stderr.
void installCrashHandler(bool boxProgram = false);

// When the arguments are those the crash handler starts the box program with, shows the "Dump"
// box and returns true: main() then returns 0 at once. False for any other command line.
bool runCrashBox(int argc, char** argv);

// Gives the calling thread its own alternate signal stack, so a stack overflow still reaches the
// handler; released when the thread ends. Every thread the program starts calls it first.
void installCrashHandlerForThread();

} // namespace platform
