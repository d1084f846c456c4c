#include "marking/kmarkprocess.h"

#include "base/kcallrecorder.h"
#include "marking/kcutter.h"

KMarkProcess::KMarkProcess(QObject* parent) : QObject(parent) {}

void KMarkProcess::start(QThread::Priority)
{
    m_stop = false;
    KCallRecorder::ins()->record(QStringLiteral("KMarkProcess::start ") + KCutter::ins()->markMode());
}
