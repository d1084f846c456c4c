#pragma once
// The mark-capture worker.

#include <QThread>

class SeekTarget : public QThread {
    Q_OBJECT
public:
    static SeekTarget* ins();

private:
    SeekTarget();
};
