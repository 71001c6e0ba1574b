// A template's barcode read whole, as the printer reads it: the symbology and its mode, the
// check-digit flag of its command, and what the template writes around the key (fixed data, a
// start or subset code). Every label goes through the exported ZebraStampaPrn to a fake
// printer and is read back by the test reader (zpl_read.h, the printer's documented rules):
// its barcode reads as the list's text with the template's own data around it, or the label
// has no barcode field for it and the notice names the piece and the field.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "label_test_util.h"
#include "labelprint/Tagrix.h"
#include "zpl_check.h"
#include "zpl_read.h"

namespace {

class Recorder : public tagrix::MessageSink {
public:
    void Show(const char* text, const char* caption, int icon) override {
        shown.push_back({std::string(caption ? caption : ""), std::string(text ? text : ""), icon});
    }
    struct Box {
        std::string caption, text;
        int icon;
    };
    std::vector<Box> shown;
};

const char* const kKeys[6] = {"<ROW_1>", "<ROW_2>", "<ROW_3>", "<ROW_4>", "<BAR_CODE_1>", "<BAR_CODE_2>"};

class BarcodeFields : public ::testing::Test {
protected:
    void SetUp() override {
        tagrix::SetProgramDirectory(dir.Path().c_str());
        tagrix::SetUsbRoots((dir / "sys").c_str(), (dir / "dev").c_str());
        tagrix::SetMessageSink(&recorder);
        lptest::MakeDirs(dir / "MSG");
        lptest::MakeDirs(dir / "CONF");
        lptest::WriteFile(dir / "MSG/TAGRIX.msg",
                          lptest::ReadFile(std::string(BRELON_SOURCE_DIR) + "/demo/MSG/TAGRIX.msg"));
        lptest::AddSysfsPrinter(dir.Path(), "lp0", "1-1", "0a5f\n");
        printer = std::make_unique<lptest::FakePrinter>(dir.Path(), "lp0");
    }
    void TearDown() override {
        printer.reset();
        tagrix::SetMessageSink(nullptr);
        tagrix::SetUsbRoots(nullptr, nullptr);
    }

    // Prints the template (ending in "^XZ") once with the piece name in <ROW_1> and
    // <BAR_CODE_1> (and note in <BAR_CODE_2>); returns the label the printer received.
    std::string Print(const std::string& tpl, const std::string& piece, const std::string& note = "NOTE") {
        lptest::WriteFile(dir / "CONF/PIECE.PRN", tpl);
        const char* values[6] = {piece.c_str(), "S60", "C1207", "1250.00", piece.c_str(), note.c_str()};
        EXPECT_EQ(ZebraStampaPrn(6, kKeys, values, (dir / "CONF/PIECE.PRN").c_str()), 0);
        std::string got = printer->Received(received_ + 3);
        while (got.size() < received_ + 3 || got.compare(got.size() - 3, 3, "^XZ") != 0) {
            const std::string more = printer->Received(got.size() + 1);
            if (more.size() == got.size()) break;
            got = more;
        }
        const std::string label = got.substr(received_);
        received_ = got.size();
        return label;
    }

    lptest::TempDir dir;
    Recorder recorder;
    std::unique_ptr<lptest::FakePrinter> printer;
    size_t received_ = 0;
};

// A label of a text field of the piece and the barcode field under test.
std::string Template(const std::string& command, const std::string& data) {
    return "^XA\r\n^FO40,30^A0N,36,36^FD<ROW_1>^FS\r\n^FO40,215^BY2" + command + "^FD" + data + "^FS\r\n^XZ";
}

// One row: the template's barcode command and the data around the key, the piece name, and
// what the barcode must read (the template's own data with the name in place of the key), or
// nullptr: the label holds no barcode field and the notice names the piece and the field.
struct Row {
    const char* command;
    const char* data;
    const char* piece;
    const char* reads;
    const char* today; // what the label did before the whole field was read
};

// Each row failed before the field was read whole (the last column says how).
const Row kRows[] = {
    // Code 128, mode N: a start or subset code of the template's, fixed data, the check digit.
    {"^BCN,70,Y,N,N", ">;<BAR_CODE_1>", "AB12", nullptr, "subset C: scanned 12, silent"},
    {"^BCN,70,Y,N,N", ">;<BAR_CODE_1>", "12345", nullptr, "subset C: scanned 1234, silent"},
    {"^BCN,70,Y,N,N", ">;<BAR_CODE_1>", "TRAV-12", nullptr, "subset C: scanned nothing, silent"},
    {"^BCN,70,Y,N,N", "LOT>5<BAR_CODE_1>", "12A4", nullptr, "subset C after >5: scanned LOT12, silent"},
    {"^BCN,70,Y,N,N", "LOT>5<BAR_CODE_1>", "123", nullptr, "subset C after >5: scanned LOT12, silent"},
    {"^BCN,70,Y,N,N", ">9<BAR_CODE_1>", "trav", nullptr, "subset A has no lower case: scanned nothing, silent"},
    {"^BCN,70,Y,N,N", "<BAR_CODE_1>>;99", "P-7", nullptr, "a start code after the key: scanned P-7 only, silent"},
    {"^BCN,70,Y,N,Y", "<BAR_CODE_1>", "TRAV12", nullptr, "check digit of letters: unknown symbol, silent"},
    {"^BCN,70,Y,N,Y", "P<BAR_CODE_1>", "12", nullptr, "check digit after a letter: unknown symbol, silent"},
    // Code 128, mode U: 19 digits and the printer's check digit.
    {"^BCN,70,Y,N,N,U", "<BAR_CODE_1>", "12345", nullptr, "filled with zeros to 19 digits, silent"},
    {"^BCN,70,Y,N,N,U", "00<BAR_CODE_1>", "12345", nullptr, "filled with zeros to 19 digits, silent"},
    {"^BCN,70,Y,N,N,U", "<BAR_CODE_1>", "12345678901234567891", nullptr, "cut to 19 digits, silent"},
    {"^BCN,70,Y,N,N,U", "<BAR_CODE_1>", "12A", nullptr, "an empty field, filled with zeros"},
    // Code 128, mode D: the printer strips and adds by application identifier.
    {"^BCN,70,Y,N,N,D", "(01)<BAR_CODE_1>", "1234567890123", nullptr, "printed as the printer decides (stripped, check digit), silent"},
    {"^BCN,70,Y,N,N,D", "<BAR_CODE_1>", "(10)LOT 7", nullptr, "an empty field left on the label"},
    // Code 128, mode A: no invocation code.
    {"^BCN,70,Y,N,N,A", "<BAR_CODE_1>", "A>B", nullptr, "an empty symbol left on the label"},
    // EAN-13 with the template's own prefix or suffix.
    {"^BEN,70", "590<BAR_CODE_1>", "123456789", "590123456789", "refused; printed 0000000005906"},
    {"^BEN,70", "590<BAR_CODE_1>", "1234567890", nullptr, "refused; printed 0000000005906"},
    {"^BEN,70", "590<BAR_CODE_1>", "12345", nullptr, "refused; printed 0000000005906"},
    {"^BEN,70", "590<BAR_CODE_1>", "1234567890123", nullptr, "refused; printed 0000000005906"},
    {"^BEN,70", "<BAR_CODE_1>0", "80012345678", "800123456780", "refused; printed 0000000000000"},
    {"^BEN,70", "<BAR_CODE_1>", "TRAV12", nullptr, "an empty field, printed 0000000000000"},
    {"^BEN,70", "<BAR_CODE_1>", "4711", nullptr, "an empty field, printed 0000000000000"},
    // UPC-A and EAN-8.
    {"^BUN,70", "0<BAR_CODE_1>", "1234567890", "01234567890", "refused; printed 00000000000"},
    {"^BUN,70", "<BAR_CODE_1>", "1234567890", nullptr, "an empty field, printed zeros"},
    {"^B8N,70", "20<BAR_CODE_1>", "12345", "2012345", "refused; printed 0000020"},
    {"^B8N,70", "<BAR_CODE_1>", "123456", nullptr, "an empty field, printed zeros"},
    // Interleaved 2 of 5: its check digit, fixed data.
    {"^B2N,70,Y,N,Y", "<BAR_CODE_1>", "1234", nullptr, "scanned 012342, silent"},
    {"^B2N,70,Y,N,Y", "<BAR_CODE_1>", "123", "123", "refused; an empty field"},
    {"^B2N,70,Y,N,N", "9<BAR_CODE_1>", "123", "9123", "refused; printed 09"},
    {"^B2N,70,Y,N,N", "9<BAR_CODE_1>", "1234", nullptr, "scanned 091234, silent"},
    // Code 39, Codabar, a command of no known reading, a two-dimensional symbol.
    {"^B3N,N,70", "P<BAR_CODE_1>", "mont", nullptr, "the template's P alone left on the label"},
    {"^BKN,N,70,Y,N,A,A", "<BAR_CODE_1>", "A1", nullptr, "an empty symbol left on the label"},
    {"^BZN,70", "<BAR_CODE_1>", "12345", nullptr, "an empty symbol left on the label"},
    {"^BQN,2,4", "QA,<BAR_CODE_1>", "P~1", nullptr, "an empty symbol left on the label"},
};

TEST_F(BarcodeFields, EachBarcodeReadsAsTheListsTextOrIsLeftOutAndTold) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(std::string(r.command) + " " + r.data + " " + r.piece + " (before: " + r.today + ")");
        recorder.shown.clear();
        const std::string label = Print(Template(r.command, r.data), r.piece);
        const lptest::PrinterView v = lptest::ReadZpl(label);
        const std::vector<std::string> problems = lptest::CheckZpl(label);
        EXPECT_TRUE(problems.empty()) << problems[0] << "\n" << label;
        if (v.texts.empty()) {
            ADD_FAILURE() << "no field on the label\n" << label;
            continue;
        }
        EXPECT_EQ(v.texts[0], r.piece) << "the text field shows the piece";
        EXPECT_EQ(v.starts, 1);
        EXPECT_EQ(v.ends, 1);
        EXPECT_TRUE(v.controls.empty());
        if (r.reads != nullptr) {
            EXPECT_EQ(v.texts.size(), 2u) << label;
            EXPECT_TRUE(v.texts.size() == 2 && v.barcodes[1] && lptest::ReadsAs(v, 1, r.reads))
                << "scanned " << v.texts.back() << "\n" << label;
            EXPECT_TRUE(recorder.shown.empty()) << recorder.shown[0].text;
        } else {
            EXPECT_EQ(v.texts.size(), 1u) << "no barcode field is left on the label\n" << label;
            EXPECT_EQ(label.find("^B"), std::string::npos) << "nor its ^BY\n" << label;
            EXPECT_EQ(recorder.shown.size(), 1u);
            const std::string notice = recorder.shown.empty() ? std::string() : recorder.shown[0].text;
            EXPECT_TRUE(!recorder.shown.empty() && recorder.shown[0].icon == tagrix::kBoxNotice);
            EXPECT_NE(notice.find(std::string("\"") + r.piece + "\""), std::string::npos) << notice;
            EXPECT_NE(notice.find("<BAR_CODE_1>"), std::string::npos) << notice;
        }
    }
}

// Values the whole field carries, around the same templates: they keep printing.
TEST_F(BarcodeFields, ValuesTheWholeFieldCarriesKeepPrinting) {
    const Row kept[] = {
        {"^BCN,70,Y,N,N", ">;<BAR_CODE_1>", "123456", "123456", ""},
        {"^BCN,70,Y,N,N", "LOT>5<BAR_CODE_1>", "1234", "LOT1234", ""},
        {"^BCN,70,Y,N,N", ">;>8<BAR_CODE_1>", "0112345678901231", "0112345678901231", ""},
        {"^BCN,70,Y,N,N", "<BAR_CODE_1>-01", "TRAV>12", "TRAV>12-01", ""},
        {"^BCN,70,Y,N,Y", "<BAR_CODE_1>", "12345", "12345", ""},
        {"^BCN,70,Y,N,N,U", "00<BAR_CODE_1>", "12345678901234567", "0012345678901234567", ""},
        {"^BEN,70", "<BAR_CODE_1>", "8001234567897", "8001234567897", ""},
        {"^B3N,Y,70", "P<BAR_CODE_1>", "MONT-1", "PMONT-1", ""},
    };
    for (const Row& r : kept) {
        SCOPED_TRACE(std::string(r.command) + " " + r.data + " " + r.piece);
        recorder.shown.clear();
        const std::string label = Print(Template(r.command, r.data), r.piece);
        const lptest::PrinterView v = lptest::ReadZpl(label);
        ASSERT_EQ(v.texts.size(), 2u) << label;
        EXPECT_TRUE(lptest::ReadsAs(v, 1, r.reads)) << "scanned " << v.texts[1] << "\n" << label;
        EXPECT_TRUE(recorder.shown.empty());
    }
}

// What "the field" spans when it is left out: its origin, font, "^FH" and barcode command, its
// data and "^FS", and its "^BY" unless a barcode after it takes its module width from it; the
// label's other commands stay. A field without a value (no piece, the switch off) is left out
// without a word.
TEST_F(BarcodeFields, TheFieldLeftOutIsItsOwnCommandsOnly) {
    const std::string tpl = "^XA^CI28\r\n^FO40,30^A0N,36,36^FD<ROW_1>^FS\r\n"
                            "^FO40,215^BY3^FH^BEN,70^FD<BAR_CODE_1>^FS\r\n"
                            "^FO420,215^BCN,70^FD<BAR_CODE_2>^FS\r\n^XZ";
    const std::string label = Print(tpl, "TRAV-12", "N-7");
    EXPECT_EQ(label, "^XA^CI28\r\n^FO40,30^A0N,36,36^FDTRAV-12^FS\r\n^BY3^FO420,215^BCN,70^FDN-7^FS\r\n^XZ");
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_NE(recorder.shown[0].text.find("\"TRAV-12\""), std::string::npos);

    recorder.shown.clear();
    const std::string empty = Print(tpl, "TRAV-12", "");
    EXPECT_EQ(empty, "^XA^CI28\r\n^FO40,30^A0N,36,36^FDTRAV-12^FS\r\n^XZ");
    ASSERT_EQ(recorder.shown.size(), 1u) << "the empty value is not told";
    EXPECT_EQ(recorder.shown[0].text.find("<BAR_CODE_2>"), std::string::npos);
}

// A list's text in a template's text block ("^FB") prints as written: its "\&" is no line
// break and its backslashes stay, also under the template's own "^FH" indicator.
TEST_F(BarcodeFields, AListsTextInATextBlockPrintsAsWritten) {
    const struct {
        const char* fieldHead; // the template's commands before the data
        const char* piece;
    } rows[] = {
        {"^FB400,3,0,L", "A\\&B"},        {"^FB400,3,0,L", "C:\\\\DIR"},
        {"^FB400,3,0,L", "X\\\\&Y"},       {"^FB400,3,0,L", "P\\(7"},
        {"^FB400,3,0,L^FH\\", "A\\&B_1"}, {"^FH^FB400,3,0,L", "A\\&B_1^"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.fieldHead) + " " + r.piece);
        const std::string tpl = std::string("^XA^FO40,30^A0N,36,36") + r.fieldHead + "^FD<ROW_1>^FS^XZ";
        const std::string label = Print(tpl, r.piece);
        const lptest::PrinterView v = lptest::ReadZpl(label);
        ASSERT_EQ(v.texts.size(), 1u) << label;
        EXPECT_EQ(v.texts[0], r.piece) << label;
        EXPECT_TRUE(v.controls.empty());
    }
}

} // namespace
