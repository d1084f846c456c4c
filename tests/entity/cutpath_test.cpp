/*
 * Checks cut geometry from single segments up to whole paths. The segment tests pin the flag byte,
 * the measured length and the cutting operations, which change a segment in place. The path tests
 * mostly start from one shared shape of line, arc and line, so that distances can be followed
 * across both joins. A position on a path is a segment index plus an offset along that segment,
 * and subPath takes both by reference and moves them.
 */
#include "entityfixtures.h"
#include "geometry/geometryfunctions.h"
#include "geometry/kcutpath.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iterator>

using enttest::pointNear;
using enttest::pointsNear;
using enttest::Seg;
using enttest::segmentNear;
using enttest::segmentsNear;
using ov::geo::kPi;

namespace {

// line (0,0)->(10,0) laser off, quarter arc (10,0)->(15,5) laser-off lead, line up to (15,10)
KCutPath samplePath()
{
    // The arguments are clockwise, closed and negative, in that order.
    KCutPath p(true, false, true);
    p.segments.push_back(KCutSegment::line(0, 0, 10, 0, KCutSegment::LaserOff));
    // Arcs take centre, radius, start angle and signed sweep in radians. Angle -pi/2 about (10,5)
    // is the point (10,0), so the arc joins the line before it.
    p.segments.push_back(KCutSegment::arc(10, 5, 5, -kPi / 2, kPi / 2, KCutSegment::LaserOff | KCutSegment::Lead));
    p.segments.push_back(KCutSegment::line(15, 5, 15, 10));
    return p;
}

// About 7.854, which makes samplePath about 22.854 long. The locate and subPath expectations are
// built on it.
const double kArcLen = 5 * kPi / 2;

} // namespace

TEST(CutSegment, FlagByte)
{
    KCutSegment s;
    EXPECT_EQ(sizeof(s.v) / sizeof(double), 5u);
    EXPECT_EQ(int(KCutSegment::Arc), 0x01);
    EXPECT_EQ(int(KCutSegment::LaserOff), 0x02);
    EXPECT_EQ(int(KCutSegment::Lead), 0x08);
    EXPECT_EQ(int(KCutSegment::RingLoop), 0x10);
    EXPECT_EQ(int(KCutSegment::Compensated), 0x20);
    EXPECT_EQ(int(KCutSegment::InvalidLead), 0x40);

    s.setFlags(0xFF); // 0x04 never set, bit 7 left as it was (clear)
    EXPECT_EQ(s.flagByte(), 0x7B);
    // setFlagByte writes the whole byte, bit 7 included, while setFlags replaces the known flags
    // only. That is why 0x80 survives the next call and gives 0x88.
    s.setFlagByte(0x80);
    s.setFlags(KCutSegment::Lead);
    EXPECT_EQ(s.flagByte(), 0x88); // bit 7 kept
    s.setFlag(KCutSegment::Lead, false);
    s.setFlag(KCutSegment::Compensated);
    EXPECT_EQ(s.flagByte(), 0xA0);
    EXPECT_TRUE(s.isCompensated());
    EXPECT_FALSE(s.isLead());
}

TEST(CutSegment, EndsAndLength)
{
    // the stored length of a line is what counts, not its end distance
    const KCutSegment line = KCutSegment::line(1, 2, 4, 6, 7.5, 0);
    EXPECT_EQ(line.startPoint(), QPointF(1, 2));
    EXPECT_EQ(line.endPoint(), QPointF(4, 6));
    EXPECT_EQ(line.length(), 7.5);
    EXPECT_EQ(KCutSegment::line(1, 2, 4, 6).length(), 5);

    // The sweep is negative but the length stays positive, 2 * pi. Half of it, pi, is a quarter
    // turn back from angle pi/2 to angle 0, the point (2,0).
    const KCutSegment cw = KCutSegment::arc(0, 0, 2, kPi / 2, -kPi);
    EXPECT_TRUE(pointNear(cw.startPoint(), QPointF(0, 2)));
    EXPECT_TRUE(pointNear(cw.endPoint(), QPointF(0, -2)));
    EXPECT_DOUBLE_EQ(cw.length(), 2 * kPi);
    EXPECT_TRUE(pointNear(cw.pointAt(kPi), QPointF(2, 0))); // clockwise through +x
}

TEST(CutSegment, SplitAtKeepsFlagsAndStoredLength)
{
    // stored length 12 on a chord of 10: the rest keeps 12 - 4
    KCutSegment line = KCutSegment::line(0, 0, 10, 0, 12, KCutSegment::Lead | KCutSegment::InvalidLead);
    line.setFlagByte(quint8(line.flagByte() | 0x80));
    // splitAt returns the front and leaves the rest in the object. Distance 4 of the stored 12 is
    // a third, so the cut lies at x = 10/3. The front gets its real length 10/3 and not 4, while
    // the rest stores 8 on a chord of 20/3. Both keep the full flag byte, bit 7 included.
    const KCutSegment first = line.splitAt(4);
    EXPECT_TRUE(segmentNear(first, Seg{{0, 0, 10.0 / 3, 0, 10.0 / 3}, 0xC8}));
    EXPECT_TRUE(segmentNear(line, Seg{{10.0 / 3, 0, 10, 0, 8}, 0xC8}));

    KCutSegment arc = KCutSegment::arc(0, 0, 2, 1, -2, KCutSegment::LaserOff);
    const KCutSegment a = arc.splitAt(1); // 0.5 rad with the sweep's sign
    EXPECT_TRUE(segmentNear(a, Seg{{0, 0, 2, 1, -0.5}, 0x03}));
    // The rest starts at angle 0.5, where the front ends, and the two sweeps add up to the
    // original -2.
    EXPECT_TRUE(segmentNear(arc, Seg{{0, 0, 2, 0.5, -1.5}, 0x03}));
}

TEST(CutSegment, KeepAndDropFront)
{
    struct Case {
        const char* what;
        KCutSegment seg;
        bool keep;
        double d;
        bool ok;
        Seg want;
    };
    const KCutSegment line = KCutSegment::line(0, 0, 10, 0);
    const KCutSegment arc = KCutSegment::arc(0, 0, 5, 0, -kPi / 2);
    // When nothing would remain, the call returns false and leaves a stub of length 0.001 instead
    // of an empty segment; on the radius 5 arc that is 0.001 / 5 = 0.0002 rad. Dropping exactly
    // the full length 10 already counts as dropping all. Keeping more than there is, or dropping a
    // negative distance, succeeds and changes nothing.
    const Case cases[] = {
        {"keep inside", line, true, 4, true, {{0, 0, 4, 0, 4}, 0}},
        {"keep all", line, true, 12, true, {{0, 0, 10, 0, 10}, 0}},
        {"keep nothing", line, true, 0, false, {{0, 0, 0.001, 0, 0.001}, 0}},
        {"keep negative", line, true, -3, false, {{0, 0, 0.001, 0, 0.001}, 0}},
        {"drop inside", line, false, 4, true, {{4, 0, 10, 0, 6}, 0}},
        {"drop nothing", line, false, -1, true, {{0, 0, 10, 0, 10}, 0}},
        {"drop all", line, false, 10, false, {{9.999, 0, 10, 0, 0.001}, 0}},
        {"arc keep", arc, true, 5, true, {{0, 0, 5, 0, -1}, 1}},
        {"arc drop", arc, false, 5, true, {{0, 0, 5, -1, -kPi / 2 + 1}, 1}},
        {"arc drop all", arc, false, 100, false, {{0, 0, 5, -kPi / 2 + 0.0002, -0.0002}, 1}},
    };
    for (const Case& c : cases) {
        // Both calls modify the segment, and the cases share the same line and arc, so each case
        // works on a copy.
        KCutSegment s = c.seg;
        const bool ok = c.keep ? s.keepFront(c.d) : s.dropFront(c.d);
        EXPECT_EQ(ok, c.ok) << c.what;
        EXPECT_TRUE(segmentNear(s, c.want, 1e-12)) << c.what;
    }
}

TEST(CutPath, FlagsAndIndependentCopies)
{
    const KCutPath empty;
    EXPECT_FALSE(empty.clockwise() || empty.closed() || empty.negative());
    const KCutPath p = samplePath();
    EXPECT_TRUE(p.clockwise());
    EXPECT_FALSE(p.closed());
    EXPECT_TRUE(p.negative());

    KCutPath copy = p;
    // This replaces LaserOff on the copy, hence 0x60 further down, while p must still show
    // LaserOff and three segments.
    copy.segments.front().setFlags(KCutSegment::Compensated | KCutSegment::InvalidLead);
    copy.segments.pop_back();
    EXPECT_EQ(p.count(), 3);
    EXPECT_EQ(p.segments.front().flagByte(), KCutSegment::LaserOff);
    KCutPath assigned;
    assigned = copy;
    EXPECT_TRUE(assigned.clockwise() && assigned.negative());
    EXPECT_EQ(assigned.segments.front().flagByte(), 0x60);
    // LaserOff and Lead were passed in; arc() adds the Arc bit itself, which makes 0x0B.
    EXPECT_EQ(std::next(assigned.segments.begin())->flagByte(), 0x0B);
}

TEST(CutPath, ToPoints)
{
    KCutPath p(false, false, false);
    EXPECT_TRUE(p.toPoints(0.01).empty());
    p.segments.push_back(KCutSegment::line(0, 0, 10, 0));
    p.segments.push_back(KCutSegment::arc(10, 5, 5, -kPi / 2, kPi / 2));
    const std::vector<QPointF> pts = p.toPoints(0.01);
    // One point for the line's start, 50 along the arc and the repeated arc end. The line's own
    // end is not added separately, because the arc's first point is already there.
    ASSERT_EQ(pts.size(), 52u);
    EXPECT_EQ(pts[0], QPointF(0, 0));
    EXPECT_TRUE(pointNear(pts[1], QPointF(10, 0)));
    EXPECT_TRUE(pointNear(pts[50], QPointF(15, 5)));
    EXPECT_EQ(pts[51], pts[50]); // the arc's end once more
}

TEST(CutPath, Operations)
{
    const KCutPath p = samplePath();
    EXPECT_DOUBLE_EQ(p.length(), 15 + kArcLen);

    // reversed: order, ends, sweeps; flags and path flags kept
    const KCutPath r = p.reversed();
    // Reversing swaps the ends only, so the clockwise flag stays although the arc now starts at
    // angle 0 and sweeps -pi/2.
    EXPECT_TRUE(r.clockwise() && r.negative() && !r.closed());
    EXPECT_TRUE(segmentsNear(
        r.segments, {{{15, 10, 15, 5, 5}, 0}, {{10, 5, 5, 0, -kPi / 2}, 0x0B}, {{10, 0, 0, 0, 10}, 0x02}}, 1e-12));

    // flattened: the arc becomes chords with laserOff only
    const KCutPath f = p.flattened(0.01);
    // The 50 arc points that toPoints gives at the same tolerance make 49 chords, and the two
    // lines stay single segments.
    ASSERT_EQ(f.count(), 1 + 49 + 1);
    const KCutSegment chord = *std::next(f.segments.begin());
    EXPECT_EQ(chord.flagByte(), KCutSegment::LaserOff);
    EXPECT_NEAR(chord.length(), std::hypot(chord.v[2] - chord.v[0], chord.v[3] - chord.v[1]), 1e-15);
    EXPECT_TRUE(pointNear(std::prev(f.segments.end(), 2)->endPoint(), QPointF(15, 5)));

    // locate and pointAt
    struct Loc {
        double d;
        bool ok;
        int index;
        double offset;
        QPointF point;
    };
    // A distance exactly on a join belongs to the earlier segment, so 10 gives index 0 and offset
    // 10. Distance 12 lies 2 into the arc, 2 / 5 = 0.4 rad from its start. Past the end, the index
    // is the segment count and the offset is the excess; a negative distance gives index -1 and
    // comes back as the offset.
    const Loc locs[] = {
        {0, true, 0, 0, {0, 0}},
        {5, true, 0, 5, {5, 0}},
        {10, true, 0, 10, {10, 0}},
        {12, true, 1, 2, {10 + 5 * std::sin(0.4), 5 - 5 * std::cos(0.4)}},
        {11 + kArcLen, true, 2, 1, {15, 6}},
        {30, false, 3, 30 - 15 - kArcLen, {}},
        {-1, false, -1, -1, {}},
    };
    for (const Loc& l : locs) {
        // Starting at 99 shows that locate writes both outputs even when it returns false.
        int index = 99;
        double offset = 99;
        EXPECT_EQ(p.locate(l.d, index, offset), l.ok) << l.d;
        EXPECT_EQ(index, l.index) << l.d;
        EXPECT_NEAR(offset, l.offset, 1e-12) << l.d;
        QPointF at(-7, -7);
        EXPECT_EQ(p.pointAt(l.d, at), l.ok);
        if (l.ok) {
            EXPECT_TRUE(pointNear(at, l.point, 1e-12)) << l.d;
        }
    }
}

TEST(CutPath, SubPath)
{
    const KCutPath p = samplePath();
    struct Case {
        int index;
        double offset, length;
        std::vector<Seg> want;
        int endIndex;
        double endOffset;
    };
    // Arc lengths turn into sweeps by dividing by 5. Going back 10 from offset 3 uses 3 on the
    // last line and 7 on the arc, a sweep of -1.4. In the last case the segment's length 5 is
    // taken off the offset 100, leaving 95.
    const Case cases[] = {
        // forward across a segment end into the arc
        {0, 5, 10, {{{5, 0, 10, 0, 5}, 0x02}, {{10, 5, 5, -kPi / 2, 1}, 0x0B}}, 1, 5},
        // an offset past its segment moves on
        {0, 12, 1, {{{10, 5, 5, -kPi / 2 + 0.4, 0.2}, 0x0B}}, 1, 3},
        // beyond the end: what is left
        {2, 2, 100, {{{15, 7, 15, 10, 3}, 0}}, 3, 0},
        // backwards: pieces reversed, position moved back
        {2, 3, -10, {{{15, 8, 15, 5, 3}, 0}, {{10, 5, 5, 0, -1.4}, 0x0B}}, 1, kArcLen - 7},
        {0, 4, -10, {{{4, 0, 0, 0, 4}, 0x02}}, 0, 0},
        // a start beyond the path gives nothing
        {3, 0, 5, {}, 3, 0},
        {2, 100, 5, {}, 3, 95},
    };
    for (const Case& c : cases) {
        // subPath overwrites index and offset with the position it reached, so it gets copies of
        // the case's values.
        int index = c.index;
        double offset = c.offset;
        const KCutPath s = p.subPath(index, offset, c.length);
        SCOPED_TRACE(testing::Message() << c.index << " " << c.offset << " " << c.length);
        // The path flags are expected even when the result has no segments.
        EXPECT_TRUE(s.clockwise() && s.negative());
        EXPECT_TRUE(segmentsNear(s.segments, c.want, 1e-12));
        EXPECT_EQ(index, c.endIndex);
        EXPECT_NEAR(offset, c.endOffset, 1e-12);
    }
}
