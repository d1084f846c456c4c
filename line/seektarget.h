#pragma once
// The mark-capture worker of the PLC request loop.

#include "line/atomicproperty.h"

#include <QString>
#include <QThread>

class SeekTarget : public QThread {
    Q_OBJECT
    OV_PROPERTY(QString, DTValues, setDTValues)
    OV_PROPERTY(QString, DTlist, setDTlist) // the echo register, "400" or "420"
    OV_PROPERTY(int, currentPlat, setCurrentPlat, 0)
    // Set by a stop while the worker polls it.
    OV_ATOMIC_PROPERTY(bool, stopSeektTarget, setStopSeektTarget, false)
    OV_PROPERTY(double, seekRealZeroX, setSeekRealZeroX, 0.0)
    OV_PROPERTY(double, seekRealZeroY, setSeekRealZeroY, 0.0)
    // The operator's choice after a failed station, handed to the waiting worker.
    OV_ATOMIC_PROPERTY(int, seekErrProceType, setSeekErrProceType, 0)
    OV_ATOMIC_PROPERTY(bool, isWaitErrProce, setIsWaitErrProce, false)
    OV_PROPERTY(int, errWorkNo, setErrWorkNo, 0)
public:
    static SeekTarget* ins();

protected:
    // The capture job of currentPlat.
    void run() override;

private:
    SeekTarget();
};
