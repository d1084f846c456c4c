#pragma once
// Machine configuration of the setup file ("deviceConfig"): units and cut ranges.
// Members not declared here yet are kept and written back unchanged.

#include "settings/ksettingsobject.h"

class KDeviceConfig : public KSettingsObject {
    Q_OBJECT
    K_SETTING(QList<double>, countPerUnit, setCountPerUnit, ov::filledList(13, 1000.0))
    K_SETTING(double, cutRangeLeft, setCutRangeLeft, 0)
    K_SETTING(double, cutRangeTop, setCutRangeTop, 0)
    K_SETTING(double, cutRangeRight, setCutRangeRight, 0)
    K_SETTING(double, cutRangeBottom, setCutRangeBottom, 0)
public:
    static KDeviceConfig* ins();

private:
    KDeviceConfig();
};
