// Checks of the current bar: the pieces laid out along the bar (and slots joined across a
// shared cut), the tools against the figures, reach and speeds of every machining, and the
// order of taps and countersinks against drillings.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "engine/bar_computation.h"
#include "machine/error_text.h"
#include "machine/globals.h"
#include "machine/params.h"
#include "machine/ralla_tools.h"
#include "machine/settings.h"
#include "machine/settings_support.h"
#include "machine/utils.h"

namespace {

// Every check below reads the settings through this. It dereferences g_pSettings without a check,
// so settings must be loaded before any check runs.
const MachineSettings& S() { return *g_pSettings; }

// The tolerance is inclusive, and the difference is taken in 64 bits so that two 32-bit values far
// apart cannot overflow. Within(100, 105, 5) holds; Within(100, 106, 5) does not.
bool Within(int64_t a, int64_t b, int64_t tol) { return std::llabs(a - b) <= tol; }

// The end indices of a placement: the end that faces the head and the one that faces the tail.
struct Ends {
    // Index of the end placed against the previous piece's tail, 0 or 1. It is {0, 1} for normal
    // loading and {1, 0} for the mirrored placement.
    int head;
    // The other end, whose X values are derived from the head once the piece is placed.
    int tail;
};

// Each end owns two X values stored side by side at 2 * end + k, so end 1 with k 0 is endCutX[2].
// A reference is returned so the placement writes straight into the piece.
int32_t& EndX(WorkingPiece& p, int end, int k) { return p.endCutX[2 * end + k]; }
// End 0 reads ADx and any other end reads ASx. Angles are thousandths of a degree (the slice
// builders divide by 1000), so 90000 is the 90° end that the placement and the slot merge test
// for.
int32_t& EndAngle(WorkingPiece& p, int end) { return end == 0 ? p.ADx : p.ASx; }
// A nonzero flag makes callers swap the end's two X values, or the two slope offsets in the
// placement.
int32_t EndFlag(const WorkingPiece& p, int end) { return end == 0 ? p.SDx : p.SSx; }

// Cut allowance of variants 0 and 2 before the first piece and between pieces: one blade
// thickness, so that a cut whose own trim is shorter than its kerf (an angled end on variant 2
// trims nothing) never takes its kerf out of the piece or the bar before it.
int32_t CutAllowance() { return S().SPESS_LAMA; }

// The separation between two pieces that do not share a cut, for the computation's own bar.
int32_t Separation(const BarComputation& bc) {
    // Variant 1 uses the current bar's loading offset. Any other variant, and variant 1 before a
    // bar is set, falls back to one blade thickness.
    return MachineVariant == 1 && bc.currentBar != nullptr ? BarEngineValues(*bc.currentBar).loadingOffset
                                                           : CutAllowance();
}

// Three runs of three figure numbers: 7012 matches, while 7004 and 7010 do not. Both the reach
// check and the special-profile rules key on this.
bool IsSpecialToolFigure(int32_t f) {
    return (f >= 7001 && f <= 7003) || (f >= 7011 && f <= 7013) || (f >= 7021 && f <= 7023);
}

} // namespace

// ---------------------------------------------------------------- bar length

static int PlaceGeneric(BarComputation& bc, WorkingPiece& q, WorkingPiece& p, Ends e, int32_t separation) {
    // q is the piece being placed and p the one placed just before it; q's head end is set so that
    // it clears p's tail end. Returns 0 when the two share one cut and 1 when a gap is left
    // between them.
    const MachineSettings& s = S();
    const int32_t bo = p.BladeOffset(e.tail);
    // a and b are p's tail X pair moved out by that cut's blade offset: the line q's head must not
    // pass.
    const int64_t a = int64_t{EndX(p, e.tail, 0)} + bo;
    const int64_t b = int64_t{EndX(p, e.tail, 1)} + bo;
    // s1 and s2 are q's head slope as offsets from its lower point; the end flag moves the slope
    // onto the other X.
    int64_t s1 = q.SlopeOffset(e.head), s2 = 0;
    if (EndFlag(q, e.head) != 0) std::swap(s1, s2);
    // m shifts q's head so that neither of its points passes a or b and at least one touches. With
    // a = b = 1000 and s1 = 50, m = 950, x1 = 1000 and x2 = 950.
    const int64_t m = std::min(a - s1, b - s2);
    const int64_t x1 = s1 + m, x2 = s2 + m;
    // How far q's outer head point lies beyond p's nearer tail point. It is 0 in the example
    // above, and 50 when p's tail runs 1000/950 against the same q head.
    const int64_t overlap = std::max(x1, x2) - std::min(a, b);
    // Reach of P's records over its tail end and of Q's records over its head end.
    int64_t reachP = p.SlopeOffset(e.tail);
    // reachP ends as the lowest XFm of p's records at its tail; a negative value is how far a
    // machining sticks out past the piece. A blade-kind record resets it to 0, dropping what
    // earlier records gave, and later records can still lower it.
    for (int i = p.FstLav; i < p.FstLav + p.Lav && i < static_cast<int>(bc.records.size()); ++i) {
        const WorkingMachining& r = *bc.records[static_cast<std::size_t>(i)];
        if (IsBladeKind(r.TipoLavor)) {
            reachP = 0;
            continue;
        }
        if (r.XFm >= reachP) continue;
        // A record at 90000 on an unflagged end, or at -90000 on a flagged one, counts only when
        // it goes below 0, past the piece. Any other angle counts as soon as it lowers the reach.
        const bool counts = r.XFm < 0 || !((r.Angolo == 90000 && EndFlag(p, e.tail) == 0) ||
                                           (r.Angolo == -90000 && EndFlag(p, e.tail) != 0));
        if (counts) reachP = r.XFm;
    }
    // The loop mirrors the one above for q's head: it finds the highest XFM, where a value beyond
    // Lung lies past q's head end.
    int64_t reachQ = int64_t{q.Lung} - q.SlopeOffset(e.head);
    for (int i = q.FstLav; i < q.FstLav + q.Lav && i < static_cast<int>(bc.records.size()); ++i) {
        const WorkingMachining& r = *bc.records[static_cast<std::size_t>(i)];
        if (IsBladeKind(r.TipoLavor)) {
            reachQ = 0;
            continue;
        }
        if (r.XFM <= reachQ) continue;
        const bool counts = r.XFM > q.Lung || !((r.Angolo == 90000 && EndFlag(q, e.head) == 0) ||
                                                (r.Angolo == -90000 && EndFlag(q, e.head) != 0));
        if (counts) reachQ = r.XFM;
    }
    // The gaps that keep protruding machinings clear. With overlap 0, a p record at XFm = -30
    // needs 30, and a q record at XFM = Lung + 20 needs 20.
    const int64_t need1 = overlap - reachP;
    const int64_t need2 = reachQ - q.Lung + overlap;
    // Two ends can share one cut when both are 90°, or when their angles match with opposite flags
    // so the slopes fit into each other.
    bool share = (EndAngle(q, e.head) == 90000 && EndAngle(p, e.tail) == 90000) ||
                 (EndAngle(q, e.head) == EndAngle(p, e.tail) && EndFlag(q, e.head) != EndFlag(p, e.tail));
    // With CK_UNION_TAGLI set, sharing is dropped when a protruding machining needs more than the
    // blade offset.
    if (share && s.CK_UNION_TAGLI != 0 && std::max(need1, need2) > bo) share = false;
    // On a shared cut, q's head sits one blade offset past p's tail and the cut is counted once,
    // hence one ordered record and one cut fewer.
    if (share) {
        EndX(q, e.head, 0) = static_cast<int32_t>(x1 - bo);
        EndX(q, e.head, 1) = static_cast<int32_t>(x2 - bo);
        q.sharedCut = 1;
        --bc.orderedRecords;
        --bc.cutCount;
        return 0;
    }
    // Otherwise the gap is the largest of three values: blade offset plus separation, need1 and
    // need2. With bo 4, separation 4 and need1 30, the gap is 30.
    int64_t g = int64_t{bo} + separation;
    g = std::max({g, need1, need2});
    EndX(q, e.head, 0) = static_cast<int32_t>(x1 - g);
    EndX(q, e.head, 1) = static_cast<int32_t>(x2 - g);
    return 1;
}

// Normal loading: q's end 0 meets p's end 1.
int BarComputation::PlacePiece(WorkingPiece& q, WorkingPiece& p) { return PlaceGeneric(*this, q, p, {0, 1}, Separation(*this)); }

// Reversed loading on variant 1 (see CheckBarLength): q's end 1 meets p's end 0.
int BarComputation::PlacePieceMirrored(WorkingPiece& q, WorkingPiece& p) {
    return PlaceGeneric(*this, q, p, {1, 0}, Separation(*this));
}

void BarComputation::RenumberGroup(WorkingPiece& q, int32_t from, int32_t to) {
    // Only q's records are touched, and the loop stops at the end of records even if FstLav + Lav
    // runs past it.
    for (int i = q.FstLav; i < q.FstLav + q.Lav && i < static_cast<int>(records.size()); ++i)
        if (records[static_cast<std::size_t>(i)]->Insieme == from) records[static_cast<std::size_t>(i)]->Insieme = to;
}

// Joins slots of p that run out past its low end with matching slots of q that run out past its
// head, after the two share a cut, and returns how many were joined. The joined machining is p's
// record, lengthened; q's partner is switched off.
int BarComputation::MergeAdjacentSlots(WorkingPiece& q, WorkingPiece& p, int32_t offset) {
    // Only a 90° end 0 on q is considered; any other angle joins nothing.
    if (q.ADx != 90000) return 0;
    const MachineSettings& s = S();
    const int qEnd = std::min<int>(q.FstLav + q.Lav, static_cast<int>(records.size()));
    const int pEnd = std::min<int>(p.FstLav + p.Lav, static_cast<int>(records.size()));
    // OrderState serves here as a mark on q records already found not to run past q's head, so
    // later p records skip them. It is cleared first so that only this call's marks count.
    for (int i = q.FstLav; i < qEnd; ++i) records[static_cast<std::size_t>(i)]->OrderState = 0;
    int joined = 0;
    const int32_t span = s.X_TRAVEL_MAX - s.X_TRAVEL_MIN;
    for (int i = p.FstLav; i < pEnd; ++i) {
        WorkingMachining& m = *records[static_cast<std::size_t>(i)];
        // Candidates are active records of figure 2 or 3 with XFm < 0 (outside p), at a figure
        // angle that is a multiple of 90°.
        if (m.active == 0 || m.XFm >= 0 || (m.Figura != 2 && m.Figura != 3)) continue;
        if (m.AngFig != 0 && m.AngFig != 90000 && m.AngFig != 180000 && m.AngFig != 270000) continue;
        WorkingMachining* found = nullptr;
        // The partner is the first active, unmarked q record whose XFM passes q.Lung; the records
        // passed over get marked. A partner that fails the tests below stays unmarked and is
        // offered again to the next p record.
        for (int j = q.FstLav; j < qEnd && found == nullptr; ++j) {
            WorkingMachining& c = *records[static_cast<std::size_t>(j)];
            if (c.OrderState != 0 || c.active == 0) continue;
            if (c.XFM > q.Lung)
                found = &c;
            else
                c.OrderState = 1;
        }
        if (found == nullptr) continue;
        WorkingMachining& c = *found;
        // Everything but the length must agree. Steps, depth, figure, angle, Y, Z, Zdisimp and
        // pocketing must match, within 5 where a tolerance is used; figure angles must be equal or
        // half a turn apart; tool, diameter index and priority must be the same.
        if (c.depthSteps != m.depthSteps || !Within(c.stepDepth, m.stepDepth, 5)) continue;
        if (c.Figura != m.Figura || c.Angolo != m.Angolo || !Within(c.Y, m.Y, 5) || !Within(c.Z, m.Z, 5)) continue;
        if (!Within(c.Zdisimp, m.Zdisimp, 5) || c.Svuotam != m.Svuotam) continue;
        if (!(c.AngFig == m.AngFig || std::abs(c.AngFig - m.AngFig) == 180000)) continue;
        if (c.Uten != m.Uten || c.Diam != m.Diam || c.Priorita != m.Priorita) continue;
        // For figure angles 0 and 180000 the slot's length is params[0]; for 90000 and 270000 it
        // is params[1].
        const bool along = m.AngFig == 0 || m.AngFig == 180000;
        const int k = along ? 0 : 1;  // the parameter that holds the length
        const int o = along ? 1 : 0;  // the one that must agree
        if (c.params[o] != m.params[o]) continue;
        if (m.Figura == 2 && c.params[2] != m.params[2]) continue;
        // The joined length is the inside parts of both slots plus the shared cut's offset. With
        // c.params[k] 100 and XFM = Lung + 40, and m.params[k] 80 with XFm = -30, offset 4 gives
        // 60 + 50 + 4 = 114.
        const int64_t qOver = int64_t{c.XFM} - q.Lung;
        const int64_t mOver = -int64_t{m.XFm};
        const int64_t len = int64_t{c.params[k]} - qOver - mOver + m.params[k] + offset;
        const int32_t D = g_pRallaTools->Tool(m.Uten).diameter[std::clamp(m.Diam, 0, 2)];
        // The join is skipped when the slot less one tool diameter exceeds the X travel.
        if (len - D > span) continue;
        m.params[k] = static_cast<int32_t>(len);
        const bool differed = c.AngFig != m.AngFig;
        // A crosswise figure 3 becomes figure 2 with three parameters, the third being half the
        // second. If the second is then the larger, the two swap and the angle turns to 180000.
        if (!along && m.Figura == 3) {
            m.Figura = 2;
            std::snprintf(m.programName, sizeof m.programName, "%d.BRE", 2);
            m.paramCount = 3;
            m.params[2] = m.params[1] / 2;
            if (m.params[1] > m.params[0]) {
                std::swap(m.params[0], m.params[1]);
                m.AngFig = 180000;
            }
        }
        // For partners half a turn apart the angle is set here, overriding the one set just above.
        if (differed) m.AngFig = along ? 180000 : 270000;
        // m keeps its XFM and grows toward lower X; XFm, the middle X and the tool-centre bounds
        // XM and Xm follow from len and half the diameter.
        m.XFm = static_cast<int32_t>(m.XFM - len);
        m.XM = m.XFM - D / 2;
        m.X = static_cast<int32_t>(m.XFM - len / 2);
        m.Xm = m.XFm + D / 2;
        // The partner is recorded in Id2 and switched off. Group numbers are merged into m's, or m
        // takes c's when it has none.
        m.Id2 = c.Id;
        c.active = 0;
        if (m.Insieme != 0 && c.Insieme != 0)
            RenumberGroup(q, c.Insieme, m.Insieme);
        else if (c.Insieme != 0)
            m.Insieme = c.Insieme;
        ++joined;
    }
    return joined;
}

// Places every piece not yet made from the bar's head toward its tail, writing both X values of
// each end. Returns 1 with the error text set when the last tail leaves less than the least
// offcut. joined, when given, counts slots merged across shared cuts; a null pointer skips
// merging.
int BarComputation::CheckBarLength(int* joined) {
    const MachineSettings& s = S();
    const BarValues bv = BarEngineValues(*currentBar);
    // Variant 1 with CONF_CARICO set loads the bar reversed: end 1 faces the head and pieces go
    // through PlacePieceMirrored.
    const bool reversed = MachineVariant == 1 && s.CONF_CARICO != 0;
    const Ends e = reversed ? Ends{1, 0} : Ends{0, 1};
    WorkingPiece* prev = nullptr;
    // If every piece is already made, the loop changes nothing and the whole bar length is checked
    // against the least offcut.
    int32_t remaining = currentBar->length;
    for (WorkingPiece* qp : pieces) {
        if (qp->made != 0) continue;
        WorkingPiece& q = *qp;
        if (prev == nullptr) {
            const bool angled = EndAngle(q, e.head) != 90000;
            // The first piece starts below the bar length by the head trim: length 6000,
            // SCARTO_TESTA 20 and blade 4 put its head at 5976 on variant 0. Variant 2 takes half
            // the blade, and only for an angled end; variant 1 uses the bar's two head loading
            // offsets.
            int32_t x = currentBar->length;
            if (MachineVariant == 0)
                x -= s.SCARTO_TESTA + CutAllowance();
            else if (MachineVariant == 2)
                x -= s.SCARTO_TESTA + (angled ? CutAllowance() / 2 : 0);
            else
                x -= bv.headLoadingOffset + bv.headLoadingOffset2;
            // The head pair is the full X and X less the slope; a flagged end swaps them.
            EndX(q, e.head, 0) = x;
            EndX(q, e.head, 1) = x - q.SlopeOffset(e.head);
            if (EndFlag(q, e.head) != 0) std::swap(EndX(q, e.head, 0), EndX(q, e.head, 1));
            // Variant 2 records in the settings whether the head trim is angled or square.
            if (MachineVariant == 2) {
                if (angled)
                    g_pSettings->HeadCutAngled = 1;
                else
                    g_pSettings->HeadCutSquare = 1;
            }
        } else {
            const int placed = reversed ? PlacePieceMirrored(q, *prev) : PlacePiece(q, *prev);
            // After a shared cut (placed == 0), slots are joined when UNIONE_INTEST allows and a
            // counter was given. The head cut's blade offset is the join's extra length.
            if (placed == 0 && s.UNIONE_INTEST != 0 && joined != nullptr)
                *joined += MergeAdjacentSlots(q, *prev, q.BladeOffset(e.head));
        }
        // The tail end lies the piece's length and the blade offset of that cut behind the head end.
        EndX(q, e.tail, 0) = EndX(q, e.head, 0) - q.Lung - q.BladeOffset(e.tail);
        EndX(q, e.tail, 1) = EndX(q, e.tail, 0) + q.SlopeOffset(e.tail);
        if (EndFlag(q, e.tail) != 0) std::swap(EndX(q, e.tail, 0), EndX(q, e.tail, 1));
        // remaining keeps the lowest tail point of the last placed piece.
        remaining = std::min(EndX(q, e.tail, 0), EndX(q, e.tail, 1));
        prev = &q;
    }
    // On variant 2, an offcut at least DIM_MIN_SCARTO long also sets HeadCutSquare.
    if (MachineVariant == 2 && remaining >= s.DIM_MIN_SCARTO) g_pSettings->HeadCutSquare = 1;
    // Variant 1 takes the least tail from the bar's loading offset; other variants take it from
    // GetMachineTailScrap.
    const int32_t least = MachineVariant == 1 ? bv.tailLoadingOffset : GetMachineTailScrap(s);
    if (remaining < least) {
        // The bar as the confirmation shows it: its place among the bars chosen, "2 / 4".
        const int shownCount =
            selectedCount > currentBarIndex ? std::min(selectedCount, BarCount()) : BarCount();
        // The index is shown 1-based. When the current index is at or beyond selectedCount, the
        // count of all bars is shown instead of the selection.
        SetErrorText("%s %d / %d", MsgError("BAR_SHORT"), currentBarIndex + 1, shownCount);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- tools and figures

int BarComputation::CheckToolFigure(WorkingMachining& m, int secondTry) {
    // Tests whether the tool fits the machining's figure, and may change the figure to one the
    // tool works. A nonzero secondTry tests params2 silently: it sets no flags and no message,
    // makes no change from figure 2 to 3, and gives no relaxed limit for figure 5. Returns 1 on
    // refusal.
    const ToolRecord& tool = g_pRallaTools->Tool(m.Uten);
    // Diam picks one of three tool diameters; values out of range clamp to 0 or 2.
    const int32_t D = tool.diameter[std::clamp(m.Diam, 0, 2)];
    int32_t* par = secondTry != 0 ? m.params2 : m.params;
    auto fail = [&](const char* key, int flags) {
        if (secondTry == 0) {
            m.Flags |= flags;
            FormatMachiningMessage(m, key);
        }
        // fail returns 1 on both tries, but only the first try flags the machining and formats a
        // message.
        return 1;
    };
    auto setFigure = [&](int figure) {
        m.Figura = figure;
        std::snprintf(m.programName, sizeof m.programName, "%d.BRE", figure);
    };
    // A machining without a figure checks only its requested diameter. A positive value is an
    // upper bound with 5 of slack, a negative one asks for that diameter within 5, and zero asks
    // nothing.
    if (IsFigureMachining(m.Figura) == 0) {
        const int32_t r = m.requestedDiameter;
        if (r > 0 && D > r + 5) return fail("ERR_DIAM_UTEN", kFlagTool);
        if (r < 0 && !Within(D, -int64_t{r}, 5)) return fail("ERR_WRONG_DIAM", kFlagTool);
        return 0;
    }
    // Tool kinds 1 to 4 take only one figure each. Kinds 4 and 2 turn figure 1 into figure 6, and
    // kind 1 snaps the first parameter to the diameter, so 10003 against D 10000 becomes 10000.
    switch (tool.kind) {
    case 1:
        if (m.Figura == 1 && Within(par[0], D, 5)) {
            par[0] = D;
            return 0;
        }
        return fail("ERR_USO_PUNTA", kFlagTool);
    case 4:
        if (m.Figura == 1 && Within(par[0], D, 5)) {
            setFigure(6);
            m.depthSteps = 1;
            return 0;
        }
        return fail("ERR_USO_MASCHIO", kFlagTool);
    case 2:
        if (m.Figura == 1 && int64_t{par[0]} + 5 >= D) {
            setFigure(6);
            return 0;
        }
        return fail("ERR_USO_SVAS", kFlagTool);
    case 3:
        if (m.Figura == 7 && int64_t{std::min(par[0], par[1])} + 5 >= D) return 0;
        return fail("ERR_USO_DISCO", kFlagTool);
    default:
        break;
    }
    // Any other tool kind refuses figure 7 and goes on to the size rules.
    if (m.Figura == 7) return fail("ERR_USO_DISCO", kFlagTool);
    const int64_t p1 = par[0], p2 = par[1], p3 = par[2];
    // Figure 2's third parameter counts twice, as the figure's width: p3 20 gives w 40.
    const int64_t w = m.Figura == 2 ? 2 * p3 : p3;
    // The smallest of the figure's parameters present (at most three) must take the tool.
    const int64_t given[3] = {p1, p2, w};
    // paramCount clamps to 1..3, so only the given parameters compete; with two given, w is
    // ignored.
    const int n = std::clamp(m.paramCount, 1, 3);
    int64_t smallest = given[0];
    for (int i = 1; i < n; ++i) smallest = std::min(smallest, given[i]);
    if (smallest + 5 < D) return fail("ERR_DIAM_UTEN", kFlagTool);
    bool ok = true;
    switch (m.Figura) {
    case 2:
        // Figure 2 needs 90 to spare on both sides. With p3 20, p1 200 and p2 150 pass; p2 60
        // turns it into figure 3 on the first try; p2 35 fails.
        if (p1 >= w + 90 && p2 >= w + 90) break;
        if (secondTry == 0 && p1 >= w + 90 && p2 >= w) {
            setFigure(3);
            m.paramCount = 2;
            break;
        }
        ok = false;
        break;
    // Figures 3 to 5 keep fixed margins of 90 between their parameters. Figure 5 on the first try
    // accepts a second parameter down to the diameter itself.
    case 3: ok = p1 >= p2 + 90; break;
    case 4: ok = p2 >= p3 + 90 && p1 >= p3 / 2 + p2 + 90; break;
    case 5: ok = p1 >= (p2 + D) / 2 + 90 && (p2 >= D + 90 || (secondTry == 0 && p2 >= D)); break;
    default: break;
    }
    if (!ok) return fail("ERR_PAR_FIGURA", kFlagFigure);
    // On the first try a figure 1 passes, but any depth step with bit 16 or value16 set is
    // cleared, flagged and reported; the check still returns 0.
    if (m.Figura == 1 && secondTry == 0) {
        for (int i = 0; i < std::min(m.depthSteps, kMaxDepthSteps); ++i) {
            DepthStepRecord& d = m.depthStepRecords[i];
            if ((d.flags & 16) != 0 || d.value16 != 0) {
                d.flags &= ~16;
                d.value16 = 0;
                m.Flags |= kFlagDepthSteps;
                FormatMachiningMessage(m, "ERR_SCARMAT");
            }
        }
    }
    return 0;
}

int BarComputation::CheckMachiningTool(WorkingMachining& m) {
    const MachineSettings& s = S();
    // A machining with no requested diameter and no figure needs no tool check, and both marks are
    // set to 1.
    if (m.requestedDiameter == 0 && IsFigureMachining(m.Figura) == 0) {
        m.roughMark1 = m.roughMark2 = 1;
        return 0;
    }
    if (CheckToolFigure(m, 0) != 0) return 1;
    const ToolRecord& tool = g_pRallaTools->Tool(m.Uten);
    // For a kind-0 tool on a figure without pocketing, with SGROSSATURA set, the figure is retried
    // shrunk by that allowance on each side. If the smaller figure fails, the marks are set to 1;
    // otherwise they stay as they were.
    if (m.Svuotam == 0 && s.SGROSSATURA > 0 && IsFigureMachining(m.Figura) != 0 && tool.kind == 0) {
        // Marks already at 1 (the second one too, unless there is a single depth step) mean the
        // question is settled, and nothing is redone.
        if (m.roughMark1 == 1 && (m.depthSteps == 1 || m.roughMark2 == 1)) return 0;
        for (int i = 0; i < kMaxFigureParams; ++i) m.params2[i] = m.params[i] - 2 * s.SGROSSATURA;
        // Figure 2's third parameter loses the allowance once, since it counts twice as width.
        if (m.Figura == 2) m.params2[2] = m.params[2] - s.SGROSSATURA;
        // The reduced-size test changes nothing of the record but its marks.
        WorkingMachining trial;
        // Only the fields the kind-0 path of CheckToolFigure reads are copied; secondTry 1 keeps
        // the trial from touching flags or messages.
        trial.Figura = m.Figura;
        trial.Uten = m.Uten;
        trial.Diam = m.Diam;
        trial.paramCount = m.paramCount;
        trial.requestedDiameter = m.requestedDiameter;
        std::memcpy(trial.params2, m.params2, sizeof trial.params2);
        if (CheckToolFigure(trial, 1) != 0) m.roughMark1 = m.roughMark2 = 1;
        return 0;
    }
    m.roughMark1 = m.roughMark2 = 1;
    return 0;
}

// ---------------------------------------------------------------- machinings

int BarComputation::CheckMachiningReach(WorkingMachining& m) {
    // The four corners of the machining's Y range, at its top and bottom depth, are turned into
    // head coordinates, and the first corner outside the Y or Z travel is refused.
    const MachineSettings& s = S();
    const BarValues bv = BarEngineValues(*currentBar);
    const ToolRecord& tool = g_pRallaTools->Tool(m.Uten);
    // The tool reaches L from its spindle: total length less half the spindle distance, and less
    // EXTRA_MAND_OUT when spindleFlag is 0.
    int32_t L = tool.totalLength - s.DIST_MANDRINI / 2;
    if (bv.spindleFlag == 0) L -= s.EXTRA_MAND_OUT;
    // A Zdisimp below 1 leaves the top at L itself.
    const int32_t top = m.Zdisimp >= 1 ? m.Zdisimp + L : L;
    const int32_t bottom = m.totalDepth + L;
    int position = -1;
    const int positions = std::min(g_rallaPositions, kRallaMaxPositions);
    const int32_t* tools = BarSetup();
    // position is the first set-up slot holding the tool, or -1 when none does, in which case no
    // slot offsets apply; a 0 entry is an empty slot.
    for (int p = 0; p < positions && position < 0; ++p)
        if (tools[p] != 0 && tools[p] == m.Uten) position = p;
    const bool specialProfile = strcasecmp(currentBar->series, "ALF_PLUS") == 0 &&
                                strcasecmp(currentBar->code, "120X300") == 0 && s.options.SLITTA_MAND1 != 0;
    // On the special profile, special figures on slot 0 skip the Y test only.
    const bool skipY = specialProfile && IsSpecialToolFigure(m.Figura) && position == 0;
    const int32_t pts[4][2] = {{m.YM, top}, {m.YM, bottom}, {m.Ym, top}, {m.Ym, bottom}};
    for (const auto& pt : pts) {
        const double c = pt[0], d = pt[1];
        double y, z;
        // The four named faces are quarter-turn rotations; kFace90 maps (c, d) to (rallaY - d,
        // rallaZ + c). Any other face uses the record's own cosine and sine.
        switch (m.Tipo) {
        case kFace0: y = m.rallaY + c; z = m.rallaZ + d; break;
        case kFace90: y = m.rallaY - d; z = m.rallaZ + c; break;
        case kFace180: y = m.rallaY - c; z = m.rallaZ - d; break;
        case kFaceMinus90: y = m.rallaY + d; z = m.rallaZ - c; break;
        default:
            y = c * m.cosine - d * m.sine + m.rallaY;
            z = d * m.cosine + c * m.sine + m.rallaZ;
            break;
        }
        if (position >= 0) {
            y -= s.OFFY_T[position];
            z -= s.OFFZ_T[position];
        }
        // The coordinates are truncated toward zero before the compare.
        const int32_t Y = static_cast<int32_t>(y), Z = static_cast<int32_t>(z);
        if (!skipY && (Y > s.Y_TRAVEL_MAX || Y < s.Y_TRAVEL_MIN)) {
            m.Flags |= kFlagReachY;
            // The message carries the overshoot: Y 1050 with Y_TRAVEL_MAX 1000 gives 50, and a
            // value below the minimum gives a negative one.
            FormatMachiningValueMessage(m, "ING_Y_LAV", Y > s.Y_TRAVEL_MAX ? Y - s.Y_TRAVEL_MAX : Y - s.Y_TRAVEL_MIN);
            return 1;
        }
        // Variant 2 skips the Z test for records of the figure-6000 kind.
        if (!(MachineVariant == 2 && m.TipoLavor == kKindFigure6000) && (Z > s.Z_TRAVEL_MAX || Z < s.Z_TRAVEL_MIN)) {
            m.Flags |= kFlagReachZ;
            FormatMachiningValueMessage(m, "ING_Z_LAV", Z > s.Z_TRAVEL_MAX ? Z - s.Z_TRAVEL_MAX : Z - s.Z_TRAVEL_MIN);
            return 1;
        }
    }
    return 0;
}

// Uses the same slot search as the reach check, without the position.
bool BarComputation::ToolIsMounted(const WorkingMachining& m) const {
    const int positions = std::min(g_rallaPositions, kRallaMaxPositions);
    const int32_t* tools = BarSetup();
    for (int p = 0; p < positions; ++p)
        if (tools[p] != 0 && tools[p] == m.Uten) return true;
    return false;
}

// Stops at the first refused machining, with its flags and message set, and returns 1; the
// machinings after it are not checked.
int BarComputation::CheckMachinings() {
    const MachineSettings& s = S();
    const BarValues bv = BarEngineValues(*currentBar);
    // Outside variant 1, when the bar asks for it, the lowest Xm of the ordered machinings less
    // X_TRAVEL_MIN must reach both minimumGrip and PERC_SBALZO_IN percent of the bar length; 10
    // percent of a 6000 bar needs 600. Without machinings, the start value of length + 1 stands.
    if (bv.wantsShortPieceCheck != 0 && MachineVariant != 1) {
        int64_t m = int64_t{currentBar->length} + 1;
        for (int i = 0; i < orderedMachinings; ++i) m = std::min<int64_t>(m, order[static_cast<std::size_t>(i)]->Xm);
        const int64_t r = m - s.X_TRAVEL_MIN;
        if (r < bv.minimumGrip || r < int64_t{s.PERC_SBALZO_IN} * currentBar->length / 100) {
            currentBar->checkCode = 3;
            SetErrorText("%s", MsgError("PIECE_TOO_SHORT"));
            return 1;
        }
    }
    bool noticeGiven = false, noticeBlocked = false;
    const bool specialProfile = strcasecmp(currentBar->series, "ALF_PLUS") == 0 &&
                                strcasecmp(currentBar->code, "120X300") == 0 && s.options.SLITTA_MAND1 != 0;
    for (int i = 0; i < orderedMachinings; ++i) {
        WorkingMachining& m = *order[static_cast<std::size_t>(i)];
        if (IsBladeKind(m.TipoLavor) || m.active == 0) continue;
        // Flags are cleared on every pass, so marks from an earlier run do not remain.
        m.Flags = 0;
        // A compiled program may take one depth step only.
        if (m.programKind == kProgramCompiled && m.depthSteps > 1) {
            m.Flags |= kFlagFigure;
            FormatMachiningMessage(m, "ERR_NZETA_VLK");
            return 1;
        }
        if (CheckMachiningTool(m) != 0) return 1;
        // The diameter notice is given at most once per call, and not after a machining carrying
        // any bit of 0x4c00 was seen. The mask is tested after the notice, so a machining's own
        // flags block only later ones.
        if (m.depthStepMarker == 1 && m.roughMark2 == 2 && m.depthSteps >= 1) {
            const DepthStepRecord& last = m.depthStepRecords[std::min(m.depthSteps, kMaxDepthSteps) - 1];
            if ((last.flags & 1) != 0 && !noticeGiven && !noticeBlocked) {
                m.Flags |= kFlagDiameterNotice;
                FormatMachiningMessage(m, "ERR_DIAMETRO");
                noticeGiven = true;
            }
        }
        if ((m.Flags & 0x4c00) != 0) noticeBlocked = true;
        // Special-profile rules apply with the first match winning. Slots 0 and 2 must hold
        // different tools, and figures up to 7013 need a figure angle that is a multiple of 90000.
        // Runs 7001–7003 and 7021–7023 need slot 0's tool on face 0 or 180; run 7011–7013 needs
        // slot 2's tool on face 180.
        if (IsSpecialToolFigure(m.Figura) && specialProfile) {
            const int32_t* t = BarSetup();
            const char* key = nullptr;
            if (t[0] == t[2]) key = "ERR_UTENMAND13";
            else if (m.Figura <= 7013 && m.AngFig % 90000 != 0) key = "ERR_ANGFIG";
            else if ((m.Figura <= 7003 || m.Figura >= 7021) && m.Uten != t[0]) key = "ERR_UTENMAND1";
            else if ((m.Figura <= 7003 || m.Figura >= 7021) && m.Tipo != kFace0 && m.Tipo != kFace180) key = "ERR_FACCIA16";
            else if (m.Figura >= 7011 && m.Figura <= 7013 && m.Uten != t[2]) key = "ERR_UTENMAND3";
            else if (m.Figura >= 7011 && m.Figura <= 7013 && m.Tipo != kFace180) key = "ERR_FACCIA6";
            if (key != nullptr) {
                m.Flags |= kFlagSpecialTool;
                FormatMachiningMessage(m, key);
                return 1;
            }
        }
        // Only machinings of the ralla kind need their tool mounted in the bar's set-up.
        if (m.TipoLavor == kKindRalla && !ToolIsMounted(m)) {
            // No position of the bar's set-up holds the tool: the head cannot work it.
            m.Flags |= kFlagTool;
            FormatMachiningMessage(m, "ERR_TOOL_AUTOM");
            return 1;
        }
        if (CheckMachiningReach(m) != 0) return 1;
        // The machining's tool-centre extent in X must fit the X travel; this is not tested on
        // variant 2.
        if (MachineVariant != 2 && int64_t{m.XM} - m.Xm > int64_t{s.X_TRAVEL_MAX} - s.X_TRAVEL_MIN) {
            m.Flags |= kFlagReachX;
            FormatMachiningMessage(m, "ING_X_LAV");
            return 1;
        }
        // Speeds given on the machining are checked against the ranges of the tool's kind.
        if (m.speedGiven != 0 &&
            g_pRallaTools->IsToolDataInRange(g_pRallaTools->Tool(m.Uten).kind, m.Vel_rot, m.Vel_lav, m.Vel_sfond) == 0) {
            m.Flags |= kFlagTool;
            FormatMachiningMessage(m, "WRONG_SPEED");
            return 1;
        }
    }
    // With CK_MASC_SVAS set, the tap and countersink order check decides the result.
    if (s.CK_MASC_SVAS != 0) return CheckTapCountersinkUse();
    return 0;
}

// A tap or countersink whose set runs it before a hole under it (its priority lower than the
// hole's) is refused: it would meet solid metal. A hole of another set, of no set or of the
// same priority is no fault: the ordering links it before the tap.
int BarComputation::CheckTapCountersinkUse() {
    // A sorted copy leaves order untouched. The loop stops at the first machining not of figure 6,
    // so it relies on CompareTapFirst putting figure 6 ahead.
    std::vector<WorkingMachining*> sorted(order.begin(), order.begin() + orderedMachinings);
    MergeSort(sorted.data(), sorted.size(), CompareTapFirst);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        WorkingMachining& a = *sorted[i];
        if (a.Figura != 6) break;
        for (std::size_t j = 0; j < sorted.size(); ++j) {
            const WorkingMachining& b = *sorted[j];
            // a is refused at the first hole b that lies under it with a set that puts the tap
            // first.
            if (!LiesUnder(b, a) || !SetPutsTapFirst(b, a)) continue;
            a.Flags |= kFlagTool;
            FormatMachiningMessage(a, IsTapMachining(a) != 0 ? "ERR_USO_MASCHIO" : "ERR_USO_SVAS");
            return 1;
        }
    }
    return 0;
}
