#pragma once
// The PLC test connection of the PLC dialog with its own socket, its state listener, a
// register reader and a write-signal thread, and a server stub. The production traffic goes
// through the PLC link, not through these.

#include "base/ovproperty.h"

#include <QMutex>
#include <QStringList>
#include <QTcpServer>
#include <QThread>

class PlcPollingThread;
class QTcpSocket;
class PLCDTstate;

class PLCTcpSocket : public QObject {
    Q_OBJECT
    OV_PROPERTY(QString, PLCip, setPLCip, QStringLiteral("127.0.0.1"))
    OV_PROPERTY(ushort, PLCport, setPLCport, ushort(9094))
    OV_PROPERTY(QString, textSendTest, setTextSendTest)
    OV_PROPERTY(QString, serverRece, setServerRece)
    OV_PROPERTY(int, recvCont, setRecvCont, 0)
    OV_PROPERTY(QString, curDT, setCurDT)
    OV_PROPERTY_THEN(keepDTSnapshot, QStringList, DTValues, setDTValues,
                     QStringList{"0", "0", "0", "0", "0", "0", "0", "0"})
    OV_PROPERTY(QStringList, DTlist, setDTlist, QStringList{"300", "303", "320", "323", "340", "342", "350", "390"})
    OV_PROPERTY(int, platformNum, setPlatformNum, 0)
public:
    static constexpr int kConnectMs = 3000;

    static PLCTcpSocket* ins();
    ~PLCTcpSocket() override;

    QTcpSocket* testSocket() const { return m_socket; }
    // The polled words for readers on other threads (the property belongs to the object's).
    QStringList DTSnapshot() const
    {
        QMutexLocker l(&m_snapshotMx);
        return m_snapshot;
    }
    // True for a text that is an IP address (the dialog's host field).
    Q_INVOKABLE bool isAddress(const QString& text) const;
    // Where the production link looks for the PLC (from the configuration at start-up).
    Q_INVOKABLE QString linkHost() const;
    Q_INVOKABLE int linkPort() const;
    // The request loop that initPlcCommunication starts.
    void setPolling(PlcPollingThread* polling) { m_polling = polling; }
    PlcPollingThread* polling() const { return m_polling; }

public slots:
    void plcConnect();
    void sendInfo(const QString& strCmd);
    void writePLCDT(const QString& DTNum, const QString& value);
    void readPLCDT(const QString& DTNum);
    // The writes go out only over a connection made anew; false and nothing written otherwise.
    bool clearPlatform(int platform);
    bool sendCutting(int num);
    int waitStartCut();
    void onTimeout();
    void onReadyRead();
    void initPlcCommunication();
    void handlePlcStatusUpdate(const QByteArray& status);
    void handlePlcError(const QString& errorMsg);
    void init() {}
    void onStateChanged() {}
    void onServerReceChanged() {}

signals:
    void notifyInfo(const QString& str);

private:
    PLCTcpSocket();
    void keepDTSnapshot()
    {
        QMutexLocker l(&m_snapshotMx);
        m_snapshot = m_DTValues;
    }
    mutable QMutex m_snapshotMx;
    QStringList m_snapshot{"0", "0", "0", "0", "0", "0", "0", "0"};
    bool reconnect();

    QTcpSocket* m_socket = nullptr;
    PLCDTstate* m_state = nullptr;
    int m_counter = 0;
    PlcPollingThread* m_polling = nullptr;
};

class PLCDTstate : public QThread {
    Q_OBJECT
    OV_PROPERTY(QStringList, DTValues, setDTValues, QStringList{"0", "0", "0", "0", "0", "0", "0", "0"})
public:
    PLCDTstate() = default;
    ~PLCDTstate() override;

public slots:
    void readPLCDT(const QString& DTNum);
    void writePLCDT(const QString& DTNum, const QString& value);
    void onReadyRead();

protected:
    void run() override;

private:
    bool connectTest();
    QTcpSocket* m_socket = nullptr;
};

class PLCReadSignal : public QObject {
    Q_OBJECT
    OV_PROPERTY(QStringList, DTValues, setDTValues, QStringList{"0", "0", "0", "0", "0", "0", "0", "0"})
    OV_PROPERTY(QStringList, DTlist, setDTlist, QStringList{"300", "303", "320", "323", "340", "342", "350", "390"})
public:
    static PLCReadSignal* ins();
    // Creates the reader, connects its socket to the PLC and asks for DT300.
    static void init();
    QTcpSocket* socket() const { return m_socket; }

public slots:
    void readPLCDT(const QString& DTNum);
    void onReadyRead();

private:
    PLCReadSignal();
    QTcpSocket* m_socket = nullptr;
    QThread* m_worker = nullptr;
};

class PLCWriteSignal : public QThread {
    Q_OBJECT
    OV_PROPERTY(QString, DTNum, setDTNum, QStringLiteral("0"))
    OV_PROPERTY(QString, value, setValue, QStringLiteral("0"))
public:
    static PLCWriteSignal* ins();
    // The outcome of the last write.
    bool lastResult() const { return m_result; }

public slots:
    void writePLCDT();

protected:
    void run() override;

private:
    PLCWriteSignal() = default;
    QMutex m_mutex;
    std::atomic<bool> m_result{false};
};

// Accepts nothing: every incoming connection is closed at once.
class MyTcpServer : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr handle) override;
};
