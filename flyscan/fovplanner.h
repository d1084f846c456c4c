#pragma once
// The field-of-view planner: drill contours in, one entry per servo tick out. The stage moves
// on a smooth path while the galvo puts the spot on every contour at the process velocity; the
// plan gives, per tick, the stage position and the galvo offset (spot minus stage).

#include "flyscan/vds2math.h"

#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/register/point.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

BOOST_GEOMETRY_REGISTER_POINT_2D(NS_VEL_VDS2::TPoint, double, boost::geometry::cs::cartesian, x, y)

namespace NS_VEL_VDS2 {

using FovPath = boost::geometry::model::linestring<TPoint>;
using FovRing = boost::geometry::model::ring<TPoint>;
using FovPolygon = boost::geometry::model::polygon<TPoint>; // clockwise outer ring, closed
using FovPolygons = std::vector<FovPolygon>;

// The planning record: filled by the engine, clamped in place and given the order kept.
struct TIFOVPlanPara {
    double fServoPeriod = 1e-4; // s, one tick
    double fHalfScanner = 15;   // tracking window; lowered on every retry
    double fHalfBlock = 127.5;  // hard galvo range on either axis
    double fProcVel = 150;      // spot velocity along a contour
    double fFillDist = 1;
    double fCompensate = 0;
    bool bFillMode = false;
    bool bRingFill = false;
    bool bCrossFill = false;
    double fCircleRadius = 0;
    double fJumpVel = 300;
    bool bKeepPathOrder = false;
    std::vector<double> vDwellTimes; // s, one per drill (drill points)
    std::vector<int> vPathOrder;     // out: per planned path, its index in the list it was ordered from
    bool bSpiralFill = false;
    bool bOutlineFill = true;
    std::int32_t nPathOrderType = 0;
    bool bTooLarge = false; // out: the plan would pass a size bound, so nothing was planned
    std::string sTooLarge;  // out: which bound, and what the job would have needed
};

// The spot on a tight arc during a tick: centre, radius and the turning direction's sign.
struct TIFOVArc {
    double fCx = 0;
    double fCy = 0;
    double fRadius = 0;
    double fCross = 0;
};

struct TIFOVPoint {
    double gx = 0; // galvo offset: spot minus stage
    double gy = 0;
    double sx = 0; // stage
    double sy = 0;
    bool bArc = false; // arc holds a hint
    TIFOVArc arc;

    TPoint Spot() const { return TPoint{sx + gx, sy + gy}; }
};

// Segments alternate jump, mark, ..., jump: 2n + 1 for n paths. Empty: planning failed.
using FovSegment = std::vector<TIFOVPoint>;
using FovPlan = std::vector<FovSegment>;

class IFOVPlanner {
public:
    static constexpr std::int32_t kLineCode = 0xffff;   // line mode, 1 us tick
    static constexpr std::int32_t kCornerCode = 0xfffe; // corner mode, 10 us tick
    static constexpr std::int32_t kNoPlanCode = 0xfffd; // yields no plan
    // Bounds on what one plan may hold, against runaway input. A plan's ticks follow from the
    // job (its paths, its speeds, the tick) and are kept twice (plan and card points): the
    // memory they take is what bounds them: 4 GiB, some 50 minutes of marking at 100 us a tick
    // and 30 s at 1 us. The job's time has its own bound (kMaxJobSeconds).
    static constexpr double kMaxPlanBytes = 4.0 * 1024 * 1024 * 1024;
    static constexpr double kTickBytes = 2.0 * 72;
    static constexpr double kMaxTicks = kMaxPlanBytes / kTickBytes;
    static constexpr double kMaxJobSeconds = 8000;
    // Points a path of the small field may grow to when it is run round again.
    static constexpr double kMaxPathPoints = 1e6;

    // What the clamps decide for the whole planning.
    struct TFlags {
        bool bFast = false;  // process faster than jumps
        bool bSmall = false; // small tracking window
        double fHs0 = 0;     // tracking window after the clamps
    };

    static FovPlan Plan(TIFOVPlanPara& para, const std::vector<FovPath>& contours);

    // The steps of Plan, open for the tests.
    static TFlags Clamp(TIFOVPlanPara& para);
    static std::vector<FovPath> PrepareContours(const TIFOVPlanPara& para, const std::vector<FovPath>& contours,
                                                const TFlags& flags);
    static FovPlan PlanCore(TIFOVPlanPara& para, std::vector<FovPath> paths, const TFlags& flags);
    // Path preparation by mode: shaping, fills and ordering; fills para.vPathOrder.
    static void PreparePaths(TIFOVPlanPara& para, std::vector<FovPath>& paths, const TFlags& flags);

    static bool CircleThrough3(const TPoint& p1, const TPoint& p2, const TPoint& p3, TPoint& centre, double& radius);
    // Angle between p0->p1 and p1->p2: 0 straight on, pi a reversal.
    static double TurnAngle(const TPoint& p0, const TPoint& p1, const TPoint& p2);

    // Orderings: each reorders in place; order receives, per new position, the input index.
    static void OrderNearest(std::vector<FovPath>& paths, const TPoint& start, std::vector<int>& order, bool reverse);
    static void OrderByBands(std::vector<FovPath>& paths, double w, std::vector<int>& order, std::int32_t type,
                             bool reverse, bool flip);
    static void OrderFillLines(std::vector<FovPath>& lines, bool vertical, double band,
                               std::vector<int>* order = nullptr);
    static std::size_t NearestPolygon(const FovPolygons& polygons, const TPoint& p);
    // Sum of g(d) over the jumps, d from each path's end to the next one's start.
    static double JumpCost(const std::vector<FovPath>& paths);

    // Fill patterns and path shaping.
    static FovPolygons BuildPolygons(const std::vector<FovPath>& contours);
    static std::vector<FovPath> FillLines(const FovPolygon& polygon, bool vertical, double d);
    static std::vector<FovPath> FillStrips(const TIFOVPlanPara& para, const FovPolygon& polygon, unsigned threads = 0);
    static std::vector<FovPath> FillSpiral(const FovPolygon& polygon, double d);
    static std::vector<FovPath> FillRings(const TIFOVPlanPara& para, const FovPolygons& polygons, unsigned threads = 0);
    static std::vector<FovPath> FillRingBand(const TIFOVPlanPara& para, const FovPolygons& polygons,
                                             const TPoint& centre, bool lastOutwards, unsigned threads = 0);
    // The uncut spokes of one ring band, about the centre from straight down round one turn.
    static std::vector<FovPath> RingSpokes(const TIFOVPlanPara& para, const FovPolygons& polygons, const TPoint& centre,
                                           bool lastOutwards);
    static FovPath CircleAlongPath(const FovPath& path, double d, double r);
    static void JoinClosed(std::vector<FovPath>& paths, std::vector<int>* order, bool reverse);
    static std::vector<FovPath> CutForWindow(const std::vector<FovPath>& paths, double K, double L);
    static std::vector<FovPath> SplitAtCorners(const std::vector<FovPath>& paths);

    // Clipping. threads 0: one worker per hardware thread.
    static std::vector<FovPath> ClipLines(const FovPolygons& polygons, const std::vector<FovPath>& lines);
    static std::vector<FovPath> ClipSpokesParallel(const FovPolygons& polygons, const std::vector<FovPath>& spokes,
                                                   unsigned threads = 0);
    static std::vector<FovPath> ClipScanLinesParallel(const FovPolygon& polygon, const std::vector<FovPath>& lines,
                                                      bool reverseAll, unsigned threads = 0);
    // Worker i of c takes the items from floor(i n / c) up to floor((i + 1) n / c).
    static std::vector<std::pair<std::size_t, std::size_t>> WorkerRanges(std::size_t n, unsigned c);
    static unsigned HardwareThreads();
    // Runs work(worker, from, to) on one thread per range, joins all in start order, then
    // raises the first exception a worker ended with.
    static void RunWorkers(std::size_t n, unsigned threads,
                           const std::function<void(std::size_t, std::size_t, std::size_t)>& work);

    // Smoothers, in place.
    static void SmoothSoftEnds(std::vector<double>& v, int n);
    static void SmoothFixedEnds(std::vector<double>& v, int n);
    static void Smooth(std::vector<double>& v, int n, double k);
    // Jerk limiting of points sampled every dt seconds; position and velocity at the ends stay.
    static void ProfileVelocity(std::vector<TPoint>& p, double dt);
    // The balancing factor of the jerk corrections, computed once per process.
    static double ProfileBalance();
};

} // namespace NS_VEL_VDS2
