#include "geometry/klinefiller.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Crossing {
    double x;
    double y;
    size_t edge;
};

inline void rotatePoint(double& x, double& y, double cx, double cy, double c, double s)
{
    const double dx = x - cx;
    const double dy = y - cy;
    x = dx * c - dy * s + cx;
    y = dx * s + dy * c + cy;
}

void rotateSegments(std::vector<KFillSegment>& segs, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (KFillSegment& e : segs) {
        rotatePoint(e.x1, e.y1, 0.0, 0.0, c, s);
        rotatePoint(e.x2, e.y2, 0.0, 0.0, c, s);
    }
}

// Edge table sweep: the edges sorted once by their low y, an active list advanced with
// increasing y and kept in crossing order, so that each line only re-sorts what moved.
// An edge crosses the line at y when min(y1, y2) <= y < max(y1, y2): a vertex on the line then
// counts once where the outline passes through it and not at all (or twice) at a local top
// (bottom), so the even-odd pairing stays right; horizontal edges never cross.
class EdgeSweep {
public:
    // lines: the heights of the scan lines, ascending. Each edge is filed under the first line
    // that can cross it; an edge between two lines crosses none and is left out.
    EdgeSweep(const std::vector<KFillSegment>& edges, const std::vector<double>& lines)
        : m_edges(edges), m_lines(lines), m_first(lines.size() + 1, 0)
    {
        std::vector<unsigned> line(edges.size(), unsigned(lines.size()));
        const size_t n = lines.size();
        const double first = lines.front();
        const double perPitch = n > 1 && lines.back() > first ? double(n - 1) / (lines.back() - first) : 0.0;
        for (size_t i = 0; i < edges.size(); ++i) {
            const KFillSegment& e = edges[i];
            if (!(e.y1 != e.y2))
                continue;
            const double lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
            // the first line at or above lo: guessed from the pitch, then set right by the
            // lines themselves (they are sums, not multiples)
            size_t k = 0;
            if (lo > first) {
                const double guess = (lo - first) * perPitch;
                k = guess < double(n) ? size_t(guess) : n;
            }
            while (k < n && lines[k] < lo)
                ++k;
            while (k > 0 && !(lines[k - 1] < lo))
                --k;
            if (k < n && lines[k] < hi) {
                line[i] = unsigned(k);
                ++m_first[k + 1];
            }
        }
        for (size_t k = 1; k < m_first.size(); ++k)
            m_first[k] += m_first[k - 1];
        // Only indices are filed: most edges of a finely flattened outline start no line, and a
        // table of whole records would be mostly page faults.
        m_table.resize(m_first.back());
        std::vector<unsigned> fill(m_first.begin(), m_first.end() - 1);
        for (size_t i = 0; i < edges.size(); ++i) {
            if (line[i] != lines.size())
                m_table[fill[line[i]]++] = unsigned(i);
        }
    }

    // The crossings of line k in order of x (equal x in edge order); k must not decrease.
    void crossings(size_t k, std::vector<Crossing>& out)
    {
        const double y = m_lines[k];
        size_t keep = 0;
        for (size_t j = 0; j < m_active.size(); ++j) {
            Edge& e = m_active[j];
            if (e.hi <= y)
                continue; // finished for good
            at(e, y);
            m_active[keep++] = e;
        }
        m_active.resize(keep);
        // The edges still crossing keep nearly the order of the line before.
        for (size_t j = 1; j < m_active.size(); ++j) {
            if (!before(m_active[j], m_active[j - 1]))
                continue;
            const Edge e = m_active[j];
            size_t i = j;
            do {
                m_active[i] = m_active[i - 1];
                --i;
            } while (i > 0 && before(e, m_active[i - 1]));
            m_active[i] = e;
        }
        // The new ones (short edges mostly replace each other line by line) are sorted apart
        // and merged in.
        m_new.clear();
        for (; m_next <= k && m_next < m_lines.size(); ++m_next) {
            for (unsigned j = m_first[m_next]; j < m_first[m_next + 1]; ++j) {
                const unsigned i = m_table[j];
                const KFillSegment& s = m_edges[i];
                Edge e{std::max(s.y1, s.y2), s.x1, s.y1, s.x2 - s.x1, s.y2 - s.y1, 0.0, 0.0, i};
                if (e.hi <= y)
                    continue;
                at(e, y);
                m_new.push_back(e);
            }
        }
        if (!m_new.empty()) {
            // (a lambda, not the function pointer: it inlines)
            const auto less = [](const Edge& a, const Edge& b) { return before(a, b); };
            std::sort(m_new.begin(), m_new.end(), less);
            m_merged.resize(m_active.size() + m_new.size());
            std::merge(m_active.begin(), m_active.end(), m_new.begin(), m_new.end(), m_merged.begin(), less);
            m_active.swap(m_merged);
        }
        out.resize(m_active.size());
        for (size_t j = 0; j < m_active.size(); ++j)
            out[j] = {m_active[j].x, m_active[j].y, m_active[j].index};
    }

private:
    struct Edge {
        double hi;
        double x1;
        double y1;
        double dx;
        double dy;
        double x; // crossing on the current line
        double y;
        size_t index;
    };

    static void at(Edge& e, double y)
    {
        const double t = (y - e.y1) / e.dy;
        e.x = e.x1 + e.dx * t;
        e.y = e.y1 + e.dy * t;
    }
    static bool before(const Edge& a, const Edge& b) { return a.x < b.x || (a.x == b.x && a.index < b.index); }

    const std::vector<KFillSegment>& m_edges;
    const std::vector<double>& m_lines;
    std::vector<unsigned> m_first; // edges filed under line k: [m_first[k], m_first[k + 1])
    std::vector<unsigned> m_table;
    std::vector<Edge> m_active;
    std::vector<Edge> m_new;
    std::vector<Edge> m_merged;
    size_t m_next = 0;
};

struct Interval {
    double a;
    double b;
};

std::vector<Interval> intersectIntervals(const std::vector<Interval>& p, const std::vector<Interval>& q)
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

std::vector<Interval> insideIntervals(const std::vector<Crossing>& c, double narrow)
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

bool validDistance(double d) { return std::isfinite(d) && d > 0.0; }

} // namespace

void KFillPolyline::appendPoint(const KFillPoint& p)
{
    if (!points.empty()) {
        const KFillPoint& l = points.back();
        if (std::fabs(l.x - p.x) < 1e-7 && std::fabs(l.y - p.y) < 1e-7)
            return;
    }
    points.push_back(p);
}

void KFillPolyline::rotate(const KFillPoint& centre, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    for (KFillPoint& p : points)
        rotatePoint(p.x, p.y, centre.x, centre.y, c, s);
}

bool shrinkSegment(KFillSegment& seg, double a, double b, double minLength)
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

int KLineFiller::run(const std::vector<KFillPolyline>& input, std::vector<KFillPolyline>& output)
{
    if (type == 2)
        return fillBow(input, output);
    return fillLines(input, output);
}

std::vector<KFillSegment> KLineFiller::collectEdges(const std::vector<KFillPolyline>& input)
{
    std::vector<KFillSegment> edges;
    size_t total = 0;
    for (const KFillPolyline& pl : input) {
        if (pl.closed && pl.points.size() >= 3)
            total += pl.points.size();
    }
    edges.reserve(total);
    for (const KFillPolyline& pl : input) {
        if (!pl.closed || pl.points.size() < 3)
            continue;
        const auto& p = pl.points;
        for (size_t i = 0; i + 1 < p.size(); ++i)
            edges.push_back({p[i].x, p[i].y, p[i + 1].x, p[i + 1].y});
        edges.push_back({p.back().x, p.back().y, p.front().x, p.front().y});
    }
    return edges;
}

int KLineFiller::fillLines(const std::vector<KFillPolyline>& input, std::vector<KFillPolyline>& output)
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
    for (const KFillSegment& s : segments) {
        KFillPolyline pl;
        pl.points.reserve(2);
        pl.appendPoint({s.x1, s.y1});
        pl.appendPoint({s.x2, s.y2});
        output.push_back(std::move(pl));
    }
    return count;
}

int KLineFiller::scanEdges(const std::vector<KFillSegment>& edges, std::vector<KFillSegment>& segments) const
{
    segments.clear();
    if (edges.empty() || !validDistance(distance))
        return 0;

    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    double minY = minX;
    double maxY = -minX;
    for (const KFillSegment& e : edges) {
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

    // The heights of all lines, summed up as the scan goes; the first is always taken.
    std::vector<double> lines;
    for (;;) {
        lines.push_back(y);
        y += step;
        if (y > yLimit)
            break;
    }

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
        std::vector<double> low(lines), high(lines);
        for (size_t k = 0; k < lines.size(); ++k) {
            low[k] = lines[k] - edgeOffset;
            high[k] = lines[k] + edgeOffset;
        }
        EdgeSweep below(edges, low), mid(edges, lines), above(edges, high);
        std::vector<Crossing> cb, cm, ca;
        for (size_t k = 0; k < lines.size(); ++k) {
            below.crossings(k, cb);
            mid.crossings(k, cm);
            above.crossings(k, ca);
            if (cb.size() % 2 == 0 && cm.size() % 2 == 0 && ca.size() % 2 == 0) {
                const auto both =
                    intersectIntervals(insideIntervals(cm, edgeOffset),
                                       intersectIntervals(insideIntervals(cb, 0.0), insideIntervals(ca, 0.0)));
                for (const Interval& iv : both) {
                    if (iv.b - iv.a > minLength)
                        emit({iv.a, lines[k], iv.b, lines[k]});
                }
            }
        }
    } else {
        EdgeSweep sweep(edges, lines);
        std::vector<Crossing> cr;
        for (size_t k = 0; k < lines.size(); ++k) {
            sweep.crossings(k, cr);
            if (reversed)
                std::reverse(cr.begin(), cr.end());
            for (size_t j = 0; j + 1 < cr.size(); j += 2) {
                const Crossing& s = cr[j];
                const Crossing& e = cr[j + 1];
                if (std::fabs(e.x - s.x) > minLength)
                    emit({s.x, s.y, e.x, e.y});
            }
            if (type == 1)
                reversed = !reversed;
        }
    }

    if (count > 0 && angle != 0.0)
        rotateSegments(segments, angle);
    return count;
}
