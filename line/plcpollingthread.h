#pragma once
// The PLC automation master: the data-register map shared with the line PLC (DT300-DT390
// from the PLC, DT400-DT490 to it), the register frames, the axis wait of the line moves.

#include "base/ovproperty.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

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
    OV_PROPERTY(bool, allAxisStop, setAllAxisStop, false)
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

signals:
    void recogStopChanged();
    void plcStatusUpdated(const QByteArray& status);
    void errorOccurred(const QString& errorMsg);
    void openMesgForSeekErr();

private:
    // Sends a write frame and judges its reply; logs a refusal with its code.
    bool sendWrite(const QString& frame);

    mutable QMutex m_mutex;
    bool m_recogStop = false;
    QMap<QString, QString> m_readMap;
    QMap<QString, QString> m_writeMap;
};
