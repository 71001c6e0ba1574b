// Bar list: repetitions, sorting, tool set-up hand-over and the checks of a bar's size and
// section against the machine.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <numbers>

#include "machine/barlist.h"
#include "machine/error_text.h"
#include "machine/file_routines.h"
#include "machine/globals.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/utils.h"
#include "platform/paths.h"
#include "platform/text.h"

// Written by CheckBarSection for the last bar that passes the travel test while the decentred
// ralla is off. They hold that bar's diagonal and twice the smallest outer and inner reach over
// the positions.
int32_t g_sectionDiagonal = 0;
int32_t g_rallaOuterSpan = 0;
int32_t g_rallaInnerSpan = 0;

namespace {

// Zero when no settings are loaded. Repetition counts then change only in memory, and a finished
// list is never removed.
int ChangeRip() { return g_pSettings != nullptr ? g_pSettings->CHANGE_RIP : 0; }

// Saturates rather than wraps. A difference such as yMax - yMin of two extreme int32 values does
// not fit 32 bits, so it is taken in 64 bits and held at the nearest int32 limit.
int32_t Clamp32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// A real length in thousandths truncated toward zero, clamped.
int32_t Trunc(double v) { return plat::TruncToInt32(v); }

} // namespace

// The count changes in memory first, for any valid index. Only with CHANGE_RIP set are the same
// two bytes written into the list file at the bar's offset. Returns 0 when done or when nothing is
// to be written, including a bad index. Returns 1, with the error text set, when the file is no
// longer the list read or the write fails.
int BarList::SetBarRepetitionsLeft(int barIndex, uint16_t count) {
    if (barIndex < 0 || barIndex >= BarCount()) return 0;
    BarRecord& bar = *bars_[static_cast<std::size_t>(barIndex)];
    bar.repetitionsLeft = count;
    if (ChangeRip() == 0) return 0;
    // Writing into a file replaced since it was read would change another file's bytes.
    // IsStillTheListRead sets the message.
    if (!IsStillTheListRead()) return 1;
    uint8_t word[2];
    lda::PutU16(word, count);
    if (!plat::WriteBytesInPlace(listPath_, bar.repetitionsOffset, word, sizeof word)) {
        // When errno is zero, EIO is reported so the message always names a cause.
        const int err = errno != 0 ? errno : EIO;
        SetErrorTextLiteral(FileFaultText(true, listPath_.c_str(), err).c_str());
        // What the file holds now is not known: no later write trusts it.
        listChanged_ = true;
        return 1;
    }
    // The list as it is now, with the program's own two bytes.
    if (bar.repetitionsOffset >= 0 && static_cast<std::size_t>(bar.repetitionsOffset) + 2 <= fileSize_)
        std::memcpy(fileBytes_.get() + bar.repetitionsOffset, word, sizeof word);
    // The write changed the file's times. Taking the identity again stops the next
    // IsStillTheListRead from treating this write as a foreign change.
    KeepIdentity();
    return 0;
}

// Returns how many bars are still to run. When none is left, the finished list is offered for
// removal, and the result of that removal is not returned.
int BarList::SortBarsByRepetitionsLeft() {
    const int count = OrderByRepetitionsLeft();
    if (count == 0) DeleteFinishedList();
    return count;
}

// Removes the file only when no bar is left, CHANGE_RIP is on and there are no further bars.
// Returns 0 when nothing was tried or the removal succeeded. Returns 1 when the file stays, with
// finishedListKept_ set and the message written.
int BarList::DeleteFinishedList() {
    finishedListKept_ = false;
    if (barsLeft_ != 0 || ChangeRip() == 0 || furtherBarCount_ != 0) return 0;
    // Another file under the list's name is not this finished list: it stays.
    if (!IsStillTheListRead()) {
        finishedListKept_ = true;
        return 1;
    }
    // Cleared so that an errno left by earlier calls is not reported for this removal.
    errno = 0;
    if (DeleteFileRetry(listPath_.c_str()) != 1) return 0; // removed, or no file to remove
    const int err = errno != 0 ? errno : EIO;
    SetErrorTextLiteral(FileFaultTextUnder("ERR_LIST_NOT_REMOVED", listPath_.c_str(), err).c_str());
    finishedListKept_ = true;
    return 1;
}

int BarList::OrderByRepetitionsLeft() {
    // Only bars with no repetitions left are moved behind the others; bars with counts left
    // compare equal. Example: counts 2,0,3,0 put the 2 and the 3 first, and count ends at 2.
    MergeSort(bars_.data(), bars_.size(), [](const std::unique_ptr<BarRecord>& a, const std::unique_ptr<BarRecord>& b) {
        if (b->repetitionsLeft == 0) return -1;
        if (a->repetitionsLeft == 0) return 1;
        return 0;
    });
    int count = 0;
    while (count < BarCount() && bars_[static_cast<std::size_t>(count)]->repetitionsLeft > 0) ++count;
    barsLeft_ = count;
    if (count == 0) {
        // A list with nothing left is logged as a job with zero counts, when an event sink exists.
        if (BarListEvents* sink = GetBarListEvents()) sink->LogJob(listPath_.c_str(), 0, 0);
    }
    return count;
}

// Sorts only the first barsLeft_ bars (at most the bar count), the ones still to run, so finished
// bars stay behind. TYPE_OTTIM 1 sorts by name and 2 by series, both ignoring case. Any other mode
// leaves the order as it is and returns 0.
int BarList::SortBarListByName() {
    const int mode = g_pSettings != nullptr ? g_pSettings->TYPE_OTTIM : 0;
    const std::size_t n = static_cast<std::size_t>(barsLeft_ < BarCount() ? barsLeft_ : BarCount());
    if (mode == 1)
        return MergeSort(bars_.data(), n, [](const std::unique_ptr<BarRecord>& a, const std::unique_ptr<BarRecord>& b) {
            // The library result is reduced to -1, 0 or 1 for MergeSort.
            const int c = plat::CompareNoCase(a->name, b->name);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        });
    if (mode == 2)
        return MergeSort(bars_.data(), n, [](const std::unique_ptr<BarRecord>& a, const std::unique_ptr<BarRecord>& b) {
            const int c = plat::CompareNoCase(a->series, b->series);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        });
    return 0;
}

int BarList::ApplyBarToolSetup(int barIndex) {
    if (g_pRallaTools == nullptr || barIndex < 0 || barIndex >= BarCount()) return 0;
    const BarRecord& bar = *bars_[static_cast<std::size_t>(barIndex)];
    // The bar's chosen tools and configuration number go to the ralla. Returns 0 with no ralla
    // tools or a bad index, otherwise SetSpindleTools's result.
    return g_pRallaTools->SetSpindleTools(bar.chosenTools, bar.configNumber);
}

// Checks the first selectedCount bars in list order and stops at the first failure, returning its
// code.
int BarList::CheckBarLengths() {
    const int n = selectedCount < BarCount() ? selectedCount : BarCount();
    for (int i = 0; i < n; ++i) {
        const int result = CheckBarSize(*bars_[static_cast<std::size_t>(i)]);
        if (result != 0) return result;
    }
    return 0;
}

// Takes the section's Y and Z extent and the extra length each end cut needs. The bar must be at
// least DIST_MORSE plus both extras before its section is checked. A short bar with no pieces
// still goes on to the section check when TIPO_SCARIC is 1; it is marked shortAccepted and its
// checkCode is left unchanged.
int CheckBarSize(BarRecord& bar) {
    if (g_pSettings == nullptr) return kBarCheckOk; // no machine known: nothing to check against
    const MachineSettings& s = *g_pSettings;
    const int32_t ySize = Clamp32(static_cast<int64_t>(bar.yMax) - bar.yMin);
    const int32_t zSize = Clamp32(static_cast<int64_t>(bar.zMax) - bar.zMin);
    const int32_t larger = ySize > zSize ? ySize : zSize;
    // The end-cut length of one end: square ends need the vice's minimum grip, angled ends
    // that grip plus the run of the section along the cut.
    auto extra = [&](int32_t angle) -> int32_t {
        // Angles are in thousandths of a degree, so 90000 is a square cut.
        if (angle == 90000) return s.IMMORS_MIN;
        const double radians = angle / 1000.0 * std::numbers::pi / 180.0;
        // Example: a 60000 cut on a section whose larger side is 80000 adds 80000 / tan 60° ≈
        // 46188, truncated, to IMMORS_MIN_OBL.
        return Clamp32(static_cast<int64_t>(s.IMMORS_MIN_OBL) + Trunc(larger / std::tan(radians)));
    };
    bar.extraLength1 = extra(bar.firstCutAngle);
    bar.extraLength2 = extra(bar.secondCutAngle);
    // Summed in 64 bits. Example: DIST_MORSE 500000 with two square ends of IMMORS_MIN 100000
    // needs a 700000 bar.
    const int64_t needed = static_cast<int64_t>(s.DIST_MORSE) + bar.extraLength1 + bar.extraLength2;
    if (bar.length < needed) {
        if (bar.pieceCount == 0 && s.TIPO_SCARIC == 1) {
            bar.shortAccepted = 1;
            return CheckBarSection(bar, ySize, zSize);
        }
        bar.checkCode = kBarCheckLength;
        SetErrorText("%s %s", MsgError("LEN_BAR"), bar.displayLabel);
        return kBarCheckLength;
    }
    bar.checkCode = kBarCheckOk;
    return CheckBarSection(bar, ySize, zSize);
}

// Fails only when the section's centre is outside the Y or Z travel. Every other path returns 0
// and records in the bar whether the section reaches between the spindles. On a machine with
// MachineVariant zero and rotary interpolation, it also records how far and at what angle the
// centre may move.
int CheckBarSection(BarRecord& bar, int32_t ySize, int32_t zSize) {
    if (g_pSettings == nullptr) return kBarCheckOk;
    const MachineSettings& s = *g_pSettings;

    // 1-2. The section's centre must lie within the travel.
    const int64_t centreZ = bar.zMin + static_cast<int64_t>(zSize) / 2;
    // Example: yMin 10000 and ySize 40000 give centreY 30000. The sum is taken in 64 bits because
    // it may pass int32.
    const int64_t centreY = bar.yMin + static_cast<int64_t>(ySize) / 2;
    // The stored centres are clamped; the travel test uses the 64-bit values.
    bar.centreZ = Clamp32(centreZ);
    bar.centreY = Clamp32(centreY);
    if (centreZ > s.Z_TRAVEL_MAX || centreZ < s.Z_TRAVEL_MIN || centreY > s.Y_TRAVEL_MAX || centreY < s.Y_TRAVEL_MIN) {
        bar.checkCode = kBarCheckSection;
        SetErrorText("%s %s", MsgError("ING_BAR"), bar.displayLabel);
        return kBarCheckSection;
    }

    // 3. Reach of the section between the spindles.
    bar.reachInner = 0;
    bar.reachOuter = 0;
    bar.reachShift = 0;
    bar.reachAngle = 0;
    // With the decentred ralla no reach is computed, and all four results stay zero.
    if (g_decentredRalla != 0) return 0;
    // This mark is never cleared below: any later test can only set it.
    if (bar.intCode1 != kBarCodeLoaded1) bar.reachInner = 1;

    // 4. Inner and outer reach of each position with the tool chosen for it.
    int64_t inner[kRallaMaxPositions] = {};
    int64_t outer[kRallaMaxPositions] = {};
    const int positions = g_rallaPositions < kRallaMaxPositions ? g_rallaPositions : kRallaMaxPositions;
    int64_t minInner = INT64_MAX;
    int64_t minOuter = INT64_MAX;
    for (int i = 0; i < positions; ++i) {
        const int tool = bar.chosenTools[i];
        int64_t r = s.OFFZ_T[i];
        // A position keeps its full OFFZ_T when its chosen tool is 0. Otherwise the tool's total
        // length is taken off.
        if (tool != 0 && g_pRallaTools != nullptr) r -= g_pRallaTools->Tool(tool).totalLength;
        // Example: OFFZ_T 300000, tool length 120000 and DIST_MANDRINI 400000 give inner 380000.
        // With EXTRA_MAND_OUT 50000, outer is 430000.
        inner[i] = r + s.DIST_MANDRINI / 2;
        outer[i] = inner[i] + s.EXTRA_MAND_OUT;
        // Configuration 0 uses the outer reach for both.
        if (bar.configNumber == 0) inner[i] = outer[i];
        if (inner[i] < minInner) minInner = inner[i];
        if (outer[i] < minOuter) minOuter = outer[i];
    }
    // With no positions, both minima become 0 rather than INT64_MAX.
    if (positions == 0) minInner = minOuter = 0;
    // The diagonal, truncated: a section of 30000 by 40000 gives 50000.
    const int64_t d = static_cast<int64_t>(std::sqrt(static_cast<double>(ySize) * ySize + static_cast<double>(zSize) * zSize));

    // 5. For the engine.
    g_sectionDiagonal = Clamp32(d);
    g_rallaOuterSpan = Clamp32(2 * minOuter);
    g_rallaInnerSpan = Clamp32(2 * minInner);
    const int64_t twoI = 2 * minInner;

    // 6. Without rotary interpolation.
    if (s.ROT_INTERP == 0) {
        // Example: minInner 380000 and EXTRA_MAND_OUT 50000 give 2·430000 − 2000 = 858000. A
        // diagonal up to that marks the outer reach, but only when MachineVariant is non-zero.
        if (MachineVariant != 0 && d <= 2 * (minInner + s.EXTRA_MAND_OUT) - 2000) bar.reachOuter = 1;
        // Example: twoI 760000 admits a diagonal up to 758000.
        if (d <= twoI - 2000) bar.reachInner = 1;
        return 0;
    }

    // 7. With rotary interpolation.
    if (MachineVariant != 0) {
        if (d <= 2 * minOuter - 2000) bar.reachOuter = 1;
        if (d <= twoI - 20000000) bar.reachInner = 1;
        return 0;
    }
    // Only a machine with MachineVariant zero gets here. When this test fails, the centre shift is
    // tried.
    if (d <= twoI - 20000000) {
        bar.reachInner = 1;
        return 0;
    }
    // The section may still pass when its centre moves off the ralla's axis.
    const int64_t h = d / 2;
    // Positions 1 and 3 form one pair and 2 and 4 the other, as the final test combines them.
    const int64_t i1 = inner[0], i2 = inner[1], i3 = inner[2], i4 = inner[3];
    auto halved = [](int64_t v) { return v >= 20000000 ? int64_t{10000000} : v / 2; };
    // a and b are half the room each pair leaves beyond the diagonal. Example: i1 360000, i3
    // 400000 and d 700000 give a = 30000.
    const int64_t a = halved(i3 - d + i1);
    const int64_t b = halved(i4 - d + i2);
    // How far the centre must move on one axis: nothing when both sides leave room.
    auto shift = [h](int64_t side, int64_t other, int64_t c) -> int64_t {
        // Continuing the example: c + h = 380000 and side i1 = 360000, so the shift is 30000 −
        // 360000 + 350000 = 20000. When only the side has room, the result is negative, which
        // reverses the direction.
        if (side >= c + h && other >= c + h) return 0;
        if (side >= c + h) return other - c - h;
        return c - side + h;
    };
    const int64_t u = shift(i4, i2, b);
    const int64_t v = shift(i1, i3, a);
    const int64_t distance = static_cast<int64_t>(std::sqrt(static_cast<double>(u) * u + static_cast<double>(v) * v));
    // The moved centre must stay inside both travels by the whole distance on every side.
    const bool travelOk = centreZ - distance >= s.Z_TRAVEL_MIN && centreZ + distance <= s.Z_TRAVEL_MAX &&
                          centreY - distance >= s.Y_TRAVEL_MIN && centreY + distance <= s.Y_TRAVEL_MAX;
    if (travelOk) {
        // A zero distance leaves reachAngle at 0 and keeps acos from dividing by zero.
        if (distance >= 1) {
            const double c = std::acos(static_cast<double>(-u) / static_cast<double>(distance)) * 180.0 / std::numbers::pi;
            int64_t angle = Trunc(c * 1000.0);
            // Example: u 0 and v 20000 give acos 0 = 90000. This is mirrored to 270000 because v
            // is positive, so reachAngle is 180000.
            if (-v < 0) angle = 360000 - angle;
            bar.reachAngle = Clamp32(angle - 90000);
        }
        bar.reachShift = Clamp32(distance);
        // Each pair must still span the diagonal within 2000. Otherwise only reachShift is kept.
        if (d > i1 + i3 + 2000 || d > i2 + i4 + 2000) return 0;
        bar.reachInner = 1;
        return 0;
    }
    bar.reachShift = 0; // the moved centre would leave the travel
    // The shift is refused, so the plain inner test applies with the narrow margin.
    if (d > twoI - 2000) return 0;
    bar.reachInner = 1;
    return 0;
}
