// The open list's identity on a list of 2,000 bars with 10 pieces and 40 machinings each: what
// the opening pays for taking it, what a bar's confirmation pays to check it, and what the end
// of a repetition pays to write the count back into the list (check, write, identity again).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "machine/barlist.h"
#include "machine/globals.h"
#include "machine/settings.h"
#include "machine_install.h"
#include "platform/paths.h"
#include "test_support/lda_writer.h"

namespace {

// The 2,000-bar list, written once in the benchmarks' program directory, whose count is
// written back into it.
struct IdentityInstall {
    IdentityInstall() : install("identity"), list(install.dir + "/BIG.lda") {
        install.settings->CHANGE_RIP = 1; // the count is written back into the list
        install.UseTools(1, false);
        ldatest::WriteLda(list, ldatest::LargeList(2000, 10, 40));
    }
    MachineBenchInstall install;
    std::string list;
};

IdentityInstall& Install() {
    static IdentityInstall install;
    return install;
}
[[maybe_unused]] const IdentityInstall& g_install = Install();

// The list with its identity step reachable on its own.
class OpenedList : public BarList {
public:
    explicit OpenedList(const char* path) : BarList(path) {}
    using BarList::KeepIdentity;
};

// The opening, identity included (compare with BM_ListIdentityTaken: the opening without the
// identity is the difference).
void BM_OpenWithIdentity(benchmark::State& state) {
    const std::string& path = Install().list;
    for (auto _ : state) {
        OpenedList list(path.c_str());
        if (!list.IsLoaded()) state.SkipWithError("the list did not load");
        benchmark::DoNotOptimize(list.BarCount());
    }
}
BENCHMARK(BM_OpenWithIdentity)->Unit(benchmark::kMillisecond);

// The identity step of the opening alone.
void BM_ListIdentityTaken(benchmark::State& state) {
    OpenedList list(Install().list.c_str());
    if (!list.IsLoaded()) return state.SkipWithError("the list did not load");
    for (auto _ : state) list.KeepIdentity();
}
BENCHMARK(BM_ListIdentityTaken)->Unit(benchmark::kMicrosecond);

// A bar's confirmation: the check that the file is still the list read.
void BM_ConfirmationCheck(benchmark::State& state) {
    OpenedList list(Install().list.c_str());
    if (!list.IsLoaded()) return state.SkipWithError("the list did not load");
    for (auto _ : state)
        if (!list.IsStillTheListRead()) return state.SkipWithError("the list changed");
}
BENCHMARK(BM_ConfirmationCheck)->Unit(benchmark::kMicrosecond);

// The end of a repetition: the bar's count written back into the list.
void BM_RepetitionEnd(benchmark::State& state) {
    OpenedList list(Install().list.c_str());
    if (!list.IsLoaded()) return state.SkipWithError("the list did not load");
    uint16_t count = 1;
    for (auto _ : state) {
        if (list.SetBarRepetitionsLeft(7, count) != 0) return state.SkipWithError("the count was not written");
        count = count == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_RepetitionEnd)->Unit(benchmark::kMicrosecond);

// Anchor: the count's two bytes written in place and synced, as the end of a repetition writes
// them, without any check: what the drive alone costs.
void BM_CountWriteAlone(benchmark::State& state) {
    OpenedList list(Install().list.c_str());
    if (!list.IsLoaded()) return state.SkipWithError("the list did not load");
    const long offset = list.Bar(7)->repetitionsOffset;
    uint8_t word[2] = {1, 0};
    for (auto _ : state) {
        if (!plat::WriteBytesInPlace(Install().list, offset, word, sizeof word))
            return state.SkipWithError("the count was not written");
        word[0] = word[0] == 1 ? 2 : 1;
    }
}
BENCHMARK(BM_CountWriteAlone)->Unit(benchmark::kMicrosecond);

} // namespace
