#pragma once
// Cutting thread of galvo head 4.

#include "line/atomicproperty.h"

#include <QThread>

class PlcCuttingThread4 : public QThread {
    Q_OBJECT
    // Tells the head's work to stop; its Z waits abort the head's galvo output.
    OV_ATOMIC_PROPERTY(bool, plcCutStop4, setPlcCutStop4, false)
public:
    static PlcCuttingThread4* ins();

private:
    PlcCuttingThread4();
};
