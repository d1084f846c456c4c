#pragma once
// Manager of the two motion cards.

#include "motion/useraxiscontrolmanager.h"

#include <QList>
#include <QObject>

class UserMccControlManager : public QObject {
    Q_OBJECT
public:
    static UserMccControlManager* ins();

    void init();
    void deinit();
    // Clears the 32 one-byte axis flags.
    void resetAxisFlags();
    QList<UserAxisControlManager*> channels() const { return m_channels; }

private:
    UserMccControlManager();
    UserAxisControlManager m_card1{1};
    UserAxisControlManager m_card2{2};
    QList<UserAxisControlManager*> m_channels;
};
