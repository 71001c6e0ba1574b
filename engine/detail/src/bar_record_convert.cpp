// Record conversion: a stored machining record of the list turned into a working record, in
// its steps: the kind (on variant 1 the blade tools make blade records), group, figure and its
// parameters, the tool (named, or chosen by diameter), the place and extents, the face angle,
// the speeds and marks, the program name (a special shape compiled or loaded as a sub-program)
// and the depth steps; on variant 1 the angle rules of the head-slice blade records.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/bar_computation.h"
#include "engine/shape_compiler.h"
#include "machine/error_text.h"
#include "machine/geometry.h"
#include "machine/globals.h"
#include "machine/lda_format.h"
#include "machine/path_table.h"
#include "machine/ralla_tools.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/units.h"
#include "machine/utils.h"

#include "bar_detail_internal.h"

using bar_detail::CopyText;
using bar_detail::PlaceHolds;
using bar_detail::RecordFitsSlots;
using bar_detail::SetBadRecordMessage;
using bar_detail::SetLdtMessage;
using bar_detail::Text;
using bar_detail::ToolNameOf;

namespace bar_detail {

std::string Text(const uint8_t* p, int n) {
    std::string s(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    const auto z = s.find('\0');
    if (z != std::string::npos) s.resize(z);
    return s;
}

// A tool name as the list gives it: cut at its first blank.
std::string ToolNameOf(const uint8_t* rec) {
    std::string n = Text(rec + lda::mach::kToolName, lda::mach::kToolNameLen);
    const auto b = n.find(' ');
    if (b != std::string::npos) n.resize(b);
    return n;
}

void SetLdtMessage(const char* key, const uint8_t* rec, bool spaced) {
    const std::string ldt = Text(rec + lda::mach::kNomeLdt, lda::mach::kNomeLdtLen);
    SetErrorText(spaced ? "%s (LDT:%s - %d)" : "%s (LDT:%s-%d)", MsgError(key), ldt.c_str(),
                 static_cast<int>(lda::GetI16(rec + lda::mach::kIdLdt)));
}

// A stored record's sizes that the engine relies on: tail length, parameter count and depth
// count. A record that does not hold together is refused before any of them is used.
bool RecordFitsSlots(const uint8_t* rec) {
    const int tail = lda::GetI16(rec + lda::mach::kTailLength);
    const int params = lda::GetI16(rec + lda::mach::kParamCount);
    const int32_t depths = lda::GetI32(rec + lda::mach::kDepthCount);
    // A special shape's name is written into the program: read again here, it must still be a
    // name the list reader accepts (the file may have changed since the list was opened).
    const bool shapeSafe = lda::GetI16(rec + lda::mach::kFigure) != 0 ||
                           (lda::IsTerminated(rec + lda::mach::kShapeName, lda::mach::kShapeNameLen) &&
                            lda::IsProgramSafeText(rec + lda::mach::kShapeName, lda::mach::kShapeNameLen));
    return tail >= 0 && tail <= lda::kMaxTail && params >= 0 && params <= kMaxFigureParams &&
           depths <= kMaxDepthSteps + 1 && shapeSafe;
}

void SetBadRecordMessage(const uint8_t* rec) { SetLdtMessage("ERR_BAD_RECORD", rec); }

void CopyText(char* dst, std::size_t size, const std::string& src) {
    if (size == 0) return;
    const std::size_t n = std::min(src.size(), size - 1); // cut to the field
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// The largest place, depth, extent or length a list may hold, read or formed, in thousandths
// of a millimetre: a kilometre, far beyond any bar the machine takes, and two of them still add,
// subtract or negate within 32 bits.
constexpr int64_t kMaxPlace = 1000000000;

bool PlaceHolds(int64_t v) { return v >= -kMaxPlace && v <= kMaxPlace; }

} // namespace bar_detail

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The values of a stored machining record that more than one step of its conversion reads.
struct StoredMachining {
    std::string tool;        // the stored tool name, empty for an automatic choice
    float direction = 0;     // direction angle: blade programs only
    float figureAngle = 0;
    float face = 0;          // face angle
    int16_t rotationSpeed = 0; // below 0: the tool's
};

StoredMachining ReadStoredMachining(const uint8_t* rec) {
    using namespace lda::mach;
    StoredMachining v;
    v.tool = ToolNameOf(rec);
    v.direction = lda::GetF32(rec + kDirectionAngle);
    v.figureAngle = lda::GetF32(rec + kFigureAngle);
    v.face = lda::GetF32(rec + kFaceAngle);
    v.rotationSpeed = lda::GetI16(rec + kRotationSpeed);
    return v;
}

// The record's kind: on variant 1 the two blade tools make blade records with their own
// figures. Returns the figure the record stands for.
int32_t ReadKind(const uint8_t* rec, const StoredMachining& v, WorkingMachining& m) {
    const MachineSettings& s = *g_pSettings;
    int32_t figure = lda::GetI16(rec + lda::mach::kFigure);
    m.TipoLavor = kKindRalla;
    if (MachineVariant == 1) {
        if (!v.tool.empty() && v.tool == s.QBLADE_NAME) {
            m.TipoLavor = kKindQBlade;
            figure = 6010;
        } else if (!v.tool.empty() && v.tool == s.SLICERBLADE_NAME) {
            m.TipoLavor = kKindSlicerBlade;
            figure = 6020;
        }
    }
    return figure;
}

// Group, priority and drawing; a direction only on the blade programs; at most 9999 groups
// per piece. 0, or 1 with the message set.
int ReadGroup(const uint8_t* rec, const StoredMachining& v, int32_t figure, WorkingMachining& m, int pieceIndex,
              int runningId, bool isBlade) {
    using namespace lda::mach;
    int32_t group = lda::GetI32(rec + kGroup);
    m.Priorita = lda::GetI32(rec + kPriority);
    CopyText(m.NomeLdt, sizeof m.NomeLdt, Text(rec + kNomeLdt, kNomeLdtLen));
    m.IdLdt = isBlade ? runningId : lda::GetI16(rec + kIdLdt);
    if ((rec[kDirectionFlag] != 0 || v.direction != 0.0f) && figure != 6010 && figure != 6020) {
        SetLdtMessage("ERR_DIR_LAV", rec);
        return 1;
    }
    if (group > 9999) {
        SetErrorText("%s", MsgError("TROPPI_INSIEMI"));
        return 1;
    }
    if (group > 0) {
        m.Insieme = pieceIndex * 10000 + group;
    } else {
        m.Insieme = 0;
        m.Priorita = 0;
    }
    return 0;
}

// Requested diameter, figure and its parameters. 0, or 1 with the message set.
int ReadFigure(const uint8_t* rec, int32_t figure, int formatVersion, WorkingMachining& m) {
    using namespace lda::mach;
    m.requestedDiameter = formatVersion >= 15 ? RoundToTen(lda::GetI32(rec + kRequestedDiameter)) : 0;
    m.Figura = figure;
    if (!RecordFitsSlots(rec)) {
        SetBadRecordMessage(rec);
        return 1;
    }
    m.paramCount = lda::GetI16(rec + kParamCount);
    for (int i = 0; i < kMaxFigureParams; ++i) m.params[i] = lda::GetI32(rec + kParams + 4 * i);
    return 0;
}

// Position and depths, and the extents: the tool path is the figure narrowed by the tool
// radius on every side (the path of the tool's centre); the radius side is the support-vice
// zone the record starts with. The values are formed in 64 bits: false (nothing set) when one
// of them leaves the places a record may hold.
bool ReadPlace(const uint8_t* rec, const BarValues& bv, bool noTool, const StoredMachining& v, WorkingMachining& m) {
    using namespace lda::mach;
    const MachineSettings& s = *g_pSettings;
    const int64_t x = lda::GetI32(rec + kX);
    const int64_t y = int64_t{lda::GetI32(rec + kY)} + bv.yOffset;
    const int64_t z = int64_t{lda::GetI32(rec + kZ)} + bv.zOffset;
    int64_t steps = m.depthSteps, stepDepth = m.stepDepth, totalDepth = m.totalDepth;
    if (!noTool) {
        steps = std::max<int64_t>(int64_t{lda::GetI32(rec + kDepthCount)} - 1, 1);
        stepDepth = lda::GetI32(rec + kStepDepth);
        totalDepth = steps * stepDepth;
    }
    const int64_t zDisimp = lda::GetI32(rec + kZDisimp);
    const int64_t addX = m.TipoLavor == kKindSlicerBlade ? 0 : x;
    const int64_t xFm = addX + lda::GetI32(rec + kXMin);
    const int64_t xFM = addX + lda::GetI32(rec + kXMax);
    const int64_t yFm = lda::GetI32(rec + kYMin);
    const int64_t yFM = lda::GetI32(rec + kYMax);
    const int64_t r = m.toolRadius;
    for (const int64_t w : {x, y, z, stepDepth, totalDepth, zDisimp, xFm, xFM, yFm, yFM, xFm + r, xFM - r, yFm + r,
                            yFM - r})
        if (!PlaceHolds(w)) return false;
    m.X = static_cast<int32_t>(x);
    m.Y = static_cast<int32_t>(y);
    m.Z = static_cast<int32_t>(z);
    m.depthSteps = static_cast<int32_t>(steps); // at most the depth slots: RecordFitsSlots
    m.stepDepth = static_cast<int32_t>(stepDepth);
    m.totalDepth = static_cast<int32_t>(totalDepth);
    m.Zdisimp = static_cast<int32_t>(zDisimp);
    m.Svuotam = rec[kSvuotam];
    m.Svuotam2 = rec[kSvuotam2];
    m.AngFig = StepIntoRange(ToThousandths(v.figureAngle), 360000, 0, 360000);
    m.SupportZone = MachineVariant == 2 ? -1 : (s.MORSE_SUPP > 0 ? 0 : -1);
    m.XFm = static_cast<int32_t>(xFm);
    m.XFM = static_cast<int32_t>(xFM);
    m.YFm = static_cast<int32_t>(yFm);
    m.YFM = static_cast<int32_t>(yFM);
    m.Xm = static_cast<int32_t>(xFm + r);
    m.XM = static_cast<int32_t>(xFM - r);
    m.Ym = static_cast<int32_t>(yFm + r);
    m.YM = static_cast<int32_t>(yFM - r);
    return true;
}

// The largest angle a record may hold, in degrees: angles are carried on in thousandths in 32
// bits with room for a turn either way, and the steps that bring one into a turn then take a
// few thousand steps at most.
constexpr double kMaxAngle = 2000000.0;

// The record's face, figure and direction angles within that bound (a value that is not a
// number is left to the steps that read it, as before).
bool AnglesHold(const StoredMachining& v) {
    for (const float a : {v.face, v.figureAngle, v.direction})
        if (std::fabs(static_cast<double>(a)) > kMaxAngle) return false;
    return true;
}

// The list's own speeds, the speed of rotation, the figure's sense and the marks.
void ReadSpeeds(const uint8_t* rec, const StoredMachining& v, const ToolRecord& tool, WorkingMachining& m) {
    using namespace lda::mach;
    const MachineSettings& s = *g_pSettings;
    for (int i = 0; i < 3; ++i) m.ownSpeeds[i] = lda::GetI32(rec + kSpeed1 + 4 * i);
    m.Vel_rot = m.ownSpeeds[0];
    m.Vel_lav = m.ownSpeeds[1];
    m.Vel_sfond = m.ownSpeeds[2];
    m.speedGiven = (m.ownSpeeds[0] != 0 || m.ownSpeeds[1] != 0 || m.ownSpeeds[2] != 0) ? 1 : 0;
    m.rotationSpeed = v.rotationSpeed >= 0 ? v.rotationSpeed : tool.speed;
    const int16_t sense = lda::GetI16(rec + kFigureSense);
    if (MachineVariant == 1 && m.TipoLavor == kKindSlicerBlade)
        m.figureSense = sense;
    else
        m.figureSense = sense == 1 ? 1 : (sense != 0 ? 0 : s.SENSO_FIGURE);
    m.markByte = rec[kByte251];
    m.roughMark1 = rec[kByte252];
    m.roughMark2 = rec[kByte253];
}

// A figure 30 stands for the figure in its first parameter, with the other two moved down.
void UnfoldFigure30(WorkingMachining& m) {
    if (m.Figura != 30) return;
    m.Figura = m.params[0] / 1000;
    m.params[0] = m.params[1];
    m.params[1] = m.params[2];
    m.params[2] = 0;
    m.paramCount = 2;
    if (m.Figura == 6000 && MachineVariant == 2) m.TipoLavor = kKindFigure6000;
}

// The depth-step records from the record's tail; false when a step's depth leaves the places
// a record may hold.
bool ReadDepthSteps(const uint8_t* tail, int tailLen, const StoredMachining& v, const ToolRecord& tool,
                    WorkingMachining& m) {
    if (tailLen <= 0 || tail == nullptr) return true;
    const int entries = std::min({tailLen / lda::kTailEntrySize, m.depthSteps, kMaxDepthSteps});
    for (int i = 0; i < entries; ++i) {
        const uint8_t* e = tail + i * lda::kTailEntrySize;
        DepthStepRecord& d = m.depthStepRecords[i];
        d.depth = lda::GetI32(e);
        if (!PlaceHolds(d.depth)) return false;
        for (int k = 0; k < 3; ++k) d.values[k] = lda::GetI32(e + 4 + 4 * k);
        d.flags = lda::GetI32(e + 16);
        d.value16 = lda::GetI16(e + 20);
        const int32_t sp = lda::GetI32(e + 22);
        d.speed = sp >= 0 ? sp : (v.rotationSpeed >= 0 ? v.rotationSpeed : tool.speed);
        if (d.values[0] != 0 || d.values[1] != 0 || d.values[2] != 0) m.speedGiven = 1;
    }
    if (entries > 0) {
        m.totalDepth = m.depthStepRecords[entries - 1].depth;
        m.depthStepMarker = 1;
    }
    return true;
}

} // namespace

int BarComputation::ConvertRecord(const uint8_t* rec, const uint8_t* tail, int tailLen, WorkingMachining& m,
                                  WorkingPiece* piece, int pieceIndex, int runningId, bool isBlade) {
    m.Id = runningId;
    m.Id2 = 0;
    m.active = 1;
    m.OwnPositioning = 1;
    m.RallaDelta = kNoRallaAngle;
    m.PieceRef = piece;
    const StoredMachining v = ReadStoredMachining(rec);
    const int32_t figure = ReadKind(rec, v, m);
    if (ReadGroup(rec, v, figure, m, pieceIndex, runningId, isBlade) != 0) return 1;
    if (ReadFigure(rec, figure, formatVersion_, m) != 0) return 1;
    // On variant 2 a figure 30 standing for 6000 has no tool.
    const bool noTool = MachineVariant == 2 && m.params[0] == 6000000;
    const ToolRecord* tool = nullptr;
    if (noTool)
        tool = &g_pRallaTools->Tool(0);
    else if (ConvertTool(rec, v.tool, m, &tool) != 0)
        return 1;
    if (!ReadPlace(rec, BarEngineValues(*currentBar), noTool, v, m) || !AnglesHold(v)) {
        SetBadRecordMessage(rec);
        return 1;
    }
    ConvertFaceAngle(v.face, m);
    ReadSpeeds(rec, v, *tool, m);
    UnfoldFigure30(m);
    if (m.Figura < 0) {
        SetErrorText("%s", MsgError("ERR_NUM_FIGURA"));
        return 1;
    }
    if (ConvertProgramName(rec, v.figureAngle, v.face, v.direction, m) != 0) return 1;
    if (!ReadDepthSteps(tail, tailLen, v, *tool, m)) {
        SetBadRecordMessage(rec);
        return 1;
    }
    return 0;
}

int BarComputation::ConvertTool(const uint8_t* rec, const std::string& storedTool, WorkingMachining& m,
                                const ToolRecord** tool) {
    const MachineSettings& s = *g_pSettings;
    std::string toolName = storedTool;
    m.Diam = lda::GetI32(rec + lda::mach::kDiameterIndex);
    bool automatic = false;
    if (toolName.empty()) {
        char chosen[10] = {};
        int32_t index = 0;
        if (ChooseAutomaticTool(m.Figura, m.requestedDiameter, chosen, &index) != 0) {
            SetLdtMessage("ERR_TOOL_AUTOM", rec);
            return 1;
        }
        toolName = chosen;
        m.Diam = index;
        automatic = true;
    }
    const int found = g_pRallaTools->FindTool(toolName.c_str());
    if (found < 0 && !(MachineVariant == 1 && IsBladeKind(m.TipoLavor))) {
        SetErrorText("%s", MsgError("WRONG_DRILL"));
        return 1;
    }
    m.Uten = found < 0 ? 0 : found;
    *tool = &g_pRallaTools->Tool(m.Uten);
    if (MachineVariant == 1 && IsBladeKind(m.TipoLavor)) {
        // The blade tool.
        m.Diam = s.DIAM_LAMA;
        m.toolRadius = s.DIAM_LAMA / 2;
        m.Figura = m.TipoLavor == kKindQBlade ? 6010 : 6020;
        return 0;
    }
    // A negative index is as wrong as one of 3 or more.
    if (!automatic && (m.Diam < 0 || m.Diam >= 3)) {
        SetErrorText("%s", MsgError("WRONG_DIAM"));
        return 1;
    }
    m.toolRadius = (*tool)->diameter[m.Diam] / 2;
    if (m.toolRadius < 1) {
        SetLdtMessage("ERR_RAGGIO", rec);
        return 1;
    }
    return 0;
}

void BarComputation::ConvertFaceAngle(float face, WorkingMachining& m) {
    if (havePrevFace_ && face == prevFace_) {
        m.Angolo = prevAngolo_;
        m.faceAngleRad = prevFaceRad_;
    } else {
        m.Angolo = StepIntoRange(ToThousandths(face), 180000, -179999, 360000);
        m.faceAngleRad = DegToRad(StepIntoRangeReal(face, 360, 0, 360));
    }
    havePrevFace_ = true;
    prevFace_ = face;
    prevAngolo_ = m.Angolo;
    prevFaceRad_ = m.faceAngleRad;
}

int BarComputation::ConvertProgramName(const uint8_t* rec, float figAngle, float face, float dirAngle,
                                       WorkingMachining& m) {
    using namespace lda::mach;
    const MachineSettings& s = *g_pSettings;
    std::string name;
    if (m.Figura == 0) {
        std::string shape = Text(rec + kShapeName, kShapeNameLen);
        const auto slash = shape.find_last_of("\\/:");
        if (slash != std::string::npos) shape = shape.substr(slash + 1);
        const auto dot = shape.find('.');
        if (dot != std::string::npos) shape.resize(dot);
        name = shape;
    } else {
        name = std::to_string(m.Figura);
    }
    if (m.Figura >= 1 && m.Figura <= 49) {
        m.programKind = kProgramFigure;
        CopyText(m.programName, sizeof m.programName, name + ".BRE");
        CopyText(m.cutTool, sizeof m.cutTool, Text(rec + kShortText, kShortTextLen));
    } else if (m.Figura == 0) {
        m.programKind = kProgramLoaded;
        CopyText(m.cutTool, sizeof m.cutTool, name);
        // A special shape: compiled into the program only when its file opens and the machine
        // is connected, else a sub-program "<name>.ISO" the controller loads.
        CopyText(m.programName, sizeof m.programName, std::string(s.DIR_VLK) + name + ".VLK");
        const int32_t res = TheShapeCompiler().CompilaSpeciale3((*g_pPathTable)[PathTable::kProgramDir],
                                                               m.programName, "BRE", 0, nullptr, nullptr, 0);
        if (static_cast<int16_t>(res) == 0 && g_machineConnected != 0)
            m.programKind = kProgramCompiled;
        else
            CopyText(m.programName, sizeof m.programName, name + ".ISO");
    } else {
        m.programKind = kProgramLoaded;
        if (m.Figura == 6000 && MachineVariant == 2) {
            g_pSettings->HeadCutAngled = 1;
            m.TipoLavor = kKindFigure6000;
        }
        if (MachineVariant == 1 && (m.Figura == 6010 || m.Figura == 6020)) {
            if (HeadAngleRules(m, rec, figAngle, face, dirAngle) != 0) return 1;
        }
        CopyText(m.cutTool, sizeof m.cutTool, name);
        CopyText(m.programName, sizeof m.programName, name + ".ISO");
    }
    CopyText(m.programName, sizeof m.programName, Upper(m.programName));
    CopyText(m.cutTool, sizeof m.cutTool, Upper(m.cutTool));
    return 0;
}

int BarComputation::HeadAngleRules(WorkingMachining& m, const uint8_t* rec, float figAngle, float face,
                                   float dirAngle) {
    const MachineSettings& s = *g_pSettings;
    const BarValues bv = BarEngineValues(*currentBar);
    m.AngFig = ToThousandths(figAngle);
    m.cutAngle = dirAngle;
    double f = face;
    while (f > 360) f -= 360;
    while (f < -360) f += 360;
    if (m.Figura == 6010) {
        if (f == 270 || f == -90) {
            m.AngFig += 180000;
            if (m.AngFig >= 360000) m.AngFig -= 360000;
            m.cutAngle += 180;
            if (m.cutAngle >= 360) m.cutAngle -= 360;
        } else if (f != 90) {
            SetLdtMessage("WRONG_INTEST", rec, true);
            return 1;
        }
        m.TipoLavor = kKindQBlade;
        return 0;
    }
    if (m.AngFig != 0 && m.AngFig != 180000) {
        SetLdtMessage("WRONG_INTEST", rec, true);
        return 1;
    }
    if (f > 0) {
        m.AngFig = 180000 - m.AngFig;
        m.cutAngle += 180;
    }
    m.AngFig = StepIntoRange(m.AngFig, 180000, -179999, 360000);
    if (m.AngFig > 90000 || m.AngFig < -90000) {
        SetLdtMessage("WRONG_INTEST", rec, true);
        return 1;
    }
    double head = m.cutAngle;
    if (s.CONF_CARICO != 0) {
        head = -head;
        if (head * 1000 < s.Q_MIN_LAMA) head += 360;
        else if (head * 1000 > s.Q_MAX_LAMA) head -= 360;
    }
    if (head * 1000 < s.Q_MIN_LAMA || head * 1000 > s.Q_MAX_LAMA) {
        SetLdtMessage("WRONG_INTEST", rec, true);
        return 1;
    }
    const double y = m.Y - std::sin(MilliDegToRad(m.AngFig)) * m.YFm;
    if (y < bv.profileBottom || y > bv.profileTop) {
        SetLdtMessage("INTEST_NO_PZ", rec, true);
        return 1;
    }
    m.TipoLavor = kKindSlicerBlade;
    return 0;
}
