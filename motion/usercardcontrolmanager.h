#pragma once
// The card table: one channel per card, card 1 first.

#include "motion/useraxiscontrolmanager.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QVariantList>

class UserCardControlManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int cardNum READ cardNum NOTIFY cardNumChanged)
    Q_PROPERTY(QVariantList cardConnect READ cardConnect NOTIFY cardConnectChanged)
    // Axis counts and positions of the card table; nothing reports positions without a card.
    Q_PROPERTY(int xAxisNum MEMBER m_xAxisNum NOTIFY axisNumChanged)
    Q_PROPERTY(int yAxisNum MEMBER m_yAxisNum NOTIFY axisNumChanged)
    Q_PROPERTY(int zAxisNum MEMBER m_zAxisNum NOTIFY axisNumChanged)
    Q_PROPERTY(QVariantList xPos MEMBER m_xPos NOTIFY posChanged)
    Q_PROPERTY(QVariantList yPos MEMBER m_yPos NOTIFY posChanged)
    Q_PROPERTY(QVariantList zPos MEMBER m_zPos NOTIFY posChanged)
    Q_PROPERTY(QVariantList cardDoubleGalvo MEMBER m_cardDoubleGalvo NOTIFY cardDoubleGalvoChanged)
    Q_PROPERTY(int cardCuttingMode MEMBER m_cardCuttingMode NOTIFY cardCuttingModeChanged)
    Q_PROPERTY(int cardOverMoveMode MEMBER m_cardOverMoveMode NOTIFY cardOverMoveModeChanged)
public:
    static UserCardControlManager* ins();

    int cardNum() const { return m_channels.size(); }
    QVariantList cardConnect() const;
    QList<MccHandle> channels() const { return m_channels; }

    // Two channels, card 1 and card 2; a card that does not connect stays in the list, not open.
    void initCards();
    void shutdown();

    // Jog and moves; without a connected card they only record the call.
    Q_INVOKABLE void moveStep(int nXYZ, int nIndex, double step);
    Q_INVOKABLE void moveToPositivelimit(int nXYZ, int nIndex);
    Q_INVOKABLE void moveToNegativelimit(int nXYZ, int nIndex);
    Q_INVOKABLE void stopCurSelAxis(int nXYZ, int nIndex);
    Q_INVOKABLE void moveXY(const QPointF& xy, int plat);
    Q_INVOKABLE void qmlMoveTo(int nXYZ, double pt, int index);
    // No position is known without a card, so no zero can be set.
    Q_INVOKABLE bool onBtnSetZero();
    Q_INVOKABLE void moveToZero();

signals:
    void cardNumChanged();
    void cardConnectChanged();
    void axisNumChanged();
    void posChanged();
    void cardDoubleGalvoChanged();
    void cardCuttingModeChanged();
    void cardOverMoveModeChanged();

private:
    int m_xAxisNum = 1;
    int m_yAxisNum = 1;
    int m_zAxisNum = 1;
    QVariantList m_xPos{0.0, 0.0};
    QVariantList m_yPos{0.0, 0.0};
    QVariantList m_zPos{0.0, 0.0, 0.0, 0.0};
    QVariantList m_cardDoubleGalvo{false, false};
    int m_cardCuttingMode = 0;
    int m_cardOverMoveMode = 0;
    UserCardControlManager();
    QList<MccHandle> m_channels;
};
