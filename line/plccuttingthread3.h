#pragma once
// Cutting thread of galvo head 3.

#include "line/atomicproperty.h"

#include <QThread>

class PlcCuttingThread3 : public QThread {
    Q_OBJECT
    // Tells the head's work to stop; its Z waits abort the head's galvo output.
    OV_ATOMIC_PROPERTY(bool, plcCutStop3, setPlcCutStop3, false)
public:
    static PlcCuttingThread3* ins();

private:
    PlcCuttingThread3();
};
