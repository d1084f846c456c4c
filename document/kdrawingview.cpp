#include "document/kdrawingview.h"

#include "base/kmessagesink.h"
#include "document/kdocumentenvironment.h"
#include "document/kdrawingdocument.h"
#include "entity/entityexplosion.h"
#include "geometry/drawinglimit.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStaticText>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxDetailed = 100000;

using ov::geo::withinDrawing;

double clampScale(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// A value from outside (a call from QML, the cut range) is refused when it is not finite or
// lies beyond the drawing's reach: the view would show nothing sensible, and the rulers and
// the paint would never reach the edge.
bool drawableRect(const QRectF& r) { return withinDrawing(r.topLeft()) && withinDrawing(r.bottomRight()); }

// The transform keeps the world at the view's corner within the drawing's reach.
bool drawableView(const QPointF& offset, double factor) { return factor > 0 && withinDrawing(offset / factor); }

double screenSize(const KEntity& e, double factor)
{
    return factor * std::max(e.maxX() - e.minX(), e.maxY() - e.minY());
}

QPen cosmetic(const QColor& color, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, 0, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

KDrawingView* KDrawingView::ins()
{
    static KDrawingView instance;
    return &instance;
}

QString KDrawingView::paneText(const QString& text) const { return KMessageSink::paneText(text); }

KDrawingView::KDrawingView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    // Direct: the handler may run on any thread; receivers of these signals queue themselves.
    connect(KMessageSink::ins(), &KMessageSink::notifyMessage, this, &KDrawingView::notifyMessage,
            Qt::DirectConnection);
    connect(KMessageSink::ins(), &KMessageSink::notifyWarning, this, &KDrawingView::notifyWarning,
            Qt::DirectConnection);
    // Whoever sets the cut range, the view shows it whole.
    const KDeviceConfig* d = KDeviceConfig::ins();
    for (auto signal : {&KDeviceConfig::cutRangeLeftChanged, &KDeviceConfig::cutRangeTopChanged,
                        &KDeviceConfig::cutRangeRightChanged, &KDeviceConfig::cutRangeBottomChanged})
        connect(d, signal, this, &KDrawingView::fitCutRange);
    // A click or rubber band in the store is shown at once.
    KDrawingDocument::ins()->setSelectionObserver([this] { emit notifyUpdate(); });
    changed();
}

void KDrawingView::changed()
{
    KDocumentEnvironment* env = KDocumentEnvironment::ins();
    env->setView(m_factor, m_offset);
    env->setSwitches(m_arrowVisible, m_notClosedRectVisible, m_notClosedRedVisible);
}

bool KDrawingView::queuedToGui(std::function<void()> call)
{
    if (QThread::currentThread() == thread())
        return false;
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
    return true;
}

QPointF KDrawingView::worldToScreen(QPointF pt) const
{
    return QPointF(m_factor * pt.x() + m_offset.x(), m_offset.y() - m_factor * pt.y());
}

QPointF KDrawingView::screenToWorld(QPointF pt) const
{
    return QPointF((pt.x() - m_offset.x()) / m_factor, (m_offset.y() - pt.y()) / m_factor);
}

void KDrawingView::fitRect(QRectF rect)
{
    if (queuedToGui([this, rect] { fitRect(rect); }))
        return;
    const double w = width(), h = height();
    // An item without a size yet has nothing to fit into.
    if (!(w > 0) || !(h > 0) || !drawableRect(rect))
        return;
    const double s = clampScale(std::max(rect.width() / w, rect.height() / h) * 1.1, 0.01, 10000);
    setFactor(1.0 / s);
    const QPointF c = rect.center();
    setOffset(QPointF(w / 2 - c.x() * m_factor, c.y() * m_factor + h / 2));
    emit notifyUpdate();
}

void KDrawingView::fitAll()
{
    if (queuedToGui([this] { fitAll(); }))
        return;
    const QList<KEntityHandle> all = KDrawingDocument::ins()->entities();
    if (!all.isEmpty())
        fitRect(entitiesBoundingRect(all));
}

void KDrawingView::fitSelected()
{
    if (queuedToGui([this] { fitSelected(); }))
        return;
    const QList<KEntityHandle> sel = KDrawingDocument::ins()->selectedEntities();
    if (!sel.isEmpty())
        fitRect(entitiesBoundingRect(sel));
}

void KDrawingView::fitCutRange()
{
    if (queuedToGui([this] { fitCutRange(); }))
        return;
    const KDeviceConfig* d = KDeviceConfig::ins();
    fitRect(QRectF(QPointF(d->cutRangeLeft(), d->cutRangeBottom()), QPointF(d->cutRangeRight(), d->cutRangeTop()))
                .normalized());
}

void KDrawingView::zoom(const QPointF& ref, double step)
{
    if (!withinDrawing(ref))
        return;
    const double old = m_factor > 0 ? m_factor : 1.0;
    const double f = clampScale(old * step, 0.01, 10000);
    const QPointF offset = ref + (m_offset - ref) * (f / old);
    if (!drawableView(offset, f))
        return;
    setOffset(offset);
    setFactor(f);
    emit notifyUpdate();
}

void KDrawingView::zoomIn(QPointF ref)
{
    if (queuedToGui([this, ref] { zoomIn(ref); }))
        return;
    zoom(ref, 1.0 / 0.7);
}

void KDrawingView::zoomOut(QPointF ref)
{
    if (queuedToGui([this, ref] { zoomOut(ref); }))
        return;
    zoom(ref, 0.7);
}

void KDrawingView::move(QPointF delta)
{
    if (queuedToGui([this, delta] { move(delta); }))
        return;
    if (!withinDrawing(delta) || !drawableView(m_offset + delta, m_factor))
        return;
    setOffset(m_offset + delta);
    emit notifyUpdate();
}

void KDrawingView::paint(QPainter* painter)
{
    if (!painter)
        return;
    KDrawingDocument* doc = KDrawingDocument::ins();
    setEntitiesCount(doc->count());
    setSelectedCount(doc->selectedCount());
    setFlattenCount(doc->flattenCount());

    const double f = m_factor;
    const double w = width(), h = height();
    const std::vector<KIndexEntry> visible = doc->queryIntersects(
        indexBox(-m_offset.x() / f, (m_offset.y() - h) / f, (w - m_offset.x()) / f, m_offset.y() / f));

    painter->save();
    const QTransform world(f, 0, 0, -f, m_offset.x(), m_offset.y());
    painter->setWorldTransform(world);
    const bool dragging = std::abs(m_dragX) > 0.001 || std::abs(m_dragY) > 0.001;

    if (visible.size() <= size_t(kMaxDetailed)) {
        for (const KIndexEntry& entry : visible) {
            const KEntityHandle& e = entry.handle;
            if (!e->isLayerVisible())
                continue;
            // The parts carry the entity's selection already (the store passes it on).
            for (const KEntityHandle& part : explodeEntity(e))
                part->draw(painter);
        }
        if (dragging) {
            for (const KIndexEntry& entry : visible) {
                const KEntityHandle& e = entry.handle;
                if (!e->isLayerVisible() || !e->isSelected())
                    continue;
                for (const KEntityHandle& part : explodeEntity(e)) {
                    const KEntityHandle copy = part->translated(m_dragX, m_dragY);
                    copy->setFlag(KEntity::Selected, false);
                    copy->draw(painter);
                }
            }
        }
        // The numbers 1..n of the order, shown without renumbering the store.
        QHash<const KEntity*, int> numbers;
        if (m_orderVisible || m_jumplineVisible)
            numbers = doc->orderNumbers();
        const auto number = [&numbers](const KEntityHandle& e) { return numbers.value(e.data()); };
        if (m_orderVisible) {
            painter->save();
            painter->resetTransform();
            painter->setPen(QPen(Qt::white));
            for (const KIndexEntry& entry : visible) {
                const KEntityHandle& e = entry.handle;
                if (e->layer() == 0 || (e->type() != KEntity::POINT && screenSize(*e, f) < 10))
                    continue;
                painter->drawStaticText(world.map(e->startPoint()) + QPointF(5, 0),
                                        QStaticText(QString::number(number(e))));
            }
            painter->restore();
        }
        if (m_startPointVisible) {
            painter->save();
            painter->setPen(Qt::NoPen);
            painter->setBrush(QBrush(Qt::white, Qt::SolidPattern));
            const double r = 3.0 / f;
            for (const KIndexEntry& entry : visible) {
                const KEntityHandle& e = entry.handle;
                if (!e->isLayerVisible() || e->layer() == 0 || e->type() == KEntity::POINT || screenSize(*e, f) < 20)
                    continue;
                painter->drawEllipse(e->startPoint(), r, r);
            }
            painter->restore();
        }
        if (m_jumplineVisible) {
            std::vector<KEntityHandle> order;
            for (const KIndexEntry& entry : visible) {
                if (entry.handle->layer() != 0)
                    order.push_back(entry.handle);
            }
            std::sort(order.begin(), order.end(),
                      [&number](const KEntityHandle& a, const KEntityHandle& b) { return number(a) < number(b); });
            painter->save();
            QPen pen = cosmetic(Qt::yellow, Qt::DashLine);
            pen.setCapStyle(Qt::SquareCap);
            pen.setJoinStyle(Qt::BevelJoin);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            const double head = 10.0 / f;
            // Drawn when longer than 30 px, with an arrow head at its middle.
            auto jump = [&](const QPointF& from, const QPointF& to) {
                const QLineF line(from, to);
                if (line.length() * f <= 30)
                    return false;
                painter->drawLine(line);
                const QPointF mid = line.center();
                for (double turn : {30.0, -30.0}) {
                    QLineF back = QLineF::fromPolar(head, line.angle() + 180 + turn);
                    back.translate(mid);
                    painter->drawLine(back);
                }
                return true;
            };
            std::function<void(const KEntityHandle&)> inner = [&](const KEntityHandle& e) {
                const QList<KEntityHandle> parts = explodeEntity(e);
                if (parts.size() <= 1)
                    return;
                inner(parts[0]);
                for (int i = 1; i < parts.size(); ++i) {
                    if (jump(parts[i - 1]->endPoint(), parts[i]->startPoint()))
                        inner(parts[i]);
                }
            };
            if (!order.empty())
                inner(order.front());
            for (size_t i = 1; i < order.size(); ++i) {
                if (number(order[i]) != number(order[i - 1]) + 1)
                    continue;
                if (jump(order[i - 1]->endPoint(), order[i]->startPoint()))
                    inner(order[i]);
            }
            painter->restore();
        }
    } else {
        const size_t stride = visible.size() / size_t(kMaxDetailed);
        for (size_t i = 0; i < visible.size(); i += stride) {
            const KEntityHandle& e = visible[i].handle;
            if (!e->isLayerVisible())
                continue;
            const QPointF corner(e->minX(), e->minY());
            painter->setPen(cosmetic(e->color()));
            painter->drawPoint(corner);
            if (dragging && e->isSelected()) {
                const KEntityHandle copy = e->clone();
                copy->setFlag(KEntity::Selected, false);
                painter->setPen(cosmetic(copy->color()));
                painter->drawPoint(corner + QPointF(m_dragX, m_dragY));
            }
        }
    }

    // Overlays.
    const KDeviceConfig* dc = KDeviceConfig::ins();
    const QRectF cutRange(QPointF(dc->cutRangeLeft(), dc->cutRangeBottom()),
                          QPointF(dc->cutRangeRight(), dc->cutRangeTop()));
    painter->setPen(cosmetic(m_cutRangeColor));
    painter->setBrush(Qt::NoBrush);
    if (drawableRect(cutRange))
        painter->drawRect(cutRange);

    const KUserSetting* us = KUserSetting::ins();
    const QPointF zero = us->currentRelativeZero();
    const double arm = 20.0 / f;
    painter->setPen(cosmetic(Qt::red));
    painter->drawLine(QLineF(zero.x() - arm, zero.y(), zero.x() + arm, zero.y()));
    painter->drawLine(QLineF(zero.x(), zero.y() - arm, zero.x(), zero.y() + arm));

    const int tag = us->tagType();
    const QList<double> tx = us->tagPointX(), ty = us->tagPointY();
    if (tag >= 0 && tag < tx.size() && tag < ty.size()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QBrush(Qt::red, Qt::SolidPattern));
        painter->drawEllipse(QPointF(tx[tag], ty[tag]), 3.0 / f, 3.0 / f);
    }

    painter->resetTransform();
    painter->setPen(QPen(Qt::red));
    painter->setBrush(Qt::NoBrush);
    int n = 0;
    for (const KEntityHandle& m : doc->markerEntities()) {
        const QPointF c((m->minX() + m->maxX()) / 2, (m->minY() + m->maxY()) / 2);
        painter->drawStaticText(world.map(c), QStaticText(QString::number(++n)));
    }
    painter->restore();
}
