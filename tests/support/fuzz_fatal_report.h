#pragma once

#include <string>

#include "core/engine_assert.h"

// For fuzz targets: a fatal report ends one input, not the fuzzing run. The report is replaced
// for the target's binary alone; include this in exactly one of its files.
struct FatalReport {
};

namespace KX {
[[noreturn]] void engineAssert(const std::string&, const std::string&, const char*, int)
{
    throw FatalReport();
}
} // namespace KX
