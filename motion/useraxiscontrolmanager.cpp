#include "motion/useraxiscontrolmanager.h"

UserAxisControlManager::UserAxisControlManager(int cardNo, QObject* parent) : MotionControlManager(cardNo, parent) {}

QString UserAxisControlManager::sendCardCommand(const QString&)
{
    if (!isOpen())
        return QStringLiteral(" ");
    return QString();
}
