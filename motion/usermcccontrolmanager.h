#pragma once
// The two-card view: card 1 and card 2 addressed by card number, with per-card jog and query
// slots and per-card status properties. Its channels are the card table's channels of the
// same cards, looked up at each use, so a reconnected card is reached through its new channel.

#include "base/ovproperty.h"
#include "motion/useraxiscontrolmanager.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

class UserMccControlManager;

// The view's own status poll of both cards. Nothing in the program starts it: the card table's
// poll publishes the card states.
class MotionState : public QThread {
    Q_OBJECT
public:
    explicit MotionState(UserMccControlManager* view);
    void requestStop() { m_stop = true; }
    // One round over both cards without the pause.
    void pass();

protected:
    void run() override;

private:
    UserMccControlManager* m_view;
    std::atomic<bool> m_stop{false};
};

class UserMccControlManager : public QObject {
    Q_OBJECT
    OV_PROPERTY(QList<int>, motorState, setMotorState, QList<int>{0, 0, 0, 0, 0})
    OV_PROPERTY(QList<double>, axisPos, setAxisPos, QList<double>{0, 0, 0, 0, 0})
    OV_PROPERTY(QList<double>, axisRealSpeed, setAxisRealSpeed, QList<double>{0, 0, 0, 0, 0})
    OV_PROPERTY(QList<double>, axisThoerySpeed, setAxisThoerySpeed, QList<double>{0, 0, 0, 0, 0})
    OV_PROPERTY(int, inputState, setInputState, 0)
    OV_PROPERTY(int, outputState, setOutputState, 0)
    OV_PROPERTY(int, exInputState, setExInputState, 0)
    OV_PROPERTY(int, exOutputState, setExOutputState, 0)
    OV_PROPERTY(QList<int>, motorState2, setMotorState2, QList<int>{0, 0, 0, 0, 0})
    OV_PROPERTY(QList<double>, axisPos2, setAxisPos2, QList<double>{0, 0, 0, 0, 0})
    OV_PROPERTY(QList<double>, axisRealSpeed2, setAxisRealSpeed2, QList<double>{0, 0, 0, 0, 0})
    OV_PROPERTY(QList<double>, axisThoerySpeed2, setAxisThoerySpeed2, QList<double>{0, 0, 0, 0, 0})
    OV_PROPERTY(int, inputState2, setInputState2, 0)
    OV_PROPERTY(int, outputState2, setOutputState2, 0)
    OV_PROPERTY(int, exInputState2, setExInputState2, 0)
    OV_PROPERTY(int, exOutputState2, setExOutputState2, 0)
    OV_PROPERTY(QString, deviceWarningString, setDeviceWarningString)
public:
    // Axis wait states.
    enum { InPosition = 0, MoveTimedOut = 1, InPositionTimedOut = 2 };
    static constexpr int kLaserRunning = 1;

    static UserMccControlManager* ins();
    ~UserMccControlManager() override;

    // Start-up, before the card table's cards: the card count of the mark settings.
    void init();
    // The crash path: logs; the channels belong to the card table and stay.
    void deinit();
    // Card 1's channel for n 1, card 2's for any other n; null before the card table has one.
    MccHandle getCard(int n) const;
    void resetAxisFlags();
    // Entries of the axis wait-state table (card 1-2, axis 1-4) and of the laser table (1-4).
    int axisFlag(int card, int axis) const;
    void setAxisFlag(int card, int axis, int state);
    int laserStatus(int laser) const;
    void setLaserStatus(int laser, int status);
    // "FLC ?A" replies: bits 0 and 1 exchanged, bit 2 kept, the rest dropped.
    static int laserStatusCode(int reply);
    static QString laserStatusText(int code);
    // The status poll (never started by the program); false when card 1 is not open.
    bool startMotionStateThread();
    MotionState* motionState() const { return m_state.get(); }

public slots:
    void getResponse(const QString& strCmd);
    void getResponseCard(const QString& strCmd, int nCardNo);
    double getCurSelAxisPos(int nCard, int nAxis);
    void stopCurSelAxis(int nCard, int nAxis);
    void moveStep(int nCard, int nAxis, double step);
    void moveToNegativelimit(int nCard, int nAxis);
    void moveToPositivelimit(int nCard, int nAxis);
    void moveToXY(int nCard, QPointF xy);
    bool nCardiIsEnable(int nCard);

signals:
    void notifyCutterPosition(QPointF value);
    void notifyMoterStateSet(QList<int> state);
    void notifyMoterState2Set(QList<int> state);
    void notifyAxisPosSet(QList<double> pos);
    void notifyAxisPos2Set(QList<double> pos);
    void notifyAxisRealSpeedSet(QList<double> speed);
    void notifyAxisThoerySpeedSet(QList<double> speed);
    void notifyCard1Info(const QString& str);
    void notifyCard2Info(const QString& str);

private:
    friend class MotionState;
    UserMccControlManager();
    // The channel of card 1 or 2, null for other numbers.
    MccHandle cardOf(int nCard) const;
    // Either card's channel is open.
    bool anyOpen() const;

    mutable QMutex m_tableLock;
    int m_axisFlags[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    int m_laserStatus[4] = {kLaserRunning, kLaserRunning, kLaserRunning, kLaserRunning};
    std::unique_ptr<MotionState> m_state;
};
