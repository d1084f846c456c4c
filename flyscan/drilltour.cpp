#include "flyscan/drilltour.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>

namespace NS_VEL_VDS2 {

namespace {

constexpr int kNearestOnly = 8;     // neighbour lists: this many nearest,
constexpr int kPerQuadrant = 2;     // and this many in each quadrant,
constexpr int kNeighbours = 16;     // at most this many in all
constexpr int kGroupNeighbours = 8; // items joined to these many nearest form one group
constexpr int kGroupedMin = 32;     // from this many items on, a grouped start is tried
constexpr int kBruteForce = 64;     // below this many items the nearest path scans them all
constexpr int kMaxSegment = 3;      // Or-opt moves segments of up to this many items
constexpr int kKickSpan = 50;       // largest segment a kick swaps

// A fixed-seed generator, the same on every platform and in every run.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t m_state;
};

// Buckets of items in the weighted plane (x scaled by the ratio), for nearest searches.
class Grid {
public:
    Grid(const CTourProblem& p, double itemsPerCell) : m_problem(p)
    {
        const int n = p.Size();
        const double r = std::fabs(p.Ratio());
        double minX = std::numeric_limits<double>::infinity(), minY = minX;
        double maxX = -minX, maxY = -minX;
        for (int i = 0; i < n; ++i) {
            minX = std::min(minX, wx(i, r));
            maxX = std::max(maxX, wx(i, r));
            minY = std::min(minY, p.Ys()[static_cast<std::size_t>(i)]);
            maxY = std::max(maxY, p.Ys()[static_cast<std::size_t>(i)]);
        }
        const double w = std::max(maxX - minX, 1e-9), h = std::max(maxY - minY, 1e-9);
        const double cells = std::max(1.0, n / itemsPerCell);
        m_cell = std::max(std::sqrt(w * h / cells), std::max(w, h) / 4096);
        m_nx = std::min(4096, static_cast<int>(w / m_cell) + 1);
        m_ny = std::min(4096, static_cast<int>(h / m_cell) + 1);
        m_x0 = minX;
        m_y0 = minY;
        m_ratio = r;
        m_cells.assign(static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny), {});
        m_where.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            insert(i);
    }

    void remove(int i)
    {
        auto& cell = m_cells[static_cast<std::size_t>(cellOf(i))];
        const std::size_t at = m_where[static_cast<std::size_t>(i)];
        const int last = cell.back();
        cell[at] = last;
        m_where[static_cast<std::size_t>(last)] = at;
        cell.pop_back();
    }

    // The item of the smallest weight from a, ties to the lowest index, among those still in
    // the grid other than skip; -1 when none is left.
    int nearest(int a, int skip, std::size_t left) const
    {
        int best = -1;
        long long bestW = std::numeric_limits<long long>::max();
        const int cx = cellX(a), cy = cellY(a);
        const int maxRing = std::max(m_nx, m_ny);
        for (int ring = 0; ring <= maxRing && left > 0; ++ring) {
            // Everything in this ring and beyond lies at least (ring - 1) cells away.
            if (best >= 0 && (ring - 1) * m_cell * 100000 > static_cast<double>(bestW) + 2)
                break;
            forRing(cx, cy, ring, [&](int i) {
                if (i == a || i == skip)
                    return;
                const long long w = m_problem.Weight(a, i);
                if (w < bestW || (w == bestW && i < best)) {
                    bestW = w;
                    best = i;
                }
            });
        }
        return best;
    }

    // The k items of the smallest weight from a in one quadrant around it (q bit 0: left,
    // bit 1: below; a point on an axis counts to the right or above), nearest first. Rings grow
    // only toward the quadrant and stop at the grid's edge, so an empty quadrant costs one
    // strip of cells.
    void quadrantNearest(int a, int q, int k, std::vector<std::pair<long long, int>>& found) const
    {
        found.clear();
        const int cx = cellX(a), cy = cellY(a);
        const int sx = (q & 1) ? -1 : 1, sy = (q & 2) ? -1 : 1;
        const double ax = wx(a, m_ratio), ay = m_problem.Ys()[static_cast<std::size_t>(a)];
        for (int ring = 0;; ++ring) {
            const int bx = cx + sx * ring, by = cy + sy * ring;
            const bool xOut = bx < 0 || bx >= m_nx, yOut = by < 0 || by >= m_ny;
            if (xOut && yOut)
                break;
            if (static_cast<int>(found.size()) >= k) {
                std::nth_element(found.begin(), found.begin() + (k - 1), found.end());
                if ((ring - 1) * m_cell * 100000
                    > static_cast<double>(found[static_cast<std::size_t>(k - 1)].first) + 2)
                    break;
            }
            auto visit = [&](int x, int y) {
                for (int i : m_cells[static_cast<std::size_t>(y * m_nx + x)]) {
                    if (i == a)
                        continue;
                    const double dx = wx(i, m_ratio) - ax, dy = m_problem.Ys()[static_cast<std::size_t>(i)] - ay;
                    if ((dx < 0) != ((q & 1) != 0) || (dy < 0) != ((q & 2) != 0))
                        continue;
                    found.emplace_back(m_problem.Weight(a, i), i);
                }
            };
            // The ring's border inside the quadrant: the column at bx and the row at by.
            const int ylo = std::max(0, std::min(cy, by)), yhi = std::min(m_ny - 1, std::max(cy, by));
            const int xlo = std::max(0, std::min(cx, bx)), xhi = std::min(m_nx - 1, std::max(cx, bx));
            if (!xOut)
                for (int y = ylo; y <= yhi; ++y)
                    visit(bx, y);
            if (!yOut)
                for (int x = xlo; x <= xhi; ++x)
                    if (x != bx)
                        visit(x, by);
        }
        std::sort(found.begin(), found.end());
        if (static_cast<int>(found.size()) > k)
            found.resize(static_cast<std::size_t>(k));
    }

    // The k items of the smallest weight from a (ties to the lowest index), nearest first.
    std::vector<int> kNearest(int a, int k) const
    {
        std::vector<std::pair<long long, int>> found;
        const int cx = cellX(a), cy = cellY(a);
        const int maxRing = std::max(m_nx, m_ny);
        for (int ring = 0; ring <= maxRing; ++ring) {
            if (static_cast<int>(found.size()) >= k) {
                std::nth_element(found.begin(), found.begin() + (k - 1), found.end());
                if ((ring - 1) * m_cell * 100000
                    > static_cast<double>(found[static_cast<std::size_t>(k - 1)].first) + 2)
                    break;
            }
            forRing(cx, cy, ring, [&](int i) {
                if (i != a)
                    found.emplace_back(m_problem.Weight(a, i), i);
            });
        }
        std::sort(found.begin(), found.end());
        if (static_cast<int>(found.size()) > k)
            found.resize(static_cast<std::size_t>(k));
        std::vector<int> out;
        for (const auto& f : found)
            out.push_back(f.second);
        return out;
    }

private:
    double wx(int i, double r) const { return m_problem.Xs()[static_cast<std::size_t>(i)] * r; }
    int cellX(int i) const
    {
        return std::min(m_nx - 1, std::max(0, static_cast<int>((wx(i, m_ratio) - m_x0) / m_cell)));
    }
    int cellY(int i) const
    {
        return std::min(m_ny - 1,
                        std::max(0, static_cast<int>((m_problem.Ys()[static_cast<std::size_t>(i)] - m_y0) / m_cell)));
    }
    int cellOf(int i) const { return cellY(i) * m_nx + cellX(i); }
    void insert(int i)
    {
        auto& cell = m_cells[static_cast<std::size_t>(cellOf(i))];
        m_where[static_cast<std::size_t>(i)] = cell.size();
        cell.push_back(i);
    }
    template <class F>
    void forRing(int cx, int cy, int ring, F&& f) const
    {
        const int x0 = cx - ring, x1 = cx + ring, y0 = cy - ring, y1 = cy + ring;
        for (int y = std::max(0, y0); y <= std::min(m_ny - 1, y1); ++y) {
            const bool edgeRow = y == y0 || y == y1;
            for (int x = std::max(0, x0); x <= std::min(m_nx - 1, x1); ++x) {
                if (!edgeRow && x != x0 && x != x1) {
                    x = x1 - 1; // inner cells belong to smaller rings
                    continue;
                }
                for (int i : m_cells[static_cast<std::size_t>(y * m_nx + x)])
                    f(i);
            }
        }
    }

    const CTourProblem& m_problem;
    double m_cell = 1, m_x0 = 0, m_y0 = 0, m_ratio = 1;
    int m_nx = 1, m_ny = 1;
    std::vector<std::vector<int>> m_cells;
    std::vector<std::size_t> m_where;
};

// 2-opt and Or-opt with neighbour lists and don't-look bits on an array tour, then local
// kicks (two adjacent segments swapped) that are kept only when the tour gets no longer.
class TourSearch {
public:
    TourSearch(const CTourProblem& p, const std::vector<int>& initial) : m_p(p), m_n(p.Size())
    {
        m_order = initial;
        m_pos.assign(static_cast<std::size_t>(m_n), 0);
        for (int i = 0; i < m_n; ++i)
            m_pos[static_cast<std::size_t>(m_order[static_cast<std::size_t>(i)])] = i;
        m_length = p.TourLength(m_order);
        // The nearest items, and a few in each quadrant: on a row of pins or at a group's rim
        // the nearest all lie on one side, and the moves across would never be looked at.
        const Grid grid(p, 2.0);
        m_nbr.resize(static_cast<std::size_t>(m_n));
        m_nbrW.resize(static_cast<std::size_t>(m_n));
        std::vector<std::pair<long long, int>> found, all;
        for (int i = 0; i < m_n; ++i) {
            all.clear();
            for (int q = 0; q < 4; ++q) {
                grid.quadrantNearest(i, q, kPerQuadrant, found);
                all.insert(all.end(), found.begin(), found.end());
            }
            for (int c : grid.kNearest(i, kNearestOnly))
                all.emplace_back(p.Weight(i, c), c);
            std::sort(all.begin(), all.end());
            all.erase(std::unique(all.begin(), all.end()), all.end());
            auto& slot = m_nbr[static_cast<std::size_t>(i)];
            auto& weights = m_nbrW[static_cast<std::size_t>(i)];
            slot.fill(-1);
            weights.fill(0);
            for (std::size_t k = 0; k < all.size() && k < slot.size(); ++k) {
                slot[k] = all[k].second;
                weights[k] = all[k].first;
            }
        }
        m_queued.assign(static_cast<std::size_t>(m_n), 0);
    }

    void run(long kicks)
    {
        for (int i = 0; i < m_n; ++i)
            push(m_order[static_cast<std::size_t>(i)]);
        localSearch();
        Rng rng(0x5DEECE66Dull + static_cast<std::uint64_t>(m_n));
        for (long k = 0; k < kicks; ++k) {
            const long long before = m_length;
            m_journal.clear();
            m_journaling = true;
            if (!kick(rng)) {
                m_journaling = false;
                continue;
            }
            localSearch();
            m_journaling = false;
            if (m_length > before)
                undo();
        }
    }

    std::vector<int> tour() const { return m_order; }
    long long length() const { return m_length; }

private:
    int at(int position) const { return m_order[static_cast<std::size_t>(position)]; }
    int pos(int node) const { return m_pos[static_cast<std::size_t>(node)]; }
    int next(int a) const { return at(pos(a) + 1 == m_n ? 0 : pos(a) + 1); }
    int prev(int a) const { return at(pos(a) == 0 ? m_n - 1 : pos(a) - 1); }
    long long w(int a, int b) const { return m_p.Weight(a, b); }
    bool fixed(int a, int b) const
    {
        return (a == m_p.Start() && b == m_p.End()) || (a == m_p.End() && b == m_p.Start());
    }

    void push(int a)
    {
        if (!m_queued[static_cast<std::size_t>(a)]) {
            m_queued[static_cast<std::size_t>(a)] = 1;
            m_queue.push_back(a);
        }
    }

    // Reverses the positions i..j going forward (cyclically).
    void reversePositions(int i, int j)
    {
        int len = j - i;
        if (len < 0)
            len += m_n;
        for (int k = 0; k < (len + 1) / 2; ++k) {
            const int a = at(i), b = at(j);
            m_order[static_cast<std::size_t>(i)] = b;
            m_order[static_cast<std::size_t>(j)] = a;
            m_pos[static_cast<std::size_t>(b)] = i;
            m_pos[static_cast<std::size_t>(a)] = j;
            i = i + 1 == m_n ? 0 : i + 1;
            j = j == 0 ? m_n - 1 : j - 1;
        }
    }

    // Removes the tour edges {a, b} and {c, d} and joins the two paths the only way that
    // keeps one tour, reversing the shorter side.
    void twoOpt(int a, int b, int c, int d)
    {
        if (next(a) != b)
            std::swap(a, b);
        if (next(c) != d)
            std::swap(c, d);
        // Now a->b and c->d: the new edges are {a, c} and {b, d}.
        int inner = pos(c) - pos(b);
        if (inner < 0)
            inner += m_n;
        if (2 * (inner + 1) <= m_n)
            reversePositions(pos(b), pos(c));
        else
            reversePositions(pos(d), pos(a));
        if (m_journaling)
            m_journal.push_back({a, c, b, d});
    }

    void undo()
    {
        m_journaling = false;
        for (auto it = m_journal.rbegin(); it != m_journal.rend(); ++it)
            twoOpt((*it)[0], (*it)[1], (*it)[2], (*it)[3]);
        m_journal.clear();
        m_length = m_lengthBeforeKick;
    }

    bool improve2Opt(int a)
    {
        for (int dir = 0; dir < 2; ++dir) {
            const int b = dir == 0 ? next(a) : prev(a);
            if (fixed(a, b))
                continue;
            const long long dab = w(a, b);
            const auto& na = m_nbr[static_cast<std::size_t>(a)];
            const auto& wa = m_nbrW[static_cast<std::size_t>(a)];
            for (std::size_t k = 0; k < na.size() && na[k] >= 0; ++k) {
                const int c = na[k];
                const long long dac = wa[k];
                if (dac >= dab)
                    break;
                const int d = dir == 0 ? next(c) : prev(c);
                if (c == b || d == a || fixed(c, d))
                    continue;
                const long long delta = dac + w(b, d) - dab - w(c, d);
                if (delta < 0) {
                    twoOpt(a, b, c, d);
                    m_length += delta;
                    push(a);
                    push(b);
                    push(c);
                    push(d);
                    return true;
                }
            }
        }
        return false;
    }

    bool inSegment(int x, int s1, int len) const
    {
        int off = pos(x) - pos(s1);
        if (off < 0)
            off += m_n;
        return off < len;
    }

    // Moves a segment of one to three items starting or ending at a next to one of the
    // neighbours of its ends, either way round.
    bool improveOrOpt(int a)
    {
        if (m_n < 8)
            return false;
        for (int len = 1; len <= kMaxSegment; ++len) {
            for (int side = 0; side < 2; ++side) {
                // The segment s1..s2 in array order, a at one end of it.
                int s1 = a;
                if (side == 1)
                    for (int k = 1; k < len; ++k)
                        s1 = prev(s1);
                int s2 = s1;
                for (int k = 1; k < len; ++k)
                    s2 = next(s2);
                const int p = prev(s1), nx = next(s2);
                if (fixed(p, s1) || fixed(s2, nx) || inSegment(p, s1, len) || inSegment(nx, s1, len))
                    continue;
                const long long gain = w(p, s1) + w(s2, nx) - w(p, nx);
                if (gain <= 0)
                    continue;
                for (int end = 0; end < 2; ++end) {
                    const int from = end == 0 ? s1 : s2;
                    for (int c : m_nbr[static_cast<std::size_t>(from)]) {
                        if (c < 0)
                            break;
                        if (w(from, c) >= gain)
                            break;
                        if (c == p || c == nx || inSegment(c, s1, len))
                            continue;
                        for (int dd = 0; dd < 2; ++dd) {
                            const int d = dd == 0 ? next(c) : prev(c);
                            if (d == p || d == nx || inSegment(d, s1, len) || fixed(c, d))
                                continue;
                            // c-s1..s2-d or c-s2..s1-d
                            const long long keep = w(c, s1) + w(s2, d) - w(c, d);
                            const long long flip = w(c, s2) + w(s1, d) - w(c, d);
                            const long long delta = std::min(keep, flip) - gain;
                            if (delta >= 0)
                                continue;
                            moveSegment(p, s1, s2, nx, c, d, keep <= flip);
                            m_length += delta;
                            for (int x : {p, nx, s1, s2, c, d})
                                push(x);
                            return true;
                        }
                    }
                }
            }
        }
        return false;
    }

    // Takes s1..s2 (between p and nx, s1 after p in array order) out and puts it between
    // c and d, as c-s1..s2-d when keep, else c-s2..s1-d.
    void moveSegment(int p, int s1, int s2, int nx, int c, int d, bool keep)
    {
        // u->v: the edge {c, d} in the direction in which the segment runs forward.
        const int u = next(c) == d ? c : d;
        const int v = u == c ? d : c;
        twoOpt(p, s1, u, v);  // p-u ... nx s2..s1 v
        twoOpt(p, u, nx, s2); // p-nx ... u-s2..s1-v
        const bool atC = u == c;
        // Now u-s2..s1-v; with u = c that is c-s2..s1-d.
        if (atC == keep)
            twoOpt(u, s2, s1, v); // u-s1..s2-v
    }

    // Walking the tour one way (dir 0: forward) or the other.
    int succ(int a, int dir) const { return dir == 0 ? next(a) : prev(a); }
    int pred(int a, int dir) const { return dir == 0 ? prev(a) : next(a); }
    // Whether b lies on the way from a to c (both included) in direction dir.
    bool between(int a, int b, int c, int dir) const
    {
        int ab = pos(b) - pos(a), ac = pos(c) - pos(a);
        if (dir != 0) {
            ab = -ab;
            ac = -ac;
        }
        if (ab < 0)
            ab += m_n;
        if (ac < 0)
            ac += m_n;
        return ab <= ac;
    }

    // a B C d becomes a C B d, B = b1..b2 and C = c1..c2 (one item each at the least).
    void swapSegments(int a, int b1, int b2, int c1, int c2, int d)
    {
        twoOpt(a, b1, c2, d); // a C^r B^r d
        if (c1 != c2)
            twoOpt(a, c2, c1, b2); // a C B^r d
        if (b1 != b2)
            twoOpt(c2, b2, b1, d); // a C B d
    }

    // Sequential 3-opt from t1: the edge {t1, t2} goes, t2 gets a near t3, {t3, t4} goes and t4
    // gets a near t5, {t5, t6} goes and {t6, t1} closes. Both ways of taking t4 are tried, so
    // segments of any length move, turned or not.
    bool improve3Opt(int t1)
    {
        if (m_n < 8)
            return false;
        for (int dir = 0; dir < 2; ++dir) {
            const int t2 = succ(t1, dir);
            if (fixed(t1, t2))
                continue;
            const long long d12 = w(t1, t2);
            const auto& n2 = m_nbr[static_cast<std::size_t>(t2)];
            const auto& w2 = m_nbrW[static_cast<std::size_t>(t2)];
            for (std::size_t k3 = 0; k3 < n2.size() && n2[k3] >= 0; ++k3) {
                const int t3 = n2[k3];
                const long long g1 = d12 - w2[k3];
                if (g1 <= 0)
                    break;
                if (t3 == t1 || t3 == succ(t2, dir))
                    continue;
                // t4 before t3: the path t4..t2 t3..t1 after the first exchange.
                int t4 = pred(t3, dir);
                if (!fixed(t3, t4)) {
                    const long long g2 = g1 + w(t3, t4);
                    const auto& n4 = m_nbr[static_cast<std::size_t>(t4)];
                    const auto& w4 = m_nbrW[static_cast<std::size_t>(t4)];
                    for (std::size_t k5 = 0; k5 < n4.size() && n4[k5] >= 0; ++k5) {
                        const int t5 = n4[k5];
                        const long long g = g2 - w4[k5];
                        if (g <= 0)
                            break;
                        if (t5 == t3 || t5 == t1 || t5 == pred(t4, dir))
                            continue;
                        const bool inA = between(t2, t5, t4, dir);
                        const int t6 = inA ? succ(t5, dir) : pred(t5, dir);
                        if (fixed(t5, t6))
                            continue;
                        const long long gain = g + w(t5, t6) - w(t6, t1);
                        if (gain <= 0)
                            continue;
                        twoOpt(t1, t2, t4, t3);
                        twoOpt(t1, t4, t5, t6);
                        return applied(gain, {t1, t2, t3, t4, t5, t6});
                    }
                }
                // t4 after t3: t2..t3 would close on itself, so t5 lies in it.
                t4 = succ(t3, dir);
                if (t4 == t1 || fixed(t3, t4))
                    continue;
                const long long g2 = g1 + w(t3, t4);
                const auto& n4 = m_nbr[static_cast<std::size_t>(t4)];
                const auto& w4 = m_nbrW[static_cast<std::size_t>(t4)];
                for (std::size_t k5 = 0; k5 < n4.size() && n4[k5] >= 0; ++k5) {
                    const int t5 = n4[k5];
                    const long long g = g2 - w4[k5];
                    if (g <= 0)
                        break;
                    if (!between(t2, t5, t3, dir))
                        continue;
                    for (int side = 0; side < 2; ++side) {
                        if (side == 0 ? t5 == t3 : t5 == t2)
                            continue;
                        const int t6 = side == 0 ? succ(t5, dir) : pred(t5, dir);
                        if (fixed(t5, t6))
                            continue;
                        const long long gain = g + w(t5, t6) - w(t6, t1);
                        if (gain <= 0)
                            continue;
                        if (side == 0) {
                            swapSegments(t1, t2, t5, t6, t3, t4); // t1 t6..t3 t2..t5 t4
                        } else {
                            // t1 t6..t2 t3..t5 t4: both pieces turned, in their old order.
                            if (t6 != t2)
                                twoOpt(t1, t2, t6, t5);
                            if (t5 != t3)
                                twoOpt(t2, t5, t3, t4);
                        }
                        return applied(gain, {t1, t2, t3, t4, t5, t6});
                    }
                }
            }
        }
        return false;
    }

    bool applied(long long gain, std::initializer_list<int> touched)
    {
        m_length -= gain;
        for (int x : touched)
            push(x);
        return true;
    }

    void localSearch()
    {
        while (!m_queue.empty()) {
            const int a = m_queue.front();
            m_queue.pop_front();
            m_queued[static_cast<std::size_t>(a)] = 0;
            while (improve2Opt(a) || improveOrOpt(a) || improve3Opt(a)) {}
        }
    }

    // Swaps two short adjacent segments at a random place: a B C d becomes a C B d (a double
    // bridge). Short segments keep the repair local; whole small groups of holes still move.
    bool kick(Rng& rng)
    {
        if (m_n < 8)
            return false;
        const int span = std::max(1, std::min(kKickSpan, (m_n - 2) / 2));
        const int i = rng.below(m_n);
        const int l1 = 1 + rng.below(span);
        const int l2 = 1 + rng.below(span);
        if (l1 + l2 + 2 > m_n)
            return false;
        auto atOff = [&](int off) { return at((i + off) % m_n); };
        const int a = atOff(0), b1 = atOff(1), b2 = atOff(l1), c1 = atOff(l1 + 1), c2 = atOff(l1 + l2),
                  d = atOff(l1 + l2 + 1);
        if (fixed(a, b1) || fixed(b2, c1) || fixed(c2, d))
            return false;
        m_lengthBeforeKick = m_length;
        const long long delta = w(a, c1) + w(c2, b1) + w(b2, d) - w(a, b1) - w(b2, c1) - w(c2, d);
        swapSegments(a, b1, b2, c1, c2, d);
        m_length += delta;
        for (int x : {a, b1, b2, c1, c2, d})
            push(x);
        return true;
    }

    const CTourProblem& m_p;
    const int m_n;
    std::vector<int> m_order;
    std::vector<int> m_pos;
    std::vector<std::array<int, kNeighbours>> m_nbr;
    std::vector<std::array<long long, kNeighbours>> m_nbrW; // the weights to them
    std::deque<int> m_queue;
    std::vector<char> m_queued;
    std::vector<std::array<int, 4>> m_journal;
    bool m_journaling = false;
    long long m_length = 0;
    long long m_lengthBeforeKick = 0;
};

} // namespace

CTourProblem::CTourProblem(std::vector<double> cx, std::vector<double> cy, double ratio, int start, int end)
    : m_cx(std::move(cx)), m_cy(std::move(cy)), m_fRatio(ratio), m_nStart(start), m_nEnd(end)
{}

long long CTourProblem::TourLength(const std::vector<int>& tour) const
{
    long long sum = 0;
    for (std::size_t i = 0; i < tour.size(); ++i)
        sum += Weight(tour[i], tour[(i + 1) % tour.size()]);
    return sum;
}

std::vector<int> CTourProblem::NearestPath() const
{
    const int n = Size();
    std::vector<int> path;
    path.reserve(static_cast<std::size_t>(n));
    path.push_back(m_nStart);
    if (n <= kBruteForce) {
        std::vector<char> used(static_cast<std::size_t>(n), 0);
        used[static_cast<std::size_t>(m_nStart)] = 1;
        used[static_cast<std::size_t>(m_nEnd)] = 1;
        int cur = m_nStart;
        for (int step = 0; step < n - 2; ++step) {
            int best = -1;
            long long bestW = 0;
            for (int i = 0; i < n; ++i) {
                if (used[static_cast<std::size_t>(i)])
                    continue;
                const long long wi = Weight(cur, i);
                if (best < 0 || wi < bestW) {
                    best = i;
                    bestW = wi;
                }
            }
            used[static_cast<std::size_t>(best)] = 1;
            path.push_back(best);
            cur = best;
        }
    } else {
        Grid grid(*this, 2.0);
        grid.remove(m_nStart);
        grid.remove(m_nEnd);
        int cur = m_nStart;
        for (int step = 0; step < n - 2; ++step) {
            const int best = grid.nearest(cur, m_nEnd, static_cast<std::size_t>(n - 2 - step));
            grid.remove(best);
            path.push_back(best);
            cur = best;
        }
    }
    if (n > 1)
        path.push_back(m_nEnd);
    return path;
}

// A start for holes in dense groups far apart: the groups (connected by their nearest items)
// in the order of a tour over their centres, each one walked nearest first. Empty when the
// items do not fall into groups.
std::vector<int> CTourProblem::GroupedStart(const TTourOptions& options) const
{
    const int n = Size();
    const Grid grid(*this, 2.0);
    std::vector<int> root(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        root[static_cast<std::size_t>(i)] = i;
    auto find = [&](int i) {
        while (root[static_cast<std::size_t>(i)] != i) {
            root[static_cast<std::size_t>(i)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(i)])];
            i = root[static_cast<std::size_t>(i)];
        }
        return i;
    };
    for (int i = 0; i < n; ++i)
        for (int c : grid.kNearest(i, kGroupNeighbours)) {
            const int a = find(i), b = find(c);
            if (a != b)
                root[static_cast<std::size_t>(a)] = b;
        }
    std::vector<int> groupOf(static_cast<std::size_t>(n), -1), rootGroup(static_cast<std::size_t>(n), -1);
    std::vector<std::vector<int>> members;
    for (int i = 0; i < n; ++i) {
        const int r = find(i);
        if (rootGroup[static_cast<std::size_t>(r)] < 0) {
            rootGroup[static_cast<std::size_t>(r)] = static_cast<int>(members.size());
            members.emplace_back();
        }
        groupOf[static_cast<std::size_t>(i)] = rootGroup[static_cast<std::size_t>(r)];
        members[static_cast<std::size_t>(groupOf[static_cast<std::size_t>(i)])].push_back(i);
    }
    const int k = static_cast<int>(members.size());
    if (k < 3)
        return {};
    std::vector<double> gx, gy;
    for (const auto& m : members) {
        double sx = 0, sy = 0;
        for (int i : m) {
            sx += m_cx[static_cast<std::size_t>(i)];
            sy += m_cy[static_cast<std::size_t>(i)];
        }
        gx.push_back(sx / static_cast<double>(m.size()));
        gy.push_back(sy / static_cast<double>(m.size()));
    }
    const int gs = groupOf[static_cast<std::size_t>(m_nStart)];
    int ge = groupOf[static_cast<std::size_t>(m_nEnd)];
    if (ge == gs) {
        // The start's group is left first and its copy comes last, for the end.
        gx.push_back(gx[static_cast<std::size_t>(gs)]);
        gy.push_back(gy[static_cast<std::size_t>(gs)]);
        members.emplace_back();
        ge = k;
    }
    const CTourProblem groups(gx, gy, m_fRatio, gs, ge);
    const std::vector<int> groupTour = groups.Solve(groups.NearestPath(), options);
    const std::vector<int> groupPath = WalkFromStart(groupTour, gs, ge);

    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(n));
    out.push_back(m_nStart);
    for (std::size_t g = 0; g < groupPath.size(); ++g) {
        std::vector<int> left;
        for (int i : members[static_cast<std::size_t>(groupPath[g])])
            if (i != m_nStart && i != m_nEnd)
                left.push_back(i);
        if (left.empty())
            continue;
        // Enter next to where the walk is; leave toward the next group's centre.
        const int at = out.back();
        auto nearestTo = [&](double x, double y, int skip) {
            int best = -1;
            long long bestW = 0;
            for (std::size_t j = 0; j < left.size(); ++j) {
                if (static_cast<int>(j) == skip)
                    continue;
                const long long w = TourWeight(x, y, m_cx[static_cast<std::size_t>(left[j])],
                                               m_cy[static_cast<std::size_t>(left[j])], m_fRatio);
                if (best < 0 || w < bestW) {
                    best = static_cast<int>(j);
                    bestW = w;
                }
            }
            return best;
        };
        const int entry = nearestTo(m_cx[static_cast<std::size_t>(at)], m_cy[static_cast<std::size_t>(at)], -1);
        if (left.size() == 1) {
            out.push_back(left[0]);
            continue;
        }
        const std::size_t nextG = g + 1 < groupPath.size() ? static_cast<std::size_t>(groupPath[g + 1]) : 0;
        const double tx = g + 1 < groupPath.size() ? gx[nextG] : m_cx[static_cast<std::size_t>(m_nEnd)];
        const double ty = g + 1 < groupPath.size() ? gy[nextG] : m_cy[static_cast<std::size_t>(m_nEnd)];
        const int exit = nearestTo(tx, ty, entry);
        std::vector<double> lx, ly;
        for (int i : left) {
            lx.push_back(m_cx[static_cast<std::size_t>(i)]);
            ly.push_back(m_cy[static_cast<std::size_t>(i)]);
        }
        for (int j : CTourProblem(lx, ly, m_fRatio, entry, exit).NearestPath())
            out.push_back(left[static_cast<std::size_t>(j)]);
    }
    out.push_back(m_nEnd);
    return out;
}

std::vector<int> CTourProblem::WalkFromStart(const std::vector<int>& tour, int start, int end)
{
    // Walk from the start toward the side on which the end is not its neighbour.
    const std::size_t d = static_cast<std::size_t>(std::find(tour.begin(), tour.end(), start) - tour.begin());
    const std::size_t before = d == 0 ? tour.size() - 1 : d - 1;
    const bool forward = tour[before] == end;
    std::vector<int> path;
    path.reserve(tour.size());
    for (std::size_t k = 0; k < tour.size(); ++k)
        path.push_back(tour[forward ? (d + k) % tour.size() : (d + tour.size() - k) % tour.size()]);
    return path;
}

std::vector<int> CTourProblem::Solve(const std::vector<int>& initial, const TTourOptions& options) const
{
    if (!options.bLocalSearch || Size() < 4)
        return initial;
    std::vector<int> first = initial;
    if (Size() >= kGroupedMin) {
        std::vector<int> grouped = GroupedStart(options);
        if (!grouped.empty() && TourLength(grouped) < TourLength(initial))
            first = std::move(grouped);
    }
    TourSearch search(*this, first);
    const long kicks = options.nKicks >= 0
        ? options.nKicks
        : std::min(options.nMaxKicks, std::max<long>(options.nMinKicks, options.nKicksPerItem * Size()));
    search.run(kicks);
    return search.tour();
}

} // namespace NS_VEL_VDS2
