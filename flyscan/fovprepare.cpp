// Path preparation of the planner by work mode: fills, circles, drill points, pieces, orders.
#include "flyscan/fovplanner.h"

#include <boost/geometry.hpp>
#include <numeric>

namespace NS_VEL_VDS2 {

namespace bg = boost::geometry;

namespace {

// Both coordinates of the start point for the nearest-first choices. It lies far to the lower left
// of real coordinates, so the first pick does not depend on where the stage stands.
constexpr double kCorner = -2147483647;

void identity(std::vector<int>& order, std::size_t n)
{
    order.resize(n);
    std::iota(order.begin(), order.end(), 0);
}

void appendAll(std::vector<FovPath>& to, std::vector<FovPath>&& from)
{
    for (FovPath& p : from)
        to.push_back(std::move(p));
}

// Fill modes 4 and 6: polygon by polygon from the nearest one.
std::vector<FovPath> fillPolygons(const TIFOVPlanPara& para, FovPolygons polygons, bool fast)
{
    std::vector<FovPath> out;
    TPoint cur{kCorner, kCorner};
    const double hs = para.fHalfScanner, d = para.fFillDist;
    std::vector<int> order;
    while (!polygons.empty()) {
        const std::size_t i = IFOVPlanner::NearestPolygon(polygons, cur);
        const FovPolygon polygon = std::move(polygons[i]);
        // The list is taken by value because each chosen polygon is removed. The index holds only
        // until this erase, so the polygon is moved out first.
        polygons.erase(polygons.begin() + static_cast<std::ptrdiff_t>(i));
        if (!polygon.outer().empty())
            cur = polygon.outer().back();
        // Fast jobs take strips only and skip the outline, spiral and cross settings below.
        if (fast) {
            appendAll(out, IFOVPlanner::FillStrips(para, polygon));
            continue;
        }
        std::vector<FovPath> own;
        if (para.bOutlineFill) {
            own.emplace_back(polygon.outer().begin(), polygon.outer().end());
            for (const FovRing& hole : polygon.inners())
                own.emplace_back(hole.begin(), hole.end());
        }
        if (para.bSpiralFill) {
            appendAll(own, IFOVPlanner::FillSpiral(polygon, d));
            IFOVPlanner::OrderNearest(own, TPoint{kCorner, kCorner}, order, false);
        } else {
            const auto box = bg::return_envelope<bg::model::box<TPoint>>(polygon);
            const double W = box.max_corner().x - box.min_corner().x, H = box.max_corner().y - box.min_corner().y;
            // Large polygons get lines along their short side, small ones along their long side.
            // With hs = 15, a 40 x 20 box gives true != false, so vertical; a 10 x 5 box gives
            // true != true, so horizontal.
            const bool vertical = (W >= H) != (W < hs && H < hs);
            appendAll(own, IFOVPlanner::FillLines(polygon, vertical, d));
            IFOVPlanner::OrderFillLines(own, vertical, 0.5 * d);
            if (para.bCrossFill) {
                // The second direction is ordered on its own, so it follows the first as a block
                // instead of mixing with it.
                std::vector<FovPath> cross = IFOVPlanner::FillLines(polygon, !vertical, d);
                IFOVPlanner::OrderFillLines(cross, !vertical, 0.5 * d);
                appendAll(own, std::move(cross));
            }
        }
        appendAll(out, std::move(own));
    }
    return out;
}

} // namespace

void IFOVPlanner::PreparePaths(TIFOVPlanPara& para, std::vector<FovPath>& paths, const TFlags& flags)
{
    const double hs = para.fHalfScanner, hb = para.fHalfBlock;
    std::vector<int>& order = para.vPathOrder;
    if (para.bFillMode) {
        const FovPolygons polygons = BuildPolygons(paths);
        paths = para.bRingFill ? FillRings(para, polygons) : fillPolygons(para, polygons, flags.bFast);
        identity(order, paths.size());
        return;
    }
    if (para.nPathOrderType == kLineCode) {
        // The first segment of the first path decides the direction for the whole list.
        const bool vertical = !paths.empty() && paths[0].size() >= 2
            && std::fabs(paths[0][1].y - paths[0][0].y) > std::fabs(paths[0][1].x - paths[0][0].x);
        OrderFillLines(paths, vertical, 0.01, &order);
        return;
    }
    if (para.fCircleRadius >= 0.001) {
        if (para.bKeepPathOrder)
            identity(order, paths.size());
        else
            OrderNearest(paths, TPoint{kCorner, kCorner}, order, false);
        // Joining works on a copy, so para.vPathOrder keeps the order from before the join.
        std::vector<int> joined = order;
        JoinClosed(paths, &joined, true);
        for (FovPath& p : paths)
            p = CircleAlongPath(p, para.fFillDist, para.fCircleRadius);
        return;
    }
    const bool dwell = !para.vDwellTimes.empty();
    if (dwell && para.vDwellTimes.size() == paths.size()) {
        for (FovPath& p : paths) {
            const TPoint p0 = p.front();
            // A drill point becomes a short mark: (5, 2) turns into (5, 2) to (5.1, 2). This
            // happens only when there is one dwell time per path, and each path must hold a point.
            p.assign({p0, TPoint{p0.x + 0.1, p0.y}});
        }
    }
    // Jobs with dwell times are not cut, since the times are one per drill. With 150 and a 1e-4 s
    // tick, the last argument is 0.015.
    if (flags.bFast && !flags.bSmall && !dwell)
        paths = CutForWindow(paths, 0.8 * hs, para.fProcVel * para.fServoPeriod);
    if (flags.bSmall) {
        // Both band directions; the second wins only when strictly cheaper.
        std::vector<FovPath> other = paths;
        std::vector<int> otherOrder;
        OrderByBands(paths, 0.5 * hs, order, 1, false, false);
        OrderByBands(other, 0.5 * hs, otherOrder, 1, false, true);
        if (JumpCost(other) < JumpCost(paths)) {
            paths.swap(other);
            order.swap(otherOrder);
        }
    } else if (para.bKeepPathOrder) {
        identity(order, paths.size());
    } else {
        // With a hard range of 127.5 and a window of 15, fast jobs use bands of max(63.75, 12) =
        // 63.75, others 7.5.
        OrderByBands(paths, flags.bFast ? std::max(0.5 * hb, 0.8 * hs) : 0.5 * hs, order, para.nPathOrderType, false,
                     false);
    }
    // This comes after ordering, and the order list is not updated for the split pieces.
    if (para.nPathOrderType == kCornerCode)
        paths = SplitAtCorners(paths);
}

} // namespace NS_VEL_VDS2
