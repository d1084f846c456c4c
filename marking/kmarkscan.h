#pragma once
// The galvo command batcher.

#include <QObject>

#include <atomic>

class KMarkScan : public QObject {
    Q_OBJECT
public:
    static KMarkScan* ins();

    // The batcher's stop flag: the laser test and the patterns end on it. Any thread.
    void setStopFlag(bool stop) { m_stopFlag = stop; }
    bool stopFlag() const { return m_stopFlag; }
    // Card 1 reports 0 for its first galvo buffer.
    bool isGalvoBufferEmpty();

private:
    KMarkScan();
    std::atomic<bool> m_stopFlag{false};
};
