#pragma once
// The drilling controller.

#include <QThread>
#include <atomic>

class CuttingThreadContorls : public QThread {
    Q_OBJECT
public:
    static CuttingThreadContorls* ins();

    // Stores the stop flag that running drilling work reads; no card is connected here.
    Q_INVOKABLE void setStopFlag(bool stop);
    bool stopFlag() const { return m_stop; }

private:
    CuttingThreadContorls();
    std::atomic<bool> m_stop{false};
};
