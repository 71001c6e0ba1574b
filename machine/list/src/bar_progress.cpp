// The bar progress file.
#include "machine/bar_progress.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cinttypes>
#include <string>
#include <vector>

#include "machine/barlist.h"
#include "machine/error_text.h"
#include "machine/file_routines.h"
#include "machine/globals.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace {

// The record (its native path) that a write could neither replace nor remove: it tells pieces
// of another moment, so it is no progress for the rest of the session, whatever it says.
// Cleared when a later write replaces it.
std::string& StaleRecord() {
    // Function-local static, so the mark lasts for the whole process; an empty string means no
    // record is marked stale.
    static std::string path;
    return path;
}

// Stale only while g_barProgressPath still resolves to the marked native path. If the global path
// is changed to another file, that file is read normally again.
bool RecordIsStale() { return !StaleRecord().empty() && StaleRecord() == plat::NativePath(g_barProgressPath); }

// After a failed replace: the record goes; one that cannot even be removed stays, marked stale.
// 1 gone, 2 stale. g_errorText keeps the write's fault.
int DropRecord() {
    // A removal that succeeds returns 1 without touching the stale mark or g_errorText.
    if (plat::RemoveFile(g_barProgressPath)) return 1;
    StaleRecord() = plat::NativePath(g_barProgressPath);
    return 2;
}

// The pieces of bars that the record could not keep (see UnkeptBarProgress), one entry a bar.
std::vector<UnkeptProgress>& Unkept() {
    // Holds at most one entry per pair of bar id and list path, because HoldUnkept reuses a match
    // found by FindUnkept; entries live until ForgetUnkept or the end of the process.
    static std::vector<UnkeptProgress> held;
    return held;
}

UnkeptProgress* FindUnkept(int32_t barId, const std::string& listPath) {
    for (UnkeptProgress& u : Unkept())
        if (u.barId == barId && u.listPath == listPath) return &u;
    return nullptr;
}

void ForgetUnkept(int32_t barId, const std::string& listPath) {
    auto& held = Unkept();
    for (auto it = held.begin(); it != held.end(); ++it)
        if (it->barId == barId && it->listPath == listPath) {
            held.erase(it);
            return;
        }
}

void HoldUnkept(const std::string& listPath, int32_t barId, int32_t piecesDone) {
    UnkeptProgress* u = FindUnkept(barId, listPath);
    // A second failed write for the same bar overwrites the held count instead of adding an entry,
    // and resume goes back to false, so the operator must agree again before ReadBarProgress
    // returns it. The fault copies g_errorText, which the caller has just set through
    // SetFileFaultText.
    if (u == nullptr) u = &Unkept().emplace_back();
    u->listPath = listPath;
    u->barId = barId;
    u->piecesDone = piecesDone;
    u->resume = false;
    u->fault = g_errorText;
}

} // namespace

// Entries holding zero pieces are hidden. A null listPath matches entries held under the empty
// path.
const UnkeptProgress* UnkeptBarProgress(int32_t barId, const char* listPath) {
    const UnkeptProgress* u = FindUnkept(barId, listPath != nullptr ? listPath : "");
    return u != nullptr && u->piecesDone > 0 ? u : nullptr;
}

void ResumeUnkeptProgress(int32_t barId, const char* listPath) {
    // Only sets the flag; ReadBarProgress is where a resumed entry takes precedence over the file.
    if (UnkeptProgress* u = FindUnkept(barId, listPath != nullptr ? listPath : "")) u->resume = true;
}

void ForgetUnkeptProgress(int32_t barId, const char* listPath) { ForgetUnkept(barId, listPath != nullptr ? listPath : ""); }

int ReadBarProgress(int32_t barId, const char* listPath) {
    // Order matters: a resumed unkept count wins even over a stale or missing record. Example: the
    // file holds NOMELDA=A.LDA, IDBARRA=3, PEZZIFATTI=2; a call with (3, "A.LDA") gives 2, while
    // (4, "A.LDA") or (3, "B.LDA") gives 0.
    if (const UnkeptProgress* u = UnkeptBarProgress(barId, listPath); u != nullptr && u->resume) return u->piecesDone;
    if (RecordIsStale() || IsFileReadable(g_barProgressPath) == 0) return 0;
    const std::string file = plat::FindExisting(g_barProgressPath);
    if (plat::ReadProfileString("STATBAR", "NOMELDA", "", file.c_str()) != (listPath != nullptr ? listPath : ""))
        return 0;
    if (plat::GetProfileInt("STATBAR", "IDBARRA", -1, file.c_str()) != barId) return 0;
    return plat::GetProfileInt("STATBAR", "PEZZIFATTI", 0, file.c_str());
}

// Examples with pieceCount 4: stored 2 gives piecesDone 2; stored 4 or -1 gives misfit; stored 0
// gives neither. With pieceCount 0 the count becomes 1, so any nonzero stored value is a misfit.
BarProgress BarProgressOf(int stored, int pieceCount) {
    BarProgress p;
    p.stored = stored;
    const int count = pieceCount > 0 ? pieceCount : 1;
    if (stored > 0 && stored < count)
        p.piecesDone = stored;
    else if (stored != 0)
        p.misfit = true;
    return p;
}

BarProgress ReadFittingBarProgress(int32_t barId, const char* listPath, int pieceCount) {
    return BarProgressOf(ReadBarProgress(barId, listPath), pieceCount);
}

namespace {

// Keeps the name on its own record line: "A\B" becomes "A\\B", and a line feed becomes "\n".
// UnescapeName reverses this.
std::string EscapeName(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

std::string UnescapeName(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[++i];
            // Any other escaped character stands for itself. A lone backslash at the very end is
            // copied unchanged by the else branch.
            out += n == 'r' ? '\r' : n == 'n' ? '\n' : n;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Trims only spaces and tabs; other whitespace stays.
std::string Trimmed(const std::string& t) {
    const std::size_t b = t.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(" \t") - b + 1);
}

bool SameWord(const std::string& a, const char* b) { return plat::EqualsNoCase(a, b); }

// strtol stops at the first non-digit, so "12abc" gives 12 and "abc" gives the fallback. The range
// check matters where long is wider than 32 bits.
int32_t NumberOr(const std::string& t, int32_t fallback) {
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (end == t.c_str() || v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<int32_t>(v);
}

} // namespace

// Lines end in CR LF in an INI-style layout that ReadBarProgress reads back through the profile
// functions. RIPETIZIONI appears only when it is 0 or more and NOMEBARRA only when non-empty.
// STATLAB is written when either text is non-empty, and then both keys are written.
std::string JobRecordText(const JobRecord& r) {
    std::string text;
    if (r.progress) {
        text += "[STATBAR]\r\nNOMELDA=" + r.listPath + "\r\n";
        text += plat::StrFormatC("IDBARRA=%" PRId32 "\r\n", r.barId);
        if (!r.barName.empty()) text += "NOMEBARRA=" + EscapeName(r.barName) + "\r\n";
        text += plat::StrFormatC("PEZZIFATTI=%" PRId32 "\r\n", r.piecesDone);
        if (r.repetitionsAfter >= 0) text += plat::StrFormatC("RIPETIZIONI=%" PRId32 "\r\n", r.repetitionsAfter);
    }
    if (!r.owedLabels.empty() || !r.owedSupervisor.empty()) {
        text += "[STATLAB]\r\nETICHETTE=" + EscapeName(r.owedLabels) + "\r\n";
        text += "SUPERVISORE=" + EscapeName(r.owedSupervisor) + "\r\n";
    }
    return text;
}

// Section names and keys compare without regard to case. Lines before any section, or without '=',
// are ignored, and a repeated key overrides the earlier one. Number values are trimmed; escaped
// texts keep their surrounding spaces.
JobRecord ParseJobRecord(const std::string& text) {
    JobRecord r;
    std::string section;
    bool listSeen = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t eol = text.find('\n', at);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(at, eol - at);
        at = eol + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = Trimmed(line);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            section = Trimmed(t.substr(1, t.size() - 2));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = Trimmed(line.substr(0, eq));
        const std::string raw = line.substr(eq + 1);
        if (SameWord(section, "STATBAR")) {
            if (SameWord(key, "NOMELDA")) {
                r.listPath = Trimmed(raw);
                listSeen = true;
            } else if (SameWord(key, "IDBARRA")) {
                r.barId = NumberOr(Trimmed(raw), -1);
            } else if (SameWord(key, "NOMEBARRA")) {
                r.barName = UnescapeName(raw);
            } else if (SameWord(key, "PEZZIFATTI")) {
                r.piecesDone = NumberOr(Trimmed(raw), 0);
            } else if (SameWord(key, "RIPETIZIONI")) {
                r.repetitionsAfter = NumberOr(Trimmed(raw), -1);
            }
        } else if (SameWord(section, "STATLAB")) {
            if (SameWord(key, "ETICHETTE")) r.owedLabels = UnescapeName(raw);
            else if (SameWord(key, "SUPERVISORE")) r.owedSupervisor = UnescapeName(raw);
        }
    }
    // Progress depends only on NOMELDA having appeared: a STATBAR section holding IDBARRA without
    // NOMELDA parses as no progress.
    r.progress = listSeen;
    return r;
}

JobRecord ReadJobRecord() {
    // An empty path, a stale record or an unreadable file all give a default record, which has no
    // progress.
    if (g_barProgressPath[0] == '\0' || RecordIsStale()) return {};
    std::string bytes;
    if (!plat::IsRegularFile(g_barProgressPath) || !plat::ReadWholeFile(g_barProgressPath, bytes)) return {};
    return ParseJobRecord(bytes);
}

// Returns 0 when the record was written or nothing needed writing, 2 when there is no path or the
// old record could not be removed and is now marked stale, and 1 when the old record was removed
// after a failed write.
int KeepJobRecord(const JobRecord& r) {
    if (g_barProgressPath[0] == '\0') {
        SetFileFaultText(true, g_barProgressPath, ENOENT);
        return 2;
    }
    // Nothing to keep and no record: nothing is written (a run without labels and without
    // the progress leaves no file).
    if (r.Empty() && !RecordIsStale() && !plat::IsRegularFile(g_barProgressPath)) return 0;
    // New progress of a bar is its truth from here on, whatever the operator said about the old.
    if (r.progress) ForgetUnkept(r.barId, r.listPath);
    if (plat::WriteRecordAtomic(g_barProgressPath, JobRecordText(r))) {
        // The new record holds the present state, so an earlier stale mark on this path no longer
        // applies.
        StaleRecord().clear();
        return 0;
    }
    SetFileFaultText(true, g_barProgressPath, errno);
    // Only progress that has counted pieces is worth holding for the operator; a zero count is
    // dropped with the record.
    if (r.progress && r.piecesDone > 0) HoldUnkept(r.listPath, r.barId, r.piecesDone);
    // The record the write should have replaced tells another moment: a restart would resume
    // the bar after pieces never made, or name labels printed since. It goes (a removal needs
    // no free space).
    return DropRecord();
}

int WriteBarProgress(int32_t barId, const char* listPath, int32_t piecesDone, const char* barName) {
    // Reading first keeps the STATLAB labels already owed. The bar name is kept only for the same
    // list and bar when no new name is given. RIPETIZIONI is cleared because the new piece count
    // supersedes it.
    JobRecord r = ReadJobRecord();
    const std::string list = listPath != nullptr ? listPath : "";
    if (barName != nullptr) r.barName = barName;
    else if (!r.progress || r.listPath != list || r.barId != barId) r.barName.clear();
    r.progress = true;
    r.listPath = list;
    r.barId = barId;
    r.piecesDone = piecesDone;
    r.repetitionsAfter = -1;
    return KeepJobRecord(r);
}

// Example: the record holds RIPETIZIONI=2 for a bar that the list still counts as 3, so the list
// is set to 2; if the list already shows 2, only the record is cleared.
int SettleFinishedRepetition(BarList& list) {
    JobRecord r = ReadJobRecord();
    if (!r.progress || r.repetitionsAfter < 0 || r.listPath != list.ListPath()) return 0;
    int result = 0;
    for (int i = 0; i < list.BarCount(); ++i) {
        const BarRecord& bar = *list.Bar(i);
        if (bar.index != r.barId) continue;
        // The count before the repetition: the power cut came before the list's write.
        if (bar.repetitionsLeft == r.repetitionsAfter + 1)
            result = list.SetBarRepetitionsLeft(i, static_cast<uint16_t>(r.repetitionsAfter));
        break;
    }
    // When the list write fails, the record keeps RIPETIZIONI so a later load can retry.
    if (result != 0) return result;
    r.repetitionsAfter = -1;
    return KeepJobRecord(r) != 0 ? 1 : 0;
}

int SettleRepetitionOfOtherList(const char* openListPath) {
    const JobRecord r = ReadJobRecord();
    if (!r.progress || r.repetitionsAfter < 0 || r.listPath == (openListPath != nullptr ? openListPath : "")) return 0;
    // BarList's constructor runs LoadBarList, which calls SettleFinishedRepetition on the other
    // list.
    const BarList other(r.listPath.c_str()); // its reading settles the repetition
    if (!other.IsLoaded()) return 1;
    // Returns 1 when the other list could not be loaded or its repetition is still pending.
    return ReadJobRecord().repetitionsAfter >= 0 ? 1 : 0;
}

int ConfirmBarProgressRecord() {
    // A stale record counts as a failure (1); an empty path counts as nothing to confirm (0).
    if (g_barProgressPath[0] == '\0' || RecordIsStale()) return RecordIsStale() ? 1 : 0;
    std::string bytes;
    if (!plat::IsRegularFile(g_barProgressPath) || !plat::ReadWholeFile(g_barProgressPath, bytes)) return 0;
    // Rewritten with its own bytes, whatever keys it holds.
    if (plat::WriteRecordAtomic(g_barProgressPath, bytes)) return 0;
    SetFileFaultText(true, g_barProgressPath, errno);
    const JobRecord r = ParseJobRecord(bytes);
    // The progress is taken from the bytes that could not be rewritten, so the bar's count is
    // still offered after DropRecord removes or marks the file.
    if (r.progress && r.piecesDone > 0) HoldUnkept(r.listPath, r.barId, r.piecesDone);
    DropRecord();
    return 1;
}
