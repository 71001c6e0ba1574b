// The profile parameter sets without any window: the rows of a set, their values, limits and entry
// checks; the series and code lists of the ".CP" files; the default set, the copy of a set and
// the import of profiles from "DEFPRO.TXT".
#include "ui/par_prof_logic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "dxf/dxf.h"
#include "machine/barlist.h"
#include "machine/ini_routines.h"
#include "machine/number_entry.h"
#include "machine/params.h"
#include "machine/path_table.h"
#include "machine/profile_overrides.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/units.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace ui {

namespace {

// Masks for the fifth value of each kFields row: kV0, kV1 and kV2 are single bits, and kAll is
// their union.
constexpr unsigned kAll = 0b111;
constexpr unsigned kV0 = 0b001;
constexpr unsigned kV1 = 0b010;
constexpr unsigned kV2 = 0b100;

std::string Int(int v) { return plat::StrFormatC("%d", v); }
// A null text reads as "0". strtol stops at the first character that is not a digit, so "12mm"
// gives 12 and a text with no leading number gives 0.
int ToInt(const char* text) { return static_cast<int>(std::strtol(text != nullptr ? text : "0", nullptr, 10)); }

// Readers and writers of the rows, in the accessor's own types (the label count and the
// unloading dimension fill without the settings record, so they read as text keys).
#define CP_TEXT(Name)                                                                                            \
    [](const char* se, const char* co, const MachineSettings&) { return CpRead##Name(se, co); },                \
        [](const char* se, const char* co, const char* t) { CpWrite##Name(se, co, t); }
// Like CP_TEXT, except that the reader passes the settings record on to the accessor.
#define CP_FILLED(Name)                                                                                          \
    [](const char* se, const char* co, const MachineSettings& s) { return CpRead##Name(se, co, s); },           \
        [](const char* se, const char* co, const char* t) { CpWrite##Name(se, co, t); }
// For integer accessors: the reader formats the number with Int, and the writer parses the row
// text with ToInt first, so a non-numeric text is written as 0.
#define CP_INT(Name)                                                                                             \
    [](const char* se, const char* co, const MachineSettings&) { return Int(CpRead##Name(se, co)); },           \
        [](const char* se, const char* co, const char* t) { CpWrite##Name(se, co, ToInt(t)); }
// The integer form of CP_FILLED: the reader gets the settings record and formats the result with
// Int.
#define CP_FILLED_INT(Name)                                                                                      \
    [](const char* se, const char* co, const MachineSettings& s) { return Int(CpRead##Name(se, co, s)); },      \
        [](const char* se, const char* co, const char* t) { CpWrite##Name(se, co, ToInt(t)); }

using K = SetValueKind;

// One row per key. Going by how the rows are read below, the values are: key, a number, value
// kind, variant mask, label key, alternate label key, the variant that uses the alternate label,
// error key, machine-fallback flag, then the reader and the writer. A null error key means entries
// to the row are never checked. WriteDefaultSet and CopyProfileSet write the keys in this row
// order.
const std::vector<ProfileSetField> kFields = {
    {"OFFY", 252, K::Length, kAll, "P_OFFSET_Y", nullptr, 0, "ERR_OFFY_PROF", false, CP_TEXT(OffY)},
    {"OFFZ", 253, K::Length, kAll, "P_OFFSET_Z", nullptr, 0, "ERR_OFFZ_PROF", false, CP_TEXT(OffZ)},
    {"TIPO_TAGLIO", 259, K::Index, kAll, "P_TIPO_TAGLIO", nullptr, 0, nullptr, false, CP_INT(TipoTaglio)},
    {"SALITA_LAMA", 260, K::Index, kV0 | kV2, "P_SALITA_LAMA", "P_SALITA_LAMA90", 2, nullptr, false,
     CP_INT(SalitaLama)},
    {"OFFY_PINZA", 263, K::Length, kAll, "P_OFF_Y_PINZA", nullptr, 0, "ERR_OFFY_PINZA", false, CP_TEXT(OffYPinza)},
    {"OFFZ_PINZA", 265, K::Length, kAll, "P_OFF_Z_PINZA", nullptr, 0, "ERR_OFFZ_PINZA", false, CP_TEXT(OffZPinza)},
    {"OFFC_PINZA", 439, K::Angle, kV1 | kV2, "P_OFF_C_PINZA", nullptr, 0, "ERR_OFFC_PINZA", false,
     CP_TEXT(OffCPinza)},
    {"VELH_CUT", 1201, K::Text, kV1 | kV2, "P_VELH_CUT", "P_VELH_CUT_ALU", 1, "ERR_VELH_CUT", false, CP_TEXT(VelhCut)},
    {"OPTIM_LEVEL", 1202, K::IndexPlus1, kV1 | kV2, "S_OPTIM_LEVEL", nullptr, 0, nullptr, false, CP_INT(OptimLevel)},
    {"NO_ING_M3", 1217, K::Check, kV1, "P_CHK_NO_ING_M3", nullptr, 0, nullptr, false, CP_INT(NoIngM3)},
    {"NO_ING_M4", 1218, K::Check, kV1, "P_CHK_NO_ING_M4", nullptr, 0, nullptr, false, CP_INT(NoIngM4)},
    {"MHV", 1219, K::Check, kV1 | kV2, "P_CHK_MHV", nullptr, 0, nullptr, false, CP_INT(Mhv)},
    {"RIB_SCAR", 1222, K::Check, kV1, "P_CHK_RIB_SCAR", nullptr, 0, nullptr, false, CP_INT(RibScar)},
    {"DELTA_DIMY", 1239, K::Length, kV1, "P_DELTA_DIM_Y", nullptr, 0, "ERR_DELTA_DIM_Y", true, CP_FILLED(DeltaDimY)},
    {"CUT_MODE_90", 1240, K::Index, kV1, "P_CUT_WAY90", nullptr, 0, nullptr, false, CP_FILLED_INT(CutMode90)},
    {"CUT_MODE_NO_90", 1241, K::Index, kV1, "P_CUT_WAY_NO90", nullptr, 0, nullptr, false, CP_FILLED_INT(CutModeNo90)},
    {"HEAD_SCRAP", 1249, K::Length, kV1, "P_SCARTO_TESTA", nullptr, 0, "ERR_SCARTO_TESTA", true, CP_FILLED(HeadScrap)},
    {"TAIL_SCRAP", 1252, K::Length, kV1, "P_SCARTO_CODA", nullptr, 0, "ERR_SCARTO_CODA", true, CP_FILLED(TailScrap)},
    {"POSIZ_SCRAP", 1254, K::Length, kV1, "P_SCARTO_POSIZ", nullptr, 0, "ERR_SCARTO_POSIZ", true,
     CP_FILLED(PosizScrap)},
    {"NR_LABEL", 1255, K::Text, kV1, "P_NR_LABEL", nullptr, 0, "ERR_NR_LABEL", true, CP_TEXT(NrLabel)},
    {"ING_SCARICO", 1257, K::Length, kV1, "P_ING_SCARICO", nullptr, 0, "ERR_ING_SCARICO", true,
     CP_TEXT(IngScarico)},
    {"CH_V_VICE", 1258, K::Length, kV2, "P_CH_V_VICE", nullptr, 0, "ERR_CH_V_VICE", false, CP_TEXT(ChVVice)},
    {"CH_H_VICE", 1259, K::Length, kV2, "P_CH_H_VICE", nullptr, 0, "ERR_CH_H_VICE", false, CP_TEXT(ChHVice)},
};

#undef CP_TEXT
#undef CP_FILLED
#undef CP_INT
#undef CP_FILLED_INT

// Rows are identified by an exact, case-sensitive match on their key text, never by their position
// in kFields.
bool Is(const ProfileSetField& f, const char* key) { return std::strcmp(f.key, key) == 0; }

// Turns a thousandths value from the settings record into the two-decimal text that the set
// stores.
std::string Mm(int32_t thousandths) { return plat::StrFormatC("%.2lf", FromThousandths(thousandths)); }

// The default value of a key in a new set ("" removes the key).
std::string DefaultValue(const ProfileSetField& f, const MachineSettings& s, int variant, bool forImport) {
    // The cut type starts at 2, which SetValueDisplayText shows as "Default".
    if (Is(f, "TIPO_TAGLIO")) return "2";
    if (Is(f, "OPTIM_LEVEL")) return "1";
    // The Y size correction and the three scrap lengths start from the machine's current values.
    if (Is(f, "DELTA_DIMY")) return Mm(s.DELTA_DIM_Y);
    // Both cut modes start from the machine's single cut mode.
    if (Is(f, "CUT_MODE_90") || Is(f, "CUT_MODE_NO_90")) return Int(s.MODO_TAGLIO);
    if (Is(f, "HEAD_SCRAP")) return Mm(s.SCARTO_TESTA);
    if (Is(f, "TAIL_SCRAP")) return Mm(s.SCARTO_CODA);
    if (Is(f, "POSIZ_SCRAP")) return Mm(s.SCARTO_POSIZ);
    if (Is(f, "NR_LABEL")) return "1";
    // Only a new set on variant 2 leaves out the vice heights. WriteDefaultSet passes the empty
    // text as a null pointer, while an import writes "0" for them.
    if (variant == 2 && !forImport && (Is(f, "CH_V_VICE") || Is(f, "CH_H_VICE"))) return std::string();
    return "0";
}

// The value of a set not in force (FLAG 0): what the engine uses for the key today, in the
// store's own form, and "as the machine" where the key has such a value (cut type, blade rise,
// feed), so that a first save of the set changes nothing but the value edited.
std::string ValueNotInForce(const ProfileSetField& f, const char* series, const char* code,
                            const MachineSettings& s) {
    // These keys read as 0 while the set is not in force.
    if (Is(f, "OFFY") || Is(f, "OFFZ") || Is(f, "VELH_CUT") || Is(f, "SALITA_LAMA") || Is(f, "ING_SCARICO"))
        return "0";
    if (Is(f, "TIPO_TAGLIO")) return "2";
    if (Is(f, "OPTIM_LEVEL") || Is(f, "NR_LABEL")) return "1";
    // The clamp offsets and the vice heights read as the machine's current values, in two-decimal
    // form.
    if (Is(f, "OFFY_PINZA")) return Mm(s.OFF_Y_PINZA);
    if (Is(f, "OFFZ_PINZA")) return Mm(s.OFF_Z_PINZA);
    if (Is(f, "OFFC_PINZA")) return Mm(s.OFF_C_PINZA);
    if (Is(f, "CH_V_VICE")) return Mm(s.CH_V_VICE);
    if (Is(f, "CH_H_VICE")) return Mm(s.CH_H_VICE);
    if (Is(f, "HEAD_SCRAP")) return Mm(s.SCARTO_TESTA);
    if (Is(f, "TAIL_SCRAP")) return Mm(s.SCARTO_CODA);
    if (Is(f, "POSIZ_SCRAP")) return Mm(s.SCARTO_POSIZ);
    // Both cut modes read as the machine's single cut mode.
    if (Is(f, "CUT_MODE_90") || Is(f, "CUT_MODE_NO_90")) return Int(s.MODO_TAGLIO);
    // The four switches and the Y size correction are read by the engine whatever FLAG holds.
    return f.read(series, code, s);
}

// The machine parameter whose limits each value keeps (group and key of its table row). The
// profile offsets and the unloading dimension stand for no parameter: they keep the limits of
// the ralla tool offsets across the bar and of the unloading distance.
struct LimitSource {
    // The kFields key that this source serves.
    const char* key;
    // The group whose table ParamTable returns.
    int group;
    // The key of the row searched for in that table.
    const char* param;
};
constexpr LimitSource kLimitSources[] = {
    {"OFFY", 5, "OFFY_T1"},           {"OFFZ", 5, "OFFZ_T1"},            {"OFFY_PINZA", 2, "OFF_Y_PINZA"},
    {"OFFZ_PINZA", 2, "OFF_Z_PINZA"}, {"OFFC_PINZA", 2, "OFF_C_PINZA"},  {"VELH_CUT", 2, "VEL_H_CUT"},
    {"DELTA_DIMY", 1, "DELTA_DIM_Y"}, {"HEAD_SCRAP", 2, "SCARTO_TESTA"}, {"TAIL_SCRAP", 2, "SCARTO_CODA"},
    {"POSIZ_SCRAP", 2, "SCARTO_POSIZ"}, {"ING_SCARICO", 4, "DIST_SCARIC"}, {"CH_V_VICE", 2, "CH_V_VICE"},
    {"CH_H_VICE", 2, "CH_H_VICE"},
};

// Searches kLimitSources for the field's key, then scans that group's table row by row for the
// parameter. It returns null when the key is not listed (the indices, the switches, the label
// count), when the table is null, or when no row matches.
const ParamDef* LimitRow(const ProfileSetField& f) {
    for (const LimitSource& l : kLimitSources) {
        if (!Is(f, l.key)) continue;
        const ParamDef* table = ParamTable(l.group);
        for (int i = 0; table != nullptr && i < CountParamRows(table); ++i)
            if (std::strcmp(table[i].key, l.param) == 0) return &table[i];
    }
    return nullptr;
}

// The suffix is compared case-insensitively, so "A.cp" matches ".CP". A name shorter than the
// suffix never matches.
bool EndsWithNoCase(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() && plat::EqualsNoCase(name.substr(name.size() - suffix.size()), suffix);
}

// An empty folder stays empty, so a name appended to it remains relative. A folder that already
// ends in either slash gets no second one.
std::string WithBackslash(std::string dir) {
    if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir;
}

// Everything before the first dot: "S1.old.CP" gives "S1", and a name with no dot is returned
// whole.
std::string CutAtFirstDot(const std::string& name) { return name.substr(0, name.find('.')); }

} // namespace

// The blade rise is written on every variant, variant 1 included, even though its mask leaves
// variant 1 out. A default set or a copy therefore always sets it.
bool ProfileSetField::WrittenOn(int variant) const { return OnVariant(variant) || Is(*this, "SALITA_LAMA"); }

// The alternate label applies only on its own variant. For example, the blade rise shows
// "P_SALITA_LAMA90" on variant 2 and "P_SALITA_LAMA" on the other variants.
const char* ProfileSetField::Label(int variant) const {
    return labelKeyAlt != nullptr && variant == altVariant ? labelKeyAlt : labelKey;
}

const std::vector<ProfileSetField>& ProfileSetFields() { return kFields; }

// Returns a pointer into the static table, or null for an unknown key.
const ProfileSetField* FindSetField(const char* key) {
    for (const ProfileSetField& f : kFields)
        if (Is(f, key)) return &f;
    return nullptr;
}

// Any nonzero FLAG counts as in force, negative values included.
bool SetInForce(const char* series, const char* code) { return CpReadFlag(series, code) != 0; }

// A set in force gives its stored text. Otherwise the value comes from ValueNotInForce, so a set
// that was never saved shows what the engine uses.
std::string SetFieldValue(const ProfileSetField& f, const char* series, const char* code, const MachineSettings& s) {
    return SetInForce(series, code) ? f.read(series, code, s) : ValueNotInForce(f, series, code, s);
}

// Each choice's index is the stored value. For the cut type, 0 is exterior, 1 is interior and 2 is
// "Default", matching SetValueDisplayText.
std::vector<std::string> SetFieldChoices(const ProfileSetField& f, int variant) {
    if (Is(f, "TIPO_TAGLIO")) return {MsgString("S_VETRO_EXT"), MsgString("S_VETRO_INT"), "Default"};
    if (Is(f, "SALITA_LAMA")) {
        // Variant 0 offers four blade-rise levels, and every other variant offers two. Index 0 is
        // "Default".
        if (variant == 0) return {"Default", "1", "2", "3", "4"};
        return {"Default", "1", "2"};
    }
    if (Is(f, "OPTIM_LEVEL")) return {"1", "2", "3"};
    if (Is(f, "CUT_MODE_90") || Is(f, "CUT_MODE_NO_90"))
        return {MsgString("S_FISSO"), MsgString("S_RADIALE"), MsgString("S_CENTRO")};
    // An empty list means the row is edited as text or as a check, not picked from a list.
    return {};
}

std::string SetValueDisplayText(const ProfileSetField& f, const char* series, const char* code,
                                const MachineSettings& s, const std::string& previous) {
    // ToInt reads the leading whole number, so "2.5" counts as 2 and a non-numeric text counts as
    // 0.
    const std::string stored = SetFieldValue(f, series, code, s);
    const int v = ToInt(stored.c_str());
    // Any stored value other than 0 or 1 shows as "Default".
    if (Is(f, "TIPO_TAGLIO")) return v == 0 ? MsgString("S_VETRO_EXT") : v == 1 ? MsgString("S_VETRO_INT") : "Default";
    if (Is(f, "SALITA_LAMA")) return v >= 1 && v <= 4 ? Int(v) : "Default";
    if (Is(f, "CUT_MODE_90") || Is(f, "CUT_MODE_NO_90")) {
        static const char* const kModes[] = {"S_FISSO_PROF", "S_RADIALE_PROF", "S_CENTRO_PROF"};
        // A cut mode outside 0 to 2 leaves the caller's previous text shown.
        return v >= 0 && v <= 2 ? MsgString(kModes[v]) : previous;
    }
    // A check shows "1" for any nonzero stored value.
    if (f.kind == SetValueKind::Check) return v != 0 ? "1" : "0";
    return EntryText(f, stored);
}

// Returns null for values that have no unit: indices, checks and the label count.
const char* SetFieldUnitKey(const ProfileSetField& f, int unitSystem) {
    if (f.kind == SetValueKind::Length) return unitSystem == kUnitInches ? "P_IN" : "P_MM";
    if (f.kind == SetValueKind::Angle) return "P_GRADI";
    if (Is(f, "VELH_CUT")) return "P_MM_MIN";
    return nullptr;
}

// Lengths go through a fixed buffer, so a stored text longer than kDisplayTextSize - 1 characters
// is cut before MetricTextForDisplay converts it to the display unit. Angles are redrawn with two
// decimals. A text that does not parse as a number is shown as it is stored.
std::string EntryText(const ProfileSetField& f, const std::string& stored) {
    if (f.kind == SetValueKind::Length) {
        char text[kDisplayTextSize] = {};
        std::strncpy(text, stored.c_str(), sizeof text - 1);
        return MetricTextForDisplay(text);
    }
    if (f.kind == SetValueKind::Angle) {
        double degrees = 0.0;
        return plat::ParseDouble(stored, degrees) ? plat::StrFormatC("%.2f", degrees) : stored;
    }
    return stored;
}

// Lengths, angles and feeds are kept in thousandths: a value beyond them cannot be stored.
constexpr double kThousandthsLimit = 2147483647.0 / 1000.0;

// Returns false for rows without an entry check and for the label count. Otherwise the range is
// ±2147483.647 (the int32 maximum over 1000) unless a limit row exists. With limit checks on, the
// row's own bounds apply. With them off, only a non-negative row minimum lifts the lower bound to
// 0. For example, a row of 0 to 500 gives 0 to 2147483.647.
bool SetFieldLimits(const ProfileSetField& f, const MachineSettings& s, double* minimum, double* maximum) {
    if (f.errorKey == nullptr || Is(f, "NR_LABEL")) return false;
    const ParamDef* row = LimitRow(f);
    *minimum = -kThousandthsLimit;
    *maximum = kThousandthsLimit;
    if (row == nullptr) return true;
    if (s.CK_LIMITS != 0) {
        *minimum = row->minimum;
        *maximum = row->maximum;
    } else if (row->minimum >= 0) {
        *minimum = 0;
    }
    return true;
}

bool StoredValueInRange(const ProfileSetField& f, const std::string& stored, const MachineSettings& s) {
    double v = 0.0;
    // A text that is not a number passes here, because the entry check reports it as a syntax
    // error.
    if (!plat::ParseDouble(stored, v)) return true;   // the syntax check speaks for it
    // This test runs before SetFieldLimits, so it also applies to rows that have no limits.
    if (std::fabs(v) >= kThousandthsLimit) return false;
    double minimum = 0.0, maximum = 0.0;
    if (!SetFieldLimits(f, s, &minimum, &maximum)) return true;
    return v >= minimum && v <= maximum;
}

// The label count is whole. A row whose range starts at 0 or above takes no sign, and a row with
// no limits takes a signed decimal.
NumberKind SetFieldKind(const ProfileSetField& f, const MachineSettings& s) {
    if (Is(f, "NR_LABEL")) return NumberKind::Whole;
    double minimum = 0.0, maximum = 0.0;
    return SetFieldLimits(f, s, &minimum, &maximum) && minimum >= 0 ? NumberKind::Decimal : NumberKind::SignedDecimal;
}

namespace {
// The range of a field in its stored form: the label count's own, else SetFieldLimits.
void EntryLimits(const ProfileSetField& f, const MachineSettings& s, double* minimum, double* maximum) {
    // The label count checks against 0 to kLabelCountMax. Any other row without limits gets the
    // full stored range.
    if (Is(f, "NR_LABEL")) {
        *minimum = 0;
        *maximum = kLabelCountMax;
    } else if (!SetFieldLimits(f, s, minimum, maximum)) {
        *minimum = -kThousandthsLimit;
        *maximum = kThousandthsLimit;
    }
}
} // namespace

// Returns an empty text when the entry is accepted. Otherwise it returns the refusal message
// lines, each ending with the range text.
std::string SetEntryRefusal(const ProfileSetField& f, const std::string& entry, const MachineSettings& s,
                            int variant, int unitSystem) {
    // Rows without an error key (indices, cut modes, switches) take any entry.
    if (f.errorKey == nullptr) return std::string();
    // An empty entry is accepted where the machine value stands in for it, matching the "-1" that
    // SetEntryStoredText writes.
    if (entry.empty() && f.machineFallback) return std::string();
    double minimum = 0.0, maximum = 0.0;
    EntryLimits(f, s, &minimum, &maximum);
    const bool inches = f.kind == SetValueKind::Length && unitSystem == kUnitInches;
    // The inches flag goes to RangeText only for lengths shown in inches. The limits are kept in
    // stored, metric form.
    const std::string range = RangeText(minimum, maximum, SetFieldUnitKey(f, unitSystem), inches);
    std::string plain;
    // The number grammar is checked here with unbounded limits. The range is checked below, only
    // after the entry is converted to its stored form.
    WholeEntry result = CheckNumberEntry(entry, SetFieldKind(f, s), -HUGE_VAL, HUGE_VAL, &plain);
    // A text that is no number: the field's own error text (the label count: its label and
    // the reason), and the range it takes.
    if (result == WholeEntry::Syntax && !Is(f, "NR_LABEL")) return std::string(MsgError(f.errorKey)) + "\n" + range;
    if (result == WholeEntry::Ok) {
        double v = 0.0;
        // The typed value becomes stored text first, so a length typed in inches is compared in
        // metric against the limits and the storage bound.
        const std::string stored = StoredText(f, plain);
        if (!plat::ParseDouble(stored, v) || v < minimum || v > maximum || !StoredValueInRange(f, stored, s))
            result = WholeEntry::Limit;
    }
    if (result == WholeEntry::Ok) return std::string();
    // Reached for out-of-range values and for every refusal of the label count, syntax errors
    // included. The row's label heads the message.
    return std::string(MsgString(f.Label(variant))) + "\n" + MsgError(EntryRefusalKey(result)) + "\n" + range;
}

std::string SetEntryStoredText(const ProfileSetField& f, const std::string& entry, const MachineSettings& s,
                               const std::string* stored) {
    // An empty entry of a value with a machine fallback stores "-1": use the machine's.
    if (entry.empty() && f.machineFallback) return "-1";
    // A value left as shown keeps its stored text when that is already a plain form of it.
    if (stored != nullptr && entry == EntryText(f, *stored) && IsPlainNumberText(*stored, SetFieldKind(f, s)))
        return *stored;
    // An entry that fails the number check is stored as typed, converted only if it is a length.
    std::string plain;
    if (CheckNumberEntry(entry, SetFieldKind(f, s), -HUGE_VAL, HUGE_VAL, &plain) != WholeEntry::Ok) plain = entry;
    return StoredText(f, plain);
}

// Only lengths change form: the display-unit text is turned into metric through a buffer that cuts
// it at kDisplayTextSize - 1 characters.
std::string StoredText(const ProfileSetField& f, const std::string& entry) {
    if (f.kind != SetValueKind::Length) return entry;
    char text[kDisplayTextSize] = {};
    std::strncpy(text, entry.c_str(), sizeof text - 1);
    return DisplayTextToMetric(text);
}

// An unsafe or empty series falls back to the drawing root itself.
std::string ProfileDrawingFolder(const MachineSettings& s, const std::string& series) {
    return IsSafeProfileName(series) ? WithBackslash(s.DIR_DXF) + series : std::string(s.DIR_DXF);
}

// Returns an empty path when either name is unsafe. For example, root "D:\DXF", series "S1" and
// code "A10" give "D:\DXF\S1\A10.dxf".
std::string ProfileDrawingPath(const MachineSettings& s, const std::string& series, const std::string& code) {
    if (!IsSafeProfileName(series) || !IsSafeProfileName(code)) return std::string();
    return ProfileDrawingFolder(s, series) + "\\" + code + ".dxf";
}

// Only backslashes separate the parts. For example, "D:\DXF\S1\A10.dxf" gives code "A10" and
// series "S1". A bare file name gives a code and an empty series.
DrawingNames WholeDrawingNames(const std::string& path) {
    DrawingNames out;
    const std::size_t slash = path.rfind('\\');
    out.code = CutAtFirstDot(slash == std::string::npos ? path : path.substr(slash + 1));
    if (slash == std::string::npos) return out;
    const std::string folder = path.substr(0, slash);
    const std::size_t up = folder.rfind('\\');
    out.series = up == std::string::npos ? folder : folder.substr(up + 1);
    return out;
}

std::string DefproFilePath(const MachineSettings& s) { return WithBackslash(s.DIR_UTEN) + "DEFPRO.TXT"; }

bool IsSafeProfileName(const std::string& name) { return !name.empty() && IsSafePathComponent(name.c_str()); }

// An empty result from plat::FindExisting gives an empty list, and an iterator that fails to open
// yields no entries. Names starting with a dot are skipped, as are entries whose type cannot be
// read.
std::vector<std::string> ListFolderEntries(const std::string& folder, bool foldersOnly, const std::string& suffix) {
    std::vector<std::string> names;
    const std::string native = plat::FindExisting(folder);
    if (native.empty()) return names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(native, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        if (foldersOnly ? !entry.is_directory(typeError) : !entry.is_regular_file(typeError)) continue;
        if (!suffix.empty() && !EndsWithNoCase(name, suffix)) continue;
        names.push_back(name);
    }
    // The sort is case-insensitive, with byte order as the tie-break, so "a" and "A" always come
    // out in the same order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = plat::CompareNoCase(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

// Each ".CP" file in CONF contributes its name up to the first dot. "S1.CP" and "S1.bak.CP" give
// "S1" once, and the series keep the sorted order of the listing.
std::vector<std::string> ListProfileSeries() {
    std::vector<std::string> series;
    const std::string conf = ProgramFilePath("CONF\\");
    for (const std::string& name : ListFolderEntries(conf, false, ".CP")) {
        const std::string cut = CutAtFirstDot(name);
        if (IsSafeProfileName(cut) && std::find(series.begin(), series.end(), cut) == series.end())
            series.push_back(cut);
    }
    return series;
}

ProfileCodeList ReadProfileCodes(const std::string& series) {
    ProfileCodeList list;
    if (!IsSafeProfileName(series)) return list;
    std::FILE* f = plat::OpenFile(CpFilePath(series.c_str()), "rb");
    if (f == nullptr) return list;
    // Holds 100 characters plus the terminator.
    char line[101];
    while (std::fgets(line, sizeof line, f) != nullptr) {
        // A line with no newline was cut by the buffer, or it is the file's last line. In the last
        // case the skip loop below simply meets EOF.
        const bool whole = std::strchr(line, '\n') != nullptr;
        // Only "[name]" headers count as codes. A header with no closing bracket is ignored.
        if (line[0] == '[') {
            const char* close = std::strchr(line, ']');
            if (close != nullptr) {
                const std::string name(static_cast<const char*>(line) + 1, close);
                // A code with a negative FLAG is counted but not listed. Zero and positive flags
                // are listed.
                if (CpReadFlag(series.c_str(), name.c_str()) >= 0)
                    list.codes.push_back(name);
                else
                    ++list.hidden;
            }
        }
        // The rest of a longer line is skipped, as a reader of 100-character lines does.
        if (!whole) {
            int c = 0;
            while ((c = std::fgetc(f)) != EOF && c != '\n') {
            }
        }
    }
    std::fclose(f);
    return list;
}

void DeleteListedProfile(const std::string& series, const std::string& code, const ProfileCodeList& list) {
    if (!IsSafeProfileName(series)) return;
    // Hidden sections count as profiles left in the file, so their file stays.
    const int left = static_cast<int>(list.codes.size()) + list.hidden;
    CpDeleteProfile(series.c_str(), code.c_str(), left);
}

// The FLAG is written first, so the set is in force before its values are written.
void WriteDefaultSet(const char* series, const char* code, const MachineSettings& s, int variant, bool forImport) {
    CpWriteFlag(series, code, 1);
    for (const ProfileSetField& f : kFields) {
        if (!f.WrittenOn(variant)) continue;
        const std::string value = DefaultValue(f, s, variant, forImport);
        // An empty default is passed as a null text to the writer.
        f.write(series, code, value.empty() ? nullptr : value.c_str());
    }
}

// Each value is taken as SetFieldValue sees it, so a source set that is not in force passes on the
// engine's values. No FLAG is written to the target here.
void CopyProfileSet(const char* fromSeries, const char* fromCode, const char* toSeries, const char* toCode,
                    const MachineSettings& s, int variant) {
    for (const ProfileSetField& f : kFields) {
        if (!f.WrittenOn(variant)) continue;
        const std::string value = SetFieldValue(f, fromSeries, fromCode, s);
        f.write(toSeries, toCode, value.c_str());
    }
}

// Each "%s" takes the next argument, and a "%s" with no argument left becomes empty. "%%" becomes
// "%", and any other "%" is copied. For example, "%s of %s%%" with {"3", "5"} gives "3 of 5%".
std::string SubstituteTexts(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's') {
            if (next < args.size()) out += args[next];
            ++next;
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool ReadDefproProfile(const std::string& file, const std::string& series, const std::string& code,
                       DefproProfile& out) {
    // The section is "<series>_<code>", for example "S1_A10".
    const std::string section = series + "_" + code;
    const char* sec = section.c_str();
    const char* path = file.c_str();
    // A missing section leaves `out` unchanged. Within an existing section, a missing key reads as
    // 0.
    if (IniSectionExists(sec, path) <= 0) return false;
    out.alpha = ReadIniDouble(sec, "Alpha", 0.0, path);
    out.gx = ReadIniDouble(sec, "Gx", 0.0, path);
    out.gy = ReadIniDouble(sec, "Gy", 0.0, path);
    out.typeCut = ReadIniInt(sec, "TypeCut", 0, path);
    out.heightPiece = ReadIniInt(sec, "HeightPiece", 0, path);
    return true;
}

bool DefproOffsets(const std::string& drawingPath, const DefproProfile& p, double& offY, double& offZ) {
    MEntitiesList list;
    // A read result of zero or below, or an empty drawing, means no offsets.
    if (ReadDXF(drawingPath, list) <= 0) return false;
    // Texts are removed first so they do not widen the limits.
    list.DeleteText();
    const MLimits before = list.GetLimits();
    if (before.empty) return false;
    // The centre of the box before the turn is what the turned box is shifted back to.
    const double cx = (before.minX + before.maxX) / 2.0;
    const double cy = (before.minY + before.maxY) / 2.0;
    list.Rotate(p.alpha);
    const MLimits after = list.GetLimits();
    // The drawing turns about its centre: the turned corner goes back by the centre's shift.
    const double left = after.minX + (cx - (after.minX + after.maxX) / 2.0);
    const double bottom = after.minY + (cy - (after.minY + after.maxY) / 2.0);
    // Example: a 0..100 by 0..50 box has its centre at (50, 25). Turned, it spans -25..25 by
    // -50..50 with its centre at (0, 0). Then left = -25 + 50 = 25 and bottom = -50 + 25 = -25, so
    // offY = gx + 25 and offZ = gy - 25.
    offY = p.gx + left;
    offZ = p.gy + bottom;
    return true;
}

void WriteImportedSet(const char* series, const char* code, const DefproProfile& p, double offY, double offZ,
                      const MachineSettings& s, int variant) {
    // The default set is written as for an import, so the vice heights get "0". The four values
    // below then overwrite their defaults.
    WriteDefaultSet(series, code, s, variant, true);
    const auto mm = [](double v) {
        char text[kDisplayTextSize];
        plat::FormatC(text, sizeof text, "%.2lf", v);
        DropNegativeZero(text);
        return std::string(text);
    };
    CpWriteOffY(series, code, mm(offY).c_str());
    CpWriteOffZ(series, code, mm(offZ).c_str());
    // DEFPRO type 1 is stored as 1 (interior) and type 2 as 0 (exterior). Any other type is stored
    // as 2 (Default).
    CpWriteTipoTaglio(series, code, p.typeCut == 1 ? 1 : p.typeCut == 2 ? 0 : 2);
    // Heights 1 to 4 are kept, and anything else is stored as 0 (Default).
    CpWriteSalitaLama(series, code, p.heightPiece >= 1 && p.heightPiece <= 4 ? p.heightPiece : 0);
}

// Only codes whose FLAG is 0 are imported, so any set that already exists is left as it is, hidden
// sets included. Codes without a DEFPRO section are passed over without notice. Only drawings that
// cannot be read, or that are empty, are reported in `skipped`.
DefproImport ImportDefproSeries(const std::string& series, const std::string& dxfDir, const std::string& defproFile,
                                const MachineSettings& s, int variant) {
    DefproImport result;
    if (!IsSafeProfileName(series)) return result;
    const std::string folder = WithBackslash(dxfDir) + series + "\\";
    for (const std::string& file : ListFolderEntries(folder, false, ".dxf")) {
        // The code is cut at its first dot, both for its FLAG and for its DEFPRO section.
        const std::string code = CutAtFirstDot(file);
        if (!IsSafeProfileName(code)) continue;
        if (CpReadFlag(series.c_str(), code.c_str()) != 0) continue;
        DefproProfile p;
        if (!ReadDefproProfile(defproFile, series, code, p)) continue;
        double offY = 0, offZ = 0;
        if (!DefproOffsets(folder + code + ".DXF", p, offY, offZ)) {
            result.skipped.push_back(code);
            continue;
        }
        WriteImportedSet(series.c_str(), code.c_str(), p, offY, offZ, s, variant);
        result.written.push_back(code);
    }
    return result;
}

} // namespace ui
