// Snapping (nearestPoint) on a long polyline with arcs against Boost.Geometry's closest_points
// over the same polyline flattened at 0.001 mm; the distances must agree within the
// flattening before timing. 1000 queries per run.
#include "bench/sidebyside.h"
#include "entity/kentitypolyline.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <cmath>
#include <random>

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;
using BSegment = bg::model::segment<BPoint>;

namespace {

// A wavy line along x, every other segment an arc.
KEntityHandle wavyPolyline(long n)
{
    QList<KPolylineVertex> v;
    v.reserve(int(n) + 1);
    // Runs to i = n inclusive, since n segments need n + 1 vertices. Odd vertices start the arcs;
    // the sizes in use are even, so the last vertex has bulge 0.
    for (long i = 0; i <= n; ++i)
        v << KPolylineVertex{i * 0.5, std::sin(i * 0.01) * 20, (i % 2) ? 0.3 : 0.0};
    return KEntityHandle(new KEntityPolyline(v));
}

// Both sides answer the same queries: poly keeps its arcs, flat is the same line as straight
// pieces. The two methods return the sum of the distances, which serves as the timed result and as
// the value to compare.
struct Input {
    KEntityHandle poly;
    BLine flat;
    std::vector<QPointF> queries;

    double ours() const
    {
        double sum = 0;
        for (const QPointF& q : queries) {
            const QPointF p = poly->nearestPoint(q);
            // The distance is measured here from the returned point, so a wrong snap point shows
            // up in the sum.
            sum += std::hypot(p.x() - q.x(), p.y() - q.y());
        }
        return sum;
    }
    double theirs() const
    {
        double sum = 0;
        for (const QPointF& q : queries) {
            BSegment s;
            // Fills s with the closest pair: first is the query point, second the point on the
            // flat line.
            bg::closest_points(BPoint(q.x(), q.y()), flat, s);
            sum += bg::distance(s.first, s.second);
        }
        return sum;
    }
};

void registerAll()
{
    sidebyside::add({"nearest/1000 snaps", "Boost closest_points", {1000, 10000, 100000}, [](long n) {
                         // Shared by the three lambdas below, which keep the input alive after
                         // this function returns.
                         auto in = std::make_shared<Input>();
                         in->poly = wavyPolyline(n);
                         // Flattening is done once here and is not part of the time measured for
                         // Boost.
                         for (const QPointF& p : in->poly->toPoints(0.001))
                             in->flat.push_back(BPoint(p.x(), p.y()));
                         // A fixed seed gives the same queries in every run, so timings can be
                         // compared.
                         std::mt19937 rng(4);
                         // The x range is the extent of the polyline: n = 1000 gives 0 to 500.
                         // With y from -30 to 30 around a wave of height 20, some queries fall
                         // near the line and others well away from it.
                         std::uniform_real_distribution<double> x(0, n * 0.5), y(-30, 30);
                         for (int i = 0; i < 1000; ++i)
                             in->queries.emplace_back(x(rng), y(rng));
                         sidebyside::Sized s{[in] { benchmark::DoNotOptimize(in->ours()); },
                                             [in] { benchmark::DoNotOptimize(in->theirs()); },
                                             [in](std::string& summary) {
                                                 // Compares the sums over 1000 queries: they may
                                                 // differ by 1000 x 0.002 = 2, that is 0.002 per
                                                 // query on average. Beyond that the summary is
                                                 // returned as the sign of disagreement.
                                                 const double a = in->ours(), b = in->theirs();
                                                 summary = "mean distance " + std::to_string(a / 1000) + "/"
                                                     + std::to_string(b / 1000) + ", " + std::to_string(in->flat.size())
                                                     + " flat points";
                                                 // per query within the flattening (0.001) and the
                                                 // minimisation's 20 bits
                                                 return std::fabs(a - b) <= 1000 * 2e-3 ? std::string() : summary;
                                             }};
                         // Must match the number of queries made above, or the rate per snap would
                         // be wrong.
                         s.items = 1000;
                         s.itemName = "snaps";
                         return s;
                     }});
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    return sidebyside::run(argc, argv);
}
