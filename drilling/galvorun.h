#pragma once
// What every galvo drilling body of a worker shares: the head's card channel and on-card
// head, its Z axis, the stop and failure checks, and the bounded waits on the card.

#include "drilling/drilloneentthread.h"

#include <QString>

#include <atomic>
#include <functional>

class GalvoRun {
public:
    enum class Flow { Go, Stop, Fail };

    // A waited Z move, the Z in position poll and a go flag that never comes end after these.
    static constexpr int kZPollTimeoutMs = 65000;
    static constexpr int kGoTimeoutMs = 600000;
    // A busy buffer whose count has not fallen for this long is a stalled card.
    static constexpr int kBufferStallMs = 30000;
    // Passes and laps of one hole at most.
    static constexpr int kMaxPasses = 100000;

    GalvoRun(DrillOneEntThread& worker, int head, const std::atomic<bool>* stop, const std::atomic<bool>* go);

    DrillOneEntThread& w;
    const DrillJob& job;
    const int g;   // head 1-4
    const int h;   // on-card head 1 or 2
    MccHandle c;   // the head's card channel
    int zCard = 0; // zero-based card of the head's Z axis
    int zAxis = 1;
    bool hasZ = false;

    bool stopped() const { return (m_stop && m_stop->load()) || w.stopRequested(); }
    // Stop first: a stop is not a failure.
    Flow flow() const;
    // Latches the worker's failure; the job ends with a warning.
    Flow fail(const QString& why);

    QString direct(const QString& command);
    // A command that can fire the laser (modulation on, a buffer start), sent only while the
    // job is neither stopped nor failed; a stop waits for one already on the wire.
    Flow fire(const QString& command);
    Flow laserOn(int onCardHead);
    void runLine(const QString& command);
    void queue(const QString& line) { w.queueGalvoLine(g, line); }

    // Lines in the head's galvo buffer (0 when the card gives none).
    int galvoCount() const;
    // "M%d05" of the Z axis on its card every 10 ms until the reply begins with '1'.
    Flow waitZInPosition();
    // The go flag, polled every pollMs; each runs before every poll.
    Flow waitGo(int pollMs, const std::function<void()>& each = {});
    // Until the galvo (or motion) buffer of on-card head n reads idle, polled every pollMs.
    // A failed exchange or a count that stops falling fails; stopEnds lets the stop flag end it.
    Flow waitIdle(bool motion, int pollMs, bool stopEnds = true);

    void setZSpeed(double v);
    // The Z of the head to an absolute position, waited for when asked (bounded, ending on a stop).
    void zMove(double position, bool wait);
    void stopZ();

    // |quotient| truncated and capped; 0 when it is not a number.
    static int passCount(double quotient);

    // The circle of a hole for its spiral lines: the bounding box of the centred entity and,
    // for a hatch, the orientation of its first boundary and its parameter set 0.
    struct Circle {
        double cx = 0, cy = 0, ro = 0, ri = 0, d = 0;
        bool cw = false;
        bool spiral = false;
        int dir = 0;
    };
    static Circle circleOf(const KEntityHandle& e);
    // One repetition of a spiral hole of direction 2 (outer radius first) or 3 (inner first):
    // the circle to the start angle, the spiral in and back out, and unless last the circle on
    // to the next start angle.
    void spiralRepetition(const Circle& k, double a0, double step, bool last);
    static QPointF firstVertex(const KEntityHandle& e);
    static double lengthOf(const KEntityHandle& e);
    // The measured placement of the head, logged, applied to a clone of the entity.
    static KEntityHandle placed(DrillOneEntThread& w, const KEntityHandle& entity, int platform, int g);
    static KEntityHandle centred(const KEntityHandle& e);
    // The contour groups of an entity.
    static QList<QVector<KEntityHandle>> groupsOf(const KEntityHandle& e);

private:
    const std::atomic<bool>* m_stop;
    const std::atomic<bool>* m_go;
};
