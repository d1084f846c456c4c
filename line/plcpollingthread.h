#pragma once
// The PLC automation master.

#include "base/ovproperty.h"

#include <QThread>

class PlcPollingThread : public QThread {
    Q_OBJECT
    OV_PROPERTY(bool, usePLCSignal, setUsePLCSignal, false)
public:
    static PlcPollingThread* ins();

    // Asks before the PLC takes control; true when the operator agreed.
    Q_INVOKABLE bool usePLCSignalFun(bool check);

private:
    PlcPollingThread();
};
