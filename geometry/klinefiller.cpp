#include "geometry/klinefiller.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

struct Crossing {
    double x;
    double y;
    unsigned edge;
};

inline bool before(const Crossing& a, const Crossing& b) { return a.x < b.x || (a.x == b.x && a.edge < b.edge); }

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

// Where the crossings get their edges from, each edge known by an id that grows in edge
// order. at(id) is for the few long edges; a cursor's at(id) for ids that only grow.
// Segments: a list of separate edges, the id its index.
struct SegmentEdges {
    const std::vector<KFillSegment>& edges;

    size_t count() const { return edges.size(); }
    KFillSegment at(unsigned id) const { return edges[id]; }
    template <class F>
    void each(F&& f) const
    {
        for (size_t i = 0; i < edges.size(); ++i)
            f(unsigned(i), edges[i]);
    }
    struct Cursor {
        const SegmentEdges& e;
        KFillSegment at(unsigned id) const { return e.edges[id]; }
    };
    Cursor cursor() const { return {*this}; }
};

// Chains: the closed outlines read in place, each point to the next and the last back to the
// first, ids counted on from outline to outline as collectEdges lists them. No copy of the
// edges: a fill of finely flattened outlines spends much of its time on pages it touches once.
struct ChainEdges {
    std::vector<const KFillPoint*> points; // of each chain
    std::vector<unsigned> first;           // id of each chain's first edge, then the end
    std::vector<KFillPoint> turned;        // the points in the scan frame, when turned

    size_t count() const { return first.empty() ? 0 : first.back(); }
    KFillSegment edge(size_t chain, unsigned id) const
    {
        const KFillPoint* p = points[chain];
        const unsigned j = id - first[chain];
        const unsigned next = j + 1 == first[chain + 1] - first[chain] ? 0 : j + 1;
        return {p[j].x, p[j].y, p[next].x, p[next].y};
    }
    KFillSegment at(unsigned id) const
    {
        const size_t chain = size_t(std::upper_bound(first.begin(), first.end(), id) - first.begin()) - 1;
        return edge(chain, id);
    }
    template <class F>
    void each(F&& f) const
    {
        for (size_t c = 0; c + 1 < first.size(); ++c) {
            const KFillPoint* p = points[c];
            const unsigned n = first[c + 1] - first[c];
            for (unsigned j = 0; j + 1 < n; ++j)
                f(first[c] + j, KFillSegment{p[j].x, p[j].y, p[j + 1].x, p[j + 1].y});
            f(first[c] + n - 1, KFillSegment{p[n - 1].x, p[n - 1].y, p[0].x, p[0].y});
        }
    }
    struct Cursor {
        const ChainEdges& e;
        size_t chain = 0;
        KFillSegment at(unsigned id)
        {
            while (id >= e.first[chain + 1])
                ++chain;
            return e.edge(chain, id);
        }
    };
    Cursor cursor() const { return {*this}; }
};

// The crossings of the scan lines, line by line in order of x (equal x in edge order).
// An edge crosses the line at y when min(y1, y2) <= y < max(y1, y2): a vertex on the line then
// counts once where the outline passes through it and not at all (or twice) at a local top
// (bottom), so the even-odd pairing stays right; horizontal edges never cross.
// Edges are told apart by how many lines they cross. The few lines of a short edge (most
// edges of a finely flattened outline) are computed in one pass in edge order and filed by
// line, so the memory is walked in order and not once per line. Long edges go through an edge
// table sorted once and an active list kept in crossing order, so each line only re-sorts
// what moved. Each line merges the two.
template <class Edges>
class ScanCrossings {
public:
    // lines: the heights of the scan lines, ascending.
    ScanCrossings(const Edges& edges, const std::vector<double>& lines)
        : m_edges(edges), m_lines(lines), m_start(lines.size() + 1, 0), m_first(lines.size() + 1, 0)
    {
        const size_t n = lines.size();
        // (one line above all others, so that a step up needs no bounds check)
        m_lines.push_back(std::numeric_limits<double>::infinity());
        const double* line = m_lines.data();
        const double first = line[0];
        const double perPitch = n > 1 && line[n - 1] > first ? double(n - 1) / (line[n - 1] - first) : 0.0;
        // The first line at or above v: guessed from the pitch, then set right by the lines
        // themselves (they are sums, not multiples). The guess is mostly right or one short;
        // that step is taken without a branch, which a fill of short edges would mispredict.
        const auto firstAtOrAbove = [&](double v) {
            const double guess = std::min(std::max((v - first) * perPitch, 0.0), double(n));
            size_t k = size_t(int64_t(guess));
            k += size_t(line[k] < v);
            while (k < n && line[k] < v)
                ++k;
            while (k > 0 && !(line[k - 1] < v))
                --k;
            return k;
        };
        // First pass: each edge's lines [k0, k1); the short ones are noted compactly and
        // counted per line through the differences at both ends.
        struct Short {
            unsigned edge;
            unsigned linesFrom; // first line << 3 | number of lines
        };
        std::unique_ptr<Short[]> shorts(new Short[edges.count()]);
        size_t shortCount = 0;
        std::vector<std::pair<unsigned, unsigned>> longEdges; // edge, first line
        std::vector<long long> diff(n + 1, 0);
        size_t longCrossings = 0;
        edges.each([&](unsigned id, const KFillSegment& e) {
            const double lo = std::min(e.y1, e.y2), hi = std::max(e.y1, e.y2);
            // (also drops edges with a NaN end or an extent beyond the double range)
            if (!(lo < hi) || !std::isfinite(e.x2 - e.x1) || !std::isfinite(e.y2 - e.y1))
                return;
            const size_t k0 = firstAtOrAbove(lo), k1 = firstAtOrAbove(hi);
            if (k1 - k0 > kShortLines) {
                longEdges.push_back({id, unsigned(k0)});
                longCrossings += k1 - k0;
                return;
            }
            ++diff[k0];
            --diff[k1];
            shorts[shortCount] = {id, unsigned(k0 << 3 | (k1 - k0))};
            shortCount += size_t(k1 > k0);
        });
        long long running = 0;
        for (size_t k = 0; k < n; ++k) {
            running += diff[k];
            m_start[k + 1] = m_start[k] + size_t(running);
        }
        // Second pass: the crossings straight into their places, in edge order within a line.
        m_table.reset(new Crossing[m_start.back()]); // (no zeroing: every place is written)
        m_crossings = m_start.back() + longCrossings;
        std::vector<size_t> fill(m_start.begin(), m_start.end() - 1);
        auto cursor = edges.cursor();
        for (size_t j = 0; j < shortCount; ++j) {
            const Short& sh = shorts[j];
            const KFillSegment e = cursor.at(sh.edge);
            const double dx = e.x2 - e.x1, dy = e.y2 - e.y1;
            const size_t from = sh.linesFrom >> 3, to = from + (sh.linesFrom & 7);
            for (size_t k = from; k < to; ++k) {
                const double t = (line[k] - e.y1) / dy;
                m_table[fill[k]++] = {e.x1 + dx * t, e.y1 + dy * t, sh.edge};
            }
        }
        for (const auto& edge : longEdges)
            ++m_first[edge.second + 1];
        for (size_t k = 1; k <= n; ++k)
            m_first[k] += m_first[k - 1];
        m_longTable.resize(longEdges.size());
        std::vector<unsigned> fillLong(m_first.begin(), m_first.end() - 1);
        for (const auto& [edge, first] : longEdges)
            m_longTable[fillLong[first]++] = edge;
    }

    // How many crossings all lines have together.
    size_t crossings() const { return m_crossings; }

    // The crossings of line k; k must increase from call to call.
    std::pair<const Crossing*, size_t> line(size_t k)
    {
        Crossing* b = m_table.get() + m_start[k];
        const size_t n = m_start[k + 1] - m_start[k];
        // filed in edge order, so a stable sort by x leaves equal x in edge order
        sortByX(b, n);
        advanceActive(k);
        if (m_active.empty())
            return {b, n};
        m_line.resize(m_active.size() + n);
        size_t i = 0, j = 0, o = 0;
        while (i < m_active.size() && j < n) {
            const Crossing a{m_active[i].x, m_active[i].y, m_active[i].index};
            if (before(b[j], a)) {
                m_line[o++] = b[j++];
            } else {
                m_line[o++] = a;
                ++i;
            }
        }
        for (; i < m_active.size(); ++i)
            m_line[o++] = {m_active[i].x, m_active[i].y, m_active[i].index};
        for (; j < n; ++j)
            m_line[o++] = b[j];
        return {m_line.data(), o};
    }

private:
    // Edges crossing more lines than this go through the active list (at most 7: the count
    // shares a word with the line).
    static constexpr size_t kShortLines = 4;

    struct Edge {
        double hi;
        double x1;
        double y1;
        double dx;
        double dy;
        double x; // crossing on the current line
        double y;
        unsigned index;
    };

    static void at(Edge& e, double y)
    {
        const double t = (y - e.y1) / e.dy;
        e.x = e.x1 + e.dx * t;
        e.y = e.y1 + e.dy * t;
    }
    static bool edgeBefore(const Edge& a, const Edge& b) { return a.x < b.x || (a.x == b.x && a.index < b.index); }

    // Stable insertion sort: outlines filed contour by contour leave a line's crossings nearly
    // in order. Past a bound on the moves it hands over to a stable merge sort, so that a line
    // of many scattered crossings does not go quadratic.
    static void sortByX(Crossing* c, size_t n)
    {
        size_t budget = 8 * n + 64;
        for (size_t j = 1; j < n; ++j) {
            if (!(c[j].x < c[j - 1].x))
                continue;
            const Crossing v = c[j];
            size_t i = j;
            do {
                c[i] = c[i - 1];
                --i;
            } while (i > 0 && v.x < c[i - 1].x);
            c[i] = v;
            const size_t moved = j - i;
            if (moved >= budget) {
                std::stable_sort(c, c + n, [](const Crossing& a, const Crossing& b) { return a.x < b.x; });
                return;
            }
            budget -= moved;
        }
    }

    void advanceActive(size_t k)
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
            if (!edgeBefore(m_active[j], m_active[j - 1]))
                continue;
            const Edge e = m_active[j];
            size_t i = j;
            do {
                m_active[i] = m_active[i - 1];
                --i;
            } while (i > 0 && edgeBefore(e, m_active[i - 1]));
            m_active[i] = e;
        }
        m_new.clear();
        for (; m_next <= k && m_next + 1 < m_lines.size(); ++m_next) {
            for (unsigned j = m_first[m_next]; j < m_first[m_next + 1]; ++j) {
                const unsigned i = m_longTable[j];
                const KFillSegment s = m_edges.at(i);
                Edge e{std::max(s.y1, s.y2), s.x1, s.y1, s.x2 - s.x1, s.y2 - s.y1, 0.0, 0.0, i};
                if (e.hi <= y)
                    continue;
                at(e, y);
                m_new.push_back(e);
            }
        }
        if (!m_new.empty()) {
            const auto less = [](const Edge& a, const Edge& b) { return edgeBefore(a, b); };
            std::sort(m_new.begin(), m_new.end(), less);
            m_merged.resize(m_active.size() + m_new.size());
            std::merge(m_active.begin(), m_active.end(), m_new.begin(), m_new.end(), m_merged.begin(), less);
            m_active.swap(m_merged);
        }
    }

    const Edges& m_edges;
    std::vector<double> m_lines;
    std::vector<size_t> m_start; // short crossings of line k: [m_start[k], m_start[k + 1])
    std::unique_ptr<Crossing[]> m_table;
    size_t m_crossings = 0;
    std::vector<unsigned> m_first; // long edges first crossing line k: [m_first[k], m_first[k + 1])
    std::vector<unsigned> m_longTable;
    std::vector<Edge> m_active;
    std::vector<Edge> m_new;
    std::vector<Edge> m_merged;
    std::vector<Crossing> m_line;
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

std::vector<Interval> insideIntervals(std::pair<const Crossing*, size_t> c, double narrow)
{
    std::vector<Interval> r;
    for (size_t k = 0; k + 1 < c.second; k += 2) {
        const double a = c.first[k].x + narrow;
        const double b = c.first[k + 1].x - narrow;
        if (a < b)
            r.push_back({a, b});
    }
    return r;
}

bool validDistance(double d) { return std::isfinite(d) && d > 0.0; }

// The scan of one-way and two-way lines; each segment, in the scan frame, goes to the sink
// (out.reserve(n) once it is known that about n are coming, then out(segment) for each).
template <class Edges, class Sink>
int scanLines(const KLineFiller& f, const Edges& edges, Sink& out)
{
    const double distance = f.distance, edgeOffset = f.edgeOffset;
    const double shrinkStart = f.shrinkStart, shrinkEnd = f.shrinkEnd, startOffset = f.startOffset;
    const double endMargin = f.endMargin;
    const int32_t type = f.type;
    const bool even = f.even;
    if (edges.count() == 0 || !validDistance(distance))
        return 0;

    double minX = std::numeric_limits<double>::infinity();
    double maxX = -minX;
    double minY = minX;
    double maxY = -minX;
    edges.each([&](unsigned, const KFillSegment& e) {
        minX = std::min({minX, e.x1, e.x2});
        maxX = std::max({maxX, e.x1, e.x2});
        minY = std::min({minY, e.y1, e.y2});
        maxY = std::max({maxY, e.y1, e.y2});
    });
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
    if (!std::isfinite(y) || !std::isfinite(yLimit) || (yLimit - y) / step > KLineFiller::kMaxScanLines)
        return 0;

    // The heights of all lines, summed up as the scan goes; the first is always taken.
    std::vector<double> lines;
    for (;;) {
        lines.push_back(y);
        const double next = y + step;
        if (next > yLimit)
            break;
        if (!(next > y))
            return 0; // a spacing below the resolution of the heights: the lines would never end
        y = next;
    }

    const double minLength = edgeOffset * 0.5;
    bool reversed = false;
    int count = 0;

    auto emit = [&](KFillSegment s) {
        if (shrinkSegment(s, shrinkStart, shrinkEnd, minLength)) {
            out(s);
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
        ScanCrossings<Edges> below(edges, low), mid(edges, lines), above(edges, high);
        for (size_t k = 0; k < lines.size(); ++k) {
            const auto cb = below.line(k), cm = mid.line(k), ca = above.line(k);
            if (cb.second % 2 == 0 && cm.second % 2 == 0 && ca.second % 2 == 0) {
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
        ScanCrossings<Edges> table(edges, lines);
        out.reserve(table.crossings() / 2);
        for (size_t k = 0; k < lines.size(); ++k) {
            const auto [c, n] = table.line(k);
            const auto pair = [&](const Crossing& s, const Crossing& e) {
                if (std::fabs(e.x - s.x) > minLength)
                    emit({s.x, s.y, e.x, e.y});
            };
            if (reversed) {
                // as if the line were reversed and then paired from its start
                for (size_t j = n; j >= 2; j -= 2)
                    pair(c[j - 1], c[j - 2]);
            } else {
                for (size_t j = 0; j + 1 < n; j += 2)
                    pair(c[j], c[j + 1]);
            }
            if (type == 1)
                reversed = !reversed;
        }
    }

    return count;
}

} // namespace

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
    // The edges of collectEdges, read from the outlines (or a turned copy of them).
    ChainEdges edges;
    size_t total = 0;
    for (const KFillPolyline& pl : input) {
        if (pl.closed && pl.points.size() >= 3)
            total += pl.points.size();
    }
    if (angle != 0.0)
        edges.turned.reserve(total);
    edges.first.push_back(0);
    for (const KFillPolyline& pl : input) {
        if (!pl.closed || pl.points.size() < 3)
            continue;
        if (angle != 0.0) {
            edges.points.push_back(edges.turned.data() + edges.turned.size());
            edges.turned.insert(edges.turned.end(), pl.points.begin(), pl.points.end());
        } else {
            edges.points.push_back(pl.points.data());
        }
        edges.first.push_back(edges.first.back() + unsigned(pl.points.size()));
    }
    if (angle != 0.0) {
        const double c = std::cos(-angle);
        const double s = std::sin(-angle);
        for (KFillPoint& p : edges.turned)
            rotatePoint(p.x, p.y, 0.0, 0.0, c, s);
    }
    // Each segment straight into its polyline, turned back into the drawing.
    struct ToPolylines {
        std::vector<KFillPolyline>& output;
        double c;
        double s;
        bool turn;

        void reserve(size_t n) { output.reserve(n); }
        void operator()(KFillSegment seg)
        {
            if (turn) {
                rotatePoint(seg.x1, seg.y1, 0.0, 0.0, c, s);
                rotatePoint(seg.x2, seg.y2, 0.0, 0.0, c, s);
            }
            KFillPolyline pl;
            pl.points.reserve(2);
            pl.appendPoint({seg.x1, seg.y1});
            pl.appendPoint({seg.x2, seg.y2});
            output.push_back(std::move(pl));
        }
    } sink{output, std::cos(angle), std::sin(angle), angle != 0.0};
    return scanLines(*this, edges, sink);
}

int KLineFiller::scanEdges(const std::vector<KFillSegment>& edges, std::vector<KFillSegment>& segments) const
{
    segments.clear();
    struct ToSegments {
        std::vector<KFillSegment>& segments;

        void reserve(size_t n) { segments.reserve(n); }
        void operator()(const KFillSegment& seg) { segments.push_back(seg); }
    } sink{segments};
    const int count = scanLines(*this, SegmentEdges{edges}, sink);
    if (count > 0 && angle != 0.0)
        rotateSegments(segments, angle);
    return count;
}
