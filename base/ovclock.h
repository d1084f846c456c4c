#pragma once
// The process clock: every sleep, wait, time-out and time stamp of the program goes
// through it, so that tests can drive time or run it faster.

#include <QDateTime>
#include <QtGlobal>

#include <atomic>
#include <mutex>

namespace ov {

// Names the system zone file in TZ when TZ is unset. Without it the C library looks at the
// zone file again for every local time, under its own lock, and threads that stamp log
// lines queue there. A zone changed while the program runs takes effect at its next start.
// Call first in main, before any thread.
void readLocalZoneOnce();

class Clock {
public:
    enum class Mode { Real, Scaled, Driven };

    static Clock& ins();

    // Monotonic milliseconds (logical time; starts near 0 at first use).
    qint64 steadyMs() const;
    // Local wall-clock time for stamps.
    QDateTime now() const;
    // The same instant, local date and local time as now(), held as an offset from UTC
    // (real mode) so that taking it does not go through the C library's zone lookup, which
    // serialises every thread that stamps; for stamps taken on every message.
    QDateTime stampNow() const;
    // Sleeps for logical milliseconds. Driven: advances logical time at once.
    void sleepMs(qint64 ms);
    // Converts a logical duration into the real duration an OS wait should use
    // (poll, QWaitCondition, socket time-outs). Driven mode keeps real durations.
    qint64 realMs(qint64 logicalMs) const;

    // Test controls.
    void setReal();
    void setScaled(double factor);          // logical time runs `factor` times faster
    void setDriven(const QDateTime& start); // logical time moves only by advance()/sleepMs()
    void advance(qint64 ms);                // driven mode only
    void setNow(const QDateTime& t);        // driven mode only
    Mode mode() const;

private:
    Clock();
    qint64 realSteadyMs() const;

    mutable std::mutex m_mutex;
    Mode m_mode = Mode::Real;
    std::atomic<bool> m_real{true}; // m_mode == Real, readable without the lock
    double m_factor = 1.0;
    qint64 m_realBase = 0;    // real steady ms when the mode was set
    qint64 m_logicalBase = 0; // logical steady ms at that moment
    QDateTime m_wallBase;     // logical wall time at that moment
};

// Short forms.
inline qint64 steadyMs() { return Clock::ins().steadyMs(); }
inline QDateTime now() { return Clock::ins().now(); }
inline QDateTime stampNow() { return Clock::ins().stampNow(); }
// The local time at `utcMs` as an offset from UTC. Each thread keeps the zone's offset for the
// quarter of an hour it last asked about (zone changes fall on quarter hours), so the zone is
// looked up about twice a quarter of an hour; a quarter whose two ends differ is looked up
// each time.
QDateTime localStampAt(qint64 utcMs);
inline void sleepMs(qint64 ms) { Clock::ins().sleepMs(ms); }
// Sleeps ms in slices of sliceMs and ends early, returning false, once `stop` is set: a stop
// ends a long pause within one slice.
bool sleepUnless(qint64 ms, const std::atomic<bool>& stop, qint64 sliceMs = 10);

// A deadline in logical time.
class Deadline {
public:
    explicit Deadline(qint64 ms) : m_end(steadyMs() + ms) {}
    bool expired() const { return steadyMs() >= m_end; }
    qint64 remainingMs() const
    {
        qint64 r = m_end - steadyMs();
        return r > 0 ? r : 0;
    }
private:
    qint64 m_end;
};

} // namespace ov
