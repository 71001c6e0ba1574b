// Opening a bar list of 2,000 bars with 10 pieces and 40 machinings each, against reading the
// same file's bytes (the floor any reader has to pay).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/barlist.h"
#include "machine/globals.h"
#include "machine/settings.h"
#include "machine_install.h"
#include "test_support/lda_writer.h"

namespace {

// The 2,000-bar list, written once in the benchmarks' program directory.
struct BenchInstall {
    BenchInstall() : install("barlist"), list(install.dir + "/BIG.lda") {
        install.UseTools(1, false);
        ldatest::WriteLda(list, ldatest::LargeList(2000, 10, 40));
    }
    MachineBenchInstall install;
    std::string list;
};

BenchInstall& Install() {
    static BenchInstall install;
    return install;
}
// The list is written before any benchmark runs, so no run pays for it.
[[maybe_unused]] const BenchInstall& g_install = Install();

void BM_OpenBarList(benchmark::State& state) {
    const std::string& path = Install().list;
    for (auto _ : state) {
        BarList list(path.c_str());
        if (!list.IsLoaded()) state.SkipWithError("the list did not load");
        benchmark::DoNotOptimize(list.BarCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_OpenBarList)->Unit(benchmark::kMillisecond);

void BM_ReadListBytes(benchmark::State& state) {
    const std::string& path = Install().list;
    for (auto _ : state) {
        // A buffer of the file's size, not cleared first, as the list takes it for every open.
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const auto size = static_cast<std::size_t>(std::ftell(f));
        std::fseek(f, 0, SEEK_SET);
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
        benchmark::DoNotOptimize(std::fread(bytes.get(), 1, size, f));
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_ReadListBytes)->Unit(benchmark::kMillisecond);

} // namespace
