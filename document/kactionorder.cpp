// The hub's ordering commands: the nine sorts, snapping and picks on cutting paths (start
// points, lead-ins, manual micro-joints, corner figures), manual numbering, processed marks
// and the one-step optimisation.

// GCC 12 takes the buffer of the R-tree's nearest query for uninitialised; the pragma must
// come before the headers that hold that code.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "document/kactionorder.h"

#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kentityindex.h"
#include "document/kmodifyentitycommand.h"
#include "entity/cornerfigures.h"
#include "entity/cutpathconversions.h"
#include "entity/entityexplosion.h"
#include "entity/kcuttingsettings.h"
#include "entity/kentitygroup.h"
#include "entity/kentitypolyline.h"
#include "geometry/processkeys.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QDebug>
#include <QLineF>

#include <algorithm>
#include <boost/iterator/function_output_iterator.hpp>
#include <cmath>
#include <limits>
#include <utility>

namespace bgi = boost::geometry::index;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Start of a chain that has no natural beginning. From this far away the nearest point is in
// practice the one with the smallest x + y: (0, 50) with sum 50 comes before (40, 20) with sum 60.
const QPointF kFarCorner(-1e10, -1e10);

KIndexBox boxOf(const KEntityHandle& e) { return indexBox(e->minX(), e->minY(), e->maxX(), e->maxY()); }

KIndexBox squareAround(const QPointF& p, double half)
{
    return indexBox(p.x() - half, p.y() - half, p.x() + half, p.y() + half);
}

// The sweep a band sort runs: whether the window of step k holds the entity's box.
enum class Sweep { LeftToRight, RightToLeft, BottomToTop, TopToBottom, InToOut, OutToIn };

// The union box U of the entities being sorted. Its sides are where the band windows start, and
// its centre is where the InToOut window grows from.
struct Bounds {
    double minX, minY, maxX, maxY;
    double cx() const { return (minX + maxX) / 2; }
    double cy() const { return (minY + maxY) / 2; }
};

bool hitAt(Sweep s, const Bounds& u, const KEntity& e, double k)
{
    // Every box lies in U, so the window's sides on U's edges always meet it.
    switch (s) {
    // k is how far the window's moving side has travelled. With U starting at x = 0, an entity
    // whose left side is at 2.4 is missed at k = 2 and held at k = 3.
    case Sweep::LeftToRight: return e.minX() <= u.minX + k;
    case Sweep::RightToLeft: return e.maxX() >= u.maxX - k;
    case Sweep::BottomToTop: return e.minY() <= u.minY + k;
    case Sweep::TopToBottom: return e.maxY() >= u.maxY - k;
    case Sweep::InToOut:
        // The window is a square of half side k about the centre of U, and touching it is enough.
        return e.minX() <= u.cx() + k && e.maxX() >= u.cx() - k && e.minY() <= u.cy() + k && e.maxY() >= u.cy() - k;
    case Sweep::OutToIn:
        // Here the test is whether the box lies wholly outside U shrunk by k on each side. In a U
        // of 0 to 100, a box spanning x from 0 to 10 is first clear of it at k = 11, because the
        // comparison is strict.
        return e.maxX() < u.minX + k || e.minX() > u.maxX - k || e.maxY() < u.minY + k || e.minY() > u.maxY - k;
    }
    return true;
}

// How far the window must have moved before it can hold the entity; a guess the exact test
// then corrects.
double reachOf(Sweep s, const Bounds& u, const KEntity& e)
{
    switch (s) {
    case Sweep::LeftToRight: return std::ceil(e.minX() - u.minX);
    case Sweep::RightToLeft: return std::ceil(u.maxX - e.maxX());
    case Sweep::BottomToTop: return std::ceil(e.minY() - u.minY);
    case Sweep::TopToBottom: return std::ceil(u.maxY - e.maxY());
    case Sweep::InToOut: {
        // Zero when the centre lies within the box's span on that axis, otherwise the gap to the
        // nearer side. The window must meet the box on both axes, so the larger gap decides.
        const double dx = std::max({0.0, e.minX() - u.cx(), u.cx() - e.maxX()});
        const double dy = std::max({0.0, e.minY() - u.cy(), u.cy() - e.maxY()});
        return std::ceil(std::max(dx, dy));
    }
    case Sweep::OutToIn: {
        const double d = std::min({e.maxX() - u.minX, u.maxX - e.minX(), e.maxY() - u.minY, u.maxY - e.minY()});
        // The comparisons in hitAt are strict here, so a whole distance needs one step more: d = 3
        // and d = 3.2 both give 4. std::ceil would give 3 for the first.
        return std::floor(d) + 1;
    }
    }
    return 1;
}

// The first step k = 1, 2, ... whose window holds the entity. The windows only grow (or, for
// the outside-in sweep, only shrink), so the steps that cannot hold it are skipped.
qint64 firstStep(Sweep s, const Bounds& u, const KEntity& e)
{
    double k = reachOf(s, u, e);
    // Written as a negation so that a NaN also becomes 1. Entities on the starting edge have reach
    // 0 and belong to step 1.
    if (!(k >= 1))
        k = 1;
    // Just below 2^53, up to which a double still tells k from k + 1. It also keeps the conversion
    // to qint64 in range.
    if (k > 9e15)
        k = 9e15;
    // Rounding in the differences can leave the guess too high or too low. This loop walks back
    // while the previous step already holds the entity, the next one walks on until a step does,
    // so the result is the smallest fitting k.
    while (k > 1 && hitAt(s, u, e, k - 1))
        --k;
    while (!hitAt(s, u, e, k))
        ++k;
    return qint64(k);
}

// The point index of a nearest chain: a k-d tree whose nodes count the points still in, so a
// taken point costs one walk up and emptied branches are skipped. (An R-tree's removal
// rebalances the tree at each step, which made the chain the slowest part of a sort.)
class ChainIndex {
public:
    // Builds the tree once over all points. Afterwards only the taken flags and the counts change;
    // points are not moved and nodes are not rebuilt.
    explicit ChainIndex(std::vector<QPointF> points) : m_points(std::move(points))
    {
        const int n = int(m_points.size());
        m_order.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_order[size_t(i)] = i;
        m_leafOf.assign(size_t(n), -1);
        m_taken.assign(size_t(n), 0);
        m_nodes.reserve(size_t(2 * n / kLeaf + 2));
        if (n > 0)
            build(0, n, -1);
    }

    // Node 0 is the root, so its count is the number of points still in the whole index.
    bool empty() const { return m_nodes.empty() || m_nodes[0].left == 0; }

    // The point still in that lies nearest to q; -1 when none is left.
    int nearest(const QPointF& q) const
    {
        double best = std::numeric_limits<double>::infinity();
        int found = -1;
        if (!empty())
            search(0, q, best, found);
        return found;
    }

    void take(int i)
    {
        // A second take of the same point must not lower the counts again, or branches that still
        // hold points would look empty.
        if (m_taken[size_t(i)])
            return;
        m_taken[size_t(i)] = 1;
        // Lowers the count in the point's leaf and in each node above it, up to the root, whose
        // parent is -1.
        for (int id = m_leafOf[size_t(i)]; id >= 0; id = m_nodes[size_t(id)].parent)
            --m_nodes[size_t(id)].left;
    }

private:
    static constexpr int kLeaf = 8;
    // A node owns the range [begin, end) of m_order, and its children split that range in two. The
    // box is that of all points it was built with, taken or not, so it may be loose but its
    // distance still is a valid lower bound.
    struct Node {
        double minX, minY, maxX, maxY;
        int begin, end;
        int low = -1, high = -1; // children; none in a leaf
        int parent;
        int left; // points still in
    };

    int build(int begin, int end, int parent)
    {
        // The index is fixed before the children are added, and the root therefore gets 0. Nodes
        // are reached by index throughout, because push_back in the recursive calls may move the
        // vector and would leave a reference dangling.
        const int id = int(m_nodes.size());
        Node node{};
        node.minX = node.minY = std::numeric_limits<double>::infinity();
        node.maxX = node.maxY = -std::numeric_limits<double>::infinity();
        for (int k = begin; k < end; ++k) {
            const QPointF& p = m_points[size_t(m_order[size_t(k)])];
            node.minX = std::min(node.minX, p.x());
            node.minY = std::min(node.minY, p.y());
            node.maxX = std::max(node.maxX, p.x());
            node.maxY = std::max(node.maxY, p.y());
        }
        node.begin = begin;
        node.end = end;
        node.parent = parent;
        node.left = end - begin;
        m_nodes.push_back(node);
        if (end - begin <= kLeaf) {
            for (int k = begin; k < end; ++k)
                m_leafOf[size_t(m_order[size_t(k)])] = id;
            return id;
        }
        // Splits across the longer side, which keeps the boxes compact and lets the search discard
        // more of them.
        const bool byX = node.maxX - node.minX >= node.maxY - node.minY;
        const int mid = begin + (end - begin) / 2;
        // Only the middle element has to be in its sorted place. Splitting by count and not by
        // coordinate halves the range even when many points coincide, so the depth stays
        // logarithmic.
        std::nth_element(m_order.begin() + begin, m_order.begin() + mid, m_order.begin() + end, [&](int a, int b) {
            const QPointF &pa = m_points[size_t(a)], &pb = m_points[size_t(b)];
            return byX ? pa.x() < pb.x() : pa.y() < pb.y();
        });
        const int low = build(begin, mid, id);
        const int high = build(mid, end, id);
        m_nodes[size_t(id)].low = low;
        m_nodes[size_t(id)].high = high;
        return id;
    }

    static double boxDistance2(const Node& n, const QPointF& q)
    {
        // Zero when q lies within the box's span on this axis. Distances stay squared throughout
        // the search, which leaves their order unchanged and needs no root.
        const double dx = std::max({n.minX - q.x(), 0.0, q.x() - n.maxX});
        const double dy = std::max({n.minY - q.y(), 0.0, q.y() - n.maxY});
        return dx * dx + dy * dy;
    }

    void search(int id, const QPointF& q, double& best, int& found) const
    {
        const Node& n = m_nodes[size_t(id)];
        // Skips branches whose points are all taken and those that cannot beat the best found so
        // far. Because of the >=, an equally distant point does not replace the first one found.
        if (n.left == 0 || boxDistance2(n, q) >= best)
            return;
        if (n.low < 0) {
            for (int k = n.begin; k < n.end; ++k) {
                const int i = m_order[size_t(k)];
                if (m_taken[size_t(i)])
                    continue;
                const double dx = m_points[size_t(i)].x() - q.x(), dy = m_points[size_t(i)].y() - q.y();
                const double d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    found = i;
                }
            }
            return;
        }
        // The nearer child goes first, so that best shrinks early and the second call more often
        // ends at once.
        const bool lowFirst = boxDistance2(m_nodes[size_t(n.low)], q) <= boxDistance2(m_nodes[size_t(n.high)], q);
        search(lowFirst ? n.low : n.high, q, best, found);
        search(lowFirst ? n.high : n.low, q, best, found);
    }

    std::vector<QPointF> m_points;
    // Point numbers, arranged so that each node's points stand together; m_points itself keeps the
    // caller's numbering.
    std::vector<int> m_order;
    // The leaf that holds each point, which is where take() begins its walk upwards.
    std::vector<int> m_leafOf;
    std::vector<char> m_taken;
    std::vector<Node> m_nodes;
};

// One entry of a sort's working list: the entity and, for a stored entity that the sort keeps,
// its place in the selection (-1: a clone, a rebuilt group or a reversed copy).
struct Slot {
    KEntityHandle e;
    int kept = -1;
    KEntity* operator->() const { return e.data(); }
    KEntity& operator*() const { return *e; }
};
// A vector: a list of shared handles would allocate a node for each.
using Work = std::vector<Slot>;

// The nearest chain over [first, last) of the list, in place.
void chainRange(Work& list, size_t first, size_t last, QPointF& chain, bool noReverse)
{
    // chain is both input and output: the search starts from it, and it is left at the end of the
    // last entity placed, so successive calls continue one path. An empty range leaves it as it
    // was.
    const size_t n = last - first;
    if (n == 0)
        return;
    std::vector<QPointF> starts(n), ends(n);
    // Points 0..n-1 are the starts; the end points of reversible entities follow.
    std::vector<int> endEntry(n, -1);
    std::vector<int> owner;
    std::vector<QPointF> points;
    points.reserve(2 * n);
    owner.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        KEntity& e = *list[first + i];
        starts[i] = e.startPoint();
        ends[i] = e.endPoint();
        points.push_back(starts[i]);
        owner.push_back(int(i));
    }
    // The starts come first, so a start's entry number equals its entity's number, which
    // take(int(i)) below relies on. For three open, closed and open entities, the ends become
    // entries 3 and 4, endEntry is {3, -1, 4} and owner is {0, 1, 2, 0, 2}.
    for (size_t i = 0; i < n; ++i)
        if (!noReverse && !list[first + i]->isClosed()) {
            endEntry[i] = int(points.size());
            points.push_back(ends[i]);
            owner.push_back(int(i));
        }
    ChainIndex index(points);
    Work out;
    out.reserve(n);
    while (!index.empty()) {
        const int hit = index.nearest(chain);
        if (hit < 0)
            break;
        const size_t i = size_t(owner[size_t(hit)]);
        // Both of the entity's points leave the index together; otherwise it could be picked a
        // second time by its other end.
        index.take(int(i));
        if (endEntry[i] >= 0)
            index.take(endEntry[i]);
        const QPointF found = points[size_t(hit)];
        // Decided by coordinates and not by entry number, so an entity whose two ends coincide is
        // taken forwards even when its end entry was hit.
        if (found.x() == starts[i].x() && found.y() == starts[i].y()) {
            out.push_back(std::move(list[first + i]));
            chain = ends[i];
        } else {
            // A reversed copy is a new entity, hence -1 and no kept place. It runs the other way,
            // so the chain goes on from its former start.
            out.push_back(Slot{list[first + i]->reversed(), -1});
            chain = starts[i];
        }
    }
    std::move(out.begin(), out.end(), list.begin() + long(first));
}

// The order nestInnerFirst gives, as positions in the list of the given boxes. rank, when
// given, receives each entry's working number: its position in the last list it was nested in.
std::vector<int> nestOrder(const std::vector<KIndexBox>& boxes, std::vector<int>* rank)
{
    // Walks the list in order and places each entry after everything its box covers. Take A, B
    // inside A, C inside B, and D apart, at positions 0 to 3: A opens a nested list of B and C,
    // there B places C first, and the result is 2, 1, 0, 3 with ranks 0, 0, 1, 3. Equal boxes
    // cover each other, so the first of two identical ones comes after the second.
    const int n = int(boxes.size());
    std::vector<int> out;
    out.reserve(size_t(n));
    std::vector<int> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        all[size_t(i)] = i;
    // Filled before the early return below, so a caller gets valid ranks for lists of one entry or
    // none too.
    if (rank)
        *rank = all;
    if (n < 2)
        return all;
    // One packed tree of every box for the whole walk; each entry notes which list's index
    // would still hold it (-1 once placed), so nothing is removed from a tree or built again
    // for a nested list. The positions in a nested list keep the order of the positions in
    // the whole list, so the whole list's positions sort every nested one.
    using Value = std::pair<KIndexBox, int>;
    std::vector<Value> values;
    values.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        values.emplace_back(boxes[size_t(i)], i);
    const bgi::rtree<Value, bgi::rstar<16, 4, 4>> tree(values.begin(), values.end());
    // Every entry starts in list 0, the whole list. An entry belongs to at most one list at a
    // time, and that is what keeps it from being placed twice.
    std::vector<int> listOf(size_t(n), 0);
    struct Frame {
        std::vector<int> items;
        size_t next;
        int owner; // goes after everything this list places; -1: none
        int id;
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{std::move(all), 0, -1, 0});
    int lists = 1;
    std::vector<int> hits;
    // Depth-first without recursion: deeply nested drawings (rings in rings) would otherwise
    // take one call per level.
    while (!stack.empty()) {
        Frame& f = stack.back();
        if (f.next == f.items.size()) {
            // Copied out first, because pop_back destroys the frame that f refers to. The owner
            // follows only now, when everything within it has been placed.
            const int owner = f.owner;
            stack.pop_back();
            if (owner >= 0)
                out.push_back(owner);
            continue;
        }
        const int id = f.id;
        const int e = f.items[f.next++];
        if (listOf[size_t(e)] != id)
            continue; // placed with an earlier entity around it
        hits.clear();
        // Finds the boxes lying wholly within this one, edges included, and so also the entry
        // itself. The filter drops those already placed or belonging to another list.
        tree.query(bgi::covered_by(boxes[size_t(e)]),
                   boost::iterators::make_function_output_iterator([&](const Value& v) {
                       if (listOf[size_t(v.second)] == id)
                           hits.push_back(v.second);
                   }));
        // All hits leave the current list; those inside e are entered into the nested list further
        // down.
        for (int h : hits)
            listOf[size_t(h)] = -1;
        listOf[size_t(e)] = -1;
        if (hits.size() == 1) {
            out.push_back(e);
            continue;
        }
        std::vector<int> inner;
        inner.reserve(hits.size());
        for (int h : hits)
            if (h != e)
                inner.push_back(h);
        // The tree returns hits in its own order; sorting the positions restores the order of the
        // list.
        std::sort(inner.begin(), inner.end());
        // A lone inner entry has nothing left to nest, so it is placed directly before e without a
        // frame. Its rank stays the one it already had.
        if (inner.size() < 2) {
            out.insert(out.end(), inner.begin(), inner.end());
            out.push_back(e);
            continue;
        }
        // Each nested list gets a number of its own, so the filter in the query can tell its
        // entries from those of the lists around it.
        const int nested = lists++;
        for (size_t i = 0; i < inner.size(); ++i) {
            listOf[size_t(inner[i])] = nested;
            if (rank)
                (*rank)[size_t(inner[i])] = int(i);
        }
        stack.push_back(Frame{std::move(inner), 0, e, nested}); // f is not used past this point
    }
    return out;
}

std::vector<KIndexBox> boxesOf(const Work& list)
{
    std::vector<KIndexBox> boxes;
    boxes.reserve(list.size());
    for (const Slot& e : list)
        boxes.push_back(boxOf(e.e));
    return boxes;
}

} // namespace

// Reorders stretch in place. With noReverse only start points are candidates; otherwise an open
// entity may be entered at its end, and its handle is then replaced by one to a reversed copy.
// chain is left where the last entity ends, ready for the next stretch.
void orderByNearestChain(QList<KEntityHandle>& stretch, QPointF& chain, bool noReverse)
{
    Work list;
    list.reserve(size_t(stretch.size()));
    for (const KEntityHandle& e : stretch)
        list.push_back(Slot{e, -1});
    chainRange(list, 0, list.size(), chain, noReverse);
    stretch.clear();
    for (const Slot& e : list)
        stretch << e.e;
}

// Besides returning the new order, this writes each entity's working number into its order index,
// so the entities passed in are changed. That number is the rank from nestOrder and not the place
// in the returned list. Lists of fewer than two entries come back untouched.
QList<KEntityHandle> nestInnerFirst(const QList<KEntityHandle>& list)
{
    if (list.size() < 2)
        return list;
    Work work;
    work.reserve(size_t(list.size()));
    for (const KEntityHandle& e : list)
        work.push_back(Slot{e, -1});
    std::vector<int> rank;
    const std::vector<int> order = nestOrder(boxesOf(work), &rank);
    QList<KEntityHandle> out;
    out.reserve(list.size());
    for (int i : order)
        out << work[size_t(i)].e;
    for (size_t i = 0; i < work.size(); ++i)
        work[i]->setOrderIndex(rank[i]);
    return out;
}

namespace {

void sortBySize(Work& list, bool ascending, bool noReverse)
{
    std::vector<std::pair<double, size_t>> keys;
    keys.reserve(list.size());
    // The size is width plus height, not area: 10 x 10 and 5 x 15 both count as 20 and fall into
    // one group.
    for (size_t i = 0; i < list.size(); ++i)
        keys.emplace_back(list[i]->boundingRect().width() + list[i]->boundingRect().height(), i);
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.first < b.first : a.first > b.first;
    });
    Work out;
    out.reserve(list.size());
    for (const auto& k : keys)
        out.push_back(std::move(list[k.second]));
    QPointF chain = kFarCorner;
    for (size_t i = 0; i < out.size();) {
        // Collects the run of exactly equal sizes. keys and out share one order, and chainRange
        // only rearranges entries within the run, so the keys of later entries still match them.
        // The chain carries over from one size to the next.
        size_t j = i + 1;
        while (j < out.size() && keys[j].first == keys[i].first)
            ++j;
        chainRange(out, i, j, chain, noReverse);
        i = j;
    }
    list.swap(out);
}

// Sorts by bands one unit deep. With U starting at x = 0, left sides at 0, 0.9 and 1.5 give steps
// 1, 1 and 2, so the first two form one band and may change places in its chain, while the third
// follows them.
void sweep(Work& list, Sweep s, bool noReverse)
{
    if (list.empty())
        return;
    Bounds u{list[0]->minX(), list[0]->minY(), list[0]->maxX(), list[0]->maxY()};
    for (const Slot& e : list) {
        u.minX = std::min(u.minX, e->minX());
        u.minY = std::min(u.minY, e->minY());
        u.maxX = std::max(u.maxX, e->maxX());
        u.maxY = std::max(u.maxY, e->maxY());
    }
    // The chain starts where the sweep starts: at a corner on the edge it leaves, at the centre
    // for InToOut, and at the far corner for OutToIn. It then runs on from band to band.
    QPointF chain;
    switch (s) {
    case Sweep::LeftToRight:
    case Sweep::BottomToTop: chain = QPointF(u.minX, u.minY); break;
    case Sweep::RightToLeft: chain = QPointF(u.maxX, u.minY); break;
    case Sweep::TopToBottom: chain = QPointF(u.minX, u.maxY); break;
    case Sweep::InToOut: chain = QPointF(u.cx(), u.cy()); break;
    case Sweep::OutToIn: chain = kFarCorner; break;
    }
    // Each entity is taken at the first step whose window holds it; the entities of one step
    // in list order, then as a nearest chain.
    std::vector<std::pair<qint64, size_t>> steps;
    steps.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        steps.emplace_back(firstStep(s, u, *list[i]), i);
    std::stable_sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Work out;
    out.reserve(list.size());
    for (const auto& st : steps)
        out.push_back(std::move(list[st.second]));
    for (size_t i = 0; i < steps.size();) {
        size_t j = i;
        while (j < steps.size() && steps[j].first == steps[i].first)
            ++j;
        chainRange(out, i, j, chain, noReverse);
        i = j;
    }
    list.swap(out);
}

// Kinds whose clone is the same geometry with the same attributes and no parts of its own:
// a sort keeps these in the drawing and hands them their new states, where the others are
// cloned or rebuilt.
bool keptBySort(const KEntity& e)
{
    // A kind not named here falls to the default, and sortSelected then replaces it by a clone, or
    // by a rebuilt group.
    switch (e.type()) {
    case KEntity::POINT:
    case KEntity::LINE:
    case KEntity::POLYLINE:
    case KEntity::SPLINE:
    case KEntity::ARC:
    case KEntity::CIRCLE:
    case KEntity::ELLIPSE:
    case KEntity::RECTANGLE: return true;
    default: return false;
    }
}

} // namespace

// Orders the selection in three passes, each overriding the one before where they disagree: the
// rule, then the layers if that setting is on, then inner before outer. The numbers are then
// handed out and one command carries replaced and renumbered entities alike. The selected entities
// keep their old order numbers until that command is pushed.
void KActionDispatch::sortSelected(int rule)
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    const std::vector<KEntityHandle> selected = doc->selectedInOrder();
    if (selected.empty())
        return;
    const KUserSetting* us = KUserSetting::ins();
    const bool noReverse = us->sortNoReverse();
    // The working list holds the stored entities themselves where a clone would only carry
    // the new order number: the edit then hands them their new states and keeps the old ones
    // for its undo (what cloning them was for). Those whose paths are not built yet are
    // built by the steps below; what they held before goes back into them before the push.
    Work working;
    working.reserve(selected.size());
    std::vector<std::pair<KEntity*, KEntityState>> unbuilt;
    for (size_t i = 0; i < selected.size(); ++i) {
        const KEntityHandle& e = selected[i];
        if (e->type() == KEntity::GROUP) {
            QList<KEntityHandle> members;
            // Cloned because nestInnerFirst writes order indexes into the entities it is given,
            // and the stored members must keep theirs.
            for (const KEntityHandle& m : static_cast<const KEntityGroup&>(*e).children())
                members << m->clone();
            const KEntityHandle group(new KEntityGroup(nestInnerFirst(members)));
            e->copyAttributesTo(group);
            working.push_back(Slot{group, -1});
        } else if (keptBySort(*e)) {
            // The state is saved here, before the box and end point queries of the sort can build
            // the path.
            if (e->isPathDirty())
                unbuilt.emplace_back(e.data(), e->state());
            working.push_back(Slot{e, int(i)});
        } else {
            working.push_back(Slot{e->clone(), -1});
        }
    }
    // A rule without a case keeps the selection's order; layers and nesting still apply.
    switch (rule) {
    case SortSmallToBig: sortBySize(working, true, noReverse); break;
    case SortBigToSmall: sortBySize(working, false, noReverse); break;
    case SortNearest: {
        QPointF chain = kFarCorner;
        chainRange(working, 0, working.size(), chain, noReverse);
        break;
    }
    case SortLeftToRight: sweep(working, Sweep::LeftToRight, noReverse); break;
    case SortRightToLeft: sweep(working, Sweep::RightToLeft, noReverse); break;
    case SortBottomToTop: sweep(working, Sweep::BottomToTop, noReverse); break;
    case SortTopToBottom: sweep(working, Sweep::TopToBottom, noReverse); break;
    case SortInToOut: sweep(working, Sweep::InToOut, noReverse); break;
    case SortOutToIn: sweep(working, Sweep::OutToIn, noReverse); break;
    }
    const auto byLayer = [](const Slot& a, const Slot& b) { return a->layer() < b->layer(); };
    // The stable sort keeps the rule's order within each layer.
    if (us->sortByLayer() && !std::is_sorted(working.begin(), working.end(), byLayer))
        std::stable_sort(working.begin(), working.end(), byLayer);
    // Comes last, so an inner entity precedes the one around it even when its layer number is
    // higher.
    const std::vector<int> nested = nestOrder(boxesOf(working), nullptr);
    const int n = doc->count();
    QList<KEntityHandle> added;
    std::vector<KStateExchange> restated;
    restated.reserve(working.size());
    std::vector<char> stays(selected.size(), 0);
    for (size_t k = 0; k < nested.size(); ++k) {
        const Slot& slot = working[size_t(nested[k])];
        // Numbers begin above the drawing's count: with 10 entities and 3 selected, the sorted
        // ones get 11, 12 and 13.
        const int number = n + 1 + int(k);
        if (slot.kept >= 0) {
            // The number goes into a separate state, so the stored entity itself is not renumbered
            // here.
            KEntityState s = slot->cloneState();
            s.orderIndex = number;
            restated.push_back(KStateExchange{slot.e, std::move(s)});
            stays[size_t(slot.kept)] = 1;
        } else {
            slot->setOrderIndex(number);
            added << slot.e;
        }
    }
    // Has to follow the loop above, since cloneState there reads the built entities, and precede
    // the push. The raw pointers are valid because selected still holds the handles.
    for (auto& u : unbuilt)
        u.first->exchangeState(u.second);
    QList<KEntityHandle> removed;
    // What did not stay is replaced: groups, cloned kinds, and entities that the chain reversed.
    for (size_t i = 0; i < selected.size(); ++i)
        if (!stays[i])
            removed << selected[i];
    push(new KModifyEntityCommand(removed, added, std::move(restated), tr("编辑")));
}

void KActionDispatch::sortLeftToRight() { sortSelected(SortLeftToRight); }
void KActionDispatch::sortRightToLeft() { sortSelected(SortRightToLeft); }
void KActionDispatch::sortTopToBottom() { sortSelected(SortTopToBottom); }
void KActionDispatch::sortBottomToTop() { sortSelected(SortBottomToTop); }
void KActionDispatch::sortInToOut() { sortSelected(SortInToOut); }
void KActionDispatch::sortOutToIn() { sortSelected(SortOutToIn); }
void KActionDispatch::sortSmallToBig() { sortSelected(SortSmallToBig); }
void KActionDispatch::sortBigToSmall() { sortSelected(SortBigToSmall); }
void KActionDispatch::sortNearest() { sortSelected(SortNearest); }

// Snapping: screen points in and out, the store's answers unchanged.
QPointF KActionDispatch::getSnapPoint(QPointF p) { return KDrawingDocument::ins()->getSnapPoint(p); }
QPointF KActionDispatch::getSnapPointSelected(QPointF p) { return KDrawingDocument::ins()->getSnapPointSelected(p); }
QPointF KActionDispatch::getNearestPoint(QPointF p) { return KDrawingDocument::ins()->getNearestPoint(p); }
QPointF KActionDispatch::getNearestPointSelected(QPointF p)
{
    return KDrawingDocument::ins()->getNearestPointSelected(p);
}

// Tells whether p lies on the segment and sets d to the length from the segment's start to p. The
// start belongs to the segment and the end does not, so a joint between two segments is matched
// once. d means something only when the result is true, as it may be written before a later test
// fails.
bool locateOnSegment(const KCutSegment& seg, const QPointF& p, double* d)
{
    constexpr double kEps = 1e-6;
    if (QLineF(seg.startPoint(), p).length() < kEps) {
        *d = 0;
        return true;
    }
    if (seg.isArc()) {
        const double r = seg.radius(), s = seg.startAngle(), sweep = seg.sweep();
        if (std::fabs(QLineF(QPointF(seg.cx(), seg.cy()), p).length() - r) > kEps)
            return false;
        const double lo = std::min(s, s + sweep), hi = std::max(s, s + sweep);
        double a = std::atan2(p.y() - seg.cy(), p.x() - seg.cx());
        // Brings the angle into the full turn that begins at lo. fmod keeps the sign of its first
        // argument, hence the added turn and second fmod: with lo = 3 and a = -3, the difference
        // -6 becomes 0.283 and a becomes 3.283.
        a = lo + std::fmod(std::fmod(a - lo, 2 * kPi) + 2 * kPi, 2 * kPi);
        if (!(a > lo && a < hi))
            return false;
        // Measured in the direction of travel. With start 2, sweep -1.5 and a = 1.5 the path has
        // turned by 0.5, which gives a length of 0.5 r.
        double turned = sweep > 0 ? a - s : s - a;
        turned = std::fmod(std::fmod(turned, 2 * kPi) + 2 * kPi, 2 * kPi);
        *d = r * turned;
    } else {
        const QPointF a = seg.startPoint(), b = seg.endPoint();
        if (p.x() < std::min(a.x(), b.x()) || p.x() > std::max(a.x(), b.x()) || p.y() < std::min(a.y(), b.y())
            || p.y() > std::max(a.y(), b.y()))
            return false;
        *d = QLineF(a, p).length();
        const double toP = QLineF(a, p).angle(), along = QLineF(a, b).angle();
        double diff = std::fabs(toP - along);
        // QLineF angles run from 0 to 360 degrees, so 359.95 and 0.02 differ by 0.07 and not by
        // 359.93.
        diff = std::min(diff, 360 - diff);
        // A direction off by more than 0.1 degrees means p is beside the line. Within 0.01 of the
        // start the direction says little, so such a point counts as the start itself.
        if (diff > 0.1) {
            if (*d >= 0.01)
                return false;
            *d = 0;
        }
    }
    if (QLineF(seg.endPoint(), p).length() < kEps)
        return false; // belongs to the next segment
    return true;
}

// Gives the place of n on the path as a fraction of the whole length, or the largest double when n
// is on no segment or the path is missing or has no length; callers compare with that value. cut,
// when given, receives the rest of the segment from n to its end. The last point of an open path
// matches no segment, because locateOnSegment excludes ends.
double pathPositionOf(const KEntityHandle& path, const QPointF& n, KCutSegment* cut)
{
    constexpr double kNone = std::numeric_limits<double>::max();
    if (!path)
        return kNone;
    const KCutPath raw = path->cutPath(0.0005);
    double total = 0;
    for (const KCutSegment& s : raw.segments)
        total += s.length();
    if (!(total > 0))
        return kNone;
    double walked = 0;
    for (const KCutSegment& s : raw.segments) {
        double d = 0;
        if (locateOnSegment(s, n, &d)) {
            if (cut) {
                *cut = s;
                if (s.isArc()) {
                    // The length walked divided by the radius is the angle turned, with the sign
                    // of the sweep. One value moves on by it and the other shrinks by it, so their
                    // sum, the arc's end, stays in place.
                    const double turn = d / s.radius() * (s.sweep() > 0 ? 1 : -1);
                    cut->v[3] += turn;
                    cut->v[4] -= turn;
                } else {
                    const QPointF at = s.pointAt(d);
                    *cut = KCutSegment::line(at.x(), at.y(), s.endPoint().x(), s.endPoint().y(), s.length() - d,
                                             s.flagByte());
                }
            }
            // For segments of 30 and 10 and a point 5 into the second, this is (30 + 5) / 40 =
            // 0.875.
            return (walked + d) / total;
        }
        walked += s.length();
    }
    return kNone;
}

// The path index together with the document revision it was built from; it is used only while the
// two revisions agree.
struct KActionDispatch::PathIndexCache {
    quint64 revision = 0;
    KEntityIndex index;
};

KActionDispatch::PathPick KActionDispatch::pickCutPathNear(const QPointF& p) const
{
    PathPick best;
    // Building the index covers the whole drawing, so it is kept between picks and rebuilt only
    // once the revision has changed.
    const quint64 revision = KDrawingDocument::ins()->revision();
    if (!m_pathIndex || m_pathIndex->revision != revision)
        m_pathIndex = std::make_shared<PathIndexCache>(
            PathIndexCache{revision, KDrawingDocument::ins()->buildCompensatedPathIndex()});
    const KEntityIndex& index = m_pathIndex->index;
    double bestDistance = std::numeric_limits<double>::infinity();
    // The square of side 200 only gathers candidates by their boxes; the nearest point on each
    // path decides. No limit is applied to the distance, so callers must test it, and a pick
    // without candidates has a null piece.
    for (const KIndexEntry& entry : rtreeQueryIntersects(index, squareAround(p, 100))) {
        const KEntityHandle path = cutPathToPolyline(entry.handle->compensatedCutPath(), 0.05);
        if (!path)
            continue;
        const QPointF nearest = path->nearestPoint(p);
        const double d = QLineF(nearest, p).length();
        if (d < bestDistance) {
            bestDistance = d;
            best = PathPick{entry.handle, path, nearest};
        }
    }
    return best;
}

// pts[2] is the wanted point on the contour and pts[0] the outer end of the lead-in; when the two
// are equal only the start point is set. pts[1] is not read. The change is made on the stored
// entity itself and not pushed as a command.
bool KActionDispatch::setStartPoint(QList<QPointF> pts)
{
    if (pts.size() < 3)
        return false;
    const bool withLead = !(pts[0] == pts[2]);
    const QPointF a = pts[0];
    const QPointF p = withLead ? pts[2] : pts[0];
    const PathPick pick = pickCutPathNear(p);
    // Five screen units converted to drawing units, so the reach looks the same at any zoom: at
    // factor 2 it is 2.5.
    const double tol = 5 / KDrawingView::ins()->factor();
    if (!pick.piece || !pick.piece->isClosed() || QLineF(pick.nearest, p).length() > tol)
        return false;
    emit KDrawingView::ins()->notifyDrawInfo(QString::asprintf("%lf", tol));
    KCutSegment cut;
    const double f = pathPositionOf(pick.path, pick.nearest, &cut);
    if (f == std::numeric_limits<double>::max())
        return false;
    const KEntityHandle& e = pick.piece;
    e->setStartPoint(f);
    if (withLead) {
        const double theta = std::atan2(a.y() - p.y(), a.x() - p.x());
        double tau;
        // cut begins at the picked point, so its start angle is the radius direction there. The
        // tangent is a quarter turn from it, to the side the arc runs.
        if (cut.isArc())
            tau = cut.startAngle() + (cut.sweep() > 0 ? kPi / 2 : -kPi / 2);
        else
            tau = std::atan2(cut.endPoint().y() - cut.startPoint().y(), cut.endPoint().x() - cut.startPoint().x());
        const bool mirrored = e->isClockwise() != e->isNegative();
        // The angle between lead and tangent, measured from opposite sides for the two
        // orientations. With the contour running along +X (tau = 0) and the lead starting straight
        // above (theta = pi / 2), this gives pi / 2 when mirrored and 3 pi / 2 otherwise.
        const double alpha = mirrored ? tau - theta + kPi : theta - tau + kPi;
        // The existing values are read first, so entries other than the four set below survive.
        QVariantMap lead = e->processValue(ov::process::kLeadIn).toMap();
        lead.insert(QStringLiteral("l"), QLineF(a, p).length());
        lead.insert(QStringLiteral("a"), alpha);
        lead.insert(QStringLiteral("t"), 1);
        lead.insert(QStringLiteral("n"), false);
        e->setProcessValue(ov::process::kLeadIn, lead);
        e->setFlag(KEntity::PathDirty, true);
    }
    emit KDrawingView::ins()->notifyUpdate();
    return true;
}

void KActionDispatch::startPointCloseTo(QPointF p)
{
    QList<KEntityHandle> removed, added;
    // Only closed polylines take part; other selected entities stay out of both lists and are
    // unchanged.
    for (const KEntityHandle& e : KDrawingDocument::ins()->selectedEntities()) {
        if (e->type() != KEntity::POLYLINE || !e->isClosed())
            continue;
        removed << e;
        added << static_cast<const KEntityPolyline&>(*e).startNearestTo(p);
    }
    push(new KModifyEntityCommand(removed, added, QStringLiteral("startPointCloseTo")));
}

void KActionDispatch::manualMicojoint(QPointF pt)
{
    const PathPick pick = pickCutPathNear(pt);
    if (!pick.piece || QLineF(pick.nearest, pt).length() > 5 / KDrawingView::ins()->factor())
        return;
    // No rest of the segment is asked for, because the joint needs only the position along the
    // path.
    const double f = pathPositionOf(pick.path, pick.nearest, nullptr);
    if (f == std::numeric_limits<double>::max())
        return;
    const KUserSetting* us = KUserSetting::ins();
    pick.piece->addManualMicroJoint(f, us->manaulMicroJointLength(), KCuttingSettings(*us));
    emit KDrawingView::ins()->notifyUpdate();
}

void KActionDispatch::applyCornerFigure(const QPointF& point, bool release)
{
    // The polyline vertex nearest the point, within 10 units.
    KEntityHandle picked;
    int vertex = -1;
    double best = std::numeric_limits<double>::infinity();
    // The search square reaches farther than the 10 units accepted below. A vertex that near lies
    // in its polyline's box, which then meets the square, so the query cannot miss it.
    for (const KIndexEntry& entry : KDrawingDocument::ins()->queryIntersects(squareAround(point, 100))) {
        if (entry.handle->type() != KEntity::POLYLINE)
            continue;
        const QList<KPolylineVertex> v = static_cast<const KEntityPolyline&>(*entry.handle).vertices();
        for (int i = 0; i < v.size(); ++i) {
            const double d = QLineF(QPointF(v[i].x, v[i].y), point).length();
            if (d < best) {
                best = d;
                picked = entry.handle;
                vertex = i;
            }
        }
    }
    if (!picked || best > 10)
        return;
    // The figure is applied to a clone, so when it does not fit, the drawing stays untouched and
    // no command is pushed.
    KEntityHandle clone = picked->clone();
    const KCuttingSettings settings(*KUserSetting::ins());
    const bool ok = release ? applyReleaseAngle(clone, vertex, settings) : applyReverseAngle(clone, vertex, settings);
    if (ok)
        push(new KModifyEntityCommand({picked}, {clone},
                                      release ? QStringLiteral("setReleaseAngle") : QStringLiteral("setReverseAngle")));
}

void KActionDispatch::setReleaseAngle(QPointF point) { applyCornerFigure(point, true); }
void KActionDispatch::setReverseAngle(QPointF point) { applyCornerFigure(point, false); }

// With true, numbering restarts at 1 and every entity gets the ordering mark, which
// manualSetEntityOrder takes away as each one is numbered. With false, only the selection and the
// marks are cleared.
void KActionDispatch::setAllEntityUnManualSort(bool isManualSorts)
{
    KDrawingView* view = KDrawingView::ins();
    if (isManualSorts) {
        emit view->notifyDrawInfo(tr("手动设置序号：第一个序号为1"));
        KUserSetting::ins()->setManualOrderIndex(1);
        view->setJumplineVisible(true);
        view->setOrderVisible(true);
        setCurrentOperation(QStringLiteral("setEntityOrder"));
        emit view->notifyUpdate();
    }
    KDrawingDocument* doc = KDrawingDocument::ins();
    for (const KEntityHandle& e : doc->orderedEntities()) {
        doc->setEntityFlag(e, KEntity::Selected | KEntity::OrderingMark, false);
        if (isManualSorts)
            doc->setEntityFlag(e, KEntity::OrderingMark, true);
    }
}

void KActionDispatch::manualSetEntityOrder(QPointF pt)
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    KEntityHandle picked;
    double best = std::numeric_limits<double>::infinity();
    for (const KIndexEntry& entry : doc->queryIntersects(squareAround(pt, 100))) {
        const double d = QLineF(entry.handle->nearestPoint(pt), pt).length();
        if (d < best) {
            best = d;
            picked = entry.handle;
        }
    }
    if (!picked || !(best < 0.1))
        return;
    KUserSetting* us = KUserSetting::ins();
    KDrawingView* view = KDrawingView::ins();
    const int a = us->manualOrderIndex();
    const QList<KEntityHandle> ordered = doc->orderedEntities();
    const int n = ordered.size();
    // A counter outside 1 to n, as can happen when entities were deleted in between, is reset and
    // the pick is dropped.
    if (a < 1 || a > n) {
        emit view->notifyDrawInfo(tr("序号设置异常"));
        us->setManualOrderIndex(1);
        return;
    }
    // Move the picked one to number a; the ones between shift by one place.
    // One step under the store's lock: a worker may be sorting.
    const int c = picked->orderIndex();
    // For a = 2 and c = 5, numbers 2, 3 and 4 become 3, 4 and 5 and the picked one gets 2. For a =
    // 5 and c = 2, numbers 3, 4 and 5 become 2, 3 and 4. Either way no number is used twice or
    // left out.
    QList<QPair<KEntityHandle, int>> numbers;
    for (const KEntityHandle& e : ordered) {
        const int i = e->orderIndex();
        if (a < c && i >= a && i < c)
            numbers.append({e, i + 1});
        else if (a > c && i > c && i <= a)
            numbers.append({e, i - 1});
    }
    numbers.append({picked, a});
    doc->setOrderIndexes(numbers);
    doc->setEntityFlag(picked, KEntity::OrderingMark, false);
    const int b = a + 1;
    // After the last number the counter returns to 1 and the mode ends through reset().
    if (b <= n) {
        us->setManualOrderIndex(b);
        emit view->notifyDrawInfo(QString::asprintf(qPrintable(tr("设置该图形序号为%d，下一个图形序号为%d")), a, b));
    } else {
        us->setManualOrderIndex(1);
        reset();
        emit view->notifyDrawInfo(QString::asprintf(qPrintable(tr("设置该图形序号为%d，序号全部设置完毕 ")), a));
    }
    emit view->notifyUpdate();
}

void KActionDispatch::setCutedBefore(int order)
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    // order counts the pieces that explodeEntities returns, not the entities' own order numbers.
    const QList<KEntityHandle> pieces = explodeEntities(doc->orderedEntities());
    // Flags are cleared as well as set, so a lower order takes marks back and 0 clears them all.
    for (int i = 0; i < pieces.size(); ++i)
        doc->setEntityFlag(pieces[i], KEntity::Cut, i < order);
    emit KDrawingView::ins()->notifyUpdate();
}

void KActionDispatch::autoOptim(bool autoFitCenter)
{
    // Runs the same clean-ups as opening a file, but leaves everything selected. With centring,
    // translateAll also clears the history, so the clean-ups can be undone only without it.
    runOpenCleanups();
    selectAll();
    if (autoFitCenter)
        centreInCutRange();
}

void KActionDispatch::autoOptim() { autoOptim(false); }
