// The numbers a job takes from the operator, end to end through the running program: the label
// count of a profile set typed as the operator types it reaches the printer as that many labels
// per piece; the repetition step and the repetitions still to do, typed into the bar
// confirmation, are read back by their readers as the value the box showed, or refused naming
// the field and its range with the files untouched.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <set>
#include <utility>

#include "online_run_fixture.h"
#include "ui/InputDialog.h"
#include "ui/ParProfDialog.h"
#include "ui/par_prof_logic.h"

namespace {

void Pump(int rounds = 6) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Replaces the entry's text: typed key by key (each key with its text, the filter running after
// each), or pasted whole.
void Enter(QLineEdit* edit, const QString& text, bool paste) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    if (paste) {
        edit->insert(text);
        return;
    }
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

struct Entry {
    const char* what;
    QString text;
    bool paste;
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

// The value an entry shows: its text, blanks and line ends around it aside, as one number.
bool ShownValue(const QString& text, double* value) {
    const std::string s = text.trimmed().toStdString();
    return !s.empty() && plat::ParseDouble(s, *value);
}

} // namespace

// "Labels per piece" of a profile set, typed as "5." into the set's window on variant 1: the list
// run on the controller gives every piece of that profile five labels on the USB printer.
TEST_F(OnlineJobRunTest, LabelsPerPieceTypedIntoTheProfileSetReachThePrinterForEveryPiece) {
    SetUpOnlineRun("VETRINA.lda");
    int pieces = 0;
    RunTheList([&] {
        // The list's profiles, and the pieces the run cuts (every repetition of every bar).
        std::set<std::pair<std::string, std::string>> profiles;
        {
            BarList bars((lda_ + "VETRINA.lda").c_str());
            ASSERT_TRUE(bars.IsLoaded());
            for (int i = 0; i < bars.BarCount(); ++i) {
                const BarRecord& b = *bars.Bar(i);
                profiles.insert({b.series, b.code});
                pieces += b.pieceCount * b.repetitionsLeft;
            }
        }
        ASSERT_GT(pieces, 0);
        for (const auto& [series, code] : profiles) {
            ui::CParProfEditDialog dlg(MainFrame, series, code);
            dlg.show();
            auto* count = dlg.findChild<QLineEdit*>(
                QStringLiteral("id_%1").arg(ui::FindSetField("NR_LABEL")->controlId));
            ASSERT_NE(count, nullptr);
            count->selectAll();
            QTest::keyClick(count, Qt::Key_Delete);
            QTest::keyClicks(count, QStringLiteral("5."));
            QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("id_%1").arg(IDOK)), Qt::LeftButton);
            EXPECT_EQ(dlg.result(), IDOK) << series << " " << code;
        }
    });
    ASSERT_TRUE(ended_) << "the test run did not end";
    for (const auto& b : ui_->boxes) ADD_FAILURE() << "box " << b.title << ": " << b.text;
    // Every piece label carries its name in Code 128: five of them per piece.
    const std::string printed = printer_->Received();
    EXPECT_EQ(Count(printed, "^BC"), static_cast<std::size_t>(5 * pieces)) << printed;
}

namespace {

// A demo list opened in office mode and its bar confirmation shown, the operator driving it.
class ConfirmationEntryTest : public AppFixture {
protected:
    void ShowConfirmation(const char* name = "PORTE.lda") {
        const std::string lda = PutTestList(name);
        listFile_ = lda + name;
        WriteConfig("GENERAL", "ISO_TIMER", "20");
        // The repetitions still to do are written back into the list.
        WriteConfig("GENERAL", "CHANGE_RIP", "1");
        ASSERT_EQ(Start(), CVelmoApp::kStarted);
        g_testAutoConfirm = 0;
        Pump();
        ASSERT_NE(g_pBarList, nullptr);
        auto* sel = qobject_cast<CSelBarDialog*>(MainFrame->selBarDialog.data());
        ASSERT_NE(sel, nullptr);
        sel->OnOK();
        Pump();
        conf_ = qobject_cast<CConfBarDialog*>(MainFrame->confBarDialog.data());
        ASSERT_NE(conf_, nullptr);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const MessageBoxRequest& b : ui_->boxes) out.push_back(b.text);
        return out;
    }
    std::string listFile_;
    QPointer<CConfBarDialog> conf_;
};

// A refused entry told in one box naming the field and its range, the file as it was.
void ExpectRefusal(const std::vector<std::string>& boxes, const std::string& field, const std::string& before,
                   const std::string& after) {
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find(field), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find(MsgError("LIMIT_RANGE")), std::string::npos) << boxes[0];
    EXPECT_EQ(after, before) << "a refused entry changed the file";
}

} // namespace

// The step box, typed into and confirmed by writing the part program only: the settings loader
// reads GENERAL STEP_RIP back as the step the box showed, or the step was refused naming the
// field and its range (1 .. 32767) with "CONFIG.PAR" untouched.
TEST_F(ConfirmationEntryTest, StepBoxEntriesAreReadBackAsShownOrRefusedNamingTheRange) {
    ShowConfirmation();
    auto* box = qobject_cast<QComboBox*>(conf_->Control(CConfBarDialog::kIdStepBox));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->lineEdit(), nullptr);
    const std::string config = program_ + "CONF/CONFIG.PAR";
    for (const Entry& e : Entries()) {
        SCOPED_TRACE(std::string("step <- ") + e.what);
        ui_->boxes.clear();
        const std::string before = ReadFile(config);
        Enter(box->lineEdit(), e.text, e.paste);
        const QString shown = box->currentText();
        conf_->OnCompile();
        Pump();
        // The question after a part program written is no refusal.
        std::vector<std::string> refusals;
        for (const std::string& b : Boxes())
            if (b.find(MsgString("S_PASSO_RIP")) != std::string::npos) refusals.push_back(b);
        if (!refusals.empty()) {
            ExpectRefusal(refusals, MsgString("S_PASSO_RIP"), before, ReadFile(config));
            continue;
        }
        double value = 0;
        ASSERT_TRUE(ShownValue(shown, &value)) << "taken, but the box showed \"" << shown.toStdString() << "\"";
        g_pSettings->LoadGeneralSettings();
        EXPECT_EQ(g_pSettings->STEP_RIP, value) << "the box showed \"" << shown.toStdString() << "\"";
    }
}

// The repetitions box of the bar confirmation: the list's record read anew gives the bar the
// repetitions the box showed, or the box refused them naming the field and its range
// (0 .. 32767) and the list file is as it was.
TEST_F(ConfirmationEntryTest, RepetitionsBoxEntriesAreReadBackAsShownOrRefusedNamingTheRange) {
    ShowConfirmation();
    ASSERT_NE(conf_->CurrentBar(), nullptr);
    const int barId = conf_->CurrentBar()->index;
    for (const Entry& e : Entries()) {
        SCOPED_TRACE(std::string("repetitions <- ") + e.what);
        ui_->boxes.clear();
        const std::string before = ReadFile(listFile_);
        QString shown;
        bool stayedOpen = false;
        // The box is modal: answered from the event loop it runs.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* input = qobject_cast<ui::CInputDialog*>(QApplication::activeModalWidget());
            if (input == nullptr || !input->isVisible()) return;
            answer.stop();
            Enter(input->Entry(), e.text, e.paste);
            shown = input->Entry()->text();
            QTest::mouseClick(input->findChild<QPushButton*>(QStringLiteral("id_%1").arg(IDOK)), Qt::LeftButton);
            stayedOpen = input->isVisible();
            if (stayedOpen) input->reject();
        });
        answer.start(5);
        conf_->OnRepetitions();
        Pump();
        const std::vector<std::string> boxes = Boxes();
        if (!boxes.empty()) {
            EXPECT_TRUE(stayedOpen) << "the box closed, then its entry was refused";
            ExpectRefusal(boxes, MsgString("T_SETRIP"), before, ReadFile(listFile_));
            continue;
        }
        double value = 0;
        ASSERT_TRUE(ShownValue(shown, &value)) << "taken, but the box showed \"" << shown.toStdString() << "\"";
        BarList reread(listFile_.c_str());
        ASSERT_TRUE(reread.IsLoaded());
        int left = -1;
        for (int i = 0; i < reread.BarCount(); ++i)
            if (reread.Bar(i)->index == barId) left = reread.Bar(i)->repetitionsLeft;
        EXPECT_EQ(left, value) << "the box showed \"" << shown.toStdString() << "\"";
        EXPECT_EQ(conf_->CurrentBar()->repetitionsLeft, value);
    }
}
