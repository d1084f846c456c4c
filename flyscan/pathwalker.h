#pragma once
// Walking a drill contour in fixed steps: the fill points of the path-fill mode.

#include "flyscan/drill.h"

namespace NS_VEL_VDS2 {

struct TPathWalker {
    shared_ptr<CDrill> path;
    std::uint32_t segment = 0; // from vertex segment to vertex segment + 1
    double length = 0;         // total, set by the caller
    double offset = 0;         // walked on the current segment
    double segLength = 0;
    double carry = 0; // walked past the end of earlier segments, not yet assigned
    double walked = 0;
    bool measuring = true;
};

struct TPathPoint {
    float x = 0;
    float y = 0;
    float heading = 0; // radians
    std::int32_t nPath = 0;
    std::int32_t nSegment = 0;
    std::int32_t nPoint = 0;
};

// Lines, arcs (radius x sweep) and full circles (2 pi r); 0 under two vertices.
double PathLength(const CDrill& drill);
// Moves the walker distance further; false, with point untouched, when the path ends first.
// Segments of no length are stepped over: no point can be placed on them.
bool Advance(TPathWalker& w, double distance, TPathPoint& point);

} // namespace NS_VEL_VDS2
