// Opening and reading every file of a 2,000-file set: from the package archive and loose.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "files/kxp_reader.h"
#include "kxpack/kxp_writer.h"
#include "files/local_file.h"

namespace {

constexpr int FILE_COUNT = 2000;

// Built once per process and shared by the three benchmarks, so the archive and the loose tree
// hold the same names and bytes.
struct DataSet {
    std::string root = std::string(KX_BENCH_DIR) + "/";
    std::vector<std::string> names;
    int64_t totalBytes = 0;

    DataSet()
    {
        // Deletes everything under KX_BENCH_DIR, so files left by an earlier run cannot mix with
        // this set.
        std::filesystem::remove_all(root);
        uint32_t seed = 1;
        for (int i = 0; i < FILE_COUNT; ++i) {
            const std::string name = "group" + std::to_string(i % 25) + "/file_" + std::to_string(i) + ".dat";
            // A fixed seed and wrapping 32-bit arithmetic give the same sizes on each run: the
            // first file gets 256 + 4310654 % 8192 = 1918 bytes.
            seed = seed * 1103515245u + 12345u;
            const size_t size = 256 + (seed >> 8) % 8192; // 0.25 to 8.25 KB, like scripts and small images
            std::string data(size, char('a' + i % 26));
            std::filesystem::create_directories(std::filesystem::path(root + "loose/" + name).parent_path());
            // The temporary stream closes at the end of this statement, so the file is complete on
            // disk before packFiles runs.
            std::ofstream(root + "loose/" + name, std::ios::binary).write(data.data(), std::streamsize(size));
            names.push_back(name);
            totalBytes += int64_t(size);
        }
        std::string error;
        if (!kxpack::packFiles(root + "loose", names, root + "data.kxp", error))
            std::fprintf(stderr, "packing failed: %s\n", error.c_str());
    }
};

DataSet& dataSet()
{
    // Built on the first call, which each benchmark makes before its timed loop.
    static DataSet set;
    return set;
}

void readEvery(benchmark::State& state, KX::FileReader& reader, const std::vector<std::string>& names)
{
    // Must hold the largest file, 256 + 8191 = 8447 bytes, as the read below asks for the whole
    // file at once.
    std::vector<char> buffer(16384);
    for (auto _ : state) {
        int64_t bytes = 0;
        for (const std::string& name : names) {
            std::unique_ptr<KX::File> file(reader.open(name));
            if (!file) {
                state.SkipWithError(("missing " + name).c_str());
                return;
            }
            bytes += file->read(buffer.data(), file->size());
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
    // Counts the full set per iteration, so names must be the whole of dataSet().names.
    state.SetBytesProcessed(state.iterations() * dataSet().totalBytes);
}

void BM_ArchiveOpenAndReadAll(benchmark::State& state)
{
    DataSet& set = dataSet();
    KX::KXPReader reader(set.root + "data.kxp");
    readEvery(state, reader, set.names);
}
BENCHMARK(BM_ArchiveOpenAndReadAll)->Unit(benchmark::kMillisecond);

void BM_LooseOpenAndReadAll(benchmark::State& state)
{
    DataSet& set = dataSet();
    // The root is a global: it points at the loose tree while reading and is put back for later
    // benchmarks.
    const std::string oldRoot = gDataRootPath;
    gDataRootPath = set.root + "loose/";
    KX::LocalReader reader;
    readEvery(state, reader, set.names);
    gDataRootPath = oldRoot;
}
BENCHMARK(BM_LooseOpenAndReadAll)->Unit(benchmark::kMillisecond);

void BM_ArchiveDirectoryLoad(benchmark::State& state)
{
    DataSet& set = dataSet();
    for (auto _ : state) {
        // Constructed anew in each iteration, unlike in BM_ArchiveOpenAndReadAll, where one reader
        // made before the loop serves all iterations.
        KX::KXPReader reader(set.root + "data.kxp");
        benchmark::DoNotOptimize(reader.hashTable());
    }
}
BENCHMARK(BM_ArchiveDirectoryLoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
