// By keyboard alone, on a demo list in office mode: in each window the operator meets in a job
// (the bar selection, the bar confirmation with its step box, the repetitions box, the end of
// the list) the window in front takes the keys, Return presses its default button and Escape
// its cancel, with no click or Tab before. Keys go where the keyboard sends them (the window
// that has the keyboard, then its focus widget); the operator's one mouse click is the
// selection's OK, as the operator who chooses the bars with the mouse gives it.
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "app/conf_bar_dialog.h"
#include "app/fine_liste.h"
#include "app/main_frame.h"
#include "app/qt_ui_services.h"
#include "app/sel_bar_dialog.h"
#include "app_fixture.h"
#include "engine/bar_computation.h"
#include "machine/barlist.h"
#include "machine/globals.h"
#include "machine/settings_support.h"
#include "platform/profile.h"
#include "test_support/qt_keys.h"
#include "test_support/qt_modal.h"
#include "ui/InputDialog.h"
#include "ui/qt_text.h"

namespace fs = std::filesystem;

namespace {

void Pump(int rounds = 8) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QPushButton* Button(ui::CResizeDialog* d, int id) { return qobject_cast<QPushButton*>(d->Control(id)); }

// The widget the next key goes to, named for a failure message.
std::string KeyTargetName() {
    QWidget* w = qt_keys::KeyTarget();
    if (w == nullptr) return "no window has the keyboard";
    return w->objectName().toStdString() + " (" + w->metaObject()->className() + (w->isVisible() ? ")" : ", hidden)");
}

} // namespace

class KeyboardAppTest : public AppFixture {
protected:
    // The demo list opened through the automatic test run's list, then left to the operator,
    // with the main window the window that has the keyboard.
    void OpenDemoList() {
        const std::string lda = drives_ + "/C/BRELON3/VELMO/LDA/";
        fs::create_directories(lda);
        fs::copy_file(fs::path(BRELON_SOURCE_DIR) / "demo" / "LDA" / "PORTE.lda", lda + "PORTE.lda");
        WriteFile(lda + "TestList.txt", "PORTE.lda\r\n");
        const std::string testPar = program_ + "CONF/TEST.PAR";
        plat::WriteProfileString("TEST", "FLAG_TEST_MACHINE", "1", testPar.c_str());
        WriteConfig("GENERAL", "ISO_TIMER", "20");
        ASSERT_EQ(Start(), CVelmoApp::kStarted);
        g_testAutoConfirm = 0;
        ASSERT_NE(MainFrame, nullptr);
        MainFrame->activateWindow();
        ASSERT_TRUE(qt_keys::WaitForKeyboard(MainFrame));
        Pump();
        ASSERT_NE(Sel(), nullptr);
        ASSERT_TRUE(Sel()->isVisible());
    }
    CSelBarDialog* Sel() const { return qobject_cast<CSelBarDialog*>(MainFrame->selBarDialog.data()); }
    CConfBarDialog* Conf() const { return qobject_cast<CConfBarDialog*>(MainFrame->confBarDialog.data()); }

    // The selection's OK clicked with the mouse; the confirmation it brings.
    CConfBarDialog* ClickSelectionOk() {
        QTest::mouseClick(Button(Sel(), 1), Qt::LeftButton);
        Pump();
        CConfBarDialog* conf = Conf();
        EXPECT_TRUE(conf != nullptr && conf->isVisible());
        return conf;
    }
    // The confirmation's OK counted, not acted on: no bar starts.
    static std::unique_ptr<QSignalSpy> CountOk(CConfBarDialog* conf) {
        QPushButton* ok = Button(conf, 1);
        QObject::disconnect(ok, &QPushButton::clicked, conf, nullptr);
        return std::make_unique<QSignalSpy>(ok, &QPushButton::clicked);
    }
};

// The bar selection as it opens: Return is its OK (the confirmation follows), Escape its
// cancel (the list closes).
class SelectionKeyTest : public KeyboardAppTest, public ::testing::WithParamInterface<Qt::Key> {};

INSTANTIATE_TEST_SUITE_P(Keys, SelectionKeyTest, ::testing::Values(Qt::Key_Return, Qt::Key_Escape),
                         [](const ::testing::TestParamInfo<Qt::Key>& i) {
                             return std::string(i.param == Qt::Key_Return ? "Return" : "Escape");
                         });

TEST_P(SelectionKeyTest, SelectionTakesTheKey) {
    OpenDemoList();
    QPointer<CSelBarDialog> sel = Sel();
    ASSERT_TRUE(qt_keys::Press(GetParam()));
    Pump();
    EXPECT_TRUE(sel->isHidden()) << "the key went to " << KeyTargetName();
    if (GetParam() == Qt::Key_Return) {
        ASSERT_NE(Conf(), nullptr) << "the selection's OK shows the confirmation";
        EXPECT_TRUE(Conf()->isVisible());
    } else {
        EXPECT_EQ(Conf(), nullptr);
        EXPECT_EQ(MainFrame->listActive, 0) << "the selection's cancel closes the list";
    }
}

// After the selection's OK the confirmation takes the keys: Return presses its OK and Escape is
// its cancel (bars are left, so the selection comes back, and takes the keys in its turn).
TEST_F(KeyboardAppTest, AfterTheSelectionsOkTheConfirmationTakesReturnAndEscape) {
    OpenDemoList();
    CConfBarDialog* conf = ClickSelectionOk();
    ASSERT_NE(conf, nullptr);
    const auto okPressed = CountOk(conf);
    ASSERT_TRUE(qt_keys::Press(Qt::Key_Return));
    Pump();
    EXPECT_EQ(okPressed->count(), 1) << "Return went to " << KeyTargetName();

    QPointer<CConfBarDialog> guard(conf);
    ASSERT_TRUE(qt_keys::Press(Qt::Key_Escape));
    Pump();
    EXPECT_TRUE(guard.isNull() || guard->Closed()) << "Escape went to " << KeyTargetName();
    ASSERT_NE(Sel(), nullptr);
    EXPECT_TRUE(Sel()->isVisible()) << "bars are left: the selection again";
    ASSERT_TRUE(qt_keys::Press(Qt::Key_Return));
    Pump();
    EXPECT_TRUE(Sel()->isHidden()) << "Return went to " << KeyTargetName();
    ASSERT_NE(Conf(), nullptr);
    EXPECT_TRUE(Conf()->isVisible());
}

// After a bar ran (started with Return, the set-up change agreed to), the confirmation has the
// keys again: the next Return presses its OK, with no click or Tab.
TEST_F(KeyboardAppTest, AfterARunTheConfirmationHasTheKeysAgain) {
    OpenDemoList();
    ui_->defaultAnswer = IDOK;
    QPointer<CConfBarDialog> conf = ClickSelectionOk();
    ASSERT_FALSE(conf.isNull());
    const int before = conf->CurrentBar()->repetitionsLeft;
    ASSERT_TRUE(qt_keys::Press(Qt::Key_Return));
    QElapsedTimer t;
    t.start();
    while (conf && (conf->StartPending() || conf->Running()) && t.elapsed() < 10000) Pump(1);
    Pump();
    ASSERT_FALSE(conf.isNull());
    ASSERT_EQ(conf->CurrentBar()->repetitionsLeft, before - 1) << "the bar ran once";
    // The confirmation holds the main window's focus again, whenever the window manager hands
    // the keyboard back to the main window (here at once; offscreen there is none to do it).
    QWidget* focus = MainFrame->focusWidget();
    EXPECT_TRUE(focus != nullptr && conf->isAncestorOf(focus))
        << "the main window's focus: " << (focus != nullptr ? focus->metaObject()->className() : "none");
    if (qt_keys::KeyboardWindow() == nullptr) MainFrame->activateWindow();
    ASSERT_TRUE(qt_keys::WaitForKeyboard(MainFrame));
    const auto okPressed = CountOk(conf);
    ASSERT_TRUE(qt_keys::Press(Qt::Key_Return));
    Pump();
    EXPECT_EQ(okPressed->count(), 1) << "Return went to " << KeyTargetName();
}

// A step typed into the step box is confirmed with Return: the confirmation's OK, with the
// typed step in the box and its offered steps unchanged.
TEST_F(KeyboardAppTest, ReturnInTheStepBoxIsTheConfirmationsOk) {
    OpenDemoList();
    CConfBarDialog* conf = ClickSelectionOk();
    ASSERT_NE(conf, nullptr);
    auto* step = qobject_cast<QComboBox*>(conf->Control(CConfBarDialog::kIdStepBox));
    ASSERT_NE(step, nullptr);
    const int offered = step->count();
    const auto okPressed = CountOk(conf);
    QTest::mouseClick(step->lineEdit(), Qt::LeftButton);
    step->lineEdit()->selectAll();
    ASSERT_TRUE(qt_keys::Press(Qt::Key_3));
    ASSERT_TRUE(qt_keys::Press(Qt::Key_Return));
    Pump();
    EXPECT_EQ(okPressed->count(), 1) << "Return went to " << KeyTargetName();
    EXPECT_EQ(step->currentText(), QStringLiteral("3"));
    EXPECT_EQ(step->count(), offered) << "a typed step is not offered as a step of its own";
}

// The repetitions box, opened with the mouse from the confirmation: a typed count and Return
// is its OK (the bar takes it); Escape is its cancel (the bar keeps its count).
TEST_F(KeyboardAppTest, RepetitionsBoxTakesReturnAndEscape) {
    OpenDemoList();
    CConfBarDialog* conf = ClickSelectionOk();
    ASSERT_NE(conf, nullptr);
    ASSERT_NE(conf->CurrentBar(), nullptr);
    const int before = conf->CurrentBar()->repetitionsLeft;
    const int typed = before == 3 ? 4 : 3;
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Escape");
        bool answered = false;
        WhenModal<ui::CInputDialog>([&](ui::CInputDialog* box) {
            answered = true;
            if (!qt_keys::WaitForKeyboard(box)) ADD_FAILURE() << "the box does not have the keyboard";
            qt_keys::Press(static_cast<Qt::Key>(Qt::Key_0 + typed));
            const std::string target = KeyTargetName();
            qt_keys::Press(key);
            if (box->isVisible()) {
                ADD_FAILURE() << "the key went to " << target;
                box->reject();
            }
        });
        QTest::mouseClick(Button(conf, CConfBarDialog::kIdRepetitions), Qt::LeftButton);
        Pump();
        EXPECT_TRUE(answered);
        EXPECT_EQ(conf->CurrentBar()->repetitionsLeft, key == Qt::Key_Return ? typed : before);
    }
}

// The end of the list: Return is its default (the report, here a log that cannot be read, so
// the warning and the box stays), Escape closes it.
TEST_F(KeyboardAppTest, EndOfListTakesReturnAndEscape) {
    OpenDemoList();
    FineListe box(MainFrame);
    QSignalSpy report(Button(&box, FineListe::kIdReport), &QPushButton::clicked);
    WhenModal<FineListe>([&](FineListe* shown) {
        if (!qt_keys::WaitForKeyboard(shown)) ADD_FAILURE() << "the box does not have the keyboard";
        qt_keys::Press(Qt::Key_Return);
        EXPECT_EQ(report.count(), 1) << "Return went to " << KeyTargetName();
        qt_keys::Press(Qt::Key_Escape);
        if (shown->isVisible()) {
            ADD_FAILURE() << "Escape went to " << KeyTargetName();
            shown->done(FineListe::kResultClosed);
        }
    });
    EXPECT_EQ(box.exec(), FineListe::kResultClosed);
    EXPECT_EQ(CountBoxesContaining(MsgString("M_NO_BARLOG")), 1);
}

// The boxes of a job's questions and notices: Return is their default answer (No where the
// question makes No the default), Escape their refusing answer.
TEST_F(KeyboardAppTest, JobBoxesTakeReturnAndEscape) {
    ASSERT_EQ(Start(), CVelmoApp::kStarted);
    const struct {
        const char* what;
        BoxButtons buttons;
        bool noByDefault;
        int onReturn, onEscape;
    } rows[] = {
        {"set-up change (OK, Cancel)", BoxButtons::OkCancel, false, IDOK, IDCANCEL},
        {"skip the bar (Yes, No)", BoxButtons::YesNo, false, IDYES, IDNO},
        {"program written, show it? (No the default)", BoxButtons::YesNo, true, IDNO, IDNO},
        {"a refusal (OK)", BoxButtons::Ok, false, IDOK, IDOK},
    };
    app::QtUiServices services;
    for (const auto& row : rows) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(std::string(row.what) + (key == Qt::Key_Return ? ", Return" : ", Escape"));
            WhenModal<QMessageBox>([key](QMessageBox* box) {
                if (!qt_keys::WaitForKeyboard(box)) ADD_FAILURE() << "the box does not have the keyboard";
                qt_keys::Press(key);
                if (box->isVisible()) {
                    ADD_FAILURE() << "the key went to " << KeyTargetName();
                    box->done(-1);
                }
            });
            MessageBoxRequest request;
            request.title = "T_ATTENZIONE";
            request.text = MsgString("M_CH_CONF");
            request.buttons = row.buttons;
            request.icon = BoxIcon::Question;
            request.defaultSecond = row.noByDefault;
            EXPECT_EQ(services.ShowMessageBox(request), key == Qt::Key_Return ? row.onReturn : row.onEscape);
        }
    }
}
