#pragma once
// The IO listening thread: one cycle every 50 ms until its stop flag is set.

#include <QThread>

#include <atomic>

class IOListen : public QThread {
    Q_OBJECT
public:
    static IOListen* ins();

    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

protected:
    void run() override;

private:
    IOListen();
    std::atomic<bool> m_stop{false};
};
