/*
 * Turns each drill path into a list of records pairing a path point with a stage position whose
 * scan window covers it. Profile halves the scanner field and runs ProfilePath once per drill.
 * ProfilePath walks the vertices, keeping the stage still while they fall in the window and
 * stepping it where the path leaves. The last record written doubles as the current path position,
 * so records must be appended in path order.
 */
#include "flyscan/ifov3profile.h"

#include "flyscan/arcgeom.h"

#include <cmath>

namespace NS_VEL_VDS2 {

namespace {

struct Range {
    double lo, hi;
    // Needs lo <= hi; otherwise the result is hi for every v.
    double Clamp(double v) const { return std::min(hi, std::max(lo, v)); }
};

// Stage positions that keep the window inside the drill's extent; a drill narrower than the
// field leaves none, and the stage then stands at its middle.
Range allowed(double min, double max, double h)
{
    Range r{min + h, max - h};
    // An extent of 0..12 with h = 10 gives 10..2, which collapses to 6..6.
    if (r.lo > r.hi)
        r.lo = r.hi = (r.lo + r.hi) / 2;
    return r;
}

} // namespace

// out must arrive empty: emptiness marks the first vertex. On false it keeps the records made so
// far.
bool IFOV3Profiler::ProfilePath(CDrill& drill, double hx, double hy, std::vector<TProfileRecord>& out)
{
    const TDrillRect box = drill.GetBoundingBox();
    const Range rx = allowed(box.fMinX, box.fMaxX, hx), ry = allowed(box.fMinY, box.fMaxY, hy);
    // Far outside any real path, so the first vertex fails the window test and places the stage.
    TPoint stage{1e9, 1e9};
    const double tol = 1e-6;
    for (int i = 0; i < drill.GetVertexCount(); ++i) {
        const TDrillVertex& v = drill.GetVertex(i);
        const TPoint p{v.fX, v.fY};
        // Each pass must cross into a new window; a segment needs at most its length over half a
        // field of them, so a vertex that is still outside after that is never reached.
        const TPoint from = out.empty() ? p : TPoint{out.back().fX, out.back().fY};
        const double cap = Distance(from, p) / std::max(1e-9, std::min(hx, hy)) + 2;
        for (int pass = 0;; ++pass) {
            const TDrillRect w{stage.y + hy + tol, stage.x + hx + tol, stage.y - hy - tol, stage.x - hx - tol};
            TProfileRecord r;
            r.seg = v.seg;
            r.fX = p.x;
            r.fY = p.y;
            const bool inside = p.x >= w.fMinX && p.x <= w.fMaxX && p.y >= w.fMinY && p.y <= w.fMaxY;
            if (inside) {
                r.fStageX = stage.x;
                r.fStageY = stage.y;
                out.push_back(r);
                break;
            }
            if (out.empty()) {
                stage = TPoint{rx.Clamp(p.x), ry.Clamp(p.y)};
                r.bStageMove = true;
                r.fStageX = stage.x;
                r.fStageY = stage.y;
                out.push_back(r);
                break;
            }
            if (pass >= cap)
                return false;
            const TPoint prev{out.back().fX, out.back().fY};
            TPoint at;
            if (!FirstCrossing(w, prev, p, v.seg, at))
                return false;
            TPoint next{rx.Clamp(at.x), ry.Clamp(at.y)};
            const double dx = next.x - stage.x, dy = next.y - stage.y;
            // Centring on the crossing would waste half the window, so the dominant axis goes half
            // a field further. With hx = 10 and the stage at 10, a path leaving at x = 20 moves it
            // to 30, covering 20..40.
            if (std::fabs(dx) > std::fabs(dy))
                next.x = rx.Clamp(next.x + (dx < 0 ? -hx : hx));
            else
                next.y = ry.Clamp(next.y + (dy < 0 ? -hy : hy));
            stage = next;
            r.bStageMove = true;
            r.fStageX = stage.x;
            r.fStageY = stage.y;
            r.fX = at.x;
            r.fY = at.y;
            // The loop runs on after this record, so the vertex still gets its own, even when the
            // crossing coincides with it.
            r.bCrossing = Distance(at, p) > tol;
            out.push_back(r);
        }
    }
    return true;
}

// On success result[i] belongs to drills[i]; on failure it holds only the drills before the
// failing one.
bool IFOV3Profiler::Profile(const std::vector<shared_ptr<CDrill>>& drills, const TFlyPara& para,
                            std::vector<std::vector<TProfileRecord>>& result, CErrInfoStack& err)
{
    result.clear();
    const double hx = para.scan.fScannerSizeX / 2, hy = para.scan.fScannerSizeY / 2;
    for (const shared_ptr<CDrill>& d : drills) {
        std::vector<TProfileRecord> records;
        if (!ProfilePath(*d, hx, hy, records)) {
            err.PushErr("IFOV3Profiler::Profile", "规划失败！");
            return false;
        }
        result.push_back(std::move(records));
    }
    return true;
}

} // namespace NS_VEL_VDS2
