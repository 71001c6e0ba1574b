// The main window: creation, commands, status bars, timers, close and destruction.
#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QFontMetrics>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "app/about_dialog.h"
#include "app/message_dialog.h"
#include "app/qt_ui_services.h"
#include "app/startup_cnc.h"
#include "app/startup_logic.h"
#include "engine/bar_computation.h"
#include "machine/cnc_state.h"
#include "machine/error_text.h"
#include "machine/file_routines.h"
#include "machine/globals.h"
#include "machine/params.h"
#include "app/path_table_qt.h"
#include "machine/ralla_tools.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/tool_table.h"
#include "machine/uvenlib_binding.h"
#include "msgtable/Dictavo.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "ui/DictavoQt.h"
#include "ui/OwnControls.h"
#include "ui/ResizeDialog.h"
#include "ui/main_window_state.h"
#include "ui/qt_text.h"
#include "ui/window_message.h"

// Global handle to the single main window. The constructor sets it and the destructor clears it
// last; dialogs such as the end-of-list notice read the time-log path through it and check it for
// null first.
CMainFrame* MainFrame = nullptr;
// Window title without the list name. OnCreate builds it and SetListTitle reuses it.
char g_baseTitle[kBaseTitleSize] = {};
char g_programVersion[kProgramVersionSize] = {};
// Emptied each time the main window is constructed.
char g_isoProgramPath[260] = {};

namespace {

// Organisation and application names of the QSettings store that keeps the chosen look between
// runs.
const char* kLookSettingsOrg = "Nortavelli s.r.l.";
const char* kLookSettingsApp = "Brelon";

// Copies with truncation and always ends the text with a terminator, since snprintf writes at most
// size-1 characters plus the terminator; size must not be zero.
void CopyText(char* dest, std::size_t size, const std::string& text) {
    std::snprintf(dest, size, "%s", text.c_str());
}

// A tool-bar image whose disabled form is plainly faded: the style's own grey version of
// line drawings looks almost like the enabled one.
QIcon ToolIcon(const QIcon& source) {
    // For example, a pixel at full opacity in the 31×32 image appears at a quarter of that opacity
    // in the disabled form.
    const QPixmap normal = source.pixmap(QSize(31, 32));
    QPixmap faded(normal.size());
    faded.fill(Qt::transparent);
    QPainter painter(&faded);
    painter.setOpacity(0.25);
    painter.drawPixmap(0, 0, normal);
    painter.end();
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(faded, QIcon::Disabled);
    return icon;
}

// The SHUTDOWN record of the event log, with the machine's log name.
void LogShutdown(CStatoCnc& cnc) {
    // The name stays empty when no settings are loaded, so the record then carries an empty
    // machine name.
    char name[kSettingsNameSize] = {};
    if (g_pSettings != nullptr) std::snprintf(name, sizeof name, "%s", g_pSettings->NOME_MACCHINA_LOG);
    cnc.LogLogon(0, name);
}

void WarningBox(const char* text) { ShowBox("T_ATTENZIONE", text, BoxButtons::Ok, BoxIcon::Warning); }

// With no path table the file name is returned alone, so it resolves against the process's current
// directory.
std::string ProgramDirPath(const char* file) {
    return std::string(g_pPathTable != nullptr ? (*g_pPathTable)[PathTable::kProgramDir] : "") + file;
}

} // namespace

// Each non-zero flag removes one output file from the program directory. For example,
// DeleteOutputFiles(1, 0, 0, 1, 0) removes only OUTPUT.BAR and OUTPUT.ISO.
void DeleteOutputFiles(int bar, int deb, int lav, int iso, int pcs) {
    if (bar != 0) DeleteFileRetry(ProgramDirPath("OUTPUT.BAR").c_str());
    if (deb != 0) DeleteFileRetry(ProgramDirPath("OUTPUT.DEB").c_str());
    if (lav != 0) DeleteFileRetry(ProgramDirPath("OUTPUT.LAV").c_str());
    if (iso != 0) DeleteFileRetry(ProgramDirPath("OUTPUT.ISO").c_str());
    if (pcs != 0) DeleteFileRetry(ProgramDirPath("OUTPUT.PCS").c_str());
}

void ReadConfMac() {
    const std::string path =
        std::string(g_pPathTable != nullptr ? (*g_pPathTable)[PathTable::kModuleDir] : "") + "ConfMac.dbg";
    const char* file = path.c_str();
    // Each of the three axis keys defaults to 1 when it is missing. A negative variant from them
    // applies no variant at all.
    const int variant = VariantFromConfMac(plat::GetProfileInt("GENERAL", "ASSEX", 1, file),
                                           plat::GetProfileInt("GENERAL", "ASSEH", 1, file),
                                           plat::GetProfileInt("GENERAL", "ASSEP", 1, file));
    if (variant >= 0) {
        ApplyMachineVariant(variant);
        // Variant 2 has both head-cut options switched off, whatever the loaded settings held.
        if (variant == 2 && g_pSettings != nullptr) g_pSettings->HeadCutSquare = g_pSettings->HeadCutAngled = 0;
    }
    // Without settings the variant is still applied, but the option keys are not read.
    if (g_pSettings == nullptr) return;
    MachineOptions& o = g_pSettings->options;
    // Each option key defaults to 0 when it is absent from the file.
    o.BARR_SX = plat::GetProfileInt("GENERAL", "BARR_SX", 0, file);
    o.ASSEC = plat::GetProfileInt("GENERAL", "ASSEC", 0, file);
    o.MORSE_SUPP = plat::GetProfileInt("GENERAL", "MORSE_SUPP", 0, file);
    o.SLITTA_MAND1 = plat::GetProfileInt("GENERAL", "SLITTA_MAND1", 0, file);
    o.SCARICO_RAPIPO = plat::GetProfileInt("GENERAL", "SCARICO_RAPIPO", 0, file);
    o.MAGAZZINO_CARICO = plat::GetProfileInt("GENERAL", "MAGAZZINO_CARICO", 0, file);
}

CMainFrame::CMainFrame() {
    // Set first so that code run during creation can reach the window through the global.
    MainFrame = this;
    g_isoProgramPath[0] = '\0';
    QSettings looks(kLookSettingsOrg, kLookSettingsApp);
    // The look saved by an earlier ApplyLook, or silver when none was stored.
    currentLook = looks.value("ApplicationLook", static_cast<int>(ID_LOOK_SILVER)).toInt();
    setObjectName("CMainFrame");
    // The list-open query answers false once the window is gone, because the destructor clears
    // MainFrame.
    ui::SetMainWindowListOpenQuery([] { return MainFrame != nullptr && MainFrame->listActive != 0; });
}

// The order of creation matters. The menu is built and translated before the tool bar, which
// copies its button texts from the menu actions. The status bars exist before CreateCncState
// clears their panes.
int CMainFrame::OnCreate() {
    BuildMenuBar();
    if (g_msgStrings != nullptr) ui::TranslateMenu(*g_msgStrings, this);
    ApplyLook(ID_LOOK_SILVER);
    BuildToolBar();
    BuildStatusBars();
    RefreshCommandStates();

    CreateCncState();

    MachineSettings* s = g_pSettings;
    if (s != nullptr) {
        // A directory key refused at the settings' load is named before the loads that miss it.
        for (const RefusedDirectoryKey& refused : s->refusedDirectoryKeys)
            WarningBox(RefusedDirectoryKeyText(refused, PathSlot(PathTable::kConfigPar)).c_str());
        // A failed load marks the configuration as changed and shows the error text the loader
        // left in g_errorText. The base parameters are still loaded after such a failure.
        if (LoadAllParameters(*s) != 0) {
            s->ConfigChanged = 1;
            WarningBox(g_errorText);
        }
        if (LoadBaseParameters(*s) != 0) {
            s->ParamChanged = 1;
            WarningBox(g_errorText);
        }
    }

    // Version of the program's own file: the build's version, major.minor (and the third
    // part when it is not 0).
    if (BRELON_VERSION_PATCH > 0)
        std::snprintf(g_programVersion, sizeof g_programVersion, "%u.%u/%u", BRELON_VERSION_MAJOR,
                      BRELON_VERSION_MINOR, BRELON_VERSION_PATCH);
    else
        std::snprintf(g_programVersion, sizeof g_programVersion, "%u.%u", BRELON_VERSION_MAJOR, BRELON_VERSION_MINOR);

    // The base title is made once here from the variant, the version and the connection state;
    // SetListTitle later appends the list name to it.
    CopyText(g_baseTitle, sizeof g_baseTitle,
             ComposeBaseTitle(MachineVariant, g_programVersion, g_decentredRalla, g_machineOption, g_machineConnected));
    setWindowTitle(ui::ToQt(g_baseTitle));

    // Any previous tool set is replaced. Without settings the limits check is passed as 1.
    delete g_pRallaTools;
    g_pRallaTools = new RallaToolSet(s != nullptr ? s->CK_LIMITS : 1);
    // A failed tool load marks the tools as changed and shows the loader's error, but creation
    // goes on.
    if (g_pRallaTools->LoadTools() != 0) {
        if (s != nullptr) s->ToolsChanged = 1;
        WarningBox(g_errorText);
    }

    // Variant 1: the two blade records of the tool table (none after a failed parameter load:
    // the blade values are not known then). An unreadable table is reported and the creation
    // goes on (the status timer must run whatever the tool table holds).
    if (MachineVariant == 1 && AppendMissingBladeRecords() != 0) WarningBox(g_errorText);

    // The value 2 is set to 1 before the warning shows.
    if (s != nullptr && s->IMPORT_DEFPRO == 2) {
        s->SetImportDefpro(1);
        MessageBoxRequest r;
        r.title = "T_ATTENZIONE";
        r.text = MsgString("M_WARNING_DEFPRO");
        r.icon = BoxIcon::Warning;
        r.scaled = false;
        Ui().ShowMessageBox(r);
    }

    // The status poll runs only on a connected machine. Its period comes from STATUS_TIMER through
    // StatusTimerPeriod.
    if (g_machineConnected == 1) m_timers.Set(kStatusTimerId, StatusTimerPeriod(ReadStatusTimer()));

    // A stopped start-up posts a close instead of closing at once, so OnCreate returns first and
    // closeEvent runs from the event loop. The test-run list is then not opened.
    if (m_closeAfterCreate) {
        Post(WM_CLOSE, 0, 0);
        return 0;
    }
    // In a test run with auto-confirm, the list is opened through the message queue after creation
    // ends.
    if (g_testRun != 0 && g_testAutoConfirm != 0) Post(UWM_OPEN_LIST, 0, 0);
    return 0;
}

void CMainFrame::CreateCncState() {
    // The old state is deleted and the pointer cleared first, so a failed online start leaves no
    // stale state behind.
    delete g_pCncState;
    g_pCncState = nullptr;
    // A controller whose machine is not known is never worked on: the operator chose office
    // mode, or a termination request ended the wait (the window closes once it is made).
    if (g_machineConnected == 1) {
        // The hooks let the start-up show its progress in the status bar, ask for a retry, report
        // errors and notice a termination request.
        StartUpHooks hooks;
        hooks.showWait = [this](const std::string& text) { ShowStartWait(text); };
        hooks.askRetry = [](const std::string& text, bool canRetry) {
            MessageBoxRequest r;
            r.title = "T_ATTENZIONE";
            r.text = text;
            r.buttons = canRetry ? BoxButtons::RetryCancel : BoxButtons::Ok;
            r.icon = BoxIcon::Warning;
            // Returns true only when the box offered Retry and the operator chose it; an Ok-only
            // box always answers false.
            return Ui().ShowMessageBox(r) == IDRETRY && canRetry;
        };
        hooks.tell = [](const std::string& text) { WarningBox(text.c_str()); };
        hooks.stopRequested = [this] { return m_startWaitStop; };
        // The flag brackets the blocking start, so OnTerminationRequest can tell a request during
        // the wait from one that comes afterwards.
        m_inStartWait = true;
        const OnlineStart started = CreateOnlineCncState(hooks);
        m_inStartWait = false;
        // The empty text ends the wait display whatever the outcome.
        ShowStartWait("");
        // Any result other than online falls back to office mode below; a stop also closes the
        // window once its creation is done.
        if (started != OnlineStart::kOnline) g_machineConnected = 0;
        if (started == OnlineStart::kStopped) m_closeAfterCreate = true;
    }
    // In office mode a plain state is made, and the machine variant and options come from
    // ConfMac.dbg.
    if (g_machineConnected != 1) {
        g_pCncState = new CStatoCnc();
        ReadConfMac();
    }
    // The panes take their colours for the mode now known.
    for (int i = 0; i < kBar1PaneCount; ++i) SetPaneText(kBar1FirstPane + i, "");
    // Writing empty text makes SetPaneText recompute each pane's background for the connection
    // state that is now set.
    for (int i = 0; i < kBar2PaneCount; ++i) SetPaneText(kBar2FirstPane + i, "");
}

void CMainFrame::ShowStartWait(const std::string& text) {
    // An empty text ends the wait, and does nothing when no wait is showing. Otherwise the wait
    // cursor is dropped, the panes get their normal widths back and the wait pane is cleared.
    if (text.empty()) {
        if (!m_startWaitCursor) return;
        m_startWaitCursor.reset();
        m_startWaitShown = false;
        LayoutBars();
        SetPaneText(kStartWaitPane, "");
        return;
    }
    if (!m_startWaitCursor) {
        // The window is shown for the wait (the start-up shows it maximised after its
        // creation anyway), so the operator sees what the program waits for.
        if (!isVisible()) showMaximized();
        // The wait cursor lives in the optional for the whole wait and is released by reset when
        // the wait ends.
        m_startWaitCursor.emplace();
        m_startWaitShown = true;
        LayoutBars();
    }
    SetPaneText(kStartWaitPane, text);
    // A termination request reaches the wait here.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int CMainFrame::ReadStatusTimer() const {
    // 250 is also the default when the key is missing from the configuration file.
    if (g_pPathTable == nullptr) return 250;
    return plat::GetProfileInt("GENERAL", "STATUS_TIMER", 250, g_pPathTable->ConfigPar());
}

// ---------------------------------------------------------------- bars

void CMainFrame::BuildMenuBar() {
    // Rebuilding clears the old actions, so m_actions maps only the ids of the current menu.
    QMenuBar* bar = menuBar();
    bar->clear();
    m_actions.clear();
    // Adds one command under a message key. The key is the placeholder text until TranslateMenu
    // replaces it, and the action is recorded by its id for Action().
    auto command = [this](QWidget* menu, const char* key, int id) {
        auto* a = new QAction(QString::fromLatin1(key), menu);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        menu->addAction(a);
        m_actions[id] = a;
        return a;
    };
    // Each pop-up refreshes the enabled state of the commands just before it opens.
    auto popup = [this](QWidget* parent, const char* key) {
        auto* m = new QMenu(QString::fromLatin1(key), parent);
        connect(m, &QMenu::aboutToShow, this, [this] { RefreshCommandStates(); });
        if (auto* mb = qobject_cast<QMenuBar*>(parent)) mb->addMenu(m);
        else if (auto* pm = qobject_cast<QMenu*>(parent)) pm->addMenu(m);
        return m;
    };

    QMenu* file = popup(bar, "M_FILE");
    command(file, "M_OPENLIST", ID_OPEN_LIST);
    file->addSeparator();
    command(file, "M_OPENISO", ID_OPEN_ISO);
    file->addSeparator();
    command(file, "M_EXIT", ID_APP_EXIT);
    // A command added straight to the menu bar appears as a top-level item with no pop-up.
    command(bar, "M_UTENSILI", ID_TOOLS);
    QMenu* params = popup(bar, "M_PARAMETRI");
    command(params, "M_PAR_FRESA", ID_PAR_FRESA);
    params->addSeparator();
    command(params, "M_PAR_TRONCA", ID_PAR_TRONCA);
    params->addSeparator();
    command(params, "M_PROFILO", ID_PROFILO);
    params->addSeparator();
    command(params, "M_STATUS", ID_STATUS);
    command(bar, "M_INFO", ID_SHOW_LAV);
    QMenu* options = popup(bar, "M_OPZIONI");
    command(options, "M_PREFER", ID_PREFER);
    options->addSeparator();
    command(options, "M_LABEL", ID_LABEL);
    command(bar, "M_MSG", ID_MSG);
    QMenu* config = popup(bar, "M_CONFIG");
    QMenu* milling = popup(config, "M_PAR_FRESA");
    command(milling, "M_CONF_GEN1", ID_CONF_GEN1);
    milling->addSeparator();
    command(milling, "M_CONF_GEN2", ID_CONF_GEN2);
    milling->addSeparator();
    command(milling, "M_OFFSETRALLA", ID_OFFSET_RALLA);
    milling->addSeparator();
    command(milling, "M_OFFSETRALLA2", ID_OFFSET_RALLA2);
    config->addSeparator();
    QMenu* cutoff = popup(config, "M_PAR_TRONCA");
    command(cutoff, "M_PAR_TRONCA1", ID_PAR_TRONCA1);
    cutoff->addSeparator();
    command(cutoff, "M_PAR_TRONCA2", ID_PAR_TRONCA2);
    cutoff->addSeparator();
    command(cutoff, "M_PAR_TRONCA3", ID_PAR_TRONCA3);
    cutoff->addSeparator();
    command(cutoff, "M_PAR_TRONCA4", ID_PAR_TRONCA4);
    cutoff->addSeparator();
    command(cutoff, "M_PAR_TRONCA5", ID_PAR_TRONCA5);
    config->addSeparator();
    command(config, "T_TCONFLINK", ID_CONF_LINK);
    command(bar, "?", ID_APP_ABOUT);

    // The menu bar's font: Tahoma bold, by screen width.
    QFont font("Tahoma");
    const int w = ScreenWidth();
    // For example, a screen 1024 pixels wide gets 18-pixel text, one 800 wide gets 14 and one 1280
    // wide gets 22.
    font.setPixelSize(w < 801 ? 14 : w <= 1024 ? 18 : 22);
    font.setWeight(QFont::Bold);
    bar->setFont(font);
}

void CMainFrame::BuildToolBar() {
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName("id_129");
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(31, 32));
    m_toolBar->setContentsMargins(1, 1, 1, 1);
    struct Button {
        int id;
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {ID_OPEN_LIST, QStyle::SP_DialogOpenButton},   {ID_TOOLS, QStyle::SP_DriveHDIcon},
        {ID_PAR_FRESA, QStyle::SP_FileDialogDetailedView}, {ID_PAR_TRONCA, QStyle::SP_FileDialogListView},
        {ID_PROFILO, QStyle::SP_FileDialogContentsView}, {ID_SHOW_LAV, QStyle::SP_FileDialogInfoView},
        {ID_PREFER, QStyle::SP_ComputerIcon},          {ID_LABEL, QStyle::SP_FileIcon},
        {ID_MSG, QStyle::SP_MessageBoxInformation},
    };
    // A separator goes between buttons but not before the first one.
    bool first = true;
    for (const Button& b : buttons) {
        if (!first) m_toolBar->addSeparator();
        first = false;
        const int id = b.id;
        QAction* menuAction = Action(id);
        // The button text is the menu action's, already translated because OnCreate builds the
        // tool bar after TranslateMenu. An id with no menu action gets no text.
        QAction* a = m_toolBar->addAction(ToolIcon(style()->standardIcon(b.icon)), menuAction ? menuAction->text() : QString());
        a->setData(id);
        // The "tb_<id>" object names tell tool-bar buttons apart from the menu actions of the same
        // command.
        a->setObjectName(QString("tb_%1").arg(id));
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    addToolBar(Qt::TopToolBarArea, m_toolBar);
}

void CMainFrame::BuildStatusBars() {
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new ui::CBackgroundView(client);
    m_view->setObjectName("view");
    // The view takes all the spare height, and the two status bars are stacked under it.
    layout->addWidget(m_view, 1);
    auto makeBar = [&](int barId, int firstPane, int count) {
        auto* sb = new ui::CMFCColoredSB(client);
        sb->setObjectName(QString("id_%1").arg(barId));
        std::vector<int> ids;
        // A bar's pane ids are consecutive, starting from its first pane.
        for (int i = 0; i < count; ++i) ids.push_back(firstPane + i);
        sb->SetIndicators(ids);
        sb->SetPaneStyle(0, ui::CMFCColoredSB::kNormal);
        layout->addWidget(sb);
        return sb;
    };
    m_statusBar1 = makeBar(kStatusBar1Id, kBar1FirstPane, kBar1PaneCount);
    m_statusBar2 = makeBar(kStatusBar2Id, kBar2FirstPane, kBar2PaneCount);
    setCentralWidget(client);
    LayoutBars();
}

void CMainFrame::LayoutBars() {
    const int width = this->width();
    for (ui::CMFCColoredSB* sb : {m_statusBar1, m_statusBar2}) {
        if (sb == nullptr || sb->PaneCount() == 0) continue;
        // For example, a window 1200 wide with 5 panes gives 240 per pane, and each pane is set to
        // 238.
        const int paneWidth = width / sb->PaneCount();
        for (int i = 0; i < sb->PaneCount(); ++i) sb->SetPaneWidth(i, std::max(paneWidth - 2, 1));
        // The start-up wait's text takes the whole bar while it shows (the other panes are
        // still empty then), so it reads whole on every screen.
        const int waitPane = sb->CommandToIndex(kStartWaitPane);
        if (m_startWaitShown && waitPane >= 0) {
            // While the wait shows, every other pane gets width 0 and the wait pane takes the
            // rest: for a width of 1200 and 5 panes it gets 1200 − 10 − 2 = 1188.
            for (int i = 0; i < sb->PaneCount(); ++i) sb->SetPaneWidth(i, 0);
            sb->SetPaneWidth(waitPane, std::max(width - 2 * sb->PaneCount() - 2, 1));
        }
        // The font shrinks (down to 8 pixels) until an axis position of the widest form fits
        // its pane, so a narrow screen never cuts a position short.
        QFont font = QApplication::font();
        int pixels = 13;
        // Sizes 13 down to 9 are tested against the normal pane width. If none fits, the loop
        // stops at 8 and that size is used without a test.
        for (; pixels > 8; --pixels) {
            font.setPixelSize(pixels);
            if (QFontMetrics(font).horizontalAdvance("X: -8888.88") <= paneWidth - 8) break;
        }
        font.setPixelSize(pixels);
        sb->setFont(font);
    }
}

// The job logic's plain pane is the status bar's "no colour".
static_assert(kPlainPane == ui::kNoColor);

// The first bar that holds the pane takes the text. Its background is chosen from the pane, the
// text and the connection state. An unknown pane id changes nothing.
void CMainFrame::SetPaneText(int paneId, const std::string& text) {
    for (ui::CMFCColoredSB* sb : {m_statusBar1, m_statusBar2}) {
        if (sb == nullptr) continue;
        const int index = sb->CommandToIndex(paneId);
        if (index < 0) continue;
        sb->SetPaneText(index, ui::ToQt(text));
        sb->SetPaneBackgroundColor(index, PaneBackground(paneId, text, g_machineConnected == 1));
        return;
    }
}

// Returns an empty string when no bar holds the pane.
std::string CMainFrame::PaneText(int paneId) const {
    for (ui::CMFCColoredSB* sb : {m_statusBar1, m_statusBar2}) {
        if (sb == nullptr) continue;
        const int index = sb->CommandToIndex(paneId);
        if (index >= 0) return ui::FromQt(sb->PaneText(index));
    }
    return {};
}

// ---------------------------------------------------------------- commands

QAction* CMainFrame::Action(int id) const {
    // Returns null for an id that BuildMenuBar did not make; BuildToolBar relies on this to leave
    // such a button's text empty.
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Any id other than blue, black and aqua gets the silver colours. The chosen id is stored so the
// constructor reads it back at the next start.
void CMainFrame::ApplyLook(int id) {
    WaitCursor wait;
    currentLook = id;
    QColor base;
    switch (id) {
    case ID_LOOK_BLUE: base = QColor(0xD5, 0xE4, 0xF2); break;
    case ID_LOOK_BLACK: base = QColor(0x9A, 0x9A, 0x9A); break;
    case ID_LOOK_AQUA: base = QColor(0xD9, 0xEC, 0xEE); break;
    default: base = QColor(0xE6, 0xE9, 0xED); break; // silver
    }
    QPalette p = palette();
    p.setColor(QPalette::Window, base);
    p.setColor(QPalette::Button, base);
    setPalette(p);
    update();
    QSettings looks(kLookSettingsOrg, kLookSettingsApp);
    looks.setValue("ApplicationLook", id);
}

void CMainFrame::SetListTitle(int active, const char* name) {
    listActive = active;
    // Holds 200 characters plus the terminator; a longer title is cut.
    char title[201];
    if (active != 0 && name != nullptr)
        std::snprintf(title, sizeof title, "%s", ComposeListTitle(g_baseTitle, name).c_str());
    else
        std::snprintf(title, sizeof title, "%s", g_baseTitle);
    setWindowTitle(ui::ToQt(title));
    if (g_pCncState != nullptr) {
        // Job logging follows the title. A name logs that job and a closed list logs no job. An
        // active list without a name logs nothing.
        if (active != 0 && name != nullptr) g_pCncState->LogJob(name, -1, -1);
        else if (active == 0) g_pCncState->LogJob(nullptr, -1, -1);
    }
    RefreshCommandStates();
}

bool CMainFrame::GetViewPlacement(WinRect& placement) const {
    // Coordinates are relative to the main window; right and bottom are left plus width and top
    // plus height.
    if (m_view == nullptr) return false;
    const QPoint topLeft = m_view->mapTo(this, QPoint(0, 0));
    placement = WinRect{topLeft.x(), topLeft.y(), topLeft.x() + m_view->width(), topLeft.y() + m_view->height()};
    return true;
}

WinRect CMainFrame::ViewScreenRect() const {
    if (m_view == nullptr) return {};
    // The same rectangle as GetViewPlacement, but in screen coordinates.
    const QPoint g = m_view->mapToGlobal(QPoint(0, 0));
    return WinRect{g.x(), g.y(), g.x() + m_view->width(), g.y() + m_view->height()};
}

// ---------------------------------------------------------------- messages and events

void CMainFrame::Post(uint32_t msg, intptr_t wParam, intptr_t lParam) {
    // The message is queued, so event() handles it after the current handler returns and never
    // inside the caller.
    QCoreApplication::postEvent(this, new ui::WindowMessageEvent(msg, static_cast<uintptr_t>(wParam), lParam));
}

bool CMainFrame::event(QEvent* e) {
    // Every window message is consumed here, known or not; all other events go to QMainWindow.
    if (e->type() == ui::WindowMessageEvent::EventType()) {
        const auto* m = static_cast<ui::WindowMessageEvent*>(e);
        switch (m->Msg()) {
        case UWM_OPEN_LIST: OnOpenList(); break;
        case UWM_SHOW_SELBAR: OnShowSelBar(); break;
        case UWM_SHOW_CONFBAR: OnShowConfBar(); break;
        case UWM_OPEN_ISO: OnOpenIso(); break;
        case UWM_EXEC_ISO: OnExecIso(); break;
        case UWM_SHOW_LAV: OnShowLavFile(); break;
        case UWM_SHOW_PCS: OnShowPcsFile(); break;
        case WM_CLOSE: close(); break;
        default: break;
        }
        return true;
    }
    return QMainWindow::event(e);
}

void CMainFrame::timerEvent(QTimerEvent* e) {
    const int id = m_timers.IdOf(e->timerId());
    if (id == kStatusTimerId && g_machineConnected == 1) {
        // Killed during its own poll and re-armed after, so polls never overlap; a changed
        // STATUS_TIMER takes effect from the next tick.
        m_timers.Kill(kStatusTimerId);
        if (g_pCncState != nullptr) g_pCncState->PollStatus(kStatusTimerId);
        // While the window is being destroyed, the timer is not re-armed.
        if (!m_destroying) m_timers.Set(kStatusTimerId, StatusTimerPeriod(ReadStatusTimer()));
        return;
    }
    // Timers other than the status timer, and the status timer while offline, go to the base
    // class.
    QMainWindow::timerEvent(e);
}

bool CMainFrame::CanClose() const {
    // Closing is refused while an execution runs, or while a connected controller reports R454 as
    // non-zero.
    if (executionRunning != 0) return false;
    if (g_machineConnected == 1 && g_pCncState != nullptr && g_pCncState->GetR454() != 0) return false;
    return true;
}

void CMainFrame::OnTerminationRequest() {
    if (m_inStartWait) {
        // During the start-up's wait nothing more is read from the controller (a read now
        // could raise its own box): the wait ends, its boxes end, and the window closes once
        // its creation is done.
        m_startWaitStop = true;
        app::EndAllMessageBoxes();
        return;
    }
    // A refused termination request writes its warning to standard error rather than to a box.
    if (!CanClose()) {
        std::fprintf(stderr, "[%s] %s\n", MsgString("T_ATTENZIONE"), MsgError("NO_EMERGENCY"));
        return;
    }
    // Open message boxes are ended before the window closes.
    app::EndAllMessageBoxes();
    close();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // A refused close, whether from the menu or from the window manager, shows a warning and
    // leaves the window open.
    if (!CanClose()) {
        ShowBox("T_ATTENZIONE", MsgError("NO_EMERGENCY"), BoxButtons::Ok, BoxIcon::Warning);
        e->ignore();
        return;
    }
    e->accept();
}

void CMainFrame::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    LayoutBars();
    WinRect view;
    if (!GetViewPlacement(view)) return;
    // Visible selection and confirmation dialogs are refitted to the view on each resize. The
    // execution dialog is placed over the view using both the window-relative and the screen
    // rectangle.
    for (QDialog* d : {selBarDialog.data(), confBarDialog.data()})
        if (auto* rd = qobject_cast<ui::CResizeDialog*>(d); rd != nullptr && rd->isVisible()) rd->FitToMainView(view);
    if (auto* rd = qobject_cast<ui::CResizeDialog*>(execDialog.data()); rd != nullptr && rd->isVisible())
        rd->PlaceOverMainView(view, ViewScreenRect());
}

void CMainFrame::moveEvent(QMoveEvent* e) {
    // A move changes only screen positions, so only the execution dialog, which is placed in
    // screen terms, follows it.
    QMainWindow::moveEvent(e);
    WinRect view;
    if (!GetViewPlacement(view)) return;
    if (auto* rd = qobject_cast<ui::CResizeDialog*>(execDialog.data()); rd != nullptr && rd->isVisible())
        rd->PlaceOverMainView(view, ViewScreenRect());
}

// ---------------------------------------------------------------- reports

void CMainFrame::ShowReport(const char* fileName) {
    // Reports are read from the program directory; a missing or unreadable one gives a non-modal
    // warning.
    const std::string path = ProgramDirPath(fileName);
    if (IsFileReadable(path.c_str())) {
        OpenInNotepad(path.c_str());
        return;
    }
    MessageBoxRequest r;
    r.title = "T_ATTENZIONE";
    r.text = MsgString("M_NO_INFO");
    r.icon = BoxIcon::Warning;
    r.taskModal = false;
    Ui().ShowMessageBox(r);
}

void CMainFrame::OnShowLavFile() { ShowReport("OUTPUT.LAV"); }
void CMainFrame::OnShowPcsFile() { ShowReport("OUTPUT.PCS"); }

// ---------------------------------------------------------------- destruction

void CMainFrame::DeleteJobDialogs() {
    // Deleting through the guarded pointers does nothing when a dialog is already gone, since
    // data() is then null and deleting null is a no-op.
    delete selBarDialog.data();
    delete confBarDialog.data();
}

CMainFrame::~CMainFrame() {
    // Set before the timers stop, so a poll still running does not re-arm the status timer.
    m_destroying = true;
    m_timers.KillAll();
    // The shutdown record is written while the controller state still exists, before it is
    // deleted.
    if (g_pCncState != nullptr) LogShutdown(*g_pCncState);
    delete g_pCncState;
    g_pCncState = nullptr;
    DeleteJobDialogs();
    // The bar list is freed only after the job dialogs are gone.
    delete g_pBarList;
    g_pBarList = nullptr;
    delete execDialog.data();
    delete execIsoDialog.data();
    delete g_pRallaTools;
    g_pRallaTools = nullptr;
    // Cleared last, so code reached during the teardown still finds the window.
    MainFrame = nullptr;
}
