// The layout wizard offscreen: its three pages, the label editor and the cell dialog, what
// Finish saves and what every other way out leaves untouched.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "label_test_util.h"
#include "labelprint/composer.h"
#include "labelprint/layout.h"
#include "labelprint/library.h"
#include "labelprint/wizard.h"
#include "msgtable/Dictavo.h"
#include "static_ex.h"
#include "wizard_editor.h"
#include "wizard_pages.h"
#include "wizard_test_util.h"
#include "test_support/qt_keys.h"
#include "zpl_picture.h"

namespace lw = labelprint::wizard;

namespace {

// Field names offered to each config; a field's id is its position here, so choosing row 3 in the
// cell dialog gives field id 3 and the text "Profile".
const std::vector<std::string> kFields = {"Order", "Piece", "Length", "Profile", "Customer", "Bar"};

// A layout file as an installation has it: a 40.6 x 70 mm label, hand-made key order.
const char* const kLayoutFile =
    "[SYSTEM]\r\nHETI=40.600000\r\nLETI=70.000000\r\nNRETI=1\r\nMARGSXET=1.500000\r\nMARGUPET=0.000000\r\n"
    "ALIGNMENT=1\r\nORIENTATION=0\r\nUSABC=1\r\nTAGLAV=1\r\nBCLAV=0\r\nBCTYPE=0\r\nBCHEIGHT=1\r\n"
    "M_TEMPLPOS=2\r\nTEMPLINFO=3\r\nTEMPIMG=0\r\nNRRIGHESTR=7\r\nNRCOLSTR=2\r\nWIZCUR=5\r\nINTEST=0\r\n"
    "[LABEL]\r\nLinCount=18\r\nLinID0=1\r\nLinID1=0\r\n";

// Finds a widget by its object name "id_<n>". A missing widget fails the test with that id in the
// message, but the null is still returned to the caller.
template <class T> T* Find(QWidget* parent, int id) {
    T* w = parent->findChild<T*>(QStringLiteral("id_%1").arg(id));
    EXPECT_NE(w, nullptr) << "id_" << id;
    return w;
}

// Each test gets a fresh temporary directory holding kLayoutFile as TAGRIX.INI and a loaded
// message table, so refusal messages and captions have their texts.
class Wizard : public ::testing::Test {
protected:
    void SetUp() override {
        TestApp();
        // The message table comes from the demo MSG file under the source tree and is handed to
        // labelprint before any page is built. TearDown takes it back by setting null.
        auto* table = new Dictavo((std::string(BRELON_SOURCE_DIR) + "/demo/MSG/TAGRIX.msg").c_str());
        table->LoadStrings();
        labelprint::SetMessageTable(table);
        // Tests that let the wizard save compare against or rewrite this file, so it is written
        // again for every test.
        lptest::WriteFile(Ini(), kLayoutFile);
    }
    void TearDown() override { labelprint::SetMessageTable(nullptr); }

    std::string Ini() const { return dir / "TAGRIX.INI"; }
    // Builds an array of C strings over kFields; the pointers stay valid because kFields lives for
    // the whole run.
    static void Offer(MConfigura& cfg) {
        std::vector<const char*> names;
        for (const auto& n : kFields) names.push_back(n.c_str());
        cfg.AddFieldNames(int(names.size()), names.data());
    }
    // Runs the wizard as ConfigLab does, with drive called on the shown sheet.
    labelprint::WizardResult Run(MConfigura& cfg, std::function<void(lw::MMainPag&)> drive) {
        // The driver is handed to AnswerModal before RunLayoutWizard shows the sheet. The driver
        // receives the shown widget and must find it to be the wizard sheet before driving it.
        lptest::AnswerModal([drive](QWidget* w) {
            auto* sheet = dynamic_cast<lw::MMainPag*>(w);
            ASSERT_NE(sheet, nullptr);
            drive(*sheet);
        });
        return labelprint::RunLayoutWizard(cfg, Ini());
    }
    // Finishing is done by clicking the wizard's own Finish button, so the save takes the same
    // path as a click by the operator.
    static void Finish(lw::MMainPag& sheet) { sheet.button(QWizard::FinishButton)->click(); }

    lptest::TempDir dir;
};

TEST_F(Wizard, CancelOrClosingLeavesTheLayoutFileByteIdentical) {
    // Three ways out, in order: the Cancel button, closing the window, and reject as Escape would.
    // Each follows edits on all three pages.
    for (int way = 0; way < 3; ++way) {
        MConfigura cfg;
        Offer(cfg);
        const auto result = Run(cfg, [way](lw::MMainPag& sheet) {
            Find<QLineEdit>(sheet.SizePage(), 6004)->setText("55");
            sheet.next();
            Find<QRadioButton>(sheet.LayoutPage(), 1014)->click();
            sheet.next();
            Find<QCheckBox>(sheet.InfoPage(), 6011)->click();
            Find<QComboBox>(sheet.InfoPage(), 6015)->setCurrentIndex(4);
            if (way == 0) sheet.button(QWizard::CancelButton)->click();
            else if (way == 1) sheet.close();
            else sheet.reject(); // Escape
        });
        EXPECT_EQ(result, labelprint::WizardResult::Cancelled) << way;
        // The file is written only in SetUp, so every pass compares against the original bytes; a
        // pass that saved would also fail the passes after it.
        EXPECT_EQ(lptest::ReadFile(Ini()), kLayoutFile) << way;
    }
}

TEST_F(Wizard, PassingThroughUnchangedKeepsTheStoredPrecision) {
    MConfigura cfg;
        Offer(cfg);
    std::string shownHeight, shownMargin;
    const auto result = Run(cfg, [&](lw::MMainPag& sheet) {
        // The size page shows the stored 40.600000 as "40.6" and 1.500000 as "1.5".
        shownHeight = Find<QLineEdit>(sheet.SizePage(), 6007)->text().toStdString();
        shownMargin = Find<QLineEdit>(sheet.SizePage(), 6038)->text().toStdString();
        sheet.next();
        sheet.next();
        Finish(sheet);
    });
    ASSERT_EQ(result, labelprint::WizardResult::Finished);
    EXPECT_EQ(shownHeight, "40.6");
    EXPECT_EQ(shownMargin, "1.5");
    const std::string saved = lptest::ReadFile(Ini());
    EXPECT_NE(saved.find("HETI=40.600000\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("MARGSXET=1.500000\r\n"), std::string::npos);
    // The file held WIZCUR=5, yet a pass through the wizard saves the counter as 1.
    EXPECT_NE(saved.find("WIZCUR=1\r\n"), std::string::npos);

    // Values of a hand-edited file that the controls cannot show stay as they are while the
    // operator does not touch them: an upright print of another value than 1 (the composer
    // prints every non-zero value upright) shows ticked; 12 rows are more than the editor offers.
    std::string upright = kLayoutFile;
    // The replacement lengths match the old key texts: "ORIENTATION=0" is 13 characters and
    // "NRRIGHESTR=7" is 12.
    upright.replace(upright.find("ORIENTATION=0"), 13, "ORIENTATION=2");
    upright.replace(upright.find("NRRIGHESTR=7"), 12, "NRRIGHESTR=12");
    lptest::WriteFile(Ini(), upright);
    MConfigura again;
    Offer(again);
    bool ticked = false;
    Run(again, [&ticked](lw::MMainPag& sheet) {
        // Control 20118 is the upright checkbox; ORIENTATION=2 must show ticked, and the value 2
        // must still be saved unchanged.
        ticked = Find<QCheckBox>(sheet.SizePage(), 20118)->isChecked();
        sheet.next();
        sheet.next();
        Finish(sheet);
    });
    EXPECT_TRUE(ticked);
    EXPECT_NE(lptest::ReadFile(Ini()).find("ORIENTATION=2\r\n"), std::string::npos);
    EXPECT_NE(lptest::ReadFile(Ini()).find("NRRIGHESTR=12\r\n"), std::string::npos);
}

TEST_F(Wizard, BadLengthsAreRefusedOnThePage) {
    struct Case {
        int id;
        const char* text;
        const char* says;
    } cases[] = {{6004, "abc", "Width: type a number"},    {6007, "", "Height: type a number"},
                 {6038, "-2", "Left: the value cannot be negative"}, {6011, "3,5", "Top: type a number"},
                 {6007, "nan", "Height: type a number"}};
    MConfigura cfg;
        Offer(cfg);
    // The sheet is built directly rather than through Run, so Next can be pressed and the page
    // checked without a modal loop.
    lw::MMainPag sheet(cfg, Ini());
    sheet.show();
    auto* message = Find<QLabel>(sheet.SizePage(), 20200);
    for (const Case& c : cases) {
        auto* edit = Find<QLineEdit>(sheet.SizePage(), c.id);
        const QString before = edit->text();
        edit->setText(c.text);
        sheet.next();
        EXPECT_EQ(sheet.currentPage(), sheet.SizePage()) << c.text;
        EXPECT_TRUE(message->isVisible()) << c.text;
        EXPECT_TRUE(message->text().startsWith(c.says)) << message->text().toStdString();
        // The field gets its old text back, so the next case has only its own bad value on the
        // page.
        edit->setText(before);
    }
    Find<QLineEdit>(sheet.SizePage(), 6004)->setText("55.25");
    sheet.next();
    EXPECT_EQ(sheet.currentPage(), sheet.LayoutPage());
    // A valid Next writes the width into cfg at once, while the height keeps the file's 40.6. The
    // reject that follows shows that nothing reaches the file before Finish.
    EXPECT_EQ(cfg.labelWidth, 55.25);
    EXPECT_EQ(cfg.labelHeight, 40.6);
    sheet.reject();
    EXPECT_EQ(lptest::ReadFile(Ini()), kLayoutFile);
}

TEST_F(Wizard, LabelSizesThePrinterCannotPrintAreRefused) {
    // The file's label: 40.6 mm high (across the printer under rotated print), 70 mm wide.
    struct Case {
        int id;
        const char* text;
        bool upright;
        const char* says; // null: accepted
    } cases[] = {
        {6004, "999999", false, "Width: the printer takes labels of at most 4000 mm"},
        {6007, "150", false, "Height: the printer prints at most 104 mm across"},
        {6007, "104", false, nullptr},
        {6004, "150", true, "Width: the printer prints at most 104 mm across"},
        {6004, "104", true, nullptr},
        {6007, "4000.5", true, "Height: the printer takes labels of at most 4000 mm"},
        {6004, "4000", false, nullptr},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh config and sheet, so one case's accepted value does not
        // carry into the next.
        MConfigura cfg;
        Offer(cfg);
        lw::MMainPag sheet(cfg, Ini());
        sheet.show();
        auto* upright = Find<QCheckBox>(sheet.SizePage(), 20118);
        upright->setChecked(c.upright);
        Find<QLineEdit>(sheet.SizePage(), c.id)->setText(c.text);
        sheet.next();
        auto* message = Find<QLabel>(sheet.SizePage(), 20200);
        if (c.says) {
            EXPECT_EQ(sheet.currentPage(), sheet.SizePage()) << c.text;
            EXPECT_TRUE(message->isVisible()) << c.text;
            EXPECT_TRUE(message->text().startsWith(c.says)) << message->text().toStdString();
            // A refused value puts the focus on its field. Offscreen the sheet may never become
            // the active window, and then focus is not checked.
            EXPECT_TRUE(Find<QLineEdit>(sheet.SizePage(), c.id)->hasFocus() || !sheet.isActiveWindow());
        } else {
            EXPECT_EQ(sheet.currentPage(), sheet.LayoutPage()) << c.text << " " << message->text().toStdString();
        }
        sheet.reject();
    }
    EXPECT_EQ(lptest::ReadFile(Ini()), kLayoutFile);
}

TEST_F(Wizard, PictureRadiosOnlyForLayoutsWithAPictureSlot) {
    MConfigura cfg;
        Offer(cfg);
    lw::MMainPag sheet(cfg, Ini());
    sheet.show();
    sheet.next();
    // Layout radios run from 1008 to 1015 for layouts 0 to 7. Only layouts 0 to 3 enable the two
    // picture-kind radios on the info page.
    for (int layout = 0; layout < 8; ++layout) {
        Find<QRadioButton>(sheet.LayoutPage(), 1008 + layout)->click();
        sheet.next();
        ASSERT_EQ(sheet.currentPage(), sheet.InfoPage());
        EXPECT_EQ(Find<QRadioButton>(sheet.InfoPage(), 1008)->isEnabled(), layout < 4) << layout;
        EXPECT_EQ(Find<QRadioButton>(sheet.InfoPage(), 1009)->isEnabled(), layout < 4) << layout;
        // The test steps back so the next layout is chosen on the layout page, and the same sheet
        // is reused for all eight layouts.
        sheet.back();
    }
    sheet.reject();
}

TEST_F(Wizard, ArrowsKeepTheCounterAtOne) {
    MConfigura cfg;
        Offer(cfg);
    const auto result = Run(cfg, [&cfg](lw::MMainPag& sheet) {
        sheet.next();
        sheet.next();
        // The counter is forced to 5 before each arrow click, so each check proves that the click
        // itself sets it to 1, whatever the earlier value. The caption 20036 then reads "Custom".
        cfg.wizardCounter = 5;
        Find<QPushButton>(sheet.InfoPage(), 20033)->click();
        EXPECT_EQ(cfg.wizardCounter, 1);
        cfg.wizardCounter = 5;
        Find<QPushButton>(sheet.InfoPage(), 20035)->click();
        EXPECT_EQ(cfg.wizardCounter, 1);
        EXPECT_EQ(Find<QLabel>(sheet.InfoPage(), 20036)->text(), "Custom");
        Finish(sheet);
    });
    ASSERT_EQ(result, labelprint::WizardResult::Finished);
    MConfigura back;
    back.Load(Ini());
    // The value 1 is read back from the saved file by a separate config, not from the one the
    // wizard edited.
    EXPECT_EQ(back.wizardCounter, 1);
}

// By keyboard alone, with no click or Tab: on each page Return is the sheet's default (Next,
// then Finish on the last page), never a button of the page such as the preview's arrows;
// Escape cancels and leaves the file as it was.
TEST_F(Wizard, ReturnIsTheSheetsDefaultOnEveryPage) {
    const struct {
        const char* what;
        std::vector<Qt::Key> keys;
        labelprint::WizardResult result;
    } rows[] = {
        {"Return on each page: Next, Next, Finish", {Qt::Key_Return, Qt::Key_Return, Qt::Key_Return},
         labelprint::WizardResult::Finished},
        {"Escape on the last page", {Qt::Key_Return, Qt::Key_Return, Qt::Key_Escape}, labelprint::WizardResult::Cancelled},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The file is rewritten for each row because the first row's Finish saves over it, and the
        // Escape row must compare against the original bytes.
        lptest::WriteFile(Ini(), kLayoutFile);
        MConfigura cfg;
        Offer(cfg);
        int arrows = 0;
        const auto result = Run(cfg, [&](lw::MMainPag& sheet) {
            ASSERT_TRUE(qt_keys::WaitForKeyboard(&sheet));
            for (int id : {20033, 20035})
                QObject::connect(Find<QPushButton>(sheet.InfoPage(), id), &QPushButton::clicked, [&arrows] { ++arrows; });
            // Page ids are expected to be 0, 1 and 2 in order. Before each key, the widget that
            // will receive it is recorded so a failure names it. The loop stops once the sheet is
            // hidden.
            for (std::size_t i = 0; i < row.keys.size() && sheet.isVisible(); ++i) {
                EXPECT_EQ(sheet.currentId(), static_cast<int>(i));
                QWidget* target = qt_keys::KeyTarget();
                const QString to = target != nullptr ? target->objectName() + " " + target->metaObject()->className()
                                                     : QStringLiteral("nothing");
                qt_keys::Press(row.keys[i]);
                if (i + 1 < row.keys.size())
                    EXPECT_EQ(sheet.currentId(), static_cast<int>(i + 1)) << "Return went to " << to.toStdString();
                else
                    EXPECT_FALSE(sheet.isVisible()) << "the last key went to " << to.toStdString();
            }
        });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(arrows, 0) << "Return pressed an arrow of the preview";
        if (row.result == labelprint::WizardResult::Cancelled) {
            EXPECT_EQ(lptest::ReadFile(Ini()), kLayoutFile);
        }
    }
}

// The editor over working lists: 18 label lines with ids 0 to 17, 9 header lines.
struct EditorLists {
    EditorLists() {
        // Label line i gets field id i, so a line changed by mistake shows up as an id that
        // differs from its index.
        for (int i = 0; i < 18; ++i) labels.lines.push_back(std::make_unique<MRiga>(i, true, ""));
        for (int i = 0; i < 9; ++i) headers.lines.push_back(std::make_unique<MRiga>(-1, true, "Head"));
    }
    MListaRighe labels, headers;
};

TEST_F(Wizard, EditorOneColumnClearsAndDisablesTheHeaderColumn) {
    EditorLists l;
    // The grid has two columns, seven rows and a header column. Header edits start at 20102 plus
    // the row, and the one-column cells at 20039 are hidden.
    lw::MDlgEditEti editor({2, 7, true}, l.labels, l.headers, kFields, nullptr);
    editor.show();
    auto* header = Find<QCheckBox>(&editor, 20100);
    auto* columns = Find<QComboBox>(&editor, 20029);
    EXPECT_TRUE(header->isChecked());
    EXPECT_TRUE(Find<QLineEdit>(&editor, 20102)->isVisible()) << "header texts take the left column";
    EXPECT_FALSE(Find<QWidget>(&editor, 20039)->isVisible());
    EXPECT_FALSE(Find<QWidget>(&editor, 20102 + 7)->isVisible()) << "rows beyond the row count are hidden";

    columns->setCurrentIndex(0);
    // setCurrentIndex emits no activated signal, so the test emits it by hand to run the editor's
    // handler as a choice made by the operator would.
    emit columns->activated(0);
    EXPECT_FALSE(header->isChecked());
    EXPECT_FALSE(header->isEnabled());
    EXPECT_FALSE(editor.Result().header);
    EXPECT_FALSE(Find<QWidget>(&editor, 20048)->isVisible()) << "one column: no right column";
    EXPECT_TRUE(Find<QWidget>(&editor, 20039)->isVisible());

    columns->setCurrentIndex(1);
    emit columns->activated(1);
    EXPECT_TRUE(header->isEnabled());
    // Going back to two columns enables the header checkbox again but does not tick it back.
    EXPECT_FALSE(header->isChecked());
    editor.reject(); // Escape ends with OK
    EXPECT_EQ(editor.result(), QDialog::Accepted);
}

// Opens the cell dialog of a "..." button and chooses a field in it.
void ChooseInCell(QWidget* editor, int button, int field) {
    // The answer is registered before the "..." button is clicked, so it handles the cell dialog
    // that the click opens. It picks the field row and presses button 1, OK.
    lptest::AnswerModal([field](QWidget* dialog) {
        Find<QListWidget>(dialog, 1002)->setCurrentRow(field);
        Find<QPushButton>(dialog, 1)->click();
    });
    Find<QPushButton>(editor, button)->click();
}

TEST_F(Wizard, EditorButtonsOpenTheirLines) {
    struct Case {
        lw::Grid grid;
        int button;   // "..." of left cells 20011 + row, right cells 20020 + row
        int line;     // the line it edits
        int cell;     // the cell that shows it afterwards
    } cases[] = {
        {{1, 9, false}, 20011 + 3, 3, 20039 + 3},
        {{2, 9, false}, 20011 + 3, 6, 20039 + 3},
        {{2, 9, false}, 20020 + 3, 7, 20048 + 3},
        {{2, 9, true}, 20020 + 3, 3, 20048 + 3},
    };
    for (const Case& c : cases) {
        EditorLists l;
        lw::MDlgEditEti editor(c.grid, l.labels, l.headers, kFields, nullptr);
        editor.show();
        ChooseInCell(&editor, c.button, 4);
        EXPECT_EQ(l.labels.Line(c.line)->fieldId, 4) << c.button;
        EXPECT_EQ(l.labels.Line(c.line)->style.text, "Customer");
        EXPECT_EQ(Find<QLabel>(&editor, c.cell)->text(), "Customer") << c.cell;
        // Every other line must keep its own id, so the button changes exactly one line.
        for (int i = 0; i < 18; ++i)
            if (i != c.line) {
                EXPECT_EQ(l.labels.Line(i)->fieldId, i) << "line " << i << " untouched";
            }
    }
}

// The label editor and the cell dialog as they open: Return is their OK (the cell dialog's
// line keeps its field, not deleted by the dialog's other button).
TEST_F(Wizard, ReturnIsTheOkOfTheEditorAndOfTheCellDialog) {
    EditorLists l;
    lw::MDlgEditEti editor({2, 7, false}, l.labels, l.headers, kFields, nullptr);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(qt_keys::WaitForKeyboard(&editor));
    qt_keys::Press(Qt::Key_Return);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    MRiga line(2, true, "");
    line.style.text = "Length";
    line.style.size = 5;
    // The line has field 2 and size 5. After Return it must still hold both, showing that Return
    // went to OK and not to the delete button 3.
    lw::MDCfgCell cell(line, kFields, nullptr);
    cell.show();
    cell.activateWindow();
    ASSERT_TRUE(qt_keys::WaitForKeyboard(&cell));
    QWidget* target = qt_keys::KeyTarget();
    qt_keys::Press(Qt::Key_Return);
    EXPECT_FALSE(cell.isVisible()) << "Return went to " << (target ? target->objectName().toStdString() : "nothing");
    EXPECT_EQ(cell.result(), QDialog::Accepted);
    EXPECT_EQ(line.fieldId, 2);
    EXPECT_EQ(line.style.text, "Length");
}

TEST_F(Wizard, EditorOkTakesTheHeaderTexts) {
    EditorLists l;
    lw::MDlgEditEti editor({2, 4, true}, l.labels, l.headers, kFields, nullptr);
    editor.show();
    // The header edit for row 1 is 20102 + 1, and 20031 is the editor's OK, which copies the texts
    // into the header lines.
    Find<QLineEdit>(&editor, 20102 + 1)->setText("Ordine");
    Find<QPushButton>(&editor, 20031)->click();
    EXPECT_EQ(l.headers.Line(1)->style.text, "Ordine");
    EXPECT_FALSE(l.headers.Line(4)->printFlag) << "rows beyond the count do not print";
}

TEST_F(Wizard, EditorOkLeavesTheTextsOfHeaderLinesThatDoNotPrint) {
    EditorLists l;
    for (int i = 0; i < 9; ++i) {
        l.headers.Line(i)->style.text = "Head " + std::to_string(i);
        l.headers.Line(i)->printFlag = i < 4;
    }
    lw::MDlgEditEti editor({2, 4, true}, l.labels, l.headers, kFields, nullptr);
    editor.show();
    Find<QPushButton>(&editor, 20031)->click();
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(l.headers.Line(i)->style.text, "Head " + std::to_string(i)) << i;
        EXPECT_EQ(l.headers.Line(i)->printFlag, i < 4) << i;
    }
}

TEST_F(Wizard, CellDialogOnALineWithoutFieldKeepsItUntilTheOperatorChooses) {
    MRiga line(-1, true, "");
    lw::MDCfgCell cell(line, kFields, nullptr);
    cell.show();
    QApplication::setActiveWindow(&cell);
    auto* list = Find<QListWidget>(&cell, 1002);
    // Giving the list focus may make a row current. The checks that follow show this alone assigns
    // no field to the line.
    list->setFocus(Qt::TabFocusReason); // the first control takes the focus
    QApplication::processEvents();
    EXPECT_EQ(line.fieldId, -1);
    EXPECT_EQ(line.style.text, "");
    Find<QPushButton>(&cell, 1)->click();
    EXPECT_EQ(line.fieldId, -1) << "OK without a choice leaves the line without field";
    list->setCurrentRow(3);
    // A choice applies to the line at once, before any OK.
    EXPECT_EQ(line.fieldId, 3);
    EXPECT_EQ(line.style.text, "Profile");
}

TEST_F(Wizard, CellDialogChoosesResizesAndDeletes) {
    MRiga line(1, true, "");
    line.style.text = "Piece";
    line.style.size = 4;
    lw::MDCfgCell cell(line, kFields, nullptr);
    cell.show();
    auto* list = Find<QListWidget>(&cell, 1002);
    auto* size = Find<QSpinBox>(&cell, 20073);
    auto* preview = Find<CStaticEx>(&cell, 6026);
    // The list opens on the line's field, 1. The preview's point size is twice the size value: 4
    // gives 8 points, and 7 later gives 14.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(size->value(), 4);
    EXPECT_EQ(size->minimum(), 0);
    EXPECT_EQ(size->maximum(), 100);
    EXPECT_EQ(preview->font().pointSizeF(), 8.0);
    EXPECT_FALSE(Find<QWidget>(&cell, 6027)->isVisible());

    list->setCurrentRow(2);
    EXPECT_EQ(line.fieldId, 2);
    EXPECT_EQ(line.style.text, "Length");
    EXPECT_EQ(preview->text(), "Length");

    size->setValue(7);
    EXPECT_EQ(line.style.size, 7.0f);
    EXPECT_EQ(preview->font().pointSizeF(), 14.0);

    // Button 3 clears the line: no field, empty text and an empty preview.
    Find<QPushButton>(&cell, 3)->click();
    EXPECT_EQ(line.fieldId, -1);
    EXPECT_EQ(line.style.text, "");
    EXPECT_EQ(preview->text(), "");
}

TEST_F(Wizard, FinishSavesTheEditedLayoutAndKeepsEverythingElse) {
    // A complete file: every key and line as a save writes them.
    {
        // Loading and saving once turns the hand-made file into a complete one, so the before and
        // after values below are read from files of the same shape.
        MConfigura start;
        start.Load(Ini());
        start.Save(Ini());
    }
    MConfigura before;
    before.Load(Ini());

    MConfigura cfg;
        Offer(cfg);
    const auto result = Run(cfg, [](lw::MMainPag& sheet) {
        Find<QLineEdit>(sheet.SizePage(), 6004)->setText("55.5");
        // Radio 20114 gives alignment 0 in place of the file's 1. The upright click turns
        // ORIENTATION from 0 to 1, and checkbox 6012 turns the file's TAGLAV=1 into a false
        // workTag.
        Find<QRadioButton>(sheet.SizePage(), 20114)->click();
        Find<QCheckBox>(sheet.SizePage(), 20118)->click();
        sheet.next();
        Find<QRadioButton>(sheet.LayoutPage(), 1008 + 5)->click();
        sheet.next();
        Find<QCheckBox>(sheet.InfoPage(), 6012)->click();
        Find<QComboBox>(sheet.InfoPage(), 6015)->setCurrentIndex(5);
        lptest::AnswerModal([](QWidget* editor) {
            auto* rows = Find<QComboBox>(editor, 20037);
            // The rows combo's index 4 is saved as five grid rows, one more than the index.
            rows->setCurrentIndex(4);
            emit rows->activated(4);
            lptest::AnswerModal([](QWidget* dialog) {
                Find<QListWidget>(dialog, 1002)->setCurrentRow(3);
                Find<QSpinBox>(dialog, 20073)->setValue(6);
                Find<QPushButton>(dialog, 1)->click();
            });
            Find<QPushButton>(editor, 20011)->click(); // left cell of row 0: line 0
            Find<QPushButton>(editor, 20031)->click();
        });
        Find<QPushButton>(sheet.InfoPage(), 20034)->click();
        EXPECT_EQ(Find<QLabel>(sheet.InfoPage(), 20039)->text(), "Profile") << "the preview shows the new field";
        Finish(sheet);
    });
    ASSERT_EQ(result, labelprint::WizardResult::Finished);

    MConfigura after;
    after.Load(Ini());
    EXPECT_EQ(after.labelWidth, 55.5);
    EXPECT_EQ(after.alignment, 0);
    EXPECT_EQ(after.orientation, 1);
    EXPECT_EQ(after.layout, 5);
    EXPECT_FALSE(after.workTag);
    EXPECT_EQ(after.barcodeKind, 5);
    EXPECT_EQ(after.gridRows, 5);
    EXPECT_EQ(after.labelLines.ids[0], 3);
    EXPECT_EQ(after.labelLines.sizes[0], 6);
    EXPECT_EQ(after.headerLines.sizes[0], 6) << "header line 0 takes label line 0's size";
    // Everything else as it was.
    EXPECT_EQ(after.labelHeight, before.labelHeight);
    EXPECT_EQ(after.labelCount, before.labelCount);
    EXPECT_EQ(after.marginLeft, before.marginLeft);
    EXPECT_EQ(after.marginTop, before.marginTop);
    EXPECT_EQ(after.useBarcode, before.useBarcode);
    EXPECT_EQ(after.barcodeByJob, before.barcodeByJob);
    EXPECT_EQ(after.barcodeSize, before.barcodeSize);
    EXPECT_EQ(after.infoTemplate, before.infoTemplate);
    EXPECT_EQ(after.pictureKind, before.pictureKind);
    EXPECT_EQ(after.gridColumns, before.gridColumns);
    EXPECT_EQ(after.headerColumn, before.headerColumn);
    // Lines from 1 to the last slot must match the file as it was before the wizard ran.
    for (int i = 1; i < MListaRighe::kSlots; ++i) {
        EXPECT_EQ(after.labelLines.ids[i], before.labelLines.ids[i]) << i;
        EXPECT_EQ(after.labelLines.sizes[i], before.labelLines.sizes[i]) << i;
        EXPECT_EQ(after.headerLines.ids[i], before.headerLines.ids[i]) << i;
    }
    // Finish also leaves the saved ids in the config passed to the wizard, not only in the file.
    EXPECT_EQ(cfg.labelLines.ids[0], 3) << "the wizard's layout holds the saved ids for ConfigLab";

    // The next label prints line 0 in the font of size 6, upright, in layout 5: with a barcode
    // the grid starts 2 x 55 dots past the 1 mm margin, and the six 53-dot cells of the value
    // end within the 440-dot label.
    LabelJob job;
    job.barcodeText = "P-0042";
    job.values = {"VALUE0"};
    MDlgMainCutHelp composer;
    // The composer reads the saved config, so the printed field shows the new field at size 6,
    // upright, in layout 5.
    const std::string zpl = composer.ComposeZpl(job, &after);
    EXPECT_NE(zpl.find("^FO118,8,^AUN,60,60^FDVALUE0^FS"), std::string::npos) << zpl;
    EXPECT_NE(zpl.find("^BC"), std::string::npos) << "Code 128";
}

TEST(WizardPictures, ZplIsDrawnWhereThePrinterPutsIt) {
    TestApp();
    // A 100 by 100 render of two elements: a 30 by 40 box with a 3-dot border at 10,20, and a
    // graphic field at 60,60 holding two rows of one byte each.
    const QImage img = lw::RenderZpl("^XA^FO10,20^GB30,40,3^FS^FO60,60,^GFA,2,2,1,80FF^FS^XZ", 100, 100);
    auto black = [&img](int x, int y) { return img.pixelColor(x, y) == Qt::black; };
    EXPECT_TRUE(black(10, 20));
    // Worked box: from x 10 to 39 and y 20 to 59, so 39,59 is its far corner. Point 25,40 lies 15
    // and 20 dots inside, beyond the 3-dot border, and stays white.
    EXPECT_TRUE(black(39, 59));
    EXPECT_FALSE(black(25, 40)) << "a box is a frame";
    // Pixels of the graphic are checked against its data, counted from its origin at 60,60.
    EXPECT_TRUE(black(60, 60));
    EXPECT_FALSE(black(61, 60));
    EXPECT_TRUE(black(67, 61));
    EXPECT_FALSE(black(5, 5));
}

TEST_F(Wizard, LayoutPicturesComeFromTheComposer) {
    MConfigura cfg;
        Offer(cfg);
    // Fields are offered before loading, as in the other tests.
    cfg.Load(Ini());
    lw::SampleLabel samples;
    std::vector<QImage> pictures;
    for (int layout = 0; layout < 8; ++layout)
        pictures.push_back(samples.LayoutPicture(cfg, layout, {160, 120}).toImage());
    // Every pair of the eight layout pictures must differ, except the pairs 0 and 2 and 1 and 7,
    // which may look alike.
    for (int a = 0; a < 8; ++a)
        for (int b = a + 1; b < 8; ++b)
            if (!(a == 0 && b == 2) && !(a == 1 && b == 7)) {
                EXPECT_NE(pictures[size_t(a)], pictures[size_t(b)]) << a << " " << b;
            }
    // The picture kinds come from the label's picture writers: a drawn profile, a picture.
    EXPECT_NE(samples.PictureKind(0, {120, 100}).toImage(), samples.PictureKind(1, {120, 100}).toImage());
    // The sample files feed the composer: a layout with both slots gets both elements.
    LabelJob job;
    job.profileLibrary = samples.ProfileLibrary();
    job.recordId = 1;
    job.dxfFile = samples.Drawing();
    // Layout 2 has both picture slots, so the job's profile library, record and drawing give both
    // a "^GB" and a "^GFA" element in the label.
    cfg.layout = 2;
    MDlgMainCutHelp composer;
    const std::string zpl = composer.ComposeZpl(job, &cfg);
    EXPECT_NE(zpl.find("^GB"), std::string::npos) << "profile drawing";
    EXPECT_NE(zpl.find("^GFA"), std::string::npos) << "drawing";
}

TEST_F(Wizard, PagesAsTheOperatorSeesThem) {
    // Screenshots go into the build tree, one for each page, the editor and the cell dialog, so
    // the pages can be looked at.
    const QString shots = QStringLiteral(BRELON_BINARY_DIR "/wizard-shots");
    QDir().mkpath(shots);
    MConfigura cfg;
        Offer(cfg);
    lw::MMainPag sheet(cfg, Ini());
    sheet.show();
    // The sheet must fit within 1024 by 768.
    EXPECT_LE(sheet.width(), 1024);
    EXPECT_LE(sheet.height(), 768);
    // Each page is grabbed before Next, so the three shots are pages 1 to 3 in order.
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(sheet.grab().save(shots + QStringLiteral("/page%1.png").arg(page)));
        sheet.next();
    }
    EditorLists l;
    lw::MDlgEditEti editor({2, 7, true}, l.labels, l.headers, kFields, nullptr);
    editor.show();
    EXPECT_TRUE(editor.grab().save(shots + "/editor.png"));
    MRiga line(2, true, "");
    line.style.text = "Length";
    line.style.size = 5;
    lw::MDCfgCell cell(line, kFields, nullptr);
    cell.show();
    EXPECT_TRUE(cell.grab().save(shots + "/cell.png"));
    editor.reject();
    sheet.reject();
}

} // namespace
