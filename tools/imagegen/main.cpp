// imagegen DESCRIPTION OUTDIR: draws the pictures of one atlas description (NAME.imagegen) and
// writes OUTDIR/NAME.png and its sprite scripts beside it: OUTDIR/NAME_sprites.lua, or one
// OUTDIR/SCRIPT.lua for each name in the description's list `scripts`. A description with a
// list `files` writes OUTDIR/PICTURE.png for each picture instead.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "atlas.h"
#include "description.h"

namespace {

// Replaces an existing file, and binary mode keeps the bytes as given, which the PNG data needs on
// platforms that translate line ends. A path that cannot be opened leaves the stream failed, so
// the result is false.
bool writeFile(const std::filesystem::path& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(out);
}

} // namespace

// Exits with 2 for a wrong argument count, 1 for a failure while reading, drawing or writing, and
// 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: imagegen DESCRIPTION OUTDIR\n");
        return 2;
    }
    const std::filesystem::path source(argv[1]);
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "imagegen: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string stem = source.stem().string();
    imagegen::AtlasSpec desc;
    std::string error;
    // The leading "@" is Lua's mark for a chunk that came from a file, so Lua's messages show the
    // file name rather than the source text.
    if (!imagegen::readDescription(text.str(), "@" + source.filename().string(), stem, desc, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    const std::filesystem::path outDir(argv[2]);
    std::error_code ec;
    // The error code is not looked at here: if the directory is missing afterwards, the first
    // writeFile fails and reports it.
    std::filesystem::create_directories(outDir, ec);
    // The list only switches the mode; the loop runs over all pictures, not over its entries.
    if (!desc.files.empty()) {
        for (const imagegen::Picture& picture : desc.pictures) {
            std::vector<uint8_t> png;
            // Encoding comes first, so a picture that fails to encode leaves no file behind.
            if (!imagegen::encodePng(imagegen::renderPicture(picture), picture.width, picture.height, png) ||
                !writeFile(outDir / (picture.name + ".png"), png.data(), png.size())) {
                std::fprintf(stderr, "imagegen: %s: cannot write %s.png into %s\n", argv[1], picture.name.c_str(),
                             argv[2]);
                return 1;
            }
        }
        return 0;
    }
    const imagegen::Atlas atlas = imagegen::buildAtlas(desc);
    std::vector<uint8_t> png;
    if (!imagegen::encodePng(atlas.rgba, atlas.width, atlas.height, png)) {
        std::fprintf(stderr, "imagegen: %s: the PNG could not be written\n", argv[1]);
        return 1;
    }
    if (!writeFile(outDir / (stem + ".png"), png.data(), png.size())) {
        std::fprintf(stderr, "imagegen: cannot write into %s\n", argv[2]);
        return 1;
    }
    // The atlas PNG is already on disk here, so an unresolved reference stops the run with that
    // PNG and any earlier scripts written.
    for (const std::string& name : desc.scripts) {
        const std::string script = imagegen::spriteScript(desc, atlas, source.filename().string(), name);
        // An empty script is how spriteScript signals failure.
        if (script.empty()) {
            std::fprintf(stderr, "%s: the references of '%s' do not resolve\n", argv[1], name.c_str());
            return 1;
        }
        if (!writeFile(outDir / (name + ".lua"), script.data(), script.size())) {
            std::fprintf(stderr, "imagegen: cannot write into %s\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
