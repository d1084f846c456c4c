// The checks without cutting: the red light traces the job until stopped, the simulation
// plays the cutter positions once.
#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/entityexplosion.h"
#include "geometry/geometryfunctions.h"
#include "marking/kmarkconversions.h"
#include "marking/kmarkprocess.h"
#include "motion/galvocommand.h"
#include "motion/kmotionmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"

#include <QDebug>

#include <cmath>

namespace {

KMotionManager* motion() { return KMotionManager::ins(); }

// The text length is tested after a chunk has been added, so this is the point at which a packet
// is closed and not a hard cap: a packet can exceed it by up to the last chunk.
constexpr int kPacketText = 1460;
constexpr int kFitSettleMs = 50;
// Distance between two simulated positions. Each step costs one kPollMs pause, so the step sets
// the visible speed: jumps play three times as fast as cuts (6.0 against 2.0).
constexpr double kJumpStep = 6.0;
constexpr double kCutStep = 2.0;

// The card's counts per unit are whole numbers: the red light scales by what is cut off.
class CountScale {
public:
    // The factors are read once, so a changed setting takes effect with the next CountScale.
    // Entries 1 and 2 serve x and y; a missing entry reads as 0, which factor() turns into 1.
    CountScale()
    {
        const QList<double> c = KDeviceConfig::ins()->countPerUnit();
        m_x = factor(c.value(1));
        m_y = factor(c.value(2));
    }
    QString move(const QPointF& p) const { return GalvoCommand::move(p.x() * m_x, p.y() * m_y) + QLatin1Char('|'); }

private:
    // With 1000.5 counts the whole part is 1000 and the factor 1.0005, so a coordinate of 100 is
    // sent as 100.05. Values below 1, zero and negatives included, give 1.0, which also rules out
    // a division by zero.
    static double factor(double c)
    {
        const double whole = std::floor(c);
        return whole >= 1 ? c / whole : 1.0;
    }
    double m_x = 1, m_y = 1;
};

} // namespace

// Flattens the job in cutting order, dropping null handles so callers can dereference every listed
// source entity. The layer test looks at the entity before it is exploded, not at its parts.
// redLight() leaves layer 0 out, as the marking run does; simulate() keeps it.
QList<KEntityHandle> KMarkProcess::previewJob(bool skipLayerZero) const
{
    const QList<KEntityHandle> list = KUserSetting::ins()->onlyCutSelected()
        ? KDrawingDocument::ins()->selectedOrderedEntities()
        : KDrawingDocument::ins()->orderedEntities();
    QList<KEntityHandle> flat;
    for (const KEntityHandle& e : list) {
        if (!e || (skipLayerZero && e->layer() == 0))
            continue;
        flat << explodeEntity(e);
    }
    return flat;
}

void KMarkProcess::redLight()
{
    qInfo().noquote() << QStringLiteral("红光");
    QList<KEntityHandle> job = previewJob(true);
    if (!insideCutRange(job)) {
        qInfo().noquote() << QStringLiteral("超出切割范围");
        return;
    }
    KMarkRun run;
    run.markMode = QStringLiteral("redLight");
    run.nullCut = m_dryRun;
    job = transformByMarkSetting(job, run);
    const CountScale scale;
    // The speed command is put in the text once, before either loop. The text is cleared after
    // each packet, so the speed travels in the first packet and the later ones hold moves.
    QString text = GalvoCommand::speed(KMarkSetting::ins()->redLightSpeed()) + QLatin1Char('|');
    auto belowLimit = [] { return motion()->getBufferCount() < kBufferLimit; };

    if (KMarkSetting::ins()->redLightShowContour()) {
        while (!stopped()) {
            // A whole pass is built before its first packet is sent, so a stop noticed while
            // building leaves with nothing of that pass sent.
            QStringList packets;
            for (const KEntityHandle& e : job) {
                if (e->type() == KEntity::IMAGE) {
                    // An image is traced by its frame only.
                    const QRectF b = e->boundingRect();
                    for (const QPointF& p : {b.topRight(), b.bottomRight(), b.bottomLeft(), b.topLeft()})
                        text += scale.move(p);
                } else {
                    text += scale.move(e->startPoint());
                    for (const QString& chunk : entityToCnc(e, run)) {
                        text += chunk;
                        if (text.size() > kPacketText) {
                            packets << GalvoCommand::packet(text);
                            text.clear();
                        }
                    }
                }
                if (stopped())
                    return;
            }
            // Flushing the remainder lets the next pass begin with empty text.
            if (!text.isEmpty()) {
                packets << GalvoCommand::packet(text);
                text.clear();
            }
            if (packets.isEmpty()) {
                // Nothing to trace: the loop still has to see the stop.
                ov::sleepMs(kPollMs);
                continue;
            }
            for (const QString& p : packets) {
                motion()->sendLine(p);
                // Sending waits here while the buffer count is at kBufferLimit or above. An
                // outcome other than Arrived ends the red light.
                if (pollUntil(belowLimit, "red light buffer") != Outcome::Arrived)
                    return;
            }
        }
        return;
    }
    while (!stopped()) {
        const QRectF b = entitiesBoundingRect(job);
        // The first corner is repeated as the fifth point to close the frame.
        for (const QPointF& p : {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft(), b.topLeft()})
            text += scale.move(p);
        motion()->sendLine(GalvoCommand::packet(text));
        text.clear();
        if (pollUntil(belowLimit, "red light buffer") != Outcome::Arrived)
            return;
    }
}

void KMarkProcess::simulate()
{
    qInfo().noquote() << QStringLiteral("模拟");
    const QList<KEntityHandle> job = previewJob(false);
    if (job.isEmpty()) {
        qInfo().noquote() << QStringLiteral("没有图形，无法模拟");
        return;
    }
    KDrawingView::ins()->fitRect(entitiesBoundingRect(job));
    ov::sleepMs(kFitSettleMs);
    KMotionManager* m = motion();
    // The first point, the points every `step` along the line with a pause each, the last.
    auto play = [&](const QPolygonF& line, double step) {
        // An empty line counts as played, so an entity without segments does not end the
        // simulation.
        if (line.isEmpty())
            return true;
        // The tiny x offset makes this position differ from the one that ended the previous call,
        // which can be the same point.
        emit m->notifyCutterPosition(line.first() + QPointF(0.000001, 0));
        // Both distances count from the start of the line, so the spacing carries on around
        // corners. With step 2 and pieces of 3 and 4, positions fall at 2, 4 and 6, the last two
        // at t = 0.25 and 0.75 of the second piece, and the end point follows at 7.
        double next = step, walked = 0;
        for (int i = 1; i < line.size(); ++i) {
            const QPointF a = line.at(i - 1), b = line.at(i);
            const double len = std::hypot(b.x() - a.x(), b.y() - a.y());
            while (len > 0 && next < walked + len) {
                const double t = (next - walked) / len;
                emit m->notifyCutterPosition(a + (b - a) * t);
                if (stopped())
                    return false;
                ov::sleepMs(kPollMs);
                next += step;
            }
            walked += len;
        }
        emit m->notifyCutterPosition(line.last());
        return true;
    };
    // The lower bound keeps the arc tolerance positive when the setting is zero or negative.
    const double tol = std::max(KUserSetting::ins()->splineToPolylineTol(), 0.001);
    QPointF at = job.first()->startPoint();
    for (const KEntityHandle& e : job) {
        if (!play(QPolygonF(QVector<QPointF>{at, e->startPoint()}), kJumpStep))
            break;
        at = e->endPoint();
        // Neighbouring segments repeat their shared point; play() passes over such zero-length
        // pieces without a step.
        QPolygonF cut;
        const KCutPath path = e->processedCutPath();
        for (const KCutSegment& s : path.segments) {
            // The end angle is start plus sweep, so the sign of the sweep gives the direction: 90
            // with a sweep of -30 ends at 60.
            if (s.isArc())
                cut << arcToPolygon(s.cx(), s.cy(), s.radius(), s.startAngle(), s.startAngle() + s.sweep(), tol);
            else
                cut << s.startPoint() << s.endPoint();
        }
        if (!play(cut, kCutStep))
            break;
    }
    // Sent after a stopped playback as well as a complete one.
    emit KActionDispatch::ins()->notifyReset();
}

// True means the name was recognised, even if the check refused the job or was stopped. False
// means nothing was run.
bool KMarkProcess::runCheckKind(const QString& k)
{
    if (k == QLatin1String("redLight"))
        redLight();
    else if (k == QLatin1String("simulate"))
        simulate();
    else if (k == QLatin1String("cali2Mark"))
        cali2Mark();
    else if (k == QLatin1String("caliMark"))
        caliMark();
    else if (k == QLatin1String("caliFocusMark"))
        caliFocusMark();
    else if (k == QLatin1String("testZValue"))
        testZValue();
    else if (k == QLatin1String("DZAxisModelMark"))
        dzAxisModelMark();
    else
        return false;
    return true;
}
