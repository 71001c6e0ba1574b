// The simulated machine: R and PLC variables, the machine description "SIMCNC.INI", the command
// protocol, program start from "FILLAV.TAB", and the block-by-block run in simulated time.
#include "sim_machine.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"

namespace simcnc {

// Indexed by axis number, so AxisPosition needs an axis in 0..UVEN_AXIS_COUNT-1.
const int kAxisR[UVEN_AXIS_COUNT] = {600, 601, 602, 603, 604, 605, 672, 673, 688, 689, 690, 691};

namespace {

// Both the command log and the R write log stop growing here: PushCapped drops the oldest entry
// before adding one, so a full log stays at 4096 entries.
constexpr size_t kLogCapacity = 4096;
// ReadFileMapped fails on anything larger than this, both for FILLAV.TAB and for the program it
// names.
constexpr long kMaxProgramBytes = 16L * 1024 * 1024;
// Advance and StepBlocks both return after this many completed blocks in one call; the run stays
// running and goes on at the next call.
constexpr int64_t kMaxBlocksPerStep = 1'000'000; // bounds a looping program
// EnterBlock caps a dwell here: a dwell of 5000 s would be 5,000,000 ms and is cut to 3,600,000.
constexpr int64_t kMaxDwellMs = 3'600'000;

// Variables the controller keeps after a reset.
void SetDefaults(State& s) {
    // Only these variables are set; Reset first replaces the whole State, so every other R
    // variable starts at 0.
    s.r[3] = 2.1;   // PLC version
    s.r[4] = 5.4;   // CNC version
    s.r[5] = 3.0;   // CNC OS version
    s.r[450] = 0.0; // automatic mode
    s.r[453] = 1.0; // axes referenced: positions valid
    s.r[456] = 1.0; // CNC on
    s.r[700] = 1.0; // machine variant 1 (R700, R813, R814 all set)
    s.r[813] = 1.0;
    s.r[814] = 1.0;
}

// The machine the controller describes at power-on: "SIMCNC.INI" in the work directory,
// section [MACHINE], one key per R variable the program reads for its machine variant and
// options ("R700=1"). Without the file the machine is the variant 1 of SetDefaults. A value
// that is not a number refuses the whole file: no variable is taken from it and the reason
// is the library's last error, so a damaged description never passes for a machine.
constexpr int kMachineVars[] = {700, 813, 814, 727, 886, 7040, 7101, 821, 7007, 7011};

// Runs after SetDefaults in both the constructor and Reset, so a key given in the file overrides
// the default variant.
void ApplyMachineDescription(State& s) {
    const std::string file = plat::NativePath(s.workDir + "SIMCNC.INI");
    // Without the file the defaults stand and lastError is left as it was.
    if (plat::FindExisting(file).empty()) return;
    // Values are gathered first and applied only once every key has parsed, so a bad key also
    // refuses the keys read before it.
    double values[std::size(kMachineVars)] = {};
    bool given[std::size(kMachineVars)] = {};
    for (size_t i = 0; i < std::size(kMachineVars); ++i) {
        const std::string key = "R" + std::to_string(kMachineVars[i]);
        const std::string text = plat::ReadProfileString("MACHINE", key.c_str(), "", file.c_str());
        // An absent or empty key keeps the variable's current value.
        if (text.empty()) continue;
        if (!plat::ParseDouble(text, values[i])) {
            s.lastError = "SIMCNC.INI: [MACHINE] " + key + " is not a number";
            std::fprintf(stderr, "simulated controller: %s\n", s.lastError.c_str());
            return;
        }
        given[i] = true;
    }
    for (size_t i = 0; i < std::size(kMachineVars); ++i)
        if (given[i]) s.r[static_cast<size_t>(kMachineVars[i])] = values[i];
}

// Keeps a log at kLogCapacity entries, popping the oldest first.
template <typename T>
void PushCapped(std::deque<T>& log, T entry) {
    if (log.size() >= kLogCapacity) log.pop_front();
    log.push_back(std::move(entry));
}

// Whole file through the system's path mapping, at most kMaxProgramBytes.
bool ReadFileMapped(const std::string& path, std::string& out) {
    FILE* f = plat::OpenFile(path, "rb");
    if (!f) return false;
    out.clear();
    char buf[8192];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Checked before each chunk is appended, so out never grows past kMaxProgramBytes; a file
        // of exactly that size passes.
        if (static_cast<long>(out.size() + n) > kMaxProgramBytes) {
            ok = false;
            break;
        }
        out.append(buf, n);
    }
    // A read error also fails the read, even after some data has arrived.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}

// Strips blanks at both ends and a trailing carriage return, so CRLF lines of FILLAV.TAB compare
// as bare names.
std::string_view TrimLine(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Cuts at the last slash or backslash: "C:\LAV\P1.ISO" gives "P1.ISO"; a name without a separator
// comes back whole.
std::string_view FileNameOf(std::string_view path) {
    size_t cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The file as it stands now (found as the controller reads it: mapped, case ignored).
State::FileStamp StampOf(const std::string& path) {
    // A missing or unreadable file gives the default stamp, so a file that appears or disappears
    // compares as changed.
    State::FileStamp stamp;
    const std::string found = plat::FindExisting(plat::NativePath(path));
    struct stat st {};
    if (found.empty() || ::stat(found.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    // Inode, size and modification time together: a file replaced by another with the same size
    // and time still differs by inode.
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

// Written as number <= size - count, so number + count is never computed. With size 1000 and count
// 4, numbers 0..996 pass and 997 fails.
bool RangeOk(int32_t number, int16_t count, const void* values, int size) {
    return values != nullptr && count >= 1 && count <= UVEN_MAX_TRANSFER && number >= 0 &&
           number <= size - count;
}

} // namespace

Machine::Machine() {
    SetDefaults(s);
    ApplyMachineDescription(s);
}

Machine& Machine::Get() {
    // A function-local static, built on the first call; the language makes its construction happen
    // once even across threads.
    static Machine machine; // lives as long as the library is loaded
    return machine;
}

void Machine::Reset() {
    // The whole State goes back to its defaults, including logs, fault injections, timings, the
    // work directory and any running program.
    s = State{};
    SetDefaults(s);
    ApplyMachineDescription(s);
}

// NaN reads as 0, and values beyond float range clamp: 1e40 reads as FLT_MAX, -1e40 as -FLT_MAX.
float Machine::ToFloat(double v) {
    if (std::isnan(v)) return 0.0f;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// ---- R and PLC variables ------------------------------------------------------------------

int16_t Machine::ReadR(int16_t kind, int32_t number, int16_t count, float* values) {
    // Injected read failures come before every other check, even a wrong kind or bad arguments;
    // each call uses up one.
    if (s.failReadCount > 0) {
        --s.failReadCount;
        return static_cast<int16_t>(s.failReadResult);
    }
    // Hits only R reads whose range covers failVarNumber: with 452, a read of number 450, count 4
    // fails. A negative failVarCount never runs down.
    if (s.failVarCount != 0 && kind == UVEN_KIND_R && s.failVarNumber >= number &&
        s.failVarNumber < number + count) {
        if (s.failVarCount > 0) --s.failVarCount;
        return static_cast<int16_t>(s.failVarResult);
    }
    if (kind != UVEN_KIND_R) return UVEN_RW_BAD_KIND;
    if (!RangeOk(number, count, values, UVEN_R_COUNT)) return UVEN_RW_BAD_ARG;
    for (int i = 0; i < count; ++i) values[i] = ToFloat(s.r[static_cast<size_t>(number + i)]);
    // The answer is the number of bytes moved.
    return static_cast<int16_t>(count * UVEN_RW_BYTES_PER_REAL);
}

int16_t Machine::WriteR(int16_t kind, int32_t number, int16_t count, const float* values) {
    // An injected write failure writes and logs nothing.
    if (s.failWriteCount > 0) {
        --s.failWriteCount;
        return static_cast<int16_t>(s.failWriteResult);
    }
    if (kind != UVEN_KIND_R) return UVEN_RW_BAD_KIND;
    if (!RangeOk(number, count, values, UVEN_R_COUNT)) return UVEN_RW_BAD_ARG;
    for (int i = 0; i < count; ++i) {
        int n = number + i;
        s.r[static_cast<size_t>(n)] = values[i];
        // A block write logs one entry per variable, in order.
        PushCapped(s.rWriteLog, RWriteLogEntry{n, static_cast<double>(values[i])});
        // The running program's code and piece counter belong to it while it runs.
        if ((n == 599 || n == 590) && Running()) ++s.runWatchWrites;
        // R481 is the program's request for an immediate stop.
        if (n == 481 && values[i] != 0.0f && Running()) Abort();
    }
    return static_cast<int16_t>(count * UVEN_RW_BYTES_PER_REAL);
}

// The PLC calls have no fault injection; they check only kind and the PLC array's bounds.
int16_t Machine::ReadPlc(int16_t kind, int32_t number, int16_t count, float* values) {
    if (kind != UVEN_KIND_R) return UVEN_RW_BAD_KIND;
    if (!RangeOk(number, count, values, UVEN_PLC_COUNT)) return UVEN_RW_BAD_ARG;
    for (int i = 0; i < count; ++i) values[i] = ToFloat(s.plc[static_cast<size_t>(number + i)]);
    return static_cast<int16_t>(count * UVEN_RW_BYTES_PER_REAL);
}

int16_t Machine::WritePlc(int16_t kind, int32_t number, int16_t count, const float* values) {
    if (kind != UVEN_KIND_R) return UVEN_RW_BAD_KIND;
    if (!RangeOk(number, count, values, UVEN_PLC_COUNT)) return UVEN_RW_BAD_ARG;
    for (int i = 0; i < count; ++i) s.plc[static_cast<size_t>(number + i)] = values[i];
    return static_cast<int16_t>(count * UVEN_RW_BYTES_PER_REAL);
}

// Only three combinations name a variant: R700=1, R813=1, R814=0, for example, gives -1.
int Machine::VariantCode() const {
    bool r700 = s.r[700] != 0.0, r813 = s.r[813] != 0.0, r814 = s.r[814] != 0.0;
    if (r700 && !r813 && !r814) return 0;
    if (r700 && r813 && r814) return 1;
    if (!r700 && r813 && r814) return 2;
    return -1;
}

float Machine::AxisPosition(int axis) const { return ToFloat(s.r[static_cast<size_t>(kAxisR[axis])]); }

// ---- Commands -----------------------------------------------------------------------------

int16_t Machine::Send(uint16_t code, uint16_t subCode, const char* text) {
    // The answers are checked in a fixed order: injected refusal, injected busy, a command still
    // running, emergency (R454), an over-long text. Only then does Execute run. Every call is
    // logged with its answer.
    int16_t result = UVEN_CMD_ACCEPTED;
    if (s.refuseNext != 0) {
        result = static_cast<int16_t>(s.refuseNext);
        // One-shot: the injected answer is used once.
        s.refuseNext = 0;
    } else if (s.busyNext > 0) {
        --s.busyNext;
        result = UVEN_CMD_BUSY;
    } else if (s.commandNeverEnds || s.commandRunningLeft > 0) {
        result = UVEN_CMD_BUSY; // the last command still runs
    } else if (s.r[454] != 0.0) {
        result = UVEN_CMD_EMERGENCY;
    } else if (text && std::strlen(text) > UVEN_CMD_TEXT_MAX) {
        result = UVEN_CMD_REFUSED;
    } else {
        result = Execute(code, subCode, text);
        if (result == UVEN_CMD_ACCEPTED) {
            // An accepted command reports running for commandRunCalls calls of TestCommand.
            s.commandRunningLeft = s.commandRunCalls;
            // An armed hold is used up only by an accepted start command.
            if (code == UVEN_CMD_CODE_START && s.holdStartArmed) {
                s.holdStartArmed = false;
                s.commandNeverEnds = true; // until SIM_CMD_NORMAL releases it
            }
            if (s.neverFinishArmed) {
                s.neverFinishArmed = false;
                s.commandNeverEnds = true;
            }
        }
    }
    CommandLogEntry entry;
    entry.code = code;
    entry.subCode = subCode;
    // At most UVEN_CMD_TEXT_MAX + 1 characters are kept, which is enough to show that a refused
    // text was too long.
    if (text) entry.text.assign(text, strnlen(text, UVEN_CMD_TEXT_MAX + 1));
    entry.result = result;
    PushCapped(s.commandLog, std::move(entry));
    return result;
}

int16_t Machine::Execute(uint16_t code, uint16_t subCode, const char* text) {
    if (code == UVEN_CMD_CODE_MODE) {
        switch (subCode) {
        case UVEN_CMD_SUB_SELECT_AUTO:
            if (Running()) return UVEN_CMD_WRONG_STATE;
            // Sets the auto-selected bit in status word 1 and leaves its other bits as they were.
            s.words[1] = static_cast<uint16_t>(s.words[1] | UVEN_STACN_W2_AUTO_SELECTED);
            return UVEN_CMD_ACCEPTED;
        case UVEN_CMD_SUB_RESET_PROGRAM:
            if (Running()) return UVEN_CMD_WRONG_STATE;
            // Clears status word 2 and returns an ended or aborted run to idle; this is refused
            // while a program runs.
            s.words[2] = 0;
            s.runState = SIM_RUN_IDLE;
            return UVEN_CMD_ACCEPTED;
        case UVEN_CMD_SUB_87:
            return UVEN_CMD_ACCEPTED;
        default:
            return UVEN_CMD_REFUSED;
        }
    }
    // Only a start with subCode 0 loads a program; any other code or subcode is refused.
    if (code == UVEN_CMD_CODE_START && subCode == 0) {
        if (!text || !*text) return UVEN_CMD_REFUSED;
        if (Running()) return UVEN_CMD_WRONG_STATE;
        // The program runs at once unless a held start is armed with a mode other than
        // SIM_HOLD_RUN_AT_ONCE.
        return StartProgram(text, !s.holdStartArmed || s.holdStartWhen == SIM_HOLD_RUN_AT_ONCE);
    }
    return UVEN_CMD_REFUSED;
}

// With commandRunCalls 1, the first call after an accepted command answers running and the second
// answers idle.
int16_t Machine::TestCommand() {
    if (s.commandNeverEnds) return UVEN_TST_RUNNING;
    if (s.commandRunningLeft > 0) {
        --s.commandRunningLeft;
        return UVEN_TST_RUNNING;
    }
    return UVEN_TST_IDLE;
}

// Loads the program named in "FILLAV.TAB" and starts it (run false: a held start keeps it back
// until its release, or drops it).
int16_t Machine::StartProgram(const char* name, bool run) {
    // workDir ends with a separator, so the file name is appended directly.
    std::string tabPath = s.workDir + "FILLAV.TAB";
    std::string tab;
    if (!ReadFileMapped(tabPath, tab)) {
        s.lastError = "cannot read " + tabPath;
        return UVEN_CMD_NO_PROGRAM;
    }
    std::string programPath;
    std::string_view rest = tab;
    // The first line whose file-name part matches name, case ignored, gives the program's full
    // path: the line "C:\LAV\PEZZO1.ISO" matches "pezzo1.iso".
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = TrimLine(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && plat::EqualsNoCase(FileNameOf(line), name)) {
            programPath.assign(line);
            break;
        }
    }
    if (programPath.empty()) {
        s.lastError = std::string("program ") + name + " not listed in " + tabPath;
        return UVEN_CMD_NO_PROGRAM;
    }
    std::string text;
    if (!ReadFileMapped(programPath, text)) {
        s.lastError = "cannot read program " + programPath;
        return UVEN_CMD_NO_PROGRAM;
    }
    s.lastError.clear();
    // Stamps start empty; StartRun takes them, so a program kept back is stamped at its release.
    s.runFiles = {{tabPath, State::FileStamp{}}, {programPath, State::FileStamp{}}};
    if (run) {
        StartRun(ParsePartProgram(text), name);
    } else if (s.holdStartWhen == SIM_HOLD_RUN_AT_RELEASE) {
        s.deferredRun = true;
        s.deferredProgram = ParsePartProgram(text);
        s.deferredName = name;
    }
    return UVEN_CMD_ACCEPTED;
}

std::string Machine::ProgramStateText() const {
    if (s.stateTextOverride) return s.stateText;
    if (!Running()) return std::string();
    // While a call block runs, its name replaces the program name.
    return s.currentCall.empty() ? s.programName : s.currentCall;
}

// ---- Program run ----------------------------------------------------------------------------

void Machine::StartRun(PartProgram program, const std::string& name) {
    s.program = std::move(program);
    s.programName = name;
    s.pc = 0;
    s.frames.clear();
    s.runMs = 0;
    s.runState = SIM_RUN_RUNNING;
    // R452 is 1 while a program runs; Finish and Abort set it back to 0.
    s.r[452] = 1.0;
    s.words[2] = UVEN_STACN_W3_ACTIVE;
    // File changes are counted against this moment.
    for (auto& [path, stamp] : s.runFiles) stamp = StampOf(path);
    // Loads the time of block 0; an empty program finishes at once.
    EnterBlock();
}

// Each differing file counts once and is stamped again, so several changes between two checks
// count as one.
void Machine::NoteRunFileChanges() {
    if (!Running()) return;
    for (auto& [path, stamp] : s.runFiles) {
        const State::FileStamp now = StampOf(path);
        if (now == stamp) continue;
        ++s.runFileChanges;
        stamp = now;
    }
}

void Machine::ReleaseHeldStart() {
    if (!s.deferredRun) return;
    s.deferredRun = false;
    // The kept program is moved into the run, and the emptied holder is reset.
    StartRun(std::move(s.deferredProgram), s.deferredName);
    s.deferredProgram = PartProgram{};
}

int Machine::StartAtController(bool fromFirstBlock) {
    // Works only after an abort, and never while R454 is set.
    if (s.runState != SIM_RUN_ABORTED || s.r[454] != 0.0) return -1;
    if (fromFirstBlock) {
        // A copy, because StartRun replaces s.program with its argument.
        PartProgram again = s.program;
        StartRun(std::move(again), s.programName);
        return 0;
    }
    // The block it stopped in runs again from its start; repeats and calls stand as they were.
    s.runState = SIM_RUN_RUNNING;
    s.r[452] = 1.0;
    s.words[2] = UVEN_STACN_W3_ACTIVE;
    for (auto& [path, stamp] : s.runFiles) stamp = StampOf(path);
    EnterBlock();
    return 0;
}

void Machine::EnterBlock() {
    s.currentCall.clear();
    // A pc past the last block ends the run.
    if (s.pc >= s.program.blocks.size()) {
        Finish();
        return;
    }
    const Block& b = s.program.blocks[s.pc];
    switch (b.kind) {
    case BlockKind::Call:
        // Call blocks take callMs, and their name shows in ProgramStateText.
        s.blockLeftMs = s.callMs;
        s.currentCall = b.name;
        break;
    case BlockKind::Dwell: {
        // The value is in seconds: 2.5 gives 2500 ms.
        double ms = b.value * 1000.0;
        s.blockLeftMs = ms > static_cast<double>(kMaxDwellMs) ? kMaxDwellMs : static_cast<int64_t>(ms);
        break;
    }
    default:
        s.blockLeftMs = s.blockMs;
        break;
    }
}

void Machine::CompleteBlock() {
    const Block& b = s.program.blocks[s.pc];
    size_t next = s.pc + 1;
    bool jumped = false;
    switch (b.kind) {
    case BlockKind::Assign:
        // Sets R[target] to R[source] + value, or to value alone when source is negative. For
        // example, target 590, source 590, value 1 adds one.
        s.r[static_cast<size_t>(b.target)] = (b.source >= 0 ? s.r[static_cast<size_t>(b.source)] : 0.0) + b.value;
        // One-shot: when the counter reaches setBackAt it drops by one, and setting setBackNumber
        // to -1 disarms it.
        if (b.target == s.setBackNumber && s.r[static_cast<size_t>(b.target)] == s.setBackAt) {
            s.r[static_cast<size_t>(b.target)] -= 1.0; // the counter slipped back by one
            s.setBackNumber = -1;
        }
        break;
    case BlockKind::JumpIf:
        // Compared as the controller's 32-bit reals.
        if (ToFloat(s.r[static_cast<size_t>(b.source)]) == ToFloat(b.value)) {
            // A label that is not found gives an index past the end, so the run goes on at pc + 1.
            size_t target = s.program.IndexOf(b.jumpLabel);
            if (target < s.program.blocks.size()) {
                next = target;
                jumped = true;
                // Leaving a repeated range ends its repetition.
                while (!s.frames.empty() && (target < s.frames.back().first || target > s.frames.back().last))
                    s.frames.pop_back();
            }
        }
        break;
    case BlockKind::Repeat: {
        size_t first = s.program.IndexOf(b.jumpLabel);
        size_t last = s.program.IndexOf(b.lastLabel);
        // The Repeat block follows its range. With the range at 2..4, Repeat at pc 6 and count 3,
        // it pushes the return 7 and jumps to 2. The range then runs three more times before the
        // run goes on at 7.
        if (b.count > 0 && first <= last && last < s.pc) {
            s.frames.push_back(State::Frame{first, last, s.pc + 1, b.count});
            next = first;
            jumped = true;
        }
        break;
    }
    default:
        break;
    }
    // The end of a repeated range is handled only when this block did not jump.
    if (!jumped && !s.frames.empty() && s.pc == s.frames.back().last) {
        State::Frame& f = s.frames.back();
        if (--f.remaining > 0) {
            next = f.first;
        } else {
            next = f.ret;
            s.frames.pop_back();
        }
    }
    s.pc = next;
    EnterBlock();
}

void Machine::Finish() {
    NoteRunFileChanges();
    s.runState = SIM_RUN_ENDED;
    s.currentCall.clear();
    s.r[452] = 0.0;
    s.words[2] = UVEN_STACN_W3_END;
    // 90,000 ms of run time gives 1.5.
    s.r[485] = static_cast<double>(s.runMs) / 60000.0; // run time in minutes
}

void Machine::Abort() {
    // pc and frames are kept, so StartAtController can resume from here.
    if (!Running()) return;
    NoteRunFileChanges();
    s.runState = SIM_RUN_ABORTED;
    s.currentCall.clear();
    s.r[452] = 0.0;
    // Status word 2 is cleared, not set to END as Finish sets it.
    s.words[2] = 0;
}

void Machine::Advance(int64_t ms) {
    NoteRunFileChanges();
    // Blocks with no time left complete even when ms is 0. With blockMs 10, a 25 ms step completes
    // two blocks and leaves 5 ms on the third.
    if (ms < 0) ms = 0;
    int64_t guard = 0;
    // The run pauses while the hold (R451) is on.
    while (Running() && s.r[451] == 0.0) {
        if (s.blockLeftMs > ms) {
            s.blockLeftMs -= ms;
            s.runMs += ms;
            return;
        }
        ms -= s.blockLeftMs;
        s.runMs += s.blockLeftMs;
        s.blockLeftMs = 0;
        CompleteBlock();
        if (++guard >= kMaxBlocksPerStep) return;
    }
}

int Machine::StepBlocks(int64_t blocks) {
    NoteRunFileChanges();
    // A negative or too-large count is capped. Each block completes at once, its remaining time is
    // added to runMs, and 1 means the run is still going.
    if (blocks < 0 || blocks > kMaxBlocksPerStep) blocks = kMaxBlocksPerStep;
    for (int64_t i = 0; i < blocks && Running(); ++i) {
        s.runMs += s.blockLeftMs;
        s.blockLeftMs = 0;
        CompleteBlock();
    }
    return Running() ? 1 : 0;
}

} // namespace simcnc
