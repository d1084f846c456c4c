#pragma once
// The card table: one channel per card, card 1 first.

#include "motion/useraxiscontrolmanager.h"

#include <QList>
#include <QObject>
#include <QVariantList>

class UserCardControlManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int cardNum READ cardNum NOTIFY cardNumChanged)
    Q_PROPERTY(QVariantList cardConnect READ cardConnect NOTIFY cardConnectChanged)
public:
    static UserCardControlManager* ins();

    int cardNum() const { return m_channels.size(); }
    QVariantList cardConnect() const;
    QList<MccHandle> channels() const { return m_channels; }

    // Two channels, card 1 and card 2; a card that does not connect stays in the list, not open.
    void initCards();
    void shutdown();

signals:
    void cardNumChanged();
    void cardConnectChanged();

private:
    UserCardControlManager();
    QList<MccHandle> m_channels;
};
