#pragma once

namespace KX {

// The one fatal report: shows the report and never returns. Cancel ends the process with
// status -1; OK hands the failure to the crash handler.
[[noreturn]] void engineAssert(const char* name, const char* description, const char* file, int line);

} // namespace KX

#define KX_FATAL(description) ::KX::engineAssert("KX", (description), __FILE__, __LINE__)
#define KX_CHECK(condition, description)                                                          \
    do {                                                                                          \
        if (!(condition))                                                                         \
            KX_FATAL(description);                                                                \
    } while (0)
