#pragma once
// Automatic mark-offset test thread.

#include <QThread>

#include <atomic>

class KAutoMarkPointRecong : public QThread {
    Q_OBJECT
public:
    static KAutoMarkPointRecong* ins();

    // Set from the GUI thread to end the test; its waits read it.
    bool stopAutoRecong() const { return m_stopAutoRecong; }
    void setStopAutoRecong(bool stop) { m_stopAutoRecong = stop; }

private:
    KAutoMarkPointRecong();
    std::atomic<bool> m_stopAutoRecong{false};
};
