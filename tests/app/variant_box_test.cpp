// A controller reset as another machine after the start-up, on-line on the simulated controller:
// each bar is refused with a text of its own (what the controller now reads, that the bar was
// not started, what the operator does next), in a box when someone is at the machine and on the
// program's output in the unattended test run.
#include "online_run_fixture.h"

namespace {

struct ResetRow {
    const char* what;
    int hidePopups; // 1: nobody at the machine (the unattended run)
};
void PrintTo(const ResetRow& row, std::ostream* os) { *os << row.what; }
const ResetRow kResetRows[] = {{"SomeoneAtTheMachineReadsTheBox", 0}, {"UnattendedRunWritesTheOutputLine", 1}};

class VariantResetTest : public OnlineJobRunTest, public ::testing::WithParamInterface<ResetRow> {};

INSTANTIATE_TEST_SUITE_P(Rows, VariantResetTest, ::testing::ValuesIn(kResetRows),
                         [](const ::testing::TestParamInfo<ResetRow>& i) { return i.param.what; });

} // namespace

TEST_P(VariantResetTest, EachBarIsRefusedWithTheResetsOwnText) {
    const ResetRow& row = GetParam();
    SetUpOnlineRun("PORTE.lda", 1);
    plat::WriteProfileString("TEST", "FLAG_TEST_HIDE_POPUP", row.hidePopups ? "1" : "0",
                             (program_ + "CONF/TEST.PAR").c_str());
    ui_->defaultAnswer = IDOK;
    testing::internal::CaptureStderr();
    RunTheList([&] { Sim().SimSetVariantRegs(0); }); // the variant-1 machine reset as a variant 0
    const std::string output = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended_) << "the test run did not end\n" << output;

    const char* own = MsgError("ERR_CNC_VARIANT_CHANGED");
    ASSERT_STRNE(own, "ERR_CNC_VARIANT_CHANGED") << "a text of the shipped table";
    const std::string text = std::string(own) + " R700=1 R813=0 R814=0";
    EXPECT_EQ(ProgramStarts(), 0);
    if (row.hidePopups == 0) {
        ASSERT_EQ(ui_->boxes.size(), 2u) << "one box for each bar of the pass";
        for (const auto& b : ui_->boxes) {
            EXPECT_EQ(b.text, text);
            EXPECT_EQ(b.title, "T_ATTENZIONE");
            EXPECT_EQ(b.buttons, BoxButtons::Ok);
            EXPECT_EQ(b.icon, BoxIcon::Warning);
        }
        EXPECT_EQ(output.find(" refused: "), std::string::npos) << output;
    } else {
        for (const auto& b : ui_->boxes) ADD_FAILURE() << "box " << b.title << ": " << b.text;
        // "test run: <list>: bar 1 / 2 <name> refused: <text>", one line a bar.
        for (const char* bar : {"PORTE.lda: bar 1 / 2 ", "PORTE.lda: bar 2 / 2 "}) {
            const std::size_t at = output.find(bar);
            ASSERT_NE(at, std::string::npos) << output;
            const std::size_t end = output.find('\n', at);
            const std::string line = output.substr(at, end - at);
            const std::size_t refused = line.find(" refused: ");
            ASSERT_NE(refused, std::string::npos) << line;
            EXPECT_EQ(line.substr(refused + 10), text);
        }
    }
}
