// For programs built from the save code alone (the kill-test helper, the fuzz target): a
// fatal report prints its text and aborts, which libFuzzer records as a finding.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/engine_assert.h"

namespace KX {

[[noreturn]] void engineAssert(const std::string& name, const std::string& description, const char* file, int line)
{
    std::fprintf(stderr, "fatal report: %s: %s (%s:%d)\n", name.c_str(), description.c_str(), file, line);
    std::abort();
}

} // namespace KX
