// The hub's geometric edits: transforms of the selection about a reference point, alignment
// within the selection's box, the rectangular array and the whole-drawing moves of docking.
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/klaserhead.h"
#include "document/kmodifyentitycommand.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <cmath>

namespace {

// Anchors 1-9 of a box, row by row from the top left (Y points up); (0, 0) for other codes.
QPointF anchorOf(const QRectF& b, int code)
{
    if (code < 1 || code > 9)
        return QPointF(0, 0);
    // Code 6 gives column 2 and row 1, the right edge at half height. Code 1 gives column 0 and
    // row 0, where the factor (2 - 0) / 2 puts y on the top edge.
    const int col = (code - 1) % 3, row = (code - 1) / 3;
    return QPointF(b.x() + b.width() * col / 2.0, b.y() + b.height() * (2 - row) / 2.0);
}

// The union of the boxes as entitiesBoundingRect forms it, a point counting as the zero-size
// box it is (its stored box is 1e-10 wide for the spatial index).
QRectF unionBox(const QList<KEntityHandle>& entities)
{
    // entities.first() below needs at least one element, so the empty list is answered here.
    if (entities.isEmpty())
        return entitiesBoundingRect(entities);
    auto boxOf = [](const KEntityHandle& e) {
        return e->type() == KEntity::POINT ? QRectF(e->minX(), e->minY(), 0, 0) : e->boundingRect();
    };
    QRectF r = boxOf(entities.first());
    for (const KEntityHandle& e : entities)
        r = r | boxOf(e);
    return r;
}

// The values travel to alignSelected as a plain int. Its switch has no case for Horizontal, which
// the default branch serves, so a kind added here without a case of its own would act as
// Horizontal.
enum AlignKind { Left, Right, Top, Bottom, Vertical, Horizontal };

} // namespace

// make receives one selected entity and returns the entity that takes its place. The results keep
// the selection's order, so both lists pair up index by index, and one command carries the whole
// edit. An empty selection pushes no command.
template <class Make>
void KActionDispatch::transformSelected(const QString& text, Make make)
{
    if (refusedOffThread("transformSelected"))
        return;
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    if (selected.isEmpty())
        return;
    QList<KEntityHandle> results;
    results.reserve(selected.size());
    for (const KEntityHandle& e : selected)
        results << make(e);
    push(new KModifyEntityCommand(selected, results, text));
}

void KActionDispatch::scaleSelected(QPointF ref, double sx, double sy)
{
    // A factor within 1e-6 of zero counts as not given, so no entity is flattened: (0, 2) becomes
    // (2, 2), while (0, 0) changes nothing. Negative factors pass through and mirror the shape.
    const bool noX = std::abs(sx) < 1e-6, noY = std::abs(sy) < 1e-6;
    if (noX && noY)
        return;
    // One factor left out scales both axes alike.
    if (noX)
        sx = sy;
    else if (noY)
        sy = sx;
    transformSelected(tr("缩放"), [&](const KEntityHandle& e) { return e->scaled(ref, sx, sy); });
}

void KActionDispatch::mirrorSelected(QPointF ref, int type)
{
    // Type 0 passes (-1, 1) and turns the shape over in X about ref; every other type passes (1,
    // -1) and turns it over in Y.
    const double sx = type == 0 ? -1 : 1;
    transformSelected(tr("镜像"), [&](const KEntityHandle& e) { return e->scaled(ref, sx, -sx); });
}

void KActionDispatch::tanslateSelected(double dx, double dy)
{
    transformSelected(tr("平移"), [&](const KEntityHandle& e) { return e->translated(dx, dy); });
}

void KActionDispatch::translateSelected()
{
    if (refusedOffThread("translateSelected"))
        return;
    // The offset is read from the view once, before the loop, so all selected entities move by the
    // same amount.
    const double dx = KDrawingView::ins()->dragX(), dy = KDrawingView::ins()->dragY();
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    QList<KEntityHandle> results;
    results.reserve(selected.size());
    for (const KEntityHandle& e : selected)
        results << e->translated(dx, dy);
    push(new KModifyEntityCommand(selected, results, QStringLiteral("translateSelected")));
}

void KActionDispatch::rotateSelected(QPointF ref, double angle)
{
    transformSelected(tr("旋转"), [&](const KEntityHandle& e) { return e->rotated(ref, angle); });
}

void KActionDispatch::shearSelected(QPointF ref, double ax, double ay)
{
    transformSelected(tr("倾斜"), [&](const KEntityHandle& e) { return e->sheared(ref, ax, ay); });
}

// ---- Alignment

void KActionDispatch::alignSelected(const QString& text, int kind)
{
    // This read serves only the box; transformSelected reads the selection again for the entities
    // it replaces. The box is fixed before the first move, so the moves cannot shift their own
    // reference.
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedEntities();
    // The reference is the selection's own box, never a key entity.
    const QRectF b = unionBox(selected);
    transformSelected(text, [&](const KEntityHandle& e) {
        double dx = 0, dy = 0;
        switch (kind) {
        // With a box from x = 10 to 50 and an entity from 20 to 30, Left gives dx = -10, Right
        // gives 20 and Vertical gives 30 - 25 = 5. Each kind sets one of dx and dy, so the other
        // coordinate stays.
        case Left: dx = b.x() - e->minX(); break;
        case Right: dx = b.x() + b.width() - e->maxX(); break;
        // Y points up, so the upper edge is y + height; QRectF's own top() would give the lower
        // one.
        case Top: dy = b.y() + b.height() - e->maxY(); break;
        case Bottom: dy = b.y() - e->minY(); break;
        // Vertical puts the centres on one vertical line, which is a move in X. Horizontal, the
        // default branch, moves in Y.
        case Vertical: dx = b.center().x() - (e->minX() + e->maxX()) / 2; break;
        default: dy = b.center().y() - (e->minY() + e->maxY()) / 2; break;
        }
        return e->translated(dx, dy);
    });
}

void KActionDispatch::alignToLeft() { alignSelected(QStringLiteral("alignToLeft"), Left); }
void KActionDispatch::alignToRight() { alignSelected(QStringLiteral("alignToRight"), Right); }
void KActionDispatch::alignToTop() { alignSelected(QStringLiteral("alignToTop"), Top); }
void KActionDispatch::alignToBottom() { alignSelected(QStringLiteral("alignToBottom"), Bottom); }
void KActionDispatch::alignToVertical() { alignSelected(QStringLiteral("alignToVertical"), Vertical); }
void KActionDispatch::alignToHorizontal() { alignSelected(QStringLiteral("alignToHorizontal"), Horizontal); }

// ---- Array

bool KActionDispatch::arrayWithinBounds(int cols, int rows, int selected)
{
    // The product is formed in 64 bits because int would overflow: 50000 x 50000 alone is 2.5e9.
    if (cols <= kMaxArrayCount && rows <= kMaxArrayCount
        && qint64(cols) * qint64(rows) * qint64(selected) <= kMaxArrayCopies)
        return true;
    qWarning().noquote()
        << tr("阵列数量过大：行数和列数最多 %1，图形总数最多 %2").arg(kMaxArrayCount).arg(kMaxArrayCopies);
    return false;
}

void KActionDispatch::regularArray(int cols, int rows, double colSpan, double rowSpan, int spanType, int colDir,
                                   int rowDir)
{
    if (refusedOffThread("regularArray"))
        return;
    if (cols < 1 || rows < 1) {
        qInfo().noquote() << QStringLiteral("阵列参数有误");
        return;
    }
    const QList<KEntityHandle> selected = KDrawingDocument::ins()->selectedOrderedEntities();
    if (selected.isEmpty() || !arrayWithinBounds(cols, rows, selected.size()))
        return;
    // With a selection 30 wide and a gap of 5 the pitch becomes 35. Any other spanType takes the
    // spans as the pitch itself.
    if (spanType == 0) {
        // Gaps between the copies: the pitch adds the selection's size.
        const QRectF b = unionBox(selected);
        colSpan += b.width();
        rowSpan += b.height();
    }
    // A nonzero colDir runs towards positive X. Only rowDir 1 runs downwards; every other value
    // runs up.
    const double colStep = colDir != 0 ? colSpan : -colSpan;
    const double rowStep = rowDir == 1 ? -rowSpan : rowSpan;
    QList<KEntityHandle> copies;
    copies.reserve(cols * rows * selected.size());
    for (int i = 0; i < rows; ++i) {
        const double dy = i * rowStep;
        // Serpentine: odd rows run back.
        for (int k = 0; k < cols; ++k) {
            // With three columns, row 0 visits 0, 1, 2 and row 1 visits 2, 1, 0. The grid
            // positions are the same as without the turn; only the order of the copies in the list
            // changes.
            const int j = i % 2 == 0 ? k : cols - 1 - k;
            for (const KEntityHandle& e : selected)
                copies << e->translated(j * colStep, dy);
        }
    }
    // The copy at row 0 and column 0 has offset (0, 0) and stands in for the original, so the
    // originals are removed and exactly cols x rows sets remain.
    push(new KModifyEntityCommand(selected, copies, tr("矩形阵列")));
}

// ---- Whole-drawing moves

void KActionDispatch::translateAll(QPointF offset)
{
    if (refusedOffThread("translateAll"))
        return;
    // The history refers to the entities before the move: it goes.
    clear();
    // The move goes straight into the document and not through push, so it cannot be undone.
    KDrawingDocument* doc = KDrawingDocument::ins();
    const QList<KEntityHandle> all = doc->entities();
    QList<KEntityHandle> moved;
    moved.reserve(all.size());
    for (const KEntityHandle& e : all)
        moved << e->translated(offset.x(), offset.y());
    doc->replaceEntities(moved);
    emit KDrawingView::ins()->notifyUpdate();
}

void KActionDispatch::setRelativeZero(QPointF p)
{
    if (refusedOffThread("setRelativeZero"))
        return;
    KUserSetting* u = KUserSetting::ins();
    // The drawing keeps its place relative to the zero: from (10, 0) to (30, 5) everything moves
    // by (20, 5). This has to run before the new zero is stored, because it needs the old one.
    translateAll(p - u->currentRelativeZero());
    u->setCurrentRelativeZero(p);
    const int cs = u->csType();
    // These are copies, so the changed lists must go back through the setters.
    QList<double> xs = u->relativeZerosX(), ys = u->relativeZerosY();
    // Coordinate system 0 is never stored.
    if (cs > 0 && cs < xs.size() && cs < ys.size()) {
        xs[cs] = p.x();
        ys[cs] = p.y();
        u->setRelativeZerosX(xs);
        u->setRelativeZerosY(ys);
        saveSetup();
    }
    emit KDrawingView::ins()->notifyUpdate();
}

void KActionDispatch::setAbsoluteDocked(QPointF p)
{
    if (refusedOffThread("setAbsoluteDocked"))
        return;
    KUserSetting* u = KUserSetting::ins();
    // Brings the drawing's point p onto the current zero, which itself stays where it is.
    translateAll(u->currentRelativeZero() - p);
    u->setDockedType(1);
}

void KActionDispatch::setRelativeDocked(int type)
{
    if (refusedOffThread("setRelativeDocked"))
        return;
    // The anchor goes under the laser head; without a known head position nothing moves.
    QPointF head;
    if (!ov::laserHeadPosition(&head)) {
        qWarning().noquote() << QStringLiteral("激光头位置未知，无法停靠");
        return;
    }
    KUserSetting* u = KUserSetting::ins();
    const QPointF anchor = anchorOf(unionBox(KDrawingDocument::ins()->entities()), type);
    // Two moves follow each other. With anchor (40, 30), zero (10, 10) and head (100, 50), the
    // first shifts by (-30, -20) and puts the anchor on the zero; setRelativeZero then shifts by
    // (90, 40) and carries both to the head.
    translateAll(u->currentRelativeZero() - anchor);
    setRelativeZero(head);
    u->setDockedType(type);
}
