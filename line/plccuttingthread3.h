#pragma once
// Cutting thread of galvo head 3.

#include <QThread>

class PlcCuttingThread3 : public QThread {
    Q_OBJECT
public:
    static PlcCuttingThread3* ins();

private:
    PlcCuttingThread3();
};
