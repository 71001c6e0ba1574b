// A list's text as the data of one ZPL II field, by the field's kind and declarations.
#include "labelprint/field_data.h"

#include <algorithm>
#include <cctype>

#include "platform/text.h"

namespace labelprint {

namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The n-th comma-separated parameter (from 0), blanks and line ends dropped.
std::string Parameter(std::string_view parameters, int n) {
    std::string out;
    int at = 0;
    for (char c : parameters) {
        if (c == ',') {
            if (++at > n) break;
            continue;
        }
        if (at == n && c != ' ' && c != '\r' && c != '\n') out += c;
    }
    return out;
}

bool AllOf(std::string_view text, std::string_view set) { return text.find_first_not_of(set) == std::string_view::npos; }

constexpr std::string_view kDigits = "0123456789";

// Check digit of EAN and UPC data (the digits without their check digit).
char EanCheck(std::string_view digits) {
    int sum = 0, weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, weight = 4 - weight) sum += (*it - '0') * weight;
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// n digits, or n + 1 ending in their right check digit (the printer adds it to n digits).
bool EanDigits(std::string_view text, size_t n) {
    if (!AllOf(text, kDigits)) return false;
    return text.size() == n || (text.size() == n + 1 && text[n] == EanCheck(text.substr(0, n)));
}

bool Printable(char c) { return c >= 0x20 && c <= 0x7E; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr std::string_view kCode39 = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%";

// The two letters of a barcode command ("^B3" or "b3" -> "b3").
std::string_view Command(std::string_view command) {
    if (!command.empty() && command[0] == '^') command.remove_prefix(1);
    return command;
}

void AppendEscape(std::string& out, unsigned char b, char indicator) {
    static const char kHex[] = "0123456789ABCDEF";
    out += indicator;
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

} // namespace

FieldKind FieldKindOf(std::string_view command, std::string_view parameters) {
    std::string c = Upper(command);
    if (!c.empty() && c[0] == '^') c.erase(0, 1);
    if (c.size() != 2 || c[0] != 'B') return FieldKind::Text;
    switch (c[1]) {
    case 'C': {
        // ^BCo,h,f,g,e,m: the sixth parameter is the mode.
        const std::string mode = Upper(Parameter(parameters, 5));
        if (mode == "A") return FieldKind::Code128Auto;
        if (mode == "U") return FieldKind::Code128Ucc;
        if (mode == "D") return FieldKind::Code128Gs1;
        return FieldKind::Code128;
    }
    case '3':
    case 'L':
    case 'A': return FieldKind::Code39;
    case 'K': return FieldKind::Codabar;
    case 'E': return FieldKind::Ean13;
    case 'U': return FieldKind::UpcA;
    case '8': return FieldKind::Ean8;
    case '2': return FieldKind::Interleaved2of5;
    case 'Q':
    case 'X':
    case '7':
    case 'F':
    case 'O': return FieldKind::TwoDimensional;
    case 'Y': // ^BY sets the module width of the next barcode: not a barcode itself
        return FieldKind::Text;
    default: return FieldKind::Unknown;
    }
}

FieldSpec FieldSpecOf(std::string_view command, std::string_view parameters) {
    FieldSpec spec;
    spec.kind = FieldKindOf(command, parameters);
    // The check flag: ^BCo,h,f,g,e,m and ^B2o,h,f,g,e the fifth parameter, ^B3o,e,h,f,g the
    // second. Codabar's is always off; EAN and UPC always hold theirs.
    switch (spec.kind) {
    case FieldKind::Code128:
    case FieldKind::Code128Auto:
    case FieldKind::Interleaved2of5: spec.checkDigit = Upper(Parameter(parameters, 4)) == "Y"; break;
    case FieldKind::Code39: spec.checkDigit = Upper(Command(command)) == "B3" && Upper(Parameter(parameters, 1)) == "Y"; break;
    default: break;
    }
    return spec;
}

CodePage CodePageOf(std::string_view parameters) {
    const std::string first = Parameter(parameters, 0);
    if (first == "27") return CodePage::Cp1252;
    if (first == "28") return CodePage::Utf8;
    return CodePage::None;
}

namespace {

// The characters each kind's symbol holds, whatever the rest of the field:
// - Code 128 in mode N: every printable ASCII character (the data is read in subset B, the
//   printer's start subset). The printer takes '>' followed by a character as an invocation
//   code: ">0" is the character '>', "><" the character '^', ">=" the character '~' (subset B
//   values 30, 62 and 94), ">1" to ">8" functions and subset changes (">5" CODE C), ">9", ">:"
//   and ">;" the start codes A, B and C. So '>', '^' and '~' are written as ">0", "><" and ">=",
//   and no other '>' is ever written. Control bytes and bytes beyond ASCII would need subset A
//   or FNC4, which scanners do not read alike: not carried.
// - Code 128 in mode A: printable ASCII except '>' (the printer chooses the subsets itself).
//   Mode U: digits only. Mode D: nothing (see FieldKind).
// - Code 39 (and LOGMARS, Code 93): 0-9, A-Z, blank and - . $ / + %.
// - Codabar: 0-9 and - $ : / . + (start and stop characters are the command's).
// - EAN-13, UPC-A, EAN-8, Interleaved 2 of 5: digits.
// - Two-dimensional symbols: printable ASCII except '^', '~', '_', '\' and '>', the command,
//   escape and function characters of one or another of them.
// - Any other barcode command: nothing (what its symbol would read back is not known).
bool CharactersCarried(FieldKind kind, std::string_view text) {
    const bool printable = std::all_of(text.begin(), text.end(), Printable);
    switch (kind) {
    case FieldKind::Text: return true;
    case FieldKind::Code128: return printable;
    case FieldKind::Code128Auto: return printable && text.find('>') == std::string_view::npos;
    case FieldKind::Code128Ucc: return AllOf(text, kDigits);
    case FieldKind::Code128Gs1: return false;
    case FieldKind::Code39: return AllOf(text, kCode39);
    case FieldKind::Codabar: return AllOf(text, "0123456789-$:/.+");
    case FieldKind::Ean13:
    case FieldKind::UpcA:
    case FieldKind::Ean8:
    case FieldKind::Interleaved2of5: return AllOf(text, kDigits);
    case FieldKind::TwoDimensional: return printable && text.find_first_of("^~_\\>") == std::string_view::npos;
    case FieldKind::Unknown: return false;
    }
    return false;
}

// A Code 128 field in mode N read as the printer reads it: `printed` the characters its
// symbol holds, `written` the characters the data says (the three characters' invocation
// codes as the characters, every other invocation code as nothing). The symbol starts in
// subset B unless the data begins with a start code (">9" A, ">:" B, ">;" C); ">5", ">6" and
// ">7" change to subsets C, B and A (in subset B ">6" is FNC4, in A ">7"); ">8" (FNC1) marks the
// symbol and holds no character; a start code anywhere else ends what the symbol holds. In
// subset C the symbol holds digits in pairs: a lone digit or any other character is no value
// of it. Subset A holds ' ' to '_' (no lower case), B ' ' to '~'. Whatever the symbol cannot
// hold as written goes into `printed` as a byte no data holds (0x01).
struct Code128Reading {
    std::string printed, written;
};
Code128Reading ReadCode128(std::string_view data) {
    constexpr char kNoValue = '\x01';
    Code128Reading r;
    char subset = 'B';
    size_t i = 0;
    if (data.size() >= 2 && data[0] == '>' && (data[1] == '9' || data[1] == ':' || data[1] == ';')) {
        subset = data[1] == '9' ? 'A' : data[1] == ':' ? 'B' : 'C';
        i = 2;
    }
    bool ended = false;
    while (i < data.size()) {
        const char c = data[i];
        if (c == '>' && i + 1 < data.size()) {
            const char k = data[i + 1];
            i += 2;
            const char literal = k == '0' ? '>' : k == '<' ? '^' : k == '=' ? '~' : '\0';
            if (literal != '\0') r.written += literal;
            if (ended) continue;
            if (literal != '\0') {
                const bool held = subset == 'B' || (subset == 'A' && literal != '~');
                r.printed += held ? literal : kNoValue;
            } else if (k == '9' || k == ':' || k == ';') {
                ended = true;
            } else if (k == '5') {
                subset = 'C';
            } else if (k == '6' && subset != 'B') {
                subset = 'B';
            } else if (k == '7' && subset != 'A') {
                subset = 'A';
            } else if (k != '8') {
                r.printed += kNoValue; // FNC2, FNC3, FNC4, SHIFT, the control characters of ">1"
            }
            continue;
        }
        r.written += c;
        ++i;
        if (ended) continue;
        if (subset == 'C') {
            const bool pair = i < data.size() && IsDigit(c) && IsDigit(data[i]);
            if (pair) {
                r.printed += c;
                r.printed += data[i];
                r.written += data[i];
                ++i;
            } else {
                r.printed += kNoValue;
            }
            continue;
        }
        const bool held = c >= 0x20 && (subset == 'A' ? c <= 0x5F : c <= 0x7E);
        r.printed += held ? c : kNoValue;
    }
    return r;
}

// Fixed-length EAN and UPC data, and mode U: the printer pads or cuts the data to n digits
// and adds their check digit; the data reads as written when it is n digits, or n + 1 whose
// last is that check digit.
bool FixedDigitsAsWritten(std::string_view data, size_t n) { return EanDigits(data, n); }

} // namespace

bool FieldReadsAsWritten(const FieldSpec& spec, std::string_view data) {
    if (spec.kind == FieldKind::Text) return true;
    if (data.empty()) return false; // a symbol that holds nothing
    switch (spec.kind) {
    case FieldKind::Code128: {
        const Code128Reading r = ReadCode128(data);
        if (r.written.empty() || r.printed != r.written) return false;
        // The command's check digit (mod 10) is a digit of digits only.
        return !spec.checkDigit || AllOf(r.written, kDigits);
    }
    case FieldKind::Code128Auto:
        return CharactersCarried(spec.kind, data) && (!spec.checkDigit || AllOf(data, kDigits));
    // Mode U: more than 19 digits are dropped, fewer filled with zeros to 19, then the check digit.
    case FieldKind::Code128Ucc: return AllOf(data, kDigits) && FixedDigitsAsWritten(data, 19);
    case FieldKind::Code128Gs1: return false;
    case FieldKind::Ean13: return FixedDigitsAsWritten(data, 12);
    case FieldKind::UpcA: return FixedDigitsAsWritten(data, 11);
    case FieldKind::Ean8: return FixedDigitsAsWritten(data, 7);
    // An odd count of digits (with the check digit, when the command adds it) is given a
    // leading zero.
    case FieldKind::Interleaved2of5:
        return AllOf(data, kDigits) && (data.size() + (spec.checkDigit ? 1 : 0)) % 2 == 0;
    case FieldKind::Code39:
    case FieldKind::Codabar: return CharactersCarried(spec.kind, data);
    // Their data is read as it stands (the template's own switches of the symbol included).
    case FieldKind::TwoDimensional: return true;
    case FieldKind::Text:
    case FieldKind::Unknown: return false;
    }
    return false;
}

std::string BarcodeData(FieldKind kind, std::string_view text) {
    if (kind != FieldKind::Code128) return std::string(text);
    std::string out;
    for (char c : text) {
        if (c == '>') out += ">0";
        else if (c == '^') out += "><";
        else if (c == '~') out += ">=";
        else out += c;
    }
    return out;
}

bool CarriesCharacters(FieldKind kind, std::string_view text) { return CharactersCarried(kind, text); }

bool Carries(FieldKind kind, std::string_view text) {
    if (text.empty()) return true; // an empty value is an empty field
    return CharactersCarried(kind, text) && FieldReadsAsWritten(FieldSpec{kind, false}, BarcodeData(kind, text));
}

ZplField ZplFieldValue(std::string_view text, FieldKind kind, char indicator, CodePage codePage, bool textBlock) {
    ZplField out;
    // The characters only: whether the whole field reads as written is the caller's to decide
    // (Carries for a field of the value alone, FieldReadsAsWritten for a template's field).
    if (kind != FieldKind::Text && !CharactersCarried(kind, text)) {
        out.carried = false;
        return out;
    }
    std::string plain = kind == FieldKind::Text ? plat::LabelPlainText(text) : std::string(text);
    if (kind == FieldKind::Text && textBlock) {
        // In a text block "\&" is a line break and "\\" one backslash.
        std::string doubled;
        for (char c : plain) {
            doubled += c;
            if (c == '\\') doubled += c;
        }
        plain = std::move(doubled);
    }
    // A character goes as an escape when it would act ('^', '~'), is the indicator, or lies
    // beyond ASCII (written in the code page in force).
    const char ind = indicator != '\0' ? indicator : '_';
    auto escaped = [&](char c) {
        const auto b = static_cast<unsigned char>(c);
        return c == '^' || c == '~' || b >= 0x80 || (indicator != '\0' && c == indicator);
    };
    const bool code128 = kind == FieldKind::Code128;
    bool needs = false;
    for (char c : plain) {
        if (code128 && (c == '>' || c == '^' || c == '~')) continue; // invocation codes
        if (escaped(c) && c != indicator) needs = true;
    }
    const bool escapeAll = needs || indicator != '\0';
    out.needsIndicator = needs && indicator == '\0';
    for (char c : plain) {
        const auto b = static_cast<unsigned char>(c);
        if (code128 && c == '>') out.data += ">0";
        else if (code128 && c == '^') out.data += "><";
        else if (code128 && c == '~') out.data += ">=";
        else if (!escapeAll || !(escaped(c) || c == ind)) out.data += c;
        else if (b >= 0x80 && codePage == CodePage::Utf8)
            for (char u : plat::Cp1252ToUtf8(std::string_view(&c, 1))) AppendEscape(out.data, static_cast<unsigned char>(u), ind);
        else {
            AppendEscape(out.data, b, ind);
            if (b >= 0x80 && codePage == CodePage::None) out.needsCodePage = true;
        }
    }
    return out;
}

} // namespace labelprint
