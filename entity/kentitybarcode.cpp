/*
 * Turns a symbol's painter path into one spline per subpath and lays hatch fills over those
 * splines. The path is the master: copies and transforms go through copyFrom, which maps the path
 * and builds a new barcode from it instead of transforming the splines. Fills are a cache guarded
 * by the PathDirty flag: setHatchParam raises it, rebuildHatch refills and lowers it. Drawing goes
 * through toEntities, which refreshes the cache first and then decides whether outlines, fills or
 * both are handed out.
 */
#include "entity/kentitybarcode.h"

#include "entity/kentityhatch.h"
#include "entity/kentityspline.h"
#include "entity/khatchgenerator.h"

#include <QTransform>

#include <limits>

KEntityBarcode::KEntityBarcode(const QPainterPath& symbolPath) : m_path(symbolPath)
{
    QPainterPath working;
    const int n = m_path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = m_path.elementAt(i);
        if (e.type == QPainterPath::MoveToElement) {
            working.moveTo(e.x, e.y);
        } else if (e.type == QPainterPath::LineToElement) {
            working.lineTo(e.x, e.y);
        } else if (e.type == QPainterPath::CurveToElement && i + 2 < n) {
            // Qt stores a cubic as three elements: the first control point, the second and the end
            // point. Skipping two makes the test below look at the element after the curve. For a
            // move and one cubic (n = 4), i goes from 1 to 3, and 3 + 1 >= 4 ends the subpath.
            const QPainterPath::Element c2 = m_path.elementAt(i + 1);
            const QPainterPath::Element end = m_path.elementAt(i + 2);
            working.cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
            i += 2;
        }
        // A subpath ends where the next element is a move or the path stops. Two squares of one
        // move and four lines each are cut at i = 4 and i = 9, giving two splines.
        if ((i + 1 >= n || m_path.elementAt(i + 1).type == QPainterPath::MoveToElement) && working.elementCount() > 0) {
            KEntityHandle s(new KEntitySpline(working));
            s->setFlag(Selected, false);
            m_outlines << s;
            working = QPainterPath();
        }
    }
    setShapeFlags(false, false);
    const QRectF box = entitiesBoundingRect(m_outlines);
    setBox(box.left(), box.top(), box.right(), box.bottom());
    // The number of sets is fixed here; setHatchParam replaces entries but adds none.
    for (int i = 0; i < KEntityHatch::kSetCount; ++i)
        m_params.append(KHatchParam());
}

void KEntityBarcode::setCodeInfo(const QPair<QString, QString>& info)
{
    m_codeStr = info.first;
    m_codeFormat = info.second;
}

bool KEntityBarcode::setHatchParam(int index, const KHatchParam& set)
{
    if (index < 0 || index >= m_params.size())
        return false;
    m_params[index] = set;
    setFlag(PathDirty, true);
    return true;
}

void KEntityBarcode::rebuildHatch()
{
    if (!isPathDirty())
        return;
    // Cleared before the enable test, so switching off the last set leaves no stale fills.
    m_fills.clear();
    bool any = false;
    for (const KHatchParam& p : m_params)
        any = any || p.enable;
    // The internal hatch's fills, without its contours; nothing to nest when nothing is filled.
    if (!m_outlines.isEmpty() && any) {
        QList<QList<KEntityHandle>> islands;
        bool nested = false;
        generateHatchFills(m_outlines, m_params, m_fills, islands, nested);
    }
    setFlag(PathDirty, false);
}

QList<KEntityHandle> KEntityBarcode::toEntities()
{
    if (m_outlines.isEmpty())
        return {};
    rebuildHatch();
    // Without fills the outlines are returned even when hatchEnableContour is false, so the symbol
    // does not vanish.
    if (m_fills.isEmpty())
        return m_outlines;
    if (!hatchEnableContour)
        return m_fills.entities();
    return hatchContourFirst ? m_outlines + m_fills.entities() : m_fills.entities() + m_outlines;
}

KEntityHandle KEntityBarcode::copyFrom(const QPainterPath& path) const
{
    auto* b = new KEntityBarcode(path);
    KEntityHandle h(b);
    copyAttributesTo(h);
    // The outlines of the copy are freshly built, and setLayer passes the layer down to them.
    b->setLayer(layer());
    // These calls also mark the copy dirty, so rebuildHatch below does generate its fills.
    for (int i = 0; i < m_params.size(); ++i)
        b->setHatchParam(i, m_params[i]);
    b->hatchEnableContour = hatchEnableContour;
    b->hatchContourFirst = hatchContourFirst;
    // Edits and pastes work on clones: the code text goes along with every copy.
    b->m_codeStr = m_codeStr;
    b->m_codeFormat = m_codeFormat;
    b->rebuildHatch();
    return h;
}

KEntityHandle KEntityBarcode::mapped(const QTransform& t, const QPointF& pivot) const
{
    // The shift brings the pivot back to where it was. Scaling by 2 about (10, 0) maps the pivot
    // to (20, 0), so the shift is (-10, 0) and the point (12, 0) ends at (14, 0).
    const QPointF shift = pivot - t.map(pivot);
    return copyFrom((t * QTransform::fromTranslate(shift.x(), shift.y())).map(m_path));
}

KEntityHandle KEntityBarcode::translated(double dx, double dy) const { return copyFrom(m_path.translated(dx, dy)); }

KEntityHandle KEntityBarcode::clone() const { return copyFrom(m_path); }

KEntityHandle KEntityBarcode::reversed() const { return copyFrom(m_path.toReversed()); }

KEntityHandle KEntityBarcode::scaled(const QPointF& pivot, double sx, double sy) const
{
    return mapped(QTransform::fromScale(sx, sy), pivot);
}

KEntityHandle KEntityBarcode::rotated(const QPointF& pivot, double angle) const
{
    QTransform t;
    t.rotate(angle);
    return mapped(t, pivot);
}

KEntityHandle KEntityBarcode::sheared(const QPointF& pivot, double sh, double sv) const
{
    QTransform t;
    t.shear(sh, sv);
    return mapped(t, pivot);
}

QPointF KEntityBarcode::nearestPoint(const QPointF&) const
{
    // Means no point: KEntityHatch::nearestPoint compares with this same value and skips it.
    const double big = std::numeric_limits<double>::max();
    return QPointF(big, big);
}

void KEntityBarcode::draw(QPainter* painter)
{
    for (const KEntityHandle& e : toEntities())
        e->draw(painter);
}

void KEntityBarcode::setLayer(int layer)
{
    KEntity::setLayer(layer);
    for (const KEntityHandle& o : m_outlines)
        o->setLayer(layer);
}

QPointF KEntityBarcode::startPoint() { return m_outlines.isEmpty() ? QPointF(0, 0) : m_outlines.first()->startPoint(); }

QPointF KEntityBarcode::endPoint() { return m_outlines.isEmpty() ? QPointF(0, 0) : m_outlines.last()->endPoint(); }
