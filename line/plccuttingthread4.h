#pragma once
// Cutting thread of galvo head 4.

#include <QThread>

class PlcCuttingThread4 : public QThread {
    Q_OBJECT
public:
    static PlcCuttingThread4* ins();

private:
    PlcCuttingThread4();
};
