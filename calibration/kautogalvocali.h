#pragma once
// Automatic galvo calibration thread.

#include "base/ovproperty.h"

#include <QThread>

class KAutoGalvoCali : public QThread {
    Q_OBJECT
    // The zero-based galvo head the calibration works on.
    OV_PROPERTY(int, currentGalvo, setCurrentGalvo, 0)
    // Platform position (mm) where the manual calibration grid was marked.
    OV_PROPERTY(double, fMarkPosX, setFMarkPosX, 0)
    OV_PROPERTY(double, fMarkPosY, setFMarkPosY, 0)
public:
    static KAutoGalvoCali* ins();

private:
    KAutoGalvoCali();
};
