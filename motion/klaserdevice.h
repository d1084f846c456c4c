#pragma once
// The laser source's settings: frequency, duty cycle and power, kept in the setup file's
// "laserDevice" object. The serial source itself is driven elsewhere.

#include "base/ovproperty.h"

#include <QJsonObject>
#include <QObject>

class KLaserDevice : public QObject {
    Q_OBJECT
    OV_PROPERTY(double, freq, setFreq, 0)
    OV_PROPERTY(double, duty, setDuty, 0)
    OV_PROPERTY(double, power, setPower, 0)
public:
    static KLaserDevice* ins();

    // Each of "freq", "duty", "power" present is taken (0 when not a number); absent keys
    // leave their value.
    void fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    // Makes this the owner of the setup file's "laserDevice" object.
    static void installSetupSection();

private:
    KLaserDevice();
};
