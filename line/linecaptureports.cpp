// The mark capture reaches the drilling controller, the marking process and the mark locator
// through the ports those lower floors declare.
#include "calibration/kgalvocali.h"
#include "drilling/drillmachine.h"
#include "line/lineservices.h"
#include "line/plccuttingthread.h"
#include "line/plchead.h"
#include "line/plcpollingthread.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
#include "motion/kjogmotion.h"
#include "vision/kautomarkpointrecong.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kvisionview.h"

namespace {

class CaptureMachine final : public DrillMachine {
public:
    bool seekTarget(int platform, int station, double x, double y) override
    {
        PlcPollingThread* p = PlcPollingThread::ins();
        return platform == 2 ? p->seekTargetPlat2(station, x, y) : p->seekTargetPlat1(station, x, y);
    }
    // The capture looks for the marks where the camera sees them, not where the stage alone
    // would put them. The last mark's deviation stays out (zero, as the base keeps it): the
    // recognition measures from where the camera looked, so moving the look by the deviation
    // would shift every later placement by it.
    QPointF visionViewOffset() const override
    {
        const KVisionView* v = KVisionView::ins();
        return QPointF(v->offsetX(), v->offsetY());
    }
    void setRecogStop(bool stop) override
    {
        DrillMachine::setRecogStop(stop);
        PlcPollingThread::ins()->setRecogStop(stop);
    }
    // The heads' own runs add the zero to their stage targets.
    void setCutZero(double x, double y) override
    {
        DrillMachine::setCutZero(x, y);
        PlcCuttingThread* t = PlcCuttingThread::ins();
        t->setCutZeroX(x);
        t->setCutZeroY(y);
    }
    // The stations' flags come from the PLC. The four heads ask at once: one refresh at a
    // time, and no read while the lists are replaced.
    void refreshWorkingInfo() override
    {
        std::lock_guard<std::mutex> g(m_flagsLock);
        PlcPollingThread::ins()->anayIsWorkingInfo();
    }
    QList<bool> noWorkFlags(int platform) const override
    {
        std::lock_guard<std::mutex> g(m_flagsLock);
        const PlcPollingThread* p = PlcPollingThread::ins();
        return platform == 1 ? p->isNoWork1() : platform == 2 ? p->isNoWork2() : QList<bool>();
    }
    // The end of every drilling job closes its running-job window.
    void closeQML() override { emit KMarkAction::ins()->closeQML(); }
    // The placement the capture measured is kept by the galvo calibration.
    DstPolygonInfo dstPolygonInfo(int headIndex, int platform) const override
    {
        return KGalvoCali::ins()->getDstPolygonInfo(headIndex, platform);
    }

private:
    mutable std::mutex m_flagsLock;
};

class CaptureStop final : public RecognitionStopPort {
public:
    void setRecogStop(bool stop) override { PlcPollingThread::ins()->setRecogStop(stop); }
};

// The mark-offset test moves as the heads' runs do: while a head's cutting thread runs, a Z
// move aborts its galvo output when the thread is told to stop. An idle head reads as told
// to stop, so its Z moves plainly and waits for the axis.
class OffsetTestMoves final : public MarkOffsetMovePort {
public:
    bool zMoveTo(int head, double z) override
    {
        PlcCuttingThread* t = PlcCuttingThread::ins();
        // Each head's cutting thread is a QThread beside its head record.
        const auto* thread = dynamic_cast<const QThread*>(PlcHead::of(head));
        const int r = thread && thread->isRunning() ? t->zMoveToCheckStop(head, z, false, true)
                                                    : t->zMoveTo(head, z, false, true);
        return r == PlcCuttingThread::ZDone;
    }
    // Platform 1's camera moves go at the work speeds, as the line's moves of platform 1 do.
    bool moveToXY(int plat, const QPointF& p, const std::atomic<bool>* stop) override
    {
        if (plat == 1)
            KJOGMotion::ins()->applyWorkParaToBoardCard();
        return PlcCuttingThread::ins()->moveToXY(plat, p.x(), p.y(), false, true, stop);
    }
};

} // namespace

namespace ov {

void installCapturePorts()
{
    static CaptureMachine machine;
    static CaptureStop stop;
    static OffsetTestMoves offsetMoves;
    DrillMachine::install(&machine);
    KAutoMarkPointRecong::setMovePort(&offsetMoves);
    KMarkLocatorAction::setRecognitionStopPort(&stop);
    KMarkProcess::setSeekTarget([](int plat) { PlcPollingThread::ins()->seekTargetProcedureSignal(plat); });
}

} // namespace ov
