// Files and count bounds of the execution monitor (see exec_files.h).
#include "app/exec_files.h"
#include "app/unattended.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <set>

#include "machine/bar_progress.h"
#include "machine/barlist.h"
#include "machine/error_text.h"
#include "machine/globals.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/file_routines.h"
#include "machine/ini_routines.h"
#include "machine/ui_services.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace app {

namespace {

// A folder and a file name joined by exactly one backslash.
std::string JoinPath(const std::string& dir, const std::string& name) {
    // An empty folder gives the name alone, with no separator in front of it.
    if (dir.empty()) return name;
    const char last = dir.back();
    // A folder that already ends in either slash kind gets none added: "C:\A" + "x" gives
    // "C:\A\x", while "C:\A/" + "x" gives "C:\A/x".
    return (last == '\\' || last == '/') ? dir + name : dir + "\\" + name;
}

bool WriteAll(FILE* f, const std::string& text) {
    // True only when every byte went out; a short write counts as failure.
    return std::fwrite(text.data(), 1, text.size(), f) == text.size();
}

// Highest suffix tried for bar-code files of one second before giving up.
constexpr int kMaxBarCodeSuffix = 999;
} // namespace

// Negative inputs count as 0, and the result is capped at 0xFFFF: left 5 and done 7 gives 0, left
// 70000 and done 1 gives 65535.
uint16_t RepetitionsLeftAfter(int left, int done) {
    if (left < 0) left = 0;
    if (done < 0) done = 0;
    const int rest = left > done ? left - done : 0;
    return static_cast<uint16_t>(rest > 0xFFFF ? 0xFFFF : rest);
}

std::string BarCodeFileStem(const plat::LocalTime& t) {
    // Each field is zero-padded to a fixed width, so the stems of files from different seconds
    // sort in time order.
    return plat::StrFormatC("%04d%02d%02d%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

bool WriteBarCodeFile(const std::string& dir, const plat::LocalTime& t, const char* pieceName,
                      const char* listName, std::string* path) {
    const std::string stem = BarCodeFileStem(t);
    // Two pieces may finish within one second: the later file takes the next free suffix.
    for (int n = 0; n <= kMaxBarCodeSuffix; ++n) {
        const std::string name = n == 0 ? stem + ".bcf" : plat::StrFormatC("%s_%d.bcf", stem.c_str(), n);
        const std::string full = JoinPath(dir, name);
        // The "x" mode creates the file only when the name is free, so an earlier file of the same
        // second is never overwritten.
        FILE* f = plat::OpenFile(full, "wbx");
        if (f == nullptr) {
            // A taken name moves on to the next suffix; any other open error gives up without
            // writing.
            if (errno == EEXIST) continue;
            return false;
        }
        // Null names are written as empty; CRLF separates the piece name from the list name.
        const std::string text = std::string(pieceName ? pieceName : "") + "\r\n" + (listName ? listName : "");
        const bool ok = WriteAll(f, text);
        const bool closed = std::fclose(f) == 0;
        if (!ok || !closed) {
            // A partly written or badly closed file is deleted, so no truncated bar-code file
            // stays behind.
            std::remove(plat::NativePath(full).c_str());
            return false;
        }
        if (path != nullptr) *path = full;
        return true;
    }
    // All names are taken (the bare stem plus suffixes 1 to 999).
    return false;
}

std::string UnloadingDirectory(const char* configPar, const char* programDir) {
    const std::string fallback = std::string(programDir ? programDir : "") + "CONF\\";
    std::string dir = plat::ReadProfileString("UNLOADING", "PATH", fallback.c_str(), configPar ? configPar : "");
    // A key that is present but empty falls back to the program's CONF folder as well.
    if (dir.empty()) dir = fallback;
    // AppendUnloadingLine joins the folder and name with no separator, so the folder must end in
    // one.
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir;
}

bool AppendUnloadingLine(const std::string& dir, const char* listName, const char* code, int32_t barLength) {
    FILE* f = plat::OpenFile(dir + (listName ? listName : "") + ".NV2", "ab");
    if (f == nullptr) return false;
    const std::string line =
        plat::StrFormatC("%s;%g;%d\r\n", code ? code : "", static_cast<double>(barLength) / 1000.0, 1);
    const bool ok = WriteAll(f, line);
    // The file is closed even after a failed write; only a full write and a good close return
    // true.
    return std::fclose(f) == 0 && ok;
}

bool AppendTimeLogLine(const std::string& path, const char* series, const char* code, const char* barName,
                       const char* timeText) {
    if (path.empty()) return false;
    FILE* f = plat::OpenFile(path, "ab");
    if (f == nullptr) return false;
    // The bar name is cut to its first 8 characters.
    const std::string name = std::string(barName ? barName : "").substr(0, 8);
    // Each field is right-aligned in 15 columns; longer values are not cut and widen the line.
    const std::string line = plat::StrFormatC("%15s%15s%15s%15s\r\n", series ? series : "", code ? code : "",
                                              name.c_str(), timeText ? timeText : "");
    const bool ok = WriteAll(f, line);
    return std::fclose(f) == 0 && ok;
}

namespace {
// Seconds of a time counter text, or -1 when it is not one.
int TimeTextSeconds(const std::string& text) {
    int minutes = 0, seconds = 0;
    char mark = 0, extra = 0;
    // Exactly two fields must match, so nothing may follow the closing quote: "2' 5\"" gives 125,
    // while "2' 5\"x" is refused.
    if (std::sscanf(text.c_str(), "%d' %d\"%c", &minutes, &seconds, &extra) == 2) return minutes * 60 + seconds;
    // One number followed by one mark and nothing more: "3'" gives 180, "45\"" gives 45.
    if (std::sscanf(text.c_str(), "%d%c%c", &minutes, &mark, &extra) == 2 && minutes >= 0) {
        if (mark == '\'') return minutes * 60;
        if (mark == '"') return minutes;
    }
    return -1;
}
} // namespace

std::string BarTimeShare(const std::string& timeText, int bars, int bar) {
    if (bars <= 1) return timeText;
    const int total = TimeTextSeconds(timeText);
    // Unreadable time text stays whole on the first bar, and the other bars get none.
    if (total < 0) return bar == 0 ? timeText : std::string();
    // The remainder seconds go one each to the first bars: 125 s over 3 bars gives 42, 42 and 41.
    const int s = total / bars + (bar < total % bars ? 1 : 0);
    const int m = s / 60;
    const int r = s % 60;
    // 42 s prints as 42", 60 s as 1', and 61 s as 1' 1".
    if (m <= 0) return plat::StrFormatC("%d\"", r);
    if (r <= 0) return plat::StrFormatC("%d'", m);
    return plat::StrFormatC("%d' %d\"", m, r);
}

void JobNotice(const std::string& text) {
    // With popups hidden, the notice goes to stderr under the title's text instead of a box.
    if (g_testHidePopups != 0) {
        std::fprintf(stderr, "[%s] %s\n", MsgString("T_ATTENZIONE"), text.c_str());
        return;
    }
    ShowBox("T_ATTENZIONE", text, BoxButtons::Ok, BoxIcon::Warning);
}

bool AllowNotchCutOffFortyFive() {
    // In an unattended run the answer is no, without asking.
    if (UnattendedRun()) return false;
    return ShowBox("T_ATTENZIONE", MsgString("M_INTEST_NO45"), BoxButtons::YesNo, BoxIcon::Warning) == IDYES;
}

void TellBarProgressFault() {
    static std::set<std::string> told;
    // Each progress file's fault is shown once per process, keyed by its native path.
    if (!told.insert(plat::NativePath(g_barProgressPath)).second) return;
    ShowBox("T_ERRORE", g_errorText, BoxButtons::Ok, BoxIcon::Warning);
}

std::string LegacyOwedPrintsPath() {
    const std::string progress = g_barProgressPath;
    const std::size_t slash = progress.find_last_of("\\/");
    // The legacy file sits in the progress file's folder; a progress path without a folder gives
    // the bare name.
    return (slash == std::string::npos ? std::string() : progress.substr(0, slash + 1)) + "STATLAB.TXT";
}

bool TellOwedPrintsAtStart() {
    if (g_barProgressPath[0] == '\0') return false;
    JobRecord r = ReadJobRecord();
    std::string labels = r.owedLabels, supervisor = r.owedSupervisor;
    const std::string legacy = LegacyOwedPrintsPath();
    std::string old;
    // Only a regular file is read; a read failure counts as no legacy file.
    const bool hadLegacy = plat::IsRegularFile(legacy) && plat::ReadWholeFile(legacy, old);
    if (hadLegacy) {
        const JobRecord l = ParseJobRecord(old);
        // The legacy names follow the record's own, joined by commas.
        if (!l.owedLabels.empty()) labels += (labels.empty() ? "" : ", ") + l.owedLabels;
        if (!l.owedSupervisor.empty()) supervisor += (supervisor.empty() ? "" : ", ") + l.owedSupervisor;
    }
    if (labels.empty() && supervisor.empty()) {
        // With nothing owed, the legacy file is still removed.
        if (hadLegacy) plat::RemoveFile(legacy);
        return false;
    }
    // The last run was cut short (a power cut) while these were still owed: the operator
    // prints or sends them by hand.
    std::string text;
    if (!labels.empty()) text = std::string(MsgError("ERR_LABELS_OWED")) + " " + labels;
    if (!supervisor.empty())
        text += (text.empty() ? "" : "\n") + std::string(MsgError("ERR_SUPERVISOR_OWED")) + " " + supervisor;
    ShowBox("T_ATTENZIONE", text, BoxButtons::Ok, BoxIcon::Warning);
    // The owed names are cleared once shown, so the next start does not repeat them; a failed save
    // is reported, but the function still returns true.
    r.owedLabels.clear();
    r.owedSupervisor.clear();
    if (KeepJobRecord(r) != 0)
        ShowBox("T_ERRORE", std::string(MsgError("ERR_JOB_RECORD_LOST")) + "\n" + g_errorText, BoxButtons::Ok,
                BoxIcon::Warning);
    if (hadLegacy) plat::RemoveFile(legacy);
    return true;
}

std::string ForgottenProgressText(const JobRecord& r) {
    const std::string list = ListNameOfPath(r.listPath); // as the operator knows it
    // A bar without a name is shown by its id, e.g. "#12".
    const std::string bar = !r.barName.empty() ? r.barName : "#" + std::to_string(r.barId);
    return std::string(MsgString("M_PROGRESS_FORGOTTEN")) + "\n" +
           plat::StrFormatC("%s %s, %s %s, %s %d", MsgString("T_LISTLAV"), list.c_str(), MsgString("S_PROGRESS_BAR"),
                            bar.c_str(), MsgString("S_PEZZI_FATTI"), static_cast<int>(r.piecesDone));
}

bool TellOtherBarProgressForgotten(int32_t barId, const char* listPath) {
    // A finished repetition of another list, not yet counted there, is counted first.
    if (SettleRepetitionOfOtherList(listPath) != 0) TellListFault(ReadJobRecord().listPath.c_str());
    // Without settings, or with MEM_PEZZI at 0, there is no progress to lose.
    if (g_pSettings == nullptr || g_pSettings->MEM_PEZZI == 0) return true;
    const JobRecord r = ReadJobRecord();
    // A record without progress, or with no pieces done, has nothing forgotten.
    if (!r.progress || r.piecesDone <= 0) return true;
    // The same list and bar as the one being started continues its progress rather than dropping
    // it.
    if (r.listPath == (listPath != nullptr ? listPath : "") && r.barId == barId) return true;
    const std::string text = ForgottenProgressText(r);
    // When TellUnattended takes the notice, the run goes on without asking.
    if (TellUnattended("bar progress forgotten", text)) return true;
    // OK goes on and drops the old progress; Cancel returns false.
    return ShowBox("T_ATTENZIONE", text + "\n\n" + MsgString("M_PROGRESS_FORGOTTEN_ASK"), BoxButtons::OkCancel,
                   BoxIcon::Question) == IDOK;
}

void TellListFault(const char* listPath) {
    static std::set<std::string> told;
    // Each list path's fault is shown once per process; a null path is keyed as empty.
    if (!told.insert(plat::NativePath(listPath != nullptr ? listPath : "")).second) return;
    ShowBox("T_ATTENZIONE", g_errorText, BoxButtons::Ok, BoxIcon::Warning);
}

} // namespace app
