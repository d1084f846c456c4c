#pragma once
// The Z companion of a flying cut: while the segments of the current flight run, it feeds Z
// down by the layer's step per pass, segment by segment, at the rate that segment's time gives.
// It reads the flying cut's segment list through the run hooks.

#include <QThread>

#include <atomic>

class KFlyProcessZAxle : public QThread {
    Q_OBJECT
public:
    explicit KFlyProcessZAxle(QObject* parent = nullptr) : QThread(parent) {}
    ~KFlyProcessZAxle() override;

    // Index into the per-layer lists.
    std::atomic<int> headIndex{0};
    // While set, the Z moves do not wait for the axis.
    std::atomic<bool> skipWait{false};

    // Axis 3 of the single-card manager to z (mm); with wait, until it is in position, the stop
    // or the time-out. False when the wait did not end in position.
    bool moveZ(double z, bool relative, bool wait);
    // The axis's speed variable "i<axis>24".
    void setZValue(int axis, double value);

    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    // Stops and joins the thread (bounded); false when it did not end in time.
    bool stopAndWait(int ms);
    // Starts a run; the stop of an earlier run is cleared first.
    void start(QThread::Priority priority = QThread::InheritPriority);

protected:
    void run() override;

private:
    std::atomic<bool> m_stop{false};
};
