/*
 * Builds closed outlines as fill input and compares the polylines that come out with expected
 * point lists. When a comparison fails, the whole output is printed as text, because one wrong
 * point is hard to place without its neighbours.
 */
#pragma once

// Point-list helpers shared by the fill engine tests (no Qt on purpose).

#include "geometry/klinefiller.h"

#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace filltest {

inline KFillPolyline closedPoly(std::vector<KFillPoint> pts)
{
    KFillPolyline p;
    p.points = std::move(pts);
    p.closed = true;
    return p;
}

inline KFillPolyline rect(double x0, double y0, double x1, double y1, bool ccw = true)
{
    // Both orders start at (x0, y0). The ccw flag holds while x0 < x1 and y0 < y1; swapping the
    // bounds of one axis turns the direction round.
    if (ccw)
        return closedPoly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    return closedPoly({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

inline std::string dump(const std::vector<KFillPolyline>& out)
{
    std::ostringstream s;
    for (const auto& pl : out) {
        s << "[";
        for (const auto& p : pl.points)
            s << " (" << p.x << "," << p.y << ")";
        s << " ]\n";
    }
    return s.str();
}

// Compares point by point within tol; reports the whole output on mismatch.
inline void expectPolylines(const std::vector<KFillPolyline>& out, const std::vector<std::vector<KFillPoint>>& want,
                            double tol = 1e-9)
{
    // Order matters: the same lines in another sequence, or run from the other end, do not match.
    // The size checks come first so that the indexing stays in range.
    ASSERT_EQ(out.size(), want.size()) << dump(out);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_FALSE(out[i].closed);
        ASSERT_EQ(out[i].points.size(), want[i].size()) << "polyline " << i << "\n" << dump(out);
        for (size_t k = 0; k < want[i].size(); ++k) {
            EXPECT_NEAR(out[i].points[k].x, want[i][k].x, tol) << "polyline " << i << " point " << k << "\n"
                                                               << dump(out);
            EXPECT_NEAR(out[i].points[k].y, want[i][k].y, tol) << "polyline " << i << " point " << k << "\n"
                                                               << dump(out);
        }
    }
}

} // namespace filltest
