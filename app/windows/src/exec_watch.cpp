// The execution monitor's watch (CExecDialog, see exec_dialog.h): each tick's reading of the
// controller, the stop from the NC and its notice, the pieces counted and logged, the end of a
// program and the bar's owed labels and supervisor lines.
#include "app/exec_dialog.h"

#include <algorithm>
#include <cstring>

#include "app/exec_files.h"
#include "app/main_frame.h"
#include "machine/bar_progress.h"
#include "machine/cnc_state.h"
#include "machine/globals.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "exec_dialog_internal.h"

using namespace exec_dialog;

void CExecDialog::WatchTick() {
    CStatoCnc* cnc = g_pCncState;
    MachineSettings* s = g_pSettings;
    BarComputation* bc = List();
    if (cnc == nullptr || s == nullptr || bc == nullptr || m_bar == nullptr) {
        EndJob(2);
        return;
    }

    // 1. Office mode: one simulated piece per tick.
    if (g_machineConnected == 0) {
        if (m_labelState.allRepetitionsDone == 0 && m_abortRequested == 0) {
            if (app::g_labelPrintOn != 0) {
                KillTimer(kWatchTimer);
                app::JobNotice(MsgString("M_PRESS2PRINT"));
            }
            UpdateJobStatus();
            if (app::g_labelPrintOn != 0 && m_endResult == 0) StartCncTimer();
        } else if (app::g_labelPending == 0) {
            EndJob(1);
        }
        return;
    }

    // 2. Pieces counted by the controller since the last tick.
    if (!CountNewPieces()) return;

    // 3. Stop now: once the last label is out, log the partial bar and end.
    if (m_abortRequested != 0) {
        if (app::g_labelPending != 0) return;
        LogStoppedBar();
        EndJob(2);
        return;
    }

    // 4. The program runs, or has run: the confirmation cleared R599 before the start and the
    //    program sets its code first, so a code there means the controller took this start
    //    even when its run began (or ended) before the watch saw it run.
    const int code = m_phase < 2 ? plat::TruncToInt32(cnc->ReadRVar(599)) : 0;
    if (m_phase == 0 && (cnc->GetR452() != 0 || code > 0)) m_phase = 1;

    // 5. The program's code, once it is set. The confirmation also cleared the piece counter
    //    before the start, so whatever R590 says from here on was counted by this program.
    if (m_phase == 1 && code > 0) {
        m_phase = 2;
        if (code != IsoCodeOf(bc)) {
            EndJob(2);
            ShowBox("T_ATTENZIONE", MsgError("ERR_ISOCODE"), BoxButtons::Ok, BoxIcon::Warning);
            return;
        }
        if (m_barRecorded == 0) s->SetLastLoadedBar("", "", "", 0, 0, 0);
        // What the program cut before the watch saw its code (a slow controller, a late start)
        // is counted now, before anything of the bar is logged.
        if (!CountNewPieces()) return;
    }

    // 5b. The program reached its end (not stopped: no stop from the NC): every piece it was
    //     written for is counted before its bar's lines are logged, whatever its counter says.
    if (m_phase == 2 && m_labelState.allRepetitionsDone == 0 && m_stopAtBarEnd == 0 && !m_readingBad &&
        !m_stoppedFromNc && cnc->GetR452() == 0 && cnc->GetStateBit100() != 0 && cnc->GetR455() == 0)
        CountPiecesAtProgramEnd();
    if (m_endResult != 0) return;

    // 6. The bar time arrived: show it and log the bar.
    LogArrivedBarTime();

    // 7. Stop requested by the controller. The watch goes on while the operator reads the
    //    notice: the program started again at the controller meanwhile (START) is this bar's
    //    and is counted on; the run ends as stopped when the notice is closed with the program
    //    standing (OnStopNoticeClosed).
    if (cnc->GetR455() != 0) {
        // The pieces the controller counted up to its stop are this bar's.
        if (!CountNewPieces()) return;
        SetStatusText("", kRed);
        cnc->ClearR455();
        cnc->SetR470R472(0);
        if (MainFrame != nullptr) MainFrame->showMaximized();
        m_stoppedFromNc = true;
        ++m_stopNoticesOpen;
        ShowBox("T_ATTENZIONE", MsgString("M_STOP_FROM_NC"), BoxButtons::Ok, BoxIcon::Warning);
        if (QWidget* b = Control(kIdStop)) b->setEnabled(false);
        return;
    }
    if (m_stoppedFromNc && cnc->GetR452() != 0) ResumeAfterStopFromNc();

    // 8. Program state.
    if (cnc->GetR452() == 0) {
        if (m_phase == 2 && (m_labelState.allRepetitionsDone != 0 || m_stopAtBarEnd != 0) &&
            cnc->GetStateBit100() != 0) {
            if (app::g_labelPending == 0) {
                // The time the controller gave as the program ended is this bar's: it is taken
                // now, not by the next bar's monitor.
                FetchBarTime();
                LogArrivedBarTime();
                EndJob(m_stopAtBarEnd != 0 ? 2 : 1);
            }
            return;
        }
        if (cnc->GetStateField101() != 0 || cnc->GetStateField98() == 0) m_autoStart = 0;
        SetStatusFromMachine(m_autoStart == 0);
    } else if (m_phase == 2 && cnc->GetR482() != 0.0f) {
        SetStatusText(MsgString("S_CARICO_MANUALE"), kBlue);
        m_manualLoadingSeen = 1;
    } else {
        SetStatusText("", kRed);
        if (m_manualLoadingSeen != 0 && m_barRecorded == 0) {
            m_barRecorded = 1;
            RecordLoadedBar();
        }
    }

    // 9. A bar unloaded to the store: its line in the unloading list.
    if (m_phase == 2 && cnc->ReadRVar(593) != 0.0f) {
        cnc->WriteRVar(593, 0.0f);
        const char* config = PathSlot(PathTable::kConfigPar);
        if (plat::GetProfileInt("UNLOADING", "ENABLE", 0, config) != 0 && s->options.MAGAZZINO_CARICO != 0) {
            const std::string dir = app::UnloadingDirectory(config, PathSlot(PathTable::kProgramDir));
            app::AppendUnloadingLine(dir, bc->ListName(), m_bar->code, m_bar->length); // failure is silent
        }
    }
}

void CExecDialog::ResumeAfterStopFromNc() {
    // START pressed at the controller after its stop: the same program of the same bar runs
    // on (its code is checked at every tick), so the run goes on as before the stop.
    m_stoppedFromNc = false;
    if (g_pCncState != nullptr) g_pCncState->SetR470R472(1);
    if (QWidget* b = Control(kIdStop)) b->setEnabled(m_abortRequested == 0);
}

void CExecDialog::OnStopNoticeClosed() {
    if (m_stopNoticesOpen > 0) --m_stopNoticesOpen;
    // A run already ending (the stop-now road, a reading it could not trust) ends on its own.
    if (m_endResult != 0 || !m_stoppedFromNc || m_stopNoticesOpen > 0 || m_abortRequested != 0) return;
    if (g_pCncState != nullptr && g_pCncState->GetR452() != 0) {
        ResumeAfterStopFromNc();
        return;
    }
    // Closed with the program standing: the run ends as stopped, its pieces logged. A START at
    // the controller after this is refused by the next confirmation, which names the running
    // program. A reading it cannot trust ends the run by the stop-now road, which the watch's
    // next tick takes: the watch runs on until then.
    if (!CountNewPieces()) return;
    KillTimer(kWatchTimer);
    LogStoppedBar();
    EndJob(2);
}

bool CExecDialog::CountNewPieces() {
    CStatoCnc* cnc = g_pCncState;
    BarComputation* bc = List();
    // Pieces counted by the controller since the last look; nothing is counted past the last
    // repetition of the run. The counter is counted only while the program's own code stands
    // in R599; a counter below the pieces already taken is no count of this run. A read that
    // fails counts nothing this time.
    if (m_phase == 2 && !m_readingBad) {
        float code = 0.0f;
        if (cnc->ReadRVarChecked(599, code) && plat::TruncToInt32(code) != IsoCodeOf(bc)) {
            EndWatchOnBadReading(std::string(MsgError("ERR_PROGRAM_CODE_CHANGED")) +
                                 plat::StrFormatC(" R599 = %g (%d)", static_cast<double>(code),
                                                  static_cast<int>(IsoCodeOf(bc))));
            return false;
        }
    }
    if (m_phase == 2 && !m_readingBad && m_labelState.allRepetitionsDone == 0) {
        float r = 0.0f;
        if (cnc->ReadRVarChecked(590, r)) {
            if (r < m_piecesCounted) {
                EndWatchOnBadReading(std::string(MsgError("ERR_PIECE_COUNTER_BACK")) +
                                     plat::StrFormatC(" R590 = %g (%d)", static_cast<double>(r),
                                                      static_cast<int>(m_piecesCounted)));
                return false;
            }
            while (m_piecesCounted < r && m_labelState.allRepetitionsDone == 0 && m_endResult == 0) {
                UpdateJobStatus();
                m_piecesCounted += 1.0f;
            }
        }
    }
    return m_endResult == 0;
}

void CExecDialog::CountPiecesAtProgramEnd() {
    // The program reached its end, so every piece it was written for is cut: the counter is
    // read once more (it may have counted since the tick began), and the pieces it still lacks
    // (a counter that slipped back unseen between two looks) are counted now, in the bar's
    // order. The operator is told what the counter said against the pieces of the program.
    if (!CountNewPieces() || m_labelState.allRepetitionsDone != 0) return;
    const float read = m_piecesCounted;
    int missing = 0;
    while (m_labelState.allRepetitionsDone == 0 && m_endResult == 0) {
        UpdateJobStatus();
        ++missing;
    }
    if (m_endResult != 0) return;
    ShowBox("T_ATTENZIONE",
            std::string(MsgError("ERR_PIECE_COUNT_AT_END")) +
                plat::StrFormatC(" R590 = %g (%d)", static_cast<double>(read), static_cast<int>(read) + missing),
            BoxButtons::Ok, BoxIcon::Warning);
}

void CExecDialog::LogStoppedBar() {
    // Every piece made gets its supervisor lines, whatever ends the run: the bars this run
    // finished and did not log yet, then the bar it left part-way with the pieces it made of
    // it (a resumed bar's earlier pieces were logged by the run that made them).
    LogFinishedBars(false);
    if (m_piecesDoneAtStart < m_piecesDone && m_piecesDone < m_pieceCount &&
        (g_pCncState->IsCncOn() != 0 || g_machineConnected != 0 ||
         (MainFrame != nullptr && !MainFrame->cncTimeText.empty()))) {
        ShowBarTime();
        if (g_pSettings->LOG_SUPERVISOR != 0)
            LogBarSummary(m_piecesDone - m_piecesDoneAtStart, m_piecesDoneAtStart, m_piecesDone,
                          MainFrame != nullptr ? MainFrame->cncTimeText : std::string());
    }
}

void CExecDialog::LogArrivedBarTime() {
    CStatoCnc* cnc = g_pCncState;
    MachineSettings* s = g_pSettings;
    if (cnc == nullptr || s == nullptr || m_bar == nullptr || MainFrame == nullptr) return;
    if (MainFrame->firstBarPending == 0 ||
        !(cnc->IsCncOn() != 0 || g_machineConnected != 0 || !MainFrame->cncTimeText.empty()))
        return;
    ShowBarTime();
    MainFrame->firstBarPending = 0;
    LogFinishedBars(true);
}

void CExecDialog::EndWatchOnBadReading(const std::string& what) {
    // Nothing the controller counts from here on can be told apart from another program's
    // count: the program is stopped, the pieces counted so far stay recorded, and the run
    // ends as stopped once the last label is out (the stop-now road).
    m_readingBad = true;
    if (g_pCncState != nullptr) g_pCncState->SetR481(1);
    ShowBreakState(1);
    for (int id : {kIdBreak, kIdStop})
        if (QWidget* b = Control(id)) b->setEnabled(false);
    m_abortRequested = 1;
    ShowBox("T_ATTENZIONE", what, BoxButtons::Ok, BoxIcon::Warning);
}

void CExecDialog::RecordOwedPrints() {
    MachineSettings* s = g_pSettings;
    BarComputation* bc = List();
    const JobRecord held = ReadJobRecord();
    JobRecord r = held;
    if (s != nullptr && s->MEM_PEZZI != 0 && bc != nullptr && m_bar != nullptr) {
        r.progress = true;
        r.listPath = bc->ListPath();
        r.barId = m_bar->index;
        r.barName = m_bar->name;
        r.piecesDone = m_piecesDone;
        r.repetitionsAfter = m_repetitionsAfterPending;
    } else if (s != nullptr && bc != nullptr && m_bar != nullptr) {
        // Without MEM_PEZZI a bar's made pieces are not resumed (the record tells none), but a
        // finished repetition is recorded before the list's count all the same: the order of
        // writes is the same for both settings.
        if (m_repetitionsAfterPending >= 0) {
            r.progress = true;
            r.listPath = bc->ListPath();
            r.barId = m_bar->index;
            r.barName = m_bar->name;
            r.piecesDone = 0;
            r.repetitionsAfter = m_repetitionsAfterPending;
        } else if (r.progress && r.listPath == bc->ListPath() && r.barId == m_bar->index) {
            r.repetitionsAfter = -1;
        }
    }
    r.owedSupervisor.clear();
    for (const std::string& name : m_unloggedPieces) r.owedSupervisor += (r.owedSupervisor.empty() ? "" : ", ") + name;
    r.owedLabels = bc != nullptr ? app::OwedLabelNames(*bc, m_labelState) : app::QueuedLabelNames();
    if (r == held) return;
    if (KeepJobRecord(r) != 0) app::TellBarProgressFault();
}

void CExecDialog::LogFinishedBars(bool atLeastOne) {
    // Every bar cut since the last bar time gets its lines (a program of several repetitions
    // reports its time once, at its end). Each line counts the pieces this program cut, as its
    // MULTI lines list them and as a stopped bar's line does: the first bar's pieces made
    // before a resume were logged then, and the supervisor adds the lines up into the pieces
    // made.
    const int bars = atLeastOne ? std::max(1, m_repetitionsDone - m_barsLogged) : m_repetitionsDone - m_barsLogged;
    if (bars <= 0) return;
    const std::string programTime = MainFrame != nullptr ? MainFrame->cncTimeText : std::string();
    for (int b = 0; b < bars && g_pSettings != nullptr && g_pSettings->LOG_SUPERVISOR != 0; ++b) {
        const int before = b == 0 ? m_piecesDoneAtStart : 0;
        // Each bar the program cut carries its share of the program's time: a supervisor that
        // adds the bar times reads the program's time once.
        LogBarSummary(std::max(m_bar->pieceCount - before, 0), before, m_bar->pieceCount,
                      app::BarTimeShare(programTime, bars, b));
    }
    m_barsLogged = std::max(m_barsLogged + 1, m_repetitionsDone);
    m_piecesDoneAtStart = 0;
}
