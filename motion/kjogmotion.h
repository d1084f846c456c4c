#pragma once
// Homing, jog speeds and the processing timer.

#include "base/ovproperty.h"

#include <QThread>

class KJOGMotion : public QThread {
    Q_OBJECT
    OV_PROPERTY(bool, bStartTime, setBStartTime, false)
    // True while a homing run goes on; the card-state watcher gives no limit warnings then.
    OV_PROPERTY(bool, isGoHoming, setIsGoHoming, false)
public:
    static KJOGMotion* ins();

    Q_INVOKABLE void setWorkRange();
    Q_INVOKABLE void applyCoordinateSubdivideParaToBoardCard();
    // The second Y motor follows the first while the work settings ask for a dual drive.
    Q_INVOKABLE void enableDoubleDriveY();
    // Each connected card taking part (index <= cardNum) gets "I<n>24" with the manual speed
    // of its axes 1-4; replies are not examined. Any thread.
    Q_INVOKABLE void applyOperaterSpeedToBoardCard();
    // Sends the work speeds to the connected cards.
    Q_INVOKABLE void applyWorkParaToBoardCard();
    // Time since the processing timer started, "hh:mm:ss.zzz".
    Q_INVOKABLE QString setMarkingTime();
    // The canvas menu's platform moves; recorded only until the jog moves land.
    Q_INVOKABLE void moveSelectGraphToCenter();
    Q_INVOKABLE void moveSelectGraphToPlatPos();
    void applyLimitParaToBoardCard();
    void applyGoHomeParaToBoardCard();

public slots:
    // Called by the login window after a successful login.
    void isGoHomeMessage();

signals:
    void refreshSignal(const QString& text);

private:
    KJOGMotion();
};
