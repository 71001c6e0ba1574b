// Tool checks: every bar's tools checked when a list opens (each tool the list names must be
// known, a machining without a tool must find one, and a bar's tools must fit the tool
// positions), and the automatic choice of a tool by the diameter a machining asks for.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/bar_computation.h"
#include "machine/error_text.h"
#include "machine/globals.h"
#include "machine/lda_format.h"
#include "machine/ralla_tools.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "platform/paths.h"

#include "bar_detail_internal.h"

using bar_detail::ListFile;
using bar_detail::RecordFitsSlots;
using bar_detail::SetBadRecordMessage;
using bar_detail::SetLdtMessage;
using bar_detail::ToolNameOf;

namespace {

// A list read from start to end through a window of its own, for the pass over every record of
// the list: a record is copied out of the window instead of fetched from the stream one call at
// a time (a large list has a hundred thousand of them). Reads, seeks and skips behave as
// ReadRecord, fseek and SkipForward on the stream do.
class ListWindow {
public:
    explicit ListWindow(std::FILE* f) : f_(f), bytes_(new uint8_t[kSize]) {}

    // Positions at offset (from the file's start); a place past the end makes the next read
    // fail, as with fseek.
    bool Seek(long offset) {
        if (offset < 0) return false;
        pos_ = offset;
        return true;
    }
    // ReadRecord: size bytes into a zero-filled buffer of cap bytes (a longer record's extra
    // bytes are passed over).
    bool Record(uint8_t* buf, int cap, int size) {
        std::memset(buf, 0, static_cast<std::size_t>(cap));
        if (size <= 0) return false;
        const int take = std::min(size, cap);
        if (Copy(buf, static_cast<long>(take)) != take) return false;
        return size <= take || Skip(size - take);
    }
    // SkipForward: passes over n bytes; past the end it stops there (the next read fails) and
    // only a read error is a failure.
    bool Skip(long n) {
        const long got = Copy(nullptr, n);
        return got == n || !error_;
    }

private:
    static constexpr long kSize = 1L << 18;

    // Copies (or, with dst null, passes over) up to n bytes from the position; returns how many.
    long Copy(uint8_t* dst, long n) {
        long done = 0;
        while (done < n) {
            if (pos_ < start_ || pos_ >= start_ + length_) {
                if (!Fill()) break;
            }
            const long have = std::min(n - done, start_ + length_ - pos_);
            if (dst != nullptr) std::memcpy(dst + done, bytes_.get() + (pos_ - start_), static_cast<std::size_t>(have));
            done += have;
            pos_ += have;
        }
        return done;
    }
    // Reads the window at the position; false at the end of the file or on an error.
    bool Fill() {
        start_ = pos_;
        length_ = 0;
        if (std::fseek(f_, pos_, SEEK_SET) != 0) {
            error_ = true;
            return false;
        }
        length_ = static_cast<long>(std::fread(bytes_.get(), 1, static_cast<std::size_t>(kSize), f_));
        if (length_ < kSize && std::ferror(f_) != 0) error_ = true;
        return length_ > 0;
    }

    std::FILE* f_;
    std::unique_ptr<uint8_t[]> bytes_;
    long pos_ = 0;
    long start_ = 0;
    long length_ = 0;
    bool error_ = false;
};

bool IsBladeName(const std::string& name) {
    const MachineSettings& s = *g_pSettings;
    return !name.empty() && (name == s.QBLADE_NAME || name == s.SLICERBLADE_NAME);
}

// Enters a tool among the bar's requested tools (first free position), unless it is there.
bool RequestTool(BarRecord& bar, int tool, int positions) {
    if (tool <= 0) return true;
    for (int p = 0; p < positions; ++p) {
        if (bar.requiredTools[p] == tool) return true;
        if (bar.requiredTools[p] == 0) {
            bar.requiredTools[p] = tool;
            return true;
        }
    }
    return false;
}

} // namespace

int BarComputation::ChooseAutomaticTool(int32_t figure, int32_t diameter, char name[10], int32_t* diameterIndex) {
    if (diameter == 0 || g_pRallaTools == nullptr) return 1;
    const int32_t d = diameter < 0 ? -diameter : diameter;
    int candTool = -1, candIndex = 0;
    int64_t bestDistance = INT64_MAX;
    bool taken = false;
    const int positions = std::min(g_rallaPositions, kRallaMaxPositions);
    // The set-up the machining will be worked with: the bar's own once the tool-setup optimiser
    // stored it, else (at list opening, or a bar computed outside a selection) the list's.
    const int32_t* setup = BarSetup();
    for (int p = 0; p < positions; ++p) {
        const int t = setup[p];
        if (t <= 0 || t >= g_pRallaTools->Count()) continue;
        const ToolRecord& tool = g_pRallaTools->Tool(t);
        if (!(tool.kind == 0 || (tool.kind == 1 && figure == 1))) continue;
        for (int k = 0; k < 3; ++k) {
            const int32_t D = tool.diameter[k];
            if (D < 1) break;
            const int64_t dist = std::llabs(int64_t{D} - d);
            if (dist < 5) {
                if (tool.kind == 1) {
                    std::snprintf(name, 10, "%s", tool.name);
                    *diameterIndex = k;
                    return 0;
                }
                if (!taken) {
                    candTool = t;
                    candIndex = k;
                    taken = true;
                }
                continue;
            }
            if (!taken && diameter > 0 && tool.kind == 0 && D < d + 5 && dist < bestDistance) {
                bestDistance = dist;
                candTool = t;
                candIndex = k;
            }
        }
    }
    if (candTool < 0) return 1;
    std::snprintf(name, 10, "%s", g_pRallaTools->Tool(candTool).name);
    *diameterIndex = candIndex;
    return 0;
}

int BarComputation::CheckListTools() {
    if (g_pSettings == nullptr || g_pRallaTools == nullptr) {
        SetErrorText("%s", MsgError("ERR_READ"));
        return 1;
    }
    // The whole list is read once more here, through a window that the seek to each bar
    // lands inside.
    ListFile lf;
    lf.f = plat::OpenFile(ListPath(), "rb");
    if (lf.f == nullptr) {
        SetErrorText("%s (LISTA2:%s )", MsgError("ERR_FILE"), ListPath());
        return 1;
    }
    ListWindow list(lf.f);
    uint8_t prec[lda::kPieceSize];
    uint8_t mrec[lda::kMachiningSize];
    const int slots = std::min(g_rallaPositions, kRallaMaxPositions);
    // The verdict on a named tool depends on its name only: a record naming the same tool field
    // as the one before takes the name and verdict found then.
    char lastField[lda::mach::kToolNameLen] = {};
    bool lastKnown = false;
    bool lastSkipped = false;
    std::string lastName;
    for (int b = 0; b < BarCount(); ++b) {
        const BarRecord& bar = *Bar(b);
        BarRecord& requesting = *Bar(b);
        const bool hasPieces = bar.firstPieceIndex >= 0 && bar.pieceCount > 0;
        const int pieceSize = bar.pieceRecordSize > 0 ? bar.pieceRecordSize : lda::kPieceSize;
        const int machSize = bar.machiningRecordSize > 0 ? bar.machiningRecordSize : lda::kMachiningSize;
        if (!list.Seek(bar.firstPieceOffset)) {
            SetErrorText("%s", MsgError("ERR_READ"));
            return 1;
        }
        std::string used[kRallaMaxPositions];
        auto checkRecords = [&](int count) -> int {
            for (int k = 0; k < count; ++k) {
                if (!list.Record(mrec, lda::kMachiningSize, machSize)) {
                    SetErrorText("%s", MsgError("ERR_READ"));
                    return 1;
                }
                // From the direct versions on, the migration changes only angles, limits, the
                // direction flag and bytes 252-253, none of which this check reads.
                if (formatVersion_ < lda::kVersionFirstDirect) MigrateListRecord(formatVersion_, mrec, bar.length);
                if (!RecordFitsSlots(mrec)) {
                    SetBadRecordMessage(mrec);
                    return 1;
                }
                // The tail is passed over for every record, blade records too, so that the
                // next record is read from its own place.
                const int tl = lda::GetI16(mrec + lda::mach::kTailLength);
                if (tl > 0 && !list.Skip(tl)) {
                    SetErrorText("%s", MsgError("ERR_READ"));
                    return 1;
                }
                const uint8_t* field = mrec + lda::mach::kToolName;
                const bool sameTool = lastKnown && std::memcmp(field, lastField, sizeof lastField) == 0;
                if (sameTool && lastSkipped) continue;
                std::string name = sameTool ? lastName : ToolNameOf(mrec);
                if (sameTool) {
                    // found and checked at an earlier record
                } else if (name.empty()) {
                    char chosen[10] = {};
                    int32_t index = 0;
                    const int32_t req = formatVersion_ >= 15 ? lda::GetI32(mrec + lda::mach::kRequestedDiameter) : 0;
                    if (ChooseAutomaticTool(lda::GetI16(mrec + lda::mach::kFigure), req, chosen, &index) != 0) {
                        SetLdtMessage("ERR_TOOL_AUTOM", mrec);
                        return 1;
                    }
                    name = chosen;
                    // An automatic tool is one of the bar's tools: the tool-setup optimiser keeps
                    // it mounted for the bar like a tool the list names.
                    if (!RequestTool(requesting, g_pRallaTools->FindTool(chosen), slots)) {
                        SetErrorText("%s %s", MsgError("TROPPI_UTEN"), bar.displayLabel);
                        return 1;
                    }
                } else {
                    lastSkipped = MachineVariant == 1 && IsBladeName(name);
                    if (!lastSkipped && g_pRallaTools->FindTool(name.c_str()) < 0 && !IsBladeName(name)) {
                        SetErrorText("%s", MsgError("WRONG_DRILL"));
                        return 1;
                    }
                    std::memcpy(lastField, field, sizeof lastField);
                    lastName = name;
                    lastKnown = true;
                    if (lastSkipped) continue;
                }
                bool placed = false;
                for (int sl = 0; sl < slots && !placed; ++sl) {
                    if (used[sl] == name) placed = true;
                    else if (used[sl].empty()) {
                        used[sl] = name;
                        placed = true;
                    }
                }
                if (!placed) {
                    SetErrorText("%s %s", MsgError("TROPPI_UTEN"), bar.displayLabel);
                    return 1;
                }
            }
            return 0;
        };
        if (hasPieces) {
            for (int i = 0; i < bar.pieceCount; ++i) {
                if (!list.Record(prec, lda::kPieceSize, pieceSize)) {
                    SetErrorText("%s", MsgError("ERR_READ"));
                    return 1;
                }
                if (checkRecords(lda::GetI16(prec + lda::piece::kMachiningCount)) != 0) return 1;
            }
        } else if (checkRecords(bar.machiningCount) != 0) {
            return 1;
        }
    }
    return 0;
}
