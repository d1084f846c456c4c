#pragma once
// Keeps the names of the start-up and shutdown calls in the order they ran, while switched
// on, so the order of the service calls can be checked. Off by default: recording then
// costs one atomic read.

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

class KCallRecorder {
public:
    static KCallRecorder* ins();

    void setEnabled(bool on);
    void record(const QString& call);
    QStringList calls() const;
    void clear();

private:
    KCallRecorder() = default;
    mutable QMutex m_mutex;
    QStringList m_calls;
    std::atomic<bool> m_enabled{false};
};
