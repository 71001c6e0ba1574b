// Records of the on-line CNC state: the event log, the alarm history, the piece file and the
// operator-text map.
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "machine/cnc_state.h"
#include "machine/file_routines.h"
#include "machine/ini_routines.h"
#include "machine/path_table.h"
#include "machine/settings.h"
#include "machine/utils.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/serial_tty.h"
#include "platform/text.h"

namespace {

// Writes the on-line CNC state's records. Each event becomes one timestamped line built by
// FormatEventLine, and WriteEvent both appends it with CR LF to the event-log file (when a path is
// set) and sends it, as built, to the supervisor serial port. The Log methods choose each line's
// tag and fields, and LogEndPiece also appends to a separate piece file, switching that file off
// when a write fails. Operator texts are first translated by MapOperatorText: it looks the trimmed
// text up in a parameter file, falls back to a wildcard key, and picks the first parenthesised
// group whose R-variable conditions all hold. The alarm history is loaded and saved through the
// alarm-log path slot.
plat::LocalTime TimeFields(std::time_t t) {
    plat::LocalTime lt{};
    LocalTimeOf(t, lt);
    return lt;
}
// Gives the broken-down local time of the platform clock's current time, for records stamped when
// they are written; records that carry their own time use TimeFields instead.
plat::LocalTime NowFields() { return TimeFields(plat::CurrentClock().Time()); }
// Lengths arrive in thousandths of a millimetre, so 12345 gives 12.345, which the formats print
// with %g.
double Millimetres(int32_t thousandths) { return static_cast<double>(thousandths) / 1000.0; }
// Turns a null string into an empty one, so the printf-style formats never receive a null pointer
// for %s.
const char* Text(const char* s) { return s != nullptr ? s : ""; }

// Sends nothing, and reports nothing, when there are no settings, no supervisor port, or the port
// is closed.
void SendToSupervisor(const std::string& line) {
    if (g_pSettings == nullptr) return;
    plat::SerialPort* port = g_pSettings->GetSupervisorPort();
    if (port != nullptr && port->IsOpen()) port->Write(line.data(), line.size());
}


} // namespace

// The file gets the line with CR LF, the supervisor link the line as built (LF).
void CStatoCncOn::WriteEvent(const char* line) {
    // Both outputs are skipped while the log mode is off; with the mode on but no path set, only
    // the supervisor gets the line.
    if (!EventLogOn()) return;
    const std::string text(line);
    if (m_eventLogPath[0] != '\0') AppendToFile(m_eventLogPath, plat::WithCrLf(text));
    SendToSupervisor(text);
}

void CStatoCncOn::LogLogon(int flag, const char* machineName) {
    // A non-zero flag records a logon and zero records a shutdown; a null machine name is written
    // as empty.
    WriteEvent(FormatEventLine(NowFields(), flag != 0 ? "LOGON;%s\n" : "SHUTDOWN;%s\n", Text(machineName)).c_str());
}

void CStatoCncOn::LogAlarm(int number) {
    if (!EventLogOn()) return;
    // Numbers of 1 or more are alarms coming on, with their text looked up under ALARM in the
    // message file; 0 and negative numbers record that alarms went off.
    if (number >= 1) {
        const std::string alarmText = CncMessageText(m_msgFilePath, "ALARM", number);
        WriteEvent(FormatEventLine(NowFields(), "ALARM-ON;%d;%s\n", number, alarmText.c_str()).c_str());
    } else {
        WriteEvent(FormatEventLine(NowFields(), "ALARM-OFF\n").c_str());
    }
}

void CStatoCncOn::LogAutomatic(int flag) {
    WriteEvent(FormatEventLine(NowFields(), flag != 0 ? "AUTOM-ON\n" : "AUTOM-OFF\n").c_str());
}

void CStatoCncOn::LogCycle(int flag) {
    WriteEvent(FormatEventLine(NowFields(), flag != 0 ? "CYCLE-ON\n" : "CYCLE-OFF\n").c_str());
}

void CStatoCncOn::LogJob(const char* listPath, int32_t firstCount, int32_t secondCount) {
    // A null path ends the current job: if a name is remembered, JOB-OFF is written and the name
    // cleared, so a second null call writes nothing.
    if (listPath != nullptr) {
        // The job name: the file name without directory and extension.
        std::string name(listPath);
        const std::size_t slash = name.find_last_of("\\/");
        if (slash != std::string::npos) name.erase(0, slash + 1);
        const std::size_t dot = name.rfind('.');
        // Only the last dot is cut, after the directory has been removed: C:\lists\bar.a.lst gives
        // bar.a.
        if (dot != std::string::npos) name.erase(dot);
        CopyField(m_jobName, sizeof m_jobName, name.c_str());
        // The first count picks the record: 1 or more begins a job with both counts, a negative
        // count marks the job on, and zero ends it. The name is stored even while the log is off,
        // so a later null call can still clear it.
        if (firstCount >= 1)
            WriteEvent(FormatEventLine(NowFields(), "JOB-BEGIN;%s;%" PRId32 ";%" PRId32 "\n", m_jobName, firstCount,
                                       secondCount)
                           .c_str());
        else if (firstCount < 0)
            WriteEvent(FormatEventLine(NowFields(), "JOB-ON;%s\n", m_jobName).c_str());
        else
            WriteEvent(FormatEventLine(NowFields(), "JOB-END;%s\n", m_jobName).c_str());
        return;
    }
    if (m_jobName[0] != '\0') {
        WriteEvent(FormatEventLine(NowFields(), "JOB-OFF;%s\n", m_jobName).c_str());
        m_jobName[0] = '\0';
    }
}

void CStatoCncOn::LogOperator(std::time_t time, const char* text) {
    if (!EventLogOn()) return;
    // The text is copied into a local buffer because MapOperatorText trims its input in place; the
    // copy is bounded by the buffer size.
    char state[260];
    CopyField(state, sizeof state, text);
    char result[200] = "";
    MapOperatorText(state, result);
    // An empty result means either no mapping or the same text as last mapped, so a repeated
    // operator text is written once.
    if (result[0] != '\0') WriteEvent(FormatEventLine(TimeFields(time), "OPER-ON;%s\n", result).c_str());
}

void CStatoCncOn::LogPiece(std::time_t time, const char* listText, const char* t2, const char* t3, int32_t length,
                           int k1, int k2, const char* t4) {
    WriteEvent(FormatEventLine(TimeFields(time), "PIECE;%s;%s;%s;%g;%d;%d;%s\n", Text(listText), Text(t2), Text(t3),
                               Millimetres(length), k1, k2, Text(t4))
                   .c_str());
}

void CStatoCncOn::LogMulti(std::time_t time, const char* t1, const char* t2, int32_t length) {
    WriteEvent(FormatEventLine(TimeFields(time), "MULTI;%s;%s;%g\n", Text(t1), Text(t2), Millimetres(length)).c_str());
}

// Returns 1 only when this call switched the piece file off after a failed append. In every other
// case it returns 0, including when the event log is off or its file does not open; then the piece
// file is not written either.
int CStatoCncOn::LogEndPiece(const char* listText, const char* pieceText, int32_t length) {
    // The record exists only when the event-log file opens (so nothing with the log off).
    if (!EventLogOn() || m_eventLogPath[0] == '\0') return 0;
    // The file is opened here instead of going through WriteEvent, so a file that cannot be opened
    // also stops the supervisor line and the piece record.
    FILE* f = plat::OpenFile(m_eventLogPath, "ab");
    if (f == nullptr) return 0;
    const std::string line = FormatEventLine(NowFields(), "OPER-ON;END-PIECE;%s;%s;%g\n", Text(listText),
                                             Text(pieceText), Millimetres(length));
    const std::string fileLine = plat::WithCrLf(line);
    std::fwrite(fileLine.data(), 1, fileLine.size(), f);
    std::fclose(f);
    SendToSupervisor(line);

    // The piece file: its line is appended in place, so the file is never moved away and no
    // earlier line can be lost. A file that cannot be written switches the piece file off.
    if (m_pieceFileOn == 0) return 0;
    const std::string piece =
        FormatEventLine(NowFields(), "PIECE;%s;%s\n", Text(listText), Text(pieceText));
    if (!AppendToFile(m_pieceFilePath, plat::WithCrLf(piece))) {
        m_pieceFileOn = 0;
        return 1;
    }
    return 0;
}

void CStatoCncOn::LoadAlarmHistory() {
    // Does nothing when the history object was not created, which happens when ALARM_LOG is 0 in
    // the configuration.
    if (m_history) m_history->Load(PathSlot(PathTable::kAlarmLog));
}

void CStatoCncOn::SaveHistory() {
    // Passes the message-file path along with the alarm-log slot; without a history object nothing
    // is saved.
    if (m_history) m_history->Save(PathSlot(PathTable::kAlarmLog), m_msgFilePath);
}

// ---------------------------------------------------------------- operator-text map

namespace {

// Removes spaces (not tabs) from both ends of a null-terminated string in place, so "  A B "
// becomes "A B". The memmove moves n - i + 1 bytes so that the terminator moves too.
void TrimInPlace(char* s) {
    std::size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ') s[--n] = '\0';
    std::size_t i = 0;
    while (s[i] == ' ') ++i;
    if (i > 0) std::memmove(s, s + i, n - i + 1);
}

// Returns a trimmed copy instead of trimming in place; a string made only of spaces gives an empty
// string.
std::string Trimmed(const std::string& s) {
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    const std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

} // namespace

// Returns 1 when a condition of the form R<number>=<value> matches the current R variable, so "R12
// = 1.5" reads R12 and compares it with 1.5. The first character is skipped whatever it is, and a
// number or value that does not parse gives 0.
int CStatoCncOn::TestRCondition(const char* condition) {
    if (condition == nullptr) return 0;
    const char* eq = std::strchr(condition, '=');
    // No "=", or an "=" first: no variable to compare, so the condition does not hold.
    if (eq == nullptr || eq == condition) return 0;
    // One letter (R), the variable number, "=", the value.
    int32_t number = 0;
    if (!plat::ParseInt32(Trimmed(std::string(condition + 1, eq)), number)) return 0;
    double value = 0.0;
    if (!plat::ParseDouble(Trimmed(std::string(eq + 1)), value)) return 0;
    // Both sides are compared as float. A failed read gives 0, so a condition such as R5=0 holds
    // when R5 cannot be read.
    return ReadRVar(number) == static_cast<float>(value) ? 1 : 0;
}

// Writes into result (at most 200 bytes) the tag for an operator text, or leaves it empty. A value
// "TAG:X" gives X. A value "(TAG:A VAR:R1=1)(TAG:B)" gives A when R1 is 1, otherwise B.
void CStatoCncOn::MapOperatorText(char* text, char* result) {
    result[0] = '\0';
    if (text == nullptr) return;
    TrimInPlace(text);
    // The text last mapped is remembered, and it is stored only after a successful mapping at the
    // end, so the same text again yields an empty result.
    if (std::strcmp(text, m_lastMappedText) == 0) return;

    const std::string file = ProgramFilePath("CONF\\MSVtag.par");
    std::string value = ReadIniString("BRELON", text, "", 255, file.c_str());
    bool wildcard = false;
    if (value.empty()) {
        char key[260];
        CopyField(key, sizeof key, text);
        // When the exact text has no entry, the wildcard helpers rewrite the key; if both report
        // 0, there is nothing else to try.
        if (MakeNumberWildcard(key) == 0 && MakeNameWildcard(key) == 0) return;
        wildcard = true;
        value = ReadIniString("BRELON", key, "", 255, file.c_str());
    }
    // The value is upper-cased so the TAG: and VAR: markers match in any case; the tag that
    // results is therefore upper case as well.
    value = plat::ToUpperAscii(value);

    std::string tag;
    if (value.find('(') == std::string::npos) {
        const std::size_t t = value.find("TAG:");
        if (t == std::string::npos) return;
        // Everything after the first TAG: becomes the tag, including any text that follows it.
        tag = value.substr(t + 4);
    } else {
        std::size_t pos = 0;
        bool found = false;
        // Groups are tried left to right and the first whose conditions all hold wins. Running out
        // of groups, an unclosed group, or a group without TAG: ends the mapping with no result.
        while (!found) {
            const std::size_t open = value.find('(', pos);
            if (open == std::string::npos) return;
            const std::size_t close = value.find(')', open + 1);
            if (close == std::string::npos) return;
            const std::string group = value.substr(open + 1, close - open - 1);
            pos = close + 1;
            const std::size_t t = group.find("TAG:");
            if (t == std::string::npos) return;
            std::string groupTag = group.substr(t + 4);
            bool holds = true;
            const std::size_t v = groupTag.find("VAR:");
            if (v != std::string::npos) {
                std::string conditions = groupTag.substr(v + 4);
                groupTag.erase(v);
                std::size_t start = 0;
                // Conditions are separated by ';' and tested until one fails; the test start <=
                // size lets a trailing empty piece be visited.
                while (holds && start <= conditions.size()) {
                    std::size_t end = conditions.find(';', start);
                    if (end == std::string::npos) end = conditions.size();
                    const std::string c = Trimmed(conditions.substr(start, end - start));
                    // An empty condition (a trailing ";") holds.
                    if (!c.empty() && TestRCondition(c.c_str()) == 0) holds = false;
                    start = end + 1;
                }
            }
            if (holds) {
                tag = groupTag;
                found = true;
            }
        }
    }

    tag = Trimmed(tag);
    // One trailing ';' is dropped, so "A;" becomes "A".
    if (!tag.empty() && tag.back() == ';') tag.pop_back();
    if (wildcard) {
        tag += ';';
        // A tag found through a wildcard key carries the original text after a ';', as in
        // "A;text", so the record keeps the concrete value.
        tag += text;
    }
    CopyField(result, 200, tag.c_str());
    CopyField(m_lastMappedText, sizeof m_lastMappedText, text);
}
