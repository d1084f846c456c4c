#include "offsetshapes.h"
#include "geometry/polylineoffset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace offsetshapes;

namespace {

struct Loop {
    double area;
    double perimeter;
};

std::vector<Loop> ours(const KBulgePolyline& shape, double offset)
{
    std::vector<Loop> out;
    for (const KBulgePolyline& p : koffset::offsetPolyline(shape, offset, false)) {
        const std::vector<QPointF> pts = flatten(p, 0.001);
        out.push_back({ std::fabs(area(pts)), perimeter(pts) });
    }
    std::sort(out.begin(), out.end(), [](const Loop& a, const Loop& b) { return a.area < b.area; });
    return out;
}

std::vector<double> clipperAreas(const KBulgePolyline& shape, double offset)
{
    std::vector<double> out;
    for (const ClipperLib::Path& p : clipperOffset(toClipper(flatten(shape, 0.001)), offset, 0.001))
        out.push_back(std::fabs(ClipperLib::Area(p)) / (kClipperScale * kClipperScale));
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST(OffsetAgainstClipper, LoopsAndAreasAgree)
{
    struct Case {
        const char* what;
        KBulgePolyline shape;
        std::vector<double> offsets;
    };
    const Case cases[] = {
        { "gear", gear(12), { -0.5, 0.3, 1.5 } },
        { "rounded rectangle", roundedRectangle(20, 10, 2), { -1, 1, 4.5 } },
        { "dumbbell", dumbbell(), { -0.5, 0.3, 0.8 } },
        { "270 degree arc", pie(), { -0.7, 0.7 } },
        { "flat ellipse", flatEllipse(2000), { -1, 1, 3 } },
        { "clockwise gear", reversedPolyline(gear(9)), { -0.5, 0.5 } },
    };
    for (const Case& c : cases) {
        for (double d : c.offsets) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << d);
            const std::vector<Loop> mine = ours(c.shape, d);
            const std::vector<double> theirs = clipperAreas(c.shape, d);
            ASSERT_EQ(mine.size(), theirs.size());
            ASSERT_FALSE(mine.empty());
            for (size_t k = 0; k < mine.size(); ++k)
                EXPECT_NEAR(mine[k].area, theirs[k], mine[k].perimeter * 0.005);
        }
    }
}
