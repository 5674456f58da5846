#pragma once

namespace KX {

// Installs the crash handler: on a fault (or after OK on a fatal report) it writes "KX.dmp" into
// the working folder, reports on stdout, shows the "Dump" box and ends the process. main() calls
// it first thing; calling it again is harmless.
void installCrashHandler();

// The calling thread's alternate signal stack, for threads the program starts itself (job
// threads get theirs already).
void installCrashHandlerForThread();

} // namespace KX
