// Decisions of the bar selection and bar confirmation (see job_logic.h).
#include "app/job_logic.h"

#include "engine/piece_labels.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "machine/barlist.h"
#include "machine/number_entry.h"
#include "machine/settings_support.h"
#include "machine/ralla_tools.h"
#include "machine/utils.h"
#include "machine/file_routines.h"
#include "platform/file_stream.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace app {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && plat::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The time a time-log line ends with, as the CNC's time counter writes it: "s\"", "m'" or
// "m' s\"" (digits, at most nine each), after a blank or at the line's start (lineStart: the
// text given begins the line). -1 when the line ends otherwise.
constexpr std::size_t kTimeDigitsMost = 9;
int64_t TrailingTimeSeconds(std::string_view text, bool lineStart) {
    // Digits ending at end: their value and where they begin, or false.
    auto digitsBefore = [&text](std::size_t end, int64_t& value, std::size_t& begin) {
        begin = end;
        while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
        if (begin == end || end - begin > kTimeDigitsMost) return false;
        value = 0;
        for (std::size_t i = begin; i < end; ++i) value = value * 10 + (text[i] - '0');
        return true;
    };
    auto fieldStart = [&text, lineStart](std::size_t at) {
        return at > 0 ? text[at - 1] == ' ' : lineStart;
    };
    if (text.empty()) return -1;
    int64_t seconds = 0, minutes = 0;
    std::size_t at = text.size();
    if (text.back() == '"') {
        if (!digitsBefore(at - 1, seconds, at)) return -1;
        // "m' s\"": the minutes, an apostrophe and one blank before the seconds.
        if (at >= 2 && text[at - 1] == ' ' && text[at - 2] == '\'') {
            std::size_t begin = 0;
            if (digitsBefore(at - 2, minutes, begin) && fieldStart(begin)) return minutes * 60 + seconds;
            return -1;
        }
        return fieldStart(at) ? seconds : -1;
    }
    if (text.back() == '\'') {
        if (!digitsBefore(at - 1, minutes, at)) return -1;
        return fieldStart(at) ? minutes * 60 : -1;
    }
    return -1;
}

// The line a list's total is written on: it is no bar's time.
constexpr std::string_view kTotalLineHead = "Total Elapsed Time:";

} // namespace

// ---------------------------------------------------------------- bar selection

FindQuery PrepareFindText(const std::string& typed) {
    char text[kFindTextMax + 2] = {};
    std::snprintf(text, kFindTextMax + 1, "%s", typed.c_str());
    for (char* p = text; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    TrimTextField(text);
    FindQuery q;
    const std::size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '*') {
        text[n - 1] = '\0';
        q.contains = true;
    }
    TrimTextField(text);
    if (AllDigits(text)) StripLeadingZeros(text);
    q.text = text;
    return q;
}

std::vector<int> FindMatchingRows(const std::vector<std::string>& rowNames, const FindQuery& query) {
    std::vector<int> rows;
    for (std::size_t r = 0; r < rowNames.size(); ++r) {
        const std::string& name = rowNames[r];
        if (!StartsWithNoCase(name, query.text)) continue;
        const bool match = query.contains ? name.find(query.text) != std::string::npos
                                          : plat::EqualsNoCase(name, query.text);
        if (match) rows.push_back(static_cast<int>(r));
    }
    return rows;
}

const char* BarColour(const BarRecord& bar) { return BarColourText(bar); }

std::string BarToolsText(const BarRecord& bar, const RallaToolSet& tools, int positions) {
    if (positions > kRallaMaxPositions) positions = kRallaMaxPositions;
    std::string text;
    for (int i = 0; i < positions; ++i) {
        const char* name = tools.Tool(bar.requiredTools[i]).name;
        if (std::strcmp(name, "0") == 0) break;
        if (!text.empty()) text += ';';
        text += name;
    }
    return text.empty() ? std::string("-") : text;
}

std::string LoadingListPath(const std::string& configuredFolder, const std::string& programDir,
                            const std::string& listName) {
    std::string folder = configuredFolder.empty() ? programDir + "CONF\\" : configuredFolder;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + listName + ".NV1";
}

int WriteLoadingList(const BarList& list, const std::string& path, int enable) {
    if (enable == 0) return kLoadingDisabled;
    const int count = list.selectedCount < list.BarCount() ? list.selectedCount : list.BarCount();
    if (count <= 0) return kLoadingNoBars;
    std::string text;
    const BarRecord* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const BarRecord& bar = *list.Bar(i);
        if (previous != nullptr &&
            (!plat::EqualsNoCase(bar.series, previous->series) || !plat::EqualsNoCase(bar.code, previous->code) ||
             !plat::EqualsNoCase(BarColour(bar), BarColour(*previous)))) {
            // A magazine holds one profile: no loading list at all, not even an older one.
            const std::string existing = plat::FindExisting(path);
            if (!existing.empty()) std::remove(existing.c_str());
            return kLoadingDifferentProfiles;
        }
        const std::string line = plat::StrFormatC("%s;%g;%d\r\n", bar.code, bar.length / 1000.0, 1);
        for (int r = 0; r < bar.repetitionsLeft; ++r) text += line;
        previous = &bar;
    }
    return plat::WriteFileAtomic(path, text) ? kLoadingWritten : kLoadingCannotCreate;
}

// ---------------------------------------------------------------- bar confirmation

std::vector<std::string> StepBoxEntries(int stepRip, const std::string& allText) {
    // Each text goes in at the top: the step itself, then "1", then the "all" text.
    std::vector<std::string> lines;
    lines.insert(lines.begin(), stepRip == 0 ? allText : std::to_string(stepRip));
    if (stepRip != 1) lines.insert(lines.begin(), "1");
    if (stepRip != 0) lines.insert(lines.begin(), allText);
    return lines;
}

std::string CheckStepText(const std::string& text, const std::string& allText, int* step) {
    if (text == allText) {
        *step = 0;
        return std::string();
    }
    // Repetitions are 16-bit counts: a larger step would not run more.
    double v = 0.0;
    const WholeEntry result = CheckNumberEntry(text, NumberKind::Whole, 1, kMaxRepetitions, nullptr, &v);
    if (result == WholeEntry::Ok) {
        *step = static_cast<int>(v);
        return std::string();
    }
    // "<ERR_PAR> <S_PASSO_RIP>", then why and the range the step takes.
    return NumberEntryRefusal(result, (std::string(MsgError("ERR_PAR")) + " " + MsgString("S_PASSO_RIP")).c_str(), 1,
                              kMaxRepetitions, nullptr);
}

bool ParseStepText(const std::string& text, const std::string& allText, int* step) {
    return CheckStepText(text, allText, step).empty();
}

int RepetitionsToRun(int step, int repetitionsLeft) {
    if (repetitionsLeft < 0) repetitionsLeft = 0;
    return step <= 0 || step > repetitionsLeft ? repetitionsLeft : step;
}

bool ParseRepetitionsText(const std::string& text, uint16_t* count) {
    // The grammar of the repetitions box itself, so the box and this reading never differ.
    double v = 0.0;
    if (CheckNumberEntry(text, NumberKind::Whole, 0, kMaxRepetitions, nullptr, &v) != WholeEntry::Ok) return false;
    *count = static_cast<uint16_t>(v);
    return true;
}

BarIdentity IdentityOf(const BarRecord& bar) {
    return BarIdentity{bar.series, bar.code, BarColour(bar), bar.length};
}

bool SameBar(const BarIdentity& a, const BarIdentity& b) {
    return plat::EqualsNoCase(a.series, b.series) && plat::EqualsNoCase(a.code, b.code) &&
           plat::EqualsNoCase(a.colour, b.colour) && a.length == b.length;
}

bool AutoNextBar(const AutoNextInputs& in, const BarIdentity& shown, const BarIdentity& remembered) {
    if (in.result != 1 || (in.flags & 1) != 0 || in.typeExec == 0 || in.tipoCaric != 1 || in.stepRip != 0)
        return false;
    return in.typeExec == 2 || SameBar(shown, remembered);
}

void NextBarLengths(int variant, int repetitionsLeft, int32_t thisLength, int32_t nextLength, int32_t* first,
                    int32_t* second) {
    *first = 0;
    *second = 0;
    if (variant != 1) return;
    if (repetitionsLeft == 1) {
        *first = nextLength;
    } else {
        *first = thisLength;
        *second = nextLength;
    }
}

int32_t DrawIsoCode(int connected, int32_t previous, const std::function<int()>& draw) {
    if (connected == 0) return 9999;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int32_t v = static_cast<int32_t>(static_cast<unsigned>(draw()) & 0x7FFFu);
        if (v != 0 && v != previous) return v;
    }
    // A generator stuck on one value: the next code after the previous one.
    return previous >= 1 && previous < 32767 ? previous + 1 : 1;
}

std::string ToolCellText(const char* name, int32_t kind) {
    if (kind == 2) return plat::StrFormatC("{%s}", name);
    if (kind == 1) return plat::StrFormatC("(%s)", name);
    return name;
}

std::string CutTypeText(const BarRecord& bar, int variant) {
    if (bar.pieceCount <= 0) return "     ";
    // The bar's cut type: 1 internal, any other value external; the value is also its number.
    const bool internal = bar.TIPO_TAGLIO == 1;
    if (variant == 1) return internal ? "INT" : "EXT";
    return plat::StrFormatC("%s-%d", internal ? "INT" : "EXT", static_cast<int>(bar.TIPO_TAGLIO));
}

// ---------------------------------------------------------------- time log

int64_t TimeLogLineSeconds(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.substr(0, kTotalLineHead.size()) == kTotalLineHead) return 0;
    const int64_t seconds = TrailingTimeSeconds(line, true);
    return seconds > 0 ? seconds : 0;
}

std::string ElapsedText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const int64_t m = seconds / 60;
    const int64_t s = seconds % 60;
    if (m < 1) return plat::StrFormatC("%d\"", static_cast<int>(s));
    if (s < 1) return plat::StrFormatC("%lld'", static_cast<long long>(m));
    return plat::StrFormatC("%lld' %d\"", static_cast<long long>(m), static_cast<int>(s));
}

void TimeLogTotaliser::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            EndLine();
            continue;
        }
        // Only the line's start (is it a total?) and its end (its time) are kept.
        if (head_.size() < kTotalLineHead.size()) head_ += c;
        tail_ += c;
        if (tail_.size() > kTailKept) {
            tail_.erase(0, 1);
            tailIsLine_ = false;
        }
    }
}

void TimeLogTotaliser::EndLine() {
    std::string_view tail = tail_;
    if (!tail.empty() && tail.back() == '\r') tail.remove_suffix(1);
    if (head_ == kTotalLineHead) {
        totalLast_ = true;
    } else if (const int64_t seconds = TrailingTimeSeconds(tail, tailIsLine_); seconds >= 0) {
        total_ += seconds;
        totalLast_ = false;
    }
    head_.clear();
    tail_.clear();
    tailIsLine_ = true;
}

int64_t TimeLogTotaliser::TotalSeconds() {
    EndLine(); // a last line without its line end counts as well
    return total_;
}

bool TimeLogTotaliser::EndsWithTotal() {
    EndLine();
    return totalLast_;
}

std::string TimeLogTotalText(bool fresh, double listMinutes, std::string_view contents) {
    if (fresh) {
        if (listMinutes == 0.0) return "0";
        return ElapsedText(plat::TruncToInt32(listMinutes * 60.0));
    }
    TimeLogTotaliser total;
    total.Feed(contents);
    return ElapsedText(total.TotalSeconds());
}

namespace {
// The log's lines summed as it streams in: a long-lived log has no size the total stops at.
// false (g_errorText names the log) when it exists and cannot be read; a missing one sums 0.
bool SumTimeLog(const std::string& path, TimeLogTotaliser& sum, bool* exists) {
    errno = 0;
    const bool read = plat::ReadFileChunks(path, [&sum](std::string_view bytes) {
        sum.Feed(bytes);
        return true;
    });
    if (exists != nullptr) *exists = read || errno != ENOENT;
    if (read || errno == ENOENT) return true;
    SetFileFaultText(false, path.c_str(), errno);
    return false;
}

TimeLogTotalResult AppendTotalText(const std::string& path, const std::string& total) {
    FILE* f = plat::OpenFile(path, "ab");
    if (f == nullptr) return TimeLogTotalResult::NotOpened;
    const std::string text = std::string(60, '=') + "\r\n" + "\r\nTotal Elapsed Time: " + total + "\r\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && written ? TimeLogTotalResult::Written : TimeLogTotalResult::NotOpened;
}
} // namespace

TimeLogTotalResult AppendTimeLogTotal(const std::string& path, bool fresh, double listMinutes) {
    std::string total = TimeLogTotalText(fresh, listMinutes, {});
    if (!fresh) {
        // A log that cannot be read gets no total (it would be wrong).
        TimeLogTotaliser sum;
        if (!SumTimeLog(path, sum, nullptr)) return TimeLogTotalResult::NotRead;
        total = ElapsedText(sum.TotalSeconds());
    }
    return AppendTotalText(path, total);
}

TimeLogTotalResult AppendOwedTimeLogTotal(const std::string& path) {
    TimeLogTotaliser sum;
    bool exists = false;
    if (!SumTimeLog(path, sum, &exists)) return TimeLogTotalResult::NotRead;
    if (!exists || sum.EndsWithTotal()) return TimeLogTotalResult::NothingOwed;
    return AppendTotalText(path, ElapsedText(sum.TotalSeconds()));
}

} // namespace app
