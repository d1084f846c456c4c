#pragma once
// The IO pin flags.

#include "base/ovproperty.h"

#include <QObject>

class IOSignal : public QObject {
    Q_OBJECT
    // The IO thread drives the gas output from it.
    OV_PROPERTY(bool, bUseGasSignal, setBUseGasSignal, false)
public:
    static IOSignal* ins();

private:
    IOSignal();
};
