#pragma once
// Machine-near settings ("deviceConfig" of the setup file): counts per unit and jog reversal
// of every axis (entry n is axis n, entry 0 belongs to none), the work ranges of both
// platforms and the laser's full power.

#include "settings/fixedlistsetting.h"
#include "settings/ksettingsobject.h"

class KDeviceConfig : public KSettingsObject {
    Q_OBJECT
    K_SETTING_FIXED_LIST_EX(ov::PerElement, QList<double>, countPerUnit, setCountPerUnit, ov::filledList(13, 1000.0))
    K_SETTING_FIXED_LIST_EX(ov::PerElement, QList<bool>, jogReverse, setJogReverse, ov::filledList(13, false))
    // Work range of platform 1; Y grows upwards.
    K_SETTING(double, cutRangeLeft, setCutRangeLeft, 0)
    K_SETTING(double, cutRangeTop, setCutRangeTop, 3000)
    K_SETTING(double, cutRangeRight, setCutRangeRight, 1500)
    K_SETTING(double, cutRangeBottom, setCutRangeBottom, 0)
    K_SETTING(bool, enableHeightController, setEnableHeightController, true)
    K_SETTING(double, secureHeight, setSecureHeight, 0)
    K_SETTING(bool, enableVision, setEnableVision, false)
    K_SETTING(bool, enableDoublePlatform, setEnableDoublePlatform, false)
    // Work range of platform 2: it extends to negative X.
    K_SETTING(double, cutRangeLeft2, setCutRangeLeft2, 0)
    K_SETTING(double, cutRangeTop2, setCutRangeTop2, 3000)
    K_SETTING(double, cutRangeRight2, setCutRangeRight2, -1500)
    K_SETTING(double, cutRangeBottom2, setCutRangeBottom2, 0)
    K_SETTING_EX(ov::NotStored, bool, isAirOn, setIsAirOn, false)
    K_SETTING(double, maxPower, setMaxPower, 3000)
public:
    static constexpr int kAxisCount = 13;

    explicit KDeviceConfig(QObject* parent = nullptr);
    static KDeviceConfig* ins();
};
