#pragma once
// Homing, jog speeds and the processing timer.

#include <QThread>

class KJOGMotion : public QThread {
    Q_OBJECT
    Q_PROPERTY(bool bStartTime READ bStartTime WRITE setBStartTime NOTIFY bStartTimeChanged)
public:
    static KJOGMotion* ins();

    bool bStartTime() const { return m_bStartTime; }
    void setBStartTime(bool value);

    void setWorkRange();
    void applyCoordinateSubdivideParaToBoardCard();
    // Each connected card taking part (index <= cardNum) gets "I<n>24" with the manual speed
    // of its axes 1-4; replies are not examined. Any thread.
    void applyOperaterSpeedToBoardCard();
    void applyLimitParaToBoardCard();
    void applyGoHomeParaToBoardCard();

public slots:
    // Called by the login window after a successful login.
    void isGoHomeMessage();

signals:
    void bStartTimeChanged();
    void refreshSignal(const QString& text);

private:
    KJOGMotion();
    bool m_bStartTime = false;
};
