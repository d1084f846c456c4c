// The hub's clean-up edits of imported drawings: each reads the selection, builds the result
// and pushes one edit named after the slot.
#include "document/entitycleanup.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kmodifyentitycommand.h"
#include "entity/entityexplosion.h"
#include "entity/kentitygroup.h"
#include "entity/kentitypolyline.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <algorithm>

// Lines, polylines and arcs that are not closed are the candidates. A closed arc, spline, point or
// group in the selection is in neither list of the edit and stays as it is. The edit is pushed
// even with no candidates, and QUndoStack then drops any undone commands.
void KActionDispatch::mergePolyline()
{
    if (refusedOffThread("mergePolyline"))
        return;
    QList<KEntityHandle> candidates;
    for (const KEntityHandle& e : KDrawingDocument::ins()->selectedEntities()) {
        const int t = e->type();
        if (t == KEntity::LINE || t == KEntity::POLYLINE || (t == KEntity::ARC && !e->isClosed()))
            candidates << e;
    }
    const QList<KEntityHandle> joined = joinToPolylines(candidates, KUserSetting::ins()->joinTol());
    push(new KModifyEntityCommand(candidates, joined, QStringLiteral("mergePolyline")));
}

void KActionDispatch::splitPolyline()
{
    if (refusedOffThread("splitPolyline"))
        return;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    // The whole selection is the old side of the edit, so explodePolylines must hand back the
    // entities it does not split too: one absent from its result leaves the drawing.
    push(new KModifyEntityCommand(selected, explodePolylines(selected), QStringLiteral("splitPolyline")));
}

void KActionDispatch::groupSelected()
{
    if (refusedOffThread("groupSelected"))
        return;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedOrderedEntities();
    // Counts selected entities, not leaves: a single selected group returns here however many
    // parts it has.
    if (selected.size() < 2)
        return;
    // Groups never nest. The group clears its members' selected bits, so it gets copies:
    // undo brings back the originals as they were.
    QList<KEntityHandle> pieces;
    for (const KEntityHandle& e : selected) {
        for (const KEntityHandle& part : explodeEntity(e))
            pieces << part->clone();
    }
    const KEntityHandle group(new KEntityGroup(pieces));
    push(new KModifyEntityCommand(selected, {group}, QStringLiteral("groupSelected")));
}

void KActionDispatch::breakupSelected()
{
    if (refusedOffThread("breakupSelected"))
        return;
    QList<KEntityHandle> groups, pieces;
    for (const KEntityHandle& e : KDrawingDocument::ins()->selectedEntities()) {
        if (e->type() != KEntity::GROUP)
            continue;
        groups << e;
        // Only groups enter the edit, each replaced by its leaves. Other selected entities are in
        // neither list and stay untouched.
        pieces << explodeEntity(e);
    }
    push(new KModifyEntityCommand(groups, pieces, QStringLiteral("breakupSelected")));
}

void KActionDispatch::dropOverlap()
{
    if (refusedOffThread("dropOverlap"))
        return;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    int merges = 0;
    // Here too the old side is the whole selection, so what the result lacks is deleted. The merge
    // count only feeds the log line.
    const QList<KEntityHandle> kept = removeOverlaps(selected, KUserSetting::ins()->overlapTol(), &merges);
    push(new KModifyEntityCommand(selected, kept, QStringLiteral("dropOverlap")));
    qInfo().noquote() << QStringLiteral("删除重复图形 ") + QString::number(merges);
}

void KActionDispatch::dropTiny()
{
    if (refusedOffThread("dropTiny"))
        return;
    const double tol = KUserSetting::ins()->tinyTol();
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    QList<KEntityHandle> kept;
    int dropped = 0;
    for (const KEntityHandle& e : selected) {
        // One side longer than the tolerance is enough to stay. With a tolerance of 0.5, a 0.4 x
        // 0.6 box is kept, while 0.4 x 0.3 and exactly 0.5 x 0.5 are dropped. Points have no
        // extent, so without their own test they would go every time. A group is measured by its
        // whole box.
        if (e->type() == KEntity::POINT || e->maxX() - e->minX() > tol || e->maxY() - e->minY() > tol)
            kept << e;
        else
            ++dropped;
    }
    push(new KModifyEntityCommand(selected, kept, QStringLiteral("dropTiny")));
    qInfo().noquote() << QStringLiteral("删除微小图形 ") + QString::number(dropped);
}

void KActionDispatch::splineToPolyline()
{
    if (refusedOffThread("splineToPolyline"))
        return;
    // The floor keeps a zero or negative setting from reaching toPoints: 0 becomes 0.001, 0.05
    // stays 0.05.
    const double tol = std::max(KUserSetting::ins()->splineToPolylineTol(), 0.001);
    QList<KEntityHandle> splines, polylines;
    for (const KEntityHandle& e : KDrawingDocument::ins()->selectedEntities()) {
        // The type is read on the selected entity itself, so a group is skipped together with any
        // splines inside it.
        if (e->type() != KEntity::SPLINE)
            continue;
        splines << e;
        QList<KPolylineVertex> vertices;
        for (const QPointF& p : e->toPoints(tol))
            vertices << KPolylineVertex{p.x(), p.y(), 0};
        const KEntityHandle poly(new KEntityPolyline(vertices));
        // The layer carries the laser parameters: the polyline stays where the spline was.
        poly->setLayer(e->layer());
        polylines << poly;
    }
    push(new KModifyEntityCommand(splines, polylines, QStringLiteral("splineToPolyline")));
}

void KActionDispatch::splitIntersect()
{
    if (refusedOffThread("splitIntersect"))
        return;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    int cuts = 0;
    // Uses the same joinTol setting as mergePolyline, so changing it moves both commands.
    const QList<KEntityHandle> pieces = splitCrossingLines(selected, KUserSetting::ins()->joinTol(), &cuts);
    push(new KModifyEntityCommand(selected, pieces, QStringLiteral("splitIntersect")));
    qInfo().noquote() << QStringLiteral("折断交叉图形 ") + QString::number(cuts);
}
