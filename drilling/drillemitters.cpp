// The hole emitters of the drilling worker: polylines, spirals, hatch spirals and the
// counterbore variants, with the per-head placement and Z values the bodies look up.
#include "base/ovclock.h"
#include "drilling/drillmachine.h"
#include "drilling/drilloneentthread.h"
#include "entity/entityexplosion.h"
#include "entity/kentityhatch.h"
#include "entity/kentitypolyline.h"
#include "geometry/geometryfunctions.h"
#include "motion/galvocommand.h"
#include "motion/programcommand.h"
#include "motion/usercardcontrolmanager.h"

#include <QDebug>

#include <cmath>

namespace {

// Layer angles are held in degrees, while the spiral line is given radians.
constexpr double kDegree = 0.017453292519943295;
// Diameters closer than this count as equal, so a bounding box of 2.00005 still matches a diameter
// of 2 instead of being rejected as a misfit.
constexpr double kSame = 0.0001;
const char* const kTooWide = "倒角直径过大，无法倒角加工!!!";

// Guards divisors and speeds: NaN fails the comparison and infinity fails isfinite, so neither
// reaches a scale factor or a card command.
bool positive(double v) { return v > 0 && std::isfinite(v); }

// Scales about (0, 0), not about the shape's own centre, so a shape that is not centred there also
// moves: at factor 0.5 a centre at x = 10 lands at 5.
KEntityHandle scaledAboutOrigin(const KEntityHandle& e, double s) { return e->scaled(QPointF(0, 0), s, s); }

} // namespace

// Null counts as 0. A hatch recurses into its bounds, so its fill lines add nothing. The result
// feeds the countersink length and the Z speed in drillCountersink.
double DrillOneEntThread::pathLength(const KEntityHandle& entity)
{
    if (!entity)
        return 0.0;
    // A hatch is measured along its boundaries.
    if (const auto* h = dynamic_cast<const KEntityHatch*>(entity.data())) {
        double sum = 0;
        for (const KEntityHandle& b : h->bounds())
            sum += pathLength(b);
        return sum;
    }
    return entity->cutPath(KEntity::kPathTolerance).length();
}

// Queues a move to the first vertex, then one command per segment. Returns 0 when done and also
// when there is nothing to draw (not a polyline, or no vertices); -1 means a stop or failure was
// seen after a segment. Lines queued before that stay queued.
int DrillOneEntThread::emitPolyline(const KEntityHandle& polyline, int layer, int head)
{
    const auto* p = dynamic_cast<const KEntityPolyline*>(polyline.data());
    if (!p || p->vertexCount() == 0)
        return 0;
    const QList<KPolylineVertex> v = p->vertices();
    const int n = v.size();
    queueGalvoLine(head, ProgramCommand::move(v[0].x, v[0].y));
    const int pd = m_job->stored(layer, head - 1).polyDelay;
    for (int i = 1; i < n; ++i) {
        const KPolylineVertex& prev = v[i - 1];
        const KPolylineVertex& cur = v[i];
        // A tiny first or last segment (under 0.01 in both axes) goes out as a plain move, with
        // neither arc nor delay. With n = 5 this applies to i = 1 and i = 4; equally short
        // segments in between are handled normally.
        if (std::fabs(cur.x - prev.x) < 0.01 && std::fabs(cur.y - prev.y) < 0.01 && (i == 1 || i == n - 1)) {
            queueGalvoLine(head, ProgramCommand::move(cur.x, cur.y));
            continue;
        }
        if (prev.bulge != 0) {
            // The bulge stored on a vertex shapes the segment that leaves it, and its sign picks
            // the arc's direction. The centre is passed as an offset from the start point: start
            // (10, 0) with centre (0, 0) gives (-10, 0).
            const KArcParams a = bulgeToArc(prev.x, prev.y, cur.x, cur.y, prev.bulge);
            queueGalvoLine(head, ProgramCommand::arc(prev.bulge < 0, cur.x, cur.y, a.cx - prev.x, a.cy - prev.y));
        } else {
            queueGalvoLine(head, ProgramCommand::move(cur.x, cur.y));
            // The polyline delay follows straight segments only; arcs get none.
            if (pd != 0)
                queueGalvoLine(head, GalvoCommand::dwellFine(pd));
        }
        if (m_stop || m_failed)
            return -1;
    }
    return 0;
}

void DrillOneEntThread::emitSpiral(int head, double startRadius, double pitch, double endRadius, double cx, double cy,
                                   double startAngle, int direction)
{
    queueGalvoLine(head, GalvoCommand::spiral(startRadius, pitch, endRadius, cx, cy, startAngle, direction));
}

// Treats the hatch as a circle: the centre and outer radius come from its bounding box, and only
// the first parameter set counts. Without a hatch or a parameter set nothing is queued.
void DrillOneEntThread::emitHatchSpiral(const KEntityHandle& hatch, int head, int pass)
{
    const auto* h = dynamic_cast<const KEntityHatch*>(hatch.data());
    if (!h)
        return;
    const QList<KHatchParam> sets = h->hatchParams();
    if (sets.isEmpty())
        return;
    const QRectF box = hatch->boundingRect();
    const double cx = box.center().x();
    const double cy = box.center().y();
    const double ro = box.width() / 2;
    const KHatchParam& p = sets[0];
    const double d = p.distance;
    // The inner radius follows from loops times pitch: width 2, 5 loops and distance 0.1 give ro =
    // 1 and ri = 0.5.
    const double ri = ro - p.spiralLoopCount * d;
    const int layer = hatch->layer();
    // The start angle turns with each pass: start 30, step 15 and pass 2 give 60 degrees, about
    // 1.047 rad. The chamfer code passes 0, so it gets the layer's start angle alone.
    const double a = (pass * m_job->stepAngle.value(layer) + m_job->stratAngle.value(layer)) * kDegree;
    // 0 winds inward, 1 outward, 2 in and back out, 3 out and back in. Another value queues
    // nothing.
    switch (p.hatchDir) {
    case 0: emitSpiral(head, ro, d, ri, cx, cy, a, 1); break;
    case 1: emitSpiral(head, ri, d, ro, cx, cy, a, 1); break;
    case 2:
        emitSpiral(head, ro, d, ri, cx, cy, a, 1);
        emitSpiral(head, ri, d, ro, cx, cy, a, 1);
        break;
    case 3:
        emitSpiral(head, ri, d, ro, cx, cy, a, 1);
        emitSpiral(head, ro, d, ri, cx, cy, a, 1);
        break;
    default: break;
    }
}

// Picks the spiral's size from the depth of this pass: first the chamfer zone down to Hc, then the
// hole zone down to Hc + Hh + Ht, below that nothing. It scales a clone, so the caller's hatch
// keeps its size for the next pass. With the chamfer off, the hatch is drawn as it is and
// countersinkLength stays unchanged.
void DrillOneEntThread::emitChamferSpiral(const KEntityHandle& hatch, double& countersinkLength, bool chamferOn,
                                          int head, int pass)
{
    if (!chamferOn) {
        emitHatchSpiral(hatch, head, 0);
        return;
    }
    const GalvoDrillParam& r = m_job->stored(hatch->layer(), head - 1);
    const double w = hatch->boundingRect().width();
    const double st = r.ZFeedStep;
    // Depth already removed before this pass, which counts from 0: pass 3 with a step of 0.1
    // starts at 0.3.
    const double z = pass * st;
    const double Dc = r.ChamferDiameter;
    const double Hc = r.ChamferHeight;
    const double Hh = r.HoleHeight;
    const double Ht = r.chamferHeightTop;
    const double Dh = r.HoleDiameter;
    KEntityHandle e = hatch->clone();
    if (Hc > z) {
        if (std::fabs(Dc - w) < kSame) {
            emitHatchSpiral(e, head, 0);
        } else if (w - Dc > 0) {
            if (!positive(w) || !positive(Hc)) {
                qInfo("%s", kTooWide);
                return;
            }
            // Sized for the bottom of the layer (z + st), so the layer that ends at Hc has exactly
            // the diameter Dc. With w = 4, Dc = 2, Hc = 1, z = 0.4 and st = 0.1 the factor is
            // 0.75, a width of 3.
            e = scaledAboutOrigin(e, 1 - (w - Dc) / w * (z + st) / Hc);
            emitHatchSpiral(e, head, 0);
        } else {
            qInfo("%s", kTooWide);
        }
        countersinkLength += pathLength(e);
    } else if (z < Hc + Hh + Ht) {
        // Equal hole and chamfer diameters mean a straight wall: the factor reduces to Dh / w at
        // every depth, and the reduced spiral is queued twice. A hatch no wider than Dh is drawn
        // once at its own size.
        if (std::fabs(Dh - Dc) < kSame) {
            if (w - Dh > 0) {
                e = scaledAboutOrigin(e, 1 - (w - Dh) / w);
                emitHatchSpiral(e, head, 0);
                emitHatchSpiral(e, head, 0);
            } else {
                emitHatchSpiral(e, head, 0);
            }
        } else if (w - Dh > 0) {
            if (!positive(Hh)) {
                qInfo("%s", kTooWide);
                return;
            }
            // The same bottom-of-layer rule over Hh: with w = 4, Dh = 2, Hh = 1 and st = 0.1, the
            // layer starting at Hc gets factor 0.95 and the one ending at Hc + Hh gets 0.5, which
            // is Dh.
            e = scaledAboutOrigin(e, 1 - (w - Dh) / w * (z - Hc + st) / Hh);
            emitHatchSpiral(e, head, 0);
        } else {
            qInfo("%s", kTooWide);
        }
        countersinkLength += pathLength(e);
    }
}

// Replaces ring with its scaled clone for this pass and returns true. On false, ring and
// countersinkLength are untouched and the pass has no contour: either the depth is used up, or the
// diameters do not fit and a message was logged.
bool DrillOneEntThread::chamferContour(KEntityHandle& ring, double w, double& countersinkLength, int head, int pass)
{
    const GalvoDrillParam& r = m_job->stored(ring->layer(), head - 1);
    const double z = pass * r.ZFeedStep;
    const double Dc = r.ChamferDiameter;
    const double Hc = r.ChamferHeight;
    const double Hh = r.HoleHeight;
    const double Ht = r.chamferHeightTop;
    const double Dh = r.HoleDiameter;
    KEntityHandle e = ring->clone();
    if (Hc > z) {
        if (std::fabs(Dc - w) >= kSame) {
            if (w - Dc <= 0 || !positive(w) || !positive(Hc)) {
                qInfo("%s", kTooWide);
                return false;
            }
            // Uses the depth at the top of the layer, so pass 0 keeps the full width. With w = 4,
            // Dc = 2, Hc = 1 and z = 0.5 the factor is 0.75, a width of 3.
            e = scaledAboutOrigin(e, 1 - (w - Dc) / w * z / Hc);
        }
    } else if (z >= Hc + Hh + Ht) {
        return false;
    } else if (std::fabs(Dh - Dc) < kSame) {
        if (w - Dh > 0)
            e = scaledAboutOrigin(e, 1 - (w - Dh) / w);
    } else {
        if (w - Dh <= 0 || !positive(w) || !positive(Hh + Hc)) {
            qInfo("%s", kTooWide);
            return false;
        }
        e = scaledAboutOrigin(e, 1 - (w - Dh) / w * (z - Hc) / (Hh + Hc));
    }
    // The contour counts its path twice, where emitChamferSpiral adds it once.
    countersinkLength += 2 * pathLength(e);
    ring = e;
    return true;
}

// Platform (1-2) and head (1-4) count from 1, the job's tables from 0. Numbers out of range give a
// default StationOffset instead of an index outside the tables.
DrillOneEntThread::StationOffset DrillOneEntThread::stationOffset(int platform, int head) const
{
    if ((platform != 1 && platform != 2) || head < 1 || head > 4)
        return StationOffset();
    const int p = platform - 1;
    const int h = head - 1;
    return StationOffset{m_job->stationX[p][h], m_job->stationY[p][h], m_job->stationAngle[p][h]};
}

void DrillOneEntThread::applyStationPlacement(double angle, double x, double y, KEntityHandle& entity, int platform,
                                              int head) const
{
    const StationOffset s = stationOffset(platform, head);
    // Rotation comes before translation, otherwise the offset itself would swing round the origin.
    // The point (1, 0) turned a quarter counterclockwise and moved by (10, 0) lands at (10, 1);
    // the other order gives (0, 11).
    entity = entity->rotated(QPointF(0, 0), s.angle + angle)->translated(s.x + x, s.y + y);
}

// Returns the head's card channel and, when h is not null, the head's number on that card, which
// the galvo commands need in place of the job-wide number.
MccHandle DrillOneEntThread::channelForHead(int head, int* h)
{
    if (h)
        *h = onCardHead(head);
    return channelOf(head);
}

double DrillOneEntThread::zStartPosition(int platform, int head) const
{
    if (head < 1 || head > 4)
        return 0;
    // One flat table for both platforms: entries 0-3 are platform 1, 4-7 the other. Platform 2
    // with head 3 reads entry 6.
    return m_job->zOrigin[(platform == 1 ? 0 : 4) + head - 1];
}

// The platform is ignored; the speed depends on the head's Z axis alone. Cards count from 0 and
// axes from 1, hence axis - 1.
double DrillOneEntThread::zWorkSpeed(int, int head)
{
    int card = 0;
    int axis = 1;
    UserCardControlManager* t = UserCardControlManager::ins();
    t->getCardAxis(card, axis, AxisZ, head - 1);
    return t->cardAxisWorkSpeed().value(card).value(axis - 1);
}

void DrillOneEntThread::moveZToStart(int platform, int head)
{
    int card = 0;
    int axis = 1;
    UserCardControlManager::ins()->getCardAxis(card, axis, AxisZ, head - 1);
    // The speed is set before the move that uses it. The machine calls take cards counted from 1,
    // hence card + 1.
    DrillMachine::ins()->setAxisSpeed(axis, zWorkSpeed(platform, head), card + 1);
    DrillMachine::ins()->zMoveTo(head, zStartPosition(platform, head), false, false, nullptr);
}

// Drills the case where the feed goes deeper than the countersink: Z sinks through H in one
// continuous move while the galvo repeats the fill, instead of stepping layer by layer. It returns
// early when the feed stays within H or a parameter is unusable.
void DrillOneEntThread::drillCountersink(const KEntityHandle& entity, int head, const std::atomic<bool>* stop)
{
    int h = 1;
    const MccHandle c = channelForHead(head, &h);
    if (c)
        c->sendCommand(GalvoCommand::halt(h));
    const GalvoDrillParam& r = m_job->stored(entity->layer(), head - 1);
    const double st = r.ZFeedStep;
    const double H = r.HoleHeight + r.ChamferHeight + r.chamferHeightTop;
    const double w = entity->boundingRect().width();
    // 30 feeds of 0.1 reach 3.0 and pass an H of 2.5, so the work goes on; 25 or fewer would
    // return here.
    if (r.ZFeedCount * st <= H) {
        qInfo("正常三层沉孔");
        return;
    }
    qInfo("半沉孔情况");
    // These three are divisors below: w in the scale, st in K, markSpeed in the Z speed.
    if (!positive(w) || !positive(st) || !positive(r.markSpeed)) {
        qWarning().noquote() << QStringLiteral("沉孔参数无效 %1 %2 %3").arg(w).arg(st).arg(r.markSpeed);
        return;
    }
    // The factor reduces to chamferDiameterTop / w: 3 / 4 = 0.75.
    KEntityHandle e = scaledAboutOrigin(entity, 1 - (w - r.chamferDiameterTop) / w);
    qInfo().noquote() << QStringLiteral("开始长度: %1").arg(pathLength(e));
    if (auto* hatch = dynamic_cast<KEntityHatch*>(e.data())) {
        const QList<KHatchParam> sets = hatch->hatchParams();
        for (int i = 0; i < sets.size(); ++i) {
            KHatchParam p = sets[i];
            p.type = KHatchParam::Bow;
            p.angle *= M_PI / 180;
            // Enough insets to reach the centre: w = 4 and distance 0.1 give 20. A distance that
            // is not positive gives 0 instead of a division by zero.
            p.insetCount = positive(p.distance) ? int((w / 2) / p.distance) : 0;
            p.spiralLoopCount = m_job->nCyLineCount;
            p.hatchDir = m_job->hatchDir;
            hatch->setHatchParam(i, p);
        }
    }
    const double length = pathLength(e);
    qInfo().noquote() << QStringLiteral("填充满 缩小后长度: %1").arg(length);
    const double z0 = r.ZStartPos;
    const double K = H / st + 1;
    qInfo().noquote() << QStringLiteral("打碎次数: %1 扫描成粉的起始高度: %2").arg(K).arg(z0);
    DrillMachine* m = DrillMachine::ins();
    m->setAxisSpeed(3, 1, 1);
    m->zMoveTo(head, z0, false, true, nullptr);
    const double v = r.markSpeed;
    // Matches the Z travel to the marking time. H = 2.5 and st = 0.5 give K = 6; with length 100
    // and v = 600, two runs per repeat take 100 * 6 * 2 / 600 = 2, so vz = 1.25. An empty path
    // gives 0.
    const double vz = positive(length) ? H / (length * K * 2 / v) : 0;
    // The hatch's marking entities as polylines, one group per entity.
    QList<QList<KEntityHandle>> groups;
    for (const KEntityHandle& part : explodeEntity(e)) {
        QList<KPolylineVertex> vs;
        // The points carry bulge 0, so emitPolyline sends curves as short straight segments.
        for (const QPointF& q : part->toPoints(KEntity::kPathTolerance))
            vs << KPolylineVertex{q.x(), q.y(), 0};
        if (!vs.isEmpty()) {
            KEntityHandle poly(new KEntityPolyline(vs));
            poly->setLayer(entity->layer());
            groups << QList<KEntityHandle>{poly};
        }
    }
    if (!groups.isEmpty())
        jumpToStartDrill(groups[0][0]->startPoint(), entity, head);
    const QString speed = GalvoCommand::speedWhole(int(v));
    qDebug() << "strCmd:" << speed;
    queueGalvoLine(head, speed);
    queueGalvoLine(head, GalvoCommand::dwell(100));
    const double zEnd = z0 - H;
    const int repeats = int(std::ceil(K));
    bool started = false;
    // Starts the card's program and the Z descent together, because vz assumes both begin at once.
    // The started flag keeps this to one call.
    const auto startRun = [&] {
        if (c)
            c->sendCommand(GalvoCommand::run(h));
        qInfo().noquote() << QStringLiteral("开始移动Z %1 轴到结束位置...").arg(head);
        m->setAxisSpeed(3, vz, 1);
        m->zMoveTo(head, zEnd, false, false, nullptr);
        started = true;
    };
    for (const QList<KEntityHandle>& g : groups) {
        for (int rep = 0; rep < repeats; ++rep) {
            for (const KEntityHandle& p : g)
                if (emitPolyline(p, entity->layer(), head) < 0)
                    break;
            // The second run of the repeat, which the 2 in vz accounts for. It reverses the order
            // of the group, not the direction of a polyline.
            for (int i = g.size() - 1; i >= 0; --i)
                if (emitPolyline(g[i], entity->layer(), head) < 0)
                    break;
            // A long fill starts while its remaining lines are still being queued; a shorter one
            // starts after the flush below.
            if (!started && m_drillCounter > 8000) {
                qInfo().noquote() << QStringLiteral("填充开始出光: %1 指令条数").arg(m_drillCounter);
                startRun();
            }
        }
    }
    if (!m_job->dryRun)
        queueGalvoLine(head, GalvoCommand::laserOff(h, 100));
    flushGalvoPacket(head);
    if (!started)
        startRun();
    // Waits for the head's buffer to run empty, with no time limit of its own: a stop or a lost
    // link also ends it. A null stop is allowed.
    while (c && c->isGalvoBufferBusy(h) && !(stop && stop->load())) {
        // A failed query reads as busy: a lost card would hold the head here.
        if (c->linkLost()) {
            setFailed(QStringLiteral("板卡连接丢失"));
            break;
        }
        ov::sleepMs(10);
    }
    qDebug() << "saomiao ceng:" << e->boundingRect().width();
}

double DrillOneEntThread::turnAngle(const QPointF& a, const QPointF& b, const QPointF& c)
{
    const QPointF u = b - a;
    const QPointF v = c - b;
    const double lu = std::hypot(u.x(), u.y());
    const double lv = std::hypot(v.x(), v.y());
    if (lu == 0 || lv == 0)
        return 0;
    // Rounding can push the cosine of parallel segments just above 1, where acos would return NaN.
    return std::acos(std::min(1.0, (u.x() * v.x() + u.y() * v.y()) / (lu * lv)));
}

// Waits for X, then Y, and gives up at the first axis that cannot be resolved or whose wait does
// not return 0.
bool DrillOneEntThread::platformInPlace()
{
    UserCardControlManager* t = UserCardControlManager::ins();
    int card = 0;
    int axis = 1;
    if (!t->roleAxis(AxisX, 0, &card, &axis, "平台到位") || DrillMachine::ins()->waitAxisDone(card + 1, axis) != 0)
        return false;
    if (!t->roleAxis(AxisY, 0, &card, &axis, "平台到位"))
        return false;
    return DrillMachine::ins()->waitAxisDone(card + 1, axis) == 0;
}
