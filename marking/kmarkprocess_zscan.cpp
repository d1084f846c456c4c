// The kinds that write through the galvo batcher: the Z tests of the calibration screens and
// the marking of an entity list in the dynamic Z mode.
#include "base/ovclock.h"
#include "document/kdrawingdocument.h"
#include "marking/kcutter.h"
#include "marking/kmarkconversions.h"
#include "marking/kmarkprocess.h"
#include "marking/kmarkscan.h"
#include "motion/galvocommand.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"

#include <QDebug>

namespace {

// A null object gives an invalid QVariant, which reads as 0 or false. Without a calibration object
// the Z value mode stays off, and speed, frequency and power come out as 0.
QVariant caliProperty(QObject* o, const char* name) { return o ? o->property(name) : QVariant(); }

// The command text of an entity as batcher lines.
void writeText(KMarkScan* scan, const KEntityHandle& e, const KMarkRun& run)
{
    // One chunk can carry several commands joined by '|'. Empty pieces are dropped, so "a||b"
    // becomes the two lines "a" and "b".
    for (const QString& chunk : entityToCnc(e, run))
        for (const QString& line : chunk.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            scan->addLine(line);
}

} // namespace

// Queues the whole test first and waits afterwards: per entity a jump to the start, the contour
// with the laser on, then a jump to the centre. Speed, frequency and power come from the
// calibration object here, not from the entity's layer as in the other two runs.
void KMarkProcess::testZValue()
{
    const CaliSources s = caliSources();
    const QList<KEntityHandle> list = s.zTestEntities ? s.zTestEntities() : QList<KEntityHandle>();
    if (list.isEmpty())
        return;
    KMarkScan* scan = KMarkScan::ins();
    KMarkRun run;
    run.markMode = QStringLiteral("testZValue");
    run.nullCut = m_dryRun;
    if (!scan->start(run))
        return;
    const bool zValue = caliProperty(s.galvoCali, "bUseZValue").toBool();
    // The delay is cut to whole units, so 2.7 is sent as 2; dzAxisModelMark() passes the same
    // property on as a double.
    if (zValue)
        scan->addLine(GalvoCommand::zValueOn(int(caliProperty(s.galvoCali, "fZValueDelay").toDouble())));
    if (!scan->addLaser(caliProperty(s.galvoCali, "zTestFreq").toDouble(),
                        caliProperty(s.galvoCali, "zTestPower").toDouble()))
        return;
    const double speed = caliProperty(s.galvoCali, "zTestSpeed").toDouble();
    // No layer parameters are loaded in this run, so both speeds are set on the batcher by hand
    // before the first jump.
    scan->jumpSpeed = speed;
    scan->markSpeed = speed;
    for (const KEntityHandle& e : list) {
        if (scan->stopFlag() || stopped())
            return;
        // The handle is dereferenced just below, so an empty one has to be passed over first.
        if (!e)
            continue;
        const QPointF start = e->startPoint();
        const QPointF centre = e->boundingRect().center();
        scan->addJump(start.x(), start.y());
        scan->addLaserOn();
        writeText(scan, e, run);
        scan->addLaserOff();
        // The laser-off line is queued before this jump, so the move to the centre leaves no mark.
        scan->addJump(centre.x(), centre.y());
        scan->addMarkDelay();
    }
    if (zValue)
        scan->addLine(GalvoCommand::zValueOff());
    scan->flushPlain();
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    // A missing card counts as finished; otherwise the wait would depend on a buffer that nobody
    // can report.
    pollUntil([&] { return scan->stopFlag() || !c || c->getGalvoBufferCount1() == 0; }, "Z test");
}

// Repeats every entity by the work times of its layer, all passes of one entity before the next
// entity begins. The lines are only queued in the loop; flush() follows once the list is through.
void KMarkProcess::dzAxisModelMark()
{
    qInfo().noquote() << QStringLiteral("动态Z轴测试启动加工");
    const bool selectedOnly = KUserSetting::ins()->onlyCutSelected();
    // Counted from the store, as the marking run does.
    QList<KEntityHandle> list =
        selectedOnly ? KDrawingDocument::ins()->selectedOrderedEntities() : KDrawingDocument::ins()->orderedEntities();
    if (list.isEmpty()) {
        qInfo().noquote() << QStringLiteral("没有加工数据");
        return;
    }
    KMarkRun run;
    run.markMode = QStringLiteral("DZAxisModelMark");
    run.nullCut = m_dryRun;
    if (!prepareMarkEntities(list, run))
        return;
    KMarkSetting* ms = KMarkSetting::ins();
    // The job figures are cleared only after the entities were prepared, so an empty or refused
    // list leaves those of the previous job standing.
    ms->setSingleTime(0);
    ms->setCompleteCnt(0);
    ms->setCompleteTime(0);
    KMarkScan* scan = KMarkScan::ins();
    if (!scan->start(run))
        return;
    const CaliSources s = caliSources();
    const bool zValue = caliProperty(s.galvoCali, "bUseZValue").toBool();
    if (zValue)
        scan->addLine(GalvoCommand::zValueDelayFine(caliProperty(s.galvoCali, "fZValueDelay").toDouble()));
    scan->addLine(GalvoCommand::dynamicZ(true));
    // -1 cannot match an entity inside the pass loop, since a layer of -1 has no work times. The
    // first entity marked therefore loads its layer's parameters.
    int layer = -1;
    for (const KEntityHandle& e : list) {
        // value() gives 0 for a layer beyond the list, and such an entity is not marked at all.
        const int passes = KMarkParameter::ins()->nWorkTimesList().value(e->layer());
        for (int k = 0; k < passes; ++k) {
            const QPointF start = e->startPoint();
            // Parameters go out only when the layer changes: entities on layers 2, 2, 3, 2 send
            // them three times, and repeated passes send them once.
            if (e->layer() != layer) {
                layer = e->layer();
                scan->setLayerParams(layer);
                scan->addLayerLaser(layer);
            }
            scan->addJump(start.x(), start.y());
            scan->addLaserOn();
            writeText(scan, e, run);
            scan->addLaserOff();
            if (scan->stopFlag() || stopped())
                return;
        }
    }
    // The modes are closed in the reverse of the order in which they were switched on.
    scan->addLine(GalvoCommand::dynamicZ(false));
    if (zValue)
        scan->addLine(GalvoCommand::zValueOff());
    scan->flush();
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    pollUntil([&] { return scan->stopFlag() || !c || c->getGalvoBufferCount1() == 0; }, "dynamic Z");
}

// Returns 0 when the preparation, the start or a stop in the loop ends the run, and 1 once the
// list has been flushed. Each entity is marked once, whatever its layer's work times, and its
// layer parameters are sent every time.
int KMarkProcess::markEntitiesScan(const QList<KEntityHandle>& entities)
{
    KCutter::ins()->setStarttiming(true);
    QList<KEntityHandle> list = entities;
    KMarkRun run;
    run.markMode = KCutter::ins()->markMode();
    run.nullCut = m_dryRun;
    if (!prepareMarkEntities(list, run))
        return 0;
    KMarkScan* scan = KMarkScan::ins();
    if (!scan->start(run))
        return 0;
    scan->addLine(GalvoCommand::dynamicZ(true));
    for (const KEntityHandle& e : list) {
        const QPointF start = e->startPoint();
        scan->setLayerParams(e->layer());
        scan->addLayerLaser(e->layer());
        scan->addJump(start.x(), start.y());
        // An image gets no laser-on line here, while the laser-off line below is queued for every
        // type.
        if (e->type() != KEntity::IMAGE)
            scan->addLaserOn();
        entityToScan(e);
        scan->addLaserOff();
        scan->addMarkDelay();
        if (scan->stopFlag())
            return 0;
    }
    scan->flush();
    const MccHandle c = UserCardControlManager::ins()->channel(0);
    const Outcome o =
        pollUntil([&] { return scan->stopFlag() || !c || c->getGalvoBufferCount1() == 0; }, "entity list");
    // The outcome of the wait only chooses the log text; the return value is 1 either way.
    if (scan->stopFlag() || o != Outcome::Arrived)
        qInfo().noquote() << QStringLiteral("缓冲区未执行完");
    else
        qInfo().noquote() << QStringLiteral("缓冲区已执行完");
    return 1;
}
