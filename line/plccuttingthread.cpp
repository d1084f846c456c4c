#include "line/plccuttingthread.h"

PlcCuttingThread* PlcCuttingThread::ins()
{
    static PlcCuttingThread instance;
    return &instance;
}

PlcCuttingThread::PlcCuttingThread() = default;

void PlcCuttingThread::setPlcCutStop(bool value)
{
    if (m_plcCutStop == value)
        return;
    m_plcCutStop = value;
    emit plcCutStopChanged();
}

void PlcCuttingThread::setCurrentGalvo(int value)
{
    if (m_currentGalvo == value)
        return;
    m_currentGalvo = value;
    emit currentGalvoChanged();
}
