#pragma once
// Cutting thread of galvo head 1.

#include <QThread>

class PlcCuttingThread1 : public QThread {
    Q_OBJECT
public:
    static PlcCuttingThread1* ins();

private:
    PlcCuttingThread1();
};
