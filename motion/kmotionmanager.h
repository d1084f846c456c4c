#pragma once
// The single-card command manager; it holds the stage position.

#include <QThread>

class KMotionManager : public QThread {
    Q_OBJECT
    Q_PROPERTY(double currentX READ currentX WRITE setCurrentX NOTIFY currentXChanged)
    Q_PROPERTY(double currentY READ currentY WRITE setCurrentY NOTIFY currentYChanged)
public:
    static KMotionManager* ins();

    double currentX() const { return m_currentX; }
    void setCurrentX(double value);
    double currentY() const { return m_currentY; }
    void setCurrentY(double value);

    // Position of axis 1-4 as last known; nothing is read from a card here.
    Q_INVOKABLE double axisPos(int axis) const;
    // Reply of card 1; empty while no card is connected.
    Q_INVOKABLE QString getMccResponse(const QString& command);
    Q_INVOKABLE void stopMoving();

signals:
    void currentXChanged();
    void currentYChanged();

private:
    KMotionManager();
    double m_currentX = 0.0;
    double m_currentY = 0.0;
};
