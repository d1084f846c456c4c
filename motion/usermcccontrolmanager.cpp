#include "motion/usermcccontrolmanager.h"

#include "base/kcallrecorder.h"
#include "settings/kmarksetting.h"

UserMccControlManager* UserMccControlManager::ins()
{
    static UserMccControlManager instance;
    return &instance;
}

UserMccControlManager::UserMccControlManager() = default;

void UserMccControlManager::init()
{
    KCallRecorder::ins()->record(QStringLiteral("UserMccControlManager::init"));
    // The stored card count of the main configuration, loaded later, replaces this.
    KMarkSetting::ins()->setNCardNumber(2);
    if (m_channels.isEmpty())
        m_channels = {&m_card1, &m_card2};
}

void UserMccControlManager::deinit()
{
    KCallRecorder::ins()->record(QStringLiteral("UserMccControlManager::deinit"));
    for (UserAxisControlManager* c : m_channels)
        c->close();
}

void UserMccControlManager::resetAxisFlags()
{
    KCallRecorder::ins()->record(QStringLiteral("UserMccControlManager::resetAxisFlags"));
}
