#pragma once
// Drill contours (chains of line and arc vertices) and drill programs. The program builds
// them with these inline operations and hands them to the library, so both compile them.

#include "flyscan/vds2log.h"
#include "flyscan/vds2math.h"
#include "flyscan/vds2ptr.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace NS_VEL_VDS2 {

// How the contour reaches a vertex from the previous one.
struct TDrillSeg {
    std::int32_t nType = 0; // 0 line, 1 clockwise arc, 2 counter-clockwise arc
    double fCx = 0;         // arc centre, absolute
    double fCy = 0;
};

struct TDrillVertex {
    double fX = 0;
    double fY = 0;
    TDrillSeg seg;
};

struct TDrillRect {
    double fMaxY = 0;
    double fMaxX = 0;
    double fMinY = 0;
    double fMinX = 0;
};

inline bool IsArcSeg(const TDrillSeg& seg) { return seg.nType == 1 || seg.nType == 2; }

inline TDrillRect EmptyDrillRect() { return TDrillRect{-1e10, -1e10, 1e10, 1e10}; }

inline void ExtendRect(TDrillRect& r, double x, double y)
{
    r.fMaxX = std::max(r.fMaxX, x);
    r.fMaxY = std::max(r.fMaxY, y);
    r.fMinX = std::min(r.fMinX, x);
    r.fMinY = std::min(r.fMinY, y);
}

inline void ExtendRect(TDrillRect& r, const TDrillRect& o)
{
    r.fMaxX = std::max(r.fMaxX, o.fMaxX);
    r.fMaxY = std::max(r.fMaxY, o.fMaxY);
    r.fMinX = std::min(r.fMinX, o.fMinX);
    r.fMinY = std::min(r.fMinY, o.fMinY);
}

// Rectangle of the arc from s to e. An arc whose sweep passes angle 0 gets its whole
// circle: a deliberate over-estimate that keeps the test to three comparisons.
inline TDrillRect ArcRect(const TPoint& s, const TPoint& e, const TDrillSeg& seg)
{
    if (!IsArcSeg(seg))
        return EmptyDrillRect();
    const TPoint c{seg.fCx, seg.fCy};
    const double r = Distance(s, c);
    TDrillRect rect{s.y, s.x, s.y, s.x};
    ExtendRect(rect, e.x, e.y);
    const TDrillRect circle{c.y + r, c.x + r, c.y - r, c.x - r};
    if (Distance(s, e) <= 5e-4) {
        ExtendRect(rect, circle);
        return rect;
    }
    double l = VectorAngle(c, s);
    double m = VectorAngle(c, e);
    if (seg.nType == 1)
        std::swap(l, m);
    if (l > m) {
        ExtendRect(rect, circle);
        return rect;
    }
    if (l < kPi / 2 && kPi / 2 < m)
        rect.fMaxY = std::max(rect.fMaxY, circle.fMaxY);
    if (l < kPi && kPi < m)
        rect.fMinX = std::min(rect.fMinX, circle.fMinX);
    if (l < 3 * kPi / 2 && 3 * kPi / 2 < m)
        rect.fMinY = std::min(rect.fMinY, circle.fMinY);
    return rect;
}

// One command of a drill program: coordinates relative to the drill's origin, as floats.
struct TDrillCmd {
    std::int32_t nType = 0;
    float fP1 = 0;
    float fP2 = 0;
    float fP3 = 0;
    float fP4 = 0;
    std::int32_t nP5 = 0;
};
static_assert(sizeof(TDrillCmd) == 24, "TDrillCmd crosses the library boundary");

class CDrillCmdList {
public:
    std::vector<TDrillCmd> cmds;
    TDrillRect rect;  // all zero at the start, so it always holds the origin
    double fCurX = 0; // current point of the program
    double fCurY = 0;

    void AddSpeed(double v) { add(0, v); }
    void AddLine(double x, double y)
    {
        add(1, x, y);
        ExtendRect(rect, x, y);
        fCurX = x;
        fCurY = y;
    }
    void AddArc(double x, double y, double cx, double cy, bool clockwise)
    {
        add(clockwise ? 2 : 3, x, y, cx, cy);
        ExtendRect(rect, ArcRect(TPoint{fCurX, fCurY}, TPoint{x, y}, TDrillSeg{clockwise ? 1 : 2, cx, cy}));
        fCurX = x;
        fCurY = y;
    }
    void AddDwell(double t) { add(6, t); }
    void AddLaser(double frequency, double power) { add(7, frequency, power); }
    void AddOnDelay(double v) { add(8, v); }
    void AddOffDelay(double v) { add(9, v); }

private:
    void add(int type, double p1, double p2 = 0, double p3 = 0, double p4 = 0)
    {
        TDrillCmd c;
        c.nType = type;
        c.fP1 = static_cast<float>(p1);
        c.fP2 = static_cast<float>(p2);
        c.fP3 = static_cast<float>(p3);
        c.fP4 = static_cast<float>(p4);
        cmds.push_back(c);
    }
};

class CDrill {
public:
    std::deque<shared_ptr<TDrillVertex>> vertices; // may be shared with other chains
    std::int32_t bUseCmdList = 0;                  // processed by cmdList instead of the contour
    shared_ptr<CDrillCmdList> cmdList;
    TDrillRect rect;
    std::int32_t bRectValid = 0;
    std::int32_t nLayer = 0; // 0..12
    double fDwellTime = 0.5;
    std::int32_t nMarkCode = 100;

    void AddVertex(const TPoint& p, const TDrillSeg& seg)
    {
        shared_ptr<TDrillVertex> v(new TDrillVertex);
        v->fX = p.x;
        v->fY = p.y;
        v->seg = seg;
        vertices.push_back(v);
        bRectValid = 0;
    }

    int GetVertexCount() const { return static_cast<int>(vertices.size()); }

    TDrillVertex& GetVertex(int i) const
    {
        if (i < 0 || i >= GetVertexCount())
            throw std::runtime_error("null pointer dereferenced");
        return *vertices[static_cast<std::size_t>(i)];
    }

    TPoint GetPoint(int i) const
    {
        const TDrillVertex& v = GetVertex(i);
        return TPoint{v.fX, v.fY};
    }

    TDrillRect GetBoundingBox(bool force = false)
    {
        if (force || !bRectValid) {
            CalcOutsideRect();
            bRectValid = 1;
        }
        return rect;
    }

    void CalcOutsideRect()
    {
        rect = EmptyDrillRect();
        if (vertices.empty()) {
            CTextLogger::instance().printLine(2, "Invalid drill found as calculating outside rectangle!");
            return;
        }
        TPoint prev = GetPoint(0);
        rect = TDrillRect{prev.y, prev.x, prev.y, prev.x};
        for (int i = 1; i < GetVertexCount(); ++i) {
            const TDrillVertex& v = GetVertex(i);
            const TPoint p{v.fX, v.fY};
            ExtendRect(rect, p.x, p.y);
            if (IsArcSeg(v.seg))
                ExtendRect(rect, ArcRect(prev, p, v.seg));
            prev = p;
        }
    }

    bool IsClosed() const
    {
        return GetVertexCount() >= 2 && Distance(GetPoint(0), GetPoint(GetVertexCount() - 1)) <= 1e-6;
    }

    int NearestVertex(const TPoint& p) const
    {
        int best = 0;
        double bestD = 1e308;
        for (int i = 0; i < GetVertexCount(); ++i) {
            const TPoint v = GetPoint(i);
            const double d = (v.x - p.x) * (v.x - p.x) + (v.y - p.y) * (v.y - p.y);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return best;
    }

    // A closed chain V0..Vk restarted at Vn: a new start vertex at Vn, Vn+1..Vk, V1..Vn.
    void StartAt(int n)
    {
        const int k = GetVertexCount() - 1;
        if (n <= 0 || n > k || !IsClosed())
            return;
        shared_ptr<TDrillVertex> start(new TDrillVertex);
        start->fX = GetVertex(n).fX;
        start->fY = GetVertex(n).fY;
        std::deque<shared_ptr<TDrillVertex>> chain;
        chain.push_back(start);
        for (int i = n + 1; i <= k; ++i)
            chain.push_back(vertices[static_cast<std::size_t>(i)]);
        for (int i = 1; i <= n; ++i)
            chain.push_back(vertices[static_cast<std::size_t>(i)]);
        vertices.swap(chain);
        bRectValid = 0;
    }

    // Each vertex takes the segment of the one after it, with the arc direction swapped.
    void Reverse()
    {
        const int count = GetVertexCount();
        if (count < 2)
            return;
        for (int i = 0; i + 1 < count; ++i) {
            TDrillSeg seg = GetVertex(i + 1).seg;
            if (seg.nType == 1)
                seg.nType = 2;
            else if (seg.nType == 2)
                seg.nType = 1;
            GetVertex(i).seg = seg;
        }
        GetVertex(count - 1).seg = TDrillSeg{};
        std::reverse(vertices.begin(), vertices.end());
        bRectValid = 0;
    }

    // Starts the drill next to p: small drills stay as they are.
    void StartNear(const TPoint& p)
    {
        const TDrillRect r = GetBoundingBox();
        if (!(r.fMaxX - r.fMinX > 5 || r.fMaxY - r.fMinY > 5))
            return;
        if (IsClosed()) {
            StartAt(NearestVertex(p));
            return;
        }
        if (Distance(p, GetPoint(0)) > Distance(p, GetPoint(GetVertexCount() - 1)))
            Reverse();
    }

    shared_ptr<CDrillCmdList> GetCmdList() const { return cmdList; }
};

} // namespace NS_VEL_VDS2
