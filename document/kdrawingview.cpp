#include "document/kdrawingview.h"

#include "base/kmessagesink.h"
#include "document/kdocumentenvironment.h"
#include "document/kdrawingdocument.h"
#include "entity/cutpathconversions.h"
#include "entity/entityexplosion.h"
#include "entity/kentityenvironment.h"
#include "entity/kentitygroup.h"
#include "geometry/drawinglimit.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStaticText>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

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

// Entities that paint themselves through the base drawing and are not marked as parts.
bool plainEntity(int type)
{
    switch (type) {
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

// One-pixel marks (the base drawing of an entity under five pixels, the points of a sampled
// frame) cost a pen change and a point call each when drawn one by one. They gather here and
// go out one call per colour. Each pixel still ends in the colour the last mark on it would
// have left: the marks are walked from the last back, and a pixel already taken drops the
// earlier one. Whoever paints anything else flushes first, so the order with it holds too.
// Blended marks (anti-aliasing, a colour not opaque) and marks on a device whose pixels are
// not the item's are drawn at once instead.
class DotBatch {
public:
    DotBatch(QPainter* painter, const QTransform& world, int width, int height)
        : m_painter(painter), m_world(world), m_width(std::max(width, 0)), m_height(std::max(height, 0)),
          m_direct(painter->testRenderHint(QPainter::Antialiasing)
                   || (painter->device() && painter->device()->devicePixelRatioF() != 1))
    {}
    ~DotBatch() { flush(); }

    void add(const QPointF& at, const QColor& colour)
    {
        if (m_direct || colour.alpha() != 255) {
            flush();
            m_painter->setPen(cosmetic(colour));
            m_painter->drawPoint(at);
            return;
        }
        // The pixel the painter lights for an aliased point: its mapped position rounded.
        const QPointF d = m_world.map(at);
        int key = -1;
        if (d.x() > -0.5 && d.y() > -0.5 && d.x() < m_width - 0.5 && d.y() < m_height - 0.5)
            key = qRound(d.y()) * m_width + qRound(d.x());
        m_dots.push_back(Dot{at, key, colour.rgba()});
    }

    void flush()
    {
        if (m_dots.empty())
            return;
        if (m_taken.empty())
            m_taken.assign((size_t(m_width) * size_t(m_height) + 63) / 64, 0);
        for (size_t i = m_dots.size(); i-- > 0;) {
            Dot& dot = m_dots[i];
            if (dot.key < 0)
                continue;
            quint64& word = m_taken[size_t(dot.key) / 64];
            const quint64 bit = quint64(1) << (dot.key % 64);
            if (word & bit)
                dot.key = -2; // a later mark has the pixel
            else
                word |= bit;
        }
        for (const Dot& dot : m_dots) {
            if (dot.key == -2)
                continue;
            if (dot.key >= 0)
                m_taken[size_t(dot.key) / 64] = 0;
            size_t g = 0;
            while (g < m_groups.size() && m_groups[g].colour != dot.colour)
                ++g;
            if (g == m_groups.size())
                m_groups.push_back(Group{dot.colour, {}});
            m_groups[g].points.push_back(dot.at);
        }
        m_dots.clear();
        for (Group& group : m_groups) {
            if (group.points.empty())
                continue;
            m_painter->setPen(cosmetic(QColor::fromRgba(group.colour)));
            m_painter->drawPoints(group.points.data(), int(group.points.size()));
            group.points.clear();
        }
    }

private:
    struct Dot {
        QPointF at;
        int key; // pixel index, -1 outside the item, -2 covered by a later mark
        QRgb colour;
    };
    struct Group {
        QRgb colour;
        std::vector<QPointF> points;
    };
    QPainter* m_painter;
    QTransform m_world;
    int m_width, m_height;
    bool m_direct;
    std::vector<Dot> m_dots;
    std::vector<Group> m_groups;
    std::vector<quint64> m_taken;
};

// Past its box an entity paints by at most this many screen pixels of its own: arrow heads
// (10), a start dot (3), one-pixel pens and their rounding.
constexpr double kMarkPixels = 16;

// How far past its box (drawing units) the entity's picture may reach beyond the marks above;
// negative when that is not known without building its path.
double overhangOf(const KEntityHandle& e, int depth)
{
    if (!e)
        return 0;
    if (e->type() == KEntity::GROUP) {
        double most = 0;
        if (depth >= 64) // deeper members are not drawn
            return most;
        for (const KEntityHandle& c : static_cast<const KEntityGroup&>(*e).children()) {
            const double o = overhangOf(c, depth + 1);
            if (o < 0)
                return o;
            most = std::max(most, o);
        }
        return most;
    }
    // A picture entity is scaled into its box; that it gives the same pixels moved is not shown.
    if (e->type() == KEntity::IMAGE)
        return -1;
    // Without a process map the path is the outline; hatches, texts and barcodes generate
    // their parts inside their box.
    if (e->processData().isEmpty())
        return 0;
    // Leads and compensations reach out of the box by their length.
    if (!plainEntity(e->type()) || e->isPathDirty())
        return -1;
    const KCutPath& path = e->storedCutPath();
    if (path.segments.empty())
        return 0;
    const QRectF r = cutPathBoundingRect(path);
    return std::max({0.0, e->minX() - r.left(), r.right() - e->maxX(), e->minY() - r.top(), r.bottom() - e->maxY()});
}

KIndexBox grown(const KIndexBox& b, double by)
{
    return indexBox(b.min_corner().get<0>() - by, b.min_corner().get<1>() - by, b.max_corner().get<0>() + by,
                    b.max_corner().get<1>() + by);
}

// Entries meeting `in` and not `out`. Each lies beyond a side of `out`, so it meets the strip
// of `in` past that side; the strips are queried instead of all of `in`.
size_t newcomers(const KDrawingDocument& doc, const KIndexBox& in, const KIndexBox& out)
{
    const double inX0 = in.min_corner().get<0>(), inY0 = in.min_corner().get<1>();
    const double inX1 = in.max_corner().get<0>(), inY1 = in.max_corner().get<1>();
    const double outX0 = out.min_corner().get<0>(), outY0 = out.min_corner().get<1>();
    const double outX1 = out.max_corner().get<0>(), outY1 = out.max_corner().get<1>();
    std::vector<KIndexBox> strips;
    if (inX0 < outX0)
        strips.push_back(indexBox(inX0, inY0, outX0, inY1));
    if (inX1 > outX1)
        strips.push_back(indexBox(outX1, inY0, inX1, inY1));
    if (inY0 < outY0)
        strips.push_back(indexBox(inX0, inY0, inX1, outY0));
    if (inY1 > outY1)
        strips.push_back(indexBox(inX0, outY1, inX1, inY1));
    size_t n = 0;
    for (size_t i = 0; i < strips.size(); ++i) {
        for (const KIndexEntry& e : doc.queryIntersects(strips[i])) {
            if (boost::geometry::intersects(e.box, out))
                continue;
            bool counted = false;
            for (size_t j = 0; j < i && !counted; ++j)
                counted = boost::geometry::intersects(e.box, strips[j]);
            n += !counted;
        }
    }
    return n;
}

// Moves the pixels by whole pixels; what is left bare becomes transparent.
void shiftPixels(QImage& img, int dx, int dy)
{
    const int w = img.width(), h = img.height();
    const int bytes = 4; // premultiplied ARGB32
    uchar* bits = img.bits();
    const qsizetype line = img.bytesPerLine();
    const size_t kept = size_t(w - std::abs(dx)) * bytes, bare = size_t(std::abs(dx)) * bytes;
    const auto moveRow = [&](int to, int from) {
        uchar* dst = bits + to * line;
        const uchar* src = bits + from * line;
        std::memmove(dst + std::max(dx, 0) * bytes, src + std::max(-dx, 0) * bytes, kept);
        std::memset(dx > 0 ? dst : dst + kept, 0, bare);
    };
    if (dy > 0) {
        for (int y = h - 1; y >= dy; --y)
            moveRow(y, y - dy);
        for (int y = 0; y < dy; ++y)
            std::memset(bits + y * line, 0, size_t(w) * bytes);
    } else {
        for (int y = 0; y < h + dy; ++y)
            moveRow(y, y - dy);
        for (int y = h + dy; y < h; ++y)
            std::memset(bits + y * line, 0, size_t(w) * bytes);
    }
}

// The counts and the marker list of the last paint, with what they were taken from: like the
// picture, they are taken again only when the drawing or a repaint request says it changed.
// There is one view in the process.
struct Counted {
    bool valid = false;
    quint64 documentChanges = 0, updates = 0;
    QVector<bool> frozen;
    int selected = 0, flatten = 0;
    QList<KEntityHandle> markers;
};

Counted& counted()
{
    static Counted c;
    return c;
}

// Set while the view tells of a fit, zoom or pan of its own: no entity changed, so the counts
// stay (the picture follows the transform anyway). Per thread: a repaint request from another
// thread meanwhile still counts.
thread_local bool transformOnly = false;

void announceTransform(KDrawingView* view)
{
    transformOnly = true;
    emit view->notifyUpdate();
    transformOnly = false;
}

} // namespace

KDrawingView* KDrawingView::ins()
{
    static KDrawingView instance;
    return &instance;
}

QString KDrawingView::paneText(const QString& text) const { return KMessageSink::paneText(text); }

KDrawingView::~KDrawingView() = default;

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
    // Emitted on any thread.
    connect(
        this, &KDrawingView::notifyUpdate, this,
        [this] {
            if (!transformOnly)
                ++m_updates;
        },
        Qt::DirectConnection);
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
    announceTransform(this);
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
    announceTransform(this);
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
    announceTransform(this);
}

bool KDrawingView::SceneKey::operator==(const SceneKey& o) const
{
    return factor == o.factor && offsetX == o.offsetX && offsetY == o.offsetY && width == o.width && height == o.height
        && pixelRatio == o.pixelRatio && dragX == o.dragX && dragY == o.dragY && entityFactor == o.entityFactor
        && startPoints == o.startPoints && order == o.order && jumps == o.jumps && arrows == o.arrows
        && notClosedRect == o.notClosedRect && notClosedRed == o.notClosedRed && dashed == o.dashed
        && renderHints == o.renderHints && documentChanges == o.documentChanges && updates == o.updates
        && colors == o.colors && frozen == o.frozen && visible == o.visible && font == o.font;
}

void KDrawingView::paintScene(QPainter* painter, const QTransform& world, int pixelWidth, int pixelHeight,
                              const std::vector<KIndexEntry>& visible, size_t stride,
                              const std::vector<KIndexEntry>* jumps)
{
    KDrawingDocument* doc = KDrawingDocument::ins();
    const double f = m_factor;
    const bool dragging = std::abs(m_dragX) > 0.001 || std::abs(m_dragY) > 0.001;

    const KEntityEnvironment* env = KEntityEnvironment::ins();
    bool layerShown[KEntityEnvironment::kLayerCount];
    for (int l = 0; l < KEntityEnvironment::kLayerCount; ++l)
        layerShown[l] = env->isLayerVisible(l);
    const auto shown = [&layerShown](const KEntity& e) { return layerShown[e.layer()]; };
    DotBatch dots(painter, world, pixelWidth, pixelHeight);

    if (stride == 0) {
        // The scale the entities draw by, as the base drawing reads it for its one-pixel mark.
        const double drawFactor = env->factor();
        for (const KIndexEntry& entry : visible) {
            const KEntityHandle& e = entry.handle;
            if (!shown(*e))
                continue;
            if (plainEntity(e->type())) {
                if (drawFactor * std::max(e->maxX() - e->minX(), e->maxY() - e->minY()) < 5) {
                    dots.add(QPointF(e->minX(), e->maxY()), e->color());
                    continue;
                }
                dots.flush();
                e->draw(painter);
                continue;
            }
            dots.flush();
            // The parts carry the entity's selection already (the store passes it on).
            for (const KEntityHandle& part : explodeEntity(e))
                part->draw(painter);
        }
        dots.flush();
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
        if (m_orderVisible || jumps)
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
        if (jumps) {
            std::vector<KEntityHandle> order;
            for (const KIndexEntry& entry : *jumps) {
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
        for (size_t i = 0; i < visible.size(); i += stride) {
            const KEntityHandle& e = visible[i].handle;
            if (!shown(*e))
                continue;
            const QPointF corner(e->minX(), e->minY());
            dots.add(corner, e->color());
            if (dragging && e->isSelected()) {
                const KEntityHandle copy = e->clone();
                copy->setFlag(KEntity::Selected, false);
                dots.add(corner + QPointF(m_dragX, m_dragY), copy->color());
            }
        }
        dots.flush();
    }
}

struct KDrawingView::ScenePaint {
    SceneKey key;
    QTransform world;
    QPainter* target; // its hints, font, pen and brush
    double width, height;
    int pixelWidth, pixelHeight;
    double marginPixels; // how far past its box an entity paints marks of a fixed size
    // What meets the view at an offset.
    KIndexBox view(double offsetX, double offsetY) const
    {
        const double f = key.factor;
        return indexBox(-offsetX / f, (offsetY - height) / f, (width - offsetX) / f, offsetY / f);
    }
};

namespace {

void startScenePainter(QPainter& scene, const QPainter* target, const QTransform& world)
{
    scene.setRenderHints(target->renderHints());
    scene.setFont(target->font());
    scene.setPen(target->pen());
    scene.setBrush(target->brush());
    scene.setWorldTransform(world);
}

} // namespace

void KDrawingView::paintWholeScene(const ScenePaint& s)
{
    m_sceneKey = SceneKey();
    m_sceneMovable = false;
    if (m_scene.width() != s.pixelWidth || m_scene.height() != s.pixelHeight)
        m_scene = QImage(s.pixelWidth, s.pixelHeight, QImage::Format_ARGB32_Premultiplied);
    m_scene.setDevicePixelRatio(s.key.pixelRatio);
    m_scene.fill(Qt::transparent);

    // Entities just outside the view whose marks reach into it are drawn too: the picture of
    // a pixel does not depend on where the view's edge is.
    const KIndexBox view = s.view(s.key.offsetX, s.key.offsetY);
    const double reach = s.marginPixels / s.key.factor + std::max(m_overhang, 0.0);
    std::vector<KIndexEntry> drawn = KDrawingDocument::ins()->queryIntersects(grown(view, reach));
    const auto outside = [&view](const KIndexEntry& e) { return !boost::geometry::intersects(e.box, view); };
    const size_t count = drawn.size() - size_t(std::count_if(drawn.begin(), drawn.end(), outside));
    const bool sampled = count > size_t(kMaxDetailed);
    std::vector<KIndexEntry> meeting;
    if (sampled)
        drawn.erase(std::remove_if(drawn.begin(), drawn.end(), outside), drawn.end());
    else if (m_jumplineVisible)
        std::remove_copy_if(drawn.begin(), drawn.end(), std::back_inserter(meeting), outside);
    const bool dragging = std::abs(m_dragX) > 0.001 || std::abs(m_dragY) > 0.001;

    const size_t stride = sampled ? drawn.size() / size_t(kMaxDetailed) : 0;
    m_scenePoints.clear();
    for (size_t i = 0; stride > 0 && i < drawn.size(); i += stride)
        m_scenePoints.push_back(drawn[i]);

    QPainter scene(&m_scene);
    startScenePainter(scene, s.target, s.world);
    paintScene(&scene, s.world, int(std::ceil(s.width)), int(std::ceil(s.height)), drawn, stride,
               m_jumplineVisible && !sampled ? &meeting : nullptr);
    m_sceneKey = s.key;
    // A drag copy is drawn away from its entity, jump lines join entities far apart.
    m_sceneMovable = !dragging && (sampled || (!m_jumplineVisible && m_overhang >= 0));
    m_sceneSampled = sampled;
    m_sceneCount = count;
}

bool KDrawingView::panScene(const ScenePaint& s)
{
    if (!m_sceneMovable || m_scene.isNull() || (!m_sceneSampled && m_overhang < 0))
        return false;
    SceneKey same = s.key;
    same.offsetX = m_sceneKey.offsetX;
    same.offsetY = m_sceneKey.offsetY;
    if (!(same == m_sceneKey))
        return false;
    // Whole device pixels only: after a fraction every pixel is painted differently.
    const double r = s.key.pixelRatio;
    const double fx = (s.key.offsetX - m_sceneKey.offsetX) * r, fy = (s.key.offsetY - m_sceneKey.offsetY) * r;
    if (!(std::abs(fx) < s.pixelWidth) || !(std::abs(fy) < s.pixelHeight))
        return false;
    const int dx = int(std::lround(fx)), dy = int(std::lround(fy));
    if (std::abs(fx - dx) > 1e-6 || std::abs(fy - dy) > 1e-6)
        return false;
    // A view that would meet too many entities to draw them in detail is painted sampled; the
    // sample is taken over all entities of the view, and stays only while they do.
    KDrawingDocument* doc = KDrawingDocument::ins();
    const KIndexBox before = s.view(m_sceneKey.offsetX, m_sceneKey.offsetY);
    const KIndexBox after = s.view(s.key.offsetX, s.key.offsetY);
    const size_t coming = newcomers(*doc, after, before), going = newcomers(*doc, before, after);
    const size_t count = m_sceneCount + coming - going;
    if (m_sceneSampled ? coming + going > 0 : count > size_t(kMaxDetailed))
        return false;

    shiftPixels(m_scene, dx, dy);
    // The strips left bare (device pixels), without a common corner.
    std::vector<QRect> bare;
    if (dx != 0)
        bare.push_back(QRect(dx > 0 ? 0 : s.pixelWidth + dx, 0, std::abs(dx), s.pixelHeight));
    if (dy != 0)
        bare.push_back(
            QRect(std::max(dx, 0), dy > 0 ? 0 : s.pixelHeight + dy, s.pixelWidth - std::abs(dx), std::abs(dy)));
    // A sampled entity's point is its corner, rounded to a pixel.
    const double reach = m_sceneSampled ? 1 / s.key.factor : s.marginPixels / s.key.factor + m_overhang;
    const QTransform toWorld = s.world.inverted();
    QPainter scene(&m_scene);
    startScenePainter(scene, s.target, s.world);
    for (const QRect& strip : bare) {
        const QRectF logical(strip.x() / r, strip.y() / r, strip.width() / r, strip.height() / r);
        const QRectF w = toWorld.mapRect(logical);
        const KIndexBox box = indexBox(w.left() - reach, w.top() - reach, w.right() + reach, w.bottom() + reach);
        std::vector<KIndexEntry> drawn;
        if (m_sceneSampled)
            std::copy_if(m_scenePoints.begin(), m_scenePoints.end(), std::back_inserter(drawn),
                         [&box](const KIndexEntry& e) { return boost::geometry::intersects(e.box, box); });
        else
            drawn = doc->queryIntersects(box);
        scene.resetTransform();
        scene.setClipRect(logical);
        scene.setWorldTransform(s.world);
        paintScene(&scene, s.world, int(std::ceil(s.width)), int(std::ceil(s.height)), drawn, m_sceneSampled ? 1 : 0,
                   nullptr);
    }
    m_sceneKey = s.key;
    m_sceneCount = count;
    return true;
}

void KDrawingView::paint(QPainter* painter)
{
    if (!painter)
        return;
    KDrawingDocument* doc = KDrawingDocument::ins();
    const quint64 documentChanges = doc->changes(), updates = m_updates.load();
    const QVector<bool> frozen = KEntityEnvironment::ins()->layerFrozen();
    Counted& c = counted();
    if (!c.valid || c.documentChanges != documentChanges || c.updates != updates || c.frozen != frozen) {
        c.valid = false;
        c.selected = doc->selectedCount();
        c.flatten = doc->flattenCount();
        c.markers = doc->markerEntities();
        c.documentChanges = documentChanges;
        c.updates = updates;
        c.frozen = frozen;
        c.valid = true;
    }
    setEntitiesCount(doc->count());
    setSelectedCount(c.selected);
    setFlattenCount(c.flatten);

    const double f = m_factor;
    const double w = width(), h = height();
    painter->save();
    const QTransform world(f, 0, 0, -f, m_offset.x(), m_offset.y());

    // The entities change far less often than frames are shown (a window uncovered, the
    // overlays and the editing view repainted): their picture is kept until what it shows
    // changes.
    const KEntityEnvironment* ee = KEntityEnvironment::ins();
    SceneKey key;
    key.factor = f;
    key.offsetX = m_offset.x();
    key.offsetY = m_offset.y();
    key.width = w;
    key.height = h;
    key.pixelRatio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
    key.dragX = m_dragX;
    key.dragY = m_dragY;
    key.entityFactor = ee->factor();
    key.startPoints = m_startPointVisible;
    key.order = m_orderVisible;
    key.jumps = m_jumplineVisible;
    key.arrows = ee->arrowVisible();
    key.notClosedRect = ee->notClosedRectVisible();
    key.notClosedRed = ee->notClosedRedVisible();
    key.dashed = ee->selectEntityDashShow();
    key.renderHints = int(painter->renderHints());
    key.documentChanges = documentChanges;
    key.updates = updates;
    key.colors = ee->layerColor();
    key.frozen = frozen;
    key.visible = ee->layerVisible();
    key.font = painter->font().key();
    const int pw = int(std::ceil(w * key.pixelRatio)), ph = int(std::ceil(h * key.pixelRatio));
    if (pw > 0 && ph > 0 && std::isfinite(f) && f > 0) {
        if (m_scene.isNull() || !(key == m_sceneKey)) {
            if (m_overhangChanges != documentChanges || m_overhangUpdates != updates) {
                m_overhang = -1;
                double most = 0;
                for (const KEntityHandle& e : doc->entities()) {
                    const double o = overhangOf(e, 0);
                    if (o < 0) {
                        most = o;
                        break;
                    }
                    most = std::max(most, o);
                }
                m_overhang = most;
                m_overhangChanges = documentChanges;
                m_overhangUpdates = updates;
            }
            double margin = kMarkPixels;
            if (m_orderVisible) {
                // The numbers stand 5 px right of the start point, their top at its height.
                const QFontMetricsF fm(painter->font());
                const QString widest(QString::number(doc->count()).size(), QLatin1Char('0'));
                margin = std::max({margin, 5 + 1.5 * fm.horizontalAdvance(widest) + 8, fm.height() + 8});
            }
            const ScenePaint sp{key, world, painter, w, h, pw, ph, margin};
            if (!panScene(sp))
                paintWholeScene(sp);
        }
        painter->resetTransform();
        painter->drawImage(QPointF(0, 0), m_scene);
    }
    painter->setWorldTransform(world);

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
    for (const KEntityHandle& m : c.markers) {
        const QPointF c((m->minX() + m->maxX()) / 2, (m->minY() + m->maxY()) / 2);
        painter->drawStaticText(world.map(c), QStaticText(QString::number(++n)));
    }
    painter->restore();
}
