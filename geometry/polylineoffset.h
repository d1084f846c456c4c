#pragma once
// Arc-aware parallel offset of bulge polylines: raw offset, slicing at self-crossings,
// distance filtering and stitching. Positive distances lie left of the travel direction.

#include "geometry/kbulgepolyline.h"
#include "geometry/kpackedrtree.h"

#include <limits>
#include <vector>

struct KOffsetSegment {
    KPolylineVertex start;  // offset start and the segment's bulge
    KPolylineVertex end;    // offset end and the input end vertex's bulge
    KPoint2D sourceEnd;     // input end vertex: centre of a connecting arc
    bool collapsed = false; // an arc whose offset radius vanished, now straight
};

struct KOffsetSlice {
    static constexpr unsigned kWhole = std::numeric_limits<unsigned>::max();
    unsigned startIndex = kWhole;
    KBulgePolyline polyline;
};

namespace ov::offset {

std::vector<KOffsetSegment> rawOffsetSegments(const KBulgePolyline& polyline, double offset);
void joinOffsetSegments(const KOffsetSegment& s1, const KOffsetSegment& s2, bool counterClockwise, KBulgePolyline& out);
KBulgePolyline rawOffsetPolyline(const KBulgePolyline& polyline, double offset);

bool pointFarEnough(const KBulgePolyline& source, double offset, const KPackedRTree& tree, KPoint2D point,
                    std::vector<unsigned>& stack);
bool intersectsSource(const KBulgePolyline& source, const KPackedRTree& tree, const KPolylineVertex& a,
                      const KPolylineVertex& b, std::vector<unsigned>& stack);
std::vector<KOffsetSlice> sliceClosedOffset(const KBulgePolyline& source, const KBulgePolyline& raw, double offset);
// A closed line polygon whose corners all turn one way, offset outward: its raw offset (from
// rawOffsetPolyline, a connecting arc at every corner) has no cut the searches could find.
bool convexOutwardWithoutCuts(const KBulgePolyline& source, const KBulgePolyline& raw, double offset);
std::vector<KOffsetSlice> sliceOffsetBothSides(const KBulgePolyline& source, const KBulgePolyline& raw,
                                               const KBulgePolyline& opposite, double offset);
std::vector<KBulgePolyline> stitchSlices(const std::vector<KOffsetSlice>& slices, bool closed, unsigned maxIndex,
                                         double joinTolerance);

// The input is first cleaned: coinciding neighbours merged, arcs over half a turn halved.
// |offset| <= 1e-4 gives the cleaned input; a non-finite offset gives nothing.
std::vector<KBulgePolyline> offsetPolyline(const KBulgePolyline& polyline, double offset, bool mayCrossItself);
// The same, every raw offset searched for cuts: what the short route for convex polygons must match.
std::vector<KBulgePolyline> offsetPolylineSearched(const KBulgePolyline& polyline, double offset, bool mayCrossItself);

// What offsetPolyline works on: merged neighbours, no arc over half a turn.
KBulgePolyline engineInput(const KBulgePolyline& polyline);

} // namespace ov::offset
