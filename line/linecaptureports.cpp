// The mark capture reaches the drilling controller, the marking process and the mark locator
// through the ports those lower floors declare.
#include "calibration/kgalvocali.h"
#include "drilling/drillmachine.h"
#include "line/lineservices.h"
#include "line/plcpollingthread.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkprocess.h"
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
    // would put them. The last mark's deviation stays out (the least form's zero): the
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
    // The end of every drilling job closes its running-job window.
    void closeQML() override { emit KMarkAction::ins()->closeQML(); }
    // The placement the capture measured is kept by the galvo calibration.
    DstPolygonInfo dstPolygonInfo(int headIndex, int platform) const override
    {
        return KGalvoCali::ins()->getDstPolygonInfo(headIndex, platform);
    }
};

class CaptureStop final : public RecognitionStopPort {
public:
    void setRecogStop(bool stop) override { PlcPollingThread::ins()->setRecogStop(stop); }
};

} // namespace

namespace ov {

void installCapturePorts()
{
    static CaptureMachine machine;
    static CaptureStop stop;
    DrillMachine::install(&machine);
    KMarkLocatorAction::setRecognitionStopPort(&stop);
    KMarkProcess::setSeekTarget([](int plat) { PlcPollingThread::ins()->seekTargetProcedureSignal(plat); });
}

} // namespace ov
