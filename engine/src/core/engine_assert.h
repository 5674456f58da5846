#pragma once

#include <string>

namespace KX {

// The one fatal report: shows the report (title "An error was occured", OK and Cancel) and
// never returns. Cancel ends the process at once with status 255 (-1), without a dump; OK hands
// the failure to the crash handler through a breakpoint trap.
[[noreturn]] void engineAssert(const std::string& name, const std::string& description, const char* file,
                               int line);

// The report's text: name, description, file and line under their headings.
std::string fatalReportText(const std::string& name, const std::string& description, const char* file,
                            int line);

} // namespace KX

#define KX_FATAL(description) ::KX::engineAssert("KX", (description), __FILE__, __LINE__)
#define KX_CHECK(condition, description)                                                          \
    do {                                                                                          \
        if (!(condition))                                                                         \
            KX_FATAL(description);                                                                \
    } while (0)
