#pragma once
// Machine-level marking choices ("markSetting" of the main configuration): the placement
// transform, the run's pass loop and its counters, red-light preview, laser test, laser type
// with its fibre and PWM options and the PWM power mapping, the galvo correction-set name,
// the card count and the placement corrections per station and head.
//
// Worker threads (marking, drilling) read a snapshot() taken at job start or single values
// under the object's lock; the drilling controller writes completeCnt from its thread and the
// change reaches QML on the object's thread.

#include "settings/ksettingsobject.h"

#include <QList>
#include <QString>

class KMarkSetting : public KSettingsObject {
    Q_OBJECT
    K_SETTING(double, xOffset, setXOffset, 0.0)
    K_SETTING(double, yOffset, setYOffset, 0.0)
    K_SETTING(double, rotateAngle, setRotateAngle, 0.0)
    // 0-3: quarter turns; from 4 on mirrored in X and turned by (index - 1) mod 4 quarters.
    K_SETTING(int, trsfIndex, setTrsfIndex, 0)
    K_SETTING(int, loopCnt, setLoopCnt, 1)
    K_SETTING(double, loopSpaceTime, setLoopSpaceTime, 10.0)
    K_SETTING(bool, infiniteLoop, setInfiniteLoop, false)
    // Run counters: live values of the current run, never stored.
    K_SETTING_EX(ov::NotStored, int, completeCnt, setCompleteCnt, 0)
    K_SETTING_EX(ov::NotStored, double, singleTime, setSingleTime, 0.0)
    K_SETTING_EX(ov::NotStored, double, completeTime, setCompleteTime, 0.0)
    K_SETTING(bool, redLightShowContour, setRedLightShowContour, false)
    K_SETTING(double, redLightPosOffsetX, setRedLightPosOffsetX, 0.0)
    K_SETTING(double, redLightPosOffsetY, setRedLightPosOffsetY, 0.0)
    K_SETTING(double, redLightSizeScaleX, setRedLightSizeScaleX, 1.0)
    K_SETTING(double, redLightSizeScaleY, setRedLightSizeScaleY, 1.0)
    K_SETTING(double, redLightSpeed, setRedLightSpeed, 3000.0)
    K_SETTING(bool, isRatio, setIsRatio, true)
    // Reference point of the selection box: 3 * row + column, row 0 at the top.
    K_SETTING(int, datum, setDatum, 4)
    K_SETTING(double, laserTestFreq, setLaserTestFreq, 5.0)
    K_SETTING(double, laserTestPowerRatio, setLaserTestPowerRatio, 50.0)
    K_SETTING(double, laserTestPulseWidth, setLaserTestPulseWidth, 200.0)
    K_SETTING(double, laserTestTime, setLaserTestTime, 1000.0)
    K_SETTING(bool, fiberLightLeak, setFiberLightLeak, false)
    K_SETTING(double, fiberMoDelay, setFiberMoDelay, 8.0)
    K_SETTING(bool, fiberMOPA, setFiberMOPA, false)
    K_SETTING(int, nLaserType, setNLaserType, 0)
    K_SETTING(bool, bPwmControl, setBPwmControl, true)
    K_SETTING(double, fMaxFreq, setFMaxFreq, 100.0)
    K_SETTING(double, fMinFreq, setFMinFreq, 10.0)
    // Entry i: actual output ratio for the commanded power 10 * i per cent. Always 11 entries;
    // the reader notifies after every element it writes.
    K_SETTING_EX(ov::PerElement, QList<double>, powerList, setPowerList, defaultPowerList())
    K_SETTING(QString, galvoCaliName, setGalvoCaliName)
    K_SETTING(int, nCardNumber, setNCardNumber, 2)
    // Placement corrections: station (1, 2) _ head (1-4).
    K_SETTING(double, xOffset1_1, setXOffset1_1, 0.0)
    K_SETTING(double, yOffset1_1, setYOffset1_1, 0.0)
    K_SETTING(double, rotateAngle1_1, setRotateAngle1_1, 0.0)
    K_SETTING(double, xOffset1_2, setXOffset1_2, 0.0)
    K_SETTING(double, yOffset1_2, setYOffset1_2, 0.0)
    K_SETTING(double, rotateAngle1_2, setRotateAngle1_2, 0.0)
    K_SETTING(double, xOffset1_3, setXOffset1_3, 0.0)
    K_SETTING(double, yOffset1_3, setYOffset1_3, 0.0)
    K_SETTING(double, rotateAngle1_3, setRotateAngle1_3, 0.0)
    K_SETTING(double, xOffset1_4, setXOffset1_4, 0.0)
    K_SETTING(double, yOffset1_4, setYOffset1_4, 0.0)
    K_SETTING(double, rotateAngle1_4, setRotateAngle1_4, 0.0)
    K_SETTING(double, xOffset2_1, setXOffset2_1, 0.0)
    K_SETTING(double, yOffset2_1, setYOffset2_1, 0.0)
    K_SETTING(double, rotateAngle2_1, setRotateAngle2_1, 0.0)
    K_SETTING(double, xOffset2_2, setXOffset2_2, 0.0)
    K_SETTING(double, yOffset2_2, setYOffset2_2, 0.0)
    K_SETTING(double, rotateAngle2_2, setRotateAngle2_2, 0.0)
    K_SETTING(double, xOffset2_3, setXOffset2_3, 0.0)
    K_SETTING(double, yOffset2_3, setYOffset2_3, 0.0)
    K_SETTING(double, rotateAngle2_3, setRotateAngle2_3, 0.0)
    K_SETTING(double, xOffset2_4, setXOffset2_4, 0.0)
    K_SETTING(double, yOffset2_4, setYOffset2_4, 0.0)
    K_SETTING(double, rotateAngle2_4, setRotateAngle2_4, 0.0)
public:
    static KMarkSetting* ins();

    // The orientation that trsfIndex stands for: mirrored in X first, then turned by the
    // angle (0, 90, 180 or 270 degrees). 4 is mirrored at 270, as stored files expect.
    static bool trsfMirrored(int trsfIndex);
    static double trsfQuarterAngle(int trsfIndex);

    static QList<double> defaultPowerList();

    // Tests and the hub's reload start over from these.
    KMarkSetting();
};
