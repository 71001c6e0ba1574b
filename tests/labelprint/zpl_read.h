#pragma once
// What a ZPL II printer makes of a label text, read as the printer reads it: the texts its
// fields show (escapes of "^FH" decoded with the field's own indicator, '_' when "^FH" names
// none; bytes beyond ASCII in the code page of the "^CI" in force, 27 Windows-1252, 28
// UTF-8; in a text block "^FB", "\&" a line break and "\\" one backslash), what a scanner
// reads from its barcodes (ScanBarcode: the symbologies' own padding, cutting and check
// characters, Code 128's modes, subsets and invocation codes), the labels it starts and ends,
// and every control command ("~" anywhere, even inside a field's data) it would obey.
//
// These are the printer's rules as its maker documents the language, written here on their
// own: nothing of the library's writers is used.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text.h"

namespace lptest {

struct PrinterView {
    std::vector<std::string> texts;    // each field's data as it prints (UTF-8); a barcode as
                                       // a scanner reads its symbol, check characters last
    std::vector<bool> barcodes;        // per field: it is a barcode
    std::vector<int> checks;           // per field: check characters at the end of its text
    std::vector<bool> unknown;         // per field: a barcode whose reading the rules here do
                                       // not know (Code 128 mode D, other symbologies)
    int starts = 0, ends = 0;          // "^XA", "^XZ"
    std::vector<std::string> controls; // "~" commands obeyed
    bool undeclared = false;           // a byte beyond ASCII printed on no declared code page
    bool rawControl = false;           // a control byte inside a field's data
    bool code128Command = false;       // a Code 128 field's data held an invocation other than
                                       // the three characters '>', '^' and '~'
};

// What a scanner reads from the data of a Code 128 field in the printer's default mode. The
// printer starts in subset B unless the data begins with a start code, and takes '>' followed
// by a character as an invocation code: ">0" '>', "><" '^', ">=" '~' (in subsets A and B);
// ">5" CODE C, ">6" CODE B, ">7" CODE A (in subset B, ">6" and ">7" are FNC4 and CODE A); ">9",
// ">:" and ">;" start codes A, B and C, which end the symbol anywhere but at its start; ">1"
// to ">4" and ">8" functions that read as nothing. In subset C each pair of digits is two
// digits of the value; subset A holds no lower case (nor '`', '{' to DEL). commandSeen is set
// for every invocation but the three characters.
inline std::string ScanCode128(const std::string& data, bool& commandSeen) {
    std::string out;
    char subset = 'B';
    size_t i = 0;
    if (data.size() >= 2 && data[0] == '>' && (data[1] == '9' || data[1] == ':' || data[1] == ';')) {
        subset = data[1] == '9' ? 'A' : data[1] == ':' ? 'B' : 'C';
        commandSeen = true;
        i = 2;
    }
    while (i < data.size()) {
        if (data[i] == '>' && i + 1 < data.size()) {
            const char c = data[i + 1];
            i += 2;
            if (subset != 'C' && c == '0') out += '>';
            else if (subset != 'C' && c == '<') out += '^';
            else if (subset == 'B' && c == '=') out += '~';
            else {
                commandSeen = true;
                if (c == '9' || c == ':' || c == ';') return out; // a start code within the symbol
                if (c == '5') subset = 'C';
                else if (c == '6' && subset != 'B') subset = 'B';
                else if (c == '7') subset = 'A';
            }
            continue;
        }
        if (subset == 'A' && static_cast<unsigned char>(data[i]) >= 0x60) {
            commandSeen = true; // no character of subset A: not in the symbol
            ++i;
            continue;
        }
        if (subset == 'C') {
            if (i + 1 < data.size() && std::isdigit(static_cast<unsigned char>(data[i])) &&
                std::isdigit(static_cast<unsigned char>(data[i + 1]))) {
                out += data.substr(i, 2);
            }
            i += 2; // anything else is no value of subset C
            continue;
        }
        out += data[i++];
    }
    return out;
}

// Mod 10 check digit of UCC/EAN, UPC and Interleaved 2 of 5 data: from the rightmost digit,
// weights 3, 1, 3, ...; the digit that brings the sum to a multiple of ten.
inline char Mod10(const std::string& digits) {
    int sum = 0, weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, weight = 4 - weight) sum += (*it - '0') * weight;
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Mod 43 check character of Code 39.
inline char Mod43(const std::string& data) {
    static const std::string kSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    int sum = 0;
    for (char c : data) sum += static_cast<int>(kSet.find(c));
    return kSet[static_cast<size_t>(sum % 43)];
}

inline bool Digits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// One barcode as a scanner reads it.
struct Scan {
    std::string text;    // the characters, check characters last
    int checks = 0;      // how many of them are check characters
    bool unknown = false; // the rules here do not say what this symbol holds
};

// The n-th comma-separated parameter of a command (from 0), upper case.
inline std::string Param(const std::string& args, int n) {
    std::string out;
    int at = 0;
    for (char a : args) {
        if (a == ',') {
            ++at;
            continue;
        }
        if (at == n && a != ' ' && a != '\r' && a != '\n') out += static_cast<char>(std::toupper(static_cast<unsigned char>(a)));
    }
    return out;
}

// What a scanner reads from a barcode field of command cmd ("BE", "BC", ...) with its
// parameters args and its data (escapes decoded):
// - ^BE EAN-13, ^BU UPC-A, ^B8 EAN-8: digits; fewer than 12 (11, 7) are filled with leading
//   zeros, more are cut to 12 (11, 7); the printer adds the check digit.
// - ^B2 Interleaved 2 of 5 (^B2o,h,f,g,e): e = Y adds the mod 10 check digit; an odd count of
//   digits (the check digit counted) is given a leading zero.
// - ^BC Code 128 (^BCo,h,f,g,e,m): mode N (the default) as ScanCode128; e = Y adds a mod 10
//   check digit after the data. Mode U (UCC case mode): digits beyond 19 are dropped, fewer
//   than 19 are filled with zeros on the right to 19, and the mod 10 check digit follows. Mode
//   A: the printer chooses the subsets, the data reads as written. Mode D (UCC/EAN): the
//   printer strips parentheses and blanks and adds check digits by application identifier:
//   not known here.
// - ^B3 Code 39 (^B3o,e,...): e = Y adds the mod 43 check character. ^BK Codabar: the data.
// - Two-dimensional symbols: the data.
inline Scan ScanBarcode(const std::string& cmd, const std::string& args, const std::string& data, bool& commandSeen) {
    Scan s;
    auto fixed = [&](size_t n) {
        if (!Digits(data)) {
            s.unknown = true;
            s.text = data;
            return;
        }
        std::string d = data.size() > n ? data.substr(0, n) : std::string(n - data.size(), '0') + data;
        s.text = d + Mod10(d);
        s.checks = 1;
    };
    if (cmd == "BE") fixed(12);
    else if (cmd == "BU") fixed(11);
    else if (cmd == "B8") fixed(7);
    else if (cmd == "B2") {
        if (!Digits(data)) {
            s.unknown = true;
            s.text = data;
            return s;
        }
        const bool check = Param(args, 4) == "Y";
        std::string d = data;
        if ((d.size() + (check ? 1 : 0)) % 2 != 0) d = "0" + d;
        s.text = d;
        if (check) {
            s.text += Mod10(d);
            s.checks = 1;
        }
    } else if (cmd == "BC") {
        const std::string mode = Param(args, 5);
        const bool check = Param(args, 4) == "Y";
        if (mode == "U") {
            if (!Digits(data)) {
                s.unknown = true;
                s.text = data;
                return s;
            }
            std::string d = data.size() > 19 ? data.substr(0, 19) : data + std::string(19 - data.size(), '0');
            s.text = d + Mod10(d);
            s.checks = 1;
        } else if (mode == "D") {
            s.unknown = true;
            for (char c : data)
                if (c != '(' && c != ')' && c != ' ') s.text += c;
        } else {
            s.text = mode == "A" ? data : ScanCode128(data, commandSeen);
            if (check) {
                if (!Digits(s.text)) s.unknown = true;
                else {
                    s.text += Mod10(s.text);
                    s.checks = 1;
                }
            }
        }
    } else if (cmd == "B3") {
        s.text = data;
        if (Param(args, 1) == "Y") {
            s.text += Mod43(data);
            s.checks = 1;
        }
    } else if (cmd == "BK" || cmd == "BQ" || cmd == "BX" || cmd == "B7" || cmd == "BF" || cmd == "BO") {
        s.text = data;
    } else {
        s.unknown = true;
        s.text = data;
    }
    return s;
}

// The text of a text block ("^FB") as it prints: "\&" a line break, "\\" one backslash,
// "\(" a soft hyphen (nothing within a line).
inline std::string TextBlock(const std::string& data) {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '\\' && i + 1 < data.size()) {
            const char n = data[i + 1];
            if (n == '&') {
                out += '\n';
                ++i;
                continue;
            }
            if (n == '\\') {
                out += '\\';
                ++i;
                continue;
            }
            if (n == '(') {
                ++i;
                continue;
            }
        }
        out += data[i];
    }
    return out;
}

inline PrinterView ReadZpl(const std::string& zpl) {
    PrinterView v;
    char indicator = '\0'; // the field's "^FH" indicator; '\0' without "^FH"
    std::string barcode;   // the field's barcode command ("BC", ...), "" for a text
    std::string barcodeArgs;
    bool block = false;    // the field is a text block ("^FB")
    int codePage = 0;      // "^CI" in force: it stays over labels, as on the printer
    size_t i = 0;
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    auto endField = [&] {
        indicator = '\0';
        barcode.clear();
        barcodeArgs.clear();
        block = false;
    };
    while (i < zpl.size()) {
        const char c = zpl[i];
        if (c == '~') {
            v.controls.push_back(zpl.substr(i, 3));
            i += 3;
            continue;
        }
        if (c != '^') {
            ++i;
            continue;
        }
        const std::string cmd = upper(zpl.substr(i + 1, 2));
        i += 3;
        size_t end = zpl.find_first_of("^~", i);
        if (end == std::string::npos) end = zpl.size();
        const std::string args = zpl.substr(i, end - i);
        i = end;
        if (cmd == "XA") {
            ++v.starts;
            endField();
        } else if (cmd == "XZ") {
            ++v.ends;
        } else if (cmd == "FH") {
            indicator = args.empty() || args[0] == ',' || args[0] == '\r' || args[0] == '\n' ? '_' : args[0];
        } else if (cmd == "FS") {
            endField();
        } else if (cmd == "FB") {
            block = true;
        } else if (cmd == "CI") {
            codePage = std::atoi(args.c_str());
        } else if (cmd.size() == 2 && cmd[0] == 'B' && cmd != "BY") {
            barcode = cmd;
            barcodeArgs = args;
        } else if (cmd == "FD" || cmd == "FV") {
            // Escapes are decoded as the data comes in; the block's own sequences are read
            // from the decoded data when the block is laid out.
            std::string data;
            for (size_t k = 0; k < args.size(); ++k) {
                if (indicator != '\0' && args[k] == indicator && k + 2 < args.size() &&
                    std::isxdigit(static_cast<unsigned char>(args[k + 1])) &&
                    std::isxdigit(static_cast<unsigned char>(args[k + 2]))) {
                    data += static_cast<char>(std::strtol(args.substr(k + 1, 2).c_str(), nullptr, 16));
                    k += 2;
                } else {
                    data += args[k];
                }
            }
            bool beyond = false;
            for (char b : data) {
                if (static_cast<unsigned char>(b) < 0x20 || b == 0x7F) v.rawControl = true;
                if (static_cast<unsigned char>(b) >= 0x80) beyond = true;
            }
            if (beyond && codePage != 27 && codePage != 28) v.undeclared = true;
            Scan scan;
            if (!barcode.empty()) scan = ScanBarcode(barcode, barcodeArgs, data, v.code128Command);
            else scan.text = block ? TextBlock(data) : data;
            v.texts.push_back(codePage == 27 ? plat::Cp1252ToUtf8(scan.text) : scan.text);
            v.barcodes.push_back(!barcode.empty());
            v.checks.push_back(scan.checks);
            v.unknown.push_back(scan.unknown);
        }
    }
    return v;
}

// Whether field i of the view reads `expected`: its text as a scanner reads it, or that text
// without the check characters the symbol adds (data that holds its own check digit, as an EAN
// may, reads as the whole text).
inline bool ReadsAs(const PrinterView& v, size_t i, const std::string& expected) {
    if (i >= v.texts.size() || (v.barcodes[i] && v.unknown[i])) return false;
    const std::string& t = v.texts[i];
    const size_t checks = static_cast<size_t>(v.checks[i]);
    return t == expected || (checks > 0 && t.size() >= checks && t.substr(0, t.size() - checks) == expected);
}

} // namespace lptest
