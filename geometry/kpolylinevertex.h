#pragma once

// One polyline vertex; the bulge tan(theta/4) belongs to the segment leaving it
// (positive counter-clockwise, 0 straight).
struct KPolylineVertex {
    double x = 0;
    double y = 0;
    double bulge = 0;
};

inline bool operator==(const KPolylineVertex& a, const KPolylineVertex& b)
{
    return a.x == b.x && a.y == b.y && a.bulge == b.bulge;
}
