// The round trip of every numeric field of the shared tables: each entry put into the real window
// as the operator puts it (typed key by key, so the filters run, or pasted whole) and OK'd, then
// the program's own reader of that key reads the file. Each entry either gives back the value the
// window showed, or is refused in one box naming the field and its range, the file unchanged.
// Windows: the parameter rows of the twelve dialogs on each variant, the tool edit and the tool
// table's coolant box, the profile set edit, and the numeric lists of the label dialog.
#include "tool_dialogs_fixture.h"

#include <QKeyEvent>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "machine/number_entry.h"
#include "machine/profile_overrides.h"
#include "machine/tool_table.h"
#include "platform/text.h"
#include "ui/LabelDialogs.h"
#include "ui/ParProfDialog.h"
#include "ui/par_prof_logic.h"
#include "ui/param_dialog_tables.h"
#include "ui/tool_table_model.h"

namespace {

using paramtest::Child;
using paramtest::ClickIn;
using scratch::ReadFile;
using scratch::WriteFile;

// One entry of the table and how it reaches the field.
struct Entry {
    const char* what;
    QString text;
    bool paste; // pasted whole (with a line end a key cannot type), else typed key by key
};

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"5.", QStringLiteral("5."), false},
        {"5.0", QStringLiteral("5.0"), false},
        {"+5", QStringLiteral("+5"), false},
        {"blank 5", QStringLiteral(" 5"), false},
        {"5 blank", QStringLiteral("5 "), false},
        {"-0", QStringLiteral("-0"), false},
        {"2.5 with its line end", QStringLiteral("2.5\n"), true},
        {"0x10", QStringLiteral("0x10"), false},
        {"1e2", QStringLiteral("1e2"), false},
        {"a full-width 5", QString(QChar(0xFF15)), false},
        {"40 digits", QStringLiteral("1234567890123456789012345678901234567890"), false},
    };
    return entries;
}

// Replaces the field's text by the entry: typed, each character a key press with its text (the
// filter runs after each), or pasted (one change, the filter runs once).
void Enter(QLineEdit* edit, const Entry& e) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (e.paste) {
        edit->insert(e.text);
        return;
    }
    for (const QChar c : e.text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// The value a field shows: its text, blanks and line ends around it aside, read as one number.
bool ShownValue(const QString& text, double* value) {
    const std::string s = text.trimmed().toStdString();
    return !s.empty() && plat::ParseDouble(s, *value);
}

// What became of one entry.
struct Trip {
    QString shown;                  // the field's text when OK was pressed
    bool taken = false;             // the window closed with OK
    std::vector<std::string> boxes; // the boxes it showed
    std::string before, after;      // the field's file around the OK
};

// The digits after the point of a number's text, blanks and line ends around it aside.
std::size_t FractionDigits(const std::string& text) {
    const std::string t = QString::fromStdString(text).trimmed().toStdString();
    const std::size_t point = t.find('.');
    return point == std::string::npos ? 0 : t.size() - point - 1;
}

// A taken entry is read back by the key's reader as the value the window showed (expected():
// the shown value in the reader's units); a refused one showed one box with one of the names
// of the field and its range, and left the file byte for byte. storedText, when given, is the
// key's text in the file; whole: the field takes whole numbers.
void Check(const Trip& t, const std::vector<std::string>& names, const std::function<double(double)>& expected,
           const std::function<double()>& read, const std::function<std::string()>& storedText = nullptr,
           bool whole = false) {
    if (t.taken) {
        EXPECT_TRUE(t.boxes.empty()) << t.boxes.front();
        if (storedText) {
            // The text in the file is the plain form of the value: no sign but a minus below 0,
            // no blank, line end or point with nothing after it ("-0" is "0"); a whole field's
            // digits only ("5.0" is "5"), another field's fraction digits as shown ("5.0").
            const std::string stored = storedText();
            EXPECT_TRUE(IsPlainNumberText(stored, whole ? NumberKind::Whole : NumberKind::SignedDecimal))
                << "stored as \"" << stored << "\"";
            EXPECT_EQ(FractionDigits(stored), whole ? 0 : FractionDigits(t.shown.toStdString()))
                << "stored as \"" << stored << "\", shown \"" << t.shown.toStdString() << "\"";
        }
        double shown = 0.0;
        ASSERT_TRUE(ShownValue(t.shown, &shown)) << "taken, but the field showed no number: \""
                                                 << t.shown.toStdString() << "\"";
        EXPECT_EQ(read(), expected(shown)) << "the field showed \"" << t.shown.toStdString() << "\"";
        return;
    }
    ASSERT_EQ(t.boxes.size(), 1u) << "refused, but told in " << t.boxes.size() << " boxes";
    const std::string& box = t.boxes.front();
    EXPECT_NE(box.find(MsgError("LIMIT_RANGE")), std::string::npos) << "no range in: " << box;
    bool named = false;
    for (const std::string& n : names) named = named || (!n.empty() && box.find(n) != std::string::npos);
    EXPECT_TRUE(named) << "the field is not named in: " << box;
    EXPECT_EQ(t.after, t.before) << "a refused entry changed the file";
}

std::vector<std::string> Texts(const std::vector<MessageBoxRequest>& boxes) {
    std::vector<std::string> out;
    for (const MessageBoxRequest& b : boxes) out.push_back(b.text);
    return out;
}

double Thousandths(double mm) { return ToThousandths(mm); }

class NumberRoundTripTest : public tooltest::ToolDialogTest {
protected:
    void Install(int variant) {
        Reinstall(variant);
        for (int& on : g_extraPositionOn) on = 1; // every ralla position's rows editable
    }
};

} // namespace

// Every number row of the twelve parameter dialogs, on each variant (a row once, on the first
// variant of 1, 0, 2 that lets it be edited): the parameter loader's own parse of the key gives
// the value the row showed. One case per variant, so that they run side by side.
class ParameterRowsTest : public NumberRoundTripTest {
protected:
    // The dialogs first .. last - 1 of ParamDialogSpecs().
    void RowsOf(int variant, std::size_t first = 0, std::size_t last = 99);
};

TEST_F(ParameterRowsTest, Variant1FirstDialogs) { RowsOf(1, 0, 6); }
TEST_F(ParameterRowsTest, Variant1OtherDialogs) { RowsOf(1, 6); }
TEST_F(ParameterRowsTest, Variant0) { RowsOf(0); }
TEST_F(ParameterRowsTest, Variant2) { RowsOf(2); }

void ParameterRowsTest::RowsOf(int variant, std::size_t first, std::size_t last) {
    const std::vector<int> earlier = variant == 1 ? std::vector<int>{} : variant == 0 ? std::vector<int>{1}
                                                                                       : std::vector<int>{1, 0};
    int tested = 0;
    {
        Install(variant);
        const std::string param = ReadFile(ParamPar()), config = ReadFile(ConfigPar()), tools = ReadFile(ToolsTxt());
        for (std::size_t k = first; k < std::min(last, ui::ParamDialogSpecs().size()); ++k) {
            const ui::ParamDialogSpec& spec = ui::ParamDialogSpecs()[k];
            std::vector<int> rows;
            Open(spec.command);
            for (int i = 0; i < dialog_->RowCount(); ++i) {
                const ParamDef& def = ParamTable(spec.group)[i];
                if (def.kind != kParamNumber || dialog_->RowHidden(i) || !dialog_->ValueControl(i)->isEnabled()) continue;
                bool before = false;
                for (const int v : earlier) {
                    const ui::RowLayout l = ui::DecideRow(spec, def, v, 1, 1);
                    before = before || (!l.hidden && !l.disabled);
                }
                if (!before) rows.push_back(i);
            }
            dialog_.reset();
            tested += static_cast<int>(rows.size());
            const std::string file = spec.group == 5 || spec.group == 7 ? ConfigPar() : ParamPar();
            for (const int i : rows) {
                const ParamDef& def = ParamTable(spec.group)[i];
                // A window that refused an entry stays open with the files as they were: the
                // next entry goes into it; one that took it is opened anew on the files restored.
                for (const Entry& e : Entries()) {
                    SCOPED_TRACE(std::string(spec.className) + " variant " + std::to_string(variant) + " " + def.key +
                                 " <- " + e.what);
                    if (dialog_ == nullptr) {
                        WriteFile(ParamPar(), param);
                        WriteFile(ConfigPar(), config);
                        WriteFile(ToolsTxt(), tools);
                        Open(spec.command);
                    }
                    ui_->boxes.clear();
                    Trip t;
                    t.before = ReadFile(file);
                    QLineEdit* edit = qobject_cast<QLineEdit*>(dialog_->ValueControl(i));
                    ASSERT_NE(edit, nullptr);
                    Enter(edit, e);
                    t.shown = edit->text();
                    const std::string label = qobject_cast<QLabel*>(Child(dialog_.get(), ui::kParamLabelId + i))
                                                  ->text()
                                                  .toStdString();
                    Click(IDOK);
                    t.taken = dialog_->result() == IDOK && !dialog_->isVisible();
                    t.boxes = Texts(ui_->boxes);
                    t.after = ReadFile(file);
                    if (!dialog_->isVisible()) dialog_.reset();
                    Check(t, {label}, [](double v) { return v; },
                          [&] {
                              // The loader's own steps: the key's text, then its parse.
                              char text[kParamTextSize] = {};
                              ReadParamText(spec.group, i, text, sizeof text);
                              double v = NAN;
                              EXPECT_EQ(ParseParamValue(*g_pSettings, text, def, &v, -1), kParamOk) << text;
                              return v;
                          },
                          [&] {
                              char text[kParamTextSize] = {};
                              ReadParamText(spec.group, i, text, sizeof text);
                              return std::string(text);
                          },
                          ui::DecideRow(spec, def, variant, 1, 1).filter == ui::ParamFilter::Integer);
                }
                dialog_.reset();
            }
        }
    }
    EXPECT_GT(tested, variant == 1 ? 30 : 0);
}

// Every number field of the profile set edit on each variant: the list reader's getter of the
// key (the effective value a bar of that profile takes) gives the value the field showed.
TEST_F(NumberRoundTripTest, ProfileSetEdit) {
    // The effective value of a key as a bar of the profile reads it, and the machine's value an
    // empty entry of a key with a machine fallback stands for.
    struct Reader {
        std::function<double()> read;
        double fallback = 0;
    };
    const char* se = "RT";
    const char* co = "P1";
    const auto readerOf = [&](const std::string& key) -> Reader {
        const MachineSettings& s = *g_pSettings;
        if (key == "OFFY") return {[=] { return double(CpGetOffY(se, co)); }};
        if (key == "OFFZ") return {[=] { return double(CpGetOffZ(se, co)); }};
        if (key == "OFFY_PINZA") return {[=, &s] { return double(CpGetOffYPinza(se, co, s)); }};
        if (key == "OFFZ_PINZA") return {[=, &s] { return double(CpGetOffZPinza(se, co, s)); }};
        if (key == "OFFC_PINZA") return {[=, &s] { return double(CpGetOffCPinza(se, co, s)); }};
        if (key == "VELH_CUT") return {[=, &s] { return double(CpGetVelhCut(se, co, s)); }};
        if (key == "CH_V_VICE") return {[=, &s] { return double(CpGetChVVice(se, co, s)); }};
        if (key == "CH_H_VICE") return {[=, &s] { return double(CpGetChHVice(se, co, s)); }};
        if (key == "HEAD_SCRAP") return {[=, &s] { return double(CpGetHeadScrap(se, co, s)); }, double(s.SCARTO_TESTA)};
        if (key == "TAIL_SCRAP") return {[=, &s] { return double(CpGetTailScrap(se, co, s)); }, double(s.SCARTO_CODA)};
        if (key == "POSIZ_SCRAP")
            return {[=, &s] { return double(CpGetPosizScrap(se, co, s)); }, double(s.SCARTO_POSIZ)};
        if (key == "ING_SCARICO") return {[=] { return double(CpGetIngScarico(se, co)); }, 0};
        if (key == "NR_LABEL") return {[=] { return double(CpGetNrLabel(se, co)); }, 1};
        if (key == "DELTA_DIMY")
            return {[=, &s] {
                        int32_t v = 0;
                        EXPECT_EQ(ParseThousandths(CpReadDeltaDimY(se, co, s).c_str(), &v), 0);
                        return double(v);
                    },
                    double(s.DELTA_DIM_Y)};
        ADD_FAILURE() << "no reader for " << key;
        return {[] { return NAN; }};
    };
    int fields = 0;
    for (const int variant : {1, 2, 0}) {
        Install(variant);
        ui::WriteDefaultSet(se, co, *g_pSettings, variant);
        const std::string cp = dir_ + "CONF/RT.CP";
        const std::string set = ReadFile(cp);
        for (const ui::ProfileSetField& f : ui::ProfileSetFields()) {
            if (!f.OnVariant(variant) || f.errorKey == nullptr) continue;
            ++fields;
            const Reader reader = readerOf(f.key);
            const bool count = std::strcmp(f.key, "NR_LABEL") == 0;
            for (const Entry& e : Entries()) {
                SCOPED_TRACE(std::string("profile set variant ") + std::to_string(variant) + " " + f.key + " <- " +
                             e.what);
                WriteFile(cp, set);
                ui_->boxes.clear();
                Trip t;
                t.before = ReadFile(cp);
                {
                    ui::CParProfEditDialog dlg(nullptr, se, co);
                    dlg.show();
                    auto* edit = qobject_cast<QLineEdit*>(Child(&dlg, f.controlId));
                    ASSERT_NE(edit, nullptr);
                    Enter(edit, e);
                    t.shown = edit->text();
                    ClickIn(&dlg, IDOK);
                    t.taken = dlg.result() == IDOK && !dlg.isVisible();
                }
                t.boxes = Texts(ui_->boxes);
                t.after = ReadFile(cp);
                if (t.taken && t.shown.trimmed().isEmpty() && f.machineFallback) {
                    // An empty entry stands for the machine's value.
                    EXPECT_TRUE(t.boxes.empty());
                    EXPECT_EQ(reader.read(), reader.fallback);
                    continue;
                }
                Check(t, {MsgString(f.Label(variant)), MsgError(f.errorKey)},
                      [count](double v) { return count ? v : Thousandths(v); }, reader.read, [&] {
                          return plat::ReadProfileString(co, f.key, "", cp.c_str());
                      },
                      count);
            }
        }
    }
    EXPECT_GE(fields, 20);
}

// Every number cell of the tool edit, on a mill and on a tap (whose reduction takes a minus), and
// the table's coolant box: the table written as the tool table writes it on OK, then read by the
// tool table reader, gives the value the cell showed.
TEST_F(NumberRoundTripTest, ToolEditAndToolTable) {
    // Tools whose every size is set and whose lengths leave room: any one value within its range
    // keeps the tool whole, so a refusal is the value's own.
    ToolTable table;
    ASSERT_EQ(ReadToolTable(table), 0) << g_errorText;
    const auto put = [&](const char* name, int kind) {
        const int slot = ui::TakeToolSlot(table);
        ToolFileRecord& r = table.records[static_cast<std::size_t>(slot)];
        r = ToolFileRecord{};
        std::strcpy(r.name, name);
        r.kind = kind;
        r.inUse = 1;
        r.cooling = 10;
        r.speed = kind == 4 ? 400 : 3000;
        r.feed = kind == 4 ? 1.0f : 2.0f;
        r.plunge = kind == 4 ? 10.0f : 100.0f;
        for (int i = 0; i < 3; ++i) {
            r.diameter[i] = 8.0f - 2.0f * i;
            r.length[i] = 0.5f;
        }
        r.shankDiameter = 8;
        r.tipDiameter1 = r.tipDiameter2 = 20;
        r.tipLength1 = r.tipLength2 = 0.5f;
        r.totalLength = 900;
    };
    put("RTMILL", 0);
    put("RTTAP", 4);
    ASSERT_EQ(WriteToolTable(table, table.headerNumber), 0) << g_errorText;
    const std::string tools = ReadFile(ToolsTxt());
    const auto field = [](const char* name, ToolField which) {
        ToolTable t;
        EXPECT_EQ(ReadToolTable(t), 0) << g_errorText;
        const int slot = ui::FindToolByName(t, name);
        EXPECT_GE(slot, 0) << name;
        return slot < 0 ? NAN : ToolFieldValue(t.records[static_cast<std::size_t>(slot)], which);
    };
    struct Cells {
        const char* tool;
        int kind;
        std::vector<int> cells;
    };
    std::vector<int> all;
    for (int c = 0; c < ui::kToolCellCount; ++c)
        if (c != ui::kCellKind) all.push_back(c);
    for (const Cells& group : {Cells{"RTMILL", 0, all}, Cells{"RTTAP", 4, {ui::kCellFeed, ui::kCellSecond}}}) {
        for (const int cell : group.cells) {
            for (const Entry& e : Entries()) {
                SCOPED_TRACE(std::string("tool ") + group.tool + " cell " + std::to_string(cell) + " <- " + e.what);
                WriteFile(ToolsTxt(), tools);
                ui_->boxes.clear();
                Trip t;
                t.before = tools;
                ui::CToolDialog& d = OpenTools();
                Select(group.tool);
                tooltest::ModalScript script(&d);
                script.Then([&](QWidget* w) {
                    auto* edit = qobject_cast<QLineEdit*>(Child(w, ui::kToolCellValueId + cell));
                    Enter(edit, e);
                    t.shown = edit->text();
                    ClickIn(w, IDOK);
                    if (w->isVisible()) QMetaObject::invokeMethod(w, "reject");
                });
                Command(ui::CToolDialog::kEditId, script);
                t.boxes = Texts(ui_->boxes);
                ClickIn(&d, IDOK);
                t.taken = t.boxes.empty();
                t.after = ReadFile(ToolsTxt());
                tool_.reset();
                const ToolField which = ui::CellField(cell);
                const int intCell = cell == ui::kCellSpeed || cell == ui::kCellCoolant;
                Check(t, {MsgString(ui::CellLabelKey(cell, group.kind))},
                      [intCell](double v) { return intCell ? v : double(static_cast<float>(v)); },
                      [&] { return field(group.tool, which); });
            }
        }
    }
    // The coolant value of the whole table, in its input box.
    for (const Entry& e : Entries()) {
        SCOPED_TRACE(std::string("tool table coolant <- ") + e.what);
        WriteFile(ToolsTxt(), tools);
        ui_->boxes.clear();
        Trip t;
        t.before = tools;
        ui::CToolDialog& d = OpenTools();
        tooltest::ModalScript script(&d);
        script.Then([&](QWidget* w) {
            auto* edit = qobject_cast<QLineEdit*>(Child(w, ui::kIdEntry));
            Enter(edit, e);
            t.shown = edit->text();
            ClickIn(w, IDOK);
            if (w->isVisible()) QMetaObject::invokeMethod(w, "reject");
        });
        Command(ui::CToolDialog::kCoolantId, script);
        t.boxes = Texts(ui_->boxes);
        ClickIn(&d, IDOK);
        t.taken = t.boxes.empty();
        t.after = ReadFile(ToolsTxt());
        tool_.reset();
        Check(t, {MsgString("S_REFRIG_IN")}, [](double v) { return v; }, [] {
            ToolTable read;
            EXPECT_EQ(ReadToolTable(read), 0) << g_errorText;
            return double(read.headerNumber);
        });
    }
}

// The label dialogs hold no typed number: their numbers (barcode height, heading and text
// sizes) are chosen from lists. Each choice is read back by the settings loader as the number
// the list showed.
TEST_F(NumberRoundTripTest, LabelDialogNumbersAreChosenAndReadBackAsShown) {
    struct List {
        int id;
        int MachineSettings::*field;
    };
    for (const List& l : {List{243, &MachineSettings::BC_HEIGHT}, List{239, &MachineSettings::HEAD_FONT},
                          List{241, &MachineSettings::FONT}}) {
        for (int item = 0;; ++item) {
            ui::CParLabelDialog d(nullptr);
            d.show();
            auto* combo = qobject_cast<QComboBox*>(Child(&d, l.id));
            ASSERT_NE(combo, nullptr);
            if (item >= combo->count()) break;
            SCOPED_TRACE(std::to_string(l.id) + " item " + std::to_string(item));
            combo->setCurrentIndex(item);
            const int shown = combo->currentText().toInt();
            ClickIn(&d, IDOK);
            // The settings loader of the program's start.
            g_pSettings->LoadGeneralSettings();
            EXPECT_EQ(g_pSettings->*l.field, shown);
        }
    }
}
