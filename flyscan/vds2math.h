#pragma once
// Points and angles shared by the drill contours and the arc kit.

#include <algorithm>
#include <cmath>

namespace NS_VEL_VDS2 {

// The kit's own value of pi; its angle comparisons are made against it.
constexpr double kPi = 3.1415926535898;
constexpr double k2Pi = 6.2831853071796;

struct TPoint {
    double x = 0;
    double y = 0;
};

inline double Distance(const TPoint& a, const TPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Direction of to - from in [0, 2 pi), from the arc sine of |dy| and the quadrant.
inline double VectorAngle(const TPoint& from, const TPoint& to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (len == 0)
        return 0;
    const double t = std::asin(std::min(1.0, std::fabs(dy) / len));
    if (dx < 0 && dy >= 0)
        return kPi - t;
    if (dx <= 0 && dy < 0)
        return kPi + t;
    if (dx > 0 && dy < 0)
        return k2Pi - t;
    return t;
}

} // namespace NS_VEL_VDS2
