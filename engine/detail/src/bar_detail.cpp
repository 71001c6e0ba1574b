// Bar detail loading: the chosen bar's pieces and machinings read again from the list file, in
// two passes (the records counted, then each read and converted: bar_record_convert.cpp), the
// head slices of variant 1 turned into blade records, the pieces' end angles and names read,
// the record list made with room for the end cuts, and the sub-programs registered.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "engine/bar_computation.h"
#include "machine/bar_progress.h"
#include "machine/error_text.h"
#include "machine/globals.h"
#include "machine/lda_format.h"
#include "machine/ralla_tools.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/special_programs.h"
#include "machine/utils.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include "bar_detail_internal.h"

using bar_detail::CopyText;
using bar_detail::ListFile;
using bar_detail::PlaceHolds;
using bar_detail::RecordFitsSlots;
using bar_detail::SetBadRecordMessage;
using bar_detail::Text;

bar_detail::ListFile::~ListFile() {
    if (f != nullptr) std::fclose(f);
}

namespace {

// Passes over n bytes of a file read in order, as a relative seek would, but through the
// stream's buffer: a seek drops the buffer and costs system calls at every record of a long
// list. Past the end of the file it stops there, and the next read fails.
bool SkipForward(std::FILE* f, long n) {
    char scrap[512];
    while (n > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<long>(n, static_cast<long>(sizeof scrap)));
        const std::size_t got = std::fread(scrap, 1, want, f);
        n -= static_cast<long>(got);
        if (got < want) return std::ferror(f) == 0;
    }
    return true;
}

// Reads a stored record of `size` bytes into a zero-filled buffer of `cap` bytes (a longer
// record's extra bytes are skipped).
bool ReadRecord(std::FILE* f, uint8_t* buf, int cap, int size) {
    std::memset(buf, 0, static_cast<std::size_t>(cap));
    if (size <= 0) return false;
    const int take = std::min(size, cap);
    if (std::fread(buf, 1, static_cast<std::size_t>(take), f) != static_cast<std::size_t>(take)) return false;
    if (size > take && !SkipForward(f, size - take)) return false;
    return true;
}

// Per-piece values read from a stored piece record.
struct StoredPiece {
    std::string name, addInfo, texts[3];
    int32_t length = 0;
    int16_t machinings = 0;
    int32_t angle[2] = {};       // right, left
    int32_t second[2] = {};
    int32_t height[2] = {};
};

StoredPiece ReadPiece(const uint8_t* p) {
    StoredPiece s;
    s.name = Text(p + lda::piece::kName, lda::piece::kTextLen);
    s.length = RoundToTen(lda::GetI32(p + lda::piece::kLength));
    s.machinings = lda::GetI16(p + lda::piece::kMachiningCount);
    // The right end is the piece's first end, the left end its second one; each end's second
    // angle is its further angle and the slice height the value that belongs to it.
    s.angle[0] = lda::GetI32(p + lda::piece::kFirstAngle);
    s.angle[1] = lda::GetI32(p + lda::piece::kSecondAngle);
    s.second[0] = lda::GetI32(p + lda::piece::kFirstFurtherAngle);
    s.second[1] = lda::GetI32(p + lda::piece::kSecondFurtherAngle);
    s.height[0] = lda::GetI32(p + lda::piece::kFirstFurtherValue);
    s.height[1] = lda::GetI32(p + lda::piece::kSecondFurtherValue);
    s.addInfo = Text(p + lda::piece::kAddInfo, lda::piece::kTextLen);
    // The three texts carried over are the second, third and fourth piece texts.
    s.texts[0] = Text(p + lda::piece::kText3, lda::piece::kTextLen);
    s.texts[1] = Text(p + lda::piece::kText4, lda::piece::kTextLen);
    s.texts[2] = Text(p + lda::piece::kText5, lda::piece::kTextLen);
    return s;
}

// Head slices of one end on variant 1: 0 none, 1 angled (two records), 2 straight (one).
// Updates the end angle and second angle as the slice rules say.
int SliceOfEnd(int32_t& angle, int32_t& second, int32_t height, int32_t profileTop) {
    if (angle > 360000) SplitCompoundAngle(angle, &angle, &second);
    if (second == 90000 || second == 0 || height == 0) return 0;
    if (angle != 90000) return 1;
    if (height < profileTop) return 2;
    angle = second;
    return 0;
}

} // namespace

// The chosen bar's stored pieces and machinings read again from the list file, in file order.
class BarComputation::StoredRecords {
public:
    explicit StoredRecords(const BarRecord& bar, int formatVersion)
        : bar_(bar),
          formatVersion_(formatVersion),
          pieceSize_(bar.pieceRecordSize > 0 ? bar.pieceRecordSize : lda::kPieceSize),
          machSize_(bar.machiningRecordSize > 0 ? bar.machiningRecordSize : lda::kMachiningSize) {}

    // 0, or 1 with the message set.
    int Open(const char* path) {
        lf_.f = plat::OpenFile(path, "rb");
        if (lf_.f == nullptr) {
            SetErrorText("%s (LISTA1:%s )", MsgError("ERR_FILE"), path);
            return 1;
        }
        return 0;
    }
    // Back to the bar's first piece (or first machining).
    int Rewind() {
        if (std::fseek(lf_.f, bar_.firstPieceOffset, SEEK_SET) != 0) {
            SetErrorText("%s", MsgError("ERR_READ"));
            return 1;
        }
        return 0;
    }
    void Close() {
        std::fclose(lf_.f);
        lf_.f = nullptr;
    }
    // The next piece record.
    int ReadPieceRecord(StoredPiece& sp) {
        if (!ReadRecord(lf_.f, prec_, lda::kPieceSize, pieceSize_)) {
            SetErrorText("%s", MsgError("ERR_READ"));
            return 1;
        }
        sp = ReadPiece(prec_);
        return 0;
    }
    // The next machining record and its tail, into record and tail.
    int ReadMachining(int* tailLen) {
        if (!ReadRecord(lf_.f, record, lda::kMachiningSize, machSize_)) {
            SetErrorText("%s", MsgError("ERR_READ"));
            return 1;
        }
        MigrateListRecord(formatVersion_, record, bar_.length);
        if (!RecordFitsSlots(record)) {
            SetBadRecordMessage(record);
            return 1;
        }
        *tailLen = lda::GetI16(record + lda::mach::kTailLength);
        if (*tailLen > 0 &&
            std::fread(tail, 1, static_cast<std::size_t>(*tailLen), lf_.f) != static_cast<std::size_t>(*tailLen)) {
            SetErrorText("%s", MsgError("ERR_READ"));
            return 1;
        }
        return 0;
    }

    uint8_t record[lda::kMachiningSize];
    uint8_t tail[lda::kMaxTail];

private:
    const BarRecord& bar_;
    int formatVersion_;
    int pieceSize_;
    int machSize_;
    ListFile lf_;
    uint8_t prec_[lda::kPieceSize];
};

namespace {

// A piece's two end shapes. On variant 1 a head slice becomes blade records (two for an
// angled slice, whose end then stands square); on the others a second angle is refused.
// 0, or 1 with the message set.
int ReadEndShapes(const BarRecord& bar, int32_t profileTop, StoredPiece& sp, WorkingPiece& p,
                  std::vector<BladeCutRecord>& blades) {
    if (MachineVariant == 1) {
        for (int e = 0; e < 2; ++e) {
            const int kind = SliceOfEnd(sp.angle[e], sp.second[e], sp.height[e], profileTop);
            int32_t& slice = e == 0 ? p.rightSlice : p.leftSlice;
            slice = kind;
            if (kind == 1) {
                blades.emplace_back();
                blades.emplace_back();
                BuildAngledSliceCut(blades[blades.size() - 2], blades.back(), bar, e, sp.angle[e], sp.second[e],
                                    sp.height[e], sp.length);
                (e == 0 ? p.rightSliceAngle : p.leftSliceAngle) = sp.angle[e];
                sp.angle[e] = 90000;
            } else if (kind == 2) {
                blades.emplace_back();
                BuildStraightSliceCut(blades.back(), bar, e, sp.second[e], sp.height[e], sp.length);
            }
        }
    } else {
        for (int e = 0; e < 2; ++e)
            if (sp.second[e] != 90000 && sp.second[e] != 0) {
                SetErrorText("%s", MsgError("ERR_LISTA_PEZZI"));
                return 1;
            }
    }
    p.rightSecondAngle = sp.second[0];
    p.leftSecondAngle = sp.second[1];
    // Variant 2 cuts its ends at 45 or 90 degrees only.
    if (MachineVariant == 2)
        for (int e = 0; e < 2; ++e) {
            sp.angle[e] = RoundToTen(sp.angle[e]);
            if (sp.angle[e] != 45000 && sp.angle[e] != 90000) {
                SetErrorText("%s", MsgError("ERR_LISTA_PEZZI"));
                return 1;
            }
        }
    return 0;
}

// The end angles as read, their sign flags and their range. 0, or 1 with the message set.
int ReadEndAngles(const StoredPiece& sp, WorkingPiece& p) {
    p.ADxRead = sp.angle[0];
    p.ASxRead = sp.angle[1];
    for (int e = 0; e < 2; ++e) {
        int64_t a = sp.angle[e]; // 64 bits: the lower edge is turned positive too
        int32_t flag = 0;
        if (a < 0) {
            if (a != -90000) flag = 1;
            a = -a;
        }
        // Later steps divide by the sine and tangent of an end angle: 0 and 180 degrees and
        // beyond are refused on every variant.
        bool ok = a > 0 && a < 180000;
        if (ok && MachineVariant != 1)
            ok = g_machineOption == 2 ? (a == 45000 || a == 90000) : (a >= 22500 && a <= 90000);
        if (!ok) {
            SetErrorText("%s", MsgError("WRONG_ANG_PIECE"));
            return 1;
        }
        (e == 0 ? p.ADx : p.ASx) = static_cast<int32_t>(a);
        (e == 0 ? p.SDx : p.SSx) = flag;
    }
    return 0;
}

// The piece's name (the bar's code or nothing: its number), its added information (the
// companion file's, else the list's) and its texts.
void ReadPieceNames(const StoredPiece& sp, const BarRecord& bar, int pieceIndex, const char* companionPath,
                    WorkingPiece& p) {
    char nameBuf[kPieceTextSize];
    CopyText(nameBuf, sizeof nameBuf, sp.name);
    SpaceToUnderscore(nameBuf);
    std::string nm = nameBuf;
    if (nm == std::string("<") + bar.code + ">") nm = bar.code;
    if (nm.empty() || strcasecmp(nm.c_str(), bar.code) == 0) nm = "#" + std::to_string(pieceIndex + 1);
    CopyText(nameBuf, sizeof nameBuf, nm);
    TrimTextField(nameBuf);
    CopyText(p.Nome, sizeof p.Nome, nameBuf);
    CopyText(p.addInfoKey, sizeof p.addInfoKey, nameBuf);
    char info[kPieceTextSize] = {};
    plat::GetProfileString(nameBuf, "ADDINFO", "", info, sizeof info, plat::NativePath(companionPath).c_str());
    CopyText(p.ADDINFO, sizeof p.ADDINFO, info[0] != '\0' ? std::string(info) : sp.addInfo);
    for (int t = 0; t < 3; ++t) CopyText(p.texts[t], sizeof p.texts[t], sp.texts[t]);
}

} // namespace

int BarComputation::LoadBarDetail(int barIndex) {
    if (StartBarDetail(barIndex) != 0) return 1;
    // The pieces are read again at the offsets of the first reading: only from that same file.
    if (!IsStillTheListRead()) return 1;
    StoredRecords stored(*currentBar, formatVersion_);
    if (stored.Open(ListPath()) != 0) return 1;
    int storedTotal = 0;
    if (CountStoredRecords(stored, &storedTotal) != 0) return 1;
    int runningId = 0;
    int converted = 0;
    if (ReadStoredRecords(stored, storedTotal, runningId, converted) != 0) return 1;
    stored.Close();
    MakeRecordList(converted);
    if (RegisterSubPrograms() != 0) return 1;
    PrepareEndCutRecords(runningId);
    return 0;
}

int BarComputation::StartBarDetail(int barIndex) {
    if (barIndex < 0 || barIndex >= BarCount() || g_pSettings == nullptr || g_pRallaTools == nullptr) {
        SetErrorText("%s", MsgError("ERR_READ"));
        return 1;
    }
    currentBar = Bar(barIndex);
    currentBarIndex = barIndex;
    PlanOwnSetup();
    if (g_pSpecialPrograms != nullptr) g_pSpecialPrograms->ClearSpecialList();
    havePrevFace_ = false;
    piecesDone = 0;
    if (g_pSettings->MEM_PEZZI != 0)
        piecesDone = ReadFittingBarProgress(currentBar->index, ListPath(), PieceCountOfDetail()).piecesDone;
    return 0;
}

int BarComputation::PieceCountOfDetail() const {
    const bool hasPieces = currentBar->firstPieceIndex >= 0 && currentBar->pieceCount > 0;
    return hasPieces ? currentBar->pieceCount : 0;
}

int BarComputation::CountStoredRecords(StoredRecords& stored, int* storedTotal) {
    // First pass: the stored machinings and the head-slice records of every piece.
    const BarRecord& bar = *currentBar;
    const int32_t profileTop = BarEngineValues(bar).profileTop;
    const int nPieces = PieceCountOfDetail();
    int slicesTotal = 0;
    *storedTotal = 0;
    // The pieces are laid one after the other from the bar's head: the bar, and its pieces
    // together, within the lengths a list may hold.
    if (!PlaceHolds(bar.length)) {
        SetErrorText("%s", MsgError("ERR_READ"));
        return 1;
    }
    int64_t piecesLength = 0;
    if (stored.Rewind() != 0) return 1;
    if (nPieces > 0) {
        for (int i = 0; i < nPieces; ++i) {
            StoredPiece sp;
            if (stored.ReadPieceRecord(sp) != 0) return 1;
            piecesLength += std::llabs(int64_t{sp.length});
            if (sp.machinings < 0 || !PlaceHolds(piecesLength)) {
                SetErrorText("%s", MsgError("ERR_READ"));
                return 1;
            }
            if (MachineVariant == 1)
                for (int e = 0; e < 2; ++e) {
                    const int kind = SliceOfEnd(sp.angle[e], sp.second[e], sp.height[e], profileTop);
                    slicesTotal += kind == 1 ? 2 : (kind == 2 ? 1 : 0);
                }
            *storedTotal += sp.machinings;
            for (int k = 0; k < sp.machinings; ++k) {
                int tl = 0;
                if (stored.ReadMachining(&tl) != 0) return 1;
            }
        }
    } else {
        *storedTotal = bar.machiningCount > 0 ? bar.machiningCount : 0;
    }
    orderedMachinings = *storedTotal + slicesTotal;
    records.reserve(static_cast<std::size_t>(orderedMachinings + 2 * nPieces));
    return 0;
}

int BarComputation::ReadStoredRecords(StoredRecords& stored, int storedTotal, int& runningId, int& converted) {
    // Second pass: the machinings of a bar without pieces, or each piece with its own.
    if (stored.Rewind() != 0) return 1;
    const int nPieces = PieceCountOfDetail();
    if (nPieces == 0) {
        for (int k = 0; k < storedTotal; ++k) {
            int tl = 0;
            if (stored.ReadMachining(&tl) != 0) return 1;
            ++runningId;
            WorkingMachining* m = NewRecord();
            if (ConvertRecord(stored.record, stored.tail, tl, *m, nullptr, 0, runningId, false) != 0) return 1;
            records.push_back(m);
            ++converted;
        }
    }
    for (int i = 0; i < nPieces; ++i)
        if (ReadPieceDetail(stored, i, runningId, converted) != 0) return 1;
    return 0;
}

int BarComputation::ReadPieceDetail(StoredRecords& stored, int i, int& runningId, int& converted) {
    const BarRecord& bar = *currentBar;
    StoredPiece sp;
    if (stored.ReadPieceRecord(sp) != 0) return 1;
    pieceStore_.push_back(std::make_unique<WorkingPiece>());
    WorkingPiece& p = *pieceStore_.back();
    pieces.push_back(&p);
    p.Id = i + 1;
    p.Lung = sp.length;
    p.made = i < piecesDone ? 1 : 0;
    p.rightSliceHeight = sp.height[0];
    p.leftSliceHeight = sp.height[1];
    std::vector<BladeCutRecord> blades;
    if (ReadEndShapes(bar, BarEngineValues(bar).profileTop, sp, p, blades) != 0) return 1;
    if (ReadEndAngles(sp, p) != 0) return 1;
    ReadPieceNames(sp, bar, i, CompanionPath(), p);
    p.Lav = sp.machinings + static_cast<int32_t>(blades.size());
    p.FstLav = converted;
    // The piece's records: its stored machinings, then the blade records of its head slices.
    // A piece made in an earlier run keeps none.
    for (int k = 0; k < p.Lav; ++k) {
        const uint8_t* rec;
        int tl = 0;
        const bool isBlade = k >= sp.machinings;
        if (!isBlade) {
            if (stored.ReadMachining(&tl) != 0) return 1;
            rec = stored.record;
        } else {
            rec = blades[static_cast<std::size_t>(k - sp.machinings)].bytes;
        }
        ++runningId;
        if (p.made != 0) continue;
        WorkingMachining* m = NewRecord();
        if (ConvertRecord(rec, isBlade ? nullptr : stored.tail, tl, *m, &p, i, runningId, isBlade) != 0) return 1;
        records.push_back(m);
        ++converted;
    }
    if (p.made != 0) {
        p.Lav = 0;
        p.FstLav = 0;
    }
    return 0;
}

void BarComputation::MakeRecordList(int converted) {
    // The converted machinings, then room for two end cuts of every piece still to make.
    cutCount = 2 * (PieceCountOfDetail() - piecesDone);
    machiningCount = orderedMachinings = converted;
    recordCount = orderedRecords = machiningCount + cutCount;
    for (int c = 0; c < cutCount; ++c) records.push_back(NewRecord());
    order = records;
}

int BarComputation::RegisterSubPrograms() {
    // The sub-programs the controller must load, once per name.
    const MachineSettings& s = *g_pSettings;
    MergeSort(order.data(), static_cast<std::size_t>(orderedMachinings), CompareProgramName);
    const char* prevName = nullptr;
    for (int i = 0; i < orderedMachinings; ++i) {
        WorkingMachining& m = *order[static_cast<std::size_t>(i)];
        if (MachineVariant == 1 && s.CONF_CARICO != 0 && m.TipoLavor == kKindRalla) m.AngFig = -m.AngFig;
        if (m.programKind == kProgramLoaded && (prevName == nullptr || strcasecmp(prevName, m.programName) != 0)) {
            const int res = g_pSpecialPrograms != nullptr ? g_pSpecialPrograms->AddSpecialProgram(m.programName) : 0;
            if (res == 1) {
                SetErrorText("%s", MsgError("TROPPE_FIG_SPECIAL"));
                return 1;
            }
            if (res != 0) {
                SetErrorText("%s %s", MsgError("ERR_NO_SPECIAL"), m.programName);
                return 1;
            }
        }
        if (m.programKind == kProgramLoaded) prevName = m.programName;
    }
    return 0;
}

void BarComputation::PrepareEndCutRecords(int runningId) {
    // The end-cut records follow the machinings with the next Ids.
    for (int c = 0; c < cutCount; ++c) {
        WorkingMachining& m = *order[static_cast<std::size_t>(orderedMachinings + c)];
        m.Id = runningId + 1 + c;
        m.Id2 = 0;
        m.active = 1;
        m.Insieme = kEndCutSet;
        m.Priorita = 1;
        m.NomeLdt[0] = '\0';
        m.IdLdt = 0;
        m.Lav_afterCount = 0;
        m.companion.reset();
        m.TipoLavor = kKindEndCut;
        m.OwnPositioning = 1;
        m.RallaDelta = kNoRallaAngle;
    }
}
