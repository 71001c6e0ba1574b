// Per-profile parameter overrides ("%sCONF\%s.CP").
#include "machine/profile_overrides.h"

#include <map>
#include <utility>

#include "machine/file_routines.h"
#include "machine/ini_routines.h"
#include "machine/path_table.h"
#include "machine/settings.h"
#include "machine/units.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {
// This is the most characters ReadIniString is asked to return for a text override.
constexpr std::size_t kCpTextMax = 49;

// What CpReadFlag found while a CpFlagCache lives: the FLAG per profile, and per series whether
// its file is there. Forgotten at any write to a profile file.
struct FlagCache {
    // This counts the CpFlagCache objects alive at once. CpReadFlag caches only while it is above
    // zero.
    int users = 0;
    // Each (series, profile code) pair maps to the FLAG value last read for it. A 0 is cached like
    // any other value.
    std::map<std::pair<std::string, std::string>, int> flags;
    // Each series maps to whether its .CP file was found, so FindExisting runs at most once per
    // series while the cache lives.
    std::map<std::string, bool> seriesFiles;
};
FlagCache g_flagCache;

// This clears both maps but not the user count, so a live CpFlagCache goes on caching from fresh
// reads after a write.
void ForgetFlag() {
    g_flagCache.flags.clear();
    g_flagCache.seriesFiles.clear();
}

// The profile code is the INI section and the key is looked up in the series' own .CP file. A key
// that is absent yields def.
std::string ReadText(const char* series, const char* code, const char* key, const char* def) {
    return ReadIniString(code, key, def, kCpTextMax, CpFilePath(series).c_str());
}
int ReadIntKey(const char* series, const char* code, const char* key, int def) {
    return ReadIniInt(code, key, def, CpFilePath(series).c_str());
}

// Writing any override puts the profile's overrides in force.
void WriteText(const char* series, const char* code, const char* key, const char* text) {
    // The cache is dropped before writing, so no cached FLAG outlives the change this write makes.
    ForgetFlag();
    const std::string file = CpFilePath(series);
    WriteIniString(code, key, text, file.c_str());
    // FLAG is set to "1" after every key written this way, whatever value the key took.
    WriteIniString(code, "FLAG", "1", file.c_str());
}
void WriteIntKey(const char* series, const char* code, const char* key, int value) {
    // The integer is written as decimal text through WriteText, so an integer override also sets
    // FLAG.
    const std::string text = plat::StrFormatC("%d", value);
    WriteText(series, code, key, text.c_str());
}

// A filled key: "-1" (missing) is replaced in the file by the machine's value.
std::string ReadFilledText(const char* series, const char* code, const char* key, const std::string& fill) {
    // "-1" is the default here, so a missing key and a key that holds "-1" are both replaced by
    // the fill.
    std::string text = ReadText(series, code, key, "-1");
    if (text == "-1") {
        ForgetFlag();
        text = fill;
        // The fill is written with WriteIniString, not WriteText, so filling a key does not set
        // FLAG or put the profile's overrides in force.
        WriteIniString(code, key, text.c_str(), CpFilePath(series).c_str());
    }
    return text;
}
std::string ReadFilledMm(const char* series, const char* code, const char* key, int32_t machineValue) {
    // The machine value is converted with FromThousandths and written as text with two decimals,
    // the form the getters later parse back with ParseThousandths.
    return ReadFilledText(series, code, key, plat::StrFormatC("%.2lf", FromThousandths(machineValue)));
}
int ReadFilledInt(const char* series, const char* code, const char* key, int machineValue) {
    // The integer form uses the same -1 sentinel: a stored -1 is overwritten with machineValue and
    // machineValue is returned.
    int v = ReadIntKey(series, code, key, -1);
    if (v == -1) {
        ForgetFlag();
        v = machineValue;
        WriteIniInt(code, key, v, CpFilePath(series).c_str());
    }
    return v;
}

// A length of the profile in thousandths. A text that is not a number takes the fallback.
int32_t Thousandths(const std::string& text, int32_t fallback) {
    int32_t v = 0;
    return ParseThousandths(text.c_str(), &v) == 1 ? fallback : v;
}
} // namespace

// A null series gives "CONF\.CP" under the program directory.
std::string CpFilePath(const char* series) {
    return ProgramFilePath(std::string("CONF\\") + (series != nullptr ? series : "") + ".CP");
}

int CpReadFlag(const char* series, const char* code) {
    FlagCache& c = g_flagCache;
    // With no live CpFlagCache, or a null name, FLAG is read from the file on every call and
    // nothing is stored.
    if (c.users == 0 || series == nullptr || code == nullptr) return ReadIntKey(series, code, "FLAG", 0);
    auto key = std::make_pair(std::string(series), std::string(code));
    // A cached value, 0 included, is returned without touching the file.
    if (const auto found = c.flags.find(key); found != c.flags.end()) return found->second;
    auto file = c.seriesFiles.find(key.first);
    if (file == c.seriesFiles.end())
        file = c.seriesFiles.emplace(key.first, !plat::FindExisting(CpFilePath(series)).empty()).first;
    // Without its series' file a profile has no FLAG: 0, as the read would give.
    const int flag = file->second ? ReadIntKey(series, code, "FLAG", 0) : 0;
    // Each result is kept until ForgetFlag, which every write in this file calls first.
    c.flags.emplace(std::move(key), flag);
    return flag;
}

// Caches nest: each object only raises the shared count, and the maps are shared by all of them.
CpFlagCache::CpFlagCache() { ++g_flagCache.users; }

CpFlagCache::~CpFlagCache() {
    // Only the last object to go clears the maps, so an inner cache ending early leaves an outer
    // one's entries intact.
    if (--g_flagCache.users == 0) ForgetFlag();
}

// Unlike the key writers, this writes FLAG itself, so a 0 here takes a profile's overrides out of
// force without removing them.
void CpWriteFlag(const char* series, const char* code, int flag) {
    ForgetFlag();
    WriteIniInt(code, "FLAG", flag, CpFilePath(series).c_str());
}

// The profile's section is always removed. When count is at most 1, the whole series file is
// deleted as well.
void CpDeleteProfile(const char* series, const char* code, int count) {
    ForgetFlag();
    const std::string file = CpFilePath(series);
    DeleteIniSection(code, file.c_str());
    if (count <= 1) DeleteFileRetry(file.c_str());
}

// Offsets read as "0" when missing, and the getters then parse them as 0.
std::string CpReadOffY(const char* se, const char* co) { return ReadText(se, co, "OFFY", "0"); }
std::string CpReadOffZ(const char* se, const char* co) { return ReadText(se, co, "OFFZ", "0"); }
std::string CpReadOffYPinza(const char* se, const char* co) { return ReadText(se, co, "OFFY_PINZA", "0"); }
std::string CpReadOffZPinza(const char* se, const char* co) { return ReadText(se, co, "OFFZ_PINZA", "0"); }
std::string CpReadOffCPinza(const char* se, const char* co) { return ReadText(se, co, "OFFC_PINZA", "0"); }
// A missing feed reads as 0, "as the machine", as the default set writes it: a set in force
// without the key keeps the machine's head-cut feed.
std::string CpReadVelhCut(const char* se, const char* co) { return ReadText(se, co, "VELH_CUT", "0"); }
std::string CpReadChVVice(const char* se, const char* co) { return ReadText(se, co, "CH_V_VICE", "0"); }
std::string CpReadChHVice(const char* se, const char* co) { return ReadText(se, co, "CH_H_VICE", "0"); }
void CpWriteOffY(const char* se, const char* co, const char* t) { WriteText(se, co, "OFFY", t); }
void CpWriteOffZ(const char* se, const char* co, const char* t) { WriteText(se, co, "OFFZ", t); }
void CpWriteOffYPinza(const char* se, const char* co, const char* t) { WriteText(se, co, "OFFY_PINZA", t); }
void CpWriteOffZPinza(const char* se, const char* co, const char* t) { WriteText(se, co, "OFFZ_PINZA", t); }
void CpWriteOffCPinza(const char* se, const char* co, const char* t) { WriteText(se, co, "OFFC_PINZA", t); }
void CpWriteVelhCut(const char* se, const char* co, const char* t) { WriteText(se, co, "VELH_CUT", t); }
void CpWriteChVVice(const char* se, const char* co, const char* t) { WriteText(se, co, "CH_V_VICE", t); }
void CpWriteChHVice(const char* se, const char* co, const char* t) { WriteText(se, co, "CH_H_VICE", t); }

// The default 2 is outside the 0 and 1 that CpGetTipoTaglio accepts, so a missing key falls back
// to the machine's TIPO_TAGLIO.
int CpReadTipoTaglio(const char* se, const char* co) { return ReadIntKey(se, co, "TIPO_TAGLIO", 2); }
int CpReadSalitaLama(const char* se, const char* co) { return ReadIntKey(se, co, "SALITA_LAMA", 0); }
// The default 1 lies inside CpGetOptimLevel's range of 1 to 3, so a missing key gives level 1.
int CpReadOptimLevel(const char* se, const char* co) { return ReadIntKey(se, co, "OPTIM_LEVEL", 1); }
int CpReadNoIngM3(const char* se, const char* co) { return ReadIntKey(se, co, "NO_ING_M3", 0); }
int CpReadNoIngM4(const char* se, const char* co) { return ReadIntKey(se, co, "NO_ING_M4", 0); }
int CpReadMhv(const char* se, const char* co) { return ReadIntKey(se, co, "MHV", 0); }
int CpReadRibScar(const char* se, const char* co) { return ReadIntKey(se, co, "RIB_SCAR", 0); }
void CpWriteTipoTaglio(const char* se, const char* co, int v) { WriteIntKey(se, co, "TIPO_TAGLIO", v); }
void CpWriteSalitaLama(const char* se, const char* co, int v) { WriteIntKey(se, co, "SALITA_LAMA", v); }
void CpWriteOptimLevel(const char* se, const char* co, int v) { WriteIntKey(se, co, "OPTIM_LEVEL", v); }
void CpWriteNoIngM3(const char* se, const char* co, int v) { WriteIntKey(se, co, "NO_ING_M3", v); }
void CpWriteNoIngM4(const char* se, const char* co, int v) { WriteIntKey(se, co, "NO_ING_M4", v); }
void CpWriteMhv(const char* se, const char* co, int v) { WriteIntKey(se, co, "MHV", v); }
void CpWriteRibScar(const char* se, const char* co, int v) { WriteIntKey(se, co, "RIB_SCAR", v); }

// The first read of a missing key stores the machine's value in the file, and later reads return
// that stored text.
std::string CpReadDeltaDimY(const char* se, const char* co, const MachineSettings& s) {
    return ReadFilledMm(se, co, "DELTA_DIMY", s.DELTA_DIM_Y);
}
std::string CpReadHeadScrap(const char* se, const char* co, const MachineSettings& s) {
    return ReadFilledMm(se, co, "HEAD_SCRAP", s.SCARTO_TESTA);
}
std::string CpReadTailScrap(const char* se, const char* co, const MachineSettings& s) {
    return ReadFilledMm(se, co, "TAIL_SCRAP", s.SCARTO_CODA);
}
std::string CpReadPosizScrap(const char* se, const char* co, const MachineSettings& s) {
    return ReadFilledMm(se, co, "POSIZ_SCRAP", s.SCARTO_POSIZ);
}
// The label count is filled with "1" when missing, the same as CpGetNrLabel's default.
std::string CpReadNrLabel(const char* se, const char* co) { return ReadFilledText(se, co, "NR_LABEL", "1"); }
// The unloading offset has no machine field. A missing key is filled from 0.
std::string CpReadIngScarico(const char* se, const char* co) { return ReadFilledMm(se, co, "ING_SCARICO", 0); }
// Both cut-mode keys fill from the same MODO_TAGLIO when missing.
int CpReadCutMode90(const char* se, const char* co, const MachineSettings& s) {
    return ReadFilledInt(se, co, "CUT_MODE_90", s.MODO_TAGLIO);
}
int CpReadCutModeNo90(const char* se, const char* co, const MachineSettings& s) {
    return ReadFilledInt(se, co, "CUT_MODE_NO_90", s.MODO_TAGLIO);
}
void CpWriteDeltaDimY(const char* se, const char* co, const char* t) { WriteText(se, co, "DELTA_DIMY", t); }
void CpWriteHeadScrap(const char* se, const char* co, const char* t) { WriteText(se, co, "HEAD_SCRAP", t); }
void CpWriteTailScrap(const char* se, const char* co, const char* t) { WriteText(se, co, "TAIL_SCRAP", t); }
void CpWritePosizScrap(const char* se, const char* co, const char* t) { WriteText(se, co, "POSIZ_SCRAP", t); }
void CpWriteNrLabel(const char* se, const char* co, const char* t) { WriteText(se, co, "NR_LABEL", t); }
void CpWriteIngScarico(const char* se, const char* co, const char* t) { WriteText(se, co, "ING_SCARICO", t); }
void CpWriteCutMode90(const char* se, const char* co, int v) { WriteIntKey(se, co, "CUT_MODE_90", v); }
void CpWriteCutModeNo90(const char* se, const char* co, int v) { WriteIntKey(se, co, "CUT_MODE_NO_90", v); }

// When FLAG is 0, the profile's file is not read and the offset is 0. When FLAG is set, text that
// does not parse also gives 0.
int32_t CpGetOffY(const char* se, const char* co) {
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadOffY(se, co), 0) : 0;
}
int32_t CpGetOffZ(const char* se, const char* co) {
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadOffZ(se, co), 0) : 0;
}
int32_t CpGetTipoTaglio(const char* se, const char* co, const MachineSettings& s) {
    // The key is read only when FLAG is set. For example, FLAG 1 with TIPO_TAGLIO=1 returns 1,
    // while FLAG 1 with TIPO_TAGLIO=5 returns the machine's value.
    if (CpReadFlag(se, co) == 0) return s.TIPO_TAGLIO;
    const int v = CpReadTipoTaglio(se, co);
    return (v == 0 || v == 1) ? v : s.TIPO_TAGLIO;
}
int32_t CpGetSalitaLama(const char* se, const char* co, const MachineSettings& s) {
    if (CpReadFlag(se, co) == 0) return s.SALITA_LAMA;
    const int v = CpReadSalitaLama(se, co);
    // Values 1 to 4 are taken. Any other value, including a missing key's default 0, gives the
    // machine's SALITA_LAMA.
    return (v >= 1 && v <= 4) ? v : s.SALITA_LAMA;
}
int32_t CpGetOffYPinza(const char* se, const char* co, const MachineSettings& s) {
    // The machine value serves twice: as the result when FLAG is 0, and as the fallback when the
    // stored text does not parse.
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadOffYPinza(se, co), s.OFF_Y_PINZA) : s.OFF_Y_PINZA;
}
int32_t CpGetOffZPinza(const char* se, const char* co, const MachineSettings& s) {
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadOffZPinza(se, co), s.OFF_Z_PINZA) : s.OFF_Z_PINZA;
}
int32_t CpGetOffCPinza(const char* se, const char* co, const MachineSettings& s) {
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadOffCPinza(se, co), s.OFF_C_PINZA) : s.OFF_C_PINZA;
}
int32_t CpGetVelhCut(const char* se, const char* co, const MachineSettings& s) {
    if (CpReadFlag(se, co) == 0) return s.VEL_H_CUT;
    // A parse failure also gives 0 here, and 0 means the machine's head-cut feed, so text that
    // does not parse and a missing key act the same.
    const int32_t v = Thousandths(CpReadVelhCut(se, co), 0);
    return v != 0 ? v : s.VEL_H_CUT;
}
int32_t CpGetOptimLevel(const char* se, const char* co) {
    // No machine setting backs this one: level 1 is both the default and the answer for any value
    // outside 1 to 3.
    if (CpReadFlag(se, co) == 0) return 1;
    const int v = CpReadOptimLevel(se, co);
    return (v >= 1 && v <= 3) ? v : 1;
}
int32_t CpGetChVVice(const char* se, const char* co, const MachineSettings& s) {
    // The vice values follow the same rule: machine value when FLAG is 0 or the text does not
    // parse.
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadChVVice(se, co), s.CH_V_VICE) : s.CH_V_VICE;
}
int32_t CpGetChHVice(const char* se, const char* co, const MachineSettings& s) {
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadChHVice(se, co), s.CH_H_VICE) : s.CH_H_VICE;
}
int32_t CpGetCutMode90(const char* se, const char* co, const MachineSettings& s) {
    if (CpReadFlag(se, co) == 0) return s.MODO_TAGLIO;
    // The filled read may write the machine's MODO_TAGLIO into the file. Any value below 4 is then
    // taken as stored.
    const int v = CpReadCutMode90(se, co, s);
    return v < 4 ? v : s.MODO_TAGLIO;
}
int32_t CpGetCutModeNo90(const char* se, const char* co, const MachineSettings& s) {
    if (CpReadFlag(se, co) == 0) return s.MODO_TAGLIO;
    const int v = CpReadCutModeNo90(se, co, s);
    return v < 4 ? v : s.MODO_TAGLIO;
}
int32_t CpGetHeadScrap(const char* se, const char* co, const MachineSettings& s) {
    // When FLAG is set and the key is missing, the machine's SCARTO_TESTA is written to the file
    // as text and then parsed back as the result.
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadHeadScrap(se, co, s), s.SCARTO_TESTA) : s.SCARTO_TESTA;
}
int32_t CpGetTailScrap(const char* se, const char* co, const MachineSettings& s) {
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadTailScrap(se, co, s), s.SCARTO_CODA) : s.SCARTO_CODA;
}
int32_t CpGetPosizScrap(const char* se, const char* co, const MachineSettings& s) {
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadPosizScrap(se, co, s), s.SCARTO_POSIZ) : s.SCARTO_POSIZ;
}
int32_t CpGetNrLabel(const char* se, const char* co) {
    // When FLAG is 0, one label is printed without reading the file.
    if (CpReadFlag(se, co) == 0) return 1;
    int32_t v = 1;
    // A count that is not a decimal integer prints one label.
    if (!plat::ParseInt32(CpReadNrLabel(se, co), v)) v = 1;
    return v;
}
int32_t CpGetIngScarico(const char* se, const char* co) {
    // The unloading offset is 0 when FLAG is 0 or the stored text does not parse.
    return CpReadFlag(se, co) != 0 ? Thousandths(CpReadIngScarico(se, co), 0) : 0;
}
