#pragma once
// The axis channel of one card (command port 5000).

#include "motion/motioncontrolmanager.h"

#include <QSharedPointer>

class UserAxisControlManager : public MotionControlManager {
    Q_OBJECT
public:
    explicit UserAxisControlManager(int cardNo, QObject* parent = nullptr);

    // " " at once when the channel is not open.
    QString sendCardCommand(const QString& command);
};

using MccHandle = QSharedPointer<UserAxisControlManager>;
