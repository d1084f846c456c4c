#pragma once
// Cutting thread of galvo head 2.

#include "line/atomicproperty.h"

#include <QThread>

class PlcCuttingThread2 : public QThread {
    Q_OBJECT
    // Tells the head's work to stop; its Z waits abort the head's galvo output.
    OV_ATOMIC_PROPERTY(bool, plcCutStop2, setPlcCutStop2, false)
public:
    static PlcCuttingThread2* ins();

private:
    PlcCuttingThread2();
};
