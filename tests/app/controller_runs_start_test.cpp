// Programs the controller runs while the PC may believe nothing runs, on-line against the
// simulated controller running the part programs the engine wrote for FINESTRE (TELAIO: four
// pieces, two repetitions in one program; ANTA: three pieces) in the automatic test run. The
// machine cuts on by itself whatever the monitor does. Each row is one behaviour of the
// controller around a start: a start it takes late, a stop from the NC followed by START at the
// controller. For each: the pieces the controller cut by its own counter against those counted,
// labelled and logged; no bar cut more often than ordered besides the one piece in flight;
// nothing written into the controller's work folder or its watch variables while a program
// runs; the run ends.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/conf_bar_dialog.h"
#include "app/exec_dialog.h"
#include "app/label_job.h"
#include "app/main_frame.h"
#include "label_test_util.h"
#include "machine/globals.h"
#include "machine/settings_support.h"
#include "online_fixture.h"
#include "platform/paths.h"

namespace {

constexpr int kCmdTimerMs = 300;    // GENERAL CMD_TIMER of these runs
constexpr int kHeldMs = 3 * kCmdTimerMs; // how long a held start stays "running"
constexpr int kHoldLimitMs = 15000;
const auto Count = CountOf;

// What the controller does around a start.
enum class Behaviour {
    StartHeldRuns,        // takes the start, runs its program at once, the command "running" past CMD_TIMER
    StartHeldRunsLater,   // takes the start, "running" past CMD_TIMER, runs the program only then
    StartHeldNeverRuns,   // takes the start, "running" past CMD_TIMER, never runs the program
    StopThenStartInBox,   // a stop from the NC after two pieces, START at the controller, the stop box open
    StopThenRestartInBox, // the same, START running the program again from its first block
    StopThenStartAfterBox, // the same, START pressed once the stop box was closed and the run ended
    EmergencyThenStart,    // an emergency after two pieces, released, then START at the controller
    EmergencyThenRestart,  // the same, START running the program from its first block (as after a reset)
};

struct ControllerRow {
    const char* name;
    Behaviour behaviour;
    int starts;  // program starts the controller accepted
    int counted; // pieces counted, labelled and logged, each once
    int cutMin, cutMax; // pieces the controller cut by its own counter (the most: ordered plus one in flight)
    std::vector<std::string> boxes; // keys the boxes begin with, in order
    std::vector<std::string> told;  // keys whose texts the unattended run's output holds
    bool leftRunning;               // a program the operator started at the controller still runs
};

const std::vector<ControllerRow>& Rows() {
    static const std::vector<ControllerRow> rows = {
        {"StartHeldRuns", Behaviour::StartHeldRuns, 2, 11, 11, 11, {}, {}, false},
        {"StartHeldRunsLater", Behaviour::StartHeldRunsLater, 2, 11, 11, 11, {}, {"M_START_LATE_UNKNOWN"},
         false},
        // TELAIO never ran: it is refused once that is known, and kept in the list; ANTA runs, then
        // the run's next passes over the list run TELAIO.
        {"StartHeldNeverRuns", Behaviour::StartHeldNeverRuns, 4, 11, 11, 11, {},
         {"M_START_LATE_UNKNOWN", "M_START_NOT_TAKEN"}, false},
        {"StopThenStartInBox", Behaviour::StopThenStartInBox, 2, 11, 11, 11, {"M_STOP_FROM_NC"}, {}, false},
        // Run again from its first block the program clears its counter: the watch stops it; TELAIO
        // resumes at its third piece, then its second repetition, then ANTA.
        {"StopThenRestartInBox", Behaviour::StopThenRestartInBox, 4, 11, 11, 12,
         {"M_STOP_FROM_NC", "ERR_PIECE_COUNTER_BACK"}, {}, false},
        // Nobody watches it: the next confirmations refuse, naming it, and write nothing under it.
        {"StopThenStartAfterBox", Behaviour::StopThenStartAfterBox, 1, 2, 2, 2, {"M_STOP_FROM_NC"},
         {"ERR_CNC_RUNS_PROGRAM", "M_RESTART_NOT_WATCHED"}, true},
        // The monitor stays open through an emergency (its status asks for START) and counts on.
        {"EmergencyThenStart", Behaviour::EmergencyThenStart, 2, 11, 11, 11, {}, {}, false},
        {"EmergencyThenRestart", Behaviour::EmergencyThenRestart, 4, 11, 11, 12, {"ERR_PIECE_COUNTER_BACK"}, {},
         false},
    };
    return rows;
}

class ControllerRunsStartTest : public OnlineRunFixture, public ::testing::WithParamInterface<int> {
protected:
    const ControllerRow& Row() const { return Rows()[static_cast<std::size_t>(GetParam())]; }
    Behaviour Is() const { return Row().behaviour; }

    CExecDialog* Monitor() {
        return MainFrame != nullptr ? qobject_cast<CExecDialog*>(MainFrame->execDialog.data()) : nullptr;
    }
    bool Running() { return Sim().SimProgramState() == SIM_RUN_RUNNING; }

    void HoldUntil(const std::function<bool()>& done, int atLeastMs = 0) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kHoldLimitMs && (t.elapsed() < atLeastMs || !done()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // One block of the running program; what its counter gained is a piece the machine cut.
    void StepBlock() {
        const double before = Sim().SimGetR(590);
        Sim().SimStepProgram(1);
        const double after = Sim().SimGetR(590);
        if (after > before) cut_ += static_cast<int>(after - before);
    }

    bool HeldStart() const {
        return Is() == Behaviour::StartHeldRuns || Is() == Behaviour::StartHeldRunsLater ||
               Is() == Behaviour::StartHeldNeverRuns;
    }

    // The machine: the held start released once it ran well past CMD_TIMER; the running program
    // moves on a few blocks at a time whatever the monitor does (a program nobody watches after
    // its stop stands, so that the list's end is reached while it still runs).
    void MachineStep() {
        if (HeldStart() && !released_) {
            if (!heldClock_.isValid() && AcceptedStarts() > 0) heldClock_.start();
            // Released past kHeldMs, or once a monitor watches the program it runs.
            if (heldClock_.isValid() && (heldClock_.elapsed() > kHeldMs || Monitor() != nullptr)) {
                released_ = true;
                Sim().SimSetCommandResponse(SIM_CMD_NORMAL, 0);
            }
        }
        if (Is() == Behaviour::StopThenStartAfterBox && restarted_ &&
            (Monitor() == nullptr || Monitor()->EndResult() != 0))
            return;
        const bool emergency =
            Is() == Behaviour::EmergencyThenStart || Is() == Behaviour::EmergencyThenRestart;
        if (emergency && stopped_ && !restarted_ && stopClock_.elapsed() > kHeldMs) {
            Sim().SimEmergency(0);
            restarted_ = Sim().SimStartAtController(Is() == Behaviour::EmergencyThenRestart ? 1 : 0) == 0;
        }
        for (int i = 0; i < 4 && Running(); ++i) {
            StepBlock();
            if (!stopped_ && emergency && Sim().SimGetR(590) == 2.0) {
                stopped_ = true;
                stopClock_.start();
                Sim().SimEmergency(1);
                return;
            }
            if (!stopped_ && (Is() == Behaviour::StopThenStartInBox || Is() == Behaviour::StopThenRestartInBox ||
                              Is() == Behaviour::StopThenStartAfterBox) &&
                Sim().SimGetR(590) == 2.0) {
                stopped_ = true;
                Sim().SimStopFromNc();
                return;
            }
        }
    }

    int AcceptedStarts() { return ProgramStarts(); }

    int Answer(const MessageBoxRequest& box) {
        if (box.text != Looked("M_STOP_FROM_NC")) return IDOK;
        if (Is() == Behaviour::StopThenStartAfterBox) {
            // Closed at once; START is pressed just after, before the next confirmation.
            QMetaObject::invokeMethod(
                qApp, [this] { restarted_ = Sim().SimStartAtController(0) == 0; }, Qt::QueuedConnection);
            return IDOK;
        }
        // START at the controller while the operator reads the stop: held open until the program
        // stands again (its end, or the watch's stop).
        restarted_ = Sim().SimStartAtController(Is() == Behaviour::StopThenRestartInBox ? 1 : 0) == 0;
        HoldUntil([&] { return !Running(); }, 100);
        HoldUntil([&] {
            CExecDialog* m = Monitor();
            return m == nullptr || m->EndResult() != 0 || m->PiecesCounted() >= Sim().SimGetR(590);
        });
        return IDOK;
    }

    void Run() {
        WriteConfig("GENERAL", "CMD_TIMER", std::to_string(kCmdTimerMs).c_str());
        ASSERT_EQ(Start(), CVelmoApp::kStarted);
        ASSERT_EQ(g_machineConnected, 1);
        ui_->responder = [this](const MessageBoxRequest& box) { return Answer(box); };
        Sim().SimSetAutoAdvance(0);
        Sim().SimSetDrivesRoot(drives_.c_str());
        Sim().SimClearLogs();
        const std::map<Behaviour, int> held = {{Behaviour::StartHeldRuns, SIM_HOLD_RUN_AT_ONCE},
                                               {Behaviour::StartHeldRunsLater, SIM_HOLD_RUN_AT_RELEASE},
                                               {Behaviour::StartHeldNeverRuns, SIM_HOLD_NEVER_RUN}};
        if (held.count(Is()) != 0) Sim().SimSetCommandResponse(SIM_CMD_HOLD_START, held.at(Is()));
        QTimer machine;
        QObject::connect(&machine, &QTimer::timeout, [this] { MachineStep(); });
        machine.start(5);
        ended_ = RunUntilClosed(60000);
        ui_->responder = nullptr;
    }

    int cut_ = 0;
    bool released_ = false, stopped_ = false, restarted_ = false;
    QElapsedTimer heldClock_, stopClock_;
};

INSTANTIATE_TEST_SUITE_P(Rows, ControllerRunsStartTest, ::testing::Range(0, static_cast<int>(Rows().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return Rows()[static_cast<std::size_t>(i.param)].name;
                         });

TEST_P(ControllerRunsStartTest, WhatTheControllerCutIsCountedOrToldAndNothingIsWrittenUnderIt) {
    SetUpOnlineRun("FINESTRE.lda");
    testing::internal::CaptureStderr();
    Run();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended_) << "the run did not end\n" << ControllerTrace() << "\n" << err;

    // Nothing changed under a running program: its start files, its code, its piece counter.
    int files = 0, watch = 0;
    Sim().SimWritesWhileRunning(&files, &watch);
    EXPECT_EQ(files, 0) << "the work folder written while the controller ran\n" << err;
    EXPECT_EQ(watch, 0) << "R599 or R590 written while the controller ran\n" << err;

    std::vector<std::string> shown;
    for (const auto& b : ui_->boxes) shown.push_back(b.text);
    ASSERT_EQ(shown.size(), Row().boxes.size()) << ::testing::PrintToString(shown) << "\n" << err;
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i].rfind(Looked(Row().boxes[i]), 0), 0u) << shown[i];
    for (const std::string& key : Row().told)
        EXPECT_NE(err.find(Looked(key)), std::string::npos) << key << "\n" << err;
    if (Row().told.empty()) {
        EXPECT_EQ(err.find(Looked("ERR_TIMEOUT_CMD")), std::string::npos) << err;
    }

    EXPECT_EQ(ProgramStarts(), Row().starts) << "no bar started again while it ran\n" << ControllerTrace();
    EXPECT_GE(cut_, Row().cutMin) << "pieces the controller cut";
    EXPECT_LE(cut_, Row().cutMax) << "no bar cut more often than ordered, besides the piece in flight";
    EXPECT_EQ(Running(), Row().leftRunning);
    EXPECT_EQ(Count(printer_->Received(), "^BC"), static_cast<std::size_t>(Row().counted))
        << "a label per piece";

    app_->ExitInstance();
    const std::string events = EventLog();
    EXPECT_EQ(Count(events, ";END-PIECE;FINESTRE;"), static_cast<std::size_t>(Row().counted)) << events;
    if (Row().counted == 11) {
        // Each piece under its own name: TELAIO's four twice, ANTA's three once.
        const std::map<std::string, std::size_t> names = {{"TRAV SUP", 2}, {"TRAV INF", 2}, {"MONT SX", 2},
                                                          {"MONT DX", 2},  {"ANTA SUP", 1}, {"ANTA LAT", 1},
                                                          {"ANTA INF", 1}};
        for (const auto& [name, n] : names)
            EXPECT_EQ(Count(events, ";END-PIECE;FINESTRE;" + name + ";"), n) << name;
    }
}

} // namespace
