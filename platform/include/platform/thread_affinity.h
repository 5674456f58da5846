#pragma once

#include "platform/worker_thread.h"

namespace platform {

// False when the system refuses (the caller carries on unpinned).
bool setCurrentThreadCpuMask(const CpuMask& mask);

// Pins the calling thread to processor 0; its mask before is returned through previous, for
// restoring it and for starting worker threads with it.
bool pinCurrentThreadToFirstProcessor(CpuMask& previous);

} // namespace platform
