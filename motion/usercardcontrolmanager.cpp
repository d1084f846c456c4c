#include "motion/usercardcontrolmanager.h"
#include "document/kcallrecorder.h"
#include "settings/systemparameter.h"

UserCardControlManager* UserCardControlManager::ins()
{
    static UserCardControlManager instance;
    return &instance;
}

UserCardControlManager::UserCardControlManager()
{
    // The version query of the system parameters reaches the cards through this table.
    SystemParameter::ins()->setCardCommandHook([this](int channel, const QString& command) {
        const QList<MccHandle> list = channels();
        if (channel < 0 || channel >= list.size() || !list.at(channel))
            return QStringLiteral(" ");
        return list.at(channel)->sendCardCommand(command);
    });
}

QVariantList UserCardControlManager::cardConnect() const
{
    QVariantList list;
    for (const MccHandle& c : m_channels)
        list.append(c->isOpen());
    return list;
}

void UserCardControlManager::initCards()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::initCards"));
    if (m_channels.isEmpty()) {
        for (int card = 1; card <= 2; ++card)
            m_channels.append(MccHandle::create(card));
        emit cardNumChanged();
    }
    for (const MccHandle& c : m_channels) {
        if (c->open())
            c->sendCardCommand(QStringLiteral("a"));
    }
    emit cardConnectChanged();
}

void UserCardControlManager::shutdown()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::shutdown"));
    for (const MccHandle& c : m_channels) {
        if (!c->isOpen())
            continue;
        c->sendCardCommand(QStringLiteral("SPWM CLOSE"));
        c->sendCardCommand(QStringLiteral("SPWM2 CLOSE"));
        c->close();
    }
    emit cardConnectChanged();
}
