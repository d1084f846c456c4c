#pragma once
// Cutting thread of galvo head 2.

#include <QThread>

class PlcCuttingThread2 : public QThread {
    Q_OBJECT
public:
    static PlcCuttingThread2* ins();

private:
    PlcCuttingThread2();
};
