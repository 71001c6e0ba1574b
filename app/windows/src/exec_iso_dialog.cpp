// Running one part program chosen as a file: start on the controller, watch until it ends.
#include "app/exec_iso_dialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimerEvent>
#include <cstring>
#include <strings.h>

#include "app/dialog_pictures.h"
#include "app/views_place.h"
#include "app/main_frame.h"
#include "machine/cnc_state.h"
#include "machine/globals.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/special_programs.h"
#include "platform/text.h"
#include "ui/OwnControls.h"
#include "ui/qt_text.h"
#include "ui/window_message.h"

namespace app {

// Returns the text after the last backslash or slash, so "C:\progs/A.iso" gives "A.iso". A path
// that ends in a separator gives an empty name, and a null path gives an empty string.
std::string ProgramNameOf(const char* path) {
    if (path == nullptr) return {};
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    return name;
}

// Field 98 at zero wins over any alarm and gives S_AUTO_MSG. Otherwise active alarms give
// S_ALARM_MSG, and with neither S_START_MSG is returned.
const char* IsoWaitStatusKey(CStatoCnc& cnc) {
    if (cnc.GetStateField98() == 0) return "S_AUTO_MSG";
    if (cnc.GetActiveAlarms(nullptr) != 0) return "S_ALARM_MSG";
    return "S_START_MSG";
}

// statusKey is set only when the result is Waiting. started latches to 1 the first time R452 reads
// nonzero and is never reset here, so bit 100 (Ended) or bit 99 (StoppedFromNc) counts only after
// the program has been seen running; before that a zero R452 still means Waiting. When both bits
// are set, Ended is reported. Office mode returns OfficeDone without reading the controller.
IsoWatch IsoWatchStep(CStatoCnc& cnc, bool office, int& started, const char*& statusKey) {
    statusKey = nullptr;
    if (office) return IsoWatch::OfficeDone;
    const int running = cnc.GetR452();
    if (started == 0 && running != 0) started = 1;
    if (running != 0) return IsoWatch::Running;
    if (started != 0) {
        if (cnc.GetStateBit100() != 0) return IsoWatch::Ended;
        if (cnc.GetStateBit99() != 0) return IsoWatch::StoppedFromNc;
    }
    statusKey = IsoWaitStatusKey(cnc);
    return IsoWatch::Waiting;
}

} // namespace app

namespace {

// SetStatus shows a waiting or error text in red and the running text in blue.
constexpr uint32_t kRed = 0x000000FFu;    // colour values 0x00BBGGRR
constexpr uint32_t kBlue = 0x00FF0000u;

// The CNC state object keeps the window to answer until its start commands are done, which
// may be after this dialog is gone: it answers this relay, which passes the answer on only
// while the dialog of the current run exists.
class IsoResultRelay : public IWindow {
public:
    // QPointer turns null by itself when the dialog is destroyed, so an answer arriving after the
    // dialog is gone is dropped even if target was never cleared.
    void Post(uint32_t msg, intptr_t wParam, intptr_t lParam) override {
        if (target) target->Post(msg, wParam, lParam);
    }
    QPointer<CExecIsoDialog> target;
};

// A single relay is shared by every run and lives until the program exits. The pointer handed to
// StartProgram and CancelStart therefore stays valid after any dialog has gone.
IsoResultRelay& Relay() {
    static IsoResultRelay relay;
    return relay;
}

} // namespace

CExecIsoDialog::CExecIsoDialog(QWidget* parent, const char* programPath) : ui::CResizeDialog(parent) {
    if (g_pSpecialPrograms != nullptr) g_pSpecialPrograms->ClearSpecialList();
    char path[260];
    // A null path is stored as an empty string; the name is taken from the same buffered copy.
    plat::FormatC(path, sizeof path, "%s", programPath != nullptr ? programPath : "");
    m_programPath = path;
    m_programName = app::ProgramNameOf(path);

    // The two picture statics stay empty. They only give paintEvent the rectangles it draws the
    // program picture into.
    BuildControls(680, 224,
                  {
                      {kIdPicture1, ui::ControlKind::Static, 12, 12, 150, 130, ""},
                      {kIdGuide, ui::ControlKind::Static, 174, 16, 332, 24, "S_USER_GUIDE"},
                      {kIdStatus, ui::ControlKind::ColorLabel, 174, 44, 332, 98, ""},
                      {kIdPicture2, ui::ControlKind::Static, 518, 12, 150, 130, ""},
                      {kIdCancel, ui::ControlKind::PushButton, 286, 170, 108, 34, "B_ANNULLA"},
                  });
    if (auto* guide = qobject_cast<QLabel*>(Control(kIdGuide))) guide->setAlignment(Qt::AlignCenter);
    if (auto* status = qobject_cast<QLabel*>(Control(kIdStatus))) {
        status->setAlignment(Qt::AlignCenter);
        status->setWordWrap(true);
        status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    setModal(true);
    EnableShowGate();
    connect(qobject_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, &CExecIsoDialog::OnCancel);
}

CExecIsoDialog::~CExecIsoDialog() {
    // Timers are stopped first so no tick runs on a dialog being destroyed. The relay is unhooked
    // only if it still points here, so a newer run's dialog keeps receiving its answers.
    m_timers.KillAll();
    EndWait();
    if (Relay().target == this) Relay().target = nullptr;
}

void CExecIsoDialog::Post(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    // The answer is queued rather than handled at once; it arrives later through event().
    QCoreApplication::postEvent(this, new ui::WindowMessageEvent(msg, static_cast<uintptr_t>(wParam), lParam));
}

void CExecIsoDialog::EndWait() {
    // The flag makes the BeginWaitCursor from OnInitDialog match exactly one EndWaitCursor,
    // however many of the destructor, Finish and OnCncCmdResult call this.
    if (!m_waitCursor) return;
    m_waitCursor = false;
    Ui().EndWaitCursor();
}

void CExecIsoDialog::SetStatus(const char* text) {
    if (text == nullptr) text = "";
    // The comparison ignores case, so repeated ticks with the same message do not reset the label.
    // An empty text means running and shows kRunningText.
    if (strcasecmp(text, m_statusText.c_str()) == 0) return;
    auto* status = qobject_cast<ui::CColorLabel*>(Control(kIdStatus));
    if (status != nullptr) {
        if (*text != '\0') {
            status->SetTextColor(kRed);
            status->setText(ui::ToQt(text));
        } else {
            status->SetTextColor(kBlue);
            status->setText(ui::ToQt(kRunningText));
        }
    }
    char kept[100];
    plat::FormatC(kept, sizeof kept, "%s", text);
    m_statusText = kept;
}

void CExecIsoDialog::OnInitDialog() {
    ui::CResizeDialog::OnInitDialog();
    setWindowTitle(ui::ToQt(MsgString("T_EXEC_LAV")));
    if (auto* guide = qobject_cast<QLabel*>(Control(kIdGuide))) guide->setText(ui::ToQt(MsgString("S_USER_GUIDE")));
    auto* status = qobject_cast<ui::CColorLabel*>(Control(kIdStatus));
    if (status != nullptr) {
        QFont bold = status->font();
        bold.setBold(true);
        status->setFont(bold);
        status->SetTextColor(kRed);
    }
    if (auto* cancel = qobject_cast<QPushButton*>(Control(kIdCancel))) {
        cancel->setText(ui::ToQt(MsgString("B_ANNULLA")));
        cancel->setEnabled(g_machineConnected != 0);
    }
    m_statusText = "???";
    SetStatus("");

    CStatoCnc* cnc = g_pCncState;
    if (cnc != nullptr) cnc->SetR481(0);
    if (MainFrame != nullptr) MainFrame->executionRunning = 1;
    if (cnc != nullptr) cnc->SetR470R472(1);
    m_waitCursor = true;
    Ui().BeginWaitCursor();
    // The relay target is set before StartProgram, so an answer posted during that call already
    // reaches this dialog.
    Relay().target = this;
    if (cnc != nullptr) cnc->StartProgram(&Relay(), m_programPath.c_str(), m_programName.c_str());

    for (int id : {kIdPicture1, kIdPicture2})
        if (auto* l = qobject_cast<QLabel*>(Control(id))) l->clear();
    m_picture = app::IsoProgramPicture();
    ScaleToScreen();
    app::CentreOverMainFrame(this);
    OpenShowGate();
}

bool CExecIsoDialog::event(QEvent* e) {
    if (e->type() == ui::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<ui::WindowMessageEvent*>(e);
        // Every window message event is consumed here. Only UM_CNC_CMD_RESULT acts, with its
        // wParam taken as the result code.
        if (m->Msg() == UM_CNC_CMD_RESULT) OnCncCmdResult(static_cast<int>(static_cast<intptr_t>(m->WParam())));
        return true;
    }
    return ui::CResizeDialog::event(e);
}

bool CExecIsoDialog::ArmWatch() {
    // The period comes from ISO_TIMER, or 400 when no settings are loaded. The result is false
    // when the timer could not be set.
    const int period = g_pSettings != nullptr ? g_pSettings->ISO_TIMER : 400;
    return m_timers.Set(kIsoTimerId, period);
}

void CExecIsoDialog::OnCncCmdResult(int code) {
    // Once Finish has run, late answers are ignored. A nonzero code shows the error but leaves the
    // dialog open and the watch unarmed, so Cancel remains the way out.
    if (m_finished) return;
    EndWait();
    if (code != 0) {
        // A time-out, the controller's refusal, or a start the PC could not hand over.
        ShowBox("T_ERRORE", CncCommandResultText(code), BoxButtons::Ok, BoxIcon::Warning);
        return;
    }
    // This records that the start was acknowledged, so a No in OnCancel re-arms the watch.
    m_watchArmed = true;
    // While the abort question is open the watch waits for its answer.
    if (!m_asking && !ArmWatch()) {
        ShowBox("T_ERRORE", MsgError("ERR_TIM_PCNC"), BoxButtons::Ok, BoxIcon::Warning);
        OnCancel();
        return;
    }
    CStatoCnc* cnc = g_pCncState;
    if (cnc != nullptr) cnc->SetR470R472(1);
    if (g_machineConnected == 0 || cnc == nullptr)
        SetStatus("");
    else
        SetStatus(MsgString(app::IsoWaitStatusKey(*cnc)));
    // The reset makes an end or stop count only after the program has been seen running in this
    // watch.
    m_started = 0;
}

void CExecIsoDialog::OnIsoTimer() {
    // Ticks are skipped while the abort question is open.
    if (m_finished || m_asking) return;
    CStatoCnc* cnc = g_pCncState;
    const bool office = g_machineConnected == 0 || cnc == nullptr;
    // Without a connected controller, the first tick ends the run. The notice is skipped when
    // g_testRun is set.
    if (office) {
        m_timers.Kill(kIsoTimerId);
        if (g_testRun == 0)
            ShowBox("T_ATTENZIONE", "Simulazione Completata", BoxButtons::Ok, BoxIcon::None);
        Finish();
        return;
    }
    const char* waitKey = nullptr;
    // Office mode was handled above, so false is passed and OfficeDone never comes back here.
    switch (app::IsoWatchStep(*cnc, false, m_started, waitKey)) {
    case app::IsoWatch::Running: SetStatus(""); return;
    case app::IsoWatch::Ended:
    case app::IsoWatch::StoppedFromNc: {
        // Bit 99 is read again because, with both bits set, IsoWatchStep reports Ended, yet the
        // stop notice must still be shown.
        const bool fromNc = cnc->GetStateBit99() != 0;
        m_timers.Kill(kIsoTimerId);
        SetStatus("");
        cnc->SetR470R472(0);
        if (MainFrame != nullptr) MainFrame->showMaximized();
        if (fromNc) ShowBox("T_ATTENZIONE", MsgString("M_STOP_FROM_NC"), BoxButtons::Ok, BoxIcon::Warning);
        if (auto* cancel = Control(kIdCancel)) cancel->setEnabled(false);
        Finish();
        return;
    }
    case app::IsoWatch::Waiting: SetStatus(MsgString(waitKey)); return;
    case app::IsoWatch::OfficeDone: return;
    }
}

void CExecIsoDialog::OnCancel() {
    // This guards against re-entry: a second close or Esc while the question is open does nothing.
    // The timer is stopped so no tick reads the controller during the box.
    if (m_finished || m_asking) return;
    m_timers.Kill(kIsoTimerId);
    m_asking = true;
    const int answer = ShowBox("T_ATTENZIONE", MsgString("M_ABORT"), BoxButtons::YesNo, BoxIcon::Question);
    m_asking = false;
    // Checked again after the modal box returns, so a run already finished is not torn down twice.
    if (m_finished) return;
    if (answer == IDYES) {
        // A start the controller has not taken yet (a busy controller) is dropped, so the
        // program never runs once the dialog is gone; the operator reads that it was.
        if (g_pCncState != nullptr && g_pCncState->CancelStart(&Relay()))
            ShowBox("T_ATTENZIONE", MsgString("M_START_CANCELLED"), BoxButtons::Ok, BoxIcon::Warning);
        // R481 is set to 1 after a Yes, whether or not a pending start was dropped.
        if (g_pCncState != nullptr) g_pCncState->SetR481(1);
        Finish();
        return;
    }
    // No: the run goes on, watched again when its start was acknowledged.
    if (m_watchArmed && !ArmWatch()) {
        ShowBox("T_ERRORE", MsgError("ERR_TIM_PCNC"), BoxButtons::Ok, BoxIcon::Warning);
    }
}

void CExecIsoDialog::Finish() {
    // This runs only once. Timer, list title, R470/R472 and R480, cursor, execution flag and relay
    // are undone before done(IDOK), which closes the dialog with IDOK for both a normal end and an
    // abort.
    if (m_finished) return;
    m_finished = true;
    m_timers.Kill(kIsoTimerId);
    if (MainFrame != nullptr) MainFrame->SetListTitle(0, nullptr);
    if (g_pCncState != nullptr) {
        g_pCncState->SetR470R472(0);
        g_pCncState->SetR480(0);
    }
    EndWait();
    if (MainFrame != nullptr) MainFrame->executionRunning = 0;
    if (Relay().target == this) Relay().target = nullptr;
    done(IDOK);
}

void CExecIsoDialog::timerEvent(QTimerEvent* e) {
    // Only this dialog's watch timer is handled here; any other id goes to the base class.
    if (m_timers.IdOf(e->timerId()) == kIsoTimerId) {
        OnIsoTimer();
        return;
    }
    ui::CResizeDialog::timerEvent(e);
}

// The close box and Esc go through the abort question: the run is torn down only when the
// operator confirms; No leaves it running and watched.
void CExecIsoDialog::closeEvent(QCloseEvent* e) {
    // The event is ignored so the window stays open until Finish calls done.
    e->ignore();
    OnCancel();
}

// Esc goes through the abort question too, instead of the base reject closing the dialog.
void CExecIsoDialog::reject() { OnCancel(); }

void CExecIsoDialog::paintEvent(QPaintEvent* e) {
    ui::CResizeDialog::paintEvent(e);
    // Nothing is drawn while minimized. Both rectangles get the same picture.
    if (isMinimized()) return;
    QPainter painter(this);
    if (QWidget* w = Control(kIdPicture1)) app::DrawKeyedPicture(painter, w->geometry(), m_picture);
    if (QWidget* w = Control(kIdPicture2)) app::DrawKeyedPicture(painter, w->geometry(), m_picture);
}
