// Tool-setup optimisation of 1,000 selected bars: 25 profiles at two angles, one to four tools
// each from a table of twelve, on the four-position ralla (modes 0, 1, 2) and on the
// eight-position ralla with two extra positions (mode 2). Each run includes "OUTPUT.BAR".
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "machine/barlist.h"
#include "machine/globals.h"
#include "machine/settings.h"
#include "machine_install.h"

namespace {

constexpr int kBars = 1000;
constexpr int kTools = 12;

// The table of kTools tools, written into the benchmarks' program directory and loaded.
struct BenchInstall {
    // TOOLS.TXT has to be written and closed before UseTools loads it. The table holds a header
    // and one block per tool, named P1 to P12.
    BenchInstall() : install("toolsetup") {
        std::ofstream table(install.dir + "/TOOLS.TXT", std::ios::binary);
        table << "# 60\r\n\r\n";
        for (int t = 1; t <= kTools; ++t)
            table << "* P" << t << " 1 10 \r\n3000 1 2\r\n5 0 0 0 5 0\r\n40 0 0 10 60 0\r\n\r\n";
        table.close();
        install.UseTools(0, true);
    }
    MachineBenchInstall install;
};

// This is a function-local static, built on the first call and kept for all four benchmarks.
BenchInstall& Install() {
    static BenchInstall install;
    return install;
}

// 1,000 bars, all selected; the same pseudo-random list every run.
void FillList(BarList& list) {
    // The fixed seed makes every run build the same list.
    std::mt19937 rng(12345);
    for (int i = 0; i < kBars; ++i) {
        auto bar = std::make_unique<BarRecord>();
        bar->index = i + 1;
        // The profile runs from 0 to 24, with five profiles per series; for example, profile 17
        // gives series S3 and code C17.
        const int profile = static_cast<int>(rng() % 25);
        std::snprintf(bar->series, sizeof bar->series, "S%d", profile / 5);
        std::snprintf(bar->code, sizeof bar->code, "C%d", profile);
        std::snprintf(bar->displayCode, sizeof bar->displayCode, "C%d", profile);
        bar->realValue = (rng() % 2) != 0 ? 90.0f : 0.0f;
        bar->repetitionsLeft = 1;
        bar->length = 6000000;
        const int count = 1 + static_cast<int>(rng() % 4);
        for (int q = 0; q < count; ++q) {
            int32_t t = 0;
            bool fresh = false;
            // Tools are drawn again until one differs from the tools already picked, so a bar's
            // required tools are distinct. At most four are drawn from twelve, so the loop ends.
            while (!fresh) {
                t = 1 + static_cast<int32_t>(rng() % kTools);
                fresh = true;
                for (int k = 0; k < q; ++k) fresh = fresh && bar->requiredTools[k] != t;
            }
            bar->requiredTools[q] = t;
        }
        list.Bars().push_back(std::move(bar));
    }
    list.MarkBarSelected(-1);
    list.CollectSelectedBars();
}

// The list is filled once, outside the timed loop, so the timing covers OptimizeToolSetup alone.
// The extra positions are cleared each time, and only a non-zero variant turns on positions 0 and
// 2.
void RunOptimiser(benchmark::State& state, int variant, int mode) {
    MachineBenchInstall& install = Install().install;
    ApplyMachineVariant(variant);
    for (int& on : g_extraPositionOn) on = 0;
    if (variant != 0) g_extraPositionOn[0] = g_extraPositionOn[2] = 1;
    install.settings->TYPE_OTTIM = mode;
    // Positions 0, 1 and 2 hold tools 1, 2 and 3, and the remaining positions are empty (for
    // example, p 2 gives 3 and p 3 gives 0).
    for (int p = 0; p < kRallaMaxPositions; ++p) install.tools->positionTools[p] = p < 3 ? p + 1 : 0;
    BarList list;
    FillList(list);
    for (auto _ : state) {
        if (list.OptimizeToolSetup() != 0) state.SkipWithError("optimiser failed");
        benchmark::DoNotOptimize(list.Bar(0)->chosenTools[0]);
    }
    // Variant 0 is restored for the benchmarks that follow and for the install's teardown.
    ApplyMachineVariant(0);
}

void BM_OptimiseBarByBar(benchmark::State& state) { RunOptimiser(state, 0, 0); }
void BM_OptimiseByReadiness(benchmark::State& state) { RunOptimiser(state, 0, 1); }
void BM_OptimiseByProfile(benchmark::State& state) { RunOptimiser(state, 0, 2); }
void BM_OptimiseByProfileEightPositions(benchmark::State& state) { RunOptimiser(state, 1, 2); }

BENCHMARK(BM_OptimiseBarByBar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimiseByReadiness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimiseByProfile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimiseByProfileEightPositions)->Unit(benchmark::kMillisecond);

} // namespace
