// The drill tour search of one block on drilling boards of 200, 1 000 and 3 000 holes (uniform,
// dense clusters far apart, rows of pins on a pitch) against a plain nearest-neighbour tour with
// 2-opt over 30-neighbour lists, the same weights and the same fixed pair. The table gives both
// times and how far each tour lies above the best one this bench finds with a long run (a
// hundred times the kicks, seconds per board), flagging a board where ours is the longer. Then
// one block of 100 000 holes, to show it stays bounded: our time, the peer's, and our length
// over the peer's.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "flyscan/drilltour.h"
#include "sidebyside.h"

#include <algorithm>
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <random>

using namespace NS_VEL_VDS2;

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;
using Pt = bg::model::point<double, 2, bg::cs::cartesian>;
using Entry = std::pair<Pt, int>;

constexpr double kRatio = 0.949999988079071; // the default X weight, as single precision widened

enum Kind { kUniform, kClustered, kPins };
const char* const kKindNames[] = {"uniform", "clustered", "pins"};

struct Board {
    std::vector<double> xs, ys;
};

Board makeBoard(int kind, int n)
{
    std::mt19937 rng(777u + static_cast<unsigned>(n) * 13u + static_cast<unsigned>(kind));
    Board b;
    auto add = [&](double x, double y) {
        b.xs.push_back(x);
        b.ys.push_back(y);
    };
    const double side = 2.5 * std::sqrt(static_cast<double>(n)) + 10;
    std::uniform_real_distribution<double> u(0, side);
    if (kind == kUniform) {
        while (static_cast<int>(b.xs.size()) < n)
            add(u(rng), u(rng));
    } else if (kind == kClustered) {
        // Groups of 10 to 60 holes half a millimetre apart, the groups far from each other.
        std::uniform_real_distribution<double> wide(0, side * 4);
        std::normal_distribution<double> spread(0, 0.6);
        while (static_cast<int>(b.xs.size()) < n) {
            const double cx = wide(rng), cy = wide(rng);
            const int m = std::min(n - static_cast<int>(b.xs.size()), 10 + static_cast<int>(rng() % 51));
            for (int i = 0; i < m; ++i)
                add(cx + spread(rng), cy + spread(rng));
        }
    } else {
        // Dual rows of 4 to 20 pins on a 2.54 pitch, 7.62 apart, placed on a 1.27 lattice.
        std::uniform_int_distribution<int> cell(0, static_cast<int>(side / 1.27));
        while (static_cast<int>(b.xs.size()) < n) {
            const double x0 = cell(rng) * 1.27, y0 = cell(rng) * 1.27;
            const int pins = 4 + static_cast<int>(rng() % 17);
            const bool vertical = rng() % 2;
            for (int row = 0; row < 2; ++row)
                for (int i = 0; i < pins && static_cast<int>(b.xs.size()) < n; ++i) {
                    const double along = i * 2.54, across = row * 7.62;
                    vertical ? add(x0 + across, y0 + along) : add(x0 + along, y0 + across);
                }
        }
    }
    return b;
}

// The block's start and end as the ordering picks them under end rule 0, from (0, 0).
CTourProblem problemOf(const Board& b)
{
    int start = 0, end = -1;
    const int n = static_cast<int>(b.xs.size());
    auto toOrigin = [&](int i) { return TourWeight(0, 0, b.xs[std::size_t(i)], b.ys[std::size_t(i)], kRatio); };
    for (int i = 1; i < n; ++i)
        if (toOrigin(i) < toOrigin(start))
            start = i;
    for (int i = 0; i < n; ++i)
        if (i != start && (end < 0 || toOrigin(i) >= toOrigin(end)))
            end = i;
    return CTourProblem(b.xs, b.ys, kRatio, start, end);
}

std::vector<int> ours(const CTourProblem& p, const TTourOptions& options = {})
{
    return p.Solve(p.NearestPath(), options);
}

// What a user would write: nearest neighbour over an R-tree, then 2-opt on an array tour with
// 30-neighbour lists and a queue of nodes to look at, the fixed pair never broken.
std::vector<int> nearestPlus2Opt(const CTourProblem& p)
{
    const int n = p.Size();
    const double r = p.Ratio();
    std::vector<Entry> pts;
    for (int i = 0; i < n; ++i)
        pts.emplace_back(Pt(p.Xs()[std::size_t(i)] * r, p.Ys()[std::size_t(i)]), i);
    bgi::rtree<Entry, bgi::rstar<16>> tree(pts.begin(), pts.end());
    std::vector<std::vector<int>> nbr(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::vector<Entry> near;
        tree.query(bgi::nearest(pts[std::size_t(i)].first, 31), std::back_inserter(near));
        std::vector<std::pair<long long, int>> byWeight;
        for (const Entry& e : near)
            if (e.second != i)
                byWeight.emplace_back(p.Weight(i, e.second), e.second);
        std::sort(byWeight.begin(), byWeight.end());
        for (const auto& w : byWeight)
            nbr[std::size_t(i)].push_back(w.second);
    }
    std::vector<int> order;
    order.push_back(p.Start());
    tree.remove(pts[std::size_t(p.Start())]);
    tree.remove(pts[std::size_t(p.End())]);
    while (!tree.empty()) {
        Entry hit;
        tree.query(bgi::nearest(pts[std::size_t(order.back())].first, 1), &hit);
        tree.remove(hit);
        order.push_back(hit.second);
    }
    order.push_back(p.End());

    std::vector<int> pos(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        pos[std::size_t(order[std::size_t(i)])] = i;
    auto next = [&](int a) { return order[std::size_t((pos[std::size_t(a)] + 1) % n)]; };
    auto prev = [&](int a) { return order[std::size_t((pos[std::size_t(a)] + n - 1) % n)]; };
    auto fixed = [&](int a, int b) { return (a == p.Start() && b == p.End()) || (a == p.End() && b == p.Start()); };
    auto reverse = [&](int i, int j) { // positions i..j forward, cyclically
        int len = (j - i + n) % n + 1;
        for (int k = 0; k < len / 2; ++k) {
            std::swap(order[std::size_t(i)], order[std::size_t(j)]);
            pos[std::size_t(order[std::size_t(i)])] = i;
            pos[std::size_t(order[std::size_t(j)])] = j;
            i = (i + 1) % n;
            j = (j + n - 1) % n;
        }
    };
    std::deque<int> queue(order.begin(), order.end());
    std::vector<char> queued(static_cast<std::size_t>(n), 1);
    while (!queue.empty()) {
        const int a = queue.front();
        queue.pop_front();
        queued[std::size_t(a)] = 0;
        bool improved = true;
        while (improved) {
            improved = false;
            for (int dir = 0; dir < 2 && !improved; ++dir) {
                const int b = dir == 0 ? next(a) : prev(a);
                if (fixed(a, b))
                    continue;
                const long long dab = p.Weight(a, b);
                for (int c : nbr[std::size_t(a)]) {
                    const long long dac = p.Weight(a, c);
                    if (dac >= dab)
                        break;
                    const int d = dir == 0 ? next(c) : prev(c);
                    if (c == b || d == a || fixed(c, d))
                        continue;
                    if (dac + p.Weight(b, d) - dab - p.Weight(c, d) >= 0)
                        continue;
                    // a->b ... c->d (dir 0) or b->a ... d->c: new edges {a, c}, {b, d}.
                    int s = pos[std::size_t(dir == 0 ? b : a)], e = pos[std::size_t(dir == 0 ? c : d)];
                    if (2 * ((e - s + n) % n + 1) > n) {
                        const int s2 = (e + 1) % n, e2 = (s + n - 1) % n;
                        s = s2;
                        e = e2;
                    }
                    reverse(s, e);
                    for (int x : {a, b, c, d})
                        if (!queued[std::size_t(x)]) {
                            queued[std::size_t(x)] = 1;
                            queue.push_back(x);
                        }
                    improved = true;
                    break;
                }
            }
        }
    }
    return order;
}

std::string checkTour(const CTourProblem& p, const std::vector<int>& t)
{
    const int n = p.Size();
    if (static_cast<int>(t.size()) != n)
        return "wrong size";
    std::vector<char> seen(static_cast<std::size_t>(n), 0);
    for (int i : t) {
        if (i < 0 || i >= n || seen[std::size_t(i)])
            return "not a permutation";
        seen[std::size_t(i)] = 1;
    }
    const std::size_t d = static_cast<std::size_t>(std::find(t.begin(), t.end(), p.Start()) - t.begin());
    if (t[(d + 1) % t.size()] != p.End() && t[(d + t.size() - 1) % t.size()] != p.End())
        return "start and end apart";
    return {};
}

// The best tour this bench can find: the search with a hundred times the kicks, or the peer's
// when that were shorter.
long long bestKnown(int kind, int n, const CTourProblem& p, long long peer)
{
    static std::map<std::pair<int, int>, long long> cache;
    const auto key = std::make_pair(kind, n);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    TTourOptions options;
    options.nKicksPerItem = 100;
    options.nMinKicks = 20000;
    options.nMaxKicks = 1000000;
    const long long best = std::min(peer, p.TourLength(ours(p, options)));
    return cache[key] = best;
}

void registerTours()
{
    for (int kind : {kUniform, kClustered, kPins}) {
        sidebyside::add({std::string("drill tour, ") + kKindNames[kind],
                         "nearest + 2-opt",
                         {200, 1000, 3000},
                         [kind](long size) {
                             const int n = static_cast<int>(size);
                             auto p = std::make_shared<CTourProblem>(problemOf(makeBoard(kind, n)));
                             sidebyside::Sized z{[p] { benchmark::DoNotOptimize(ours(*p)); },
                                                 [p] { benchmark::DoNotOptimize(nearestPlus2Opt(*p)); },
                                                 [p, kind, n](std::string& summary) -> std::string {
                                                     const std::vector<int> a = ours(*p), b = nearestPlus2Opt(*p);
                                                     std::string bad = checkTour(*p, a);
                                                     if (bad.empty())
                                                         bad = checkTour(*p, b);
                                                     if (!bad.empty())
                                                         return bad;
                                                     const long long la = p->TourLength(a), lb = p->TourLength(b);
                                                     const long long best = bestKnown(kind, n, *p, std::min(la, lb));
                                                     char buf[160];
                                                     std::snprintf(buf, sizeof buf,
                                                                   "above best: ours %+.2f %%, peer %+.2f %%%s",
                                                                   100.0 * (double(la) / double(best) - 1),
                                                                   100.0 * (double(lb) / double(best) - 1),
                                                                   la > lb ? "  OURS LONGER" : "");
                                                     summary = buf;
                                                     return {};
                                                 },
                                                 0, ""};
                             return z;
                         },
                         0.1});
    }
}

// One block of 100 000 holes: our time and length beside the peer's, each run once.
void BM_TourOneBlock100k(benchmark::State& state)
{
    const CTourProblem p = problemOf(makeBoard(static_cast<int>(state.range(0)), 100000));
    state.SetLabel(kKindNames[state.range(0)]);
    std::vector<int> a;
    for (auto _ : state)
        a = ours(p);
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<int> b = nearestPlus2Opt(p);
    state.counters["peer_s"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!checkTour(p, a).empty() || !checkTour(p, b).empty())
        state.SkipWithError("not a tour");
    state.counters["ours_vs_peer_length"] = double(p.TourLength(a)) / double(p.TourLength(b));
}
BENCHMARK(BM_TourOneBlock100k)
    ->Arg(kUniform)
    ->Arg(kClustered)
    ->Arg(kPins)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    registerTours();
    return sidebyside::run(argc, argv);
}
