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

// When prefix is longer than text, the size check stops substr from being called.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && plat::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// An empty text counts as not all digits, so an empty query keeps its form.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The integer of a time-log field: blanks skipped, then digits up to the first other character.
int ReadFieldNumber(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    int v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Breaking here keeps v * 10 within int.
        if (v > 100000000) break; // three characters hold at most three digits
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// The three characters before position pos of the line (fewer at the line's start).
std::string_view ThreeBefore(std::string_view line, std::size_t pos) {
    // The view runs to the end of the line, not just three characters. Reading still stops at the
    // mark at pos, since the mark is not a digit.
    const std::size_t start = pos >= 3 ? pos - 3 : 0;
    return line.substr(start);
}

} // namespace

// ---------------------------------------------------------------- bar selection

FindQuery PrepareFindText(const std::string& typed) {
    // The typed text is cut to kFindTextMax characters. The buffer's extra bytes keep it
    // terminated.
    char text[kFindTextMax + 2] = {};
    std::snprintf(text, kFindTextMax + 1, "%s", typed.c_str());
    for (char* p = text; *p != '\0'; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    TrimTextField(text);
    FindQuery q;
    const std::size_t n = std::strlen(text);
    // A trailing '*' asks for a contains match. The second trim removes blanks that stood before
    // the star: "  007* " becomes "007" with contains set, and then, being all digits, goes to
    // StripLeadingZeros.
    if (n > 0 && text[n - 1] == '*') {
        text[n - 1] = '\0';
        q.contains = true;
    }
    TrimTextField(text);
    if (AllDigits(text)) StripLeadingZeros(text);
    q.text = text;
    return q;
}

// Every returned row begins with the query text, ignoring case. Without '*' the whole name must
// equal it. With '*' the name must also contain the upper-cased query exactly as written.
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

// The tool names are listed in position order, joined by ';'. The list stops at the first tool
// named "0", and "-" stands for no tools. The number of positions is capped so requiredTools is
// never indexed past kRallaMaxPositions.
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
    // An empty configured folder means the CONF folder under the program directory. A separator is
    // added only when missing, so a folder "LOAD" and list "A" give "LOAD\A.NV1".
    std::string folder = configuredFolder.empty() ? programDir + "CONF\\" : configuredFolder;
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + listName + ".NV1";
}

// Only the selected bars at the head of the list are written, at most the list's size. Each bar
// adds one line per repetition left, with the length divided by 1000 and printed with %g (6500
// gives "6.5"). A bar with no repetitions left adds nothing.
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
            // Any older file is removed before returning, so a loading list cannot be left over
            // for a profile mix it does not describe.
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
    // The three inserts build the list bottom-up. Step 3 gives all, "1", "3". Step 1 gives all,
    // "1". Step 0 gives "1", all.
    lines.insert(lines.begin(), stepRip == 0 ? allText : std::to_string(stepRip));
    if (stepRip != 1) lines.insert(lines.begin(), "1");
    if (stepRip != 0) lines.insert(lines.begin(), allText);
    return lines;
}

// An empty return means step was set. Otherwise step is untouched and the text is the refusal to
// show. The step must be a whole number from 1 to kMaxRepetitions.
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

// A step of 0 (all) or a step above what is left runs everything left. For example, step 5 with 3
// left runs 3, and step 2 with 3 left runs 2.
int RepetitionsToRun(int step, int repetitionsLeft) {
    if (repetitionsLeft < 0) repetitionsLeft = 0;
    return step <= 0 || step > repetitionsLeft ? repetitionsLeft : step;
}

bool ParseRepetitionsText(const std::string& text, uint16_t* count) {
    // The grammar of the repetitions box itself, so the box and this reading never differ.
    double v = 0.0;
    // Zero is accepted here, unlike for the step.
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

// Every gate must hold: a result of 1, bit 0 of flags clear, a non-zero exec type, load type 1 and
// the step set to all. Exec type 2 then continues on its own. Any other type continues only while
// the bar shown equals the one remembered.
bool AutoNextBar(const AutoNextInputs& in, const BarIdentity& shown, const BarIdentity& remembered) {
    if (in.result != 1 || (in.flags & 1) != 0 || in.typeExec == 0 || in.tipoCaric != 1 || in.stepRip != 0)
        return false;
    return in.typeExec == 2 || SameBar(shown, remembered);
}

void NextBarLengths(int variant, int repetitionsLeft, int32_t thisLength, int32_t nextLength, int32_t* first,
                    int32_t* second) {
    *first = 0;
    *second = 0;
    // Outside variant 1 both lengths stay 0. On the last repetition the next bar's length comes
    // first, and otherwise this bar's length repeats before it.
    if (variant != 1) return;
    if (repetitionsLeft == 1) {
        *first = nextLength;
    } else {
        *first = thisLength;
        *second = nextLength;
    }
}

// Off-line always gives 9999. Otherwise each draw is masked to 0 to 32767 and redrawn while it is
// 0 or equals previous. After 1000 failures previous + 1 is used, wrapping to 1 at 32767 or for a
// previous below 1.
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
    // Kind 2 is shown in braces and kind 1 in parentheses. Any other kind shows the bare name.
    if (kind == 2) return plat::StrFormatC("{%s}", name);
    if (kind == 1) return plat::StrFormatC("(%s)", name);
    return name;
}

std::string CutTypeText(const BarRecord& bar, int variant) {
    // A bar without pieces gets blanks instead of a cut type. Outside variant 1 the number is
    // shown too: TIPO_TAGLIO 3 gives "EXT-3".
    if (bar.pieceCount <= 0) return "     ";
    // The bar's cut type: 1 internal, any other value external; the value is also its number.
    const bool internal = bar.TIPO_TAGLIO == 1;
    if (variant == 1) return internal ? "INT" : "EXT";
    return plat::StrFormatC("%s-%d", internal ? "INT" : "EXT", static_cast<int>(bar.TIPO_TAGLIO));
}

// ---------------------------------------------------------------- time log

int TimeLogLineSeconds(std::string_view line) {
    const std::size_t apostrophe = line.find('\'');
    if (apostrophe == std::string_view::npos) return 0;
    // A line without the minutes mark counts 0 even if it has seconds. For the line `  12' 05"`
    // the fields read 12 and 5, giving 725.
    const int minutes = ReadFieldNumber(ThreeBefore(line, apostrophe));
    const std::size_t quote = line.find('"');
    const int seconds = quote == std::string_view::npos ? 0 : ReadFieldNumber(ThreeBefore(line, quote));
    return minutes * 60 + seconds;
}

std::string ElapsedText(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    const int64_t m = seconds / 60;
    const int64_t s = seconds % 60;
    // 45 gives 45", 120 gives 2' and 125 gives 2' 5".
    if (m < 1) return plat::StrFormatC("%d\"", static_cast<int>(s));
    if (s < 1) return plat::StrFormatC("%lld'", static_cast<long long>(m));
    return plat::StrFormatC("%lld' %d\"", static_cast<long long>(m), static_cast<int>(s));
}

// The last three characters are carried in last_ across calls, so a mark's field is found even
// when a chunk boundary falls inside it.
void TimeLogTotaliser::Feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            EndLine();
            continue;
        }
        // The field of a mark is the three characters before its first appearance on the line.
        if (c == '\'' && !minutesSeen_) {
            minutesSeen_ = true;
            minutesField_ = last_;
        } else if (c == '"' && !secondsSeen_) {
            secondsSeen_ = true;
            secondsField_ = last_;
        }
        last_ += c;
        if (last_.size() > 3) last_.erase(0, 1);
    }
}

void TimeLogTotaliser::EndLine() {
    // The seconds count only on a line that also has a minutes mark, matching TimeLogLineSeconds.
    if (minutesSeen_)
        total_ += ReadFieldNumber(minutesField_) * int64_t{60} + (secondsSeen_ ? ReadFieldNumber(secondsField_) : 0);
    last_.clear();
    minutesField_.clear();
    secondsField_.clear();
    minutesSeen_ = secondsSeen_ = false;
}

int64_t TimeLogTotaliser::TotalSeconds() {
    // EndLine clears the line state, so a second call adds nothing more.
    EndLine(); // a last line without its line end counts as well
    return total_;
}

std::string TimeLogTotalText(bool fresh, double listMinutes, std::string_view contents) {
    if (fresh) {
        // An empty list time gives "0" rather than the 0" that ElapsedText would give.
        if (listMinutes == 0.0) return "0";
        return ElapsedText(plat::TruncToInt32(listMinutes * 60.0));
    }
    TimeLogTotaliser total;
    total.Feed(contents);
    return ElapsedText(total.TotalSeconds());
}

TimeLogTotalResult AppendTimeLogTotal(const std::string& path, bool fresh, double listMinutes) {
    // When not fresh this value is only a placeholder; it is replaced below by the total streamed
    // from the file.
    std::string total = TimeLogTotalText(fresh, listMinutes, {});
    if (!fresh) {
        // The log is read as it streams in: a long-lived log has no size the total stops at. A
        // log that cannot be read gets no total (it would be wrong); a missing one totals 0.
        TimeLogTotaliser sum;
        if (!plat::ReadFileChunks(path, [&sum](std::string_view bytes) {
                sum.Feed(bytes);
                return true;
            }) && errno != ENOENT) {
            SetFileFaultText(false, path.c_str(), errno);
            return TimeLogTotalResult::NotRead;
        }
        total = ElapsedText(sum.TotalSeconds());
    }
    FILE* f = plat::OpenFile(path, "ab");
    if (f == nullptr) return TimeLogTotalResult::NotOpened;
    // The separator and total are appended in binary mode with CRLF line ends, after whatever the
    // log already holds.
    const std::string text = std::string(60, '=') + "\r\n" + "\r\nTotal Elapsed Time: " + total + "\r\n";
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // A failed write or close is reported as NotOpened too.
    return std::fclose(f) == 0 && written ? TimeLogTotalResult::Written : TimeLogTotalResult::NotOpened;
}

} // namespace app
