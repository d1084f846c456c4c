#include "drilling/cuttingthreadcontorls.h"

#include "base/kcallrecorder.h"

CuttingThreadContorls* CuttingThreadContorls::ins()
{
    static CuttingThreadContorls instance;
    return &instance;
}

CuttingThreadContorls::CuttingThreadContorls() = default;

void CuttingThreadContorls::setStopFlag(bool stop)
{
    KCallRecorder::ins()->record(QStringLiteral("CuttingThreadContorls::setStopFlag(%1)").arg(stop ? 1 : 0));
    m_stop = stop;
}

void CuttingThreadContorls::startFourLaserHeadDrill(bool laserHeadNo1, bool laserHeadNo2)
{
    KCallRecorder::ins()->record(QStringLiteral("CuttingThreadContorls::startFourLaserHeadDrill(%1,%2)")
                                     .arg(laserHeadNo1 ? 1 : 0)
                                     .arg(laserHeadNo2 ? 1 : 0));
}

void CuttingThreadContorls::setRunning(bool running)
{
    if (m_running.exchange(running) != running)
        emit isRunningChanged();
}
