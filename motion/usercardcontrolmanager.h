#pragma once
// The card table: the two motion cards with their addresses, channels (card 1 first), axis
// roles, speeds and pulses per unit (per-axis lists are indexed [card][axis - 1]), their
// polled state and the file "CardConfig.json". Read from any thread: values are copied out
// under one lock and lists are replaced whole, so a reader sees the old list or the new one,
// never one being changed. The lists keep their shape, two cards of four axes.

#include "motion/lockedproperty.h"
#include "motion/useraxiscontrolmanager.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QStringList>

#include <memory>

class KMotionState;

// Axis kinds of the maps.
enum AxisMotor { AxisX = 0, AxisY = 1, AxisZ = 2 };

// The marking controller's shift of the drawing onto a new zero point. The controller lives
// above this folder and installs itself.
class ZeroDockPort {
public:
    virtual ~ZeroDockPort() = default;
    virtual void setAbsoluteDocked(const QPointF& p) = 0;
};

class UserCardControlManager : public QObject {
    Q_OBJECT
public:
    static constexpr int kCards = 2;
    static constexpr int kAxes = 4;
    static constexpr int kPositions = 8;
    using AxisPair = QPair<int, int>; // card index 0-1, axis number 1-4
    using AxisMap = QList<AxisPair>;

private:
    mutable QMutex m_lock;

    OV_LOCKED_PROPERTY(int, cardNum, setCardNum, 0)
    OV_LOCKED_PROPERTY(int, cardCuttingMode, setCardCuttingMode, 0)
    OV_LOCKED_PROPERTY(int, cardOverMoveMode, setCardOverMoveMode, 0)
    OV_LOCKED_PROPERTY(QStringList, cardCommPara, setCardCommPara, defaultAddresses())
    OV_LOCKED_PROPERTY(QList<int>, cardCommPort, setCardCommPort, perCard(5000))
    OV_LOCKED_PROPERTY(QList<bool>, cardConnect, setCardConnect, perCard(false))
    OV_LOCKED_PROPERTY(QList<bool>, cardDoubleGalvo, setCardDoubleGalvo, perCard(false))
    OV_LOCKED_PROPERTY(QList<QList<int>>, cardMotorState, setCardMotorState, perAxis(0))
    OV_LOCKED_PROPERTY(QList<QList<double>>, cardAxisPos, setCardAxisPos, perAxis(0.0))
    OV_LOCKED_PROPERTY(QList<QList<double>>, cardAxisRealSpeed, setCardAxisRealSpeed, perAxis(0.0))
    OV_LOCKED_PROPERTY(QList<QList<double>>, cardAxisThoerySpeed, setCardAxisThoerySpeed, perAxis(0.0))
    OV_LOCKED_PROPERTY(QList<int>, cardInputState, setCardInputState, perCard(0))
    OV_LOCKED_PROPERTY(QList<int>, cardOutputState, setCardOutputState, perCard(0))
    OV_LOCKED_PROPERTY(QList<int>, cardExInputState, setCardExInputState, perCard(0))
    OV_LOCKED_PROPERTY(QList<int>, cardExOutputState, setCardExOutputState, perCard(0))
    OV_LOCKED_PROPERTY(QList<QList<int>>, cardAxisConfig, setCardAxisConfig, perAxis(0))
    OV_LOCKED_PROPERTY(QList<QStringList>, cardAxisName, setCardAxisName, perAxisNames())
    OV_LOCKED_PROPERTY(int, xAxisNum, setXAxisNum, 0)
    OV_LOCKED_PROPERTY(int, yAxisNum, setYAxisNum, 0)
    OV_LOCKED_PROPERTY(int, zAxisNum, setZAxisNum, 0)
    OV_LOCKED_PROPERTY(QList<double>, xPos, setXPos, positions())
    OV_LOCKED_PROPERTY(QList<double>, yPos, setYPos, positions())
    OV_LOCKED_PROPERTY(QList<double>, zPos, setZPos, positions())
    OV_LOCKED_PROPERTY(int, nCurrentGalvo, setNCurrentGalvo, 0)
    OV_LOCKED_PROPERTY(QList<QList<double>>, cardAxisWorkSpeed, setCardAxisWorkSpeed, perAxis(50.0))
    OV_LOCKED_PROPERTY(QList<QList<double>>, cardAxisGoLimitSpeed, setCardAxisGoLimitSpeed, perAxis(50.0))
    OV_LOCKED_PROPERTY(QList<QList<double>>, cardAxisGoHomeSpeed, setCardAxisGoHomeSpeed, perAxis(50.0))
    OV_LOCKED_PROPERTY(QList<QList<double>>, cardAxisOperatSpeed, setCardAxisOperatSpeed, perAxis(50.0))
    OV_LOCKED_PROPERTY(QList<QList<int>>, cardAxisCoordinateSubdivide, setCardAxisCoordinateSubdivide, perAxis(1000))
    OV_LOCKED_PROPERTY(QList<QList<double>>, cardAxisVaSpeefTime, setCardAxisVaSpeefTime, perAxis(2000.0))
    OV_LOCKED_PROPERTY(QList<QList<bool>>, cardAxisOpposition, setCardAxisOpposition, perAxis(false))
    OV_LOCKED_PROPERTY(QString, deviceWarningString, setDeviceWarningString, QString())

public:
    static UserCardControlManager* ins();
    ~UserCardControlManager() override;

    // Channels, index 0 for card 1. A holder copies the handle for the time of a use.
    QList<MccHandle> channels() const;
    MccHandle channel(int cardIndex) const;
    // Puts a channel in place of card index 0 or 1 (a closed one for a null handle); the old
    // one lives on with its holders. The connection flags are not touched.
    void setChannel(int cardIndex, const MccHandle& channel);

    // The (card index, axis number) pairs of a kind, in card-then-axis order.
    AxisMap axisMap(AxisMotor kind) const;
    // nCard 0 and nAxis 1 first; false for a kind outside 0-2 or an index outside its map.
    bool getCardAxis(int& nCard, int& nAxis, AxisMotor nXYZ, int nIndex = 0) const;
    // The card axis that has the role of entry index of a kind's map, for a move or a wait:
    // false, with the warning "<who>: 没有电机配置为X1轴" (missingAxisText), when no motor has it.
    // Card 1 axis 1 never takes a missing axis's place: a move or wait of it would report a platform that never moved.
    bool roleAxis(AxisMotor kind, int index, int* card, int* axis, const char* who) const;
    static QString missingAxisText(AxisMotor kind, int index);
    // Heads 0-1 → card 1, 2-3 → card 2, any other → card 1 (getMccByGalvo logs it).
    MccHandle getMccFormGalvo(int nGalvo) const;
    MccHandle getMccByGalvo(int nGalvo) const;

    // The card's channel opened at the last connection attempt and was not disconnected.
    bool connected(int cardIndex) const;
    // The polled position of an axis (card index 0-1, axis 1-4) is stale: its last read
    // failed, and cardAxisPos still holds the one before. Out of range reads as stale.
    bool axisPosStale(int cardIndex, int axis) const;
    void setAxisPosStale(int cardIndex, int axis, bool stale);
    // The channels of platform plat's X and Y axes are connected (plat 0 or 1).
    bool platformOpen(int plat) const;

    // Start-up: the file, the maps, both channels, the poll. Shutdown: outputs off, the poll
    // stopped (at most 5000 ms), the file saved, the cards closed.
    void initCards();
    void shutdown();

    // Absolute move of a mapped axis; false (nothing sent) for an axis outside the map, a
    // card not connected or a target beyond a pulse count, and when the card refused.
    bool moveTo(AxisMotor nXYZ, double pt, int index = 0);
    // The poll thread, owned here.
    KMotionState* motionState() const { return m_state.get(); }
    void setDockPort(ZeroDockPort* port);
    bool hasDockPort() const;

public slots:
    void connectCard(int nCard);
    void disconnectCard(int nCard);
    void updateAxisConfig();
    void loadPara();
    // True when the file was written whole.
    bool savePara();
    void moveStep(int nXYZ, int nIndex, double step);
    void moveToNegativelimit(int nXYZ, int nIndex);
    void moveToPositivelimit(int nXYZ, int nIndex);
    void stopCurSelAxis(int nXYZ, int nIndex);
    void qmlMoveTo(int nXYZ, double pt, int index);
    void qmlMoveTo(int nXYZ, double pt) { qmlMoveTo(nXYZ, pt, 0); }
    // Absolute moves of platform plat's X and then Y axis (plat 0 or 1), without waiting.
    // Nothing is sent when an axis is missing, a card is not connected or a target does not
    // fit in pulses; false then, and false when a card did not take its line.
    bool moveXY(const QPointF& xy, int plat = 0);
    // Z binding of entry index of the Z map: released (axis 0) or bound to its axis.
    bool removeZ(bool remove, int index = 0);
    void moveToZero();
    bool onBtnSetZero();
    void getResponseCard(const QString& strCmd, int nCard);
    void getResponseA();
    void test();
    void setcardOutputState(int selectGalvoNumber, int state);
    void killAllMotor();

signals:
    void notifyXY();
    void notifyCardInfo(const QString& str);

private:
    friend class KMotionState;
    UserCardControlManager();

    template <typename T>
    static QList<T> perCard(const T& v)
    {
        return QList<T>{v, v};
    }
    template <typename T>
    static QList<QList<T>> perAxis(const T& v)
    {
        const QList<T> axes{v, v, v, v};
        return {axes, axes};
    }
    static QList<QStringList> perAxisNames()
    {
        const QStringList axes{QString(), QString(), QString(), QString()};
        return {axes, axes};
    }
    static QList<double> positions() { return QList<double>{0, 0, 0, 0, 0, 0, 0, 0}; }
    static QStringList defaultAddresses();

    struct Target {
        MccHandle channel;
        int card = 0;
        int axis = 1;
        int pulses = 0;
    };
    // The entry index of a kind's map with its channel and the pulses of units; false and a
    // warning when there is none, the card is not connected or the pulses do not fit.
    bool target(AxisMotor kind, int index, double units, const char* what, Target* out) const;
    // The jog slots' entry: kind 0 X, 1 Y, any other Z.
    bool jogAxis(int nXYZ, int nIndex, MccHandle* channel, int* axis, bool* reversed, int* subdivide) const;
    // A new channel to card index i at its stored address and port; closed when the address
    // is no dotted IPv4.
    MccHandle openChannel(int cardIndex);
    QString address(int cardIndex) const;
    int port(int cardIndex) const;

    QList<MccHandle> m_channels;
    bool m_posStale[kCards][kAxes] = {}; // under m_lock
    AxisMap m_maps[3];
    std::unique_ptr<KMotionState> m_state;
    ZeroDockPort* m_dockPort = nullptr;
};
