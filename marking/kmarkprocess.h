#pragma once
// The marking process worker of an owner (calibration tests, automatic calibration, mark
// locator). It runs the process kind of KCutter::markMode. Not built yet: a start is recorded
// with that kind and nothing is marked, so it never reports a finished run.

#include <QObject>
#include <QThread>

#include <atomic>

class KMarkProcess : public QObject {
    Q_OBJECT
public:
    explicit KMarkProcess(QObject* parent = nullptr);

    void start(QThread::Priority priority = QThread::InheritPriority);
    // The stop flag the running process reads at its next check; a start clears it.
    bool isStop() const { return m_stop; }
    void setStoped(bool stop) { m_stop = stop; }

signals:
    void finished();

private:
    std::atomic<bool> m_stop{false};
};
