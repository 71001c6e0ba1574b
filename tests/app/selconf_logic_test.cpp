// Decisions of the bar selection and bar confirmation: step and repetition input, find, the
// bar-loading list, the automatic next bar, next-bar lengths, program codes and the time log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "app/job_logic.h"
#include "app/list_opening.h"
#include "machine/barlist.h"
#include "machine/error_text.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "bar_record_util.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary mode so that "\r\n" endings are compared byte for byte with the expected texts.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh directory from mkdtemp, and it is removed with everything inside it
// afterwards, so file states never carry over between tests.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array and not a
        // string literal.
        char pattern[] = "/tmp/brelon_selconf_XXXXXX";
        // An ASSERT in SetUp stops the test before it runs in a directory that does not exist.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

} // namespace

// Step 0 puts "1" before the all-text, step 1 puts the all-text first, and a larger step adds
// itself as a third line, e.g. 5 gives All, 1, 5.
TEST(SelConfStep, BoxLinesByConfiguredStep) {
    using V = std::vector<std::string>;
    EXPECT_EQ(app::StepBoxEntries(0, "All"), (V{"1", "All"}));
    EXPECT_EQ(app::StepBoxEntries(1, "All"), (V{"All", "1"}));
    EXPECT_EQ(app::StepBoxEntries(5, "All"), (V{"All", "1", "5"}));
}

TEST(SelConfStep, StepTextAndRepetitionsToRun) {
    // Starts at -5 so that a parse which left the value untouched would show.
    int step = -5;
    ASSERT_TRUE(app::ParseStepText("All", "All", &step));
    EXPECT_EQ(step, 0);
    // A step of 0 (the all-text) runs every remaining repetition, 7 of 7; step 3 runs 3; step 12
    // is capped at the 7 that remain.
    EXPECT_EQ(app::RepetitionsToRun(step, 7), 7);
    ASSERT_TRUE(app::ParseStepText("3", "All", &step));
    EXPECT_EQ(app::RepetitionsToRun(step, 7), 3);
    ASSERT_TRUE(app::ParseStepText("12", "All", &step));
    EXPECT_EQ(app::RepetitionsToRun(step, 7), 7);
    // A trailing CR/LF is accepted and dropped.
    ASSERT_TRUE(app::ParseStepText("4\r\n", "All", &step));
    EXPECT_EQ(step, 4);
    // Rejected: zero, negatives, trailing letters, empty or blank text, the all-text in another
    // case, two numbers, 40000 and a value too large for 64 bits.
    for (const char* bad : {"0", "-1", "3a", "", "all", " ", "3 4", "40000", "99999999999999999999"})
        EXPECT_FALSE(app::ParseStepText(bad, "All", &step)) << bad;
    // With no repetitions left, or a negative count, nothing is run.
    EXPECT_EQ(app::RepetitionsToRun(2, 0), 0);
    EXPECT_EQ(app::RepetitionsToRun(2, -3), 0); // never a negative count
}

TEST(SelConfStep, TypedRepetitionsStayInTheirRange) {
    uint16_t n = 9;
    ASSERT_TRUE(app::ParseRepetitionsText("0", &n));
    EXPECT_EQ(n, 0);
    // 32767 is the largest accepted count, a trailing newline included; 32768 and above fail along
    // with signs, exponents and letters.
    ASSERT_TRUE(app::ParseRepetitionsText("32767\n", &n));
    EXPECT_EQ(n, 32767);
    for (const char* bad : {"32768", "65535", "70000", "-1", "", "1e3", "12x"}) {
        n = 9;
        EXPECT_FALSE(app::ParseRepetitionsText(bad, &n)) << bad;
        EXPECT_EQ(n, 9);
    }
}

TEST(SelConfFind, AsteriskMatchesByPrefixElseWholeNameInAnyCase) {
    const std::vector<std::string> names = {"ABC", "AB", "XAB", "ABD", "abx", "B"};
    // The text is upper-cased and the star is removed, setting contains.
    app::FindQuery q = app::PrepareFindText("ab*");
    EXPECT_EQ(q.text, "AB");
    EXPECT_TRUE(q.contains);
    // abx begins with "ab" ignoring case but does not contain "AB": containment is exact.
    EXPECT_EQ(app::FindMatchingRows(names, q), (std::vector<int>{0, 1, 3}));
    q = app::PrepareFindText("ab");
    EXPECT_FALSE(q.contains);
    // Without the star, the whole name must equal the text ignoring case, so only AB matches here,
    // and both "ab" and "AB" match below.
    EXPECT_EQ(app::FindMatchingRows(names, q), (std::vector<int>{1}));
    EXPECT_EQ(app::FindMatchingRows({"ab", "AB"}, q), (std::vector<int>{0, 1}));
}

TEST(SelConfFind, TextIsCleanedBeforeTheSearch) {
    // Blanks and tabs around the text are trimmed, underscore becomes a space, the text is
    // upper-cased and the trailing star sets contains.
    EXPECT_EQ(app::PrepareFindText("  a_b *\t").text, "A B");
    EXPECT_TRUE(app::PrepareFindText("  a_b *\t").contains);
    // Leading zeros of an all-digit text are dropped, keeping one zero for "000"; "0A1" has a
    // letter and keeps its zero.
    EXPECT_EQ(app::PrepareFindText("007").text, "7");
    EXPECT_EQ(app::PrepareFindText("000").text, "0");
    EXPECT_EQ(app::PrepareFindText("0A1").text, "0A1");
    // At most 19 characters are taken: the final star of a longer text is lost.
    const app::FindQuery longText = app::PrepareFindText(std::string(19, 'A') + "*");
    EXPECT_FALSE(longText.contains);
    EXPECT_EQ(longText.text.size(), 19u);
    const std::vector<std::string> names = {"A1", "B2"};
    // A lone star is an empty prefix and matches every row, while an empty text matches none.
    EXPECT_EQ(app::FindMatchingRows(names, app::PrepareFindText("*")), (std::vector<int>{0, 1}));
    EXPECT_TRUE(app::FindMatchingRows(names, app::PrepareFindText("")).empty());
    EXPECT_TRUE(app::FindMatchingRows(names, app::PrepareFindText("C")).empty());
}

TEST_F(TempDir, LoadingListOneLinePerRepetitionOfOneProfile) {
    BarList list;
    // MakeBar takes series, code, label, length and repetitions; the length is in thousandths, so
    // 6500500 is written as 6500.5 and 6000000 as 6000.
    list.Bars().push_back(MakeBar("ALU60", "A6010", "RAL9010", 6500500, 3));
    list.Bars().push_back(MakeBar("alu60", "a6010", "ral9010", 6000000, 2));
    list.Bars().push_back(MakeBar("OTHER", "X", "Y", 1000, 4)); // not selected
    // Only the first selectedCount bars are written; the third bar is left out.
    list.selectedCount = 2;
    const std::string path = (dir_ / "L.NV1").string();
    ASSERT_EQ(app::WriteLoadingList(list, path, 1), app::kLoadingWritten);
    // Each repetition gives its own line (3 + 2 lines), and each line keeps its bar's own case;
    // bars differing only in case and length still count as one profile.
    EXPECT_EQ(ReadAll(path), "A6010;6500.5;1\r\nA6010;6500.5;1\r\nA6010;6500.5;1\r\n"
                             "a6010;6000;1\r\na6010;6000;1\r\n");

    // A zero third argument disables writing; no selected bars, or a folder that does not exist,
    // give their own results.
    EXPECT_EQ(app::WriteLoadingList(list, path, 0), app::kLoadingDisabled);
    list.selectedCount = 0;
    EXPECT_EQ(app::WriteLoadingList(list, path, 1), app::kLoadingNoBars);
    list.selectedCount = 2;
    EXPECT_EQ(app::WriteLoadingList(list, (dir_ / "missing" / "L.NV1").string(), 1), app::kLoadingCannotCreate);
}

TEST_F(TempDir, LoadingListOfDifferentProfilesLeavesNoFile) {
    const std::string path = (dir_ / "L.NV1").string();
    // An older list already on disk shows that a refused write removes it and does not leave it
    // stale.
    std::ofstream(path) << "an older list\r\n";
    // Each pass differs from the first bar in one field only (series, code or label), and each of
    // these alone makes the profiles different.
    for (int differing = 0; differing < 3; ++differing) {
        BarList list;
        list.Bars().push_back(MakeBar("ALU60", "A6010", "RAL9010", 6500000, 3));
        auto other = MakeBar("ALU60", "A6010", "RAL9010", 6500000, 2);
        if (differing == 0) std::snprintf(other->series, sizeof other->series, "ALU72");
        if (differing == 1) std::snprintf(other->code, sizeof other->code, "A6011");
        if (differing == 2) std::snprintf(other->displayLabel, sizeof other->displayLabel, "GREY");
        list.Bars().push_back(std::move(other));
        list.selectedCount = 2;
        EXPECT_EQ(app::WriteLoadingList(list, path, 1), app::kLoadingDifferentProfiles) << differing;
        EXPECT_FALSE(fs::exists(path));
    }
}

TEST(SelConfLoading, PathFromTheConfiguredFolder) {
    // An empty folder falls back to the program path plus CONF\; a configured folder gets a
    // backslash only when it does not already end in one.
    EXPECT_EQ(app::LoadingListPath("", "/p/", "PORTE"), "/p/CONF\\PORTE.NV1");
    EXPECT_EQ(app::LoadingListPath("C:\\LOAD", "/p/", "PORTE"), "C:\\LOAD\\PORTE.NV1");
    EXPECT_EQ(app::LoadingListPath("C:\\LOAD\\", "/p/", "PORTE"), "C:\\LOAD\\PORTE.NV1");
}

TEST(SelConfAutoNext, DecisionTable) {
    const app::BarIdentity a{"ALU60", "A6010", "RAL9010", 6500000};
    const app::BarIdentity sameOtherCase{"alu60", "a6010", "ral9010", 6500000};
    const app::BarIdentity otherLength{"ALU60", "A6010", "RAL9010", 6400000};
    const app::BarIdentity otherColour{"ALU60", "A6010", "GREY", 6500000};
    app::AutoNextInputs in;
    // With these inputs the next bar is taken only when series, code, label and length all match
    // ignoring case; a different length or colour refuses it.
    in.result = 1;
    in.typeExec = 1;
    in.tipoCaric = 1;
    in.stepRip = 0;
    EXPECT_TRUE(app::AutoNextBar(in, sameOtherCase, a));
    EXPECT_FALSE(app::AutoNextBar(in, otherLength, a));
    EXPECT_FALSE(app::AutoNextBar(in, otherColour, a));
    in.typeExec = 2;
    // typeExec 2 takes the next bar whatever its identity.
    EXPECT_TRUE(app::AutoNextBar(in, otherLength, a)); // always
    // Copies the accepted inputs, changes one of them and asks with identical bars, so any refusal
    // comes from that one change alone.
    auto refused = [&](auto change) {
        app::AutoNextInputs x = in;
        change(x);
        return !app::AutoNextBar(x, a, a);
    };
    EXPECT_TRUE(refused([](app::AutoNextInputs& x) { x.result = 2; }));  // aborted run
    EXPECT_TRUE(refused([](app::AutoNextInputs& x) { x.flags = 1; }));   // set-up differs
    // 5 refuses because bit 1 is set along with bit 4, while 4 alone is accepted below.
    EXPECT_TRUE(refused([](app::AutoNextInputs& x) { x.flags = 5; }));
    EXPECT_TRUE(refused([](app::AutoNextInputs& x) { x.typeExec = 0; }));
    EXPECT_TRUE(refused([](app::AutoNextInputs& x) { x.tipoCaric = 0; }));
    EXPECT_TRUE(refused([](app::AutoNextInputs& x) { x.tipoCaric = 2; }));
    EXPECT_TRUE(refused([](app::AutoNextInputs& x) { x.stepRip = 1; }));
    EXPECT_FALSE(refused([](app::AutoNextInputs& x) { x.flags = 4; })); // outputs-deleted bit only
}

TEST(SelConfNextBar, LengthsOfTheFollowingBars) {
    int32_t l1 = -1, l2 = -1;
    // With a second argument of 1, the first output is the fourth argument and the second output
    // is 0.
    app::NextBarLengths(1, 1, 6000, 5000, &l1, &l2);
    EXPECT_EQ(l1, 5000);
    EXPECT_EQ(l2, 0);
    app::NextBarLengths(1, 1, 6000, 0, &l1, &l2); // the last bar
    EXPECT_EQ(l1, 0);
    // With 3 the outputs are the third and fourth arguments, 6000 and 5000; a first argument of 0
    // zeroes both whatever the lengths.
    app::NextBarLengths(1, 3, 6000, 5000, &l1, &l2);
    EXPECT_EQ(l1, 6000);
    EXPECT_EQ(l2, 5000);
    app::NextBarLengths(0, 3, 6000, 5000, &l1, &l2);
    EXPECT_EQ(l1, 0);
    EXPECT_EQ(l2, 0);
}

TEST(SelConfIsoCode, OfficeCodeAndOnlineCodesInRangeAndNew) {
    // Mode 0 returns the previous code unchanged and ignores the generator's 5.
    EXPECT_EQ(app::DrawIsoCode(0, 9999, [] { return 5; }), 9999);
    // Draws: 0, the previous code, a value beyond 16 bits, then a fresh one.
    std::vector<int> draws = {0, 1234, 0x12345678, 77};
    std::size_t i = 0;
    // The modulo keeps the index inside the four draws however often the generator is called.
    const int32_t code = app::DrawIsoCode(1, 1234, [&] { return draws[i++ % draws.size()]; });
    EXPECT_GE(code, 1);
    EXPECT_LE(code, 32767);
    EXPECT_NE(code, 1234);
    // A generator stuck on the previous code still gives a different one.
    EXPECT_EQ(app::DrawIsoCode(1, 42, [] { return 42; }), 43);
    // The previous code plus one, wrapping from 32767 to 1, so the result stays in 1..32767.
    EXPECT_EQ(app::DrawIsoCode(1, 32767, [] { return 32767; }), 1);
    for (int k = 0; k < 200; ++k) {
        // The generator gives k*7919+3 for 200 previous codes; every result must be in range and
        // differ from its previous code.
        const int32_t c = app::DrawIsoCode(1, k, [k] { return k * 7919 + 3; });
        EXPECT_TRUE(c >= 1 && c <= 32767 && c != k) << k;
    }
}

TEST(SelConfShown, ToolAndCutTypeTexts) {
    // Mode 2 wraps the tool in braces, 1 in parentheses and 0 leaves it bare.
    EXPECT_EQ(app::ToolCellText("F6", 2), "{F6}");
    EXPECT_EQ(app::ToolCellText("F6", 1), "(F6)");
    EXPECT_EQ(app::ToolCellText("F6", 0), "F6");
    BarRecord bar;
    // A default bar gives five spaces.
    EXPECT_EQ(app::CutTypeText(bar, 0), "     ");
    bar.pieceCount = 2;
    bar.TIPO_TAGLIO = 1;
    // TIPO_TAGLIO 1 reads INT and 2 reads EXT; the second argument gives the bare text at 1 and a
    // suffix at 0 and 2, e.g. "INT-1" and "EXT-2".
    EXPECT_EQ(app::CutTypeText(bar, 1), "INT");
    EXPECT_EQ(app::CutTypeText(bar, 0), "INT-1");
    bar.TIPO_TAGLIO = 2;
    EXPECT_EQ(app::CutTypeText(bar, 1), "EXT");
    EXPECT_EQ(app::CutTypeText(bar, 2), "EXT-2");
}

TEST(SelConfTimeLog, LineSeconds) {
    // The time at the line end, 12' 35", is 755 seconds; the column header, the banner and an
    // earlier total line count 0.
    EXPECT_EQ(app::TimeLogLineSeconds("          ALU60          A6010         PORTA1        12' 35\""), 12 * 60 + 35);
    EXPECT_EQ(app::TimeLogLineSeconds("          Serie           Code           Name      Exec Time"), 0);
    EXPECT_EQ(app::TimeLogLineSeconds("======================= Time Log File ======================"), 0);
    EXPECT_EQ(app::TimeLogLineSeconds("Total Elapsed Time: 3' 10\""), 0); // an earlier total is no bar
    EXPECT_EQ(app::TimeLogLineSeconds("          ALU60          A6010         PORTA1               "), 0); // no time
    // Marks without digits, or glued to other text, are no time.
    EXPECT_EQ(app::TimeLogLineSeconds("'\""), 0);
    // A digit glued to a letter before the minute mark, or seconds glued to it, is not read as a
    // time; a lone "5'" is 300 seconds.
    EXPECT_EQ(app::TimeLogLineSeconds("  X5'"), 0);
    EXPECT_EQ(app::TimeLogLineSeconds("  12'5\""), 0);
    EXPECT_EQ(app::TimeLogLineSeconds("5'"), 300);
    EXPECT_EQ(app::TimeLogLineSeconds(""), 0);
}

// A bar's line as the monitor writes it: series, code, name (8 characters) and the time
// counter's text, each right-aligned in 15.
std::string BarLine(const char* name, int64_t seconds) {
    // ElapsedText writes the same forms the parser reads back, e.g. 65 gives 1' 5".
    return plat::StrFormatC("%15s%15s%15s%15s\r\n", "ALU60", "A6010", name, app::ElapsedText(seconds).c_str());
}

// Each form a bar's time takes, totalled from the list time (a fresh log) and from the log's
// lines (a log reopened after a cut): the same total, the sum of the bars' times.
TEST_F(TempDir, TimeLogTotalOfEveryLineForm) {
    const std::string header = "======================= Time Log File ======================\r\n"
                               "          Serie           Code           Name      Exec Time\r\n";
    struct Row {
        const char* name;
        // The names with apostrophes (D'ANGOLO, ANTA 12', B') must stay in the name column, not be
        // read as minutes.
        std::vector<std::pair<const char*, int64_t>> bars; // name, seconds
    } rows[] = {
        {"under a minute", {{"PORTA1", 8}}},
        {"one-digit seconds", {{"PORTA1", 65}, {"PORTA2", 238}}}, // 1' 5", 3' 58": 303 s
        {"a name with an apostrophe", {{"D'ANGOLO", 95}}},
        {"a name ending in digits and an apostrophe", {{"ANTA 12'", 42}}},
        {"minutes only", {{"PORTA1", 180}, {"PORTA2", 60}}},
        {"every form", {{"A", 8}, {"B'", 65}, {"C", 120}, {"D", 754}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string log = header;
        int64_t seconds = 0;
        double minutes = 0.0; // the list time, as the CNC state sums its counter's minutes
        for (const auto& [name, s] : row.bars) {
            // The controller's counter (minutes, a float) and the seconds its text shows.
            const float counter = static_cast<float>(static_cast<double>(s) / 60.0);
            // Converting the float counter back to seconds and truncating can give one second less
            // than s, so the totals are built from shown and not from s.
            const int64_t shown = plat::TruncToInt32(static_cast<double>(counter) * 60.0);
            log += BarLine(name, shown);
            seconds += shown;
            minutes += counter;
        }
        const std::string expected = app::ElapsedText(seconds);
        // A fresh log is totalled from the summed list minutes and a reopened one from its lines;
        // both must give the same text.
        EXPECT_EQ(app::TimeLogTotalText(true, minutes, log), expected) << "fresh";
        EXPECT_EQ(app::TimeLogTotalText(false, 0.0, log), expected) << "reopened";
        // Reopened and appended to the file, the log handed over in pieces of any size.
        const fs::path path = dir_ / "L.tmx";
        { std::ofstream(path, std::ios::binary) << log; }
        ASSERT_EQ(app::AppendTimeLogTotal(path.string(), false, 0.0), app::TimeLogTotalResult::Written);
        // Only the appended part is compared: a rule of 60 '=', a blank line and the total.
        EXPECT_EQ(ReadAll(path).substr(log.size()),
                  std::string(60, '=') + "\r\n\r\nTotal Elapsed Time: " + expected + "\r\n");
    }
}

// A list that ended just before a cut (at its last count, or while it was removed): its log
// gets at the restart the total it owes, once, from its lines.
TEST_F(TempDir, TimeLogTotalOwedAfterACut) {
    // PORTA1 65 s plus PORTA2 8 s makes 73 s, the 1' 13" of the total below.
    const std::string lines = "          Serie           Code           Name      Exec Time\r\n" + BarLine("PORTA1", 65) +
                              BarLine("PORTA2", 8);
    const std::string total = std::string(60, '=') + "\r\n\r\nTotal Elapsed Time: 1' 13\"\r\n";
    struct Row {
        const char* name;
        std::string log; // empty: no file
        app::TimeLogTotalResult result;
        std::string after;
    } rows[] = {
        {"cut before the total", lines, app::TimeLogTotalResult::Written, lines + total},
        {"already totalled", lines + total, app::TimeLogTotalResult::NothingOwed, lines + total},
        {"no log", "", app::TimeLogTotalResult::NothingOwed, ""},
        {"bars after an earlier total", lines + total + BarLine("PORTA3", 60), app::TimeLogTotalResult::Written,
         lines + total + BarLine("PORTA3", 60) + std::string(60, '=') + "\r\n\r\nTotal Elapsed Time: 2' 13\"\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = dir_ / "L.tmx";
        // Removes the previous row's log, so each row starts from its own file; an empty log in a
        // row means no file.
        fs::remove(path);
        if (!row.log.empty()) std::ofstream(path, std::ios::binary) << row.log;
        EXPECT_EQ(app::AppendOwedTimeLogTotal(path.string()), row.result);
        // A missing file reads as empty, so the "no log" row also proves that no file is created.
        EXPECT_EQ(fs::exists(path) ? ReadAll(path) : std::string(), row.after);
    }
}

// The TestList replaced while a list runs: the next list is the one after the list that ran,
// found by its name, whatever line it stands on now; a list named twice runs twice.
TEST_F(TempDir, TestListReplacedWhileAListRuns) {
    struct Row {
        const char* name;
        std::vector<std::string> taken; // lists run so far
        const char* replaced;           // the TestList now
        const char* next;               // nullptr: the run ends
    } rows[] = {
        {"the finished list taken out", {"A.lda"}, "B.lda\r\nC.lda\r\n", "B.lda"},
        {"a list put before the running one", {"A.lda"}, "X.lda\r\nA.lda\r\nB.lda\r\n", "B.lda"},
        {"a list put after the running one", {"A.lda"}, "A.lda\r\nX.lda\r\nB.lda\r\n", "X.lda"},
        {"the same list twice", {"A.lda", "B.lda"}, "A.lda\r\nB.lda\r\nA.lda\r\n", "A.lda"},
        {"the same list twice, both run", {"A.lda", "B.lda", "A.lda"}, "A.lda\r\nB.lda\r\nA.lda\r\n", nullptr},
        {"every list run taken out", {"A.lda", "B.lda"}, "C.lda\r\n", "C.lda"},
        {"the last list run", {"A.lda", "B.lda"}, "A.lda\r\nB.lda\r\n", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(dir_ / "TestList.txt", std::ios::binary) << row.replaced;
        std::string path, name;
        // Returns 1 with the next list's path and name, or 2 when the run ends.
        const int result = app::NextTestListFile(dir_.string(), row.taken, path, name);
        if (row.next == nullptr) {
            EXPECT_EQ(result, 2) << name;
            continue;
        }
        ASSERT_EQ(result, 1);
        EXPECT_EQ(name, row.next);
        // The path joins the folder and the name with a backslash.
        EXPECT_EQ(path, dir_.string() + "\\" + row.next);
    }
}

TEST(SelConfTimeLog, TotalTexts) {
    // Under a minute shows only seconds, whole minutes only minutes, and minutes never roll over
    // into hours, so 3725 s is 62' 5".
    EXPECT_EQ(app::ElapsedText(0), "0\"");
    EXPECT_EQ(app::ElapsedText(59), "59\"");
    EXPECT_EQ(app::ElapsedText(60), "1'");
    EXPECT_EQ(app::ElapsedText(61), "1' 1\"");
    EXPECT_EQ(app::ElapsedText(3725), "62' 5\"");
    // A fresh total of exactly 0 minutes gives "0" with no mark; 2.5 minutes is 150 s, 2' 30";
    // 0.001 minutes is under a second, 0".
    EXPECT_EQ(app::TimeLogTotalText(true, 0.0, ""), "0");
    EXPECT_EQ(app::TimeLogTotalText(true, 2.5, ""), "2' 30\"");
    EXPECT_EQ(app::TimeLogTotalText(true, 0.5, ""), "30\"");
    EXPECT_EQ(app::TimeLogTotalText(true, 0.001, ""), "0\"");
    const std::string log = "======================= Time Log File ======================\r\n"
                            "          Serie           Code           Name      Exec Time\r\n"
                            "          ALU60          A6010         PORTA1         2' 30\"\r\n"
                            "          ALU60          A6010         PORTA2             3'\r\n"
                            "          ALU60          A6010         PORTA3            45\"";
    // A reopened log ignores the 99 minutes and sums its lines, 150 + 180 + 45 = 375 s = 6' 15";
    // the last line counts even without CR/LF.
    EXPECT_EQ(app::TimeLogTotalText(false, 99.0, log), "6' 15\"");
    EXPECT_EQ(app::TimeLogTotalText(false, 99.0, ""), "0\"");
}

// What is appended to a list's time log at the end of the list: the total of its lines, read
// whatever the log's size; nothing when the log cannot be read (the total would be wrong).
TEST_F(TempDir, TimeLogTotalAppendedAfterTheLines) {
    const std::string line = "          ALU60          A6010         PORTA1        12' 35\"\r\n"; // 755 s
    // Enough lines to pass the text bound by about 1 MiB, so the total must not stop at the bound.
    const std::size_t longLines = (plat::kTextFileBound + (1u << 20)) / line.size(); // beyond the text bound
    std::string longLog;
    for (std::size_t i = 0; i < longLines; ++i) longLog += line;
    const std::string head = std::string(60, '=') + "\r\n\r\nTotal Elapsed Time: ";
    struct Row {
        const char* name;
        std::string log; // before; empty: no file
        bool fresh;
        double minutes;
        int readFault; // errno of every read of the log, 0 none
        app::TimeLogTotalResult result;
        std::string total; // appended total ("" none)
    } rows[] = {
        {"summed", "head\r\n         A         B         C          1' 10\"\r\n", false, 0.0, 0,
         app::TimeLogTotalResult::Written, "1' 10\""},
        {"fresh from the list time", "", true, 3.0, 0, app::TimeLogTotalResult::Written, "3'"},
        {"missing log totals nothing", "", false, 3.0, 0, app::TimeLogTotalResult::Written, "0\""},
        {"beyond the text bound", longLog, false, 0.0, 0, app::TimeLogTotalResult::Written,
         app::ElapsedText(static_cast<int64_t>(longLines) * 755)},
        {"unreadable log", line, false, 0.0, EIO, app::TimeLogTotalResult::NotRead, ""},
    };
    // Static, so the fault hook below can read it without a capture.
    static int fault = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path log = dir_ / "L.tmx";
        fs::remove(log);
        if (!row.log.empty()) std::ofstream(log, std::ios::binary) << row.log;
        fault = row.readFault;
        // Every read through the platform layer fails with the row's errno; other operations
        // succeed.
        plat::SetFileFaultForTests([](const char*, plat::FileOp op) { return op == plat::FileOp::Read ? fault : 0; });
        const app::TimeLogTotalResult result = app::AppendTimeLogTotal(log.string(), row.fresh, row.minutes);
        // The hook is cleared right after the append, so later file calls see no fault.
        plat::SetFileFaultForTests(nullptr);
        EXPECT_EQ(result, row.result);
        const std::string after = ReadAll(log);
        // Nothing appended: the file keeps its size and the error text names the log.
        if (row.total.empty()) {
            EXPECT_EQ(after.size(), row.log.size()) << "nothing appended";
            EXPECT_NE(std::string(g_errorText).find("L.tmx"), std::string::npos) << g_errorText;
        } else {
            // std::min keeps substr in range when the file came out shorter than expected, so a
            // mismatch fails the check and does not throw.
            EXPECT_EQ(after.substr(std::min(after.size(), row.log.size())), head + row.total + "\r\n");
        }
    }
    // The folder does not exist, so the log cannot be opened for appending.
    EXPECT_EQ(app::AppendTimeLogTotal((dir_ / "none" / "X.tmx").string(), true, 1.0),
              app::TimeLogTotalResult::NotOpened);
}
