// Power cuts along the job road, on-line against the simulated controller. The power goes at
// each write of the road in turn (every write of the job's record, every count written into
// the list, the list's removal, every label sent): the disk and the label printer keep what
// they held just before that write, the controller stops, and the program is started again
// and run to the list's end. Over the two runs every ordered piece is cut once, every label
// printed once or named once as owed (at most one printed label named: the one whose send the
// cut followed), every supervisor line logged once or named as owed, and the list ends with no
// repetition left. Every write of each list's road is cut; further rows cut where it matters
// with MEM_PEZZI 0, with labels on the label library's printer outrun by the pieces, and with
// two lists in turn.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/bar_computation.h"
#include "online_run_fixture.h"

namespace {

// The writes of the job road, as the file layer sees them.
enum class RoadWrite { Record, ListCount, ListRemoval, LabelSend };

const char* RoadWriteName(RoadWrite w) {
    switch (w) {
    case RoadWrite::Record: return "record";
    case RoadWrite::ListCount: return "list count";
    case RoadWrite::ListRemoval: return "list removal";
    case RoadWrite::LabelSend: return "label send";
    }
    return "?";
}

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && plat::EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// The kill point: the file layer's test hook counts the road's writes and, at the chosen one,
// calls back before the write is done (what the callback saves is what a restart finds). The
// first run goes on a moment after the cut (until it is ended): the writes it still does in the
// same step are noted apart, they tell which write the cut fell before.
struct KillPoint {
    int at = 0; // 1-based among the writes that count; 0: never
    // Which writes count (null: every one): the sweep's rows that pick their cuts by kind.
    std::function<bool(const std::vector<RoadWrite>& seen)> counts;
    int counted = 0;
    std::vector<RoadWrite> seen;
    std::vector<RoadWrite> after;
    bool cut = false;
    std::function<void()> onCut;
};
KillPoint* g_kill = nullptr;

int KillHook(const char* nativePath, plat::FileOp op) {
    if (g_kill == nullptr || op == plat::FileOp::Read) return 0;
    const std::string path = nativePath;
    RoadWrite w;
    if (path == "label send") w = RoadWrite::LabelSend;
    else if (EndsWithNoCase(path, "/STATBAR.TXT")) w = RoadWrite::Record;
    else if (EndsWithNoCase(path, ".lda")) w = op == plat::FileOp::Remove ? RoadWrite::ListRemoval : RoadWrite::ListCount;
    else return 0;
    if (g_kill->cut) {
        if (g_kill->after.size() < 4) g_kill->after.push_back(w);
        return 0;
    }
    g_kill->seen.push_back(w);
    if (g_kill->counts && !g_kill->counts(g_kill->seen)) return 0;
    if (++g_kill->counted == g_kill->at) {
        g_kill->cut = true;
        if (g_kill->onCut) g_kill->onCut();
    }
    return 0;
}

// The files of the installation as they are (the program's, the controller's work directory,
// the lists, the record, the logs), the fixed drawings, shapes, messages and devices aside.
class DiskSnapshot {
public:
    void Take(const std::string& root) {
        root_ = root;
        files_.clear();
        for (const std::string& f : Files()) {
            std::ifstream in(f, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            files_[f] = s.str();
        }
    }
    // Back to the snapshot: files made since go, the others get their bytes back.
    void Restore() const {
        for (const std::string& f : Files())
            if (files_.count(f) == 0) fs::remove(f);
        for (const auto& [f, bytes] : files_) {
            std::ofstream out(f, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
    }

private:
    std::vector<std::string> Files() const {
        std::vector<std::string> out;
        for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (it->is_directory() && !it->is_symlink()) {
                if (name == "usb" || name == "lock" || name == "DXF" || name == "VLK" || name == "MSG" || name == "parvolt")
                    it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file() && !it->is_symlink()) out.push_back(it->path().string());
        }
        return out;
    }
    std::string root_;
    std::map<std::string, std::string> files_;
};

// The label a name stands for: the longest of the names it carries (a piece's label carries
// the piece's name, an offcut's its bar's).
std::string BestName(const std::string& label, const std::vector<std::string>& names,
                     const std::function<bool(const std::string&, const std::string&)>& carries) {
    std::string best = "?";
    for (const std::string& n : names)
        if (carries(label, n) && (best == "?" || n.size() > best.size())) best = n;
    return best;
}

// The labels the directly driven printer received, each by the name it carries (the name ends
// one of the label's lines).
std::vector<std::string> LabelNames(const std::string& printed, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; (end = printed.find('\x0E', at)) != std::string::npos; at = end + 1)
        out.push_back(BestName(printed.substr(at, end - at), names, [](const std::string& l, const std::string& n) {
            return l.find(n + "\n") != std::string::npos || l.find(n + "\r") != std::string::npos;
        }));
    return out;
}

// The labels the label library's printer received (ZPL, its paper queries aside), each by the
// name one of its fields holds.
std::vector<std::string> ZplLabelNames(const std::string& printed, const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; (end = printed.find("^XZ", at)) != std::string::npos; at = end + 3) {
        const std::string label = printed.substr(at, end - at);
        if (label.find("~HS") != std::string::npos) continue;
        out.push_back(BestName(label, names, [](const std::string& l, const std::string& n) {
            return l.find("^FD" + n + "^FS") != std::string::npos;
        }));
    }
    return out;
}

// The names a notice lists after its text ("text name, name").
std::vector<std::string> NamesAfter(const std::string& box, const std::string& text) {
    std::vector<std::string> names;
    const std::size_t at = box.find(text + " ");
    if (at == std::string::npos) return names;
    std::string list = box.substr(at + text.size() + 1);
    list = list.substr(0, list.find('\n')) + ", ";
    for (std::size_t from = 0, comma; (comma = list.find(", ", from)) != std::string::npos; from = comma + 2)
        names.push_back(list.substr(from, comma - from));
    return names;
}

std::vector<std::string> MultiLineNames(const std::string& events) {
    std::vector<std::string> names;
    for (std::size_t at = events.find(";MULTI;"); at != std::string::npos; at = events.find(";MULTI;", at + 1)) {
        const std::size_t from = at + 7;
        names.push_back(events.substr(from, events.find(';', from) - from));
    }
    return names;
}

std::map<std::string, int> Tally(const std::vector<std::string>& names) {
    std::map<std::string, int> t;
    for (const std::string& n : names) ++t[n];
    return t;
}

int CountIn(const std::map<std::string, int>& tally, const std::string& name) {
    const auto it = tally.find(name);
    return it != tally.end() ? it->second : 0;
}

// A list of the sweep and what its order holds.
struct SweepList {
    const char* file;
    std::vector<std::string> bars;                  // its bars' names
    std::vector<std::vector<std::string>> barPieces; // each bar's pieces in order (a bar without pieces: the bar)
    std::vector<int> repetitions;                   // each bar's
    std::vector<std::string> offcuts;               // the bar of every offcut to keep

    // Every piece ordered, with repetitions.
    std::vector<std::string> Pieces() const {
        std::vector<std::string> out;
        for (std::size_t b = 0; b < bars.size(); ++b)
            for (int r = 0; r < repetitions[b]; ++r) out.insert(out.end(), barPieces[b].begin(), barPieces[b].end());
        return out;
    }
};

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const SweepList& SweepListAt(int i) {
    // FINESTRE: TELAIO, four pieces twice, then ANTA, three pieces once. PORTE: TRAVERSO, two
    // pieces three times, then MONTANTE, a bar without pieces, four times. "All" runs each
    // bar's repetitions in one program.
    static const SweepList lists[] = {
        {"FINESTRE.lda",
         {"TELAIO", "ANTA"},
         {{"TRAV SUP", "TRAV INF", "MONT SX", "MONT DX"}, {"ANTA SUP", "ANTA LAT", "ANTA INF"}},
         {2, 1},
         {"TELAIO", "TELAIO", "ANTA"}},
        {"PORTE.lda", {"TRAVERSO", "MONTANTE"}, {{"TRAV 900", "TRAV 900"}, {"MONTANTE"}}, {3, 4},
         {"TRAVERSO", "TRAVERSO", "TRAVERSO"}},
    };
    return lists[i];
}

// One row of the sweep: the lists the first run takes in turn, and the road's set-up.
struct SweepRun {
    std::vector<int> lists;        // SweepListAt indices, in the test list's order
    std::vector<int> restartLists; // the order the restart takes them in (empty: the same)
    bool memPezzi = true;          // PARAM MEM_PEZZI: a bar's made pieces are resumed
    // Labels on the label library's printer (its composer), with a print period longer than a
    // piece takes: pieces finish several to a print step. Otherwise the directly driven printer,
    // each label sent before the next piece.
    bool composer = false;
};

// What a cut leaves to be made again by the restart, beside the ordered pieces.
struct MadeAgain {
    int inFlight = 0; // finished on the machine, not yet recorded: no order of writes can record it
    // Pieces recorded nowhere a restart resumes from: the interrupted repetition's with
    // MEM_PEZZI 0 (made pieces are not resumed), another bar's the operator was told of before
    // the record forgot them. Each is cut, labelled and logged again.
    std::vector<std::string> pieces;
};

// The lines of the restart's output that tell the record forgot a bar's pieces: the bar's name
// and the pieces made, as "..., <S_PROGRESS_BAR> <bar>, <S_PEZZI_FATTI> <n>".
std::vector<std::pair<std::string, int>> ForgottenBarsTold(const std::string& output) {
    std::vector<std::pair<std::string, int>> told;
    const std::string bar = std::string(", ") + MsgString("S_PROGRESS_BAR") + " ";
    const std::string done = std::string(", ") + MsgString("S_PEZZI_FATTI") + " ";
    for (std::size_t at = output.find("bar progress forgotten: "); at != std::string::npos;
         at = output.find("bar progress forgotten: ", at + 1)) {
        const std::size_t b = output.find(bar, at), d = output.find(done, at);
        if (b == std::string::npos || d == std::string::npos || d < b) continue;
        told.emplace_back(output.substr(b + bar.size(), d - b - bar.size()), std::atoi(output.c_str() + d + done.size()));
    }
    return told;
}

constexpr const char* kPaperOk = "\x02" "030,0,0,1245,000,0,0,0,000,0,0,0\x03\r\n";

class PowerCutFixture : public OnlineJobRunTest {
protected:
    void TearDown() override {
        plat::SetFileFaultForTests(nullptr);
        g_kill = nullptr;
        OnlineJobRunTest::TearDown();
    }

    CExecDialog* Monitor() const {
        return MainFrame != nullptr ? qobject_cast<CExecDialog*>(MainFrame->execDialog.data()) : nullptr;
    }

    // The test list: the run's lists in order; with copy, each is put in the list folder.
    void PutLists(const std::vector<int>& order, bool copy) {
        std::string text;
        for (int i : order) {
            const std::string file = SweepListAt(i).file;
            if (copy && !fs::exists(lda_ + file))
                fs::copy_file(fs::path(BRELON_SOURCE_DIR) / "demo" / "LDA" / file, lda_ + file);
            text += file + "\r\n";
        }
        WriteFile(lda_ + "TestList.txt", text);
    }

    void SetUpSweepRun(const SweepRun& run) {
        SetUpOnlineRun(SweepListAt(run.lists[0]).file);
        PutLists(run.lists, true);
        WriteConfig("GENERAL", "CHANGE_RIP", "1"); // the list keeps its counts and goes at its end
        plat::WriteProfileString("PARAM", "MEM_PEZZI", run.memPezzi ? "1" : "0", (program_ + "CONF/PARAM.PAR").c_str());
        if (run.composer) {
            WriteConfig("GENERAL", "PRINT_TIMER", "150"); // several pieces finish within a print period
            labelsPaceMachine_ = false;
        } else {
            UseDirectPrinter(); // no paper query: a label takes no time
        }
        pieceByPiece_ = true;
        piecesCut_ = 0;
        machineOff_ = false;
    }

    std::string Printed(const SweepRun& run) { return run.composer ? printer_->Received() : port_->Received(); }

    // The label printer as a fresh device for the restart (the first run's is gone with the
    // power).
    void ReplacePrinter(const SweepRun& run) {
        if (!run.composer) {
            UseDirectPrinter("lp10");
            return;
        }
        printer_.reset();
        fs::remove(tmp_ + "usb/dev/usb/lp0");
        printer_ = std::make_unique<lptest::FakePrinter>(tmp_ + "usb", "lp0");
        printer_->SetStatusReply(kPaperOk);
    }

    // What the cut leaves to be made again, seen from the monitor as the power goes. The
    // machine cuts a piece only once the last one was counted: the controller is at most one
    // piece ahead, and that piece is in flight unless the cut falls after its record (the list's
    // count of the repetition it ended, and the record after it).
    MadeAgain AtTheCut(const SweepRun& run, const KillPoint& kill) {
        MadeAgain again;
        CExecDialog* monitor = Monitor();
        if (monitor == nullptr || monitor->EndResult() != 0) return again;
        const double count = Sim().SimGetR(590), counted = monitor->PiecesCounted();
        const std::size_t n = kill.seen.size();
        const bool recorded = kill.seen[n - 1] == RoadWrite::ListCount ||
                              (kill.seen[n - 1] == RoadWrite::Record && n >= 2 && kill.seen[n - 2] == RoadWrite::ListCount);
        if (count > counted && !recorded) again.inFlight = static_cast<int>(count - counted);
        if (run.memPezzi) return again;
        // Without MEM_PEZZI the restart cuts the repetition the list does not count from its
        // first piece: the pieces of it made before the cut are made again. Counting a piece,
        // the monitor takes it before its record: the repetition's last piece, not recorded
        // yet, leaves the whole repetition to be made again.
        const int pieceCount = monitor->PieceCount(), done = monitor->PiecesDone();
        const bool counting = monitor->RepetitionsDone() * pieceCount + done > counted;
        int made = done;
        if (counting) made = done > 0 ? done - 1 : (recorded ? 0 : pieceCount - 1);
        BarComputation* bc = g_pBarList; // the list the monitor runs
        for (int i = 0; i < made && bc != nullptr && i < static_cast<int>(bc->pieces.size()); ++i)
            again.pieces.emplace_back(bc->pieces[static_cast<std::size_t>(i)]->Nome);
        return again;
    }

    // One cut at the at-th write that counts and the restart; false when the first run ended
    // without reaching it.
    bool CutAndRestart(const SweepRun& run, int at, const std::function<bool(const std::vector<RoadWrite>&)>& counts = {}) {
        SetUpSweepRun(run);
        KillPoint kill;
        kill.at = at;
        kill.counts = counts;
        DiskSnapshot disk;
        std::string printedAtCut;
        std::size_t boxesAtCut = 0;
        MadeAgain again;
        kill.onCut = [&] {
            machineOff_ = true;
            again = AtTheCut(run, kill);
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the printer's reader catches up
            printedAtCut = Printed(run);
            disk.Take(tmp_);
            boxesAtCut = ui_->boxes.size();
        };
        g_kill = &kill;
        plat::SetFileFaultForTests(KillHook);
        // After the cut nothing the first run does counts: it is ended as soon as it can be.
        QTimer power;
        QObject::connect(&power, &QTimer::timeout, [&] {
            if (!kill.cut || MainFrame == nullptr) return;
            if (auto* monitor = Monitor(); monitor != nullptr && monitor->EndResult() == 0) {
                g_pCncState->SetR481(1);
                monitor->EndJob(2);
            }
            MainFrame->close();
        });
        RunTheList([&] { power.start(2); }, 60000);

        power.stop();
        plat::SetFileFaultForTests(nullptr);
        g_kill = nullptr;
        trace_.clear();
        for (std::size_t i = 0; i < kill.seen.size(); ++i)
            trace_ += std::to_string(i + 1) + ":" + RoadWriteName(kill.seen[i]) + " ";
        road_ = kill.seen;
        if (!kill.cut) {
            // No cut: this run alone is the whole job.
            EXPECT_TRUE(ended_) << "the run did not end";
            CheckJob(run, Printed(run), ui_->boxes, false, false, again);
            return false;
        }
        const std::size_t n = kill.seen.size();
        const bool afterSend = n >= 2 && kill.seen[n - 2] == RoadWrite::LabelSend && kill.seen[n - 1] == RoadWrite::Record;
        std::vector<MessageBoxRequest> boxes(ui_->boxes.begin(), ui_->boxes.begin() + static_cast<long>(boxesAtCut));
        app_->ExitInstance();

        // The restart finds the disk as the cut left it, the controller off and on again.
        disk.Restore();
        if (!run.restartLists.empty()) PutLists(run.restartLists, false);
        ui_->boxes.clear();
        machineOff_ = false;
        ReplacePrinter(run);
        testing::internal::CaptureStderr();
        RunTheList({}, 60000);
        const std::string output = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(ended_) << "the run after the restart did not end";
        // A bar whose pieces the restart was told the record forgot is cut from its first
        // piece again.
        for (const auto& [bar, made] : ForgottenBarsTold(output)) {
            SCOPED_TRACE("told: " + bar + " " + std::to_string(made));
            bool known = false;
            for (int i : run.lists) {
                const SweepList& list = SweepListAt(i);
                for (std::size_t b = 0; b < list.bars.size(); ++b) {
                    if (list.bars[b] != bar) continue;
                    known = true;
                    EXPECT_LT(made, static_cast<int>(list.barPieces[b].size()));
                    for (int p = 0; p < made && p < static_cast<int>(list.barPieces[b].size()); ++p)
                        again.pieces.push_back(list.barPieces[b][static_cast<std::size_t>(p)]);
                }
            }
            EXPECT_TRUE(known) << output;
        }
        const std::string printed = printedAtCut + Printed(run);
        boxes.insert(boxes.end(), ui_->boxes.begin(), ui_->boxes.end());
        CheckJob(run, printed, boxes, afterSend, true, again);
        return true;
    }

    void CheckJob(const SweepRun& run, const std::string& printed, const std::vector<MessageBoxRequest>& boxes,
                  bool sendWindow, bool restarted, const MadeAgain& again) {
        SCOPED_TRACE("road: " + trace_);
        std::vector<std::string> pieces, offcuts, bars;
        for (int i : run.lists) {
            const SweepList& list = SweepListAt(i);
            pieces = Joined(pieces, list.Pieces());
            offcuts = Joined(offcuts, list.offcuts);
            bars = Joined(bars, list.bars);
        }
        const auto madeAgain = Tally(again.pieces);
        EXPECT_EQ(piecesCut_, static_cast<int>(pieces.size() + again.pieces.size()) + again.inFlight)
            << "pieces cut on the controller (" << again.inFlight << " in flight at the cut, "
            << again.pieces.size() << " made again by design)";
        const std::string labelsOwed = MsgError("ERR_LABELS_OWED"), supervisorOwed = MsgError("ERR_SUPERVISOR_OWED");
        std::vector<std::string> owedLabels, owedLines;
        int notices = 0;
        for (const auto& b : boxes) {
            const std::vector<std::string> l = NamesAfter(b.text, labelsOwed), s = NamesAfter(b.text, supervisorOwed);
            if (l.empty() && s.empty()) {
                ADD_FAILURE() << "box " << b.title << ": " << b.text;
                continue;
            }
            ++notices;
            owedLabels.insert(owedLabels.end(), l.begin(), l.end());
            owedLines.insert(owedLines.end(), s.begin(), s.end());
        }
        EXPECT_LE(notices, restarted ? 1 : 0) << "what is owed is told once, at the restart";

        // Labels: none printed twice, none lost without a word, none named when printed
        // (but the one whose send the cut followed before the record could say so). A piece
        // made again has a label for each time it was made.
        const auto ordered = Tally(Joined(Joined(pieces, offcuts), again.pieces));
        const std::vector<std::string> candidates = Joined(pieces, bars);
        const auto sent = Tally(run.composer ? ZplLabelNames(printed, candidates) : LabelNames(printed, candidates));
        const auto named = Tally(owedLabels);
        int excess = 0;
        for (const auto& [name, n] : ordered) {
            const int p = CountIn(sent, name), o = CountIn(named, name);
            EXPECT_LE(p, n) << name << " printed twice";
            EXPECT_GE(p + o, n) << name << ": a label neither printed nor named";
            EXPECT_LE(o, n) << name << " named more than once";
            excess += std::max(0, p + o - n);
        }
        for (const auto& [name, n] : sent) EXPECT_TRUE(ordered.count(name)) << "a label of nothing ordered: " << name;
        std::string seen;
        for (const auto& [name, n] : sent) seen += name + " x" + std::to_string(n) + ", ";
        seen += "named: ";
        for (const auto& [name, n] : named) seen += name + " x" + std::to_string(n) + ", ";
        EXPECT_LE(excess, sendWindow ? 1 : 0) << "printed labels named as missing; printed: " << seen;

        // Supervisor lines: each piece's line logged once, or named as owed.
        app_->ExitInstance();
        const std::string events = EventLog();
        const auto logged = Tally(MultiLineNames(events));
        const auto owedSup = Tally(owedLines);
        for (const auto& [name, n] : Tally(Joined(pieces, again.pieces))) {
            if (name == "MONTANTE") continue; // a bar without pieces has no piece lines
            const int l = CountIn(logged, name), o = CountIn(owedSup, name);
            EXPECT_LE(l, n) << name << " logged twice";
            EXPECT_GE(l + o, n) << name << ": a supervisor line lost without a word";
        }
        for (int i : run.lists) {
            const SweepList& list = SweepListAt(i);
            int again_here = 0;
            for (const std::string& p : again.pieces)
                for (const std::string& q : list.Pieces())
                    if (p == q) {
                        ++again_here;
                        break;
                    }
            EXPECT_LE(PieceLineTotal(events, fs::path(list.file).stem().string()),
                      static_cast<int>(list.Pieces().size()) + again_here);

            // The list: no repetition left (it goes at its end).
            const std::string path = lda_ + list.file;
            if (fs::exists(path)) {
                BarList listBars(path.c_str());
                for (int b = 0; b < listBars.BarCount(); ++b)
                    EXPECT_EQ(listBars.Bar(b)->repetitionsLeft, 0) << listBars.Bar(b)->name;
            }
        }
    }

    std::string trace_;
    std::vector<RoadWrite> road_; // the road of the last first run, up to its cut
};

// The whole road of each list, cut at every write in turn. The cuts one test case sweeps:
// kChunk writes from its first; the last chunk goes on until a run ends without reaching its
// cut.
constexpr int kChunk = 12;
constexpr int kChunks = 6;

class PowerCutSweepTest : public PowerCutFixture, public ::testing::WithParamInterface<std::tuple<int, int>> {};

INSTANTIATE_TEST_SUITE_P(ListsAndCuts, PowerCutSweepTest,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Range(0, kChunks)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& i) {
                             return fs::path(SweepListAt(std::get<0>(i.param)).file).stem().string() + "_from" +
                                    std::to_string(std::get<1>(i.param) * kChunk + 1);
                         });

TEST_P(PowerCutSweepTest, EachCutLosesNothingAndRepeatsNothing) {
    const SweepRun run{{std::get<0>(GetParam())}, {}, true, false};
    const int first = std::get<1>(GetParam()) * kChunk + 1;
    const bool last = std::get<1>(GetParam()) == kChunks - 1;
    for (int at = first; last || at < first + kChunk; ++at) {
        SCOPED_TRACE("power cut at write " + std::to_string(at));
        if (at != first) {
            TearDown();
            SetUp();
        }
        if (!CutAndRestart(run, at)) break;
        if (HasFatalFailure()) break;
    }
}

// Cuts picked on a road (indices 1-based, rising): the first `sends` label sends of the road
// (a bar cut short after 1, 2, ... pieces, its label owed), each count of a repetition into the
// list up to `to` with the record before it (the finished repetition waiting for its count)
// and, with `after`, the record after it, and the list's removal with the write before it.
std::vector<int> PickOnRoad(const std::vector<RoadWrite>& road, int sends, bool after, std::size_t to) {
    std::vector<int> at;
    to = std::min(to, road.size());
    for (std::size_t i = 0; i < to; ++i) {
        const int w = static_cast<int>(i) + 1;
        if (road[i] == RoadWrite::LabelSend && sends > 0) {
            at.push_back(w);
            --sends;
        } else if (road[i] == RoadWrite::ListCount) {
            at.insert(at.end(), {w - 1, w});
            if (after) at.push_back(w + 1);
        } else if (road[i] == RoadWrite::ListRemoval) {
            at.insert(at.end(), {w - 1, w});
        }
    }
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

// The rows the sweep of every write leaves out, each cut where it matters (a row's whole
// sweep would double the suite's time):
// - MEM_PEZZI 0: the record tells no made piece, so the restart cuts the interrupted
//   repetition again by design; what matters is the finished repetition, recorded before the
//   list's count whatever the setting. FINESTRE cut after each of TELAIO's first three pieces,
//   at each count of a repetition into the list with the record before and after it, and at
//   the list's removal.
// - The label library's printer with pieces finishing faster than the print period: a print
//   step sends several labels ("All": TELAIO's two bars' pieces, of the same names, in one
//   step). Cut just after each of the first eight labels' send (the one window no order closes:
//   at most that label may be named although printed), which covers the first steps of several
//   labels; every label takes the printer's paper query (over a second), so the whole road
//   would take a quarter of an hour.
// - Two lists in turn: FINESTRE then PORTE, and the restart takes PORTE first. FINESTRE cut
//   after each of TELAIO's first three pieces (PORTE's bar takes the record, which forgets
//   TELAIO's pieces made, telling them), just before each count of a repetition into the list
//   (the finished repetition waits for its count while PORTE starts) and at its removal; then
//   PORTE at its first writes (the record holds FINESTRE's last bar).
struct CutRow {
    const char* name;
    SweepRun run;
    // Cuts picked by kind as the writes come (the road of pieces outrunning the print period
    // is not the same from run to run); otherwise by index on the road of a run without a cut.
    std::function<bool(const std::vector<RoadWrite>&)> counts;
    std::vector<int> (*pick)(const std::vector<RoadWrite>& road);
    int most = 0; // with counts: the first cuts only (0: all)
};

bool JustAfterALabelSend(const std::vector<RoadWrite>& seen) {
    const std::size_t n = seen.size();
    return n >= 2 && seen[n - 1] == RoadWrite::Record && seen[n - 2] == RoadWrite::LabelSend;
}

std::vector<int> PickMemPezziOff(const std::vector<RoadWrite>& road) { return PickOnRoad(road, 3, true, road.size()); }

std::vector<int> PickListsInTurn(const std::vector<RoadWrite>& road) {
    std::size_t removal = 0;
    while (removal < road.size() && road[removal] != RoadWrite::ListRemoval) ++removal;
    std::vector<int> at = PickOnRoad(road, 3, false, removal + 1);
    for (int i = 1; i <= 3; ++i)
        if (removal + static_cast<std::size_t>(i) < road.size()) at.push_back(static_cast<int>(removal) + 1 + i);
    return at;
}

const CutRow kCutRows[] = {
    {"MemPezziOff", {{0}, {}, false, false}, {}, PickMemPezziOff},
    {"ComposerPiecesOutrunPrint", {{0}, {}, true, true}, JustAfterALabelSend, nullptr, 8},
    {"ListsInTurn", {{0, 1}, {1, 0}, true, false}, {}, PickListsInTurn},
};

class PowerCutRowTest : public PowerCutFixture, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Rows, PowerCutRowTest, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return kCutRows[i.param].name; });

TEST_P(PowerCutRowTest, EachCutLosesNothingAndRepeatsNothing) {
    const CutRow& row = kCutRows[GetParam()];
    std::vector<int> cuts;
    if (row.pick != nullptr) {
        // The road without a cut (the whole job in one run), then the cuts picked on it.
        ASSERT_FALSE(CutAndRestart(row.run, 0));
        cuts = row.pick(road_);
        ASSERT_FALSE(cuts.empty()) << trace_;
    }
    int made = 0;
    for (int n = 0; row.pick != nullptr ? n < static_cast<int>(cuts.size()) : row.most == 0 || n < row.most; ++n) {
        const int at = row.pick != nullptr ? cuts[static_cast<std::size_t>(n)] : n + 1;
        SCOPED_TRACE("power cut at write " + std::to_string(at) + (row.pick != nullptr ? "" : " of its kind"));
        TearDown();
        SetUp();
        if (!CutAndRestart(row.run, at, row.counts)) break;
        ++made;
        if (HasFatalFailure()) break;
    }
    RecordProperty("cuts", made);
    EXPECT_GT(made, 0);
}

// The job's record holds pieces made of PORTE's TRAVERSO (one of two) when FINESTRE's first bar
// is confirmed: starting TELAIO would make the record forget them. The operator is told first,
// naming the list, the bar and the pieces made: at the confirmation, in a question (OK starts
// TELAIO, Cancel starts nothing and the record keeps TRAVERSO's pieces), or unattended as a
// line of the output, and the run goes on.
struct ForgetRow {
    const char* name;
    bool attended;
    int answer;      // the operator's answer to the question
    int told;        // questions asked
    int starts;      // programs started
    bool recordKept; // the record still holds TRAVERSO's piece
};

const ForgetRow kForgetRows[] = {
    {"attendedOk", true, IDOK, 1, 2, false},
    {"attendedCancel", true, IDCANCEL, 1, 0, true},
    {"unattended", false, 0, 0, 2, false},
};

class ForgottenBarTest : public OnlineJobRunTest, public ::testing::WithParamInterface<int> {};

INSTANTIATE_TEST_SUITE_P(Answers, ForgottenBarTest, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return kForgetRows[i.param].name; });

TEST_P(ForgottenBarTest, AnotherBarsPiecesMadeAreToldBeforeTheRecordForgetsThem) {
    const ForgetRow& row = kForgetRows[GetParam()];
    SetUpOnlineRun("FINESTRE.lda");
    UseDirectPrinter();
    fs::copy_file(fs::path(BRELON_SOURCE_DIR) / "demo" / "LDA" / "PORTE.lda", lda_ + "PORTE.lda");
    if (row.attended)
        plat::WriteProfileString("TEST", "FLAG_TEST_HIDE_POPUP", "0", (program_ + "CONF/TEST.PAR").c_str());
    ui_->responder = [&](const MessageBoxRequest& b) -> int {
        if (b.text.find(MsgString("M_PROGRESS_FORGOTTEN")) == std::string::npos) return IDOK; // the tool set-up, the end
        if (row.answer == IDCANCEL) QTimer::singleShot(50, [] { if (MainFrame != nullptr) MainFrame->close(); });
        return row.answer;
    };
    std::string porte;
    int32_t traverso = -1;
    testing::internal::CaptureStderr();
    RunTheList([&] {
        // The record as the monitor leaves it when TRAVERSO was stopped after its first piece.
        const std::string config = program_ + "CONF/CONFIG.PAR";
        porte = plat::ReadProfileString("GENERAL", "DIR_LDA", "", config.c_str()) + "PORTE.lda";
        BarList bars(plat::NativePath(porte).c_str());
        for (int i = 0; i < bars.BarCount(); ++i)
            if (std::string(bars.Bar(i)->name) == "TRAVERSO") traverso = bars.Bar(i)->index;
        ASSERT_GT(traverso, 0);
        WriteFile(plat::NativePath(g_barProgressPath), "[STATBAR]\r\nNOMELDA=" + porte + "\r\nIDBARRA=" +
                                                           std::to_string(traverso) +
                                                           "\r\nNOMEBARRA=TRAVERSO\r\nPEZZIFATTI=1\r\n");
    });
    const std::string output = testing::internal::GetCapturedStderr();
    const std::string forgotten = MsgString("M_PROGRESS_FORGOTTEN");
    const std::string named = std::string(MsgString("T_LISTLAV")) + " PORTE, " + MsgString("S_PROGRESS_BAR") +
                              " TRAVERSO, " + MsgString("S_PEZZI_FATTI") + " 1";
    int asked = 0;
    for (const auto& b : ui_->boxes)
        if (b.text.find(forgotten) != std::string::npos) {
            ++asked;
            EXPECT_NE(b.text.find(named), std::string::npos) << b.text;
            EXPECT_EQ(b.buttons, BoxButtons::OkCancel);
        }
    EXPECT_EQ(asked, row.told);
    EXPECT_EQ(CountOf(output, "bar progress forgotten: "), row.attended ? 0u : 1u) << output;
    if (!row.attended) {
        EXPECT_NE(output.find(named), std::string::npos) << output;
    }
    EXPECT_EQ(ProgramStarts(), row.starts);
    const JobRecord record = ReadJobRecord();
    EXPECT_EQ(record.listPath == porte && record.barId == traverso && record.piecesDone == 1, row.recordKept)
        << record.listPath << " " << record.barId << " " << record.piecesDone;
}

} // namespace

namespace {

// The office changes the open list FINESTRE: another list (PORTE) renamed over it, the file
// rewritten in place (one byte of its description), truncated, or removed; (a) after the
// opening, before the confirmation reads the bar's pieces again, or (b) while the first bar
// runs. Nothing is written into or removed from the office's file, no bar is computed from it,
// and the operator is told, naming the list.
struct OfficeChange {
    const char* name;
    void (*apply)(const std::string& lda, const std::string& path);
};

const OfficeChange kOfficeChanges[] = {
    {"renamedOver",
     [](const std::string& lda, const std::string& path) {
         fs::copy_file(fs::path(BRELON_SOURCE_DIR) / "demo" / "LDA" / "PORTE.lda", lda + "PORTE.new");
         fs::rename(lda + "PORTE.new", path);
     }},
    {"rewrittenInPlace",
     [](const std::string&, const std::string& path) {
         std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(10);
         f.put('#');
     }},
    {"truncated", [](const std::string&, const std::string& path) { fs::resize_file(path, 200); }},
    {"removed", [](const std::string&, const std::string& path) { fs::remove(path); }},
};

// The change at the first read of the job's record once the list is open: the confirmation
// reads the bar's progress before it reads the bar's pieces from the list again.
struct ListReadHook {
    std::function<void()> atRead;
    bool done = false;
};
ListReadHook* g_listRead = nullptr;

int ListReadHookFn(const char* nativePath, plat::FileOp op) {
    if (g_listRead == nullptr || g_listRead->done || op != plat::FileOp::Read) return 0;
    if (!EndsWithNoCase(nativePath, "/STATBAR.TXT") || g_pBarList == nullptr || !g_pBarList->IsLoaded()) return 0;
    g_listRead->done = true;
    g_listRead->atRead();
    return 0;
}

class OfficeChangeOnlineTest : public OnlineJobRunTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    void TearDown() override {
        plat::SetFileFaultForTests(nullptr);
        g_listRead = nullptr;
        OnlineJobRunTest::TearDown();
    }
};

INSTANTIATE_TEST_SUITE_P(ChangesAndMoments, OfficeChangeOnlineTest,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<int, bool>>& i) {
                             return std::string(kOfficeChanges[std::get<0>(i.param)].name) +
                                    (std::get<1>(i.param) ? "_whileTheBarRuns" : "_beforeTheConfirmation");
                         });

TEST_P(OfficeChangeOnlineTest, NothingIsWrittenRemovedOrComputedAndTheOperatorIsTold) {
    const OfficeChange& change = kOfficeChanges[std::get<0>(GetParam())];
    const bool whileRunning = std::get<1>(GetParam());
    SetUpOnlineRun("FINESTRE.lda");
    UseDirectPrinter();
    WriteConfig("GENERAL", "CHANGE_RIP", "1");
    // Before the first bar the unattended run's refusal is a box too (later the list's write
    // refused tells it, and the boxes of the tool set-up stay hidden).
    if (!whileRunning)
        plat::WriteProfileString("TEST", "FLAG_TEST_HIDE_POPUP", "0", (program_ + "CONF/TEST.PAR").c_str());
    const std::string path = lda_ + "FINESTRE.lda";
    bool changed = false;
    std::string office; // the office's file as the change left it ("" when removed)
    int startsAtChange = 0;
    auto applyChange = [&] {
        change.apply(lda_, path);
        changed = true;
        startsAtChange = ProgramStarts();
        office = fs::exists(path) ? ReadFile(path) : std::string();
    };
    ListReadHook read{applyChange};
    QTimer office_hand;
    QObject::connect(&office_hand, &QTimer::timeout, [&] {
        if (changed || MainFrame == nullptr) return;
        auto* monitor = qobject_cast<CExecDialog*>(MainFrame->execDialog.data());
        if (monitor != nullptr && monitor->EndResult() == 0 && monitor->PiecesCounted() >= 1) applyChange();
    });
    RunTheList([&] {
        if (whileRunning) {
            office_hand.start(2);
        } else {
            // A record of another list: read as no progress before the bar's pieces are read.
            WriteProgressRecord("FINESTRE.lda", "TELAIO", 2, true);
            g_listRead = &read;
            plat::SetFileFaultForTests(ListReadHookFn);
        }
    });
    office_hand.stop();
    plat::SetFileFaultForTests(nullptr);
    ASSERT_TRUE(changed) << "the office's change never came";
    EXPECT_TRUE(ended_) << "the run did not end";
    // Nothing written into or removed from the office's file.
    EXPECT_EQ(fs::exists(path), !office.empty());
    if (!office.empty()) {
        EXPECT_EQ(ReadFile(path), office) << "the office's file was written";
    }
    // No bar computed from the changed list: only the program already running ran on.
    EXPECT_EQ(ProgramStarts(), whileRunning ? 1 : 0);
    EXPECT_EQ(startsAtChange, whileRunning ? 1 : 0);
    // The operator told, naming the list.
    int told = 0;
    for (const auto& b : ui_->boxes)
        if (b.text.find(MsgError("ERR_LIST_CHANGED")) != std::string::npos && b.text.find("FINESTRE") != std::string::npos)
            ++told;
    std::string boxes;
    for (const auto& b : ui_->boxes) boxes += "\n" + b.title + ": " + b.text;
    EXPECT_GE(told, 1) << boxes;
}

} // namespace
