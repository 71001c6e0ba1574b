// The profile sets dialog and the set edit dialog offscreen, with the ".CP" bytes compared.
// The fixture first: the machine headers use names that Qt defines as macros.
#include "par_prof_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "machine/number_entry.h"
#include "machine/profile_overrides.h"
#include "ui/ParProfDialog.h"
#include "machine/window_scale.h"
#include "ui/ViewDxfStatic.h"

namespace parproftest {
namespace {

using namespace ui::parprof;

// Looks a widget up by its object name "id_<id>", so every control the dialogs expose must be
// named that way; it yields null when no child of type T has that name.
template <typename T>
T* Find(QWidget* dlg, int id) {
    return dlg->findChild<T*>(QStringLiteral("id_%1").arg(id));
}
// Maps a set field key to its control id through the field table, so the key must be one that
// ui::FindSetField finds.
int Id(const char* key) { return ui::FindSetField(key)->controlId; }
std::string Text(QWidget* dlg, const char* key) { return Find<QLineEdit>(dlg, Id(key))->text().toStdString(); }
// Selecting all before key clicks makes the typed text replace the whole field, and it passes
// through the edit's input filtering as an operator's typing would, unlike setText.
void Type(QWidget* dlg, const char* key, const char* text) {
    QLineEdit* e = Find<QLineEdit>(dlg, Id(key));
    e->selectAll();
    QTest::keyClicks(e, text);
}
// Item texts in list order, so a test can compare a whole list with one vector.
std::vector<std::string> Items(QComboBox* box) {
    std::vector<std::string> v;
    for (int i = 0; i < box->count(); ++i) v.push_back(box->itemText(i).toStdString());
    return v;
}
std::vector<std::string> Items(QListWidget* box) {
    std::vector<std::string> v;
    for (int i = 0; i < box->count(); ++i) v.push_back(box->item(i)->text().toStdString());
    return v;
}

// Each test starts with two series files: ALU60 holds A6010 (flag 1) and T6001 (flag -1), and
// PVC70 holds only P7020.
class SetsDialogTest : public ParProfTest {
protected:
    void SetUp() override {
        ParProfTest::SetUp();
        // T6001's negative FLAG lets tests check that such a set stays out of the code list yet
        // survives rewrites of the file.
        WriteCp("ALU60", "[A6010]\nFLAG=1\nOFFY=25.4\nTIPO_TAGLIO=7\nSALITA_LAMA=3\n[T6001]\nFLAG=-1\n");
        WriteCp("PVC70", "[P7020]\nFLAG=1\nTIPO_TAGLIO=1\n");
    }
    // Builds the sets dialog with its drawing chooser replaced: the stub records each folder it is
    // opened in and hands back `chosen`. Showing the dialog lets isVisible checks mean something.
    std::unique_ptr<ui::CParProfDialog> Open(bool listOpen = false) {
        auto dlg = std::make_unique<ui::CParProfDialog>(nullptr, listOpen);
        dlg->SetDrawingChooser([this](const std::string& folder, std::string& path) {
            chooserFolders.push_back(folder);
            path = chosen;
            // An empty `chosen` makes the stub return 2 and leave no usable path; anything else
            // returns 1 with the path set.
            return chosen.empty() ? 2 : 1;
        });
        dlg->show();
        return dlg;
    }
    // The path the stub chooser hands back; tests set it before calling OnNew or OnCopy.
    std::string chosen;
    // Every folder the chooser was opened in, in call order.
    std::vector<std::string> chooserFolders;
};

TEST_F(SetsDialogTest, ListsSeriesAndCodesAndShowsTheFirstSet) {
    auto dlg = Open();
    EXPECT_EQ(Items(dlg->SeriesBox()), (std::vector<std::string>{"ALU60", "PVC70"}));
    EXPECT_EQ(Items(dlg->CodeBox()), (std::vector<std::string>{"A6010"}));   // T6001's FLAG is negative
    EXPECT_EQ(dlg->CurrentCode(), "A6010");
    // The stored OFFY of 25.4 is shown with two decimals.
    EXPECT_EQ(Text(dlg.get(), "OFFY"), "25.40");
    // TIPO_TAGLIO=7 is shown as "Default", while PVC70's value of 1 is shown as a message text,
    // checked further down.
    EXPECT_EQ(Text(dlg.get(), "TIPO_TAGLIO"), "Default");
    EXPECT_FALSE(Find<QLineEdit>(dlg.get(), Id("SALITA_LAMA"))->isVisible());   // variant 1
    EXPECT_TRUE(Find<QCheckBox>(dlg.get(), Id("RIB_SCAR"))->isVisible());
    // The preview's drawing path follows the selected code.
    EXPECT_NE(dlg->Preview()->Path().find("A6010"), std::string::npos);
    // Choosing the second series reloads the code list and selects its first set, P7020.
    dlg->SeriesBox()->setCurrentIndex(1);
    EXPECT_EQ(dlg->CurrentCode(), "P7020");
    EXPECT_EQ(Text(dlg.get(), "TIPO_TAGLIO"), MsgString("S_VETRO_INT"));
}

// The values only show here: their fields take no Tab stop and do not look like entries.
TEST_F(SetsDialogTest, ShownValuesTakeNoTabStopAndLookReadOnly) {
    auto dlg = Open();
    for (const char* key : {"OFFY", "OFFZ", "TIPO_TAGLIO", "DELTA_DIMY"}) {
        SCOPED_TRACE(key);
        QLineEdit* e = Find<QLineEdit>(dlg.get(), Id(key));
        EXPECT_TRUE(e->isReadOnly());
        EXPECT_EQ(e->focusPolicy(), Qt::NoFocus);
        // A base colour equal to the window colour makes the field look like plain background
        // rather than an entry.
        EXPECT_EQ(e->palette().color(QPalette::Base), e->palette().color(QPalette::Window));
    }
}

// An open list disables the four edit buttons, while Import needs both no open list and a nonzero
// IMPORT_DEFPRO; e.g. {false, 0} keeps the edits but disables Import.
TEST_F(SetsDialogTest, ButtonsFollowTheOpenListAndImportSwitch) {
    const struct {
        bool listOpen;
        int importDefpro;
        bool edits, import;
    } cases[] = {{false, 1, true, true}, {false, 0, true, false}, {true, 1, false, false}};
    for (const auto& c : cases) {
        // Set before each Open, so every dialog is built under its case's import switch.
        g_pSettings->IMPORT_DEFPRO = c.importDefpro;
        auto dlg = Open(c.listOpen);
        for (int id : {kNew, kDelete, kEdit, kCopy}) EXPECT_EQ(Find<QPushButton>(dlg.get(), id)->isEnabled(), c.edits);
        EXPECT_EQ(Find<QPushButton>(dlg.get(), kImport)->isEnabled(), c.import);
    }
}

// A drawing whose code already has a set is selected without a question; one without a set asks,
// and only a yes writes it.
TEST_F(SetsDialogTest, NewAsksOnlyForAProfileWithoutASet) {
    auto dlg = Open();
    chosen = "C:\\BRELON3\\VELMO\\DXF\\PVC70\\P7020.dxf";   // has a set: nothing asked, selected
    dlg->OnNew();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(dlg->CurrentSeries(), "PVC70");
    EXPECT_EQ(dlg->CurrentCode(), "P7020");
    // The chooser opened in the DXF folder of the series shown when OnNew ran (ALU60), not in the
    // folder of the drawing picked.
    EXPECT_EQ(chooserFolders.back(), "C:\\BRELON3\\VELMO\\DXF\\ALU60");

    chosen = "C:\\BRELON3\\VELMO\\DXF\\PVC70\\P7031.dxf";
    // ui.script queues the answers to the coming message boxes; IDNO here means the new set is not
    // written, so its flag reads 0.
    ui.script = {IDNO};
    dlg->OnNew();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, std::string(MsgString("M_NEW_PAR_PROF")) + " P7031?");
    EXPECT_EQ(CpReadFlag("PVC70", "P7031"), 0);
    ui.script = {IDYES};
    dlg->OnNew();
    // After the yes, P7031 is written with FLAG=1, listed after P7020 and selected.
    EXPECT_EQ(CpReadFlag("PVC70", "P7031"), 1);
    EXPECT_EQ(Items(dlg->CodeBox()), (std::vector<std::string>{"P7020", "P7031"}));
    EXPECT_EQ(dlg->CodeBox()->currentItem()->text().toStdString(), "P7031");
}

TEST_F(SetsDialogTest, DeletingTheOnlyCodeRemovesFileAndSeries) {
    auto dlg = Open();
    dlg->SeriesBox()->setCurrentIndex(1);
    ui.script = {IDYES};
    dlg->OnDelete();
    // PVC70 held one listed set, so deleting it removes the file and drops the series from the
    // box.
    EXPECT_FALSE(fs::exists(Cp("PVC70")));
    EXPECT_EQ(Items(dlg->SeriesBox()), (std::vector<std::string>{"ALU60"}));
    // ALU60's last listed code goes, its hidden set and file stay.
    ui.script = {IDYES};
    dlg->OnDelete();
    // Only the listed A6010 is removed; the hidden T6001 stays, and the rewrite uses CRLF line
    // ends.
    EXPECT_EQ(ReadCp("ALU60"), "[T6001]\r\nFLAG=-1\r\n");
    // The series stays in the box with an empty code list, since its file still exists.
    EXPECT_TRUE(Items(dlg->CodeBox()).empty());
}

// Copying A6010 onto P7020, which already has a set, asks M_NEW_PARPROF first: no leaves PVC70's
// bytes as they were, and yes copies OFFY 25.4 and TIPO_TAGLIO 7 and shows the target series.
TEST_F(SetsDialogTest, CopyAsksBeforeReplacingASet) {
    auto dlg = Open();
    chosen = "C:\\BRELON3\\VELMO\\DXF\\PVC70\\P7020.dxf";
    ui.script = {IDNO};
    const std::string before = ReadCp("PVC70");
    dlg->OnCopy();
    EXPECT_EQ(ui.boxes.back().text, MsgString("M_NEW_PARPROF"));
    EXPECT_EQ(ReadCp("PVC70"), before);
    ui.script = {IDYES};
    dlg->OnCopy();
    EXPECT_EQ(CpReadOffY("PVC70", "P7020"), "25.4");
    EXPECT_EQ(CpReadTipoTaglio("PVC70", "P7020"), 7);
    EXPECT_EQ(dlg->CurrentSeries(), "PVC70");
}

TEST_F(SetsDialogTest, ImportAsksPerSeriesAndReportsSkippedDrawings) {
    // DEFPRO.TXT sections are named series_code; WithCrLf gives the file CRLF line ends.
    WriteBytes(prog + "UTEN/DEFPRO.TXT", plat::WithCrLf("[ALU60_T6001]\nTypeCut=1\n[PVC70_P7031]\nTypeCut=2\n"));
    WriteCp("ALU60", "[A6010]\nFLAG=1\n");
    WriteBytes(prog + "DXF/PVC70/P7031.dxf", "");
    auto dlg = Open();
    // The question names the file and the folder.
    ui.script = {IDYES, IDYES, IDNO, IDYES, IDOK};
    dlg->OnImport();
    const std::string dxf = g_pSettings->DIR_DXF;
    // Five answers are queued: the first box names DEFPRO.TXT's full path, the next boxes ask per
    // series, and the last reports sets skipped for lack of a drawing.
    ASSERT_GE(ui.boxes.size(), 5u);
    EXPECT_NE(ui.boxes[0].text.find(std::string(g_pSettings->DIR_UTEN) + "DEFPRO.TXT"), std::string::npos);
    EXPECT_EQ(ui.boxes[1].text, std::string(MsgString("M_IMPORTA_SERIE")) + " ALU60?");
    EXPECT_EQ(ui.boxes[2].text, std::string(MsgString("M_IMPORTA_SERIE")) + " ALU72?");
    EXPECT_EQ(ui.boxes[4].text, std::string(MsgString("M_DEFPRO_NO_DXF")) + "\nPVC70 P7031");
    EXPECT_EQ(CpReadTipoTaglio("ALU60", "T6001"), 1);
    // Only the answered series ALU60 gains T6001 with TypeCut 1 as its cut type, and the refreshed
    // list shows it next to A6010.
    EXPECT_EQ(Items(dlg->CodeBox()), (std::vector<std::string>{"A6010", "T6001"}));
    // Every wait cursor begun during the import was ended, and at least two were begun.
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_GE(ui.waitBegins, 2);
}

// ---------------------------------------------------------------- the edit dialog

class EditDialogTest : public ParProfTest {
protected:
    // Opens and shows the edit dialog on one set, A6010 of ALU60 unless told otherwise.
    std::unique_ptr<ui::CParProfEditDialog> Open(const char* series = "ALU60", const char* code = "A6010") {
        auto dlg = std::make_unique<ui::CParProfEditDialog>(nullptr, series, code);
        dlg->show();
        return dlg;
    }
};

// Inch cases divide millimetres by 25.4 and show four decimals: 25.41 / 25.4 = 1.000394 is shown
// as 1.0004, while flag 0 shows zero whatever is stored.
TEST_F(EditDialogTest, UnchangedOkWritesNothingAndKeepsTheFlag) {
    // A set not in force shows the offset the engine uses (none), not the one stored.
    const struct {
        int variant;
        int units;
        int flag;
        const char* stored;
        const char* shown;
    } cases[] = {{0, kUnitMillimetres, 0, "12.5", "0.00"}, {1, kUnitMillimetres, 1, "12.5", "12.50"},
                 {2, kUnitInches, 1, "25.40", "1.0000"}, {1, kUnitInches, 0, "25.41", "0.0000"},
                 {1, kUnitInches, 1, "25.41", "1.0004"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        ApplyMachineVariant(c.variant);
        SetUnitSystem(c.units);
        WriteCp("ALU60", "[A6010]\nFLAG=" + std::to_string(c.flag) + "\nOFFY=" + c.stored + "\nSALITA_LAMA=3\n");
        auto dlg = Open();
        EXPECT_EQ(Text(dlg.get(), "OFFY"), c.shown);
        EXPECT_EQ(Find<QWidget>(dlg.get(), kNotInForce)->isVisible(), c.flag == 0);
        // Read after Open, since opening may already fill the machine's values into the file; an
        // unchanged OK must then add nothing and keep the stored FLAG, 0 included.
        const std::string loaded = ReadCp("ALU60");   // the machine's values filled in on variant 1
        dlg->OnOK();
        EXPECT_EQ(dlg->result(), IDOK);
        EXPECT_EQ(ReadCp("ALU60"), loaded);
        EXPECT_EQ(CpReadFlag("ALU60", "A6010"), c.flag);
    }
}

// The clamp rotation is in degrees in both units: shown, typed and stored unconverted.
TEST_F(EditDialogTest, ClampRotationIsDegreesInInchMode) {
    // On both variants a rotation label reads degrees while a length label next to it reads
    // inches.
    for (int variant : {1, 2}) {
        SCOPED_TRACE(variant);
        ApplyMachineVariant(variant);
        SetUnitSystem(kUnitInches);
        WriteCp("ALU60", "[A6010]\nFLAG=1\nOFFC_PINZA=2.5\nOFFY=25.4\n");
        auto dlg = Open();
        EXPECT_EQ(Text(dlg.get(), "OFFC_PINZA"), "2.50");
        EXPECT_EQ(Find<QLabel>(dlg.get(), kUnitBase + 6)->text().toStdString(), MsgString("P_GRADI"));
        EXPECT_EQ(Find<QLabel>(dlg.get(), kUnitBase + 0)->text().toStdString(), MsgString("P_IN"));
        Type(dlg.get(), "OFFC_PINZA", "1.5");
        dlg->OnOK();
        EXPECT_EQ(CpReadOffCPinza("ALU60", "A6010"), "1.5");
        // The engine readers return thousandths: 1.5 degrees gives 1500 and 25.4 mm gives 25400,
        // so nothing was scaled by 25.4.
        EXPECT_EQ(CpGetOffCPinza("ALU60", "A6010", *g_pSettings), 1500);
        EXPECT_EQ(CpGetOffY("ALU60", "A6010"), 25400);   // the length went back to millimetres
        // A new sets dialog shows the stored degrees with two decimals.
        auto sets = std::make_unique<ui::CParProfDialog>(nullptr);
        sets->show();
        EXPECT_EQ(Text(sets.get(), "OFFC_PINZA"), "1.50");
    }
    // Back to millimetres, so later tests do not run in inch mode.
    SetUnitSystem(kUnitMillimetres);
}

// Each value keeps the limits of the machine parameter it overrides (CK_LIMITS on), and any
// value must fit the thousandths it is kept in; the box names the field and the range in the
// unit shown, and nothing is written.
TEST_F(EditDialogTest, ValuesOutsideTheirParametersLimitsAreRefused) {
    // With CK_LIMITS off, the machine limits no longer apply, but a value must still fit 32-bit
    // thousandths: 2147483647 / 1000 gives the ±2147484 mm shown in the range.
    const struct {
        int variant;
        int ckLimits;
        const char* key;
        const char* text;
        const char* range;   // null: accepted
    } cases[] = {
        {1, 1, "VELH_CUT", "-5", "0 .. 99999 mm/min"},      {1, 1, "VELH_CUT", "99999", nullptr},
        {1, 1, "VELH_CUT", "100000", "0 .. 99999 mm/min"},  {1, 0, "VELH_CUT", "100000", nullptr},
        {0, 1, "OFFY", "123456789012345678901234567890", "-9999 .. 9999 mm"},
        {0, 0, "OFFY", "123456789012345678901234567890", "-2147484 .. 2147484 mm"},
        {0, 1, "OFFZ_PINZA", "-10000", "-9999 .. 9999 mm"}, {2, 1, "OFFC_PINZA", "361", "-360 .. 360 deg"},
        {2, 1, "OFFC_PINZA", "-360", nullptr},              {2, 1, "CH_V_VICE", "-1", "0 .. 9999 mm"},
        {1, 1, "TAIL_SCRAP", "10000", "0 .. 9999 mm"},      {1, 1, "DELTA_DIMY", "-9999", nullptr},
        {1, 1, "ING_SCARICO", "-1", " .. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.text);
        ApplyMachineVariant(c.variant);
        g_pSettings->CK_LIMITS = c.ckLimits;
        WriteCp("ALU60", "[A6010]\nFLAG=1\n");
        auto dlg = Open();
        const std::string before = ReadCp("ALU60");
        // setText skips the typing filters, so text such as "-5" reaches the check on OK
        // unchanged.
        Find<QLineEdit>(dlg.get(), Id(c.key))->setText(c.text);
        dlg->OnOK();
        if (c.range == nullptr) {
            EXPECT_TRUE(ui.boxes.empty());
            EXPECT_NE(ReadCp("ALU60"), before);
        } else {
            ASSERT_NE(ui.LastBox(), nullptr);
            const std::string& text = ui.LastBox()->text;
            EXPECT_NE(text.find(MsgError("LIMIT_ERROR")), std::string::npos) << text;
            EXPECT_NE(text.find(c.range), std::string::npos) << text;
            EXPECT_EQ(text.find("not a valid number"), std::string::npos) << text;
            EXPECT_EQ(ReadCp("ALU60"), before);
            // After a refusal, focus goes back to the field that was refused.
            EXPECT_EQ(dlg->focusWidget(), Find<QLineEdit>(dlg.get(), Id(c.key)));
        }
        ui.boxes.clear();
    }
    // CK_LIMITS goes back to on for the tests that follow.
    g_pSettings->CK_LIMITS = 1;
}

// The stored set has no FLAG, and one edit makes OK write every shown value plus FLAG=1, in the
// dialog's field order, with CRLF ends.
TEST_F(EditDialogTest, OneChangeWritesEveryValueAndTheFlag) {
    ApplyMachineVariant(0);
    WriteCp("ALU60", "[A6010]\nOFFY=1\n");
    auto dlg = Open();
    // "Default" is the last cut type and the first blade rise.
    QComboBox* tipo = Find<QComboBox>(dlg.get(), Id("TIPO_TAGLIO"));
    QComboBox* salita = Find<QComboBox>(dlg.get(), Id("SALITA_LAMA"));
    // "Default" is index 2 of the cut types and index 0 of the blade rises, so those indices are
    // what gets written.
    EXPECT_EQ(tipo->currentIndex(), 2);
    EXPECT_EQ(tipo->currentText(), "Default");
    EXPECT_EQ(salita->currentIndex(), 0);
    EXPECT_EQ(Items(salita), (std::vector<std::string>{"Default", "1", "2", "3", "4"}));
    Type(dlg.get(), "OFFZ_PINZA", "-3.5");
    dlg->OnOK();
    // The set was not in force: its stored offset was not in use and the engine's 0 is written
    // as its field showed it.
    EXPECT_EQ(ReadCp("ALU60"), "[A6010]\r\nOFFY=0.00\r\nFLAG=1\r\nOFFZ=0.00\r\nTIPO_TAGLIO=2\r\nSALITA_LAMA=0\r\n"
                               "OFFY_PINZA=0.00\r\nOFFZ_PINZA=-3.5\r\n");   // millimetres: as typed
}

// Only HEAD_SCRAP is typed; the other values show what each stored text becomes when its field is
// left as it was.
TEST_F(EditDialogTest, ValuesLeftAsShownKeepTheirStoredTextWhenItIsPlain) {
    ApplyMachineVariant(1);
    // A set in force: "1", "0.00" and "5.0" are plain forms of their values and stay byte for
    // byte; "+2", "-0.00" and a label count "3.0" are not and are written in the plain form of
    // what their fields showed.
    WriteCp("ALU60", "[A6010]\nFLAG=1\nOFFY=1\nOFFZ=0.00\nOFFY_PINZA=+2\nOFFZ_PINZA=-0.00\nOFFC_PINZA=5.0\n"
                     "NR_LABEL=3.0\nTIPO_TAGLIO=2\n");
    auto dlg = Open();
    Type(dlg.get(), "HEAD_SCRAP", "7.50");
    dlg->OnOK();
    const std::string cp = ReadCp("ALU60");
    for (const char* line : {"\r\nOFFY=1\r\n", "\r\nOFFZ=0.00\r\n", "\r\nOFFY_PINZA=2.00\r\n",
                             "\r\nOFFZ_PINZA=0.00\r\n", "\r\nOFFC_PINZA=5.0\r\n", "\r\nNR_LABEL=3\r\n",
                             "\r\nHEAD_SCRAP=7.50\r\n"})
        EXPECT_NE(cp.find(line), std::string::npos) << line << " in\n" << cp;
}

// Empty text, a lone sign or point, and a fraction in a count are each refused on OK with a
// T_ERRORE box, and the file is left as it was.
TEST_F(EditDialogTest, BadNumbersKeepTheDialogOpenWithTheFieldsMessage) {
    const struct {
        int variant;
        const char* key;
        const char* text;
        const char* error;
    } cases[] = {
        {0, "OFFY", "", "ERR_OFFY_PROF"},          {1, "VELH_CUT", "-", "ERR_VELH_CUT"},
        {2, "CH_H_VICE", ".", "ERR_CH_H_VICE"},    {1, "DELTA_DIMY", "-.", "ERR_DELTA_DIM_Y"},
        {1, "HEAD_SCRAP", "-", "ERR_SCARTO_TESTA"}, {1, "NR_LABEL", "1.5", "ERR_NR_LABEL"},
        {1, "ING_SCARICO", ".", "ERR_ING_SCARICO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        ApplyMachineVariant(c.variant);
        WriteCp("ALU60", "[A6010]\nFLAG=1\n");
        auto dlg = Open();
        const std::string before = ReadCp("ALU60");
        Find<QLineEdit>(dlg.get(), Id(c.key))->setText(c.text);
        dlg->OnOK();
        ASSERT_NE(ui.LastBox(), nullptr);
        EXPECT_EQ(ui.LastBox()->title, "T_ERRORE");
        // A label count names why and the range it takes; the others their field's text and
        // the range.
        const ui::ProfileSetField& f = *ui::FindSetField(c.key);
        // The expected range comes from the same limits the dialog uses, and the unit key is taken
        // in millimetres.
        double low = 0, high = 0;
        ui::SetFieldLimits(f, *g_pSettings, &low, &high);
        const std::string expected =
            std::strcmp(c.key, "NR_LABEL") == 0
                ? std::string(MsgString("P_NR_LABEL")) + "\n" + MsgError("WHOLE_NUMBER_ERROR") + "\n" +
                      RangeText(0, INT32_MAX, nullptr)
                : std::string(MsgError(c.error)) + "\n" + RangeText(low, high, ui::SetFieldUnitKey(f, kUnitMillimetres));
        EXPECT_EQ(ui.LastBox()->text, expected);
        EXPECT_EQ(ReadCp("ALU60"), before);
        ui.boxes.clear();
    }
}

// Clearing a field that has a machine fallback stores -1, and a stored blade rise the list does
// not offer stays as stored.
TEST_F(EditDialogTest, EmptyFallbackFieldStoresMinusOneAndUnshownBladeRiseIsKept) {
    ApplyMachineVariant(1);
    WriteCp("ALU60", "[A6010]\nFLAG=1\nHEAD_SCRAP=9.00\nSALITA_LAMA=4\n");
    auto dlg = Open();
    // 4 is not among the offered rises, so nothing is selected; OK must not turn that into a
    // value.
    EXPECT_EQ(Find<QComboBox>(dlg.get(), Id("SALITA_LAMA"))->currentIndex(), -1);   // 4 is not offered here
    Find<QLineEdit>(dlg.get(), Id("HEAD_SCRAP"))->clear();
    dlg->OnOK();
    EXPECT_TRUE(ui.boxes.empty());
    const std::string file = ReadCp("ALU60");
    EXPECT_NE(file.find("\r\nHEAD_SCRAP=-1\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\r\nSALITA_LAMA=4\r\n"), std::string::npos) << file;
    // The engine's reader then takes the machine's head scrap.
    EXPECT_EQ(CpGetHeadScrap("ALU60", "A6010", *g_pSettings), g_pSettings->SCARTO_TESTA);
}

} // namespace
} // namespace parproftest

namespace parproftest {
namespace {

// With BRELON_GRAB_DIR set, both dialogs are grabbed on each variant at 1024x768 and 1920x1080
// for a look; each must fit its screen.
TEST_F(SetsDialogTest, DialogsFitTheScreens) {
    // When BRELON_GRAB_DIR is unset, the sizes are still checked but no images are saved.
    const char* grab = std::getenv("BRELON_GRAB_DIR");
    for (const auto& [w, h] : {std::pair{1024, 768}, std::pair{1920, 1080}}) {
        for (int variant : {0, 1, 2}) {
            // The screen size is set before each dialog is built, so its layout is made for that
            // screen.
            SetScreenSize(w, h);
            ApplyMachineVariant(variant);
            auto sets = Open();
            ui::CParProfEditDialog edit(nullptr, "ALU60", "A6010");
            edit.show();
            for (QWidget* dlg : {static_cast<QWidget*>(sets.get()), static_cast<QWidget*>(&edit)}) {
                EXPECT_LE(dlg->width(), w);
                // Each dialog must leave at least 40 pixels of the screen's height spare.
                EXPECT_LE(dlg->height() + 40, h);
                if (grab != nullptr)
                    dlg->grab().save(QString("%1/%2-v%3-%4.png").arg(grab, dlg == &edit ? "edit" : "sets")
                                         .arg(variant).arg(w));
            }
        }
    }
    // The screen size is reset after both sizes have been run.
    SetScreenSize(0, 0);
}

} // namespace
} // namespace parproftest
