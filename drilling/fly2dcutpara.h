#pragma once
// The flying-cut values that are not kept per layer: `Fly2DCutPara` ("fly2DCutPara", stored
// as the "fly2DCutPara" section of the main configuration; also the thread of the planning run)
// and `FlyCutPara`, a second set of flying motion values read from "FlyCutParameter.json".

#include "base/ovproperty.h"

#include <QJsonObject>
#include <QPointer>
#include <QThread>

#include <atomic>

class KMessageBox;
class QMessageBox;

class Fly2DCutPara : public QThread {
    Q_OBJECT
    OV_PROPERTY(double, flyProcDesVel, setFlyProcDesVel, 100)
    OV_PROPERTY(double, flyMaxInterpAcc, setFlyMaxInterpAcc, 2000)
    OV_PROPERTY(double, startFlyPosX, setStartFlyPosX, 0)
    OV_PROPERTY(double, startFlyPosY, setStartFlyPosY, 0)
    OV_PROPERTY(double, scannerSizeX, setScannerSizeX, 30)
    OV_PROPERTY(double, scannerSizeY, setScannerSizeY, 30)
    OV_PROPERTY(double, blockSizeX, setBlockSizeX, 255)
    OV_PROPERTY(double, blockSizeY, setBlockSizeY, 255)
    OV_PROPERTY(int, galvoFollowTimeUs, setGalvoFollowTimeUs, 100)
    OV_PROPERTY(double, fillDist, setFillDist, 0.2)
    OV_PROPERTY(double, angle, setAngle, 0)
    OV_PROPERTY(double, fillLength, setFillLength, 1.0)
    OV_PROPERTY(bool, writeDebugData, setWriteDebugData, false)
    OV_PROPERTY(int, flyScanWorkMode, setFlyScanWorkMode, 7)
    OV_PROPERTY(int, fillAngleType, setFillAngleType, 0)
    OV_PROPERTY(int, fillDrillType, setFillDrillType, 0)
    OV_PROPERTY(bool, usePlatFly, setUsePlatFly, false)
    OV_PROPERTY(bool, redLightStatus, setRedLightStatus, true)
    OV_PROPERTY(bool, multiLayerSyncPlan, setMultiLayerSyncPlan, false)
    OV_PROPERTY(int, flyCutType, setFlyCutType, 0)
    OV_PROPERTY(double, flyJumpDesVel, setFlyJumpDesVel, 100)
    OV_PROPERTY(bool, enableBtnCtrl, setEnableBtnCtrl, true)
    // Written by the GUI, the planning run and flights: the flag at once, its signal on the GUI
    // thread.
    Q_PROPERTY(bool readyDataBtnCtrl READ readyDataBtnCtrl WRITE setReadyDataBtnCtrl NOTIFY readyDataBtnCtrlChanged)
    OV_PROPERTY(bool, noPathOptim, setNoPathOptim, false)
    OV_PROPERTY(int, curLayerIdx, setCurLayerIdx, 0)
public:
    static Fly2DCutPara* ins();

    bool readyDataBtnCtrl() const { return m_readyDataBtnCtrl; }
    void setReadyDataBtnCtrl(const bool& value);
    Q_SIGNAL void readyDataBtnCtrlChanged();

    // The keys present are read; the rest stays.
    void fromJson(const QJsonObject& o);
    // Rounds the doubles to three decimals, writes the stored keys, then resets the work mode to 7.
    QJsonObject toJson();
    void roundValues();
    void notifyAll();
    bool dataReadySucceed() const { return m_dataReadySucceed; }
    bool prepareSuccess() const { return m_prepareSuccess; }
    // Test seam: the notice the last save showed, while it exists.
    QMessageBox* savedNotice() const;

public slots:
    // Has FlyCutPara re-emit its values and tells the operator (the values are stored with the
    // main configuration).
    void save();
    void saveFlyCutPara();
    void setDataReadySucceed(bool ok);
    void setPrepareSuccess(bool ok) { m_prepareSuccess = ok; }
    // The planning workflow: collect the flying entities into drills, fill the used drivers'
    // records and start the planning run on this object's thread.
    void getData();
    void readyData();
    // getData, then readyData when the drills were built.
    void autoFly();
    // Stops driver 0 at once when it runs, then the run control.
    void flyStop();

protected:
    // The planning run: every used driver prepares; the preview shows the result.
    void run() override;

private:
    // Collects and builds the drills; on a failure every driver is emptied again.
    bool buildDrills();
    KMessageBox* savedNotices();

    Fly2DCutPara();
    // The holder of the save notices (a widget: GUI thread, gone with the GUI).
    QPointer<KMessageBox> m_savedNotices;
    std::atomic<bool> m_dataReadySucceed{false};
    std::atomic<bool> m_prepareSuccess{true};
    std::atomic<bool> m_readyDataBtnCtrl{false};
};

class FlyCutPara : public QObject {
    Q_OBJECT
    OV_PROPERTY(double, flyDist, setFlyDist, 10)
    OV_PROPERTY(double, flyProcVelMaxX, setFlyProcVelMaxX, 150)
    OV_PROPERTY(double, flyProcVelMaxY, setFlyProcVelMaxY, 150)
    OV_PROPERTY(double, flyJumpVelX, setFlyJumpVelX, 150)
    OV_PROPERTY(double, flyJumpVelY, setFlyJumpVelY, 150)
    OV_PROPERTY(int, galvoFollowTimeUs, setGalvoFollowTimeUs, 100)
    OV_PROPERTY(double, flySegDrillTimeRest, setFlySegDrillTimeRest, 0)
    OV_PROPERTY(bool, useSpotMoveFly, setUseSpotMoveFly, false)
    OV_PROPERTY(bool, blockMoveOrderXOrYPrior, setBlockMoveOrderXOrYPrior, true)
    OV_PROPERTY(bool, useTurnCnt, setUseTurnCnt, false)
    OV_PROPERTY(bool, bUsePluseFlyFunction, setBUsePluseFlyFunction, false)
    OV_PROPERTY(bool, enableBtnCtrl, setEnableBtnCtrl, false)
public:
    static FlyCutPara* ins();

    void fromJson(const QJsonObject& o);
    QJsonObject toJson();
    void notifyAll();
    // The editor's access code: the right one unlocks the editors. It is a setting of the
    // installation, "FlyCutAccess.json" in the data directory, holding only its salted hash;
    // the installer writes the code into "flycut.init" ({"accessCode": ...}), which the first
    // use takes in and removes. Without either nothing unlocks.
    Q_INVOKABLE bool unlock(const QString& code);
    // Stores a new code (the administrator's change); false, logged, when it cannot be kept.
    bool setAccessCode(const QString& code);

private:
    FlyCutPara();
    QString accessHash();
};
