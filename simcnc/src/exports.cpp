// The exported C functions of the simulated controller library: the 19 entry points of
// uvenlib_api.h and the Sim* control calls of simcnc.h. Each is declared with the function
// type of its header, so a definition that differs from the header does not compile.
//
// SIMCNC_OMIT_LQUOTE builds the variant without "lquote", SIMCNC_OMIT_GETDATICNCEX the one
// without "GetDatiCncEx" (no R variable can be read), for tests of a library that lacks an
// entry point.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/paths.h"
#include "sim_machine.h"
#include "simcnc/simcnc.h"
#include "simcnc/uvenlib_api.h"

// C linkage keeps each name unmangled and default visibility keeps it in the dynamic symbol table,
// so a loader that fetches the entry points by name can find every one of them.
#define SIMCNC_EXPORT extern "C" __attribute__((visibility("default")))
// Expands one list item into one exported declaration; for example X(TestCnc) declares TestCnc
// with the type UVEN_FN_TestCnc, and X(SimReset) does the same with SIMCNC_FN_SimReset.
#define SIMCNC_DECLARE_ENTRY(name) SIMCNC_EXPORT UVEN_FN_##name name;
#define SIMCNC_DECLARE_CONTROL(name) SIMCNC_EXPORT SIMCNC_FN_##name name;
// An entry left out by a SIMCNC_OMIT_* switch is still declared here, which links fine because
// nothing in this file calls it.
UVEN_FOR_EACH_ENTRY(SIMCNC_DECLARE_ENTRY)
SIMCNC_FOR_EACH_CONTROL(SIMCNC_DECLARE_CONTROL)

using simcnc::Machine;

namespace {

// Lock and let simulated time move, as every entry point does.
struct EntryCall {
    // The lock is declared before m, so it is taken before the constructor body runs OnEntryCall;
    // swapping the two members would let the machine move without holding its mutex.
    std::unique_lock<std::mutex> lock;
    Machine& m;
    // The lock lives as long as the EntryCall object, so each entry point holds the machine mutex
    // until its return value has been computed, and calls from several threads are serialised.
    EntryCall() : lock(Machine::Get().Lock()), m(Machine::Get()) { m.OnEntryCall(); }
};

// Lock only: control calls take no simulated time.
struct ControlCall {
    std::unique_lock<std::mutex> lock;
    Machine& m;
    // This differs from EntryCall only by skipping OnEntryCall, so test set-up through the Sim*
    // calls does not change the machine between two entry-point calls.
    ControlCall() : lock(Machine::Get().Lock()), m(Machine::Get()) {}
};

// get_confecn and get_confcn both use this, so the two always return identical words: the axis
// count 12, the variant code, then two zeros.
void FillConfWords(const Machine& m, uint16_t* words) {
    int variant = m.VariantCode();
    words[0] = UVEN_AXIS_COUNT;
    // A negative variant code is reported as 0xFFFF, which reads as -1 if the caller takes the
    // word as int16_t.
    words[1] = variant < 0 ? 0xFFFF : static_cast<uint16_t>(variant);
    words[2] = 0;
    words[3] = 0;
}

// Accepts R0 to R9999 only, the range UVEN_R_COUNT defines.
bool ValidR(int number) { return number >= 0 && number < UVEN_R_COUNT; }

} // namespace

extern "C" {

// ---- Entry points ---------------------------------------------------------------------------

int16_t dirnav(void) {
    EntryCall c;
    // Returns whatever SimSetDirnavResult stored, cut to 16 bits, so a test decides whether the
    // caller sees bit UVEN_DIRNAV_INIT_OK.
    return static_cast<int16_t>(c.m.s.dirnavResult);
}

int16_t TestCnc(void) {
    EntryCall c;
    // Any non-zero R456, including a negative one, reports the controller as answering.
    return c.m.s.r[456] != 0.0 ? 1 : 0;
}

#ifndef SIMCNC_OMIT_GETDATICNCEX
int16_t GetDatiCncEx(int16_t kind, int32_t number, int16_t count, float* values) {
    EntryCall c;
    // A slow controller: the answer takes its time, and the machine goes on meanwhile.
    if (c.m.s.readDelayRealMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.m.s.readDelayRealMs));
    // The real sleep above happens with the mutex held, so other calls wait for it too; then
    // simulated time advances by readDelaySimMs before reading, so the values returned are the
    // ones after the delay.
    c.m.Advance(c.m.s.readDelaySimMs);
    return c.m.ReadR(kind, number, count, values);
}
#endif

int16_t SetDatiCncEx(int16_t kind, int32_t number, int16_t count, const float* values) {
    EntryCall c;
    return c.m.WriteR(kind, number, count, values);
}

int16_t GetDatiPlcEx(int16_t kind, int32_t number, int16_t count, float* values) {
    EntryCall c;
    return c.m.ReadPlc(kind, number, count, values);
}

int16_t SetDatiPlcEx(int16_t kind, int32_t number, int16_t count, const float* values) {
    EntryCall c;
    return c.m.WritePlc(kind, number, count, values);
}

int16_t get_confecn(uint16_t* words) {
    EntryCall c;
    // Every entry point builds its EntryCall before checking arguments, so even a call refused
    // with UVEN_ERR_ARG lets simulated time move.
    if (!words) return UVEN_ERR_ARG;
    FillConfWords(c.m, words);
    return UVEN_OK;
}

int16_t get_assicn(float* positions) {
    EntryCall c;
    if (!positions) return UVEN_ERR_ARG;
    // The caller's buffer must hold all UVEN_AXIS_COUNT (12) floats; there is no count argument.
    for (int i = 0; i < UVEN_AXIS_COUNT; ++i) positions[i] = c.m.AxisPosition(i);
    return UVEN_OK;
}

int16_t get_stacn(uint16_t* words) {
    EntryCall c;
    if (!words) return UVEN_ERR_ARG;
    // This copies as many bytes as the machine's own words array holds, so the caller must provide
    // at least that much space.
    std::memcpy(words, c.m.s.words, sizeof c.m.s.words);
    return UVEN_OK;
}

int16_t get_confcn(uint16_t* words) {
    EntryCall c;
    if (!words) return UVEN_ERR_ARG;
    FillConfWords(c.m, words);
    return UVEN_OK;
}

#ifndef SIMCNC_OMIT_LQUOTE
int16_t lquote(int16_t axis, float* position) {
    EntryCall c;
    // For an axis outside 0 to 11, *position is left untouched.
    if (!position || axis < 0 || axis >= UVEN_AXIS_COUNT) return UVEN_ERR_ARG;
    *position = c.m.AxisPosition(axis);
    return UVEN_OK;
}
#endif

int16_t GetVelOvr(float* record) {
    EntryCall c;
    if (!record) return UVEN_ERR_ARG;
    // Injected failures: each call consumes one count and returns the stored result without
    // touching record. With a count of 2, the next two calls fail and the third fills the record.
    // A null record is refused first and does not consume a count.
    if (c.m.s.failVelOvrCount > 0) {
        --c.m.s.failVelOvrCount;
        return static_cast<int16_t>(c.m.s.failVelOvrResult);
    }
    record[0] = 0.0f; // programmed feed
    record[1] = 0.0f; // actual feed
    record[2] = 1.0f; // rapid override
    record[UVEN_VELOVR_FEED] = Machine::ToFloat(c.m.s.feedOverride);
    record[4] = 0.0f; // spindle speed
    record[UVEN_VELOVR_SPINDLE] = Machine::ToFloat(c.m.s.spindleOverride);
    return UVEN_OK;
}

int16_t LegAllAtt(int16_t* alarms) {
    EntryCall c;
    if (!alarms) return UVEN_ERR_ARG;
    int16_t count = 0;
    // Alarms come from R420 to R429. Each value is clamped to the int16_t range and then
    // truncated, so R421 = 40000 reports 32767 and 0.5 becomes 0. The result counts every non-zero
    // slot, wherever it sits.
    for (int i = 0; i < 10; ++i) {
        double v = c.m.s.r[static_cast<size_t>(420 + i)];
        alarms[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
        if (alarms[i] != 0) ++count;
    }
    return count;
}

int16_t GetStaPro(char* record) {
    EntryCall c;
    if (!record) return UVEN_ERR_ARG;
    // This uses its own counter, but SimSetFailStatusCalls arms both this one and the GetVelOvr
    // counter with the same values.
    if (c.m.s.failStaProCount > 0) {
        --c.m.s.failStaProCount;
        return static_cast<int16_t>(c.m.s.failStaProResult);
    }
    std::string text = c.m.ProgramStateText();
    // At most 63 characters plus the terminator, so the 64-byte record is never overrun.
    size_t n = std::min(text.size(), static_cast<size_t>(UVEN_STAPRO_SIZE - 1));
    std::memcpy(record, text.data(), n);
    record[n] = '\0';
    return UVEN_OK;
}

int16_t GetStaTol(int32_t* record) {
    EntryCall c;
    if (!record) return UVEN_ERR_ARG;
    for (int i = 0; i < UVEN_STATOL_WORDS; ++i) record[i] = 0; // no tool state kept
    return UVEN_OK;
}

int16_t SendCnc(uint16_t code, uint16_t subCode, const char* text) {
    EntryCall c;
    return c.m.Send(code, subCode, text);
}

int16_t SelJog(int16_t axis, int16_t direction) {
    EntryCall c;
    // Bad arguments are checked before the run state, so a bad axis gives UVEN_CMD_REFUSED (1)
    // even while a program runs; direction must be -1, 0 or 1.
    if (axis < 0 || axis >= UVEN_AXIS_COUNT || direction < -1 || direction > 1) return UVEN_CMD_REFUSED;
    if (c.m.Running()) return UVEN_CMD_WRONG_STATE;
    return UVEN_CMD_ACCEPTED; // jogging moves nothing in the simulation
}

int16_t GetDatoCnf(int16_t index, float* value) {
    EntryCall c;
    if (!value) return UVEN_ERR_ARG;
    switch (index) {
    case 0: *value = static_cast<float>(UVEN_AXIS_COUNT); return UVEN_OK;
    // A negative variant code comes back as a negative float here, unlike the 0xFFFF of
    // FillConfWords.
    case 1: *value = static_cast<float>(c.m.VariantCode()); return UVEN_OK;
    default: return UVEN_ERR_ARG;
    }
}

int16_t TstCmdCnc(void) {
    EntryCall c;
    return c.m.TestCommand();
}

// ---- Control calls ----------------------------------------------------------------------------

void SimReset(void) {
    ControlCall c;
    c.m.Reset();
}

int SimSetR(int number, double value) {
    ControlCall c;
    if (!ValidR(number)) return -1;
    // The value is stored as a double; the float interface of GetDatiCncEx narrows it when read.
    c.m.s.r[static_cast<size_t>(number)] = value;
    return 0;
}

double SimGetR(int number) {
    ControlCall c;
    // A number out of range reads as 0.0, which cannot be told apart from a stored zero.
    return ValidR(number) ? c.m.s.r[static_cast<size_t>(number)] : 0.0;
}

void SimSetCommandResponse(int mode, int value) {
    ControlCall c;
    auto& s = c.m.s;
    switch (mode) {
    case SIM_CMD_NORMAL:
        s.refuseNext = 0;
        s.busyNext = 0;
        s.neverFinishArmed = false;
        s.holdStartArmed = false;
        // commandRunningLeft is zeroed only for a command armed to never end, so an ordinary
        // running command keeps its remaining time.
        if (s.commandNeverEnds) s.commandRunningLeft = 0; // the endless command ends now
        s.commandNeverEnds = false;
        c.m.ReleaseHeldStart(); // a program kept back by a held start runs now
        break;
    case SIM_CMD_REFUSE_NEXT:
        // 0 and 33 are not refusals to SendCnc's callers, so either is replaced by
        // UVEN_CMD_REFUSED; a value of 4 makes the next command fail with UVEN_CMD_EMERGENCY.
        s.refuseNext = (value == UVEN_CMD_ACCEPTED || value == UVEN_CMD_BUSY) ? UVEN_CMD_REFUSED : value;
        break;
    case SIM_CMD_BUSY_NEXT: s.busyNext = std::max(value, 0); break;
    case SIM_CMD_NEVER_FINISH: s.neverFinishArmed = true; break;
    case SIM_CMD_RUN_CALLS: s.commandRunCalls = std::max(value, 0); break;
    case SIM_CMD_HOLD_START:
        s.holdStartArmed = true;
        s.holdStartWhen =
            (value == SIM_HOLD_RUN_AT_RELEASE || value == SIM_HOLD_NEVER_RUN) ? value : SIM_HOLD_RUN_AT_ONCE;
        break;
    default: break;
    }
}

int SimRaiseAlarm(int number) {
    ControlCall c;
    // The upper bound keeps every alarm number representable in the int16_t that LegAllAtt
    // reports.
    if (number < 1 || number > 32767) return -1;
    auto& r = c.m.s.r;
    // A number already present returns its slot and is not added twice. Otherwise it takes the
    // first zero slot: with R420 = 5 and R421 = 0, raising 7 returns 1. With all ten slots taken,
    // the call returns -1.
    for (int i = 0; i < 10; ++i)
        if (r[static_cast<size_t>(420 + i)] == number) return i;
    for (int i = 0; i < 10; ++i) {
        if (r[static_cast<size_t>(420 + i)] == 0.0) {
            r[static_cast<size_t>(420 + i)] = number;
            return i;
        }
    }
    return -1;
}

int SimClearAlarm(int number) {
    ControlCall c;
    auto& r = c.m.s.r;
    // Number 0 means all alarms.
    if (number == 0) {
        for (int i = 0; i < 10; ++i) r[static_cast<size_t>(420 + i)] = 0.0;
        return 0;
    }
    for (int i = 0; i < 10; ++i) {
        if (r[static_cast<size_t>(420 + i)] == number) {
            // Later slots move down one place so the list stays packed: [5, 7, 9] after clearing 7
            // becomes [5, 9, 0]. Only the first match is removed, and SimRaiseAlarm never stores
            // duplicates.
            for (int j = i; j < 9; ++j) r[static_cast<size_t>(420 + j)] = r[static_cast<size_t>(421 + j)];
            r[429] = 0.0;
            return 0;
        }
    }
    return -1;
}

int SimSetMessage(int slot, int number) {
    ControlCall c;
    // Slots 0 to 4 map to R430 to R434.
    if (slot < 0 || slot > 4) return -1;
    c.m.s.r[static_cast<size_t>(430 + slot)] = number;
    return 0;
}

void SimStopFromNc(void) {
    ControlCall c;
    c.m.s.r[455] = 1.0;
    c.m.Abort();
}

void SimEmergency(int on) {
    ControlCall c;
    // Switching emergency off only clears R454; it neither restarts nor resumes anything.
    c.m.s.r[454] = on ? 1.0 : 0.0;
    if (on) c.m.Abort();
}

int SimStartAtController(int fromFirstBlock) {
    ControlCall c;
    return c.m.StartAtController(fromFirstBlock != 0);
}

int SimWritesWhileRunning(int* fileChanges, int* watchWrites) {
    ControlCall c;
    // The counters are brought up to date before they are read. Both output pointers are optional,
    // and the return value is their sum.
    c.m.NoteRunFileChanges();
    if (fileChanges != nullptr) *fileChanges = c.m.s.runFileChanges;
    if (watchWrites != nullptr) *watchWrites = c.m.s.runWatchWrites;
    return c.m.s.runFileChanges + c.m.s.runWatchWrites;
}

int SimStepProgram(int blocks) {
    ControlCall c;
    return c.m.StepBlocks(blocks);
}

void SimAdvance(int ms) {
    ControlCall c;
    c.m.Advance(ms);
}

void SimSetAutoAdvance(int msPerCall) {
    ControlCall c;
    c.m.s.autoAdvanceMs = std::max(msPerCall, 0);
}

void SimSetProgramTiming(int blockMs, int callMs) {
    ControlCall c;
    // A negative argument leaves that timing unchanged, so -1 keeps the current value.
    if (blockMs >= 0) c.m.s.blockMs = blockMs;
    if (callMs >= 0) c.m.s.callMs = callMs;
}

int SimProgramState(void) {
    ControlCall c;
    return c.m.s.runState;
}

int SimProgramBlock(void) {
    ControlCall c;
    return c.m.Running() ? static_cast<int>(c.m.s.pc) : -1;
}

void SimSetAxes(const double* values, int count) {
    ControlCall c;
    if (!values) return;
    // The count is clamped to 0 to 12; kAxisR maps each axis index to its R variable.
    count = std::clamp(count, 0, UVEN_AXIS_COUNT);
    for (int i = 0; i < count; ++i) c.m.s.r[static_cast<size_t>(simcnc::kAxisR[i])] = values[i];
}

void SimSetVariantRegs(int variant) {
    ControlCall c;
    auto& r = c.m.s.r;
    switch (variant) {
    // Each known variant sets R700, R813 and R814; any other value changes nothing.
    case 0: r[700] = 1.0; r[813] = 0.0; r[814] = 0.0; break;
    case 1: r[700] = 1.0; r[813] = 1.0; r[814] = 1.0; break;
    case 2: r[700] = 0.0; r[813] = 1.0; r[814] = 1.0; break;
    default: break;
    }
}

void SimSetOverrides(double feed, double spindle) {
    ControlCall c;
    c.m.s.feedOverride = feed;
    c.m.s.spindleOverride = spindle;
}

void SimSetStatusWords(unsigned w1, unsigned w2, unsigned w3) {
    ControlCall c;
    // Only the low 16 bits of each argument are kept.
    c.m.s.words[0] = static_cast<uint16_t>(w1);
    c.m.s.words[1] = static_cast<uint16_t>(w2);
    c.m.s.words[2] = static_cast<uint16_t>(w3);
}

void SimGetStatusWords(unsigned* words) {
    ControlCall c;
    if (!words) return;
    for (int i = 0; i < UVEN_STACN_WORDS; ++i) words[i] = c.m.s.words[i];
}

void SimSetProgramStateText(const char* text) {
    ControlCall c;
    // A null or empty text switches the override off, so the machine's own state text is used
    // again.
    if (!text || !*text) {
        c.m.s.stateTextOverride = false;
        c.m.s.stateText.clear();
        return;
    }
    c.m.s.stateTextOverride = true;
    // strnlen caps the text at 63 characters, the same limit GetStaPro applies.
    c.m.s.stateText.assign(text, strnlen(text, UVEN_STAPRO_SIZE - 1));
}

int SimCommandLogCount(void) {
    ControlCall c;
    return static_cast<int>(c.m.s.commandLog.size());
}

int SimCommandLogEntry(int index, int* code, int* subCode, char* text, int textSize, int* result) {
    ControlCall c;
    const auto& log = c.m.s.commandLog;
    // For an index out of range, -1 is returned and no output is written; each output pointer may
    // be null.
    if (index < 0 || static_cast<size_t>(index) >= log.size()) return -1;
    const auto& e = log[static_cast<size_t>(index)];
    if (code) *code = e.code;
    if (subCode) *subCode = e.subCode;
    if (result) *result = e.result;
    if (text && textSize > 0) {
        // The text is truncated to textSize - 1 characters plus a terminator; a textSize of 1
        // yields an empty string.
        size_t n = std::min(e.text.size(), static_cast<size_t>(textSize - 1));
        std::memcpy(text, e.text.data(), n);
        text[n] = '\0';
    }
    return 0;
}

int SimRWriteLogCount(void) {
    ControlCall c;
    return static_cast<int>(c.m.s.rWriteLog.size());
}

int SimRWriteLogEntry(int index, int* number, double* value) {
    ControlCall c;
    const auto& log = c.m.s.rWriteLog;
    if (index < 0 || static_cast<size_t>(index) >= log.size()) return -1;
    const auto& e = log[static_cast<size_t>(index)];
    if (number) *number = e.number;
    if (value) *value = e.value;
    return 0;
}

void SimClearLogs(void) {
    ControlCall c;
    c.m.s.commandLog.clear();
    c.m.s.rWriteLog.clear();
}

void SimSetFailNextRead(int result, int count) {
    ControlCall c;
    c.m.s.failReadResult = result;
    c.m.s.failReadCount = std::max(count, 0);
}

void SimSetFailVariable(int number, int result, int count) {
    ControlCall c;
    c.m.s.failVarNumber = number;
    c.m.s.failVarResult = result;
    c.m.s.failVarCount = count;
}

void SimSetFailStatusCalls(int result, int count) {
    ControlCall c;
    // A result of UVEN_OK would make an injected failure look like success, so it is replaced by
    // UVEN_ERR_ARG.
    c.m.s.failVelOvrResult = c.m.s.failStaProResult = result == UVEN_OK ? UVEN_ERR_ARG : result;
    c.m.s.failVelOvrCount = c.m.s.failStaProCount = std::max(count, 0);
}

int SimSetBackOnce(int number, double at) {
    ControlCall c;
    // Numbers of 10000 and above are rejected; any negative number is stored as -1.
    if (number >= UVEN_R_COUNT) return -1;
    c.m.s.setBackNumber = number < 0 ? -1 : number;
    c.m.s.setBackAt = at;
    return 0;
}

void SimSetReadDelay(int realMs, int simMs) {
    ControlCall c;
    c.m.s.readDelayRealMs = std::max(realMs, 0);
    c.m.s.readDelaySimMs = std::max(simMs, 0);
}

void SimSetFailNextWrite(int result, int count) {
    ControlCall c;
    c.m.s.failWriteResult = result;
    c.m.s.failWriteCount = std::max(count, 0);
}

void SimSetDirnavResult(int result) {
    ControlCall c;
    c.m.s.dirnavResult = result;
}

int SimSetWorkDir(const char* path) {
    ControlCall c;
    // The path must be non-empty and shorter than 260 characters.
    if (!path || !*path || std::strlen(path) >= 260) return -1;
    std::string dir(path);
    // A missing trailing separator is added in the path's own style: "C:\work" becomes "C:\work\",
    // and "/tmp/w" becomes "/tmp/w/".
    if (dir.back() != '\\' && dir.back() != '/') dir.push_back(dir.find('\\') != std::string::npos ? '\\' : '/');
    c.m.s.workDir = dir;
    return 0;
}

void SimSetDrivesRoot(const char* path) {
    ControlCall c;
    plat::SetDrivesRoot(path ? path : "");
}

const char* SimLastError(void) {
    ControlCall c;
    // The pointer refers to the machine's string and stays valid only until lastError is next
    // changed.
    return c.m.s.lastError.c_str();
}

} // extern "C"
