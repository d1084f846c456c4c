#pragma once
// The card table: one channel per card, card 1 first, and the per-axis values that moves
// and speeds are built from (index [card][axis - 1]). Read from any thread; the lock keeps
// a channel replaced on the GUI thread from being torn out under a worker's move.

#include "motion/useraxiscontrolmanager.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointF>
#include <QVariantList>

class UserCardControlManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int cardNum READ cardNum WRITE setCardNum NOTIFY cardNumChanged)
    Q_PROPERTY(QVariantList cardConnect READ cardConnect NOTIFY cardConnectChanged)
public:
    static UserCardControlManager* ins();
    static constexpr int kCards = 2;
    static constexpr int kAxes = 4;

    // 0: only card 1 takes part in axis mapping and speeds; 1: both cards.
    int cardNum() const;
    void setCardNum(int value);
    // One entry per channel: whether it is open now.
    QVariantList cardConnect() const;
    QList<MccHandle> channels() const;
    MccHandle channel(int cardIndex) const;
    // Puts a channel in place of card index 0 or 1; the old one lives on with its holders.
    void setChannel(int cardIndex, const MccHandle& channel);

    // Axis roles: 0 none, 1 X, 2 Y, 3 Z.
    QList<QList<int>> cardAxisConfig() const;
    void setCardAxisConfig(const QList<QList<int>>& value);
    // Manual speeds, mm/s.
    QList<QList<double>> cardAxisOperatSpeed() const;
    void setCardAxisOperatSpeed(const QList<QList<double>>& value);
    // Pulses per mm.
    QList<QList<int>> cardAxisCoordinateSubdivide() const;
    void setCardAxisCoordinateSubdivide(const QList<QList<int>>& value);

    // The channels of platform plat's X and Y axes are open (plat 0 or 1).
    bool platformOpen(int plat) const;
    // Absolute moves of platform plat's X axis, then its Y axis, to xy (mm); returns at once,
    // without waiting for arrival. Nothing is sent when the platform has no X or Y axis, its
    // channels are not open or a target does not fit in pulses; false then, and false when
    // a card did not take a line.
    bool moveXY(const QPointF& xy, int plat = 0);

    // Two channels, card 1 and card 2; a card that does not connect stays in the list, not open.
    void initCards();
    void shutdown();

signals:
    void cardNumChanged();
    void cardConnectChanged();

private:
    UserCardControlManager();
    struct Axis {
        int card = 0; // index
        int axis = 1; // 1-4 on its card
    };
    // The n-th axis of a role in card-then-axis order, among the cards that take part.
    bool mappedAxis(int role, int n, Axis* out) const;
    void ensureChannels();

    mutable QMutex m_lock;
    QList<MccHandle> m_channels;
    int m_cardNum = 0;
    QList<QList<int>> m_axisConfig;
    QList<QList<double>> m_operatSpeed;
    QList<QList<int>> m_subdivide;
};
