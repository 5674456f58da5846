#include <cstdlib>

// Fatal reports in this binary answer Cancel (exit status 255) without waiting for a box, even
// when the test runner does not pass the environment on.
namespace {
const bool gCancelFatalReports = setenv("KX_FATAL_ANSWER", "cancel", 1) == 0;
}
