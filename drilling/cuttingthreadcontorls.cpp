#include "drilling/cuttingthreadcontorls.h"
#include "document/kcallrecorder.h"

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
