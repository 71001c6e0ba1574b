// The tool table dialogs: the table's logic without a window, then the dialogs offscreen on a
// scratch copy of the demo installation, with "TOOLS.TXT" compared after OK and after Cancel.
#include "tool_dialogs_fixture.h"

#include <sys/resource.h>

#include <QDir>
#include <QLabel>
#include <csignal>
#include <cstring>

#include "machine/number_entry.h"
#include "machine/tool_table.h"
#include "refused_config_writes.h"
#include "platform/profile.h"
#include "ui/ToolDialog.h"
#include "ui/ViewDxfStatic.h"
#include "ui/tool_table_model.h"

namespace tooltest {
namespace {

// Builds an in-use record with the given name and three diameters; every other field keeps what
// ToolFileRecord's own initialisation gives it. The name is copied with strcpy, so it must fit the
// record's name array.
ToolFileRecord Tool(const char* name, float d1, float d2, float d3) {
    ToolFileRecord r;
    std::strcpy(r.name, name);
    r.diameter[0] = d1;
    r.diameter[1] = d2;
    r.diameter[2] = d3;
    r.inUse = 1;
    return r;
}

// ---------------------------------------------------------------- logic

TEST(ToolTableModel, DiameterRowsFillFromTheBottom) {
    // Each case gives three diameters and, for the top, middle and bottom rows, which diameter (1
    // to 3) that row shows, 0 meaning the row stays empty. Only positive diameters take a row,
    // packed downwards in their order. So {0, 5, 8} puts diameter 2 in the middle and 3 at the
    // bottom, and {-1, 4, 0} leaves only diameter 2, at the bottom.
    struct Case {
        float d1, d2, d3;
        std::array<int, 3> rows; // top, middle, bottom
    } cases[] = {
        {0, 5, 8, {0, 2, 3}}, {8, 0, 0, {0, 0, 1}}, {8, 5, 3, {1, 2, 3}},
        {5, 0, 8, {0, 1, 3}}, {0, 0, 0, {0, 0, 0}}, {-1, 4, 0, {0, 0, 2}},
    };
    // The three diameters are streamed after a failure, so the failing case can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(ui::DiameterRows(Tool("T", c.d1, c.d2, c.d3)), c.rows) << c.d1 << " " << c.d2 << " " << c.d3;
}

// Lookup by name ignores case, and a record whose inUse is 0 counts as a free slot rather than a
// tool. The name check therefore takes "GONE" as new and refuses "Punta5" as already in use. Names
// with a blank anywhere, and the exact name "0", are invalid, while "00" passes.
TEST(ToolTableModel, FindAndNameChecks) {
    ToolTable table;
    table.records = {Tool("PUNTA5", 5, 0, 0), Tool("GONE", 5, 0, 0)};
    table.records[1].inUse = 0;
    // "punta5" finds the record stored as "PUNTA5", index 0.
    EXPECT_EQ(ui::FindToolByName(table, "punta5"), 0);
    EXPECT_EQ(ui::FindToolByName(table, "GONE"), -1); // a free slot is no tool
    // Each case pairs a candidate name with the verdict CheckToolName must give against the two
    // records above.
    struct Case {
        const char* name;
        ui::ToolNameCheck check;
    } cases[] = {
        {"NEW", ui::ToolNameCheck::Ok},       {"GONE", ui::ToolNameCheck::Ok},
        {"Punta5", ui::ToolNameCheck::InUse}, {"0", ui::ToolNameCheck::Invalid},
        {"A B", ui::ToolNameCheck::Invalid},  {" A", ui::ToolNameCheck::Invalid},
        {"00", ui::ToolNameCheck::Ok},
    };
    // The name is streamed after a failure so the failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(ui::CheckToolName(table, c.name), c.check) << c.name;
}

// Unit system is global state, so this test switches to inches and must switch back to millimetres
// at its end for the tests that follow. Lengths are stored in millimetres and shown in inches with
// four decimals: the diameter of 8 mm shows as 8 / 25.4 = 0.31496, rounded to "0.3150". The feed
// of 0.5 shows as "0.5", unconverted.
TEST(ToolTableModel, CellTextsAndReadBackInInches) {
    SetUnitSystem(kUnitInches);
    // A tool with kind 3, the kind whose second value the test below reads back as a length.
    ToolFileRecord t = Tool("D", 8, 0, 0);
    t.kind = 3;
    t.plunge = 25.4f;
    t.feed = 0.5f;
    EXPECT_EQ(ui::CellText(t, ui::kCellDiam1), "0.3150");
    // The stored 25.4 mm of a kind-3 tool is converted like any length: 25.4 / 25.4 = 1.0000 in.
    EXPECT_EQ(ui::CellText(t, ui::kCellSecond), "1.0000"); // a disc's added length
    EXPECT_EQ(ui::CellText(t, ui::kCellFeed), "0.5");
    ToolFileRecord back = t;
    // Left as shown: the value stays exactly (0.3150 in is not exactly 8 mm).
    ASSERT_TRUE(ui::ReadCellText(back, ui::kCellDiam1, "0.3150", "0.3150", 3));
    EXPECT_EQ(back.diameter[0], 8.0f);
    // Text that differs from what is shown is parsed and converted: 0.5 in × 25.4 = 12.7 mm.
    ASSERT_TRUE(ui::ReadCellText(back, ui::kCellDiam1, "0.5", "0.3150", 3));
    EXPECT_FLOAT_EQ(back.diameter[0], 12.7f);
    // The second value of a mill is no length: typed as it is, even when left as shown.
    back.kind = 0;
    // With kind 0, "1.0000" lands in plunge as 1.0 although the same text meant 25.4 mm for the
    // disc.
    ASSERT_TRUE(ui::ReadCellText(back, ui::kCellSecond, "1.0000", "1.0000", 3));
    EXPECT_FLOAT_EQ(back.plunge, 1.0f);
    // Empty text, a lone point, a decimal comma and trailing letters are all refused, rather than
    // read as a partial number.
    EXPECT_FALSE(ui::ReadCellText(back, ui::kCellTotal, "", "1.0", 0));
    EXPECT_FALSE(ui::ReadCellText(back, ui::kCellTotal, ".", "1.0", 0));
    EXPECT_FALSE(ui::ReadCellText(back, ui::kCellTotal, "2,5", "1.0", 0)); // not 2
    EXPECT_FALSE(ui::ReadCellText(back, ui::kCellDiam1, "8x", "1.0", 0));
    // Restores the global unit system that the start of the test changed.
    SetUnitSystem(kUnitMillimetres);
}

// ---------------------------------------------------------------- the table

TEST_F(ToolDialogTest, TheReaderRefusesTheNameOfNoTool) {
    // A file whose single record carries the name "0", which the name check refuses, so the reader
    // must fail on it.
    WriteFile(ToolsTxt(), "# 60\r\n\r\n* 0 1 10 \r\n3000 1 2\r\n5 0 0 0 5 0\r\n40 0 0 10 60 0\r\n");
    ToolTable table;
    EXPECT_EQ(ReadToolTable(table), 1);
    // rfind with position 0 tests whether the error text starts with the ERR_TOOL_NAME message.
    EXPECT_EQ(std::string(g_errorText).rfind(MsgError("ERR_TOOL_NAME"), 0), 0u) << g_errorText;
    // The ralla's own loader rejects the same file as well.
    EXPECT_EQ(g_pRallaTools->LoadTools(), 1);
}

// Opens the dialog on the scratch copy of the demo table and checks the list, the first selection
// and the cell panel. Each cell has a label, a value and a unit widget, whose ids are a base id
// plus the cell index.
TEST_F(ToolDialogTest, OpeningListsTheToolsAndShowsTheFirst) {
    ui::CToolDialog& d = OpenTools();
    EXPECT_EQ(Names(), QStringList({"FRESA10", "FRESA6", "FRESA8", "MASCH6", "PUNTA5", "PUNTA8", "SVAS12"}));
    EXPECT_EQ(List()->currentRow(), 0);
    EXPECT_EQ(TextOf(&d, ui::kToolCellValueId + ui::kCellKind), "Mill");
    EXPECT_EQ(TextOf(&d, ui::kToolCellValueId + ui::kCellSpeed), "10000");
    EXPECT_EQ(TextOf(&d, ui::kToolCellUnitId + ui::kCellTotal), "mm");
    // The tap shows pitch and reduction in place of feed and plunge.
    Select("MASCH6");
    EXPECT_EQ(TextOf(&d, ui::kToolCellLabelId + ui::kCellFeed), "Pitch");
    EXPECT_EQ(TextOf(&d, ui::kToolCellLabelId + ui::kCellSecond), "Reduction %");
    EXPECT_EQ(TextOf(&d, ui::kToolCellUnitId + ui::kCellSecond), "");
    // Nothing changed: OK ends with 2 and the file is not even rewritten.
    const std::string before = ReadFile(ToolsTxt());
    // The inode shows whether the file was replaced by another, not only whether its bytes differ.
    const ino_t inode = ToolsInode();
    ClickIn(&d, IDOK);
    // OK with nothing changed reports IDCANCEL.
    EXPECT_EQ(d.result(), IDCANCEL);
    EXPECT_EQ(ReadFile(ToolsTxt()), before);
    EXPECT_EQ(ToolsInode(), inode);
}

TEST_F(ToolDialogTest, DiametersZeroFiveEightFillTheRowsFromTheBottom) {
    // A single tool with diameters 0, 5, 8 and lengths 0, 10, 12, so only the middle and bottom
    // rows of the panel may fill.
    WriteFile(ToolsTxt(), "# 60\r\n\r\n* STEP 0 20 \r\n1000 1 1\r\n0 5 8 0 5 0\r\n0 10 12 10 60 0\r\n");
    ui::CToolDialog& d = OpenTools();
    // Cells step by 2 from one row to the next, so row r's diameter and length cells sit at
    // kCellDiam1 + 2r and kCellLen1 + 2r.
    auto row = [&](int r) {
        return std::vector<QString>{TextOf(&d, ui::kToolCellLabelId + ui::kCellDiam1 + 2 * r),
                                    TextOf(&d, ui::kToolCellValueId + ui::kCellDiam1 + 2 * r),
                                    TextOf(&d, ui::kToolCellLabelId + ui::kCellLen1 + 2 * r),
                                    TextOf(&d, ui::kToolCellValueId + ui::kCellLen1 + 2 * r)};
    };
    EXPECT_EQ(row(2), (std::vector<QString>{"Diameter 3", "8.00", "Length 3", "12.00"}));
    EXPECT_EQ(row(1), (std::vector<QString>{"Diameter 2", "5.00", "Length 2", "10.00"}));
    EXPECT_EQ(row(0), (std::vector<QString>{"", "", "", ""}));
    // The first diameter cell's unit is blank too, since no diameter fills that row.
    EXPECT_EQ(TextOf(&d, ui::kToolCellUnitId + ui::kCellDiam1), "");
}

// An empty table with the machine off-line: no row is selected, so commands that need a tool open
// no dialog of their own, but New still adds one.
TEST_F(ToolDialogTest, EmptyTableGatesEveryCommandAndStillTakesANewTool) {
    // Off-line, the first command of the dialog asks for the password.
    g_machineConnected = 0;
    // A header and a blank line with no records.
    WriteFile(ToolsTxt(), "# 60\r\n\r\n");
    ui::CToolDialog& d = OpenTools();
    EXPECT_EQ(List()->count(), 0);
    EXPECT_EQ(List()->currentRow(), -1);
    // The panel keeps its labels and units; only the values are empty.
    const auto text = [&](int id) { return qobject_cast<QLabel*>(Child(&d, id))->text().toStdString(); };
    EXPECT_EQ(text(ui::kToolCellLabelId + ui::kCellSpeed), MsgString("S_ROTAZ"));
    EXPECT_EQ(text(ui::kToolCellUnitId + ui::kCellSpeed), MsgString("P_GIRI_MIN"));
    EXPECT_EQ(text(ui::kToolCellValueId + ui::kCellSpeed), "");
    EXPECT_EQ(text(ui::kToolCellUnitId + ui::kCellShank), MsgString("P_MM"));
    {
        // The first command asks the password; then edit, copy, rename and delete do nothing.
        ModalScript script(&d);
        script.Then(Password());
        Command(ui::CToolDialog::kEditId, script);
        for (int id : {ui::CToolDialog::kCopyId, ui::CToolDialog::kRenameId, ui::CToolDialog::kDeleteId})
            Command(id, script);
        // Only the password prompt opened; the three commands after it showed nothing, for want of
        // a selected tool.
        EXPECT_EQ(script.seen, std::vector<std::string>{"ui::CPasswordDialog"});
    }
    EXPECT_TRUE(d.Unlocked());
    EXPECT_FALSE(d.Changed());
    {
        ModalScript script(&d);
        // The new-tool dialog takes the name and kind 1, then the edit dialog is filled with
        // Bit7's values; the name comes back uppercased.
        script.Then(NewTool("punta7", 1)).Then(EditTool(Bit7()));
        Command(ui::CToolDialog::kNewId, script);
    }
    EXPECT_EQ(Names(), QStringList({"PUNTA7"}));
    EXPECT_EQ(TextOf(&d, ui::kToolCellValueId + ui::kCellKind), "Boring bit");
    EXPECT_EQ(TextOf(&d, ui::kToolCellValueId + ui::kCellFeed), "1.5");
    ClickIn(&d, IDOK);
    EXPECT_EQ(d.result(), IDOK);
    // After OK the written file holds the new tool's record in the file's text layout.
    EXPECT_NE(ReadFile(ToolsTxt()).find("* PUNTA7 1 10 \r\n2000 1.5 2\r\n7 0 0 0 7 0\r\n40 0 0 10 60 0\r\n"),
              std::string::npos)
        << ReadFile(ToolsTxt());
}

// On-line the password is never asked. Off-line it is asked until given once: a Cancel refuses
// only the command that asked, and the right word unlocks every later command.
TEST_F(ToolDialogTest, PasswordOnlyOfflineOnceAndCancelRefusesOneCommand) {
    {
        // On-line: no password; a refused question leaves the table.
        ui::CToolDialog& d = OpenTools();
        ModalScript script(&d);
        Command(ui::CToolDialog::kDeleteId, script);
        EXPECT_TRUE(script.seen.empty());
        // The delete confirmation box is the only box shown, and with no scripted answer the tool
        // stays.
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, MsgString("M_DEL_UTEN"));
        EXPECT_EQ(List()->count(), 7);
    }
    g_machineConnected = 0;
    ui::CToolDialog& d = OpenTools();
    ModalScript script(&d);
    // Cancel at the prompt refuses this delete only, and the dialog stays locked.
    script.Then(Cancel()); // refuses this delete only
    Command(ui::CToolDialog::kDeleteId, script);
    EXPECT_FALSE(d.Unlocked());
    script.Then(Password("wrong")).Then(Password("krvtpld")); // a wrong word keeps the prompt open
    // Boxes are answered in order from this script: OK to the first, Yes to the delete
    // confirmation.
    ui_->script = {IDOK, IDYES};
    Command(ui::CToolDialog::kDeleteId, script);
    EXPECT_EQ(List()->count(), 6);
    ui_->script = {IDYES};
    Command(ui::CToolDialog::kDeleteId, script); // unlocked: asked no more
    EXPECT_EQ(List()->count(), 5);
    // Three prompts were seen: the cancelled one, the one given the wrong word and the one given
    // the right word.
    EXPECT_EQ(script.seen, (std::vector<std::string>{"ui::CPasswordDialog", "ui::CPasswordDialog",
                                                     "ui::CPasswordDialog"}));
}

// Each case runs one command on the selected PUNTA5 and expects one error box naming the fault.
// New takes its name through the new-tool dialog, copy and rename through an input box. Renaming
// to its own name counts as a name in use.
TEST_F(ToolDialogTest, NamesInUseBlanksAndZeroAreRefusedInNewCopyAndRename) {
    ui::CToolDialog& d = OpenTools();
    Select("PUNTA5");
    struct Case {
        int command;
        const char* name;
        const char* message;
    } cases[] = {
        {ui::CToolDialog::kRenameId, "PUNTA5", "M_UTEN_EXIST"}, // its own name
        {ui::CToolDialog::kRenameId, "fresa8", "M_UTEN_EXIST"}, {ui::CToolDialog::kRenameId, "A B", "M_UTEN_NAME"},
        {ui::CToolDialog::kCopyId, "0", "M_UTEN_NAME"},         {ui::CToolDialog::kCopyId, "QBLADE", "M_UTEN_EXIST"},
        {ui::CToolDialog::kNewId, "X Y", "M_UTEN_NAME"},        {ui::CToolDialog::kNewId, "SVAS12", "M_UTEN_EXIST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes are cleared so that each case counts only its own.
        ui_->boxes.clear();
        ModalScript script(&d);
        script.Then(c.command == ui::CToolDialog::kNewId ? NewTool(c.name, 0) : Input(c.name));
        Command(c.command, script);
        ASSERT_EQ(ui_->boxes.size(), 1u);
        EXPECT_EQ(ui_->boxes[0].text, MsgString(c.message));
        EXPECT_EQ(ui_->boxes[0].title, "T_ERRORE");
    }
    // After every refusal the seven tools and the unchanged state remain.
    EXPECT_EQ(List()->count(), 7);
    EXPECT_FALSE(d.Changed());
    // A good rename selects the new name; a copy keeps the selection.
    ModalScript script(&d);
    script.Then(Input("drill5"));
    Command(ui::CToolDialog::kRenameId, script);
    // Rename uppercases the name and moves the selection to it.
    EXPECT_EQ(List()->currentItem()->text(), "DRILL5");
    script.Then(Input("drill5b"));
    Command(ui::CToolDialog::kCopyId, script);
    // Copy leaves the selection on the source tool.
    EXPECT_EQ(List()->currentItem()->text(), "DRILL5");
    EXPECT_TRUE(Names().contains("DRILL5B"));
    EXPECT_FALSE(Names().contains("PUNTA5"));
    EXPECT_TRUE(d.Changed());
}

// A table read with 20 records has capacity 20. Deleting T3 frees slot 3, and the first copy fills
// that slot without growing the table. The next copy finds no free slot: capacity becomes 40 and
// the new record takes index 20.
TEST_F(ToolDialogTest, ADeletedSlotIsReusedAndTheTwentyFirstToolGrowsTheTable) {
    std::string file = "# 60\r\n\r\n";
    for (int i = 0; i < 20; ++i)
        file += "* T" + std::to_string(i) + " 1 10 \r\n3000 1 2\r\n5 0 0 0 5 0\r\n40 0 0 10 60 0\r\n\r\n";
    WriteFile(ToolsTxt(), file);
    ui::CToolDialog& d = OpenTools();
    ASSERT_EQ(d.Table().capacity, 20);
    Select("T3");
    ModalScript script(&d);
    ui_->script = {IDYES};
    // Yes to the delete confirmation frees slot 3.
    Command(ui::CToolDialog::kDeleteId, script);
    Select("T4");
    script.Then(Input("COPY4"));
    Command(ui::CToolDialog::kCopyId, script);
    // The copy of T4 took the freed slot 3, not a slot at the end.
    EXPECT_STREQ(d.Table().records[3].name, "COPY4");
    EXPECT_EQ(d.Table().capacity, 20);
    script.Then(Input("COPY5"));
    Command(ui::CToolDialog::kCopyId, script);
    EXPECT_EQ(d.Table().capacity, 40);
    EXPECT_EQ(d.Table().Count(), 21);
    EXPECT_STREQ(d.Table().records[20].name, "COPY5");
}

// The same edit steps run once in millimetres and once in inches. The file is rewritten from the
// demo source each pass, so both start from the same table.
TEST_F(ToolDialogTest, EditUnchangedReturnsTwoAndChangedValuesComeBack) {
    for (int units : {kUnitMillimetres, kUnitInches}) {
        SCOPED_TRACE(units);
        SetUnitSystem(units);
        WriteFile(ToolsTxt(), paramtest::ReadFile(BRELON_SOURCE_DIR "/demo/UTEN/TOOLS.TXT"));
        ui::CToolDialog& d = OpenTools();
        Select("PUNTA5");
        // PUNTA5 is record 0 of the demo table; its bytes are kept in order to compare after an
        // edit left unchanged.
        const ToolFileRecord before = d.Table().records[0];
        QString shownDiameter;
        ModalScript script(&d);
        // Reads the shown diameter and its unit, then confirms the edit dialog unchanged.
        script.Then([&](QWidget* e) {
            shownDiameter = TextOf(e, ui::kToolCellValueId + ui::kCellDiam1);
            EXPECT_EQ(TextOf(e, ui::kToolCellUnitId + ui::kCellDiam1), units == kUnitInches ? "in" : "mm");
            ClickIn(e, IDOK);
        });
        Command(ui::CToolDialog::kEditId, script);
        // 5 mm shows as 5 / 25.4 = 0.19685, rounded to "0.1969" in, or as "5.00" mm.
        EXPECT_EQ(shownDiameter, units == kUnitInches ? "0.1969" : "5.00");
        EXPECT_FALSE(d.Changed());
        EXPECT_TRUE(ui::SameToolRecord(d.Table().records[0], before));
        // 0.25 in and 6.35 mm are the same length, so both passes store 6.35 mm.
        script.Then(EditTool({{ui::kCellDiam1, units == kUnitInches ? "0.25" : "6.35"}}));
        Command(ui::CToolDialog::kEditId, script);
        EXPECT_TRUE(d.Changed());
        EXPECT_FLOAT_EQ(d.Table().records[0].diameter[0], 6.35f);
        EXPECT_EQ(d.Table().records[0].length[0], 40.0f); // untouched fields keep their values
        // An emptied field and a value out of its limits keep the edit dialog open.
        ui_->boxes.clear();
        // One edit dialog gets three rounds: an empty total, then 1000, each refused with a box,
        // then Cancel.
        script.Then(EditTool({{ui::kCellTotal, ""}})).Then(EditTool({{ui::kCellTotal, "1000"}})).Then(Cancel());
        Command(ui::CToolDialog::kEditId, script);
        ASSERT_EQ(ui_->boxes.size(), 2u);
        // Each refusal names the cell and its range in the unit shown.
        const std::string range = std::string(MsgError("LIMIT_ABOVE")) + " " + (units == kUnitInches ? "0.0000" : "0") +
                                  " " + MsgError("LIMIT_AT_MOST") + " " + (units == kUnitInches ? "39.3307 " : "999 ") +
                                  MsgString(units == kUnitInches ? "P_IN" : "P_MM");
        EXPECT_EQ(ui_->boxes[0].text, std::string(MsgString("S_LUNGTOT")) + "\n" + MsgError("T_INCOMPLETA") + "\n" + range);
        EXPECT_EQ(ui_->boxes[1].text, std::string(MsgString("S_LUNGTOT")) + "\n" + MsgError("LIMIT_ERROR") + "\n" + range);
        // Releases the fixture's dialog before the next pass calls OpenTools again.
        tool_.reset();
    }
    SetUnitSystem(kUnitMillimetres);
}

// The coolant box edits the number in the "# 60" header. Cancel keeps the old value, whatever was
// typed. A refused entry shows a box and opens the input again, and a value equal to the current
// one marks no change.
TEST_F(ToolDialogTest, CoolantValueIsReadBackOnlyOnOkAndOnlyAsAWholeNumber) {
    ui::CToolDialog& d = OpenTools();
    ModalScript script(&d);
    // Cancelled: value and flag as they were, whatever was typed.
    script.Then([](QWidget* box) {
        // 75 is typed and the box is then rejected, so nothing may be read back from it.
        TypeInto(box, ui::kIdEntry, "75");
        QMetaObject::invokeMethod(box, "reject");
    });
    Command(ui::CToolDialog::kCoolantId, script);
    EXPECT_EQ(d.CoolantValue(), 60);
    EXPECT_FALSE(d.Changed());
    // Letters cannot be typed, so "abc" is an empty entry; 1000 is out of range; both refused.
    script.Then(Input("abc")).Then(Input("1000")).Then(Input("60"));
    Command(ui::CToolDialog::kCoolantId, script);
    ASSERT_EQ(ui_->boxes.size(), 2u);
    // Each names the box's field (its title) and the range.
    const std::string field = std::string(MsgString("S_REFRIG_IN")) + "\n";
    EXPECT_EQ(ui_->boxes[0].text, field + MsgError("ERR_SYNTAX") + "\n" + RangeText(0, 999, nullptr));
    EXPECT_EQ(ui_->boxes[1].text, field + MsgError("ERR_LIMIT") + "\n" + RangeText(0, 999, nullptr));
    EXPECT_FALSE(d.Changed()); // the same value changes nothing
    script.Then(Input("75"));
    Command(ui::CToolDialog::kCoolantId, script);
    EXPECT_EQ(d.CoolantValue(), 75);
    ClickIn(&d, IDOK);
    EXPECT_EQ(d.result(), IDOK);
    // The written file starts with the new header, followed by the blank line.
    EXPECT_EQ(ReadFile(ToolsTxt()).rfind("# 75\r\n\r\n", 0), 0u);
}

TEST_F(ToolDialogTest, OkChecksTheToolsInUseOnly) {
    // Appends a tool BAD with all diameters 0, which the first diameter's limits refuse.
    WriteFile(ToolsTxt(), ReadFile(BRELON_SOURCE_DIR "/demo/UTEN/TOOLS.TXT") +
                              "* BAD 0 20 \r\n1000 1 1\r\n0 0 0 0 5 0\r\n40 0 0 10 60 0\r\n\r\n");
    ui::CToolDialog& d = OpenTools();
    ClickIn(&d, IDOK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    // The box names the tool, then the cell, then the range; the lower limit of 0 is itself out of
    // range.
    EXPECT_EQ(ui_->boxes[0].text, std::string("BAD->") + MsgString("S_DIAM1") + "\n" + MsgError("LIMIT_ERROR") + "\n" +
                                      MsgError("LIMIT_ABOVE") + " 0 " + MsgError("LIMIT_AT_MOST") + " 999 " + MsgString("P_MM"));
    EXPECT_TRUE(d.isVisible());
    // Deleted, the broken tool no longer holds the table: OK writes it without the tool.
    Select("BAD");
    ModalScript script(&d);
    ui_->script = {IDYES};
    // Deleting BAD frees its slot, and a free slot is no longer checked at OK.
    Command(ui::CToolDialog::kDeleteId, script);
    ClickIn(&d, IDOK);
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_EQ(ReadFile(ToolsTxt()).find("BAD"), std::string::npos);
}

// A change is made, and a file size limit then makes the writer fail. The original file must stay
// as it was, no ".tmp" file may be left behind, and the dialog stays open with the change, so a
// second OK writes it.
TEST_F(ToolDialogTest, AFailedWriteKeepsTheFileWholeAndTheDialogOpen) {
    const std::string before = ReadFile(ToolsTxt());
    ui::CToolDialog& d = OpenTools();
    ModalScript script(&d);
    script.Then(Input("80"));
    Command(ui::CToolDialog::kCoolantId, script);
    // Files may grow to 64 bytes only: the writer's temporary file cannot take the table.
    struct rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Past the file size limit the process would receive SIGXFSZ, whose default action ends the
    // process; ignored, the write fails with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ClickIn(&d, IDOK);
    // The limit and handler are restored straight after the click, so later reads and writes are
    // not cut short.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text.rfind(MsgError("ERR_FILE_WRITE"), 0), 0u) << ui_->boxes[0].text;
    EXPECT_EQ(ReadFile(ToolsTxt()), before);
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path(); // no temporary file left behind
    // The changed table is still there: a second OK writes it.
    ClickIn(&d, IDOK);
    EXPECT_EQ(d.result(), IDOK);
    EXPECT_EQ(ReadFile(ToolsTxt()).rfind("# 80\r\n", 0), 0u);
}

// After a failed parameter load (a damaged "PARAM.PAR" at start) the blade values are not
// known: OK keeps the blade records the table holds, byte for byte, and adds none to a table
// without them. Once the parameters load again, OK writes them from the blade's values.
TEST_F(ToolDialogTest, AfterAFailedParameterLoadOkKeepsTheTablesOwnBladeRecords) {
    // The repaired parameter text is kept here for the final step.
    const std::string good = ReadFile(ParamPar());
    std::string outOfRange = good;
    // Replaces the 16 characters of "DIAM_LAMA=500.00" with a negative blade diameter, leaving the
    // rest of the parameters sound.
    outOfRange.replace(outOfRange.find("DIAM_LAMA=500.00"), 16, "DIAM_LAMA=-5.00");
    const std::string garbage = "\x8f\x03\xfe[PARAM\x01\r\n\xff\xfe garbage";
    const std::string noBlades = ReadFile(ToolsTxt());
    // With sound parameters the blade records are appended; the file before and after this call
    // gives the two table cases.
    ASSERT_EQ(AppendMissingBladeRecords(), 0) << g_errorText; // a start on sound parameters
    const std::string withBlades = ReadFile(ToolsTxt());
    // The blade records run from the QBLADE record to the end of the file; their "60" matches the
    // header at the time they were written.
    const std::string blades = withBlades.substr(withBlades.find("* QBLADE 3 60 \r\n"));
    ASSERT_NE(blades.find("\r\n* BLADE 3 60 \r\n"), std::string::npos) << blades;
    // OK with the header number changed: what follows the tools of the table.
    auto saveTable = [&](const char* header) {
        ui::CToolDialog& d = OpenTools();
        ModalScript script(&d);
        script.Then(Input(header));
        Command(ui::CToolDialog::kCoolantId, script);
        ClickIn(&d, IDOK);
        EXPECT_EQ(d.result(), IDOK);
        EXPECT_TRUE(ui_->boxes.empty()) << ui_->boxes[0].text;
        const std::string text = ReadFile(ToolsTxt());
        EXPECT_EQ(text.rfind(std::string("# ") + header + "\r\n", 0), 0u);
        const std::size_t toolsEnd = text.find("\r\n\r\n", text.find("* MASCH6 ")) + 4;
        return text.substr(std::min(toolsEnd, text.size()));
    };
    const struct {
        const char* what;
        std::string param, tools, bladesAfter;
    } cases[] = {
        {"a value out of range, blade records kept", outOfRange, withBlades, blades},
        {"unreadable text, blade records kept", garbage, withBlades, blades},
        {"unreadable text, no blade records", garbage, noBlades, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(ParamPar(), c.param);
        WriteFile(ToolsTxt(), c.tools);
        // Replaces the global settings as at program start, so the load below runs on fresh
        // settings.
        delete g_pSettings; // the start: settings built anew, the parameter load fails
        g_pSettings = new MachineSettings();
        ASSERT_NE(LoadAllParameters(*g_pSettings), 0);
        // The header becomes 80, yet the kept blade records still carry 60, which shows they were
        // written back byte for byte and not rebuilt.
        EXPECT_EQ(saveTable("80"), c.bladesAfter);
    }
    // Repaired and loaded again: the records come from the blade (DIAM_LAMA 500 mm).
    WriteFile(ParamPar(), good);
    ASSERT_EQ(LoadAllParameters(*g_pSettings), 0) << g_errorText;
    const std::string after = saveTable("81");
    EXPECT_EQ(after.rfind("* QBLADE 3 81 \r\n", 0), 0u) << after;
    // The rebuilt records carry the new header value 81 and the first diameter 500 from DIAM_LAMA.
    EXPECT_NE(after.find("\r\n500 0 0 "), std::string::npos) << after;
}

TEST_F(ToolDialogTest, AnUnreadableTableEndsTheDialogWithTwo) {
    // Without TOOLS.TXT the table cannot be read.
    std::filesystem::remove(ToolsTxt());
    ui::CToolDialog& d = OpenTools();
    // Pending events run before the dialog's visibility is checked.
    QApplication::processEvents();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IDCANCEL);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text.rfind(std::string(MsgError("PATH_ERROR")) + "\n", 0), 0u) << ui_->boxes[0].text;
}

TEST_F(ToolDialogTest, ListOpenDisablesTheRallaChooserAndSaysTheTableChanged) {
    // Opened with true, the dialog disables the ralla button, and a saved change is reported with
    // M_TAB_CHANGED while the result is still IDOK.
    ui::CToolDialog& d = OpenTools(true);
    EXPECT_FALSE(Child(&d, ui::CToolDialog::kRallaId)->isEnabled());
    ModalScript script(&d);
    script.Then(Input("61"));
    Command(ui::CToolDialog::kCoolantId, script);
    ClickIn(&d, IDOK);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].text, MsgString("M_TAB_CHANGED"));
    EXPECT_EQ(d.result(), IDOK);
}

// ---------------------------------------------------------------- the ralla chooser

TEST_F(ToolDialogTest, RallaChooserByVariantAndEnabledPositions) {
    // Variant 0 shows neither extra position, whatever the flags. Variant 1 shows position 5 or 6
    // only when its flag in g_extraPositionOn is set. The trace number packs the case, so 110
    // means variant 1 with position 5 on and position 6 off.
    struct Case {
        int variant;
        int t5On, t6On;
        bool t5Shown, t6Shown;
    } cases[] = {{0, 1, 1, false, false}, {1, 1, 0, true, false}, {1, 0, 1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant * 100 + c.t5On * 10 + c.t6On);
        Reinstall(c.variant);
        g_extraPositionOn[0] = c.t5On;
        g_extraPositionOn[1] = c.t6On;
        // Positions 7 and 8 stay off in every case, so combo 6 is never shown.
        g_extraPositionOn[2] = g_extraPositionOn[3] = 0;
        ui::CConfRallaDialog chooser(nullptr);
        chooser.show();
        // Four positions take one column: the chooser is no wider than it and its buttons.
        if (c.variant == 0) {
            // Variant 0's single column of four combos: the chooser is narrower than the first
            // combo's right edge plus half its width.
            EXPECT_LT(chooser.width(), chooser.Combo(0)->geometry().right() + chooser.Combo(0)->width() / 2);
        }
        EXPECT_EQ(chooser.Combo(4)->isVisible(), c.t5Shown);
        EXPECT_EQ(chooser.Combo(5)->isVisible(), c.t6Shown);
        EXPECT_EQ(Child(&chooser, ui::CConfRallaDialog::kLabelFirstId + 4)->isVisible(), c.t5Shown);
        EXPECT_FALSE(chooser.Combo(6)->isVisible());
        // Every used position lists the tool table in its order, "0" first (no tool).
        ASSERT_EQ(chooser.Combo(0)->count(), g_pRallaTools->Count());
        EXPECT_EQ(chooser.Combo(0)->itemText(0), "0");
        EXPECT_EQ(chooser.Combo(4)->count(), c.variant == 0 ? 0 : g_pRallaTools->Count());
        const int fresa8 = g_pRallaTools->FindTool("FRESA8");
        chooser.Combo(0)->setCurrentIndex(fresa8);
        // Only the extra position that is enabled receives a tool.
        if (c.variant != 0) chooser.Combo(c.t5On ? 4 : 5)->setCurrentIndex(fresa8);
        ClickIn(&chooser, IDOK);
        EXPECT_EQ(chooser.result(), IDOK);
        // Reads a key of the CONF_RALLA section from the scratch configuration file, "?" when the
        // key is absent.
        auto key = [&](const char* k) { return plat::ReadProfileString("CONF_RALLA", k, "?", ConfigPar().c_str()); };
        EXPECT_EQ(key("T1"), "FRESA8");
        EXPECT_EQ(key("T5"), c.variant != 0 && c.t5On ? "FRESA8" : "0");
        EXPECT_EQ(key("T6"), c.variant != 0 && c.t6On ? "FRESA8" : "0");
        // The ralla's in-memory set-up follows the chosen tool as well.
        EXPECT_EQ(g_pRallaTools->positionTools[0], fresa8);
    }
}

// A ralla set-up that cannot be recorded: the chooser says which file, stays open with the
// chosen tools and never reports success; once the file takes writes again, OK records it.
TEST_F(ToolDialogTest, ARallaSetUpThatCannotBeRecordedIsToldNamingTheFileAndKeepsTheChooserOpen) {
    // Refused writes to the configuration file must leave it untouched, show an error box and keep
    // the chooser open with its choice. SetupUnrecorded stays true until a later OK records the
    // set-up.
    ui::CConfRallaDialog chooser(nullptr);
    chooser.show();
    const int fresa8 = g_pRallaTools->FindTool("FRESA8");
    // A tool other than the one position 0 already holds, so that OK has a change to record.
    const int chosen = g_pRallaTools->positionTools[0] == fresa8 ? g_pRallaTools->FindTool("PUNTA5") : fresa8;
    // Index 0 is the "0" entry for no tool, so a found tool must lie above it.
    ASSERT_GT(chosen, 0);
    chooser.Combo(0)->setCurrentIndex(chosen);
    const std::string before = ReadFile(ConfigPar());
    // The fault hook refuses configuration writes for this click only; it is cleared straight
    // after.
    plat::SetFileFaultForTests(RefuseConfigWrites);
    ClickIn(&chooser, IDOK);
    plat::SetFileFaultForTests(nullptr);
    EXPECT_EQ(ReadFile(ConfigPar()), before);
    ASSERT_EQ(ui_->boxes.size(), 1u);
    EXPECT_EQ(ui_->boxes[0].title, "T_ERRORE");
    // The box text must name the file that refused the write.
    ExpectConfigWriteRefused(ui_->boxes[0].text);
    EXPECT_TRUE(chooser.isVisible());
    EXPECT_EQ(chooser.Combo(0)->currentIndex(), chosen);
    EXPECT_TRUE(g_pRallaTools->SetupUnrecorded());
    ClickIn(&chooser, IDOK);
    EXPECT_EQ(chooser.result(), IDOK);
    EXPECT_FALSE(g_pRallaTools->SetupUnrecorded());
    EXPECT_EQ(plat::ReadProfileString("CONF_RALLA", "T1", "?", ConfigPar().c_str()), g_pRallaTools->Tool(chosen).name);
}

// ---------------------------------------------------------------- a look at each dialog

TEST_F(ToolDialogTest, EveryDialogIsGrabbedOnBothScreens) {
    // Each dialog is saved as a PNG named after its class and the screen width, in a folder under
    // the build directory.
    const std::string out = BRELON_BINARY_DIR "/tool_dialog_pngs/";
    QDir().mkpath(QString::fromStdString(out));
    // The help dialog reads its drawings from this module directory.
    SetModuleDir(BRELON_SOURCE_DIR "/demo/LEGEND/");
    for (const auto& screen : {std::pair{1024, 768}, std::pair{1920, 1080}}) {
        // Plain names: a lambda below takes them (clang 14 cannot capture structured bindings).
        const int w = screen.first, h = screen.second;
        SetScreenSize(w, h);
        const std::string suffix = "_" + std::to_string(w) + ".png";
        auto grab = [&](QWidget* dlg) {
            // Every dialog must fit the screen's width and its height less 40 pixels.
            EXPECT_LE(dlg->width(), w);
            EXPECT_LE(dlg->height(), h - 40);
            EXPECT_TRUE(dlg->grab().save(QString::fromStdString(out + dlg->metaObject()->className() + suffix)));
        };
        ui::CToolDialog& d = OpenTools();
        Select("FRESA8");
        grab(&d);
        ModalScript script(&d);
        // Each sub-dialog is grabbed, then rejected so that the command returns.
        script.Then([&](QWidget* e) { grab(e); QMetaObject::invokeMethod(e, "reject"); });
        Command(ui::CToolDialog::kEditId, script);
        script.Then([&](QWidget* n) { grab(n); QMetaObject::invokeMethod(n, "reject"); });
        Command(ui::CToolDialog::kNewId, script);
        script.Then([&](QWidget* r) { grab(r); QMetaObject::invokeMethod(r, "reject"); });
        Command(ui::CToolDialog::kRallaId, script);
        script.Then([&](QWidget* l) {
            grab(l);
            // The three drawings are read from the module directory.
            const auto* help = qobject_cast<ui::CToolHelpDialog*>(l);
            for (int i = 0; i < 3; ++i) EXPECT_FALSE(help->Preview(i)->Path().empty()) << i;
            ClickIn(l, IDOK);
        });
        Command(ui::kToolHelpButtonId, script);
        // Releases the fixture's dialog before the next screen size opens it again.
        tool_.reset();
    }
    // Leaves the screen size at the smaller of the two sizes used.
    SetScreenSize(1024, 768);
}

} // namespace
} // namespace tooltest
