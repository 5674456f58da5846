#pragma once

namespace platform {

// Installs the fatal-signal handlers (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) for the
// whole process and the calling thread's alternate signal stack. main() calls it first thing.
// On a fault the handler writes the text crash report "KX.dmp" into the working folder, prints
// the result line to stdout, shows the "Dump" box (stderr when headless) and ends the process.
void installCrashHandler();

// Gives the calling thread its own alternate signal stack, so a stack overflow still reaches the
// handler; released when the thread ends. Every thread the program starts calls it first.
void installCrashHandlerForThread();

} // namespace platform
