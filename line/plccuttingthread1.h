#pragma once
// Cutting thread of galvo head 1.

#include "line/atomicproperty.h"

#include <QThread>

class PlcCuttingThread1 : public QThread {
    Q_OBJECT
    // Tells the head's work to stop; its Z waits abort the head's galvo output.
    OV_ATOMIC_PROPERTY(bool, plcCutStop1, setPlcCutStop1, false)
public:
    static PlcCuttingThread1* ins();

private:
    PlcCuttingThread1();
};
