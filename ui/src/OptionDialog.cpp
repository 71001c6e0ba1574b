// The preferences dialog (COptionDialog: label printing, working directories checked to fit their
// files, switches, sort and confirmation types, unit system) and the supervisor log dialog it opens.
#include "ui/OptionDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "dialog_texts.h"
#include "machine/file_routines.h"
#include "machine/globals.h"
#include "machine/label_settings.h"
#pragma push_macro("slots")
#undef slots
#include "machine/path_table.h"
#pragma pop_macro("slots")
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/ui_services.h"
#include "machine/units.h"
#include "platform/text.h"
#include "ui/ConfigBinder.h"
#include "ui/EditFilters.h"
#include "ui/InputDialog.h"
#include "ui/Pickers.h"
#include "ui/main_window_state.h"
#include "ui/qt_text.h"

namespace ui {

namespace {

// Machine name of the supervisor log: FilterTextEdit limit (19 characters).
constexpr int kMachineNameLimit = 20;

// Each row describes one control: its id, its kind, four layout numbers and the message key that
// SetControlTexts turns into its text in OnInitDialog. The numeric ids of the five directory
// labels (157, 166, 158, 159, 160) must stay equal to the label ids in kDirEntries, which name the
// entry in picker titles and error boxes. The two test check boxes have no text and are hidden by
// the constructor, but OnInitDialog still fills them and OnOK still reads them.
const std::vector<DialogControl> kOptionControls = {
    {149, ControlKind::GroupBox, 8, 6, 544, 186, "S_PATH"},
    {157, ControlKind::Static, 18, 30, 120, 22, "S_DIRLDA"},
    {opt::kDirLda, ControlKind::Edit, 142, 30, 312, 22, ""},
    {opt::kBrowseLda, ControlKind::PushButton, 460, 29, 84, 24, "S_SFOGLIA"},
    {166, ControlKind::Static, 18, 60, 120, 22, "S_DIRISO"},
    {opt::kDirIso, ControlKind::Edit, 142, 60, 312, 22, ""},
    {opt::kBrowseIso, ControlKind::PushButton, 460, 59, 84, 24, "S_SFOGLIA"},
    {158, ControlKind::Static, 18, 90, 120, 22, "S_DIRUTEN"},
    {opt::kDirUten, ControlKind::Edit, 142, 90, 312, 22, ""},
    {opt::kBrowseUten, ControlKind::PushButton, 460, 89, 84, 24, "S_SFOGLIA"},
    {159, ControlKind::Static, 18, 120, 120, 22, "S_DIRDXF"},
    {opt::kDirDxf, ControlKind::Edit, 142, 120, 312, 22, ""},
    {opt::kBrowseDxf, ControlKind::PushButton, 460, 119, 84, 24, "S_SFOGLIA"},
    {160, ControlKind::Static, 18, 150, 120, 22, "S_DIRVLK"},
    {opt::kDirVlk, ControlKind::Edit, 142, 150, 312, 22, ""},
    {opt::kBrowseVlk, ControlKind::PushButton, 460, 149, 84, 24, "S_SFOGLIA"},
    {400, ControlKind::GroupBox, 8, 196, 270, 196, "S_FUNC"},
    {opt::kLabelPrint, ControlKind::CheckBox, 18, 218, 252, 22, "S_LABEL"},
    {opt::kNoShort, ControlKind::CheckBox, 36, 242, 234, 22, "S_LABEL_NO_SHORT"},
    {opt::kChangeRalla, ControlKind::CheckBox, 18, 270, 252, 22, "S_CHANGE_RALLA"},
    {opt::kChangeRip, ControlKind::CheckBox, 18, 296, 252, 22, "S_AGGIORNA_RIP"},
    {opt::kSupervisor, ControlKind::PushButton, 18, 334, 170, 26, "B_SUPERVISOR"},
    {169, ControlKind::Static, 290, 198, 262, 20, "S_TIPO_SORT"},
    {opt::kTypeOttim, ControlKind::ComboBox, 290, 218, 262, kComboHeight, ""},
    {162, ControlKind::Static, 290, 250, 262, 20, "S_CONFIRM_EXEC"},
    {opt::kTypeExec, ControlKind::ComboBox, 290, 270, 262, kComboHeight, ""},
    {181, ControlKind::Static, 290, 302, 262, 20, "S_TIPO_SELEZ"},
    {opt::kTipoSelez, ControlKind::ComboBox, 290, 322, 262, kComboHeight, ""},
    {163, ControlKind::Static, 290, 354, 262, 20, "S_TIPO_BARCODE"},
    {opt::kBcFamily, ControlKind::ComboBox, 290, 374, 262, kComboHeight, ""},
    {401, ControlKind::GroupBox, 8, 400, 270, 60, "S_UN_MIS"},
    {opt::kMillimetres, ControlKind::CheckBox, 18, 426, 120, 22, "S_MILLIMETRI"},
    {opt::kInches, ControlKind::CheckBox, 144, 426, 124, 22, "S_POLLICI"},
    {opt::kTestAutoConfirm, ControlKind::CheckBox, 0, 0, 10, 10, ""},
    {opt::kTestHidePopups, ControlKind::CheckBox, 0, 0, 10, 10, ""},
    {kIdOk, ControlKind::DefPushButton, 372, 430, 84, 28, "B_OK"},
    {kIdCancel, ControlKind::PushButton, 466, 430, 84, 28, "B_ANNULLA"},
};

// Same row layout as kOptionControls. The label id 184 is also passed by CSupervisorDialog::OnOK,
// so the log directory's error box is titled with this label's text.
const std::vector<DialogControl> kSupervisorControls = {
    {185, ControlKind::GroupBox, 8, 6, 344, 196, "S_FUNC"},
    {sup::kLogOn, ControlKind::CheckBox, 18, 28, 320, 22, "S_ENAB_LOG"},
    {sup::kDaily, ControlKind::CheckBox, 36, 54, 140, 22, "S_LOG_GIORNO"},
    {sup::kMonthly, ControlKind::CheckBox, 186, 54, 156, 22, "S_LOG_MESE"},
    {190, ControlKind::Static, 18, 86, 130, 22, "S_NOME_MAC"},
    {sup::kMachineName, ControlKind::Edit, 152, 86, 190, 22, ""},
    {184, ControlKind::Static, 18, 114, 320, 20, "S_DIRLOG"},
    {sup::kDirLog, ControlKind::Edit, 18, 136, 234, 22, ""},
    {sup::kBrowse, ControlKind::PushButton, 258, 135, 84, 24, "S_SFOGLIA"},
    {193, ControlKind::Static, 18, 170, 130, 22, "COM MSV"},
    {sup::kPort, ControlKind::ComboBox, 152, 167, 120, kComboHeight, ""},
    {kIdOk, ControlKind::DefPushButton, 170, 214, 84, 28, "B_OK"},
    {kIdCancel, ControlKind::PushButton, 262, 214, 84, 28, "B_ANNULLA"},
};

// The directory entries: edit, its label, its browse button, the room it must leave.
struct DirEntry {
    // Id of the line edit that holds the directory.
    int edit;
    // Id of the static whose text becomes the folder picker's title and prefixes the too-long
    // message.
    int label;
    int browse;
    // Characters that must still fit after the directory within kStoredPathChars; 0 means the
    // directory alone may fill the limit. Only the tool directory reserves room here.
    int fileChars;
};
// CheckDirectories walks this array in its order and stops at the first refused entry, so a later
// entry is not normalised when an earlier one fails.
const DirEntry kDirEntries[] = {
    {opt::kDirLda, 157, opt::kBrowseLda, 0},
    {opt::kDirIso, 166, opt::kBrowseIso, 0},
    {opt::kDirUten, 158, opt::kBrowseUten, kToolDirFileChars},
    {opt::kDirDxf, 159, opt::kBrowseDxf, 0},
    {opt::kDirVlk, 160, opt::kBrowseVlk, 0},
};

// These casts give null when the id has no control or the control is of another kind; the helpers
// below treat null as unticked or empty.
QCheckBox* Check(const CResizeDialog* dlg, int id) { return qobject_cast<QCheckBox*>(dlg->Control(id)); }
QLineEdit* Edit(const CResizeDialog* dlg, int id) { return qobject_cast<QLineEdit*>(dlg->Control(id)); }
QComboBox* Combo(const CResizeDialog* dlg, int id) { return qobject_cast<QComboBox*>(dlg->Control(id)); }
// A missing check box reads as not ticked.
bool Ticked(const CResizeDialog* dlg, int id) {
    const QCheckBox* c = Check(dlg, id);
    return c != nullptr && c->isChecked();
}
// Does nothing when the id is not a check box.
void SetTicked(CResizeDialog* dlg, int id, bool on) {
    if (QCheckBox* c = Check(dlg, id)) c->setChecked(on);
}
// Gives an empty string when the edit is missing.
std::string EditText(const CResizeDialog* dlg, int id) {
    const QLineEdit* e = Edit(dlg, id);
    return e != nullptr ? FromQt(e->text()) : std::string();
}
std::string LabelText(const CResizeDialog* dlg, int id) {
    const auto* l = qobject_cast<QLabel*>(dlg->Control(id));
    return l != nullptr ? FromQt(l->text()) : std::string();
}

// A warning box with one OK button, titled by the T_ATTENZIONE key, showing the text found for
// key.
void Notice(const char* key) { ShowBox("T_ATTENZIONE", MsgString(key), BoxButtons::Ok, BoxIcon::Warning); }

// Two check boxes of which ticking one clears the other. A click on the ticked one leaves it
// ticked: OK stores the second choice whenever the first is not ticked, so the pair must never
// show neither.
void PairChecks(CResizeDialog* dlg, int a, int b) {
    QCheckBox* ca = Check(dlg, a);
    QCheckBox* cb = Check(dlg, b);
    // If either id is not a check box, no pairing is made and both boxes behave independently.
    if (ca == nullptr || cb == nullptr) return;
    // clicked is emitted only for user clicks, after the box has already toggled, so on == false
    // means the user unticked the ticked box. setChecked calls made in OnInitDialog do not trigger
    // this.
    const auto pair = [](QCheckBox* clicked, QCheckBox* other) {
        // The connection has other as its context, so it ends when that box is destroyed.
        QObject::connect(clicked, &QCheckBox::clicked, other, [clicked, other](bool on) {
            if (on)
                other->setChecked(false);
            else
                clicked->setChecked(true);
        });
    };
    // Wired both ways, so either box can be the one clicked.
    pair(ca, cb);
    pair(cb, ca);
}

// The folder picker on a directory entry: the picker's title is the entry's label; a chosen
// folder replaces the entry's text with a final backslash.
void BrowseInto(CResizeDialog* dlg, int editId, const std::string& title) {
    // The picker starts at the current entry. path is updated in place with the chosen folder.
    std::string path = AddTrailingBackslash(EditText(dlg, editId));
    // A zero return from the picker, or an empty path, leaves the entry unchanged.
    if (BrowseForFolderDlg(dlg, path, title) != 0 && !path.empty())
        Edit(dlg, editId)->setText(ToQt(AddTrailingBackslash(path)));
}

// Normalises the entry in place and refuses a directory that would not fit with its files:
// the message names the entry, the focus goes to it and nothing is written.
bool DirectoryAccepted(CResizeDialog* dlg, int editId, int labelId, int fileChars) {
    QLineEdit* edit = Edit(dlg, editId);
    if (edit == nullptr) return true;
    // The trimmed text is written back even when it is then refused, so the user sees the form
    // that was measured. For example, "  D:\work  " becomes "D:\work\".
    const std::string dir = NormaliseDirectory(FromQt(edit->text()));
    edit->setText(ToQt(dir));
    if (DirectoryFits(dir, fileChars)) return true;
    ShowBox("T_ERRORE", LabelText(dlg, labelId) + ": " + MsgString("M_DIR_TOO_LONG"), BoxButtons::Ok,
            BoxIcon::Warning);
    // Selecting the whole text lets the user retype the refused directory at once.
    edit->setFocus();
    edit->selectAll();
    return false;
}

// The record's text of a field as the binder reads it.
std::string Field(const char* value) { return value != nullptr ? std::string(value) : std::string(); }

} // namespace

// Only spaces are trimmed; tabs and other blanks are kept. Input made only of spaces gives first
// == npos, so an empty string goes to AddTrailingBackslash.
std::string NormaliseDirectory(const std::string& typed) {
    const std::size_t first = typed.find_first_not_of(' ');
    std::string dir = first == std::string::npos ? std::string() : typed.substr(first);
    const std::size_t last = dir.find_last_not_of(' ');
    // On an empty string last is npos, so erase(0) leaves it empty. Otherwise everything after the
    // last non-space character is cut off.
    dir.erase(last == std::string::npos ? 0 : last + 1);
    return AddTrailingBackslash(dir);
}

// The directory length and the reserved file characters together must not exceed kStoredPathChars.
// For example, a 20-character directory with fileChars 0 fits whenever kStoredPathChars is at
// least 20.
bool DirectoryFits(const std::string& dir, int fileNameChars) {
    return static_cast<int>(dir.size()) + fileNameChars <= kStoredPathChars;
}

// ---------------------------------------------------------------- COptionDialog

COptionDialog::COptionDialog(QWidget* parent) : CResizeDialog(parent) {
    // Creates every control of kOptionControls in a 560 by 468 dialog. Control() can only find ids
    // after this call.
    BuildControls(560, 468, kOptionControls);
    setModal(true);
    // The show gate is enabled here and opened as the last step of OnInitDialog, after the
    // controls are filled, scaled and centred.
    EnableShowGate();
    for (const DirEntry& d : kDirEntries) {
        // Caps typing at the stored length. DirectoryFits still applies, because the tool
        // directory must also leave room for its file names.
        Edit(this, d.edit)->setMaxLength(kStoredPathChars);
        // Copied into plain ints so that the lambda captures the values rather than the loop
        // reference.
        const int edit = d.edit;
        const int label = d.label;
        connect(qobject_cast<QPushButton*>(Control(d.browse)), &QPushButton::clicked, this,
                [this, edit, label] { OnBrowse(edit, label); });
    }
    // Hidden, but still loaded from and saved to the test globals.
    Control(opt::kTestAutoConfirm)->hide();
    Control(opt::kTestHidePopups)->hide();
    PairChecks(this, opt::kMillimetres, opt::kInches);
    // Connected to clicked, so only user clicks update the no-short box, not the setChecked call
    // in OnInitDialog.
    connect(Check(this, opt::kLabelPrint), &QCheckBox::clicked, this, [this] { OnLabelPrintClicked(); });
    connect(qobject_cast<QPushButton*>(Control(opt::kSupervisor)), &QPushButton::clicked, this,
            [this] { OnSupervisor(); });
    // OnInitDialog also calls OnSelezChanged directly, so the barcode box's state does not depend
    // on this signal firing while the combo is filled.
    connect(Combo(this, opt::kTipoSelez), &QComboBox::currentIndexChanged, this, [this] { OnSelezChanged(); });
    connect(qobject_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, &COptionDialog::OnOK);
    connect(qobject_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this, &COptionDialog::OnCancel);

    // The settings written on OK after the label printing, in their order. Each goes through
    // the record's setter, which writes its key only when the value changed.
    MachineSettings* s = g_pSettings;
    // Builds a text binding under GENERAL. With no settings record the field is null, so it reads
    // as empty and writes are skipped.
    auto dir = [s](int id, const char* key, char* field, void (MachineSettings::*set)(const char*)) {
        return Binding(id, "GENERAL", key, BindKind::Text)
            .Read([field] { return Field(field); })
            .Write([s, set](const std::string& v) {
                if (s != nullptr) (s->*set)(v.c_str());
            });
    };
    // Builds an integer binding. A null field reads as "0", and the written text goes through
    // atoi, so text that is not a number is stored as 0.
    auto flag = [s](int id, BindKind kind, const char* key, int* field, void (MachineSettings::*set)(int)) {
        return Binding(id, "GENERAL", key, kind)
            .Read([field] { return field != nullptr ? std::to_string(*field) : std::string("0"); })
            .Write([s, set](const std::string& v) {
                if (s != nullptr) (s->*set)(std::atoi(v.c_str()));
            });
    };
    static int zero = 0;   // selection and barcode types: always shown as their first item
    // Kept in write order: LDA, ISO, DXF and VLK, then the tool directory. This differs from the
    // on-screen order in kDirEntries.
    std::vector<Binding> list;
    list.push_back(dir(opt::kDirLda, "DIR_LDA", s ? s->DIR_LDA : nullptr, &MachineSettings::SetDirLda));
    list.push_back(dir(opt::kDirIso, "DIR_ISO", s ? s->DIR_ISO : nullptr, &MachineSettings::SetDirIso));
    list.push_back(dir(opt::kDirDxf, "DIR_DXF", s ? s->DIR_DXF : nullptr, &MachineSettings::SetDirDxf));
    list.push_back(dir(opt::kDirVlk, "DIR_VLK", s ? s->DIR_VLK : nullptr, &MachineSettings::SetDirVlk));
    // A new tool directory (case ignored) moves the tool table and the store with it.
    list.push_back(Binding(opt::kDirUten, "GENERAL", "DIR_UTEN", BindKind::Text)
                       .Read([s] { return Field(s ? s->DIR_UTEN : nullptr); })
                       .Write([s](const std::string& v) {
                           // Compared without case, so a change of case alone moves nothing and
                           // does not raise ToolsChanged.
                           if (s == nullptr || plat::EqualsNoCase(v, s->DIR_UTEN)) return;
                           s->SetDirUten(v.c_str());
                           // Both paths are taken from the setting just stored, so they match what
                           // was written.
                           SetToolsTxtPath(s->DIR_UTEN);
                           SetStoreIniPath(s->DIR_UTEN);
                           s->ToolsChanged = 1;
                       }));
    list.push_back(Binding(opt::kChangeRip, "GENERAL", "CHANGE_RIP", BindKind::Check)
                       .Read([s] { return std::to_string(s ? s->CHANGE_RIP : 0); })
                       .Write([s](const std::string& v) {
                           // The notice is shown only when the setter reports a nonzero result and
                           // the main window's list is open.
                           if (s != nullptr && s->SetChangeRip(std::atoi(v.c_str())) != 0 && MainWindowListOpen())
                               Notice("M_TAB_CHANGED");
                       }));
    const BindKind check = BindKind::Check;
    const BindKind combo = BindKind::ComboIndex;
    list.push_back(flag(opt::kChangeRalla, check, "CHANGE_RALLA", s ? &s->CHANGE_RALLA : nullptr,
                        &MachineSettings::SetChangeRalla));
    // Both read through zero, so Load always puts these combos at index 0 whatever is stored.
    list.push_back(flag(opt::kTipoSelez, combo, "TIPO_SELEZ", &zero, &MachineSettings::SetTipoSelez));
    list.push_back(flag(opt::kBcFamily, combo, "BC_FAMILY", &zero, &MachineSettings::SetBcFamily));
    list.push_back(flag(opt::kTypeExec, combo, "TYPE_EXEC", s ? &s->TYPE_EXEC : nullptr, &MachineSettings::SetTypeExec));
    list.push_back(
        flag(opt::kTypeOttim, combo, "TYPE_OTTIM", s ? &s->TYPE_OTTIM : nullptr, &MachineSettings::SetTypeOttim));
    // The form wraps this dialog's controls for the binder, which reads and writes the
    // configuration file in the kConfigPar path slot. Load runs in OnInitDialog and Save runs in
    // OnOK.
    m_form = std::make_unique<QtBinderForm>(this);
    m_binder = std::make_unique<ConfigBinder>(*m_form, PathSlot(PathTable::kConfigPar), std::move(list));
}

COptionDialog::~COptionDialog() = default;

void COptionDialog::OnInitDialog() {
    CResizeDialog::OnInitDialog();
    setWindowTitle(Msg("T_PREFER"));
    SetControlTexts(this, kOptionControls);
    // The item order is the stored value: index 0 is S_NO_OTT, 1 is S_O_ATTR, 2 is S_O_CODE.
    // Reordering these changes what existing settings mean.
    FillCombo(this, opt::kTypeOttim, {"S_NO_OTT", "S_O_ATTR", "S_O_CODE"});
    FillCombo(this, opt::kTypeExec, {"S_A_ALWAYS", "S_A_NEW_CODE", "S_A_NEVER"});
    FillCombo(this, opt::kTipoSelez, {"S_SEL_MANU", "S_SEL_BC_ADD", "S_SEL_BC_REPLACE", "S_SEL_BC_AUTO"});
    // These items are literal texts, not message keys.
    FillComboTexts(this, opt::kBcFamily, {"Standard", "EAN/Morvex", "CODABAR"});

    // Label printing: shown, then both values written back at once.
    m_labelPrint = GetLabelPrint() != 0;
    // No-short counts only when label printing is on. For example, stored print 0 with no-short 1
    // gives m_noShort false.
    m_noShort = m_labelPrint && GetLabelPrintNoShort() != 0;
    SetTicked(this, opt::kLabelPrint, m_labelPrint);
    SetTicked(this, opt::kNoShort, m_noShort);
    EnableControl(this, opt::kNoShort, m_labelPrint);
    // Writing back at once means the case above is stored as 0 even if the dialog is then
    // cancelled.
    SetLabelPrintNoShort(m_noShort ? 1 : 0);
    SetLabelPrint(m_labelPrint ? 1 : 0);

    // Loaded after the combos are filled, so the stored indices have items to select.
    m_binder->Load();
    EnableControl(this, opt::kTipoSelez, false);
    EnableControl(this, opt::kBcFamily, false);
    // Only 2 means inches; every other stored value shows millimetres. OnOK writes back only 1 or
    // 2.
    const bool inches = GetUnitSystem() == 2;
    SetTicked(this, opt::kMillimetres, !inches);
    SetTicked(this, opt::kInches, inches);
    SetTicked(this, opt::kTestAutoConfirm, g_testAutoConfirm != 0);
    SetTicked(this, opt::kTestHidePopups, g_testHidePopups != 0);
    // With the selection combo at index 0, this leaves the barcode family disabled.
    OnSelezChanged();
    Control(opt::kDirLda)->setFocus();

    ScaleToScreen();
    CentreOverMainWindow(this);
    OpenShowGate();
}

void COptionDialog::OnSelezChanged() {
    const QComboBox* selez = Combo(this, opt::kTipoSelez);
    // The barcode family is enabled only when a non-manual selection type (index other than 0) is
    // shown.
    EnableControl(this, opt::kBcFamily, selez != nullptr && selez->currentIndex() != 0);
}

void COptionDialog::OnLabelPrintClicked() {
    const bool on = Ticked(this, opt::kLabelPrint);
    EnableControl(this, opt::kNoShort, on);
    if (!on) {
        // Cleared at once in the configuration, whether or not the dialog is confirmed.
        SetTicked(this, opt::kNoShort, false);
        // Only clearing is written here. A newly ticked print box is stored only by OnOK.
        SetLabelPrintNoShort(0);
    }
}

void COptionDialog::OnBrowse(int editId, int labelId) { BrowseInto(this, editId, LabelText(this, labelId)); }

// The supervisor dialog is refused while the main window's list is open.
void COptionDialog::OnSupervisor() {
    if (MainWindowListOpen()) {
        Notice("M_LOG_ACCESS");
        return;
    }
    CSupervisorDialog dialog(this);
    // exec runs its own event loop, so this returns only after the supervisor dialog closes.
    dialog.exec();
}

bool COptionDialog::CheckDirectories() {
    for (const DirEntry& d : kDirEntries)
        if (!DirectoryAccepted(this, d.edit, d.label, d.fileChars)) return false;
    return true;
}

void COptionDialog::OnOK() {
    // Every directory is checked before anything is written.
    if (!CheckDirectories()) return;

    // Read once, so both label changes test the same state.
    const bool listOpen = MainWindowListOpen();
    const bool print = Ticked(this, opt::kLabelPrint);
    // Compared with the value shown at opening, so a change and its undo within one session writes
    // nothing.
    if (print != m_labelPrint) {
        if (g_pSettings != nullptr) g_pSettings->LabelChanged = 1;
        SetLabelPrint(print ? 1 : 0);
        if (listOpen) Notice("M_TAB_CHANGED");
    }
    const bool noShort = Ticked(this, opt::kNoShort);
    if (noShort != m_noShort) {
        if (g_pSettings != nullptr) g_pSettings->LabelChanged = 1;
        SetLabelPrintNoShort(noShort ? 1 : 0);
        if (listOpen) Notice("M_TAB_CHANGED");
    }
    // The hidden test boxes overwrite the test globals on every OK.
    g_testAutoConfirm = Ticked(this, opt::kTestAutoConfirm) ? 1 : 0;
    g_testHidePopups = Ticked(this, opt::kTestHidePopups) ? 1 : 0;

    // The binder writes the directories, switches and combo indices in the order of the
    // constructor's list.
    m_binder->Save();
    // The millimetres box ticked stores 1; otherwise inches is stored as 2. PairChecks keeps
    // exactly one of the two ticked.
    SetUnitSystem(Ticked(this, opt::kMillimetres) ? 1 : 2);
    done(IDOK);
}

// Closes without saving. Clearing no-short in OnLabelPrintClicked and the write-back in
// OnInitDialog have already happened.
void COptionDialog::OnCancel() { done(IDCANCEL); }

// ---------------------------------------------------------------- CSupervisorDialog

CSupervisorDialog::CSupervisorDialog(QWidget* parent) : CResizeDialog(parent) {
    // Builds the supervisor controls in a 360 by 252 dialog, with the same show-gate pairing as
    // COptionDialog.
    BuildControls(360, 252, kSupervisorControls);
    setModal(true);
    EnableShowGate();
    Edit(this, sup::kDirLog)->setMaxLength(kStoredPathChars);
    ConnectTextFilter(Edit(this, sup::kMachineName), kMachineNameLimit, true);
    PairChecks(this, sup::kDaily, sup::kMonthly);
    connect(Check(this, sup::kLogOn), &QCheckBox::clicked, this, [this] { OnLogOnClicked(); });
    connect(qobject_cast<QPushButton*>(Control(sup::kBrowse)), &QPushButton::clicked, this,
            [this] { BrowseInto(this, sup::kDirLog, MsgString("S_DIRLOG")); });
    connect(qobject_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, &CSupervisorDialog::OnOK);
    connect(qobject_cast<QPushButton*>(Control(kIdCancel)), &QPushButton::clicked, this,
            &CSupervisorDialog::OnCancel);
}

void CSupervisorDialog::OnInitDialog() {
    CResizeDialog::OnInitDialog();
    // The title of the supervisor log settings.
    setWindowTitle(Msg("T_SUPERVISOR"));
    SetControlTexts(this, kSupervisorControls);
    // The item index is the port number: "0" is index 0 and COM1 through COM4 are indices 1 to 4.
    FillComboTexts(this, sup::kPort, {"0", "COM1", "COM2", "COM3", "COM4"});
    if (QComboBox* port = Combo(this, sup::kPort)) {
        const int p = GetPortMsv();
        // A stored port outside the list leaves no selection (-1), and OnOK then keeps the stored
        // value.
        port->setCurrentIndex(p >= 0 && p < port->count() ? p : -1);
    }
    // Mode 0 means off, 1 daily and 2 monthly. Any other value, for example 3, shows logging off
    // with daily ticked.
    const int mode = g_pSettings != nullptr ? g_pSettings->LOG_SUPERVISOR : 0;
    SetTicked(this, sup::kLogOn, mode == 1 || mode == 2);
    // Daily is ticked even when logging is off, so the pair never shows neither box.
    SetTicked(this, sup::kDaily, mode != 2);
    SetTicked(this, sup::kMonthly, mode == 2);
    if (g_pSettings != nullptr) {
        Edit(this, sup::kMachineName)->setText(ToQt(g_pSettings->NOME_MACCHINA_LOG));
        Edit(this, sup::kDirLog)->setText(ToQt(g_pSettings->DIR_LOG));
    }
    // Sets the dependent controls' enabled state to match the loaded log switch.
    OnLogOnClicked();
    Control(sup::kLogOn)->setFocus();
    ScaleToScreen();
    CentreOverMainWindow(this);
    OpenShowGate();
}

void CSupervisorDialog::OnLogOnClicked() {
    const bool on = Ticked(this, sup::kLogOn);
    for (int id : {sup::kDaily, sup::kMonthly, sup::kMachineName, sup::kDirLog, sup::kPort, sup::kBrowse})
        EnableControl(this, id, on);
}

// Each changed value is written through its setter, and one notice is shown if any changed.
void CSupervisorDialog::OnOK() {
    MachineSettings* s = g_pSettings;
    // With no settings record, the dialog closes as accepted without writing anything.
    if (s == nullptr) {
        done(IDOK);
        return;
    }
    // The log directory is checked first, so a refusal leaves every supervisor setting untouched.
    if (!DirectoryAccepted(this, sup::kDirLog, 184, kLogDirFileChars)) return;

    bool written = false;
    // Off gives 0. When on, daily gives 1 and monthly gives 2, matching the mapping in
    // OnInitDialog.
    const int mode = !Ticked(this, sup::kLogOn) ? 0 : Ticked(this, sup::kDaily) ? 1 : 2;
    if (mode != s->LOG_SUPERVISOR) {
        s->SetLogSupervisor(mode);
        written = true;
    }
    const std::string dir = EditText(this, sup::kDirLog);
    // A change of case alone is not written.
    if (!plat::EqualsNoCase(dir, s->DIR_LOG)) {
        s->SetDirLog(dir.c_str());
        written = true;
    }
    // The machine name is the entry's first word.
    const std::string typed = EditText(this, sup::kMachineName);
    const std::size_t start = typed.find_first_not_of(' ');
    // For example, "  M1 line" gives start 2 and the next space at 4, so the name is "M1". With no
    // later space, find returns npos and substr takes the rest of the text.
    const std::string name =
        start == std::string::npos ? std::string() : typed.substr(start, typed.find(' ', start) - start);
    if (!plat::EqualsNoCase(name, s->NOME_MACCHINA_LOG)) {
        s->SetMachineLogName(name.c_str());
        written = true;
    }
    // A port the list does not hold (no selection) is kept as it is.
    const int port = Combo(this, sup::kPort)->currentIndex();
    // An index of -1 (no selection) is skipped, so the stored port stays as it was.
    if (port >= 0 && port != GetPortMsv()) {
        SetPortMsv(port);
        written = true;
    }
    // A single notice covers all changes.
    if (written) Notice("M_LOG_CHANGED");
    done(IDOK);
}

void CSupervisorDialog::OnCancel() { done(IDCANCEL); }

} // namespace ui
