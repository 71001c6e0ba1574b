#pragma once
// A list's text as the data of one ZPL II field, written for the field's kind (a text or one
// of the barcode symbologies) and for what the field declares (its "^FH" indicator, the code
// page in force). Every printer path of the library (the composer and the templates filled by
// key) writes its values through ZplFieldValue: a text prints as written, a barcode reads back
// the value as written or is not printed, and no character of a value acts as a command.
#include <string>
#include <string_view>

namespace labelprint {

enum class FieldKind {
    Text,           // any field that is not a barcode
    Code128,        // "^BC", mode N (the printer's default): invocation codes after '>'
    Code128Auto,    // "^BC" in mode A: the printer chooses the subsets; no invocation codes
    Code128Ucc,     // "^BC" in mode U (UCC case mode): 19 digits, the printer's check digit after
    Code128Gs1,     // "^BC" in mode D (UCC/EAN): the printer strips and adds by application
                    // identifiers, so what it reads back is not known from the data alone
    Code39,         // "^B3", "^BL" (LOGMARS), "^BA" (Code 93, same character set kept)
    Codabar,        // "^BK"
    Ean13,          // "^BE"
    UpcA,           // "^BU"
    Ean8,           // "^B8"
    Interleaved2of5, // "^B2"
    TwoDimensional, // "^BQ", "^BX", "^B7", "^BF", "^BO": they carry plain text
    Unknown,        // any other barcode command: nothing is known of what it reads back
};

// Kind of a field by its barcode command ("^BC" or "BC", upper or lower case) and the
// command's parameters (the text after the two letters, up to the next command): an empty
// command is a text field.
FieldKind FieldKindOf(std::string_view command, std::string_view parameters = {});

// A barcode field as its command declares it: the kind, and whether the command adds a check
// character of its own after the data ("^BC" and "^B2" fifth parameter, "^B3" second: "Y").
struct FieldSpec {
    FieldKind kind = FieldKind::Text;
    bool checkDigit = false;
};
FieldSpec FieldSpecOf(std::string_view command, std::string_view parameters = {});

// Whether a barcode field whose whole data (what follows "^FD", escapes decoded) is `data`
// reads back as written: the symbol holds the data's characters, none padded, cut, dropped or
// read as a command, with at most the check characters the symbology or the command adds
// after them (or the data already ending in them, as an EAN may). The data is read as the
// printer reads it: the mode and check flags of the command; in Code 128 mode N the start and
// subset codes, the subset in force at each character and the pairs of subset C; invocation
// codes of the three characters '>', '^' and '~' (">0", "><", ">=") stand for them. A symbol
// that holds nothing reads nothing: false.
bool FieldReadsAsWritten(const FieldSpec& spec, std::string_view data);

// The data a list's text stands for in a barcode field of `kind` before the field's escapes:
// in Code 128 mode N, '>', '^' and '~' as their invocation codes; otherwise the text itself.
std::string BarcodeData(FieldKind kind, std::string_view text);

// Code pages the writer knows how to write in.
enum class CodePage {
    None,    // the label declared none that the writer knows: bytes beyond ASCII need one
    Cp1252,  // "^CI27": the lists' own encoding
    Utf8,    // "^CI28"
};
// The code page of a "^CI" declaration by its parameters ("28", "27,..."): None for any other.
CodePage CodePageOf(std::string_view parameters);

struct ZplField {
    bool carried = true;     // false: the kind cannot carry the value as written (data empty)
    std::string data;        // what goes after "^FD"
    bool needsIndicator = false; // data holds escapes: the field must be given "^FH" (default '_')
    bool needsCodePage = false;  // data holds Windows-1252 bytes beyond ASCII on no declared
                                 // code page: the field must be preceded by "^CI27"
};

// The data of a field of `kind` showing `text` (a list's text, Windows-1252). indicator: the
// field's "^FH" indicator, or '\0' when it has none (then a value that needs escapes is written
// for the default '_' and needsIndicator is set). codePage: the declaration in force at the
// field.
//
// Text fields: control bytes print as blanks; '^', '~', the indicator and every byte beyond
// ASCII go as escapes (bytes beyond ASCII in the code page in force: UTF-8 under "^CI28", else
// Windows-1252).
// Barcodes carry only what their symbol reads back as written (rules in field_data.cpp);
// anything else is not carried, never changed into another value.
// textBlock: the field is a text block ("^FB"), where the printer reads "\&" as a line break and
// "\\" as one backslash: each backslash of the text is written as "\\".
ZplField ZplFieldValue(std::string_view text, FieldKind kind, char indicator = '\0',
                       CodePage codePage = CodePage::None, bool textBlock = false);

// Whether a barcode of `kind` (its command's defaults, no data of its own around the text)
// carries `text` as written (the first step of ZplFieldValue): printable characters of the
// symbology, and the whole field read as written (FieldReadsAsWritten). An empty text is an
// empty field.
bool Carries(FieldKind kind, std::string_view text);
// Whether a barcode of `kind` encodes each character of `text` (the characters alone: a
// template's field is judged whole by FieldReadsAsWritten).
bool CarriesCharacters(FieldKind kind, std::string_view text);

} // namespace labelprint
