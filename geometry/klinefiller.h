#pragma once

// Scan-line fill of closed point outlines: one-way, two-way and serpentine (bow) lines.
// Plain C++ (no Qt): the hatch converts its contours to point polylines before calling it.

#include <cmath>
#include <cstdint>
#include <vector>

struct KFillPoint {
    double x = 0.0;
    double y = 0.0;
};

struct KFillPolyline {
    std::vector<KFillPoint> points;
    bool closed = false;

    // Skips a point within 1e-7 of the last one in both coordinates.
    void appendPoint(const KFillPoint& p)
    {
        if (!points.empty() && std::fabs(points.back().x - p.x) < 1e-7 && std::fabs(points.back().y - p.y) < 1e-7)
            return;
        points.push_back(p);
    }
    // Rotates every point about centre by angle (radians, counter-clockwise).
    void rotate(const KFillPoint& centre, double angle);
};

struct KFillSegment {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

// Graph records of the bow fill; they refer to each other by index into the filler's lists.
struct KBowNode {
    double x = 0.0;
    double y = 0.0;
    bool isVertex = false;
    bool visited = false;
    int32_t inLink = -1;
    int32_t outLink = -1;
    int32_t scanLink = -1;
};

struct KBowLink {
    int32_t from = -1;
    int32_t to = -1; // -1: a scan link whose node found no partner
};

// Shortens a segment by a at its smaller-x end and by b at its larger-x end; false when
// what would remain is not longer than minLength.
bool shrinkSegment(KFillSegment& seg, double a, double b, double minLength);

class KLineFiller {
public:
    // More scan lines than this is refused (a run would not end in useful time or memory).
    static constexpr double kMaxScanLines = 1e6;

    double distance = 0.0;
    double angle = 0.0;
    double edgeOffset = 0.0;
    double shrinkStart = 0.0;
    double shrinkEnd = 0.0;
    double startOffset = 0.0;
    double endMargin = 0.0;
    int32_t type = 0;
    bool even = false;

    // Bow fill work lists; empty between runs.
    std::vector<std::vector<int32_t>> paths;
    std::vector<KBowLink> links;
    std::vector<KBowNode> nodes;

    KLineFiller() = default;
    ~KLineFiller() = default;

    void init(double distance, double angle, double edgeOffset);

    int run(const std::vector<KFillPolyline>& input, std::vector<KFillPolyline>& output);
    int fillLines(const std::vector<KFillPolyline>& input, std::vector<KFillPolyline>& output);
    int fillBow(const std::vector<KFillPolyline>& input, std::vector<KFillPolyline>& output);

    static std::vector<KFillSegment> collectEdges(const std::vector<KFillPolyline>& input);
    // Scan of edges already in the scan frame; segments come back in the drawing frame.
    int scanEdges(const std::vector<KFillSegment>& edges, std::vector<KFillSegment>& segments) const;

    // Bow fill steps, exposed for their own checks.
    double nudgeVertex(double y) const;
    std::vector<int32_t> buildRing(const std::vector<KFillSegment>& edges);
    void splitAtScanLines(int32_t link, std::vector<int32_t>& outline);
    void pairScanNodes(const std::vector<int32_t>& sorted);
    void walkBowPaths(const std::vector<int32_t>& sorted);

private:
    void clearWork();
};
