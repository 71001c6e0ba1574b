// Event-log lines, the alarm history and the text routines of the operator-text map.
#include "machine/event_log.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/ini_routines.h"
#include "platform/paths.h"
#include "platform/text.h"

// Off gives an empty name, monthly gives dir plus year, hyphen and two-digit month, and any other
// mode gives the daily name of year, month and day run together (month 3, day 7 end in
// "0307.LGC"). A null dir counts as empty, and dir is prefixed as given, so it must end in its own
// separator.
std::string EventLogFileName(const char* dir, int mode, const plat::LocalTime& date) {
    if (mode == kEventLogOff) return std::string();
    const char* d = dir != nullptr ? dir : "";
    if (mode == kEventLogMonthly) return plat::StrFormatC("%s%d-%02d.LGC", d, date.year, date.month);
    return plat::StrFormatC("%s%d%02d%02d.LGC", d, date.year, date.month, date.day);
}

// out is reset first, so on failure the date stays zeroed and the three time fields become -1, a
// value no real time has.
bool LocalTimeOf(std::time_t t, plat::LocalTime& out) {
    std::tm tm{};
    out = plat::LocalTime{};
    if (localtime_r(&t, &tm) == nullptr) {
        out.hour = out.minute = out.second = -1;
        return false;
    }
    out = plat::LocalTimeFromTm(tm);
    return true;
}

// These return -1 when local conversion fails; a valid field is never negative, so callers can
// test for it.
int HourOfTime(int64_t t) {
    plat::LocalTime lt;
    return LocalTimeOf(static_cast<std::time_t>(t), lt) ? lt.hour : -1;
}
int MinuteOfTime(int64_t t) {
    plat::LocalTime lt;
    return LocalTimeOf(static_cast<std::time_t>(t), lt) ? lt.minute : -1;
}
int SecondOfTime(int64_t t) {
    plat::LocalTime lt;
    return LocalTimeOf(static_cast<std::time_t>(t), lt) ? lt.second : -1;
}

std::string FormatEventLine(const plat::LocalTime& when, const char* fmt, ...) {
    char line[kEventLineMax + 1];
    // The prefix is "dd/mm/yyyy;hh:mm:ss;", and the caller's text follows in the space left of
    // kEventLineMax characters.
    int n = plat::FormatC(line, sizeof line, "%02d/%02d/%d;%02d:%02d:%02d;", when.day, when.month, when.year,
                          when.hour, when.minute, when.second);
    if (n < 0) n = 0;
    // The caller's text is formatted only when the prefix left room, and it gets exactly the
    // remaining bytes.
    if (static_cast<std::size_t>(n) < sizeof line) {
        va_list ap;
        va_start(ap, fmt);
        plat::VFormatC(line + n, sizeof line - static_cast<std::size_t>(n), fmt, ap);
        va_end(ap);
    }
    std::string s(line);
    // A record longer than the line keeps its beginning and its line end.
    if (s.empty() || s.back() != '\n') {
        // A line that filled the buffer (kEventLineMax characters, no newline) is cut to
        // kEventLineMax-1 so that the added '\n' keeps it at kEventLineMax.
        if (s.size() >= kEventLineMax) s.resize(kEventLineMax - 1);
        s += '\n';
    }
    return s;
}

// Skips non-digits from pos, reads one run of up to 23 digits and leaves pos after it; "ab12;3"
// from 0 gives 12 with pos at 4. Signs are not read ("-5" gives 5), a longer run continues as the
// next number, and values above INT_MAX come back as INT_MAX. Null or no digit left gives -1.
int ReadNextNumber(const char* text, std::size_t& pos) {
    if (text == nullptr) return -1;
    while (text[pos] != '\0' && !std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    if (text[pos] == '\0') return -1;
    char digits[24];
    std::size_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(text[pos])) && n < 23) digits[n++] = text[pos++];
    digits[n] = '\0';
    const long long v = std::strtoll(digits, nullptr, 10);
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

namespace {
// Replaces the part before the first point by the wildcard character.
int MakeWildcard(char* key, char wildcard, bool numberOnly) {
    if (key == nullptr) return 0;
    const std::size_t len = std::strlen(key);
    const char* dot = std::strchr(key, '.');
    // Keys without a point or longer than 19 characters are left as they are, with 0 returned.
    if (dot == nullptr || len > 19) return 0;
    // In number mode the part before the point must be digits, not empty and not all zeros:
    // "12.TXT" becomes "%.TXT", while "00.TXT" and "A1.TXT" stay.
    if (numberOnly) {
        if (dot == key) return 0;
        bool nonZero = false;
        for (const char* p = key; p < dot; ++p) {
            if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
            if (*p != '0') nonZero = true;
        }
        if (!nonZero) return 0;
    }
    // The point part is at most 19 characters, so with the wildcard and the terminator it fits 21
    // bytes.
    char out[21];
    std::snprintf(out, sizeof out, "%c%s", wildcard, dot);
    std::memcpy(key, out, std::strlen(out) + 1);
    return 1;
}
} // namespace

// Number keys get '%' and only with a non-zero numeric prefix; name keys get '*' whatever precedes
// the point.
int MakeNumberWildcard(char* key) { return MakeWildcard(key, '%', true); }
int MakeNameWildcard(char* key) { return MakeWildcard(key, '*', false); }

// Stamps the entry with the current local time; when conversion fails the date keeps Entry's
// defaults and the time fields are -1.
void AlarmHistory::Append(int32_t number) {
    Entry e;
    e.number = number;
    plat::LocalTime now{};
    if (LocalTimeOf(plat::CurrentClock().Time(), now)) {
        e.day = now.day;
        e.month = now.month;
        e.year = now.year;
        e.hour = now.hour;
        e.minute = now.minute;
        e.second = now.second;
    } else {
        e.hour = e.minute = e.second = -1;
    }
    Append(e);
}

// A ring of kCapacity entries: until full, each entry goes after the last one; once full, it
// overwrites the oldest at m_head and moves m_head on. With a capacity of 3, a fourth entry
// replaces slot 0 and m_head becomes 1.
void AlarmHistory::Append(const Entry& entry) {
    if (m_count < kCapacity) {
        m_entries[(m_head + m_count) % kCapacity] = entry;
        ++m_count;
    } else {
        m_entries[m_head] = entry;
        m_head = (m_head + 1) % kCapacity;
    }
}

std::string CncMessageText(const char* messageFile, const char* section, int number) {
    char key[16];
    std::snprintf(key, sizeof key, "%d", number);
    return ReadIniString(section, key, "?????", 199, messageFile);
}

bool AlarmHistory::Save(const char* path, const char* messageFile) const {
    if (path == nullptr || *path == '\0') return false;
    // The file holds a history this ring never read: writing the ring would replace it.
    if (m_loadError != 0) {
        // errno carries the load failure's reason to the caller.
        errno = m_loadError;
        return false;
    }
    std::string text;
    for (int i = 0; i < m_count; ++i) {
        const Entry& e = At(i);
        const std::string alarmText = CncMessageText(messageFile, "ALARM", e.number);
        // Each line is number, quoted alarm text, d/m/y and hh:mm:ss, ended by CRLF; ParseLine
        // reads the same layout back.
        text += plat::StrFormatC("%d  \"%s\"   %d/%d/%d   %02d:%02d:%02d\r\n", static_cast<int>(e.number),
                                 alarmText.c_str(), static_cast<int>(e.day), static_cast<int>(e.month),
                                 static_cast<int>(e.year), static_cast<int>(e.hour), static_cast<int>(e.minute),
                                 static_cast<int>(e.second));
    }
    return plat::WriteFileAtomic(path, text);
}

bool AlarmHistory::ParseLine(const char* line, Entry& out) {
    std::size_t pos = 0;
    const int number = ReadNextNumber(line, pos);
    if (number < 0) return false;
    // The quoted text is skipped whole, so digits inside an alarm text are not taken for the date.
    const char* open = std::strchr(line + pos, '"');
    if (open == nullptr) return false;
    const char* close = std::strchr(open + 1, '"');
    if (close == nullptr) return false;
    pos = static_cast<std::size_t>(close + 1 - line);
    int v[6];
    for (int& x : v) {
        x = ReadNextNumber(line, pos);
        if (x < 0) return false;
    }
    out.number = number;
    out.day = v[0];
    out.month = v[1];
    out.year = v[2];
    out.hour = v[3];
    out.minute = v[4];
    out.second = v[5];
    return true;
}

int AlarmHistory::Load(const char* path) {
    Clear();
    m_loadError = 0;
    // A file that does not open is left alone: it may hold the only copy of the history.
    errno = 0;
    // A missing file (ENOENT) is simply an empty history; any other open failure sets m_loadError,
    // which makes Save refuse, and a zero errno is reported as EIO.
    FILE* f = (path != nullptr && *path != '\0') ? plat::OpenFile(path, "rb") : nullptr;
    if (f == nullptr) {
        if (path != nullptr && *path != '\0' && errno != ENOENT) m_loadError = errno != 0 ? errno : EIO;
        return 0;
    }
    // fgets splits lines longer than 248 characters, and each piece is parsed on its own; lines
    // that do not parse are skipped.
    char line[249];
    // Reading stops at kCapacity entries, so only the file's first kCapacity valid lines are kept.
    while (m_count < kCapacity && std::fgets(line, sizeof line, f) != nullptr) {
        Entry e;
        if (ParseLine(line, e)) Append(e);
    }
    if (std::ferror(f) != 0) m_loadError = errno != 0 ? errno : EIO; // a read that failed part way
    std::fclose(f);
    return m_count;
}
