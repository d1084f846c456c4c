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

namespace {
QString num(double v) { return QString::number(v, 'g', 10); }
}

void UserCardControlManager::moveStep(int nXYZ, int nIndex, double step)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveStep(%1,%2,%3)").arg(nXYZ).arg(nIndex).arg(num(step)));
}

void UserCardControlManager::moveToPositivelimit(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveToPositivelimit(%1,%2)").arg(nXYZ).arg(nIndex));
}

void UserCardControlManager::moveToNegativelimit(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveToNegativelimit(%1,%2)").arg(nXYZ).arg(nIndex));
}

void UserCardControlManager::stopCurSelAxis(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::stopCurSelAxis(%1,%2)").arg(nXYZ).arg(nIndex));
}

void UserCardControlManager::moveXY(const QPointF& xy, int plat)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveXY(%1,%2,%3)").arg(num(xy.x()), num(xy.y())).arg(plat));
}

void UserCardControlManager::qmlMoveTo(int nXYZ, double pt, int index)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::qmlMoveTo(%1,%2,%3)").arg(nXYZ).arg(num(pt)).arg(index));
}

bool UserCardControlManager::onBtnSetZero()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::onBtnSetZero"));
    return false;
}

void UserCardControlManager::moveToZero()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveToZero"));
}
