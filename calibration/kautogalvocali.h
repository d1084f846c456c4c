#pragma once
// Automatic galvo calibration thread.

#include "base/ovproperty.h"

#include <QThread>

class KAutoGalvoCali : public QThread {
    Q_OBJECT
    // The zero-based galvo head the calibration works on.
    OV_PROPERTY(int, currentGalvo, setCurrentGalvo, 0)
public:
    static KAutoGalvoCali* ins();

private:
    KAutoGalvoCali();
};
