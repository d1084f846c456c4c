#pragma once
// The one drawing of the workstation: every entity in a spatial index, the queries the
// rest of the program asks, hit tests and selection in view pixels, layer names of
// imported files and the dispatch of open and save by extension.
//
// Changes happen on the GUI thread and take the write lock; other threads read under the
// read lock and never renumber.

#include "document/kentityindex.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QPointF>
#include <QReadWriteLock>
#include <QRectF>
#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// A stored entity and the state it takes in an exchange; afterwards the state it gave up.
struct KStateExchange {
    KEntityHandle entity;
    KEntityState state;
};

class KDrawingDocument {
public:
    static KDrawingDocument* ins();

    void init();
    void deInit();

    void addEntity(const KEntityHandle& entity);
    void removeEntity(const KEntityHandle& entity);
    void clear();
    int count() const;
    // Replaces the whole content in one step (document reading).
    void replaceEntities(const QList<KEntityHandle>& entities);
    // removeEntity for each of removed, then addEntity for each of added, in one step under the
    // write lock; an exchange of many packs the index anew (one pass, not an insert each).
    void exchangeEntities(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added);
    // The same, and in the same step each of states exchanges its state with its entity
    // (KEntity::exchangeState, pathFits passed on).
    void exchangeEntities(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added,
                          std::vector<KStateExchange>& states, bool pathFits);

    // A flag change of a stored entity or one of its parts, under the write lock. The parts
    // of a group, hatch, text or barcode show the selection of their entity: every change of
    // it here, in select, when an entity is added and when a layer is frozen or thawed
    // passes it on to them.
    void setEntityFlag(const KEntityHandle& entity, quint16 mask, bool on);
    // New order indexes for stored entities, all in one step under the write lock: a worker
    // sorting meanwhile sees the order before the move or after it, never half of it.
    void setOrderIndexes(const QList<QPair<KEntityHandle, int>>& numbers);

    QList<KEntityHandle> entities() const;
    QList<KEntityHandle> selectedEntities() const;
    int selectedCount() const;
    QList<KEntityHandle> markerEntities() const;
    // By ascending order index; on the GUI thread the entities are then numbered 1..n.
    QList<KEntityHandle> orderedEntities();
    QList<KEntityHandle> selectedOrderedEntities();
    // The same in a vector: no list node for each of a large selection.
    std::vector<KEntityHandle> selectedInOrder();
    // The number 1..n each entity would get from that numbering, without writing it: what
    // the view shows. Any thread.
    QHash<const KEntity*, int> orderNumbers() const;
    int flattenCount() const;
    std::vector<KIndexEntry> queryIntersects(const KIndexBox& box) const;
    std::vector<KIndexEntry> queryExplodedIntersects(const KIndexBox& box) const;

    // Screen points in, screen points out.
    QPointF getNearestPoint(const QPointF& p) const;
    QPointF getNearestPointSelected(const QPointF& p) const;
    QPointF getSnapPoint(const QPointF& p) const;
    QPointF getSnapPointSelected(const QPointF& p) const;
    void select(const QPointF& p1, const QPointF& p2);
    // Told after every select (the drawing view repaints); the view sets it when it is made.
    void setSelectionObserver(std::function<void()> observer);
    bool hasSelectionObserver() const { return bool(m_selectionObserver); }

    int layerIndex(const QString& name);

    // Counts the additions, removals and replacements of entities, so that what is built from
    // the drawing can be kept until it next changes.
    quint64 revision() const { return m_revision.load(); }
    // Counts these and also the flag and order changes made here: what a picture of the
    // drawing shows.
    quint64 changes() const { return m_changes.load(); }

    void buildCompensateCutPathTree();
    KEntityIndex buildCompensatedPathIndex() const;
    const KEntityIndex& compensatedPathIndex() const { return m_compensatedPathIndex; }

    // False when the file could not be read (the drawing stays as it was) or written.
    bool open(const QString& path);
    bool save(const QString& path);

    // The process-wide layer tables (64 entries each).
    static QList<QColor> layerColor();
    static QList<bool> layerFrozen();
    static QList<bool> layerVisible();
    static void setLayerFrozen(int layer, bool frozen);
    static void setLayerVisible(int layer, bool visible);

private:
    KDrawingDocument();
    // Takes the entries (emptied) as the whole new content.
    void replaceIndex(std::vector<KIndexEntry>& entries);
    // Under the write lock.
    void exchangeIndexed(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added);
    void resetBreakPointFlags() const;
    void showSelectionOnPartsOfLayer(int layer);
    // Pointers into the index, by ascending order index; under a lock.
    std::vector<const KEntityHandle*> sortedByOrder() const;
    // Numbers the entities 1..n by order index on the GUI thread and hands them over in
    // that order (only the selected ones when asked).
    void inOrder(bool selectedOnly, const std::function<void(const KEntityHandle&)>& take);
    QPointF nearest(const QPointF& p, bool selectedOnly) const;
    QPointF snap(const QPointF& p, bool selectedOnly) const;
    bool crossing(const KEntityHandle& entity, double x0, double y0, double x1, double y1, double tol) const;

    mutable QReadWriteLock m_lock;
    QMap<QString, int> m_layerNames;
    KEntityIndex m_entityIndex;
    KEntityIndex m_compensatedPathIndex;
    std::function<void()> m_selectionObserver;
    std::atomic<quint64> m_revision{0};
    std::atomic<quint64> m_changes{0};
};
