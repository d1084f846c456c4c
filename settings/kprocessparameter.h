#pragma once
// Cutting process parameters of the 64 layers ("processParameter" of the setup file and of
// every drawing document), and one layer at a time in ".opp" store files.

#include "settings/ksettingsobject.h"
#include "settings/layers.h"

#include <QJsonObject>

// Every list holds one entry per layer. The section reader notifies once per element it
// writes, changed or not: document loading relies on seeing every list touched.
#define KPP_LIST(Type, name, setter, def)                                                                              \
    K_SETTING_EX(ov::PerElement | ov::FixedList, Type, name, setter, ov::filledList(ov::kLayerCount, def))
#define KPP_NUM(name, setter, def) KPP_LIST(QList<double>, name, setter, double(def))
#define KPP_FLAG(name, setter) KPP_LIST(QList<bool>, name, setter, false)
#define KPP_INT(name, setter) KPP_LIST(QList<int>, name, setter, 0)
#define KPP_TEXT(name, setter) KPP_LIST(QStringList, name, setter, QString())

class KProcessParameter : public KSettingsObject {
    Q_OBJECT
    KPP_NUM(lineSpeed, setLineSpeed, 200)
    KPP_NUM(lineAccelerate, setLineAccelerate, 3000)
    KPP_NUM(arcAccelerate, setArcAccelerate, 3000)
    KPP_NUM(liftHeight, setLiftHeight, 10)
    KPP_NUM(nozzleHeight, setNozzleHeight, 5)
    KPP_NUM(laserPower, setLaserPower, 100)
    KPP_NUM(laserFreq, setLaserFreq, 30000)
    KPP_NUM(laserDuty, setLaserDuty, 50)
    KPP_NUM(focusHeight, setFocusHeight, 0)
    KPP_NUM(stopTime, setStopTime, 0)
    KPP_NUM(airPressure, setAirPressure, 0)
    KPP_FLAG(usePSO, setUsePSO)
    KPP_NUM(dotPitch, setDotPitch, 5)
    KPP_NUM(laserOffDelay, setLaserOffDelay, 0)
    KPP_INT(airType, setAirType)
    KPP_NUM(leadLineSpeed, setLeadLineSpeed, 200)
    KPP_NUM(leadLaserPower, setLeadLaserPower, 0)
    KPP_NUM(leadLaserFreq, setLeadLaserFreq, 30000)
    KPP_NUM(leadLaserDuty, setLeadLaserDuty, 50)
    KPP_FLAG(leadUsePSO, setLeadUsePSO)
    KPP_NUM(leadDotPitch, setLeadDotPitch, 5)
    KPP_INT(punchLevel, setPunchLevel)
    KPP_NUM(nozzleHeight1, setNozzleHeight1, 10)
    KPP_NUM(laserPower1, setLaserPower1, 100)
    KPP_NUM(laserFreq1, setLaserFreq1, 30000)
    KPP_NUM(laserDuty1, setLaserDuty1, 50)
    KPP_NUM(focusHeight1, setFocusHeight1, 0)
    KPP_NUM(stopTime1, setStopTime1, 0)
    KPP_NUM(followSpeed1, setFollowSpeed1, 30)
    KPP_NUM(airPressure1, setAirPressure1, 0)
    KPP_FLAG(isPunchAir1, setIsPunchAir1)
    KPP_NUM(punchAirTime1, setPunchAirTime1, 0)
    KPP_NUM(nozzleHeight2, setNozzleHeight2, 10)
    KPP_NUM(laserPower2, setLaserPower2, 100)
    KPP_NUM(laserFreq2, setLaserFreq2, 30000)
    KPP_NUM(laserDuty2, setLaserDuty2, 50)
    KPP_NUM(focusHeight2, setFocusHeight2, 0)
    KPP_NUM(stopTime2, setStopTime2, 0)
    KPP_NUM(followSpeed2, setFollowSpeed2, 30)
    KPP_NUM(airPressure2, setAirPressure2, 0)
    KPP_FLAG(isPunchAir2, setIsPunchAir2)
    KPP_NUM(punchAirTime2, setPunchAirTime2, 0)
    KPP_NUM(nozzleHeight3, setNozzleHeight3, 10)
    KPP_NUM(laserPower3, setLaserPower3, 100)
    KPP_NUM(laserFreq3, setLaserFreq3, 30000)
    KPP_NUM(laserDuty3, setLaserDuty3, 50)
    KPP_NUM(focusHeight3, setFocusHeight3, 0)
    KPP_NUM(stopTime3, setStopTime3, 0)
    KPP_NUM(followSpeed3, setFollowSpeed3, 30)
    KPP_NUM(airPressure3, setAirPressure3, 0)
    KPP_FLAG(isPunchAir3, setIsPunchAir3)
    KPP_NUM(punchAirTime3, setPunchAirTime3, 0)
    KPP_NUM(lineSpeed1, setLineSpeed1, 200)
    KPP_NUM(lineAccelerate1, setLineAccelerate1, 3000)
    KPP_NUM(arcAccelerate1, setArcAccelerate1, 3000)
    KPP_FLAG(usePSO1, setUsePSO1)
    KPP_NUM(dotPitch1, setDotPitch1, 5)
    KPP_NUM(maxTinyLen, setMaxTinyLen, 200)
    KPP_NUM(maxTinyAng, setMaxTinyAng, 0.3)
    // Not persisted: the section carries it as an empty array that is never read.
    K_SETTING_EX(ov::NotStored, int, layerCurrentIndex, setLayerCurrentIndex, 0)
    KPP_FLAG(isEnableFreqCurse, setIsEnableFreqCurse)
    KPP_FLAG(isEnablePowerCurse, setIsEnablePowerCurse)
    KPP_FLAG(isConstHeightCut, setIsConstHeightCut)
    KPP_TEXT(placeMaterialType, setPlaceMaterialType)
    KPP_TEXT(placeThickness, setPlaceThickness)
    KPP_TEXT(placeNozzle, setPlaceNozzle)
    KPP_TEXT(userText, setUserText)

public:
    static KProcessParameter* ins();
    // Tests make their own; the program uses ins().
    explicit KProcessParameter(QObject* parent = nullptr);

    void fromJson(const QJsonObject& section) override;
    QJsonObject toJson() const override;

    // One layer as a store-file object (64 single values) and back. Indexes outside the
    // layers give an empty object / change nothing.
    QJsonObject layerToJson(int layerIndex) const;
    void layerFromJson(const QJsonObject& object, int layerIndex);

public slots:
    void exportProcessParameter(int layerIndex);
    void importProcessParameter(int layerIndex);
};

#undef KPP_LIST
#undef KPP_NUM
#undef KPP_FLAG
#undef KPP_INT
#undef KPP_TEXT
