#include "line/plcpollingthread.h"

PlcPollingThread* PlcPollingThread::ins()
{
    static PlcPollingThread instance;
    return &instance;
}

PlcPollingThread::PlcPollingThread() = default;

void PlcPollingThread::setUsePLCSignal(bool value)
{
    if (m_usePLCSignal == value)
        return;
    m_usePLCSignal = value;
    emit usePLCSignalChanged();
}
