#pragma once
// The arc and circle kit: segments of drill contours as arc or circle objects with a
// consistent centre, radius and sweep, and the intersections built on them.

#include "flyscan/drill.h"

namespace NS_VEL_VDS2 {

class CCircArc {
public:
    virtual ~CCircArc() = default;
    // 0 on the curve, 1 left of it, 2 right of it, 5 on its circle beyond its ends.
    virtual int Classify(const TPoint& p, double tol) const = 0;
    virtual int Relation(const CCircArc& other, double tol) const = 0;
    virtual TPoint GetCenter() const = 0;
    virtual double GetRadius() const = 0;
    virtual double GetSweep() const = 0;
};

class CArc : public CCircArc {
public:
    CArc(const TPoint& s, const TPoint& e, const TDrillSeg& seg);

    int Classify(const TPoint& p, double tol) const override;
    int Relation(const CCircArc& other, double tol) const override;
    TPoint GetCenter() const override { return center; }
    double GetRadius() const override { return radius; }
    double GetSweep() const override { return sweep; }
    bool IsClockwise() const { return clockwise; }

    TPoint start;
    TPoint end;
    double fBulge = 0; // tan(sweep / 4), negative for a clockwise arc
    TPoint center;
    double sweep = 0; // (0, 2 pi]
    double radius = 0;
    std::int32_t valid = 0;
    bool clockwise = false;
};

class CCircle : public CCircArc {
public:
    CCircle(const TPoint& s, const TPoint& e, const TDrillSeg& seg);

    int Classify(const TPoint& p, double tol) const override;
    int Relation(const CCircArc& other, double tol) const override;
    TPoint GetCenter() const override { return center; }
    double GetRadius() const override { return radius; }
    double GetSweep() const override { return k2Pi; }

    TPoint start;
    TPoint end;
    TDrillSeg seg;
    TPoint center;
    double radius = 0;
    std::int32_t valid = 0;
};

struct TLineSeg {
    TLineSeg(const TPoint& s, const TPoint& e) : start(s), end(e), valid(Distance(s, e) > 1e-6 ? 1 : 0) {}
    TPoint start;
    TPoint end;
    std::int32_t valid;
};

// Exactly one of the three is set.
struct TGeoSegment {
    TLineSeg* pLine = nullptr;
    CArc* pArc = nullptr;
    CCircle* pCircle = nullptr;
};

TGeoSegment MakeSegment(const TPoint& s, const TPoint& e, const TDrillSeg& seg);
void FreeSegment(TGeoSegment& g);

// The start rotated about the centre by the sweep, clockwise for a positive sweep.
TPoint ArcEndPoint(const TPoint& start, const TPoint& centre, double sweep);
int GetCenterPointOfCircle(double x1, double y1, double x2, double y2, double r, double xs[2], double ys[2]);
int SegmentIntersection(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4, double tol,
                        TPoint& out);
int LineCircleIntersection(const TPoint& p1, const TPoint& p2, const TPoint& c, double r, double xs[2], double ys[2],
                           int& count);

// Where the segment from s to e first leaves the rectangle, edges tried top, right, bottom,
// left; a crossing at s itself does not count.
bool FirstCrossing(const TDrillRect& rect, const TPoint& s, const TPoint& e, const TDrillSeg& seg, TPoint& out);

} // namespace NS_VEL_VDS2
