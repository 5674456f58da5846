// kxpack OUTPUT ROOT [LIST]: packs every file under ROOT (or the files LIST names, relative to
// ROOT) into the package archive OUTPUT. The archive's own file is never packed into itself.
#include <cstdio>
#include <string>
#include <vector>

#include "kxp_writer.h"

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kxpack OUTPUT ROOT [LIST]\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::string root = argv[2];
    std::vector<std::string> names;
    std::string error;
    const bool listed = argc == 4 ? kxpack::readListFile(argv[3], names, error)
                                  : kxpack::listFiles(root, {output, output + ".tmp"}, names, error);
    if (!listed || !kxpack::packFiles(root, names, output, error)) {
        std::fprintf(stderr, "kxpack: %s\n", error.c_str());
        return 1;
    }
    std::printf("kxpack: %zu files into %s\n", names.size(), output.c_str());
    return 0;
}
