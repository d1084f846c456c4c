/*
 * Computes logical time as a stored base plus the real time elapsed since that base, so a change
 * of mode only has to set new bases. One mutex guards the mode, the factor and the bases, while
 * m_real repeats the mode test for stampNow(), which takes no lock in real mode. Steady time
 * carries on across mode changes, and sleepUnless() measures against it through Deadline. Driven
 * mode has no elapsed part: its bases move only when a caller moves them.
 */
#include "base/ovclock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace ov {

void readLocalZoneOnce()
{
    // A TZ that is already set, even to an empty text, is left as it is.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime"); // the C library's default, which Qt reads as such
}

Clock& Clock::ins()
{
    static Clock clock;
    return clock;
}

Clock::Clock()
{
    m_realBase = realSteadyMs();
    m_logicalBase = 0;
    m_wallBase = QDateTime::currentDateTime();
}

qint64 Clock::realSteadyMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// In scaled mode with a base of 5000 and factor 10, 200 real milliseconds after the switch give
// 5000 + 200 * 10 = 7000.
qint64 Clock::steadyMs() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    switch (m_mode) {
    case Mode::Real: return m_logicalBase + (realSteadyMs() - m_realBase);
    case Mode::Scaled: return m_logicalBase + qint64((realSteadyMs() - m_realBase) * m_factor);
    case Mode::Driven: return m_logicalBase;
    }
    return 0;
}

QDateTime Clock::now() const
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        switch (m_mode) {
        case Mode::Real: break;
        case Mode::Scaled: return m_wallBase.addMSecs(qint64((realSteadyMs() - m_realBase) * m_factor));
        case Mode::Driven: return m_wallBase;
        }
    }
    // Outside the lock: threads stamping at once queue only where the C library makes them.
    return QDateTime::currentDateTime();
}

QDateTime Clock::stampNow() const
{
    // No lock on the way of every stamp: the mode is read on its own.
    return m_real.load() ? localStampAt(QDateTime::currentMSecsSinceEpoch()) : now();
}

namespace {

int zoneOffsetAt(qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc(); }

} // namespace

QDateTime localStampAt(qint64 utcMs)
{
    // Divides evenly into the day, so rounding down from the epoch gives the quarter's start.
    constexpr qint64 kQuarter = 15 * 60 * 1000;
    struct Cache {
        // With start above end, every value is either below 1 or at least 0, so a thread's first
        // call always looks the zone up.
        qint64 start = 1;
        qint64 end = 0; // empty
        int offset = 0;
    };
    thread_local Cache cache;
    if (utcMs < cache.start || utcMs >= cache.end) {
        // Rounds down on both sides of the epoch: 1000000 gives 900000, and -1 gives -900000,
        // where plain division would round towards zero and give 0.
        const qint64 start =
            utcMs >= 0 ? utcMs / kQuarter * kQuarter : -((-utcMs + kQuarter - 1) / kQuarter) * kQuarter;
        // Equal offsets at the first and last millisecond let the whole quarter share one cached
        // value. Otherwise the exact instant is looked up and the cache keeps its earlier quarter.
        const int first = zoneOffsetAt(start), last = zoneOffsetAt(start + kQuarter - 1);
        if (first != last)
            return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, zoneOffsetAt(utcMs));
        cache = Cache{start, start + kQuarter, first};
    }
    return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, cache.offset);
}

void Clock::sleepMs(qint64 ms)
{
    // A negative sleep would move driven time backwards.
    if (ms < 0)
        ms = 0;
    Mode mode;
    double factor;
    {
        // The lock covers only the copy and the driven step, so other threads can read the clock
        // during the real sleep below.
        std::lock_guard<std::mutex> l(m_mutex);
        mode = m_mode;
        factor = m_factor;
        if (mode == Mode::Driven) {
            m_logicalBase += ms;
            m_wallBase = m_wallBase.addMSecs(ms);
        }
    }
    if (mode == Mode::Driven) {
        // Let other threads see the new time; never spin.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        return;
    }
    // At factor 10, 1000 logical milliseconds become 100 real ones. Going on in microseconds keeps
    // the fraction of short sleeps.
    const double real = mode == Mode::Scaled ? double(ms) / factor : double(ms);
    std::this_thread::sleep_for(std::chrono::microseconds(qint64(real * 1000.0)));
}

bool sleepUnless(qint64 ms, const std::atomic<bool>& stop, qint64 sliceMs)
{
    // A slice of 0 would never move driven time forward, and the loop would not end.
    sliceMs = std::max<qint64>(1, sliceMs);
    const Deadline deadline(ms);
    // The stop flag is tested before the time left, so a stop already set returns false even for a
    // pause of 0. A pause of 25 with slices of 10 sleeps 10, 10 and at most 5.
    while (!stop) {
        const qint64 left = deadline.remainingMs();
        if (left <= 0)
            return true;
        Clock::ins().sleepMs(std::min(left, sliceMs));
    }
    return false;
}

qint64 Clock::realMs(qint64 logicalMs) const
{
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_mode == Mode::Scaled && m_factor > 0) {
        const qint64 r = qint64(double(logicalMs) / m_factor);
        // At factor 10, a wait of 5 comes out as 0, which would turn an OS wait into a busy poll,
        // so a positive wait stays at least 1.
        return logicalMs > 0 && r == 0 ? 1 : r;
    }
    return logicalMs;
}

void Clock::setReal()
{
    // Read before the lock is taken, because steadyMs() locks the same non-recursive mutex. The
    // other mode setters keep this order too.
    const qint64 logical = steadyMs();
    std::lock_guard<std::mutex> l(m_mutex);
    m_mode = Mode::Real;
    m_real.store(true);
    m_factor = 1.0;
    m_realBase = realSteadyMs();
    m_logicalBase = logical;
}

void Clock::setScaled(double factor)
{
    const qint64 logical = steadyMs();
    const QDateTime wall = now();
    std::lock_guard<std::mutex> l(m_mutex);
    m_mode = Mode::Scaled;
    m_real.store(false);
    // A factor of 0 or less falls back to 1, which keeps the division in sleepMs() valid.
    m_factor = factor > 0 ? factor : 1.0;
    m_realBase = realSteadyMs();
    m_logicalBase = logical;
    m_wallBase = wall;
}

void Clock::setDriven(const QDateTime& start)
{
    const qint64 logical = steadyMs();
    std::lock_guard<std::mutex> l(m_mutex);
    m_mode = Mode::Driven;
    m_real.store(false);
    m_logicalBase = logical;
    m_wallBase = start;
}

void Clock::advance(qint64 ms)
{
    std::lock_guard<std::mutex> l(m_mutex);
    // Steps of 0 or less are ignored, so steady time cannot run backwards here.
    if (m_mode != Mode::Driven || ms <= 0)
        return;
    m_logicalBase += ms;
    m_wallBase = m_wallBase.addMSecs(ms);
}

// Moves the wall time only. Steady time stays, so running deadlines are not affected by a jump of
// the date.
void Clock::setNow(const QDateTime& t)
{
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_mode == Mode::Driven)
        m_wallBase = t;
}

Clock::Mode Clock::mode() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_mode;
}

} // namespace ov
