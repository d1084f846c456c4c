#pragma once
// Process parameters of the 64 layers (pens): laser, galvo, feed and flying values, the
// layer's name and switch, and the scalars of large-face cutting and galvo run modes
// ("markParameter" of the main configuration). Layer 0 is the default row: a layer whose
// useDefaultParameter entry is set follows it whenever the defaults change.

#include "settings/klayersetting.h"

#include <QStringList>

class KMarkParameter : public KSettingsObject {
    Q_OBJECT
    // Per-layer lists, 64 entries each.
    K_LAYER_SETTING(QList<bool>, useDefaultParameter, setUseDefaultParameter, true, true)
    K_LAYER_SETTING(QList<int>, repeatCnt, setRepeatCnt, 1, 1)
    K_LAYER_SETTING(QList<double>, markSpeed, setMarkSpeed, 1000.0, 1000.0)
    K_LAYER_SETTING(QList<double>, powerRatio, setPowerRatio, 10.0, 10.0)
    K_LAYER_SETTING(QList<double>, freq, setFreq, 5.0, 5.0)
    K_LAYER_SETTING(QList<double>, qPulseWidth, setQPulseWidth, 200.0, 200.0)
    K_LAYER_SETTING(QList<double>, laserOnDelay, setLaserOnDelay, 0.0, 0.0)
    K_LAYER_SETTING(QList<double>, laserOffDelay, setLaserOffDelay, 0.0, 0.0)
    K_LAYER_SETTING(QList<double>, polyDelay, setPolyDelay, 10.0, 10.0)
    K_LAYER_SETTING(QList<int>, workModel, setWorkModel, 0, 0)
    K_LAYER_SETTING(QList<bool>, useVarPolyDelay, setUseVarPolyDelay, false, false)
    K_LAYER_SETTING(QList<double>, markDelay, setMarkDelay, 10.0, 10.0)
    K_LAYER_SETTING(QList<double>, jumpSpeed, setJumpSpeed, 10000.0, 10000.0)
    K_LAYER_SETTING(QList<double>, minJumpDelay, setMinJumpDelay, 100.0, 100.0)
    K_LAYER_SETTING(QList<double>, maxJumpDelay, setMaxJumpDelay, 2000.0, 2000.0)
    K_LAYER_SETTING(QList<double>, jumpLengthLimit, setJumpLengthLimit, 100.0, 100.0)
    K_LAYER_SETTING(QList<bool>, useLayerIndex, setUseLayerIndex, true, true)
    // Stored as one string joined with "|" (see toJson).
    K_LAYER_SETTING_EX(ov::NotStored, QStringList, name, setName, QStringLiteral("Default"), QStringLiteral("Default"))
    K_LAYER_SETTING(QList<double>, fHeightList, setFHeightList, 0.03, 0.03)
    K_LAYER_SETTING(QList<int>, nWorkTimesList, setNWorkTimesList, 1, 1)
    K_LAYER_SETTING(QList<double>, fFocusPosList, setFFocusPosList, 0.0, 0.0)
    K_LAYER_SETTING(QList<double>, stratAngle, setStratAngle, 0.0, 0.0)
    K_LAYER_SETTING(QList<double>, stepAngle, setStepAngle, 0.0, 0.0)
    K_LAYER_SETTING(QList<double>, fLargeFaceHeightList, setFLargeFaceHeightList, 0.02, 0.02)
    K_LAYER_SETTING(QList<double>, fLargeFaceFocusPosList, setFLargeFaceFocusPosList, 40.0, 40.0)
    K_LAYER_SETTING(QList<double>, fLargeFaceLineAccelerationList, setFLargeFaceLineAccelerationList, 1000.0, 1000.0)
    K_LAYER_SETTING(QList<double>, fLargeFaceTurnAccelerationList, setFLargeFaceTurnAccelerationList, 2000.0, 2000.0)
    K_LAYER_SETTING(QList<double>, fLineWidthList, setFLineWidthList, 0.8, 0.8)
    K_LAYER_SETTING(QList<int>, nLargeFaceWorkTimesList, setNLargeFaceWorkTimesList, 1, 1)
    K_LAYER_SETTING(QList<double>, fLargeFaceTargetSpeedList, setFLargeFaceTargetSpeedList, 2000.0, 2000.0)
    K_LAYER_SETTING(QList<double>, flyJumpSpeed, setFlyJumpSpeed, 30.0, 30.0)
    K_LAYER_SETTING(QList<double>, flyGalvoX, setFlyGalvoX, 50.0, 50.0)
    K_LAYER_SETTING(QList<double>, flyGalvoY, setFlyGalvoY, 50.0, 50.0)
    K_LAYER_SETTING(QList<double>, flySpacingCir, setFlySpacingCir, 0.1, 0.1)
    K_LAYER_SETTING(QList<double>, flyBlockSizeX, setFlyBlockSizeX, 50.0, 50.0)
    K_LAYER_SETTING(QList<double>, flyBlockSizeY, setFlyBlockSizeY, 50.0, 50.0)
    K_LAYER_SETTING(QList<double>, flyProcDesVel, setFlyProcDesVel, 100.0, 100.0)
    K_LAYER_SETTING(QList<double>, flyMaxInterpAcc, setFlyMaxInterpAcc, 1000.0, 1000.0)
    K_LAYER_SETTING(QList<int>, flyGalvoFollowTimeUs, setFlyGalvoFollowTimeUs, 50, 50)
    K_LAYER_SETTING(QList<double>, flyFillDist, setFlyFillDist, 0.1, 0.1)
    K_LAYER_SETTING(QList<double>, flyAngle, setFlyAngle, 0.0, 0.0)
    K_LAYER_SETTING(QList<double>, flyFillLength, setFlyFillLength, 1.0, 1.0)
    K_LAYER_SETTING(QList<int>, flyScanWorkMode, setFlyScanWorkMode, 0, 0)
    K_LAYER_SETTING(QList<int>, fillDrillType, setFillDrillType, 0, 0)
    K_LAYER_SETTING(QList<int>, flyRepeatCnt, setFlyRepeatCnt, 1, 0)
    // Scalars.
    K_SETTING(bool, bLargeFaceMode, setBLargeFaceMode, false)
    K_SETTING(double, fLargeFaceStartPos, setFLargeFaceStartPos, 0)
    K_SETTING(double, fLargeFaceHeight, setFLargeFaceHeight, 0.037)
    K_SETTING(double, fLargeFaceSpeed, setFLargeFaceSpeed, 0.012)
    K_SETTING(double, fLargeFaceLightDelay, setFLargeFaceLightDelay, 200)
    K_SETTING(double, fLargeFaceSpeed1, setFLargeFaceSpeed1, 150)
    K_SETTING(double, fLargeFaceLineAcceleration, setFLargeFaceLineAcceleration, 2000)
    K_SETTING(double, fLargeFaceSmooth1, setFLargeFaceSmooth1, 0.001)
    K_SETTING(bool, bLargeFaceSportOptimize, setBLargeFaceSportOptimize, false)
    K_SETTING(double, fLargeFaceTurnAcceleration, setFLargeFaceTurnAcceleration, 2000)
    K_SETTING(double, fLargeFaceSmooth2, setFLargeFaceSmooth2, 100)
    K_SETTING(double, fLargeFaceTargetSpeed, setFLargeFaceTargetSpeed, 140)
    K_SETTING(double, fLargeFaceAcceleration3, setFLargeFaceAcceleration3, 0.01)
    K_SETTING(double, fLargeFaceSpeedE, setFLargeFaceSpeedE, 130)
    K_SETTING(int, nLargeFaceWorkTimes, setNLargeFaceWorkTimes, 50)
    K_SETTING(int, nLargeFaceGalvoTrace, setNLargeFaceGalvoTrace, 0)
    K_SETTING(int, nLargeFacePolygonSides, setNLargeFacePolygonSides, 3)
    K_SETTING(int, nMode, setNMode, 0)
    K_SETTING(double, fStartPos, setFStartPos, 0)
    K_SETTING(double, fHeight, setFHeight, 0.037)
    K_SETTING(double, fSpeed, setFSpeed, 150)
    K_SETTING(double, fFocusPos, setFFocusPos, 30)
    K_SETTING(int, nWorkTimes, setNWorkTimes, 40)
    K_SETTING(double, fTriggerSpace, setFTriggerSpace, 10)
    K_SETTING(int, nTraceType, setNTraceType, 0)
    K_SETTING(bool, bRotate, setBRotate, false)
    K_SETTING(int, nDataPointNum, setNDataPointNum, 5)
    K_SETTING(bool, bDataMerge, setBDataMerge, false)
    K_SETTING(double, fXdeviationValue, setFXdeviationValue, 0.55)
    K_SETTING(double, fYdeviationValue, setFYdeviationValue, 0.9)
    K_SETTING(double, fRotateValue, setFRotateValue, 30)
    // Free-length lists, written as they are and never read back from the section.
    K_SETTING_EX(ov::FreeList, QList<int>, ZFeedCount, setZFeedCount)
    K_SETTING_EX(ov::FreeList, QList<double>, ZStartPos, setZStartPos)
    K_SETTING_EX(ov::FreeList, QList<double>, ZFeedStep, setZFeedStep)
    K_SETTING(bool, bLaserOptimize, setBLaserOptimize, false)
public:
    static KMarkParameter* ins();
    KMarkParameter();

    void fromJson(const QJsonObject& section) override;
    QJsonObject toJson() const override;

public slots:
    // Copies layer 0's default set and name into the layer.
    void useDefaultParameters(int layerIndex);
    // Makes the layer's default set the default row and passes it on to every layer that
    // uses the default parameters.
    void setDefaultParameters(int layerIndex);

    // The parameter library "VTRMarkingConfig.json" (kmarkparameterlibrary.cpp). `name` is the
    // name proposed in the prompt; "Default" stands for layer 0 and never names an entry.
    void exportMarkParameter(QString name, int layerIndex);
    void importMarkParameter(QString name, int layerIndex);
    void deleteMarkParameter(QString name);

public:
    // A library entry: the work settings plus this layer's values, one JSON value per list
    // (empty for a layer outside 0-63).
    QJsonObject toLibraryJson(int layerIndex) const;
    // Applies an entry to the layer and the work settings it carries (not the sheet's zero,
    // the document name or the pause flag). Nothing for a layer outside 0-63.
    void fromLibraryJson(const QJsonObject& entry, int layerIndex);

private:
    template <class L>
    void copyEntry(L (KMarkParameter::*get)() const, void (KMarkParameter::*set)(const L&), int from, int to);
    void copyDefaultSet(int from, int to);
};
