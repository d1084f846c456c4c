/*
 * Rewrites lists of entities with R-trees as work lists: open pieces are chained into polylines,
 * and lines and arcs are merged or cut pair by pair. Joiner indexes both ends of its working
 * copies and takes a piece out of the tree as soon as a chain uses it. Pass keeps entities and
 * their parameters side by side, while its tree carries boxes and ids. A merge or cut removes both
 * partners and inserts the results, which then meet their own neighbours. Both loops end when
 * their tree is empty.
 */
#include "document/entitycleanup.h"

#include "entity/kentityarc.h"
#include "entity/kentityline.h"
#include "entity/kentitypolyline.h"
#include "entity/overlapmerging.h"
#include "geometry/processkeys.h"

// GCC 12 sees out-of-bounds reads in the R-tree's node insertion and nearest query that
// cannot happen (fixed-capacity node arrays); silenced for these headers only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/geometry.hpp>
#include <boost/geometry/index/rtree.hpp>
#pragma GCC diagnostic pop

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgi = boost::geometry::index;

using Point = bg::model::point<double, 2, bg::cs::cartesian>;
using Box = bg::model::box<Point>;

// ---- Joining

struct EndEntry {
    Point p;
    int id;
    bool start;
};

struct EndIndexable {
    using result_type = const Point&;
    result_type operator()(const EndEntry& e) const { return e.p; }
};

// Id and side tell two entries apart, so coincident ends of different pieces stay separate. The
// point is left out here, yet a removal still needs it, because the tree uses it to find the node.
struct EndEqual {
    bool operator()(const EndEntry& a, const EndEntry& b) const { return a.id == b.id && a.start == b.start; }
};

using EndTree = bgi::rtree<EndEntry, bgi::rstar<16, 4, 4>, EndIndexable, EndEqual>;

struct Piece {
    KEntityHandle entity; // the working copy, without leads
    QPointF start;
    QPointF end;
};

// The limit grows with the values: around 1000 a difference up to 1e-9 is equal. Zero equals only
// zero, since 0 against 1e-15 gives a limit of 1e-27; the scale of 1 merely serves the case where
// both are zero.
bool nearlyEqual(double a, double b)
{
    const double scale = std::max(std::abs(a), std::abs(b));
    return std::abs(a - b) <= 1e-12 * (scale > 0 ? scale : 1);
}

bool samePoint(const QPointF& a, const QPointF& b) { return nearlyEqual(a.x(), b.x()) && nearlyEqual(a.y(), b.y()); }

float singleDistance(const QPointF& a, const QPointF& b)
{
    const float dx = float(a.x() - b.x()), dy = float(a.y() - b.y());
    return std::sqrt(dx * dx + dy * dy);
}

QPointF toQt(const Point& p) { return QPointF(p.get<0>(), p.get<1>()); }

double bulgeOf(const KEntityHandle& e)
{
    const auto* arc = dynamic_cast<const KEntityArc*>(e.data());
    return arc ? arc->bulge() : 0;
}

// Empty for anything but a polyline. extend() calls removeLast() on such a list, so it asks for
// the type first.
QList<KPolylineVertex> verticesOf(const KEntityHandle& e)
{
    const auto* poly = dynamic_cast<const KEntityPolyline*>(e.data());
    return poly ? poly->vertices() : QList<KPolylineVertex>();
}

class Joiner {
public:
    // A piece's id is its index in m_pieces, and both of its end entries carry it. m_pieces does
    // not change after the constructor, so the references to pieces held by the other methods stay
    // valid.
    Joiner(const QList<KEntityHandle>& open, double tolerance) : m_tolerance(tolerance)
    {
        std::vector<EndEntry> entries;
        entries.reserve(size_t(open.size()) * 2);
        for (const KEntityHandle& e : open) {
            // The ends without leads: the copy's, so the candidate itself stays as it was.
            KEntityHandle copy = e->clone();
            for (const QString& key : {ov::process::kLeadIn, ov::process::kLeadOut, ov::process::kInvalidLeads})
                copy->removeProcessValue(key);
            // The order matters: the leads go, the path is marked dirty, and then the ends are
            // read.
            copy->setFlag(KEntity::PathDirty, true);
            const QPointF s = copy->startPoint(), t = copy->endPoint();
            const int id = int(m_pieces.size());
            m_pieces.push_back({copy, s, t});
            entries.push_back({Point(s.x(), s.y()), id, true});
            entries.push_back({Point(t.x(), t.y()), id, false});
        }
        m_tree = EndTree(entries.begin(), entries.end());
    }

    // Grows the chain at its end for as long as possible, then at its start; after a success at
    // the start, the end is tried again. When neither end finds a partner, the chain is written
    // out and the first remaining piece starts the next. The closing finish() writes the chain
    // that emptied the tree.
    QList<KEntityHandle> run()
    {
        QList<KEntityHandle> out;
        bool chain = false;
        while (!m_tree.empty()) {
            if (chain && extend(true))
                continue;
            if (chain && extend(false))
                continue;
            finish(out);
            begin(m_tree.begin()->id);
            chain = true;
        }
        finish(out);
        return out;
    }

private:
    // Both ends leave the index together, so a piece is used once and a chain never finds its own
    // ends. Each entry is rebuilt from the stored points, which are exactly the ones that were
    // indexed.
    void take(int id)
    {
        const Piece& p = m_pieces[size_t(id)];
        m_tree.remove(EndEntry{Point(p.start.x(), p.start.y()), id, true});
        m_tree.remove(EndEntry{Point(p.end.x(), p.end.y()), id, false});
    }

    // The nearest indexed end to `at` when it is closer than the tolerance.
    bool nearest(const QPointF& at, EndEntry* hit) const
    {
        if (!(m_tolerance > 0))
            return false;
        std::vector<EndEntry> found;
        m_tree.query(bgi::nearest(Point(at.x(), at.y()), 1), std::back_inserter(found));
        // The negated comparison refuses a gap equal to the tolerance and also one that is not a
        // number.
        if (found.empty() || !(singleDistance(at, toQt(found.front().p)) < m_tolerance))
            return false;
        *hit = found.front();
        return true;
    }

    // Joins the piece nearest to one free end of the chain. The end that was hit decides the
    // direction: going forward, a piece hit at its start is used as it runs, otherwise reversed;
    // going backward it is the other way round.
    bool extend(bool forward)
    {
        EndEntry hit{};
        if (!nearest(forward ? m_end : m_start, &hit))
            return false;
        const Piece& piece = m_pieces[size_t(hit.id)];
        const QPointF p = toQt(hit.p);
        take(hit.id);
        KEntityHandle w = piece.entity;
        const int type = w->type();
        if (forward) {
            if (samePoint(p, piece.start)) {
                m_end = piece.end;
            } else {
                m_end = piece.start;
                w = w->reversed();
            }
            // With a chain ending at (10, 0) and a piece from (10.02, 0) to (20, 0), a polyline
            // replaces the chain's last vertex by its own first one at 10.02, which carries the
            // bulge of its first segment. A line or arc keeps the vertex at 10 and starts from
            // there.
            if (type == KEntity::POLYLINE) {
                m_vertices.removeLast();
                m_vertices << verticesOf(w);
            } else {
                // A bulge belongs to the segment that leaves its vertex, so the old last vertex
                // takes it and the new one gets 0. It is read from w after any reversal, to fit
                // the direction of the chain.
                m_vertices.last().bulge = type == KEntity::ARC ? bulgeOf(w) : 0;
                m_vertices << KPolylineVertex{m_end.x(), m_end.y(), 0};
            }
        } else {
            if (samePoint(p, piece.end)) {
                m_start = piece.start;
            } else {
                m_start = piece.end;
                w = w->reversed();
            }
            // Here the joined polyline gives up its last vertex, because the chain's first vertex
            // holds the bulge of the segment after it and must stay.
            if (type == KEntity::POLYLINE) {
                QList<KPolylineVertex> front = verticesOf(w);
                front.removeLast();
                m_vertices = front + m_vertices;
            } else {
                m_vertices.prepend(KPolylineVertex{m_start.x(), m_start.y(), type == KEntity::ARC ? bulgeOf(w) : 0});
            }
        }
        return true;
    }

    // The first piece sets the layer of the whole chain; pieces joined later do not change it.
    void begin(int id)
    {
        const Piece& b = m_pieces[size_t(id)];
        take(id);
        m_layer = b.entity->layer();
        m_start = b.start;
        m_end = b.end;
        if (b.entity->type() == KEntity::POLYLINE)
            m_vertices = verticesOf(b.entity);
        else
            m_vertices = {KPolylineVertex{m_start.x(), m_start.y(), bulgeOf(b.entity)},
                          KPolylineVertex{m_end.x(), m_end.y(), 0}};
    }

    void finish(QList<KEntityHandle>& out)
    {
        if (m_vertices.isEmpty())
            return;
        KEntityHandle poly(new KEntityPolyline(m_vertices));
        poly->setLayer(m_layer);
        out << poly;
        m_vertices.clear();
    }

    double m_tolerance;
    std::vector<Piece> m_pieces;
    EndTree m_tree;
    // The chain being built; empty means that there is none, which finish() relies on in the first
    // round of run().
    QList<KPolylineVertex> m_vertices;
    QPointF m_start, m_end;
    int m_layer = 0;
};

// ---- Boxes of lines and arcs

struct BoxEntry {
    Box box;
    int id;
};

struct BoxIndexable {
    using result_type = const Box&;
    result_type operator()(const BoxEntry& e) const { return e.box; }
};

struct BoxEqual {
    bool operator()(const BoxEntry& a, const BoxEntry& b) const { return a.id == b.id; }
};

using BoxTree = bgi::rtree<BoxEntry, bgi::rstar<16, 4, 4>, BoxIndexable, BoxEqual>;

Box boxOf(const KEntityHandle& e, double widen = 0)
{
    return Box(Point(e->minX() - widen, e->minY() - widen), Point(e->maxX() + widen, e->maxY() + widen));
}

// Entities of one pass and the index over them; entities made during the pass are appended.
class Pass {
public:
    // Entries are appended and never erased, so an id stays valid after its box has left the tree.
    // References from entity() and params() do not: a later add() may move the vectors' contents.
    int add(const KEntityHandle& e)
    {
        m_entities.push_back(e);
        m_params.push_back(e->params());
        return int(m_entities.size()) - 1;
    }
    const KEntityHandle& entity(int id) const { return m_entities[size_t(id)]; }
    const QList<double>& params(int id) const { return m_params[size_t(id)]; }
    void build(std::vector<BoxEntry>& entries) { m_tree = BoxTree(entries.begin(), entries.end()); }

    // Takes the first entry, hands each other entry whose box meets it to `tryWith` until one
    // returns true, and keeps the entry in `out` when none did.
    template <class Try>
    void run(QList<KEntityHandle>& out, Try tryWith)
    {
        std::vector<BoxEntry> found;
        while (!m_tree.empty()) {
            const BoxEntry a = *m_tree.begin();
            found.clear();
            // The entry is still in the tree and finds itself, hence the id test below. It is
            // removed before the tries, so a failed pair is not tried again from the other side.
            m_tree.query(bgi::intersects(a.box), std::back_inserter(found));
            m_tree.remove(a);
            bool replaced = false;
            for (const BoxEntry& f : found) {
                if (f.id != a.id && tryWith(a.id, f)) {
                    replaced = true;
                    break;
                }
            }
            if (!replaced)
                out << entity(a.id);
        }
    }

    void remove(const BoxEntry& e) { m_tree.remove(e); }
    void insert(const KEntityHandle& e)
    {
        const int id = add(e);
        m_tree.insert(BoxEntry{boxOf(e), id});
    }

private:
    std::vector<KEntityHandle> m_entities;
    std::vector<QList<double>> m_params;
    BoxTree m_tree;
};

KEntityHandle newLine(const QList<double>& v, int at, int layer)
{
    KEntityHandle e(new KEntityLine(v[at], v[at + 1], v[at + 2], v[at + 3]));
    e->setLayer(layer);
    return e;
}

} // namespace

QList<KEntityHandle> explodePolylines(const QList<KEntityHandle>& entities)
{
    QList<KEntityHandle> out;
    out.reserve(entities.size());
    for (const KEntityHandle& e : entities) {
        // Both tests count: an entity derived from the polyline class but reporting another type
        // is passed on whole.
        if (const auto* poly = dynamic_cast<const KEntityPolyline*>(e.data()); poly && e->type() == KEntity::POLYLINE)
            out << poly->explode();
        else
            out << e;
    }
    return out;
}

QList<KEntityHandle> joinToPolylines(const QList<KEntityHandle>& candidates, double tolerance)
{
    QList<KEntityHandle> out, open;
    for (const KEntityHandle& e : candidates) {
        if (e->isClosed())
            out << e;
        else
            open << e;
    }
    // A piece that finds no partner also comes back as a polyline, so a lone line becomes one with
    // two vertices.
    out << Joiner(open, tolerance).run();
    return out;
}

QList<KEntityHandle> removeOverlaps(const QList<KEntityHandle>& entities, double tolerance, int* merges)
{
    // Keeps the tolerance from falling below 1e-6, so a caller's 0 still merges lines that differ
    // by rounding.
    const double t = std::max(tolerance, 1e-6);
    QList<KEntityHandle> out;
    Pass lines, arcs;
    std::vector<BoxEntry> lineEntries, arcEntries;
    for (const KEntityHandle& e : explodePolylines(entities)) {
        // Line boxes are widened by t on each side, because lines separated by a tiny gap would
        // otherwise not meet in the index and never be tried.
        if (e->type() == KEntity::LINE)
            lineEntries.push_back({boxOf(e, t), lines.add(e)});
        else if (e->type() == KEntity::ARC || e->type() == KEntity::CIRCLE)
            arcEntries.push_back({boxOf(e), arcs.add(e)});
        else
            out << e;
    }
    lines.build(lineEntries);
    arcs.build(arcEntries);
    int count = 0;
    // The union replaces both and goes back into the index, so chains merge step by step.
    auto merger = [&](Pass& pass, bool isLine) {
        // Lines from 0 to 10, 5 to 15 and 12 to 20 on one axis become 0 to 15 and then 0 to 20,
        // which counts as two merges. The parameters are copied first, as mergeOverlapping()
        // writes the union into its first argument.
        return [&pass, isLine, t, &count](int a, const BoxEntry& f) {
            QList<double> merged = pass.params(a);
            if (!mergeOverlapping(merged, pass.params(f.id), t))
                return false;
            pass.remove(f);
            const int layer = pass.entity(a)->layer();
            KEntityHandle e = isLine
                ? newLine(merged, 0, layer)
                : KEntityHandle(new KEntityArc(merged[0], merged[1], merged[2], merged[3], merged[4]));
            e->setLayer(layer);
            pass.insert(e);
            ++count;
            return true;
        };
    };
    lines.run(out, merger(lines, true));
    arcs.run(out, merger(arcs, false));
    if (merges)
        *merges = count;
    return out;
}

QList<KEntityHandle> splitCrossingLines(const QList<KEntityHandle>& entities, double tolerance, int* cuts)
{
    QList<KEntityHandle> out;
    Pass lines;
    std::vector<BoxEntry> entries;
    for (const KEntityHandle& e : explodePolylines(entities)) {
        if (e->type() == KEntity::LINE)
            entries.push_back({boxOf(e), lines.add(e)});
        else
            out << e;
    }
    lines.build(entries);
    int count = 0;
    lines.run(out, [&](int a, const BoxEntry& f) {
        const QList<double>& own = lines.params(a);
        QList<double> pieces = own;
        // On success the list holds groups of four numbers, the pieces of the first line before
        // those of the second.
        if (!splitLinesAtIntersection(pieces, lines.params(f.id), tolerance))
            return false;
        lines.remove(f);
        // An uncut line comes back as itself, so its end tells whether it was cut.
        const bool aCut = !(pieces[2] == own[2] && pieces[3] == own[3]);
        const int aGroups = aCut ? 2 : 1;
        const int aLayer = lines.entity(a)->layer(), fLayer = lines.entity(f.id)->layer();
        // Two lines that cut each other give 16 numbers: groups 0 and 1 go on the first line's
        // layer, 2 and 3 on the second's. If only the second was cut there are 12, and group 0
        // alone belongs to the first. The layers were copied beforehand, as insert() may move the
        // stored entities.
        for (int g = 0; g * 4 < pieces.size(); ++g)
            lines.insert(newLine(pieces, g * 4, g < aGroups ? aLayer : fLayer));
        ++count;
        return true;
    });
    if (cuts)
        *cuts = count;
    return out;
}
