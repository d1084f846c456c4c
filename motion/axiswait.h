#pragma once
// Waiting for one axis of a card table card to finish its move.

#include <QThread>
#include <QVector>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace ov {

// Blocks the caller: 20 ms, then until the axis's move is done (at most 60000 ms, result 1),
// then until it is in position (polled every 20 ms, at most 5000 ms more, result 2); 0 when
// both came. card is 1 or 2 (the card table's card index card - 1); 1 when it has no channel.
// A set stop ends it within one poll (result 1).
int waitAxisDone(int card, int axis, const std::atomic<bool>* stop = nullptr);

// The waits a caller on the GUI thread asks for: the window must not sit in them, so they run
// here one after the other and report back through their callbacks (called on this thread).
// Shutdown stops and joins it.
class AxisWaiter : public QThread {
    Q_OBJECT
public:
    static AxisWaiter* ins();
    // True on the application's thread, where a wait of up to 65 s must not block.
    static bool onGuiThread();

    // Queues waitAxisDone for each axis of card, in order; done(axis, result) after each.
    void post(int card, const QVector<int>& axes, std::function<void(int axis, int result)> done);
    // Queues card or PLC work a window asked for (exchanges that may wait out a link's
    // time-outs), run here in order with the waits; it reports by its own signal. A stop
    // drops it unrun.
    void post(std::function<void()> work);
    // Ends the wait under way within one poll and drops the queued ones (each reports 1).
    void requestStop();
    // Test seam: nothing queued and nothing under way.
    bool idle() const;

protected:
    void run() override;

private:
    AxisWaiter() = default;
    // A wait still under way at exit ends with the stop.
    ~AxisWaiter() override;
    struct Job {
        int card = 0;
        int axis = 0;
        std::function<void(int, int)> done;
        std::function<void()> work; // set for work, in place of a wait
    };
    void enqueue(std::deque<Job> jobs);
    mutable std::mutex m_mx;
    std::deque<Job> m_jobs;
    bool m_busy = false; // the thread runs or is about to
    std::atomic<bool> m_stop{false};
};

} // namespace ov
