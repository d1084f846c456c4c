#pragma once
// The single-card command manager; it holds the stage position.

#include "base/ovproperty.h"

#include <QThread>

class KMotionManager : public QThread {
    Q_OBJECT
    OV_PROPERTY(double, currentX, setCurrentX, 0.0)
    OV_PROPERTY(double, currentY, setCurrentY, 0.0)
public:
    static KMotionManager* ins();

    // Position of axis 1-4 as last known; nothing is read from a card here.
    Q_INVOKABLE double axisPos(int axis) const;
    // Reply of card 1; empty while no card is connected.
    Q_INVOKABLE QString getMccResponse(const QString& command);
    Q_INVOKABLE void stopMoving();

private:
    KMotionManager();
};
