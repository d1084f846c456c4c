/*
 * Keeps the drawing's entities in a spatial index under one read-write lock and answers order,
 * box, snap and selection queries from it. Reads through ReadGuard skip the lock on the GUI
 * thread, so changes must be made there. Changing which entities the index holds advances
 * m_revision and switches the break-point settings off; flag and order changes leave both alone.
 * The drawing order is not the tree's order: it lies in the entities' order numbers and is sorted
 * out on demand by sortedByOrder. Larger rebuilds make a new tree first and then swap it in.
 */
#include "document/kdrawingdocument.h"

#include "base/kcallrecorder.h"
#include "document/kdocumentenvironment.h"
#include "document/kdrawingfile.h"
#include "document/kdxffile.h"
#include "entity/cutpathconversions.h"
#include "entity/entityexplosion.h"
#include "entity/kentityenvironment.h"
#include "entity/kentitygroup.h"
#include "settings/kusersetting.h"
#include "settings/layers.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace bgi = boost::geometry::index;

namespace {

// Pick radius on the screen. Divided by the view factor it becomes a drawing distance: at factor
// 2, 5 pixels are 2.5 units.
constexpr double kPickPixels = 5.0;

// Without a QCoreApplication the calling thread counts as the GUI thread, and its reads then take
// no lock.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Reads on the GUI thread need no lock: only that thread writes.
class ReadGuard {
public:
    // The choice is made once and kept as a null pointer, so the destructor unlocks exactly when
    // the constructor locked. On the GUI thread a guard does nothing, which also lets guarded
    // methods run there while the write lock is held.
    explicit ReadGuard(QReadWriteLock& lock) : m_lock(onGuiThread() ? nullptr : &lock)
    {
        if (m_lock)
            m_lock->lockForRead();
    }
    ~ReadGuard()
    {
        if (m_lock)
            m_lock->unlock();
    }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

private:
    QReadWriteLock* m_lock;
};

// Screen y grows downward and drawing y upward, hence the reversed sign in y. With factor 2 and
// offset (100, 300), the drawing point (10, 20) goes to the screen point (120, 260), and toWorld
// leads back.
struct ViewTransform {
    double factor;
    QPointF offset;
    QPointF toWorld(const QPointF& s) const
    {
        return QPointF((s.x() - offset.x()) / factor, (offset.y() - s.y()) / factor);
    }
    QPointF toScreen(const QPointF& w) const
    {
        return QPointF(w.x() * factor + offset.x(), offset.y() - w.y() * factor);
    }
};

ViewTransform viewTransform()
{
    const KDocumentEnvironment* env = KDocumentEnvironment::ins();
    double f = env->factor();
    // Written as a negation so that NaN is caught as well; toWorld divides by the factor, so zero
    // must not get through.
    if (!(f > 0) || !std::isfinite(f))
        f = 1;
    return {f, env->offset()};
}

// Box of the compensated cutting path, flattened as the lead check sees it.
QRectF compensatedBox(const KEntityHandle& e)
{
    const KEntityHandle outline = cutPathToPolyline(e->compensatedCutPath(), 0.05);
    // Without an outline the empty rectangle stands in, which entryFor turns into a single point
    // at the origin.
    return outline ? outline->boundingRect() : QRectF();
}

// A QRectF's top is its smaller y, whichever way the drawing's y axis points, so it goes in as the
// minimum.
KIndexEntry entryFor(const QRectF& r, const KEntityHandle& e)
{
    return KIndexEntry(r.left(), r.top(), r.right(), r.bottom(), e);
}

bool inside(const QPointF& p, double x0, double y0, double x1, double y1)
{
    return p.x() >= x0 && p.x() <= x1 && p.y() >= y0 && p.y() <= y1;
}

// Liang-Barsky: does the segment touch the closed box?
bool segmentTouchesBox(const QPointF& a, const QPointF& b, double x0, double y0, double x1, double y1)
{
    // t0..t1 is the stretch of the segment still within the edges tested so far; q/p is where it
    // meets edge i, entering when p < 0 and leaving when p > 0. From (-2, 1) to (4, 1) against the
    // box 0..2 by 0..2, the left edge gives t0 = 1/3 and the right edge t1 = 2/3, so the segment
    // touches.
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - x0, x1 - a.x(), a.y() - y0, y1 - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: position alone decides, and the division by zero is avoided. A
        // segment of no length takes this path for all four edges and is tested as a point.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        // Equal values pass, so touching just a corner or an edge counts.
        if (t0 > t1)
            return false;
    }
    return true;
}

bool isComposite(const KEntity& e)
{
    const int t = e.type();
    return t == KEntity::GROUP || t == KEntity::HATCH || t == KEntity::TEXT || t == KEntity::BARCODE;
}

// A composite entity's parts are drawn and marked as one: they carry its selection (its
// flag, unless its layer is frozen).
void showSelectionOnParts(const KEntityHandle& e)
{
    if (!e || !isComposite(*e))
        return;
    const bool selected = e->isSelected();
    // This relies on explodeEntity returning handles to the entity's own parts; on copies the flag
    // would be lost.
    for (const KEntityHandle& part : explodeEntity(e)) {
        if (bool(part->flags() & KEntity::Selected) != selected)
            part->setFlag(KEntity::Selected, selected);
    }
}

// On adding: hatches, texts and barcodes make their parts unselected, so only a selected
// one needs them made now; a group's parts exist anyway.
void showSelectionOnAddedParts(const KEntityHandle& e)
{
    if (e && (e->type() == KEntity::GROUP || e->isSelected()))
        showSelectionOnParts(e);
}

// The difference is taken in double and narrowed afterwards, so far-out coordinates keep their
// small distances. Callers compare with <, so the earlier of two equal distances stays.
float squaredDistance(const QPointF& a, const QPointF& b)
{
    const float dx = float(a.x() - b.x()), dy = float(a.y() - b.y());
    return dx * dx + dy * dy;
}

} // namespace

KDrawingDocument* KDrawingDocument::ins()
{
    static KDrawingDocument instance;
    return &instance;
}

KDrawingDocument::KDrawingDocument() = default;

void KDrawingDocument::init() { KCallRecorder::ins()->record(QStringLiteral("KDrawingDocument::init")); }

void KDrawingDocument::deInit() { KCallRecorder::ins()->record(QStringLiteral("KDrawingDocument::deInit")); }

// Runs ahead of the null checks in addEntity and removeEntity, so even a null handle switches both
// settings off. It writes user settings and no member, hence const.
void KDrawingDocument::resetBreakPointFlags() const
{
    KUserSetting* u = KUserSetting::ins();
    u->setIsAllowBreakPointCut(false);
    u->setIsBreakPointLocating(false);
}

void KDrawingDocument::addEntity(const KEntityHandle& entity)
{
    resetBreakPointFlags();
    if (!entity)
        return;
    ++m_revision;
    QWriteLocker l(&m_lock);
    m_entityIndex.insert(indexEntryOf(entity));
    showSelectionOnAddedParts(entity);
    ++m_changes;
}

void KDrawingDocument::removeEntity(const KEntityHandle& entity)
{
    resetBreakPointFlags();
    if (!entity)
        return;
    ++m_revision;
    QWriteLocker l(&m_lock);
    // The tree looks for a value equal to the entity's entry as computed now. Take an entity out
    // before changing its geometry: with a different box its old entry would not be found.
    m_entityIndex.remove(indexEntryOf(entity));
    ++m_changes;
}

void KDrawingDocument::clear()
{
    resetBreakPointFlags();
    ++m_revision;
    QWriteLocker l(&m_lock);
    m_entityIndex.clear();
    ++m_changes;
}

void KDrawingDocument::replaceEntities(const QList<KEntityHandle>& entities)
{
    std::vector<KIndexEntry> entries;
    entries.reserve(size_t(entities.size()));
    for (const KEntityHandle& e : entities) {
        if (e) {
            entries.push_back(indexEntryOf(e));
            showSelectionOnAddedParts(e);
        }
    }
    replaceIndex(entries);
}

// The tree is built before the lock is taken, so readers on other threads wait just for the swap.
// The caller's vector comes back empty.
void KDrawingDocument::replaceIndex(std::vector<KIndexEntry>& entries)
{
    resetBreakPointFlags();
    ++m_revision;
    // Packed construction: one pass instead of n inserts. The entries move into the tree: a
    // copy would count every handle up and down again.
    KEntityIndex index(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    // Swapping with a temporary frees the vector's memory at once; clear() would keep its
    // capacity.
    std::vector<KIndexEntry>().swap(entries);
    QWriteLocker l(&m_lock);
    // The old tree leaves in `index`, which is declared before the locker and so destroyed after
    // it: the old entries are released with the lock already open.
    m_entityIndex.swap(index);
    ++m_changes;
}

void KDrawingDocument::exchangeEntities(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added)
{
    resetBreakPointFlags();
    ++m_revision;
    QWriteLocker l(&m_lock);
    exchangeIndexed(removed, added);
}

void KDrawingDocument::exchangeEntities(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added,
                                        std::vector<KStateExchange>& states, bool pathFits)
{
    resetBreakPointFlags();
    ++m_revision;
    QWriteLocker l(&m_lock);
    exchangeIndexed(removed, added);
    // The states follow the index step because removal finds entries by the entities' present
    // boxes. One lock spans both, so a locked reader never sees the new list with the old states.
    for (KStateExchange& s : states)
        s.entity->exchangeState(s.state, pathFits);
    ++m_changes;
}

void KDrawingDocument::exchangeIndexed(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added)
{
    // The caller holds the write lock. Under 256 changes, or with fewer than a quarter of the
    // index changing, entries are handled one by one; otherwise the tree is rebuilt. 300 changes
    // in 2000 entries go singly (1200 < 2000), in 1000 entries they cause a rebuild. Both ways
    // remove before they add, so an entity in both lists loses its old entry and gets a new one.
    const size_t changes = size_t(removed.size()) + size_t(added.size());
    if (changes < 256 || changes * 4 < m_entityIndex.size()) {
        for (const KEntityHandle& e : removed)
            if (e)
                m_entityIndex.remove(indexEntryOf(e));
        for (const KEntityHandle& e : added)
            if (e) {
                m_entityIndex.insert(indexEntryOf(e));
                showSelectionOnAddedParts(e);
            }
        return;
    }
    // As remove would: each removal takes one entry equal to the entity's entry now.
    QHash<const KEntity*, QPair<KIndexEntry, int>> gone;
    for (const KEntityHandle& e : removed)
        if (e) {
            // The count keeps duplicates right: an entity listed twice takes out up to two equal
            // entries. The raw pointers stay valid as keys because `removed` holds the handles.
            auto it = gone.find(e.data());
            if (it == gone.end())
                gone.insert(e.data(), qMakePair(indexEntryOf(e), 1));
            else
                ++it->second;
        }
    std::vector<KIndexEntry> entries;
    entries.reserve(m_entityIndex.size() + size_t(added.size()));
    for (const KIndexEntry& x : m_entityIndex) {
        const auto it = gone.find(x.handle.data());
        if (it != gone.end() && it->second > 0 && it->first == x) {
            --it->second;
            continue;
        }
        entries.push_back(x);
    }
    for (const KEntityHandle& e : added)
        if (e) {
            entries.push_back(indexEntryOf(e));
            showSelectionOnAddedParts(e);
        }
    KEntityIndex index(entries.begin(), entries.end());
    m_entityIndex.swap(index);
}

void KDrawingDocument::setEntityFlag(const KEntityHandle& entity, quint16 mask, bool on)
{
    if (!entity)
        return;
    QWriteLocker l(&m_lock);
    entity->setFlag(mask, on);
    // Other flags stay on the entity itself; selection is the one passed down to the parts here.
    if (mask & KEntity::Selected)
        showSelectionOnParts(entity);
    ++m_changes; // after the change: whoever reads the count first sees it
}

void KDrawingDocument::setOrderIndexes(const QList<QPair<KEntityHandle, int>>& numbers)
{
    // One lock for the whole list, so another thread does not sort by a half-renumbered drawing.
    QWriteLocker l(&m_lock);
    for (const QPair<KEntityHandle, int>& n : numbers) {
        if (n.first)
            n.first->setOrderIndex(n.second);
    }
    ++m_changes;
}

void KDrawingDocument::showSelectionOnPartsOfLayer(int layer)
{
    QWriteLocker l(&m_lock);
    for (const KIndexEntry& e : m_entityIndex) {
        // Tests the bare flag, since isSelected is false on a frozen layer although the flag is
        // still set. Those are the entities whose parts must lose their marking on freezing and
        // regain it on thawing.
        if (e.handle->layer() == layer && e.handle->flags() & KEntity::Selected)
            showSelectionOnParts(e.handle);
    }
    ++m_changes;
}

int KDrawingDocument::count() const
{
    ReadGuard g(m_lock);
    return int(m_entityIndex.size());
}

// Comes in the tree's own order, which has nothing to do with the order numbers; orderedEntities
// is the sorted form.
QList<KEntityHandle> KDrawingDocument::entities() const
{
    ReadGuard g(m_lock);
    QList<KEntityHandle> out;
    out.reserve(int(m_entityIndex.size()));
    for (const KIndexEntry& e : m_entityIndex)
        out << e.handle;
    return out;
}

QList<KEntityHandle> KDrawingDocument::selectedEntities() const
{
    ReadGuard g(m_lock);
    QList<KEntityHandle> out;
    for (const KIndexEntry& e : m_entityIndex) {
        if (e.handle->isSelected())
            out << e.handle;
    }
    return out;
}

int KDrawingDocument::selectedCount() const
{
    ReadGuard g(m_lock);
    int n = 0;
    for (const KIndexEntry& e : m_entityIndex)
        n += e.handle->isSelected() ? 1 : 0;
    return n;
}

QList<KEntityHandle> KDrawingDocument::markerEntities() const
{
    QList<KEntityHandle> out;
    {
        ReadGuard g(m_lock);
        for (const KIndexEntry& e : m_entityIndex) {
            if (e.handle->isMarker())
                out << e.handle;
        }
    }
    std::sort(out.begin(), out.end(),
              [](const KEntityHandle& a, const KEntityHandle& b) { return a->orderIndex() < b->orderIndex(); });
    return out;
}

// The results point into the tree's entries: the caller must hold the lock and be done with them
// before the tree changes.
std::vector<const KEntityHandle*> KDrawingDocument::sortedByOrder() const
{
    // Sort pointers with their key beside them: no refcount traffic while sorting.
    std::vector<std::pair<int, const KEntityHandle*>> order;
    order.reserve(m_entityIndex.size());
    for (const KIndexEntry& e : m_entityIndex)
        order.emplace_back(e.handle->orderIndex(), &e.handle);
    // std::sort gives no fixed sequence for equal keys, so entities sharing an order number may
    // come out either way round.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const KEntityHandle*> out;
    out.reserve(order.size());
    for (const auto& o : order)
        out.push_back(o.second);
    return out;
}

// `take` runs with the lock held, so it must not call methods that take the write lock, nor change
// the index.
void KDrawingDocument::inOrder(bool selectedOnly, const std::function<void(const KEntityHandle&)>& take)
{
    const bool gui = onGuiThread();
    // The GUI thread numbers, so it takes the write lock; others only read.
    QReadLocker r(gui ? nullptr : &m_lock);
    QWriteLocker w(gui ? &m_lock : nullptr);
    const std::vector<const KEntityHandle*> sorted = sortedByOrder();
    // KEntity::isSelected, with the frozen table read once and not for each entity.
    const QVector<bool> frozen = KEntityEnvironment::ins()->layerFrozen();
    for (size_t i = 0; i < sorted.size(); ++i) {
        const KEntityHandle& e = *sorted[i];
        // Closes gaps and splits ties: the numbers 3, 7, 7, 12 become 1, 2, 3, 4. It comes before
        // the selection test, so unselected entities are numbered too and the selected ones keep
        // their place within the whole drawing.
        if (gui)
            e->setOrderIndex(int(i) + 1);
        if (selectedOnly) {
            const int layer = e->layer();
            if (!(e->flags() & KEntity::Selected) || (layer < frozen.size() && frozen[layer]))
                continue;
        }
        take(e);
    }
}

QList<KEntityHandle> KDrawingDocument::orderedEntities()
{
    QList<KEntityHandle> out;
    // count() has finished with its own guard before inOrder locks, so the two never nest; the
    // value is just a size hint.
    out.reserve(count());
    inOrder(false, [&out](const KEntityHandle& e) { out << e; });
    return out;
}

// Works out numbers from 1 as inOrder does but leaves the entities unchanged, so it can be const.
// The keys are plain pointers and do not keep the entities alive.
QHash<const KEntity*, int> KDrawingDocument::orderNumbers() const
{
    ReadGuard g(m_lock);
    const std::vector<const KEntityHandle*> out = sortedByOrder();
    QHash<const KEntity*, int> numbers;
    numbers.reserve(int(out.size()));
    for (size_t i = 0; i < out.size(); ++i)
        numbers.insert(out[i]->data(), int(i) + 1);
    return numbers;
}

QList<KEntityHandle> KDrawingDocument::selectedOrderedEntities()
{
    QList<KEntityHandle> out;
    inOrder(true, [&out](const KEntityHandle& e) { out << e; });
    return out;
}

std::vector<KEntityHandle> KDrawingDocument::selectedInOrder()
{
    std::vector<KEntityHandle> out;
    inOrder(true, [&out](const KEntityHandle& e) { out.push_back(e); });
    return out;
}

// Entities on layer 0 are left out. A group counts its direct children, whatever their layers, and
// a hatch or text counts as one: a group of four and a line, both on layer 1, give 5.
int KDrawingDocument::flattenCount() const
{
    ReadGuard g(m_lock);
    int n = 0;
    for (const KIndexEntry& e : m_entityIndex) {
        if (e.handle->layer() == 0)
            continue;
        if (e.handle->type() == KEntity::GROUP)
            n += static_cast<const KEntityGroup&>(*e.handle).children().size();
        else
            ++n;
    }
    return n;
}

std::vector<KIndexEntry> KDrawingDocument::queryIntersects(const KIndexBox& box) const
{
    ReadGuard g(m_lock);
    return rtreeQueryIntersects(m_entityIndex, box);
}

// Builds a temporary tree on each call, because the drawing's index holds whole entities and not
// their parts. The explosion works on a copied list with no lock held.
std::vector<KIndexEntry> KDrawingDocument::queryExplodedIntersects(const KIndexBox& box) const
{
    std::vector<KIndexEntry> entries;
    for (const KEntityHandle& e : explodeEntities(entities()))
        entries.push_back(indexEntryOf(e));
    KEntityIndex index(entries.begin(), entries.end());
    return rtreeQueryIntersects(index, box);
}

// Takes and returns screen coordinates, while the search runs in drawing units. With nothing in
// reach, p comes back unchanged.
QPointF KDrawingDocument::nearest(const QPointF& p, bool selectedOnly) const
{
    const ViewTransform t = viewTransform();
    const QPointF w = t.toWorld(p);
    const double e = kPickPixels / t.factor;
    bool found = false;
    QPointF best;
    float bestD = 0;
    for (const KIndexEntry& entry : queryIntersects(indexBox(w.x() - e, w.y() - e, w.x() + e, w.y() + e))) {
        if (selectedOnly && !entry.handle->isSelected())
            continue;
        const QPointF c = entry.handle->nearestPoint(w);
        const float d = squaredDistance(c, w);
        if (!found || d < bestD) {
            found = true;
            best = c;
            bestD = d;
        }
    }
    // The query used a square and box overlap, so a candidate may be farther off than the pick
    // radius: a corner of the square is about 7.07 pixels away. This test narrows the reach to a
    // circle of under 5 pixels.
    if (found && std::sqrt(double(bestD)) * t.factor < kPickPixels)
        return t.toScreen(best);
    return p;
}

QPointF KDrawingDocument::snap(const QPointF& p, bool selectedOnly) const
{
    const ViewTransform t = viewTransform();
    const QPointF w = t.toWorld(p);
    const double e = kPickPixels / t.factor;
    bool found = false;
    QPointF best;
    float bestD = 0;
    // Keeps the closest candidate so far, whichever kind of point it is; no kind has precedence
    // over another.
    auto consider = [&](const QPointF& c) {
        const float d = squaredDistance(c, w);
        if (!found || d < bestD) {
            found = true;
            best = c;
            bestD = d;
        }
    };
    for (const KIndexEntry& entry : queryIntersects(indexBox(w.x() - e, w.y() - e, w.x() + e, w.y() + e))) {
        const KEntityHandle& h = entry.handle;
        if (selectedOnly && !h->isSelected())
            continue;
        consider(h->startPoint());
        if (!h->isClosed())
            consider(h->endPoint());
        // The middle of the entity's box, taken from the index entry and not computed again.
        consider(QPointF((entry.minX() + entry.maxX()) / 2, (entry.minY() + entry.maxY()) / 2));
        for (const QPointF& q : h->innerPoints())
            consider(q);
    }
    // Offered on each call, even when no entity was hit, and not subject to selectedOnly.
    consider(KUserSetting::ins()->currentRelativeZero());
    if (found && std::sqrt(double(bestD)) * t.factor < kPickPixels)
        return t.toScreen(best);
    return nearest(p, selectedOnly);
}

QPointF KDrawingDocument::getNearestPoint(const QPointF& p) const { return nearest(p, false); }
QPointF KDrawingDocument::getNearestPointSelected(const QPointF& p) const { return nearest(p, true); }
QPointF KDrawingDocument::getSnapPoint(const QPointF& p) const { return snap(p, false); }
QPointF KDrawingDocument::getSnapPointSelected(const QPointF& p) const { return snap(p, true); }

bool KDrawingDocument::crossing(const KEntityHandle& entity, double x0, double y0, double x1, double y1,
                                double tol) const
{
    for (const KEntityHandle& member : explodeEntity(entity)) {
        const std::vector<QPointF> pts = member->toPoints(tol);
        // With no points to test, the box hit that brought the entity here decides, and it counts
        // as crossed.
        if (pts.empty())
            return true;
        // A single point forms no segment, so the loop below would miss it.
        if (pts.size() == 1) {
            if (inside(pts.front(), x0, y0, x1, y1))
                return true;
            continue;
        }
        for (size_t i = 1; i < pts.size(); ++i) {
            if (segmentTouchesBox(pts[i - 1], pts[i], x0, y0, x1, y1))
                return true;
        }
    }
    return false;
}

// Takes screen points. Equal points are a click, which toggles one entity; different points span a
// rectangle, which adds to the selection and deselects nothing.
void KDrawingDocument::select(const QPointF& p1, const QPointF& p2)
{
    const ViewTransform t = viewTransform();
    const QPointF w1 = t.toWorld(p1), w2 = t.toWorld(p2);
    const double e = kPickPixels / t.factor;
    // The corners may come in either order, and the box is widened by the pick radius on each
    // side, so a click also has an area to search.
    const double x0 = std::min(w1.x(), w2.x()) - e, y0 = std::min(w1.y(), w2.y()) - e;
    const double x1 = std::max(w1.x(), w2.x()) + e, y1 = std::max(w1.y(), w2.y()) + e;
    const bool clearOnMiss = KUserSetting::ins()->pressOutEntityUnChecked();
    {
        QWriteLocker l(&m_lock);
        const std::vector<KIndexEntry> hits = rtreeQueryIntersects(m_entityIndex, indexBox(x0, y0, x1, y1));
        if (p1 == p2) {
            bool toggled = false;
            for (const KIndexEntry& entry : hits) {
                const QPointF c = entry.handle->nearestPoint(w1);
                if (std::hypot(c.x() - w1.x(), c.y() - w1.y()) < e) {
                    entry.handle->setFlag(KEntity::Selected, !entry.handle->isSelected());
                    showSelectionOnParts(entry.handle);
                    toggled = true;
                    // One entity per click: the first in the query's order that is within reach,
                    // which need not be the closest.
                    break;
                }
            }
            if (!toggled && clearOnMiss) {
                for (const KIndexEntry& entry : m_entityIndex) {
                    // Clears the cut flag along with the selection. The parts are cleared directly
                    // because showSelectionOnParts carries just the selection and skips types that
                    // are not composite.
                    entry.handle->setFlag(KEntity::Selected | KEntity::Cut, false);
                    for (const KEntityHandle& m : explodeEntity(entry.handle))
                        m->setFlag(KEntity::Selected | KEntity::Cut, false);
                }
            }
        } else {
            for (const KIndexEntry& entry : hits) {
                // The whole box must lie within the widened rectangle; overlapping it is not
                // enough in this pass.
                if (entry.minX() >= x0 && entry.maxX() <= x1 && entry.minY() >= y0 && entry.maxY() <= y1) {
                    entry.handle->setFlag(KEntity::Selected, true);
                    showSelectionOnParts(entry.handle);
                }
            }
            // Dragging to the left, or straight up or down since equal x also passes, additionally
            // takes entities that the rectangle merely crosses.
            if (!(p2.x() > p1.x())) {
                // One screen pixel in drawing units, so curves are flattened more finely as the
                // view is enlarged.
                const double tol = 1.0 / t.factor;
                for (const KIndexEntry& entry : hits) {
                    // The flag is tested first, which spares flattening the entities the first
                    // pass has taken.
                    if (!(entry.handle->flags() & KEntity::Selected) && crossing(entry.handle, x0, y0, x1, y1, tol)) {
                        entry.handle->setFlag(KEntity::Selected, true);
                        showSelectionOnParts(entry.handle);
                    }
                }
            }
        }
    }
    // After the lock is released, so the observer may call methods that lock. It is told of each
    // call, even one that changed no selection.
    ++m_changes;
    if (m_selectionObserver)
        m_selectionObserver();
}

void KDrawingDocument::setSelectionObserver(std::function<void()> observer)
{
    m_selectionObserver = std::move(observer);
}

// New names get 1, 2, 3 and so on in the order they are first asked for. Once the numbers below
// kLayerCount are used up, further names get 0 and are not stored. The next number comes from the
// map's size, so removing a single name would hand out a number twice.
int KDrawingDocument::layerIndex(const QString& name)
{
    auto it = m_layerNames.constFind(name);
    if (it != m_layerNames.constEnd())
        return it.value();
    const int n = m_layerNames.size() + 1;
    if (n >= ov::kLayerCount)
        return 0;
    m_layerNames.insert(name, n);
    return n;
}

// Flattening the paths is done on a copied list before locking; the lock covers just the swap.
void KDrawingDocument::buildCompensateCutPathTree()
{
    std::vector<KIndexEntry> entries;
    for (const KEntityHandle& e : entities())
        entries.push_back(entryFor(compensatedBox(e), e));
    KEntityIndex index(entries.begin(), entries.end());
    QWriteLocker l(&m_lock);
    m_compensatedPathIndex.swap(index);
}

// Unlike buildCompensateCutPathTree, this indexes the exploded parts and hands the tree to the
// caller, leaving m_compensatedPathIndex as it is.
KEntityIndex KDrawingDocument::buildCompensatedPathIndex() const
{
    std::vector<KIndexEntry> entries;
    for (const KEntityHandle& e : explodeEntities(entities()))
        entries.push_back(entryFor(compensatedBox(e), e));
    return KEntityIndex(entries.begin(), entries.end());
}

bool KDrawingDocument::open(const QString& path)
{
    qInfo().noquote() << QStringLiteral("打开文件") + path;
    // The reader numbers the file's layers afresh; a failed read puts the old table back.
    QMap<QString, int> previousNames;
    previousNames.swap(m_layerNames);
    bool ok = false;
    if (path.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive)) {
        std::vector<KIndexEntry> entries;
        ok = readDxfFile(path, &entries);
        // An import makes no groups and selects nothing: no part has a selection to show.
        if (ok)
            replaceIndex(entries);
    } else if (path.endsWith(QLatin1String(".ovc"), Qt::CaseInsensitive)) {
        KDrawingFileContent content;
        ok = readDrawingFile(path, content);
        // Everything is parsed: now the drawing and the file's settings change.
        if (ok) {
            replaceEntities(content.entities);
            applyDrawingFileSettings(content);
        }
    }
    // A path with neither suffix also ends here. The entities are untouched after a failure, since
    // they are replaced only once reading has succeeded.
    if (!ok) {
        m_layerNames.swap(previousNames);
        qWarning().noquote() << QStringLiteral("打开文件失败");
    }
    return ok;
}

bool KDrawingDocument::save(const QString& path)
{
    // Stays false for a suffix that is neither .ovc nor .dxf, so nothing is written and the save
    // counts as failed.
    bool ok = false;
    if (path.endsWith(QLatin1String(".ovc"), Qt::CaseInsensitive))
        ok = writeDrawingFile(path, orderedEntities()); // sorted, and the drawing numbered 1..n
    else if (path.endsWith(QLatin1String(".dxf"), Qt::CaseInsensitive))
        ok = writeDxfFile(path);
    if (ok)
        qInfo().noquote() << QStringLiteral("保存成功");
    else
        qWarning().noquote() << QStringLiteral("保存文件失败");
    return ok;
}

QList<QColor> KDrawingDocument::layerColor() { return KDocumentEnvironment::ins()->layerColor().toList(); }
QList<bool> KDrawingDocument::layerFrozen() { return KDocumentEnvironment::ins()->layerFrozen().toList(); }
QList<bool> KDrawingDocument::layerVisible() { return KDocumentEnvironment::ins()->layerVisible().toList(); }
void KDrawingDocument::setLayerFrozen(int layer, bool frozen)
{
    // The table must change first: the call below asks isSelected, which depends on it. Thawing
    // brings the marking back because freezing never cleared the entities' own flags.
    KDocumentEnvironment::ins()->setFrozen(layer, frozen);
    // A frozen layer's entities are not selected: neither are their parts.
    ins()->showSelectionOnPartsOfLayer(layer);
}
void KDrawingDocument::setLayerVisible(int layer, bool visible)
{
    KDocumentEnvironment::ins()->setVisible(layer, visible);
}
