#pragma once

namespace KX {

// Installs the crash handler: on a fault (or after OK on a fatal report) it writes "KX.dmp" into
// the working folder, reports on stdout, shows the "Dump" box and ends the process. main() calls
// it first thing, with boxProgram when it begins with runCrashBox (then a fresh copy of the
// program shows the box); calling it again is harmless.
void installCrashHandler(bool boxProgram = false);

// True when this process was started by the crash handler only to show the "Dump" box, which it
// has then done: main() returns 0.
bool runCrashBox(int argc, char** argv);

// The calling thread's alternate signal stack, for threads the program starts itself (job
// threads get theirs already).
void installCrashHandlerForThread();

} // namespace KX
