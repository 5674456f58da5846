#include <cstdio>
#include <fstream>
#include <string>

#include "textures/image_fixtures.h"

// Writes the test fixtures as the fuzzers' starting corpus: write_seeds DIR
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    for (const fixtures::Fixture& fixture : fixtures::allFixtures()) {
        std::ofstream out(std::string(argv[1]) + "/" + fixture.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(fixture.bytes.data()), std::streamsize(fixture.bytes.size()));
    }
    return 0;
}
