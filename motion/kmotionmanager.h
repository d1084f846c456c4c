#pragma once
// The single-card manager: card command lines and queries for card 1, with its last polled
// axis and IO states and the command logs "cmd.txt" (queries) and "cnc.txt" (program lines).
// It shares card 1's link with the card table: whatever it sends goes through the card
// table's card-1 channel while that channel is open, and is logged (and answered empty)
// otherwise. Called from any thread.

#include "motion/lockedproperty.h"
#include "motion/useraxiscontrolmanager.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QPointF>
#include <QThread>
#include <QVector>

#include <atomic>

// The manager's link: the command logs and the state of card 1's channel.
class KMccLink {
public:
    KMccLink();
    ~KMccLink();
    KMccLink(const KMccLink&) = delete;
    KMccLink& operator=(const KMccLink&) = delete;

    // (Re)opens both logs, truncated, in the data directory; construction does it.
    void openLogs();
    // Whether card 1's channel is open; the link is never configured here, so slot 1 stays
    // the card table's.
    bool connect(const QString& address, int port);
    // Closes nothing: slot 1 belongs to the card-1 channel.
    void close();
    bool isConnected() const;

    // The reply, "" when card 1 is closed or the exchange failed. Logged unless it is a
    // position or motor-state poll, "PR" or an IO word.
    QString query(const QString& cmd);
    // Logged always; sent as a program line while card 1 is open. True when the card took it.
    bool sendLine(const QString& line);
    // The uploaded block, copied; false when closed, failed or empty.
    bool upload(QByteArray& out, int mask);
    bool fileDownload(const QString& path);
    bool fileUpload(const QString& path, int mask);
    // The card-1 channel while it is open, else null.
    MccHandle channel() const;

    // The filter of "cmd.txt".
    static bool logged(const QString& cmd);

private:
    void append(QFile& log, const QString& line);

    QMutex m_logLock; // whole lines from every thread
    QFile m_cmdLog;
    QFile m_cncLog;
};

class KMotionManager : public QThread {
    Q_OBJECT
    mutable QMutex m_lock;
    OV_LOCKED_PROPERTY(bool, homing, setHoming, false)
    OV_LOCKED_PROPERTY(double, currentX, setCurrentX, 0.0)
    OV_LOCKED_PROPERTY(double, currentY, setCurrentY, 0.0)
    OV_LOCKED_PROPERTY(double, currentZ, setCurrentZ, 0.0)
    OV_LOCKED_PROPERTY(double, currentW, setCurrentW, 0.0)
    OV_LOCKED_PROPERTY(int, inputState, setInputState, 0)
    OV_LOCKED_PROPERTY(int, outputState, storeOutputState, 0)
    OV_LOCKED_PROPERTY(int, exInputState, setExInputState, 0)
    OV_LOCKED_PROPERTY(int, exOutputState, storeExOutputState, 0)
    OV_LOCKED_PROPERTY(QList<int>, motorState, setMotorState, QVector<int>(kAxes + 1, 0).toList())
    OV_LOCKED_PROPERTY(QList<double>, axisPos, setAxisPos, QVector<double>(kAxes + 1, 0.0).toList())
    OV_LOCKED_PROPERTY(QList<double>, axisRealSpeed, setAxisRealSpeed, QVector<double>(kAxes + 1, 0.0).toList())
    OV_LOCKED_PROPERTY(QList<double>, axisThoerySpeed, setAxisThoerySpeed, QVector<double>(kAxes + 1, 0.0).toList())
    OV_LOCKED_PROPERTY(QString, strCommPara, setStrCommPara, QStringLiteral("192.6.6.6"))
    OV_LOCKED_PROPERTY(int, commPort, setCommPort, 5000)
public:
    static constexpr int kAxes = 12;
    static KMotionManager* ins();
    ~KMotionManager() override;

    KMccLink& link() { return m_link; }

    // The poll loop: nothing in the program starts it.
    void startPolling();
    void stopPolling();
    // "#%d->%dJ" with each axis's pulses per unit, axes 1-12.
    void sendAxisScaling();
    // The logged exchange of getMccResponse on the caller's thread (what C++ callers use).
    QString mccResponse(const QString& cmd);

public slots:
    QString getResponse(const QString& cmd);
    // The logged exchange. A window's call (on the GUI thread) goes to the card worker instead:
    // it returns "" at once and the reply comes with mccResponded.
    QString getMccResponse(const QString& cmd);
    void sendLine(const QString& cmd);
    void activation();
    void moveTo(int axis, double position);
    void moveToXY(const QPointF& xy);
    void moveStep(int axis, double step);
    void moveToPositivelimit(int axis);
    void moveToNegativelimit(int axis);
    void moveToPositivelimit(int axis, int speed);
    void moveToNegativelimit(int axis, int speed);
    void stopMoving(int axis);
    int getInputState();
    int getOutputState();
    int getExInputState();
    int getExOutputState();
    void setOutputState(int state);
    void setExOutputState(int state);
    // Read-modify-write under card 1's channel lock; nothing is written after a failed read.
    void setOutputPinState(int pin, bool isOn);
    void setExOutputPinState(int pin, bool isOn);
    bool getInputPinState(int pin);
    bool getOutputPinState(int pin);
    QString getMotorInfo(int axis);
    int getBufferCount();
    void fileDownload(const QString& filename);
    void fileUpload(const QString& filename, int mode);
    QByteArray getDiffMeasure();

signals:
    void mccResponded(const QString& cmd, const QString& reply);
    void notifyCutterPosition(QPointF pos);
    void notifyMoterStateSet(QList<int> state);
    void notifyAxisPosSet(QList<double> pos);
    void notifyAxisRealSpeedSet(QList<double> speed);
    void notifyAxisThoerySpeedSet(QList<double> speed);

protected:
    void run() override;

private:
    KMotionManager();
    int word(const QString& cmd);
    // The axis's pulses for a distance in machine units, toward zero.
    static int pulses(int axis, double units);
    static bool reversed(int axis);
    void pollOnce();

    KMccLink m_link;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false}; // the handshake word: cleared when the loop ends
};
