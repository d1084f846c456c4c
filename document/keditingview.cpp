/*
 * Draws the temporary layer over the drawing: transformed copies of the selection during a drag,
 * numbered mark points and dashed polylines. The preview and split lists stay in world units and
 * paint maps them with the view's factor and offset, so a zoom or pan needs a repaint but no
 * rebuild. A preview stays until clearView or the next preview replaces it. Copy and cut fill the
 * clipboard from the selection, and paste hands shifted entities to the edit hub as one command.
 */
#include "document/keditingview.h"

#include "base/kcallrecorder.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/entityexplosion.h"
#include "entity/kentitypolyline.h"

#include <QFont>
#include <QPainter>
#include <QRectF>

#include <algorithm>

namespace {

// Below this larger box side in pixels an entity is shown as one point.
constexpr double kPointPixels = 5;

QPen cosmetic(const QColor& color, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, 0, style);
    pen.setCosmetic(true);
    return pen;
}

bool tooSmall(const KEntity& e, double factor)
{
    // A box of 2 by 1 units at factor 2 is 4 pixels and becomes a point; at factor 2.5 it is
    // exactly 5 and is drawn in full.
    return std::max(e.maxX() - e.minX(), e.maxY() - e.minY()) * factor < kPointPixels;
}

QPointF boxCentre(const KEntity& e) { return QPointF((e.minX() + e.maxX()) / 2, (e.minY() + e.maxY()) / 2); }

} // namespace

KEditingView* KEditingView::ins()
{
    static KEditingView instance;
    return &instance;
}

KEditingView::KEditingView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    KDrawingView* view = KDrawingView::ins();
    connect(view, &KDrawingView::factorChanged, this, &KEditingView::viewUpdate);
    connect(view, &KDrawingView::offsetChanged, this, &KEditingView::viewUpdate);
}

// Takes a point in world units. A hit stores the handle's name in curSelectContains; a miss leaves
// the earlier name there.
bool KEditingView::drawContains(QPointF p1)
{
    const double factor = KDrawingView::ins()->factor();
    // Handles stay 10 pixels square and 7 pixels off the box at any zoom. At factor 2, a is 5 and
    // b is 3.5, so for a box from x 0 to 100 the left handle covers -8.5 to -3.5 and the right one
    // 103.5 to 108.5.
    const double a = 10.0 / factor, b = 7.0 / factor;
    const QRectF box = KActionDispatch::ins()->getSelectedBox();
    const double x = box.x(), y = box.y(), w = box.width(), h = box.height();
    const double cx = x + w / 2 - a / 2, cy = y + h / 2 - a / 2;
    const double left = x - a - b, right = x + w + b, bottom = y - a - b, top = y + h + b;
    const struct {
        const char* name;
        double x, y;
    } handles[] = {
        {"center", cx, cy},      {"leftBottom", left, bottom}, {"rightBottom", right, bottom},
        {"cBottom", cx, bottom}, {"cLeft", left, cy},          {"cRight", right, cy},
        {"leftTop", left, top},  {"rightTop", right, top},     {"cTop", cx, top},
    };
    for (const auto& hd : handles) {
        if (p1.x() >= hd.x && p1.x() <= hd.x + a && p1.y() >= hd.y && p1.y() <= hd.y + a) {
            setCurSelectContains(QString::fromLatin1(hd.name));
            return true;
        }
    }
    return false;
}

// Each call starts from the selected entities, not from the last preview, so a drag passes its
// whole movement: shifts of (5, 0) and then (8, 0) show 8, not 13.
template <class Make>
void KEditingView::buildPreview(Make make)
{
    QList<KEntityHandle> preview;
    for (const KEntityHandle& e : KDrawingDocument::ins()->selectedOrderedEntities()) {
        const KEntityHandle moved = make(e);
        // make must return a new entity: clearing the flag on e itself would deselect the
        // drawing's own.
        moved->setFlag(KEntity::Selected, false);
        preview << explodeEntity(moved);
    }
    m_preview = preview;
    update();
}

void KEditingView::translatePaint(QPointF pt)
{
    buildPreview([&](const KEntityHandle& e) { return e->translated(pt.x(), pt.y()); });
}

void KEditingView::scaledPaint(QPointF ref, double sx, double sy)
{
    buildPreview([&](const KEntityHandle& e) { return e->scaled(ref, sx, sy); });
}

void KEditingView::rotatedPaint(QPointF ref, double angle)
{
    buildPreview([&](const KEntityHandle& e) { return e->rotated(ref, angle); });
}

void KEditingView::shearedPaint(QPointF ref, double ax, double ay)
{
    buildPreview([&](const KEntityHandle& e) { return e->sheared(ref, ax, ay); });
}

void KEditingView::clearView()
{
    m_preview.clear();
    update();
}

void KEditingView::copyEntity()
{
    KCallRecorder::ins()->record(QStringLiteral("KEditingView::copyEntity"));
    // The count of the last paint, as the operator saw it.
    if (KDrawingView::ins()->selectedCount() == 0)
        return;
    // The clipboard shares its handles with the drawing; new entities are made only at paste.
    m_clipboard = KDrawingDocument::ins()->selectedOrderedEntities();
    qInfo().noquote() << tr("复制");
}

void KEditingView::cutEntity()
{
    KCallRecorder::ins()->record(QStringLiteral("KEditingView::cutEntity"));
    if (KDrawingView::ins()->selectedCount() == 0)
        return;
    // Taken before the erase, while the selection still lists the entities.
    m_clipboard = KDrawingDocument::ins()->selectedOrderedEntities();
    KActionDispatch::ins()->eraseSelected();
    qInfo().noquote() << tr("剪切");
}

void KEditingView::pasteEntity(double pasteOffsetX, double pasteOffsetY)
{
    KCallRecorder::ins()->record(
        QStringLiteral("KEditingView::pasteEntity(%1,%2)").arg(pasteOffsetX).arg(pasteOffsetY));
    if (m_clipboard.isEmpty())
        return;
    // The offset counts from the clipboard's entities, so two pastes with the same offset land on
    // the same spot.
    QList<KEntityHandle> added;
    // Transforms carry the flags, the selected one included.
    for (const KEntityHandle& e : m_clipboard)
        added << e->translated(pasteOffsetX, pasteOffsetY);
    KActionDispatch::ins()->push(new KModifyEntityCommand({}, added, QString()));
    qInfo().noquote() << tr("粘贴");
}

void KEditingView::setSplitEnts(QList<KEntityHandle> ents)
{
    // paint casts these entries to KEntityPolyline unchecked, so null handles and other types must
    // be dropped here.
    QList<KEntityHandle> polylines;
    for (const KEntityHandle& e : ents) {
        if (e && e->type() == KEntity::POLYLINE)
            polylines << e;
    }
    if (polylines == m_split)
        return;
    m_split = polylines;
    update();
}

void KEditingView::clearSplitEnts()
{
    m_split.clear();
    update();
}

void KEditingView::viewUpdate() { update(); }

void KEditingView::setRepeatCommand(QString type)
{
    const QString name = KActionDispatch::ins()->currentOperation();
    // A name already held changes neither the order nor its type. With (A, B) stored, a new C
    // gives (C, A) and B drops out.
    if (m_repeatCommand.contains(name))
        return;
    QStringList names = m_repeatCommand, types = m_repeatCommandType;
    while (names.size() < 2)
        names << QString();
    while (types.size() < 2)
        types << QString();
    names[1] = names[0];
    types[1] = types[0];
    names[0] = name;
    types[0] = type;
    storeRepeatCommand(names);
    setRepeatCommandType(types);
}

void KEditingView::paint(QPainter* painter)
{
    if (!painter)
        return;
    const KDrawingView* view = KDrawingView::ins();
    const double f = view->factor();
    // The negative y scale turns world y, which points up, into screen y: at factor 2 and offset
    // (100, 300), world (10, 20) falls on (120, 260).
    const QTransform world(f, 0, 0, -f, view->offset().x(), view->offset().y());

    painter->save();
    if (m_markPoints) {
        // The points are mapped one by one before the world transform is set; under it the digits
        // would be scaled and mirrored.
        painter->setPen(QPen(Qt::red));
        QFont font(QStringLiteral("Times"), 10);
        font.setWeight(QFont::Normal);
        painter->setFont(font);
        int n = 0;
        for (const QPointF& p : m_markPoints())
            painter->drawText(world.map(p), QString::number(++n));
    }

    if (!m_preview.isEmpty() || !m_split.isEmpty()) {
        painter->setWorldTransform(world);
        for (const KEntityHandle& e : m_preview) {
            if (e->type() != KEntity::POINT && tooSmall(*e, f)) {
                painter->setPen(cosmetic(e->color()));
                painter->drawPoint(boxCentre(*e));
            } else {
                e->draw(painter);
            }
        }
        QPen dashed = cosmetic(Qt::blue, Qt::DashLine);
        dashed.setCapStyle(Qt::SquareCap);
        dashed.setJoinStyle(Qt::BevelJoin);
        for (const KEntityHandle& e : m_split) {
            if (tooSmall(*e, f)) {
                painter->setPen(cosmetic(Qt::blue));
                painter->drawPoint(boxCentre(*e));
                continue;
            }
            painter->setPen(dashed);
            const QList<KPolylineVertex> v = static_cast<const KEntityPolyline&>(*e).vertices();
            // Joins neighbouring vertices with straight lines, so fewer than two vertices draw
            // nothing.
            for (int i = 1; i < v.size(); ++i)
                painter->drawLine(QPointF(v[i - 1].x, v[i - 1].y), QPointF(v[i].x, v[i].y));
        }
    }
    painter->restore();
}
