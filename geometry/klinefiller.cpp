#include "geometry/klinefiller.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Crossing
{
    double x;
    double y;
    size_t edge;
};

inline void rotatePoint(double &x, double &y, double cx, double cy, double c, double s)
{
    const double dx = x - cx;
    const double dy = y - cy;
    x = dx * c - dy * s + cx;
    y = dx * s + dy * c + cy;
}

void rotateSegments(std::vector<KFillSegment> &segs, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (KFillSegment &e : segs) {
        rotatePoint(e.x1, e.y1, 0.0, 0.0, c, s);
        rotatePoint(e.x2, e.y2, 0.0, 0.0, c, s);
    }
}

// Edge table sweep: edges sorted by their low y, an active list advanced with increasing y.
// An edge crosses the line at y when min(y1, y2) <= y < max(y1, y2): a vertex on the line then
// counts once where the outline passes through it and not at all (or twice) at a local top
// (bottom), so the even-odd pairing stays right; horizontal edges never cross.
class EdgeSweep
{
public:
    explicit EdgeSweep(const std::vector<KFillSegment> &edges) : m_edges(edges)
    {
        m_order.reserve(edges.size());
        for (size_t i = 0; i < edges.size(); ++i) {
            if (edges[i].y1 != edges[i].y2)
                m_order.push_back(i);
        }
        std::sort(m_order.begin(), m_order.end(), [&](size_t a, size_t b) {
            const double la = std::min(edges[a].y1, edges[a].y2);
            const double lb = std::min(edges[b].y1, edges[b].y2);
            return la < lb || (la == lb && a < b);
        });
    }

    // y must not decrease from one call to the next.
    void crossings(double y, std::vector<Crossing> &out)
    {
        while (m_next < m_order.size()) {
            const KFillSegment &e = m_edges[m_order[m_next]];
            if (std::min(e.y1, e.y2) > y)
                break;
            m_active.push_back(m_order[m_next]);
            ++m_next;
        }
        out.clear();
        size_t keep = 0;
        for (size_t k = 0; k < m_active.size(); ++k) {
            const size_t i = m_active[k];
            const KFillSegment &e = m_edges[i];
            if (std::max(e.y1, e.y2) <= y)
                continue; // finished for good
            m_active[keep++] = i;
            const double t = (y - e.y1) / (e.y2 - e.y1);
            out.push_back({e.x1 + (e.x2 - e.x1) * t, e.y1 + (e.y2 - e.y1) * t, i});
        }
        m_active.resize(keep);
        // Equal x keep the order of their edges.
        std::sort(out.begin(), out.end(), [](const Crossing &a, const Crossing &b) {
            return a.x < b.x || (a.x == b.x && a.edge < b.edge);
        });
    }

private:
    const std::vector<KFillSegment> &m_edges;
    std::vector<size_t> m_order;
    std::vector<size_t> m_active;
    size_t m_next = 0;
};

struct Interval
{
    double a;
    double b;
};

std::vector<Interval> intersectIntervals(const std::vector<Interval> &p, const std::vector<Interval> &q)
{
    std::vector<Interval> r;
    size_t i = 0;
    size_t j = 0;
    while (i < p.size() && j < q.size()) {
        const double lo = std::max(p[i].a, q[j].a);
        const double hi = std::min(p[i].b, q[j].b);
        if (lo < hi)
            r.push_back({lo, hi});
        if (p[i].b < q[j].b)
            ++i;
        else
            ++j;
    }
    return r;
}

std::vector<Interval> insideIntervals(const std::vector<Crossing> &c, double narrow)
{
    std::vector<Interval> r;
    for (size_t k = 0; k + 1 < c.size(); k += 2) {
        const double a = c[k].x + narrow;
        const double b = c[k + 1].x - narrow;
        if (a < b)
            r.push_back({a, b});
    }
    return r;
}

bool validDistance(double d)
{
    return std::isfinite(d) && d > 0.0;
}

} // namespace

void KFillPolyline::appendPoint(const KFillPoint &p)
{
    if (!points.empty()) {
        const KFillPoint &l = points.back();
        if (std::fabs(l.x - p.x) < 1e-7 && std::fabs(l.y - p.y) < 1e-7)
            return;
    }
    points.push_back(p);
}

void KFillPolyline::rotate(const KFillPoint &centre, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (KFillPoint &p : points)
        rotatePoint(p.x, p.y, centre.x, centre.y, c, s);
}

bool shrinkSegment(KFillSegment &seg, double a, double b, double minLength)
{
    const double len = std::fabs(seg.x2 - seg.x1);
    if (minLength >= len - (a + b))
        return false;
    if (seg.x1 <= seg.x2) {
        seg.x1 += a;
        seg.x2 -= b;
    } else {
        seg.x2 += a;
        seg.x1 -= b;
    }
    return true;
}

void KLineFiller::init(double d, double a, double e)
{
    distance = d;
    angle = a;
    edgeOffset = e;
    shrinkStart = 0.0;
    shrinkEnd = 0.0;
    startOffset = 0.0;
    endMargin = 0.0;
}

int KLineFiller::run(const std::vector<KFillPolyline> &input, std::vector<KFillPolyline> &output)
{
    if (type == 2)
        return fillBow(input, output);
    return fillLines(input, output);
}

std::vector<KFillSegment> KLineFiller::collectEdges(const std::vector<KFillPolyline> &input)
{
    std::vector<KFillSegment> edges;
    size_t total = 0;
    for (const KFillPolyline &pl : input) {
        if (pl.closed && pl.points.size() >= 3)
            total += pl.points.size();
    }
    edges.reserve(total);
    for (const KFillPolyline &pl : input) {
        if (!pl.closed || pl.points.size() < 3)
            continue;
        const auto &p = pl.points;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            edges.push_back({p[i].x, p[i].y, p[i + 1].x, p[i + 1].y});
        edges.push_back({p.back().x, p.back().y, p.front().x, p.front().y});
    }
    return edges;
}

int KLineFiller::fillLines(const std::vector<KFillPolyline> &input, std::vector<KFillPolyline> &output)
{
    output.clear();
    if (!validDistance(distance))
        return 0;
    std::vector<KFillSegment> edges = collectEdges(input);
    if (angle != 0.0)
        rotateSegments(edges, -angle);
    std::vector<KFillSegment> segments;
    const int count = scanEdges(edges, segments);
    output.reserve(segments.size());
    for (const KFillSegment &s : segments) {
        KFillPolyline pl;
        pl.points.reserve(2);
        pl.appendPoint({s.x1, s.y1});
        pl.appendPoint({s.x2, s.y2});
        output.push_back(std::move(pl));
    }
    return count;
}

int KLineFiller::scanEdges(const std::vector<KFillSegment> &edges, std::vector<KFillSegment> &segments) const
{
    segments.clear();
    if (edges.empty() || !validDistance(distance))
        return 0;

    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    double minY = minX;
    double maxY = -minX;
    for (const KFillSegment &e : edges) {
        minX = std::min({minX, e.x1, e.x2});
        maxX = std::max({maxX, e.x1, e.x2});
        minY = std::min({minY, e.y1, e.y2});
        maxY = std::max({maxY, e.y1, e.y2});
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return 0;
    const double h = maxY - minY;

    double step = distance;
    double offset;
    if (startOffset > 0.0) {
        offset = startOffset;
    } else {
        offset = std::fmod(h, distance) * 0.5;
        if (even) {
            const double n = std::trunc(h / distance);
            if (n >= 1.0) {
                offset = h / n;
                step = h / n;
            }
        }
    }
    double y = minY + offset;
    if (startOffset == 0.0)
        y += edgeOffset;
    const double yLimit = endMargin > 1.94e-4 ? maxY - endMargin + 9.7e-5 : maxY - endMargin - 9.7e-5;
    if (!std::isfinite(y) || !std::isfinite(yLimit) || (yLimit - y) / step > kMaxScanLines)
        return 0;

    const double minLength = edgeOffset * 0.5;
    bool reversed = false;
    int count = 0;

    auto emit = [&](KFillSegment s) {
        if (shrinkSegment(s, shrinkStart, shrinkEnd, minLength)) {
            segments.push_back(s);
            ++count;
        }
    };

    if (edgeOffset > 0.0) {
        // Lines that keep edgeOffset clear of the outline: inside on the line itself and on the
        // lines edgeOffset above and below it.
        EdgeSweep below(edges), mid(edges), above(edges);
        std::vector<Crossing> cb, cm, ca;
        for (;;) {
            below.crossings(y - edgeOffset, cb);
            mid.crossings(y, cm);
            above.crossings(y + edgeOffset, ca);
            if (cb.size() % 2 == 0 && cm.size() % 2 == 0 && ca.size() % 2 == 0) {
                const auto both = intersectIntervals(insideIntervals(cm, edgeOffset),
                                                     intersectIntervals(insideIntervals(cb, 0.0),
                                                                        insideIntervals(ca, 0.0)));
                for (const Interval &iv : both) {
                    if (iv.b - iv.a > minLength)
                        emit({iv.a, y, iv.b, y});
                }
            }
            y += step;
            if (y > yLimit)
                break;
        }
    } else {
        EdgeSweep sweep(edges);
        std::vector<Crossing> cr;
        for (;;) {
            sweep.crossings(y, cr);
            if (reversed)
                std::reverse(cr.begin(), cr.end());
            for (size_t k = 0; k + 1 < cr.size(); k += 2) {
                const Crossing &s = cr[k];
                const Crossing &e = cr[k + 1];
                if (std::fabs(e.x - s.x) > minLength)
                    emit({s.x, s.y, e.x, e.y});
            }
            if (type == 1)
                reversed = !reversed;
            y += step;
            if (y > yLimit)
                break;
        }
    }

    if (count > 0 && angle != 0.0)
        rotateSegments(segments, angle);
    return count;
}
