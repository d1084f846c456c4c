#pragma once
// The camera-side operations of the camera window: pixel ratio and camera offset against the
// platform, the station offsets, moves between camera and scanner positions, the two light
// outputs, and the station mark offsets of "workOffset.ini".

#include "base/ovclock.h"
#include "base/ovproperty.h"

#include <QObject>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QVector>

#include <mutex>

class KCameraOperat : public QObject {
    Q_OBJECT
    OV_PROPERTY(double, fImgWidth, setFImgWidth, 0)
    OV_PROPERTY(double, fImgHeight, setFImgHeight, 0)
    OV_PROPERTY(double, fPixelsPerMMT, setFPixelsPerMMT, 0)
    OV_PROPERTY(double, fOffsetX, setFOffsetX, 0)
    OV_PROPERTY(double, fOffsetY, setFOffsetY, 0)
    OV_PROPERTY(double, fCameraHeight, setFCameraHeight, 0)
    OV_PROPERTY(double, fIdentifyWaitTime, setFIdentifyWaitTime, 0)
    OV_PROPERTY(QPointF, pCurrentPos, setPCurrentPos)
    OV_PROPERTY(bool, bVerticalTest, setBVerticalTest, false)
    OV_PROPERTY(QPointF, tmpMarkPoint, setTmpMarkPoint)
    OV_PROPERTY(double, moveToPointX, setMoveToPointX, 0)
    OV_PROPERTY(double, moveToPointY, setMoveToPointY, 0)
public:
    static KCameraOperat* ins();

    // How long galvoMarkLine waits for the test marking at most.
    static constexpr qint64 kMarkLineTimeoutMs = 120000;

public slots:
    void showInformation(const QString& info);
    void saveParamerToVision();
    // Light output `nPwn` (1 or 2) to `nLight` percent, through card 1.
    void setPowerLight(int nPwn, int nLight);
    void getCurrentPos();
    // False (ratio unchanged) when the mark did not travel.
    bool calcPixelRatio();
    void calcOBSC_Postion();
    void calcOBSC_Postion(int galvoNum);
    void calcOBSC_Postion_Eight();
    void cameraMoveToScanner();
    void cameraMoveToScanner(double curPosX, double curPosY);
    void scannerMoveToCamera();
    void moveToCurrentPos();
    // The drawing zero where the camera looks now: the current X and Y less the camera offset.
    void setCameraZero();
    void cameraMoveToEnt();
    void moveCCDToCurPos();
    void movePlatToCurPos();
    QPointF getCurrentXYPosition();
    double getAxisSubdivide(int nAxisNum);
    double getDouble_KeepThreeSignificantFigures(double fSrc);
    void loadOffset8();
    void saveOffset8();
    void createIniData(QVector<QString>& key, QVector<QString>& value);
    // From the first four marks of station workNum (0-3) of platform 1; false with fewer.
    bool calcTheroyCamerPos(QTransform& trans, int workNum, bool bCCDPntToLaserPnt = true);
    int getEntsSize();
    QPointF getCCDOffset(int workNum);
    void autoPembaGalvoGail();
    // Blocks a worker thread until the test marking ends (true) or the offset test stops or
    // the time is up (false). On the GUI thread it returns false at once and reports the same
    // result through galvoMarkLineFinished.
    bool galvoMarkLine();
    void ccdMoveToCirPemba(int nPlatNo, double startX, double startY, double offsetX, double offsetY);

signals:
    void galvoMarkLineFinished(bool ok);

private:
    KCameraOperat();
    // 1 the test marking ended, 0 stopped or timed out, -1 still going on.
    int markLineState(const ov::Deadline& deadline) const;
    // The tables of the extended parameters and the offset file.
    std::recursive_mutex m_offsetLock;
};
