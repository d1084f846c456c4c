#pragma once
// The marking process worker of an owner (calibration tests, automatic calibration, mark
// locator). It runs the process kind of KCutter::markMode. Not built yet: a start is recorded
// with that kind and nothing is marked, so it never reports a finished run.

#include <QObject>
#include <QThread>

class KMarkProcess : public QObject {
    Q_OBJECT
public:
    explicit KMarkProcess(QObject* parent = nullptr);

    void start(QThread::Priority priority = QThread::InheritPriority);

signals:
    void finished();
};
