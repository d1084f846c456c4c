#pragma once
// The PLC automation master: the data-register map shared with the line PLC (DT300-DT390
// from the PLC, DT400-DT490 to it), the register frames, the axis wait of the line moves.

#include "base/ovproperty.h"
#include "line/atomicproperty.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

class QTcpSocket;
class QTransform;
struct DstPolygonInfo;

// The drilling controller as the request loop starts it: the platform, its workable stations
// and a call when the job has ended.
class LineDrillPort {
public:
    virtual ~LineDrillPort() = default;
    virtual bool startJob(int plat, const QList<bool>& stations, std::function<void()> finished) = 0;
};

class PlcPollingThread : public QThread {
    Q_OBJECT
    OV_PROPERTY(QStringList, DTValues, setDTValues, defaultValues())
    OV_PROPERTY(QStringList, DTlist, setDTlist, watchedRegisters())
    OV_PROPERTY(bool, softStart, setSoftStart, false)
    OV_PROPERTY(bool, softWarnnig, setSoftWarnnig, false)
    OV_PROPERTY(bool, softIsGoHome, setSoftIsGoHome, false)
    OV_PROPERTY(bool, softGoHomeSucess, setSoftGoHomeSucess, false)
    OV_PROPERTY(bool, softStop, setSoftStop, false)
    OV_PROPERTY(QString, generalInfoValue, setGeneralInfoValue)
    OV_PROPERTY(bool, plcNormal, setPlcNormal, false)
    OV_PROPERTY(bool, softWarnnigClear, setSoftWarnnigClear, false)
    OV_PROPERTY(bool, softGoHome, setSoftGoHome, false)
    OV_PROPERTY(bool, allowOper, setAllowOper, false)
    // The PLC's stop of all axes: the poll sets it while capture and cutting threads read it.
    OV_ATOMIC_PROPERTY(bool, allAxisStop, setAllAxisStop, false)
    OV_PROPERTY(QList<bool>, isNoWork1, setIsNoWork1, QList<bool>{false, false, false, false})
    OV_PROPERTY(QList<bool>, isNoWork2, setIsNoWork2, QList<bool>{false, false, false, false})
    OV_PROPERTY(bool, usePLCSignal, setUsePLCSignal, false)
    OV_PROPERTY(QString, startDT, setStartDT, QStringLiteral("300"))
    OV_PROPERTY(QString, endDT, setEndDT, QStringLiteral("303"))
    OV_PROPERTY(int, cardWarningValue, setCardWarningValue, 0)
    OV_PROPERTY(int, drivceWarningValue, setDrivceWarningValue, 0)
    OV_PROPERTY(int, laserWarningValue, setLaserWarningValue, 0)
    Q_PROPERTY(bool recogStop READ recogStop WRITE setRecogStop NOTIFY recogStopChanged)
public:
    static constexpr int kReplyBuffer = 2048;
    static constexpr int kMoveDoneMs = 60000;
    static constexpr int kInPositionMs = 5000;
    static constexpr int kAxisPollMs = 20;
    static constexpr int kRoundMs = 100;  // at most one polling round per this time
    static constexpr int kRetryMs = 5000; // between connection attempts of the loop
    static constexpr double kAtPointMm = 0.01;

    static PlcPollingThread* ins();
    // Short-lived instances for one slot call.
    PlcPollingThread();
    ~PlcPollingThread() override;

    static QStringList watchedRegisters();
    static QStringList defaultValues() { return QStringList{"0", "0", "0", "0", "0", "0", "0", "0"}; }

    bool recogStop() const;
    void setRecogStop(bool stop);

    // The write map DT400-DT490 (decimal register number to word text).
    QMap<QString, QString> writeMap() const;
    void setWriteWord(const QString& dt, const QString& word);

    // Asks before the PLC takes control; true when the operator agreed.
    Q_INVOKABLE bool usePLCSignalFun(bool check);

    // 0 when the axis finished and is in position, 1 when it did not finish within
    // kMoveDoneMs, 2 when it finished but did not report in position within kInPositionMs.
    static int waitAxisDone(int card, int axis);

    // The drilling controller used by startCutProduce (the real one unless replaced).
    static void setDrillPort(LineDrillPort* port);
    // True while the request loop starts the program's drilling controller (no other port set).
    static bool drillsWithController();

    // The capture report "<filePath>.txt" of four stations, written whole; false when it could
    // not be written.
    bool saveTransform(const QList<QTransform>& transforms, const QList<DstPolygonInfo>& polygons,
                       const QString& filePath);
    // The capture lists: per station theory and measured marks, theory and measured corners.
    enum CaptureList { TheoryMarks, MeasuredMarks, TheoryVertices, MeasuredVertices };
    QList<QList<QPointF>> captureList(CaptureList which) const;

    // The request of one watched word (index in DTlist), as the loop dispatches it.
    void dispatch(int index, const QString& word);

public slots:
    // Single write of one word text; true when the PLC took it.
    bool writePLCDT(const QString& DTNum, const QString& value);
    // Block read into map (only watched registers are stored); -1 when nothing was stored.
    int readPLCDT(const QString& startDT, const QString& endDT, QMap<QString, QString>& map);
    // Block writes from the write map, from map or from ready-made word texts; 0 when the
    // PLC took them, -1 otherwise.
    int writePLCLongDT(const QString& startDTNum, const QString& endDTNum);
    int writePLCLongDT(const QString& startDTNum, const QString& endDTNum, const QMap<QString, QString>& map);
    int writePLCLongDT(const QString& startDTNum, const QString& endDTNum, const char* pszData);
    QString statusTransToPLCSignal(int status);

    // Station states of both platforms (DT303, DT323).
    void anayIsWorkingInfo();
    void anayIsWorking2();
    void showInfo();
    void anayIsWorking(int plat, const QString& data);
    void anayIsMessgInfo(const QString& data);
    void generalInfoChanged();
    // Position word of a platform (DT406, DT426); the word written.
    QString axisStateInfo(int plat);
    void axisDriveInfo();
    void cardChanged();
    void drivceChanged();
    void laserChanged();
    // PC status word to DT440.
    void sendSoftWarn(int bit);
    void sendSoftWarn();
    void clearPLCFormPC();
    void startCutProduce(int plat);
    bool startClearProcedure(int plat);

    // Station handlers: true when the move succeeded and the PLC was told.
    bool moveToNG(int plat, int i);
    bool moveToNGPlace(int plat);
    bool moveToScrapPlace(int plat, int i);
    bool moveDownProcedure(int plat);
    bool moveToFeedPlace(int plat);
    bool moveToClearPlace(int plat);
    bool moveToClearPlaceEnd(int plat);
    bool moveToBreakPoint(int plat, int num);
    int moveToErrPlace(int platNo);
    // Serves one request code of a move worker.
    bool serveMoveRequest(int plat, const QString& code);

    // Platform moves of the first card's axes 1-4 (X1, X2, Y1, Y2): 0 when sent and, with
    // wait, done and in position; the wait result (1, 2) or -1 when nothing could be sent.
    int platform1_MoveTo(double pos, bool wait = true);
    int platform2_MoveTo(double pos, bool wait = true);
    int x1MoveTo(double pos, bool wait = true);
    int x2MoveTo(double pos, bool wait = true);
    int moveToX1Y1(double x1, double y1, bool waite);
    int moveToX1Y2(double x1, double y2, bool waite);
    // Pulses the drive-reset outputs 0-3 of both cards.
    void clearDrivceWarn();
    // Small machine commands of both cards.
    void axisAllEnable();
    void allAxisStopSolt();
    bool stopAll();

    // Mark capture of one station (0-3) of platform 1 or 2, the stage offset by (offsetX,
    // offsetY); true when the station's placement was stored.
    bool seekTargetPlat1(int num, double offsetX, double offsetY);
    bool seekTargetPlat2(int num, double offsetX, double offsetY);
    // All four stations of a platform with the operator's choice after a failed station; true
    // only when every station that works was captured or skipped.
    bool seekTargetProcedure(int plat);
    // Station 1 of platform 1 at the camera offset (the last mark's deviation stays out).
    bool seekTargetProcedureSignal(int plat);
    int seekErrMessage();
    QString seekNGWorkInfo(int workNo);
    int sendSeekErrType(int errType);
    int sendSeekErrType() { return sendSeekErrType(0); }
    void initsrcPoints();

    // Single-register polling on the object's own socket.
    void onReadyRead();
    void readPLCDT(const QString& DTNum);
    QTcpSocket* pollSocket();

signals:
    void recogStopChanged();
    void plcStatusUpdated(const QByteArray& status);
    void errorOccurred(const QString& errorMsg);
    void openMesgForSeekErr();

protected:
    void run() override;

private:
    // Pauses in slices so a stop is seen; false when stopped.
    bool pause(int ms);
    bool stationMove(int plat, const QString& code, int bit, const std::function<int()>& move, bool bitFirst,
                     bool moveFirst = false);
    // Sends a write frame and judges its reply; logs a refusal with its code.
    bool sendWrite(const QString& frame);
    // The capture's pauses and stops: sleeps in slices, false when a stop came.
    bool seekPause(int ms, bool worker) const;
    bool seekStopped(bool worker) const;
    // Waits for the operator's choice after station num of platform plat failed: 1 repeat,
    // 2 next station, 3 and 4 end the procedure; 0 on a stop.
    int seekErrorChoice(int plat, int num);
    void setCaptureLists(int num, const QList<QPointF>& theory, const QList<QPointF>& measured);
    bool externalPlacement(int plat, int num, DstPolygonInfo& info);
    void setCaptureVertices(int num, const QList<QPointF>& theory, const QList<QPointF>& measured);

    mutable QMutex m_mutex;
    bool m_recogStop = false;
    QMap<QString, QString> m_readMap;
    QMap<QString, QString> m_writeMap;
    QTcpSocket* m_socket = nullptr;
    int m_pollIndex = 0;
    QList<QList<QPointF>> m_capture[4];
    // The failed station's error was already shown to the operator.
    bool m_seekErrShown = false;
};
