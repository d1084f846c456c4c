#pragma once
// The drilling controller.

#include <QThread>

#include <atomic>

class CuttingThreadContorls : public QThread {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
public:
    static CuttingThreadContorls* ins();

    // Stores the stop flag that running drilling work reads; no card is connected here.
    Q_INVOKABLE void setStopFlag(bool stop);
    bool stopFlag() const { return m_stop; }

    // Starts the drilling of the chosen heads; nothing drills without a card.
    Q_INVOKABLE void startFourLaserHeadDrill(bool laserHeadNo1, bool laserHeadNo2);
    // True while a drilling job runs; the start buttons are locked meanwhile.
    bool isRunning() const { return m_running; }

signals:
    void isRunningChanged();

public:
    // Set by the controller's own run.
    void setRunning(bool running);

private:
    CuttingThreadContorls();
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
};
