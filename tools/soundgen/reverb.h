#pragma once

#include <vector>

namespace soundgen {

// A small stereo room (parallel damped combs into all-passes) for the music loops. It runs
// over the loop twice and keeps the second pass, so what rings past the end is heard at the
// start and the loop stays seamless.
class Reverb {
public:
    // Adds amount of the room's answer to left and right (equal lengths, one whole loop).
    static void applyToLoop(std::vector<float>& left, std::vector<float>& right, double amount);
};

} // namespace soundgen
