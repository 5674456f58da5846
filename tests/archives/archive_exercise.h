#pragma once

#include <string>

namespace archive_test {

// Reads a scene from the root of the resource and puts all of it to use: every curve line is
// evaluated, the curves are copied, and the scene is written and visited again.
void exerciseScene(const std::string& resourceName);

} // namespace archive_test
