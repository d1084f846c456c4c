/*
 * Turns the entities of a marking job into galvo output by two parallel routes: command text, or
 * direct calls on the KMarkScan batcher. A job is first filtered by layer, exploded into simple
 * entities, checked against the cutting range and then placed; entityToCnc or entityToScan picks a
 * converter by type. Both routes share the spline flattening, the ellipse polygon and the
 * rectangle outline, so changing one of those helpers alters both outputs. The line, arc and
 * polyline converters write no start point, so the galvo has to stand there beforehand. Settings
 * are read from singletons during the conversion.
 */
#include "marking/kmarkconversions.h"

#include "entity/entityexplosion.h"
#include "entity/kentityimage.h"
#include "entity/kentitypolyline.h"
#include "entity/kentityspline.h"
#include "geometry/geometryfunctions.h"
#include "marking/klaserlines.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkscan.h"
#include "marking/kvarpolydelay.h"
#include "motion/galvocommand.h"
#include "motion/programcommand.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QPainterPath>

#include <cmath>

namespace {

const QLatin1Char kEnd('|');

// Commands gathered into chunks: a chunk is closed once it is longer than the limit.
class Chunks {
public:
    // The reserve leaves room for the command that carries the text past the limit: at 1395
    // characters another 30 still go in whole, and the chunk closes at 1426 with its separator.
    // Commands are never split between chunks.
    explicit Chunks(int limit = 1400) : m_limit(limit) { m_text.reserve(1460); }
    void add(const QString& command)
    {
        m_text += command;
        m_text += kEnd;
        if (m_text.size() > m_limit) {
            m_out << m_text;
            m_text.clear();
            m_text.reserve(1460);
        }
    }
    void add(const QStringList& commands)
    {
        for (const QString& c : commands)
            add(c);
    }
    // The rest becomes the last chunk. Without a single add the list is empty, which bitmapToCnc
    // uses to recognise a picture with nothing to mark.
    QStringList finish()
    {
        if (!m_text.isEmpty())
            m_out << m_text;
        m_text.clear();
        return m_out;
    }

private:
    int m_limit;
    QString m_text;
    QStringList m_out;
};

double tolerance()
{
    const double t = KMarkParameter::ins()->fLargeFaceAcceleration3();
    // flattenCubic divides by this value, so a setting of zero or less is replaced.
    return t > 0 ? t : 0.01;
}

// One stroke of a spline: its points from the first; every stroke after the first starts
// with a move the laser makes off.
using Strokes = QVector<QVector<QPointF>>;

// Appends the curve without p0, which the stroke already ends with. At k = n the parameter is
// exactly 1, so the last point is p3 itself and the next segment joins without a gap.
void flattenCubic(const QPointF& p0, const QPointF& p1, const QPointF& p2, const QPointF& p3, double tol,
                  QVector<QPointF>& out)
{
    // The chord polygon of n even steps stays within |B''|max / (8 n²) of the curve.
    const QPointF d1 = p0 - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
    const double m = 6 * std::max(std::hypot(d1.x(), d1.y()), std::hypot(d2.x(), d2.y()));
    // The bound solved for n. Control points (0,0), (0,10), (10,10), (10,0) give m = 84.85; with
    // tol 0.01 that is sqrt(84.85 / 0.08) = 32.6, so 33 steps.
    int n = int(std::ceil(std::sqrt(m / (8 * tol))));
    // A cubic with evenly spaced control points on a line has m = 0 and would get no step, losing
    // its end point; the upper bound of 65536 limits the memory a tiny tolerance can demand.
    n = std::max(1, std::min(n, 1 << 16));
    for (int k = 1; k <= n; ++k) {
        const double t = double(k) / n, u = 1 - t;
        out << u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    }
}

// A path move opens a new stroke, while lines and curves extend the last one. Other entity types
// give no strokes, so both spline converters then write nothing.
Strokes splineStrokes(const KEntityHandle& ent)
{
    Strokes strokes;
    if (ent->type() != KEntity::SPLINE)
        return strokes;
    const QPainterPath& path = static_cast<const KEntitySpline*>(ent.data())->path();
    const double tol = tolerance();
    // Where the previous element ended. A curve element carries no start point of its own, so this
    // serves as its p0.
    QPointF current;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement: strokes.append({QPointF(e.x, e.y)}); break;
        case QPainterPath::LineToElement:
            if (strokes.isEmpty())
                strokes.append({current});
            strokes.last() << QPointF(e.x, e.y);
            break;
        case QPainterPath::CurveToElement:
            // QPainterPath stores a cubic as three elements: this one holds the first control
            // point, the next two hold the second control point and the end. The index skips those
            // two, and the continue keeps current at the curve's end instead of its control point.
            if (i + 2 < path.elementCount()) {
                if (strokes.isEmpty())
                    strokes.append({current});
                const QPainterPath::Element c2 = path.elementAt(i + 1), to = path.elementAt(i + 2);
                flattenCubic(current, QPointF(e.x, e.y), QPointF(c2.x, c2.y), QPointF(to.x, to.y), tol, strokes.last());
                i += 2;
                current = QPointF(to.x, to.y);
                continue;
            }
            break;
        default: break;
        }
        current = QPointF(e.x, e.y);
    }
    return strokes;
}

struct LayerValues {
    double markSpeed = 0;
    double laserOnDelay = 0;
    double laserOffDelay = 0;
    double freq = 0;
};

// Read once per entity, so one conversion uses the same speed and delays from start to end.
LayerValues layerValues(int layer)
{
    const KMarkParameter* p = KMarkParameter::ins();
    return {p->markSpeed().value(layer), p->laserOnDelay().value(layer), p->laserOffDelay().value(layer),
            p->freq().value(layer)};
}

} // namespace

// ---- preparation ----

bool prepareMarkEntities(QList<KEntityHandle>& entities, const KMarkRun& run)
{
    const QList<bool> used = KMarkParameter::ins()->useLayerIndex();
    QList<KEntityHandle> flat;
    for (const KEntityHandle& e : entities) {
        // A layer number beyond the list counts as disabled. The test comes before the explosion,
        // so the parts of a compound entity are kept or dropped together with it.
        if (!e || !e->isLayerVisible() || !used.value(e->layer(), false))
            continue;
        flat << explodeEntity(e);
    }
    if (flat.isEmpty()) {
        qInfo().noquote() << QStringLiteral("没有加工对象");
        return false;
    }
    const QRectF box = entitiesBoundingRect(flat);
    const KDeviceConfig* d = KDeviceConfig::ins();
    // The two ends of each range may be configured in either order; sorting them keeps the
    // comparison valid for both.
    const double left = std::min(d->cutRangeLeft(), d->cutRangeRight());
    const double right = std::max(d->cutRangeLeft(), d->cutRangeRight());
    const double bottom = std::min(d->cutRangeTop(), d->cutRangeBottom());
    const double top = std::max(d->cutRangeTop(), d->cutRangeBottom());
    // Touching the border is inside; a box of no width or height counts like any other.
    // Entity boxes reach 1e-10 past their geometry, hence the margin.
    const double eps = 1e-6;
    // QRectF calls its smaller y edge top, while y grows upwards here, so box.top() is held
    // against the lower limit and box.bottom() against the upper one.
    const bool inside = box.left() >= left - eps && box.right() <= right + eps && box.top() >= bottom - eps
        && box.bottom() <= top + eps;
    if (!inside) {
        qInfo().noquote() << QStringLiteral("超出切割范围");
        emit KMarkAction::ins()->showMessageSignal(
            QCoreApplication::translate("KMarkAction", "超出切割范围,不允许加工!"));
        emit KMarkAction::ins()->closeQML();
        return false;
    }
    // The caller's list is replaced only after both checks have passed, which is what leaves it
    // unchanged on a false return.
    entities = transformByMarkSetting(flat, run);
    return true;
}

// The order matters: scaling about the entity's own centre, mirroring and rotating about the
// origin, then the offset. Moving the offset ahead of the rotation would swing it round the origin
// too.
QList<KEntityHandle> transformByMarkSetting(const QList<KEntityHandle>& entities, const KMarkRun& run)
{
    const KMarkSetting* s = KMarkSetting::ins();
    const int t = s->trsfIndex();
    double ox = s->xOffset(), oy = s->yOffset(), sx = 1, sy = 1;
    if (run.redLight()) {
        sx = s->redLightSizeScaleX();
        sy = s->redLightSizeScaleY();
        ox += s->redLightPosOffsetX();
        oy += s->redLightPosOffsetY();
    }
    // Indexes 0 to 3 are quarter turns; from 4 on, x is mirrored first and the turn is (t - 1) %
    // 4. So 4 gives a mirror and 270 degrees, 5 a mirror alone, 6 a mirror and 90 degrees. The
    // free rotation angle is added on top.
    const double m = t >= 4 ? -1 : 1;
    const int q = t < 4 ? t : (t - 1) % 4;
    const double rotation = q * 90 + s->rotateAngle();
    const QPointF origin(0, 0);
    QList<KEntityHandle> out;
    out.reserve(entities.size());
    for (const KEntityHandle& e : entities) {
        if (!e)
            continue;
        // Each step makes a new entity; steps that change nothing are left out.
        KEntityHandle r = e;
        if (sx != 1 || sy != 1)
            r = r->scaled(r->boundingRect().center(), sx, sy);
        if (m != 1)
            r = r->scaled(origin, m, 1);
        if (rotation != 0)
            r = r->rotated(origin, rotation);
        if (ox != 0 || oy != 0)
            r = r->translated(ox, oy);
        // An entity that went through no step is cloned, so the result does not share it with the
        // input list.
        out << (r == e ? e->clone() : r);
    }
    return out;
}

// ---- command text ----

QStringList entityToCnc(const KEntityHandle& ent, const KMarkRun& run)
{
    if (!ent)
        return {};
    // The run goes to splines and images because they write speed changes or laser switching
    // inside their own text; the other types are travel alone.
    switch (ent->type()) {
    case KEntity::LINE: return lineToCnc(ent);
    case KEntity::POLYLINE: qDebug() << "KEntity::POLYLINE:"; return polylineToCnc(ent);
    case KEntity::SPLINE:
        qInfo().noquote() << QStringLiteral("跑道");
        qDebug() << "KEntity::SPLINE:";
        return splineToCnc(ent, run);
    case KEntity::ARC: return arcToCnc(ent);
    case KEntity::CIRCLE: return circleToCnc(ent);
    case KEntity::ELLIPSE: return ellipseToCnc(ent);
    case KEntity::IMAGE: return bitmapToCnc(ent, run);
    case KEntity::RECTANGLE: qInfo().noquote() << QStringLiteral("矩形..."); return rectangleToCnc(ent);
    default: return {};
    }
}

// One move to the end point, held in parameters 2 and 3.
QStringList lineToCnc(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 4)
        return {};
    return {GalvoCommand::move(d.at(2), d.at(3)) + kEnd};
}

// The centre is passed relative to the start point: an arc starting at (10, 0) about (0, 0) gets
// the offsets -10 and 0. The end point stays absolute.
QStringList arcToCnc(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 2)
        return {};
    const QPointF s = ent->startPoint(), e = ent->endPoint();
    return {GalvoCommand::arc(ent->isClockwise(), e.x(), e.y(), d.at(0) - s.x(), d.at(1) - s.y()) + kEnd};
}

// A full circle is an arc whose end equals its start.
QStringList circleToCnc(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 2)
        return {};
    const QPointF s = ent->startPoint();
    return {GalvoCommand::arc(ent->isClockwise(), s.x(), s.y(), d.at(0) - s.x(), d.at(1) - s.y()) + kEnd};
}

QStringList ellipseToCnc(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 7)
        return {};
    Chunks chunks;
    // ellipseToScan passes the same last argument; keep the two equal, or text and batcher would
    // mark different polygons.
    for (const QPointF& p : ellipseToPolygon(d[0], d[1], d[2], d[3], d[4], d[5], d[6], 0.05))
        chunks.add(GalvoCommand::move(p.x(), p.y()));
    return chunks.finish();
}

QStringList polylineToCnc(const KEntityHandle& ent)
{
    if (ent->type() != KEntity::POLYLINE)
        return {};
    const QList<KPolylineVertex> v = static_cast<const KEntityPolyline*>(ent.data())->vertices();
    Chunks chunks;
    for (int i = 1; i < v.size(); ++i) {
        const KPolylineVertex& a = v.at(i - 1);
        const KPolylineVertex& b = v.at(i);
        // A vertex's bulge belongs to the segment that leaves it, so the last vertex's bulge is
        // not used. Zero means a straight segment and must not reach bulgeToArc.
        if (a.bulge == 0) {
            chunks.add(GalvoCommand::move(b.x, b.y));
            continue;
        }
        const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
        // A falling angle from start to end means clockwise. This relies on bulgeToArc giving
        // angles that are not wrapped into one turn.
        chunks.add(GalvoCommand::arc(arc.endAngle < arc.startAngle, b.x, b.y, arc.cx - a.x, arc.cy - a.y));
    }
    return chunks.finish();
}

namespace {
// Gives a null handle when the rectangle has fewer than eight parameters; both callers test for
// it.
KEntityHandle rectangleOutline(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 8)
        return {};
    return rectangleToPolyline(d[0], d[1], d[2], d[3], d[4], int(d[5]), d[6] != 0, d[7]);
}
} // namespace

QStringList rectangleToCnc(const KEntityHandle& ent)
{
    const KEntityHandle outline = rectangleOutline(ent);
    return outline ? polylineToCnc(outline) : QStringList();
}

QStringList splineToCnc(const KEntityHandle& ent, const KMarkRun& run)
{
    const Strokes strokes = splineStrokes(ent);
    const LayerValues layer = layerValues(ent->layer());
    // A dry run still changes speed between strokes but gets no laser commands; red light gets
    // neither.
    const bool laserLines = !run.redLight() && !run.nullCut;
    const double jump = KUserSetting::ins()->jumpSpeed();
    Chunks chunks;
    for (int s = 0; s < strokes.size(); ++s) {
        const QVector<QPointF>& stroke = strokes.at(s);
        for (int i = 0; i < stroke.size(); ++i) {
            const QPointF& p = stroke.at(i);
            // The first stroke's start is an ordinary move, so laser switching ahead of the spline
            // is left to the caller. For later strokes the order counts: laser off, jump speed,
            // move, mark speed, laser on. Switching on before the move would mark the gap.
            if (s > 0 && i == 0) {
                // A move inside the spline is made with the laser off.
                if (laserLines)
                    chunks.add(GalvoCommand::laserOff(KLaserLines::roundDelay(layer.laserOffDelay)));
                if (!run.redLight())
                    chunks.add(GalvoCommand::speed(jump));
                chunks.add(GalvoCommand::move(p.x(), p.y()));
                if (!run.redLight())
                    chunks.add(GalvoCommand::speed(layer.markSpeed));
                if (laserLines)
                    chunks.add(GalvoCommand::laserOn(KLaserLines::roundDelay(layer.laserOnDelay)));
                continue;
            }
            chunks.add(GalvoCommand::move(p.x(), p.y()));
        }
    }
    return chunks.finish();
}

QStringList bitmapToCnc(const KEntityHandle& ent, const KMarkRun& run)
{
    if (!ent || ent->type() != KEntity::IMAGE)
        return {};
    const auto* image = static_cast<const KEntityImage*>(ent.data());
    const int layerIndex = ent->layer();
    const LayerValues layer = layerValues(layerIndex);
    // The pulse period below divides by the frequency; written this way, the test rejects NaN as
    // well.
    if (!(layer.freq > 0)) {
        qWarning().noquote() << QStringLiteral("图层%1激光频率无效: %2").arg(layerIndex).arg(layer.freq);
        return {};
    }
    const QVariantMap object = image->object();
    double horiRes = 72, vertRes = 72;
    if (object.value(QStringLiteral("fixed"), false).toBool()) {
        horiRes = object.value(QStringLiteral("horiRes"), 72).toDouble();
        vertRes = object.value(QStringLiteral("vertRes"), 72).toDouble();
    }
    const double w = ent->maxX() - ent->minX(), h = ent->maxY() - ent->minY();
    // Size in mm to pixels, rounded to the nearest: 50.8 mm at 72 per inch gives 144 columns. The
    // result stays a double until it has passed the limit, so a huge size cannot overflow int.
    const double colsD = std::trunc(w / 25.4 * horiRes + 0.5), rowsD = std::trunc(h / 25.4 * vertRes + 0.5);
    if (!(colsD >= 1 && rowsD >= 1) || colsD * rowsD > double(KEntityImage::kMaxPixels)) {
        qInfo().noquote() << QStringLiteral("图片没有可加工的像素");
        return {};
    }
    const int columns = int(colsD), rows = int(rowsD);
    const QImage source = image->processedImage();
    if (source.isNull()) {
        qInfo().noquote() << QStringLiteral("图片没有可加工的像素");
        return {};
    }
    const QImage picture = source.scaled(columns, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_ARGB32);
    const double sx = ent->minX(), sy = ent->minY(), top = sy + h;
    // One column marks at the left edge, one row at the top.
    const double stepX = columns > 1 ? w / (columns - 1) : 0;
    const double stepY = rows > 1 ? h / (rows - 1) : 0;
    const double jump = KUserSetting::ins()->jumpSpeed();
    // The gate's two times add up to one period. At a frequency of 20000 the period is 50, x1 is
    // 0.000225 and the remainder 49.999775.
    const double period = 1000000 / layer.freq;
    const double x1 = period * 0.00045 / 100;
    // The first laser-on takes its travel distance from this corner at the lowest x and y, as no
    // pixel has been marked yet.
    QPointF last(sx, sy);
    bool on = false;
    bool pulse = false;
    Chunks chunks(1360);
    for (int i = 0; i < rows; ++i) {
        const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(i));
        const double y = top - i * stepY;
        for (int j = 0; j < columns; ++j) {
            // Odd rows run backwards, so the beam goes on from the side where the row above ended:
            // with 144 columns, row 1 starts at column 143.
            const int p = i % 2 == 0 ? j : columns - 1 - j;
            const QRgb px = row[p];
            const double g = 0.3 * qRed(px) + 0.59 * qGreen(px) + 0.11 * qBlue(px);
            // Black and fully transparent pixels are left unmarked. They write no move of their
            // own; the laser goes off once and the next marked pixel's move crosses the whole gap
            // at jump speed.
            if (g < 0.1 || g > 255 || qAlpha(px) == 0) {
                if (on) {
                    chunks.add(KLaserLines::off(pulse, layer.laserOffDelay));
                    chunks.add(GalvoCommand::speed(jump));
                    on = false;
                }
                continue;
            }
            const double x = p * stepX + sx;
            // The move comes before the laser is switched on, so the way to the first pixel of a
            // run is not marked.
            chunks.add(GalvoCommand::move(x, y));
            if (!on) {
                const double d = std::hypot(x - last.x(), y - last.y());
                // Settling time grows with the distance travelled: 200 at none, 1100 at 5 mm, 2000
                // from 10 mm on. The next line rounds up to a multiple of ten, so 3.33 mm gives
                // 799 and then 800.
                int delay = d > 10 ? 2000 : int(d / 10 * 1800 + 0.5) + 200;
                delay = (delay + 9) / 10 * 10;
                chunks.add(GalvoCommand::dwellFine(delay));
                chunks.add(GalvoCommand::rasterTiming(0.000045));
                chunks.add(ProgramCommand::gate(1, x1, period - x1));
                chunks.add(KLaserLines::on(pulse, layer.laserOnDelay, run.nullCut));
                chunks.add(GalvoCommand::speed(layer.markSpeed));
                on = true;
            }
            // Brighter pixels get a higher level, with the fraction cut off: red 200, green 100,
            // blue 50 gives 124.5 and level 124.
            chunks.add(GalvoCommand::powerLevel(int(g)));
            last = QPointF(x, y);
        }
        // A run does not continue into the next row; its first marked pixel switches the laser on
        // again after its own dwell.
        if (on) {
            chunks.add(KLaserLines::off(pulse, layer.laserOffDelay));
            on = false;
        }
    }
    QStringList out = chunks.finish();
    if (out.isEmpty())
        return out;
    // The raster has written its own gate, timing and power values, so the layer's set-up follows
    // it. It is joined to the last chunk, which may therefore exceed the chunk limit; a raster
    // with no marked pixel gets no set-up.
    QStringList closing;
    if (KLaserLines::layerLaser(layerIndex, closing)) {
        QString tail;
        for (const QString& c : closing)
            tail += c + kEnd;
        out.last() += tail;
    }
    return out;
}

// ---- batcher moves ----

bool entityToScan(const KEntityHandle& ent)
{
    // Null handles, images and unlisted types write nothing and count as success, so false is kept
    // for a batcher that stopped.
    if (!ent)
        return true;
    switch (ent->type()) {
    case KEntity::LINE: return lineToScan(ent);
    case KEntity::POLYLINE: return polylineToScan(ent);
    case KEntity::SPLINE: return splineToScan(ent);
    case KEntity::ARC: return arcToScan(ent);
    case KEntity::CIRCLE: return circleToScan(ent);
    case KEntity::ELLIPSE: return ellipseToScan(ent);
    case KEntity::RECTANGLE: {
        const KEntityHandle outline = rectangleOutline(ent);
        if (!outline)
            return true;
        // polylineToScan looks up corner delays by the entity's layer, so the outline has to carry
        // the rectangle's. The text route does not read it.
        outline->setLayer(ent->layer());
        return polylineToScan(outline);
    }
    default: return true;
    }
}

bool lineToScan(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 4)
        return true;
    return KMarkScan::ins()->addPoint(d.at(2), d.at(3));
}

bool arcToScan(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 2)
        return true;
    const QPointF s = ent->startPoint(), e = ent->endPoint();
    return KMarkScan::ins()->addArc(ent->isClockwise(), d.at(0) - s.x(), d.at(1) - s.y(), e.x(), e.y());
}

bool circleToScan(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 2)
        return true;
    const QPointF s = ent->startPoint();
    return KMarkScan::ins()->addArc(ent->isClockwise(), d.at(0) - s.x(), d.at(1) - s.y(), s.x(), s.y());
}

bool ellipseToScan(const KEntityHandle& ent)
{
    const QList<double> d = ent->params();
    if (d.size() < 7)
        return true;
    KMarkScan* scan = KMarkScan::ins();
    for (const QPointF& p : ellipseToPolygon(d[0], d[1], d[2], d[3], d[4], d[5], d[6], 0.05)) {
        scan->addPoint(p.x(), p.y());
        // Asked after each point, so a stop ends a long polygon early instead of after its last
        // point.
        if (scan->interrupted())
            return false;
    }
    return true;
}

bool splineToScan(const KEntityHandle& ent)
{
    KMarkScan* scan = KMarkScan::ins();
    const Strokes strokes = splineStrokes(ent);
    for (int s = 0; s < strokes.size(); ++s) {
        const QVector<QPointF>& stroke = strokes.at(s);
        for (int i = 0; i < stroke.size(); ++i) {
            const QPointF& p = stroke.at(i);
            // Only strokes after the first begin with a jump. The laser-on has to follow the jump,
            // and red light goes without it.
            if (s > 0 && i == 0) {
                scan->addJump(p.x(), p.y());
                if (!scan->run().redLight())
                    scan->addLaserOn();
            } else {
                scan->addPoint(p.x(), p.y());
            }
            if (scan->interrupted())
                return false;
        }
    }
    return true;
}

// Works through the angle between the two segments at the vertex: directions 0 and 90 degrees give
// 270, hence a turn of 90; equal directions give 180, hence 0; a reversal gives 0, hence 180.
double vertexTurn(double incoming, double outgoing)
{
    double a = std::fmod((outgoing + M_PI - incoming) * 180 / M_PI, 360.0);
    if (a < 0)
        a += 360;
    // A tiny negative remainder plus 360 can round to exactly 360, which is folded back to 0.
    if (a >= 360)
        a -= 360;
    return a <= 180 ? 180 - a : a - 180;
}

namespace {
// Direction of travel at the start (atStart) or end of the segment a → b.
double travel(const KPolylineVertex& a, const KPolylineVertex& b, bool atStart)
{
    if (a.bulge == 0)
        return std::atan2(b.y - a.y, b.x - a.x);
    const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
    const double angle = atStart ? arc.startAngle : arc.endAngle;
    // The direction along an arc is its radius angle turned a quarter, forwards for a positive
    // bulge and backwards for a negative one. An anticlockwise arc starting at angle 0 sets out at
    // 90 degrees.
    return angle + (a.bulge > 0 ? M_PI / 2 : -M_PI / 2);
}
} // namespace

bool polylineToScan(const KEntityHandle& ent)
{
    if (ent->type() != KEntity::POLYLINE)
        return true;
    KMarkScan* scan = KMarkScan::ins();
    KVarPolyDelay* corner = KVarPolyDelay::ins();
    const bool corners = !scan->run().redLight();
    const int layer = ent->layer();
    const QList<KPolylineVertex> v = static_cast<const KEntityPolyline*>(ent.data())->vertices();
    const int n = v.size();
    for (int i = 1; i < n; ++i) {
        const KPolylineVertex& a = v.at(i - 1);
        const KPolylineVertex& b = v.at(i);
        if (a.bulge == 0) {
            scan->addPoint(b.x, b.y);
        } else {
            const KArcParams arc = bulgeToArc(a.x, a.y, b.x, b.y, a.bulge);
            scan->addArc(arc.endAngle < arc.startAngle, arc.cx - a.x, arc.cy - a.y, b.x, b.y);
        }
        // Written after the segment that arrives at the vertex and before the one that leaves it.
        // The first and last vertices have no second segment to turn into, so four vertices get
        // two corner delays; red light gets none.
        if (corners && i <= n - 2)
            corner->emitCornerDelay(layer, vertexTurn(travel(a, b, false), travel(b, v.at(i + 1), true)));
        if (scan->interrupted())
            return false;
    }
    return true;
}
