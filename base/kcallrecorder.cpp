/*
 * Appends call names to one process-wide list under a mutex while the atomic switch is on;
 * switching off keeps what is already listed.
 */
#include "base/kcallrecorder.h"

KCallRecorder* KCallRecorder::ins()
{
    static KCallRecorder instance;
    return &instance;
}

void KCallRecorder::setEnabled(bool on) { m_enabled = on; }

void KCallRecorder::record(const QString& call)
{
    if (!m_enabled)
        return;
    QMutexLocker lock(&m_mutex);
    m_calls.append(call);
}

QStringList KCallRecorder::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void KCallRecorder::clear()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}
