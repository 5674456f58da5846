// levelgen DESCRIPTION OUTDIR [WIDTHxHEIGHT]: writes the level script OUTDIR/level_NAME.lua for the
// description NAME.level, and OUTDIR/level_NAME_relax.lua when it has a relax variant. The grid
// is 21 x 15 unless given.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "levelgen/level_description.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A file that could not be opened leaves the stream failed, so this covers that case too.
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    int width = 21;
    int height = 15;
    // A size such as "10" matches one number of two and gets the usage line.
    if ((argc != 3 && argc != 4) || (argc == 4 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2)) {
        std::fprintf(stderr, "usage: levelgen DESCRIPTION OUTDIR [WIDTHxHEIGHT]\n");
        return 2;
    }
    const std::filesystem::path source(argv[1]);
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "levelgen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    levelgen::ParsedLevel parsed;
    std::string error;
    // "c_1_1.level" gives "c_1_1", which names the scripts and also feeds the colour choice for
    // '*' chips.
    const std::string name = source.stem().string();
    if (!levelgen::parseLevel(name, text.str(), width, height, parsed, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path outDir(argv[2]);
    // Not examined: a folder that could not be made shows up as a failed write below.
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // mRelax is filled even without relax lines, as a copy of the level, so mHasRelax decides
    // whether a second script is written.
    if (!writeFile(outDir / ("level_" + name + ".lua"), levelgen::writeLevelScript(parsed.mLevel, width, height)) ||
        (parsed.mHasRelax &&
         !writeFile(outDir / ("level_" + name + "_relax.lua"), levelgen::writeLevelScript(parsed.mRelax, width, height)))) {
        std::fprintf(stderr, "levelgen: cannot write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
