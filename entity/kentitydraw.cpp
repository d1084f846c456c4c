// The base drawing of an entity: its decorated cutting path as the machine cuts it,
// with the uncompensated outline of a compensated entity beside it.

#include "entity/cutpathconversions.h"
#include "entity/kentity.h"
#include "entity/kentityenvironment.h"
#include "geometry/geometryfunctions.h"
#include "geometry/processkeys.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace ov::process;

namespace {

QPen makePen(const QColor& color, Qt::PenStyle style)
{
    // Width 0 and the cosmetic flag keep the line one pixel wide at any zoom.
    QPen p(color, 0, style, Qt::SquareCap, Qt::BevelJoin);
    p.setCosmetic(true);
    return p;
}

struct Pens {
    QPen grayLoop = makePen(Qt::gray, Qt::SolidLine);
    QPen whiteSolid = makePen(Qt::white, Qt::SolidLine);
    QPen grayDashed = makePen(Qt::gray, Qt::DashLine);
    QPen red = makePen(Qt::red, Qt::SolidLine);
};

const Pens& pens()
{
    // Built once on first use. The pens keep their addresses, which DrawPass::use relies on when
    // it compares pointers.
    static const Pens p;
    return p;
}

void outlineRect(QPainter* painter, const QRectF& r)
{
    // The first corner is repeated because drawPolyline does not close the figure.
    const QPointF pts[5] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    painter->drawPolyline(pts, 5);
}

} // namespace

// State carried from segment to segment during one draw call: half of a pending ring loop, the
// screen lengths gathered so far and the pen last set.
struct KEntity::DrawPass {
    QPainter* painter = nullptr;
    QPen entityPen;
    double factor = 1;
    bool arrows = false;
    QList<QPointF> loop;
    double drawAcc = 0;
    double arrowAcc = 0;
    // Held by address, so a pen given to use() must outlive the pass; entityPen lives in the pass
    // itself and the others are static.
    const QPen* current = nullptr;
    // Pen changes cost more than the tiny segments they paint: set only on change.
    void use(const QPen& pen)
    {
        if (current != &pen) {
            painter->setPen(pen);
            current = &pen;
        }
    }
};

void KEntity::draw(QPainter* painter)
{
    if (!painter)
        return;
    const KEntityEnvironment* env = KEntityEnvironment::ins();
    const double factor = env->factor();
    const QColor colour = color();
    // Under 5 pixels across, the entity is painted as one point. With a factor of 0.5, a box of 8
    // by 4 units measures 4 pixels and takes this way.
    if (factor * std::max(maxX() - minX(), maxY() - minY()) < 5) {
        painter->setPen(makePen(colour, Qt::SolidLine));
        painter->drawPoint(QPointF(minX(), maxY()));
        return;
    }
    DrawPass pass;
    pass.painter = painter;
    pass.factor = factor;
    pass.arrows = env->arrowVisible();
    const bool dashed = isSelected() && env->selectEntityDashShow();
    pass.entityPen = makePen(colour, dashed ? Qt::DashLine : Qt::SolidLine);

    // The uncompensated outline goes first, so the cut path painted afterwards lies on top of it.
    if (m_process.contains(kCompensation)) {
        switch (type()) {
        case POLYLINE:
        case ARC:
        case CIRCLE:
            for (const KCutSegment& s : cutPath(kPathTolerance).segments) {
                KCutSegment plain = s;
                // Without flags the copy passes through drawSegment as an ordinary segment in the
                // entity's own pen.
                plain.setFlags(0);
                drawSegment(pass, plain);
            }
            break;
        case LINE:
        case SPLINE:
        case ELLIPSE:
        case RECTANGLE: {
            // The tolerance is one pixel in drawing units: a factor of 4 gives 0.25.
            const std::vector<QPointF> pts = toPoints(factor > 0 ? 1.0 / factor : 1.0);
            for (size_t i = 1; i < pts.size(); ++i)
                drawSegment(pass, KCutSegment::line(pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y()));
            break;
        }
        default: break;
        }
    }
    const KCutPath& path = cachedCutPath();
    for (const KCutSegment& s : path.segments)
        drawSegment(pass, s);
    // outlineRect sets no pen, so the rectangle takes whichever one the painter holds by now.
    if (!isClosed() && env->notClosedRectVisible())
        outlineRect(painter, cutPathBoundingRect(path));
}

void KEntity::drawSegment(DrawPass& pass, const KCutSegment& s) const
{
    QPainter* painter = pass.painter;
    const double screen = s.length() * pass.factor;
    if (s.isRingLoop()) {
        // A ring loop arrives as two segments. The first is stored and paints nothing; the second
        // supplies the corner, and the stored points become the control points of a teardrop that
        // leaves the corner and returns to it.
        if (pass.loop.isEmpty()) {
            pass.loop = {s.startPoint(), s.endPoint()};
            return;
        }
        const QPointF c = s.startPoint();
        QPainterPath tear(c);
        tear.cubicTo(pass.loop[0], pass.loop[1], c);
        pass.loop.clear();
        pass.use(s.isLaserOff() ? pens().grayLoop : pens().whiteSolid);
        painter->drawPath(tear);
        return;
    }
    if (s.isLead()) {
        // Returns before the length is added, so a skipped lead does not affect the accumulators.
        if (screen < 3)
            return;
        pass.use(s.isLaserOff() ? pens().grayDashed : pens().whiteSolid);
        if (s.isInvalidLead()) {
            pass.use(pens().red);
            const KEntityHandle e = segmentToEntity(s);
            if (e)
                outlineRect(painter, e->boundingRect());
        }
    } else {
        if (s.isLaserOff())
            return;
        pass.use(s.isCompensated() ? pens().whiteSolid : pass.entityPen);
    }

    // Tiny segments are thinned by adding up their screen lengths. Three of 0.3 pixels reach 0.9
    // and give one point; two of 0.7 reach 1.4, and the second is drawn as a line. The sum then
    // starts again from 0.
    pass.drawAcc += screen;
    if (pass.drawAcc > 1.2) {
        pass.drawAcc = 0;
        if (s.isArc()) {
            const double tol = pass.factor > 0 ? 1.0 / pass.factor : 1.0;
            painter->drawPolyline(
                arcToPolygon(s.cx(), s.cy(), s.radius(), s.startAngle(), s.startAngle() + s.sweep(), tol));
        } else {
            painter->drawLine(QLineF(s.startPoint(), s.endPoint()));
        }
    } else if (pass.drawAcc > 0.8) {
        pass.drawAcc = 0;
        painter->drawPoint(s.startPoint());
    }

    if (pass.arrows && !s.isCompensated()) {
        pass.arrowAcc += screen;
        // Arrows are spaced by screen length, not by segment: with segments of 30 pixels the third
        // reaches 90 and gets one, and the surplus of 10 is dropped.
        if (pass.arrowAcc > 80) {
            pass.arrowAcc = 0;
            const QPointF e = s.endPoint();
            double theta;
            // The heading at an arc's end is its tangent, a quarter turn from the end angle
            // towards the sweep. A sweep from 0 to 90 degrees ends heading to 180 degrees.
            if (s.isArc())
                theta = s.startAngle() + s.sweep() + (s.sweep() > 0 ? M_PI_2 : -M_PI_2);
            else
                theta = std::atan2(s.v[3] - s.v[1], s.v[2] - s.v[0]);
            // Two arms of 10 pixels run back from the end point, 30 degrees either side of the
            // heading; dividing by the factor keeps their size constant on screen.
            const double len = 10.0 / pass.factor;
            const double w = M_PI / 6;
            painter->drawLine(QLineF(e, e - len * QPointF(std::cos(theta - w), std::sin(theta - w))));
            painter->drawLine(QLineF(e, e - len * QPointF(std::cos(theta + w), std::sin(theta + w))));
        }
    }
}
