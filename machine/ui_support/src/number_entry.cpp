// Typed numbers: the one grammar of every numeric field, the plain form a field stores, and the
// refusal that names the field and its range.
#include "machine/number_entry.h"

#include <algorithm>
#include <cmath>

#include "machine/settings_support.h"
#include "platform/text.h"

namespace {
// Millimetres become inches shown with four decimals, while plain values keep no decimals and are
// rounded by printf: 254 with inches gives "10.0000", and 12.6 without gives "13".
std::string Limit(double v, bool inches) {
    return inches ? plat::StrFormatC("%.4f", v / 25.4) : plat::StrFormatC("%.0f", v);
}
// The unit's message text, not the key, follows after a single space, and a null key adds nothing.
std::string WithUnit(std::string text, const char* unitKey) {
    if (unitKey != nullptr) text += std::string(" ") + MsgString(unitKey);
    return text;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

std::string RangeText(double low, double high, const char* unitKey, bool inches) {
    return WithUnit(std::string(MsgError("LIMIT_RANGE")) + " " + Limit(low, inches) + " .. " + Limit(high, inches),
                    unitKey);
}

// Builds the same two bounds as RangeText, but joins them with the LIMIT_ABOVE and LIMIT_AT_MOST
// messages.
std::string RangeAboveText(double low, double high, const char* unitKey, bool inches) {
    return WithUnit(std::string(MsgError("LIMIT_ABOVE")) + " " + Limit(low, inches) + " " + MsgError("LIMIT_AT_MOST") +
                        " " + Limit(high, inches),
                    unitKey);
}

namespace {
bool IsEntryBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The parts of a number of the grammar: sign, integer digits without leading zeros, fraction
// digits as typed. False when the text is no such number.
struct NumberParts {
    bool minus = false;
    std::string whole;
    std::string fraction;
    bool FractionIsZero() const { return fraction.find_first_not_of('0') == std::string::npos; }
};
// The parts are appended, so out must be fresh. An optional sign, digits and an optional '.' with
// more digits need at least one digit overall: " -007.50 " gives minus, "7" and "50", ".5" and
// "5." pass, and "." or "2,5" fail.
bool SplitNumber(std::string_view text, NumberParts& out) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsEntryBlank(text[b])) ++b;
    while (e > b && IsEntryBlank(text[e - 1])) --e;
    std::size_t i = b;
    if (i < e && (text[i] == '+' || text[i] == '-')) out.minus = text[i++] == '-';
    std::size_t digits = 0;
    for (; i < e && IsDigit(text[i]); ++i, ++digits) out.whole += text[i];
    if (i < e && text[i] == '.')
        for (++i; i < e && IsDigit(text[i]); ++i, ++digits) out.fraction += text[i];
    // digits counts both parts, and i short of e means characters are left after the number.
    if (digits == 0 || i != e) return false;
    // For all zeros find_first_not_of gives npos, so min erases the whole string and the next line
    // restores "0".
    out.whole.erase(0, std::min(out.whole.find_first_not_of('0'), out.whole.size()));
    if (out.whole.empty()) out.whole = "0";
    if (out.whole == "0" && out.FractionIsZero()) out.minus = false; // "-0" and "-0.00" are 0
    return true;
}
std::string Joined(const NumberParts& p) {
    // The fraction keeps its trailing zeros: minus, "7" and "50" give "-7.50".
    return (p.minus ? "-" : "") + p.whole + (p.fraction.empty() ? "" : "." + p.fraction);
}
} // namespace

WholeEntry CheckNumberEntry(std::string_view text, NumberKind kind, double minimum, double maximum,
                            std::string* plain, double* value) {
    NumberParts parts;
    bool negativeTyped = false;
    {
        std::size_t b = 0;
        while (b < text.size() && IsEntryBlank(text[b])) ++b;
        negativeTyped = b < text.size() && text[b] == '-';
    }
    // Too many decimals counts as a syntax fault, not a range fault.
    if (!SplitNumber(text, parts) || parts.fraction.size() > static_cast<std::size_t>(kEntryMaxDecimals))
        return WholeEntry::Syntax;
    // The checks run in order, so syntax beats NotWhole, which beats minus and range, and only Ok
    // writes plain and value.
    if (kind == NumberKind::Whole) {
        if (!parts.FractionIsZero()) return WholeEntry::NotWhole;
        parts.fraction.clear(); // a whole field stores its digits only: "5.0" is "5"
    }
    // A field that takes no minus refuses one, also in front of a zero.
    if (kind != NumberKind::SignedDecimal && negativeTyped) return WholeEntry::Limit;
    const std::string joined = Joined(parts);
    double v = 0.0;
    // A number with more digits than a double holds is out of every range.
    if (parts.whole.size() > 15 || !plat::ParseDouble(joined, v) || !std::isfinite(v)) return WholeEntry::Limit;
    // Both bounds are inclusive.
    if (v < minimum || v > maximum) return WholeEntry::Limit;
    if (plain != nullptr) *plain = joined;
    if (value != nullptr) *value = v;
    return WholeEntry::Ok;
}

// True only for text already in stored form. "5" passes, but " 5", "05", "+5" and "5." fail, and
// so does "5.0" for a whole field, which stores "5". With infinite bounds any finite value is in
// range.
bool IsPlainNumberText(std::string_view text, NumberKind kind) {
    std::string plain;
    return CheckNumberEntry(text, kind, -HUGE_VAL, HUGE_VAL, &plain) == WholeEntry::Ok && plain == text;
}

WholeEntry CheckWholeEntry(std::string_view text, int32_t minimum, int32_t maximum, int32_t* value) {
    double v = 0.0;
    const WholeEntry result = CheckNumberEntry(text, NumberKind::Whole, minimum, maximum, nullptr, &v);
    // v is whole and within the int32 bounds here, so the cast loses nothing.
    if (result == WholeEntry::Ok && value != nullptr) *value = static_cast<int32_t>(v);
    return result;
}

// Every other result, Ok included, maps to LIMIT_ERROR.
const char* EntryRefusalKey(WholeEntry result) {
    return result == WholeEntry::Syntax     ? "SYNTAX_ERROR"
           : result == WholeEntry::NotWhole ? "WHOLE_NUMBER_ERROR"
                                            : "LIMIT_ERROR";
}

std::string NumberEntryRefusal(WholeEntry result, const char* labelText, double minimum, double maximum,
                               const char* unitKey, bool inches) {
    // The label takes its own line only when it is non-empty.
    std::string text = labelText != nullptr && *labelText != '\0' ? std::string(labelText) + "\n" : std::string();
    return text + MsgError(EntryRefusalKey(result)) + "\n" + RangeText(minimum, maximum, unitKey, inches);
}

std::string WholeEntryRefusal(WholeEntry result, const char* labelText, int32_t minimum, int32_t maximum,
                              const char* unitKey) {
    return NumberEntryRefusal(result, labelText, minimum, maximum, unitKey);
}
