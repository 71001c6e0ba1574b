// What the controller does while the watch runs, on-line against the simulated controller running
// the part programs the engine wrote for FINESTRE (TELAIO: four pieces, two repetitions; ANTA:
// three pieces) in the automatic test run. One row per controller (or printer) behaviour: a stop
// from the NC mid-bar, a piece counter that slips back unseen, the directly driven printer's port
// stalling or hanging up mid-bar, a controller slow to answer each read. For each row: what the
// controller counted against what the program counted, labelled (or named and owed) and logged;
// every piece made has its supervisor lines, each after the piece's own line; nothing is written
// into the controller's work folder, nor its watch variables cleared, while a program runs; no bar
// is cut more often than ordered; and the run ends.
#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "machine/uvenlib_binding.h"
#include "online_run_fixture.h"

namespace {

// What the row makes the controller or the printer do.
enum class Setup {
    StopFromNc,     // the NC stops the program once its counter reaches `at`
    CounterSlips,   // the counter slips back by one, unseen, as it would reach `at`
    PrinterStalls,  // the direct printer takes no byte from the label of piece `at` until a box told it
    PrinterHangsUp, // the direct printer's line hangs up at the label of piece `at`
    SlowController, // every read takes its time, and the machine runs a second meanwhile
};

struct ControllerRunRow {
    const char* name;
    int variant;
    const char* step; // "1": a repetition a program; "all": every repetition in one program
    Setup setup;
    double at;
    int starts;      // programs the controller started
    int counterSum;  // pieces the controller counted: R590 at the end of each program, added up
    int made;        // pieces made: each counted, labelled (or named) and logged once
    std::vector<const char*> boxes; // keys of the boxes the row must show (others: none but these)
};

// FINESTRE orders 11 pieces (TELAIO 2 x 4, ANTA 3) and 3 offcut labels (one per bar cut).
constexpr int kOrdered = 11;
constexpr int kOffcuts = 3;

const std::vector<ControllerRunRow>& Rows() {
    static const std::vector<ControllerRunRow> rows = {
        // TELAIO stopped at its third piece, resumed at it, then its second repetition, ANTA.
        {"StopFromNcStep1", 1, "1", Setup::StopFromNc, 2.0, 4, 11, 11, {"M_STOP_FROM_NC"}},
        // TELAIO stopped in its second repetition, resumed at its second piece, then ANTA.
        {"StopFromNcAllVariant0", 0, "all", Setup::StopFromNc, 5.0, 3, 11, 11, {"M_STOP_FROM_NC"}},
        {"StopFromNcAllVariant1", 1, "all", Setup::StopFromNc, 5.0, 3, 11, 11, {"M_STOP_FROM_NC"}},
        {"StopFromNcAllVariant2", 2, "all", Setup::StopFromNc, 5.0, 3, 11, 11, {"M_STOP_FROM_NC"}},
        // TELAIO's program ends with R590 = 7 for its 8 pieces.
        {"CounterSlipsBackOnce", 1, "all", Setup::CounterSlips, 3.0, 2, 10, 11, {"ERR_PIECE_COUNT_AT_END"}},
        // Labels not taken are named at once, and again at ANTA's start.
        {"DirectPrinterStalls", 1, "all", Setup::PrinterStalls, 2.0, 2, 11, 11,
         {"ERR_LABEL_NOT_PRINTED", "ERR_LABELS_OWED"}},
        // Labels not taken are named at once and stay owed; ANTA does not start without its printer.
        {"DirectPrinterHangsUp", 1, "all", Setup::PrinterHangsUp, 2.0, 1, 8, 8, {"ERR_LABEL_NOT_PRINTED"}},
        {"SlowController", 1, "all", Setup::SlowController, 0.0, 2, 11, 11, {}},
    };
    return rows;
}

// The directly driven printer on a pseudo-terminal whose peer the test plays: it takes every
// byte, until it stalls (takes none: its side of the line is full) or hangs up.
class LinePrinter {
public:
    LinePrinter() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        termios t{};
        ::tcgetattr(slave_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave_, TCSANOW, &t);
        ::fcntl(slave_, F_SETFL, ::fcntl(slave_, F_GETFL) | O_NONBLOCK);
        path_ = name;
        thread_ = std::thread([this] { Drain(); });
    }
    ~LinePrinter() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    LinePrinter(const LinePrinter&) = delete;
    LinePrinter& operator=(const LinePrinter&) = delete;

    const std::string& Path() const { return path_; }
    // The printer stops taking bytes: its side of the line fills up (with bytes that are no
    // label: no form end among them) until the port can queue nothing more.
    void Stall() {
        paused_ = true;
        while (!idle_) std::this_thread::yield();
        // The line's buffers drain into the peer's side in the background: filled until it
        // has taken nothing for a while.
        const std::string filler(256, 'x');
        for (int quiet = 0; quiet < 5;) {
            if (::write(slave_, filler.data(), filler.size()) > 0) {
                quiet = 0;
            } else {
                ++quiet;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    void Resume() { paused_ = false; }
    void HangUp() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(master_);
        master_ = -1;
    }
    std::string Received() {
        std::lock_guard<std::mutex> lock(mutex_);
        return received_;
    }

private:
    void Drain() {
        while (!stop_) {
            if (paused_) {
                idle_ = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            idle_ = false;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN) || paused_) continue;
            char buf[4096];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> lock(mutex_);
            received_.append(buf, static_cast<std::size_t>(n));
        }
    }

    int master_ = -1, slave_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false}, paused_{false}, idle_{false};
    std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// The program's writes of R variables, seen by the test just before the controller takes them.
UVEN_PFN_SetDatiCncEx s_controllerWrite = nullptr;
std::function<void(int32_t first, int16_t count, const float* values)> s_beforeWrite;

int16_t WriteSeenByTheTest(int16_t kind, int32_t number, int16_t count, const float* values) {
    if (kind == UVEN_KIND_R && s_beforeWrite) s_beforeWrite(number, count, values);
    return s_controllerWrite(kind, number, count, values);
}

class ControllerRunsWatchTest : public OnlineJobRunTest, public ::testing::WithParamInterface<int> {
protected:
    const ControllerRunRow& Row() const { return Rows()[static_cast<std::size_t>(GetParam())]; }

    void TearDown() override {
        s_beforeWrite = nullptr;
        if (s_controllerWrite != nullptr) g_uvenlib.SetDatiCncEx = s_controllerWrite;
        s_controllerWrite = nullptr;
        OnlineJobRunTest::TearDown();
        line_.reset();
    }

    CExecDialog* Monitor() {
        return MainFrame != nullptr ? qobject_cast<CExecDialog*>(MainFrame->execDialog.data()) : nullptr;
    }
    bool Running() { return Sim().SimProgramState() == SIM_RUN_RUNNING; }
    std::string WorkFolder() { return drives_ + "/C/UVEN/LAV/LAV/"; }
    std::string WorkFiles() { return ReadFile(WorkFolder() + "FILLAV.TAB") + "\n--\n" + ReadFile(WorkFolder() + "ISONV"); }

    void SetUpRow() {
        SetUpOnlineRun("FINESTRE.lda", Row().variant);
        WriteConfig("GENERAL", "STEP_RIP", std::string(Row().step) == "1" ? "0" : "2");
        if (Row().setup == Setup::PrinterStalls || Row().setup == Setup::PrinterHangsUp) {
            line_ = std::make_unique<LinePrinter>();
            ASSERT_FALSE(line_->Path().empty());
            plat::SetComDevice(4, line_->Path());
            const std::string param = program_ + "CONF/PARAM.PAR";
            plat::WriteProfileString("PARAM", "CONF_FILE_OTT", "0", param.c_str());
            plat::WriteProfileString("PARAM", "PORT_PC_PRINT", "4", param.c_str());
        }
    }

    // The machine between two looks of the test: the running program moves on by itself,
    // whatever the monitor does (the slow controller's moves on with its reads).
    void MachineStep() {
        const bool running = Running();
        CheckWorkFolder(running);
        if (Row().setup == Setup::SlowController) return;
        for (int i = 0; i < 4 && Running(); ++i) {
            Sim().SimStepProgram(1);
            if (Row().setup == Setup::StopFromNc && !acted_ && Sim().SimGetR(590) >= Row().at) {
                acted_ = true;
                Sim().SimStopFromNc();
            }
        }
        CExecDialog* monitor = Monitor();
        if (line_ && monitor != nullptr && monitor->EndResult() == 0) {
            // The label of piece `at` is queued: the printer goes wrong before it is sent.
            if (!acted_ && monitor->PiecesCounted() >= Row().at && app::g_labelPending != 0) {
                acted_ = true;
                boxesAtStall_ = ui_->boxes.size();
                if (Row().setup == Setup::PrinterStalls) line_->Stall();
                else line_->HangUp();
            }
        }
        // The stalled printer takes bytes again once the operator was told of a label it did
        // not take.
        if (Row().setup == Setup::PrinterStalls && acted_ && !resumed_ && ui_->boxes.size() > boxesAtStall_) {
            resumed_ = true;
            line_->Resume();
        }
    }

    // While a program runs, its part program and "FILLAV.TAB" stay as they were at its start.
    void CheckWorkFolder(bool running) {
        if (!running) {
            runningFiles_.clear();
            return;
        }
        const std::string now = WorkFiles();
        if (runningFiles_.empty()) runningFiles_ = now;
        else if (now != runningFiles_) workFolderWrittenWhileRunning_ = true;
    }

    void Run() {
        ASSERT_EQ(Start(), CVelmoApp::kStarted);
        ASSERT_EQ(g_machineConnected, 1);
        Sim().SimSetAutoAdvance(0);
        Sim().SimSetDrivesRoot(drives_.c_str());
        Sim().SimClearLogs();
        if (Row().setup == Setup::CounterSlips) {
            ASSERT_EQ(Sim().SimSetBackOnce(590, Row().at), 0);
        }
        if (Row().setup == Setup::SlowController) {
            // Each read takes 2 ms here and a second of the machine's time: the status polls of a
            // start take longer than TELAIO's whole program.
            Sim().SimSetReadDelay(2, 1000);
        }
        // Before the program clears the piece counter for a start, what the last program
        // counted is taken; a watch variable cleared while a program runs is noted.
        s_controllerWrite = g_uvenlib.SetDatiCncEx;
        g_uvenlib.SetDatiCncEx = &WriteSeenByTheTest;
        s_beforeWrite = [this](int32_t first, int16_t count, const float* values) {
            for (int i = 0; i < count; ++i) {
                const int r = first + i;
                if ((r == 599 || r == 590 || r == 485) && values[i] == 0.0f && Running()) clearedWhileRunning_ = true;
                if (r == 590 && values[i] == 0.0f) counterSum_ += static_cast<int>(Sim().SimGetR(590));
            }
        };
        QTimer machine;
        QObject::connect(&machine, &QTimer::timeout, [this] { MachineStep(); });
        machine.start(5);
        ended_ = RunUntilClosed(60000);
        counterSum_ += static_cast<int>(Sim().SimGetR(590));
        Sim().SimSetReadDelay(0, 0);
    }

    std::unique_ptr<LinePrinter> line_;
    bool acted_ = false, resumed_ = false;
    std::size_t boxesAtStall_ = 0;
    int counterSum_ = 0;
    std::string runningFiles_;
    bool workFolderWrittenWhileRunning_ = false;
    bool clearedWhileRunning_ = false;
};

INSTANTIATE_TEST_SUITE_P(Rows, ControllerRunsWatchTest, ::testing::Range(0, static_cast<int>(Rows().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return Rows()[static_cast<std::size_t>(i.param)].name;
                         });

// The names listed after a box's text, split at ", ".
std::vector<std::string> NamesAfter(const std::string& text, const std::string& lead) {
    std::vector<std::string> names;
    const std::string list = text.substr(lead.size() + 1) + ", ";
    for (std::size_t from = 0, comma; (comma = list.find(", ", from)) != std::string::npos; from = comma + 2)
        names.push_back(list.substr(from, comma - from));
    return names;
}

TEST_P(ControllerRunsWatchTest, EveryPieceMadeIsCountedLabelledAndLoggedAndTheRunEnds) {
    SetUpRow();
    testing::internal::CaptureStderr();
    Run();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended_) << "the run did not end\n" << err;

    // The boxes: those of the row, each at least once, and no other.
    std::map<std::string, int> shown;
    std::vector<std::string> namedAtOnce, namedAtStart;
    for (const auto& b : ui_->boxes) {
        bool known = false;
        for (const char* key : Row().boxes) {
            if (b.text.rfind(Looked(key), 0) != 0) continue;
            known = true;
            ++shown[key];
            if (std::string(key) == "ERR_LABEL_NOT_PRINTED") {
                for (const std::string& n : NamesAfter(b.text, Looked(key))) namedAtOnce.push_back(n);
            } else if (std::string(key) == "ERR_LABELS_OWED") {
                namedAtStart = NamesAfter(b.text, Looked(key));
            }
        }
        if (!known) ADD_FAILURE() << "box " << b.title << ": " << b.text;
    }
    for (const char* key : Row().boxes) EXPECT_GE(shown[key], 1) << key;

    // The controller's count against the program's: starts, pieces counted by the controller,
    // pieces the program counted, labelled and logged.
    EXPECT_EQ(ProgramStarts(), Row().starts);
    EXPECT_EQ(counterSum_, Row().counterSum) << "R590 at each program's end, added up";
    EXPECT_LE(counterSum_, kOrdered + 1) << "no bar cut more often than ordered";
    EXPECT_FALSE(workFolderWrittenWhileRunning_) << "the work folder written while a program ran";
    EXPECT_FALSE(clearedWhileRunning_) << "a watch variable cleared while a program ran";
    EXPECT_NE(Sim().SimProgramState(), SIM_RUN_RUNNING) << "nothing left running unwatched";

    const int offcuts = Row().made == kOrdered ? kOffcuts : 2; // TELAIO alone leaves two
    if (line_) {
        // Every label the printer did not take is named at once, and owed until the next start
        // names it again (or the record still holds it).
        const int forms = static_cast<int>(Count(line_->Received(), "\x0E"));
        EXPECT_GE(namedAtOnce.size(), 1u);
        EXPECT_EQ(forms + static_cast<int>(namedAtOnce.size()), Row().made + offcuts)
            << "a label per piece and offcut, printed or named";
        std::string owed;
        for (const std::string& n : namedAtOnce) owed += (owed.empty() ? "" : ", ") + n;
        if (Row().starts == 2) {
            EXPECT_EQ(namedAtStart, namedAtOnce) << "named again at the next start";
        } else {
            EXPECT_EQ(ReadJobRecord().owedLabels, owed) << "owed in the job's record";
        }
    } else {
        EXPECT_EQ(Count(printer_->Received(), "^BC"), static_cast<std::size_t>(Row().made)) << "a label per piece";
    }
    if (Row().setup == Setup::CounterSlips) {
        ASSERT_EQ(shown["ERR_PIECE_COUNT_AT_END"], 1);
        EXPECT_NE(ui_->boxes.front().text.find("R590 = 7 (8)"), std::string::npos) << ui_->boxes.front().text;
    }

    app_->ExitInstance();
    const std::string events = EventLog();
    EXPECT_EQ(Count(events, ";END-PIECE;FINESTRE;"), static_cast<std::size_t>(Row().made)) << events;
    EXPECT_EQ(Count(events, ";MULTI;"), static_cast<std::size_t>(Row().made)) << events;
    EXPECT_EQ(PieceLineTotal(events, "FINESTRE"), Row().made) << "the bar lines add up to the pieces made\n" << events;
    // A bar's lines come after its pieces: at every MULTI line, the piece it names has been
    // logged made at least as often as it has been summed up.
    std::map<std::string, int> made, summed;
    for (std::size_t from = 0, eol; (eol = events.find('\n', from)) != std::string::npos; from = eol + 1) {
        const std::string line = events.substr(from, eol - from);
        for (const char* tag : {";END-PIECE;FINESTRE;", ";MULTI;"}) {
            const std::size_t at = line.find(tag);
            if (at == std::string::npos) continue;
            const std::size_t start = at + std::strlen(tag);
            const std::string name = line.substr(start, line.find(';', start) - start);
            if (tag[1] == 'E') ++made[name];
            else EXPECT_LE(++summed[name], made[name]) << "a bar line before its piece: " << name << "\n" << events;
        }
    }
    EXPECT_EQ(Count(events, ";JOB-OFF;"), 1u) << "the list closed once, at its end";
}

} // namespace
