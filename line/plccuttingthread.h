#pragma once
// Shared flags of the PLC-driven cutting threads.

#include "base/ovproperty.h"

#include <QThread>

class PlcCuttingThread : public QThread {
    Q_OBJECT
    OV_PROPERTY(bool, plcCutStop, setPlcCutStop, false)
    OV_PROPERTY(int, currentGalvo, setCurrentGalvo, 0)
public:
    static PlcCuttingThread* ins();

private:
    PlcCuttingThread();
};
