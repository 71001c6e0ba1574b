// The CNC message list: active messages and alarms with their texts.
#include "app/message_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimerEvent>
#include <cstring>

#include "app/dialog_pictures.h"
#include "app/views_place.h"
#include "app/path_table_qt.h"
#include "machine/cnc_state.h"
#include "machine/globals.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "ui/OwnControls.h"
#include "ui/qt_text.h"

namespace app {

namespace {
constexpr std::size_t kLineSize = 200;   // a list line with its number, at most 199 characters
// Shown after a number whose entry the text file lacks.
constexpr const char* kMissingText = "?????";
} // namespace

// Marks a change when the count differs or any slot differs. Example: count 2 both times, stored
// {5,7} and new {5,9}: slot 1 differs, so the list is rebuilt. Every slot of m_numbers is read
// from numbers, so the caller's array must be at least that long.
void ActiveNumbers::Update(int count, const int* numbers) {
    // With nothing active before or after, the stored slots are left untouched.
    if (count == 0 && m_count == 0) return;
    if (count != m_count) {
        m_count = count;
        for (std::size_t i = 0; i < m_numbers.size(); ++i) m_numbers[i] = numbers[i];
        m_changed = true;
        return;
    }
    for (std::size_t i = 0; i < m_numbers.size(); ++i) {
        if (m_numbers[i] != numbers[i]) m_changed = true;
        m_numbers[i] = numbers[i];
    }
}

// Reading clears the mark, so each change leads to one rebuild only.
bool ActiveNumbers::TakeChange() {
    const bool changed = m_changed;
    m_changed = false;
    return changed;
}

std::vector<std::string> ActiveNumberLines(const ActiveNumbers& numbers, const char* section, const std::string& textFile) {
    std::vector<std::string> lines;
    if (numbers.Count() == 0) return lines;
    for (int n : numbers.Numbers()) {
        if (n == 0) continue;
        char line[kLineSize];
        const int used = plat::FormatC(line, sizeof line, "%d.", n);
        // A negative result is taken as nothing written, so the text starts at the beginning of
        // the line.
        const std::size_t at = used > 0 ? static_cast<std::size_t>(used) : 0;
        char key[16];
        plat::FormatC(key, sizeof key, "%d", n);
        // The text gets only the room left after the number, so the whole line stays within
        // kLineSize.
        plat::GetProfileString(section, key, kMissingText, line + at, static_cast<uint32_t>(sizeof line - at),
                               textFile.c_str());
        lines.emplace_back(line);
    }
    return lines;
}

// Joined without a separator, so programDir must already end in one. A null directory gives the
// bare "MSG\\CNC.MSG".
std::string CncMessageFilePath(const char* programDir) {
    return std::string(programDir != nullptr ? programDir : "") + "MSG\\CNC.MSG";
}

} // namespace app

CMessageDialog::CMessageDialog(QWidget* parent) : ui::CResizeDialog(parent) {
    // The message list shows its five lines without scrolling; the alarm list scrolls.
    BuildControls(520, 530,
                  {
                      {kIdMessageCount, ui::ControlKind::Static, 12, 8, 300, 22, ""},
                      {kIdMessages, ui::ControlKind::ListBox, 12, 32, 496, 164, ""},
                      {kIdAlarmCount, ui::ControlKind::Static, 12, 206, 300, 22, ""},
                      {kIdAlarms, ui::ControlKind::ListBox, 12, 230, 496, 246, ""},
                      {kIdReset, ui::ControlKind::PushButton, 292, 490, 96, 28, "B_RESET"},
                      {kIdOk, ui::ControlKind::DefPushButton, 212, 490, 96, 28, "B_OK"},
                  });
    // The gate enabled here opens only at the end of OnInitDialog, after sizing and centring.
    setModal(true);
    EnableShowGate();
    connect(qobject_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, &QDialog::accept);
    // A selection change reads the controller too; the change it finds stays marked, so the
    // next tick still rebuilds the list.
    connect(MessageList(), &QListWidget::currentRowChanged, this, [this] { RefreshMessages(); });
    connect(AlarmList(), &QListWidget::currentRowChanged, this, [this] { RefreshAlarms(); });
}

CMessageDialog::~CMessageDialog() = default;

ui::CHorzListBox* CMessageDialog::MessageList() const { return qobject_cast<ui::CHorzListBox*>(Control(kIdMessages)); }
ui::CHorzListBox* CMessageDialog::AlarmList() const { return qobject_cast<ui::CHorzListBox*>(Control(kIdAlarms)); }

void CMessageDialog::SetCaption(int captionId, const char* captionKey, int count) {
    char text[200];
    plat::FormatC(text, sizeof text, "%s  %d", MsgString(captionKey), count);
    if (auto* l = qobject_cast<QLabel*>(Control(captionId))) l->setText(ui::ToQt(text));
}

void CMessageDialog::OnInitDialog() {
    ui::CResizeDialog::OnInitDialog();
    setWindowTitle(ui::ToQt(MsgString("T_LISTMSG")));
    if (auto* b = qobject_cast<QPushButton*>(Control(kIdOk))) b->setText(ui::ToQt(MsgString("B_OK")));
    if (auto* b = qobject_cast<QPushButton*>(Control(kIdReset))) {
        b->setText(ui::ToQt(MsgString("B_RESET")));
        // The reset button is created but never shown.
        b->hide();
    }
    // The text file is fixed once per opening. Without a path table the directory is empty.
    m_textFile = app::CncMessageFilePath(g_pPathTable != nullptr ? (*g_pPathTable)[PathTable::kProgramDir] : "");
    SetCaption(kIdMessageCount, "T_NUMMSG", 0);
    SetCaption(kIdAlarmCount, "T_NUMALARM", 0);
    // The controller is polled only when a machine is connected. The interval is MSG_TIMER, or 500
    // without settings. StopTimer uses the same condition.
    if (g_machineConnected == 1) m_timers.Set(kMsgTimerId, g_pSettings != nullptr ? g_pSettings->MSG_TIMER : 500);
    ScaleToScreen();
    app::CentreOverMainFrame(this);
    OpenShowGate();
}

void CMessageDialog::RefreshMessages() {
    if (g_pCncState == nullptr) return;
    // Slots are zeroed, so those the controller leaves unfilled read 0 and give no line.
    int numbers[kMessageSlots] = {};
    const int count = g_pCncState->GetActiveMessages(numbers);
    m_messages.Update(count, numbers);
}

void CMessageDialog::RefreshAlarms() {
    if (g_pCncState == nullptr) return;
    int numbers[kAlarmSlots] = {};
    const int count = g_pCncState->GetActiveAlarms(numbers);
    m_alarms.Update(count, numbers);
}

// Clears and refills one list from its numbers, then shows the count. The count is the
// controller's, even when zero slots give fewer lines.
void CMessageDialog::RebuildList(int listId, int captionId, const char* captionKey, const app::ActiveNumbers& numbers,
                                 const char* section) {
    auto* list = qobject_cast<ui::CHorzListBox*>(Control(listId));
    if (list == nullptr) return;
    // Rebuilding moves the selection: its change notices must not read the controller again.
    const QSignalBlocker block(list);
    list->clear();
    for (const std::string& line : app::ActiveNumberLines(numbers, section, m_textFile)) list->AddString(ui::ToQt(line));
    SetCaption(captionId, captionKey, numbers.Count());
}

// Each list is rebuilt only when its numbers changed. The texts come from the "MSG" section for
// messages and the "ALARM" section for alarms.
void CMessageDialog::OnMsgTimer() {
    RefreshMessages();
    if (m_messages.TakeChange()) RebuildList(kIdMessages, kIdMessageCount, "T_NUMMSG", m_messages, "MSG");
    RefreshAlarms();
    if (m_alarms.TakeChange()) RebuildList(kIdAlarms, kIdAlarmCount, "T_NUMALARM", m_alarms, "ALARM");
}

void CMessageDialog::timerEvent(QTimerEvent* event) {
    // Only the message timer is handled here. Other timers go to the base class.
    if (m_timers.IdOf(event->timerId()) == kMsgTimerId) {
        OnMsgTimer();
        return;
    }
    ui::CResizeDialog::timerEvent(event);
}

void CMessageDialog::StopTimer() {
    if (g_machineConnected == 1) m_timers.Kill(kMsgTimerId);
}

// The timer stops both on close and in done, since the dialog can end either way.
void CMessageDialog::closeEvent(QCloseEvent* event) {
    StopTimer();
    ui::CResizeDialog::closeEvent(event);
}

void CMessageDialog::done(int result) {
    StopTimer();
    ui::CResizeDialog::done(result);
}

// The dialog has no parent and runs modally until it is closed.
void app::ShowMessageList() {
    CMessageDialog dialog(nullptr);
    dialog.exec();
}
