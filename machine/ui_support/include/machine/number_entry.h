#pragma once
// A number typed by the operator into a field: the allowed range as the refusals name it, and
// the check of a whole-number field (the tool speed and coolant, the input box of a count, a
// label count, the whole-number parameter rows). One refusal text for every such field, so a
// value the field cannot hold is never read as another value and the operator is told why.
#include <cstdint>
#include <string>
#include <string_view>

// "<LIMIT_RANGE> low .. high[ unit]": the limits as whole numbers, or in inches with four
// decimals when inches (the limits are then millimetres, divided by 25.4); unitKey is a
// message key of the unit shown beside the field, null for none.
std::string RangeText(double low, double high, const char* unitKey, bool inches = false);
// "<LIMIT_ABOVE> low <LIMIT_AT_MOST> high[ unit]": a range whose low end is itself refused.
std::string RangeAboveText(double low, double high, const char* unitKey, bool inches = false);

enum class WholeEntry {
    Ok,
    Syntax,   // empty, or not one decimal number
    NotWhole, // a number with a fraction ("2.5")
    Limit,    // outside the range (a negative where none is allowed, a number too long to hold)
};

// The three kinds of numeric field of every window. One grammar for all of them:
//   - blanks and line ends around the number are dropped (" 5", "5 ", a pasted "2.5\n");
//   - an optional sign, "+" or "-"; then digits with at most one point, at least one digit
//     ("5.", ".5" and "5.0" are numbers); nothing else (no comma, exponent, hexadecimal, inner
//     blank, letter or character outside the digits 0-9): SYNTAX_ERROR;
//   - at most kEntryMaxDecimals decimals (more than any reader keeps): SYNTAX_ERROR;
//   - Whole: a fraction other than zeros is WHOLE_NUMBER_ERROR;
//   - Whole and Decimal take no minus, "-0" included: LIMIT_ERROR (the range starts at 0 or above);
//   - a value outside minimum .. maximum (both included): LIMIT_ERROR.
// What a field stores is the plain form of the value it took: no sign but the minus of a
// value below 0, no leading zeros, no point with nothing after it, no blanks or line end; the
// fraction digits as typed ("+5" "5." " 5" "5 " -> "5", "2.50" -> "2.50", "-0" -> "0",
// "-0.00" -> "0.00", ".5" -> "0.5", "007.5" -> "7.5"). A whole field stores its digits only
// ("5.0" -> "5").
enum class NumberKind {
    Whole,         // counts, speeds, coolant frequencies: no fraction, no minus
    Decimal,       // lengths and feeds that take no minus
    SignedDecimal, // offsets and corrections: a minus allowed
};

inline constexpr int kEntryMaxDecimals = 9;

// Checks one typed number of a field of the kind and range. With Ok, plain holds the text to
// store and value its value.
WholeEntry CheckNumberEntry(std::string_view text, NumberKind kind, double minimum, double maximum,
                            std::string* plain = nullptr, double* value = nullptr);

// True when the text is already the plain form of its value in a field of the kind (the
// range left out): a stored text that a field may keep as it is.
bool IsPlainNumberText(std::string_view text, NumberKind kind);

// The text of a whole-number field (CheckNumberEntry with NumberKind::Whole). With Ok, value
// holds it.
WholeEntry CheckWholeEntry(std::string_view text, int32_t minimum, int32_t maximum, int32_t* value = nullptr);

// The refusal of a numeric field: the label text (when given) on its own line, the reason
// (SYNTAX_ERROR, WHOLE_NUMBER_ERROR or LIMIT_ERROR of the error table) and the range (in
// inches with four decimals when inches: the limits are then millimetres).
std::string NumberEntryRefusal(WholeEntry result, const char* labelText, double minimum, double maximum,
                               const char* unitKey, bool inches = false);
// The same for a whole-number field.
std::string WholeEntryRefusal(WholeEntry result, const char* labelText, int32_t minimum, int32_t maximum,
                              const char* unitKey);
// The error-table key of a result other than Ok.
const char* EntryRefusalKey(WholeEntry result);
