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
