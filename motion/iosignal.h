#pragma once
// Flags of the gas blowing and of the five periodic outputs, shown by the interface. Written on
// its own thread only: the pulse thread and the marking thread post their changes here.

#include "base/ovproperty.h"

#include <QObject>

class IOSignal : public QObject {
    Q_OBJECT
    OV_PROPERTY(bool, bUseGasSignal, setBUseGasSignal, false)
    OV_PROPERTY(bool, outPin10, setOutPin10, false)
    OV_PROPERTY(bool, outPin11, setOutPin11, false)
    OV_PROPERTY(bool, outPin13, setOutPin13, false)
    OV_PROPERTY(bool, outPin14, setOutPin14, false)
    OV_PROPERTY(bool, outPin15, setOutPin15, false)
public:
    static IOSignal* ins();

    // Flag i (0-4) of the periodic outputs, in the order outPin10, 11, 13, 14, 15; from any
    // thread, stored on the object's own.
    void postOutPin(int i, bool on);
    void setOutPin(int i, bool on);

    // The gas output: bit 12 of the first card's output word.
    static constexpr int kGasBit = 0x1000;
    // Switches the gas output of the first card and posts the flag; from any thread. Marking
    // and drilling blow through the same output.
    void switchGas(bool on);

private:
    IOSignal();
};
