#include "marking/kcutter.h"

#include "base/kcallrecorder.h"

KCutter* KCutter::ins()
{
    static KCutter instance;
    return &instance;
}

KCutter::KCutter() = default;

void KCutter::setRunning(bool running)
{
    // A run that starts is not stopped by a request made before it.
    if (running)
        m_stop = false;
    if (m_isRunning.exchange(running) != running)
        emit isRunningChanged();
}

void KCutter::init() { KCallRecorder::ins()->record(QStringLiteral("KCutter::init")); }

void KCutter::deInit()
{
    KCallRecorder::ins()->record(QStringLiteral("KCutter::deInit"));
    requestStop();
}

void KCutter::laserTest(int mode) { KCallRecorder::ins()->record(QStringLiteral("KCutter::laserTest(%1)").arg(mode)); }

void KCutter::stopLaserTest() { KCallRecorder::ins()->record(QStringLiteral("KCutter::stopLaserTest")); }

void KCutter::stop()
{
    KCallRecorder::ins()->record(QStringLiteral("KCutter::stop"));
    requestStop();
}
