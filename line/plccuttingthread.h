#pragma once
// The shared flags of the cutting process with the stage, Z and galvo-buffer helpers that
// drilling, marking and the camera operations move and wait with, and the galvo lines of the
// per-head cutting threads.

#include "entity/kentity.h"
#include "line/atomicproperty.h"

#include <QMutex>
#include <QPointF>
#include <QString>
#include <QThread>

#include <atomic>

class KEntityHatch;
class KEntityPolyline;
class UserAxisControlManager;

class PlcCuttingThread : public QThread {
    Q_OBJECT
    OV_ATOMIC_PROPERTY(bool, Starttiming, setStarttiming, false)
    OV_ATOMIC_PROPERTY(bool, plcCutStop, setPlcCutStop, false)
    OV_ATOMIC_PROPERTY(int, currentGalvo, setCurrentGalvo, 0)
    OV_ATOMIC_PROPERTY(bool, startMoveXY, setStartMoveXY, true)
    OV_ATOMIC_PROPERTY(bool, isOnCutPos, setIsOnCutPos, false)
    OV_ATOMIC_PROPERTY(double, cutZeroX, setCutZeroX, 0.0)
    OV_ATOMIC_PROPERTY(double, cutZeroY, setCutZeroY, 0.0)
public:
    using StopFlag = const std::atomic<bool>*;

    static constexpr int kWaitMs = 60000;      // bound of the stage, Z and buffer waits
    static constexpr int kPollMs = 20;         // pause between card queries
    static constexpr int kPacketLimit = 1400;  // characters of one galvo packet
    static constexpr int kBufferRoom = 180000; // used count a packet waits below
    static constexpr double kSamePointMm = 0.01;

    // Outcome of a Z move with wait.
    enum ZResult { ZDone = 0, ZTimedOut = 1, ZNotInPosition = 2, ZStopped = 3, ZNotSent = -1 };

    static PlcCuttingThread* ins();

    // The stage token of the per-head threads: true for the one caller that took it.
    bool takeStage();
    void giveStage() { setStartMoveXY(true); }

    // Moves X (first X entry) and Y (platform 1: first Y entry, platform 2: second); true
    // when sent and, with wait, both axes report in position within kWaitMs. A stop flag at
    // true ends the wait with false. Other platforms send nothing.
    bool moveToXY(int platform, double x, double y, bool relative, bool wait, StopFlag stop = nullptr);
    bool moveToXY(double x, double y, bool relative, bool wait, StopFlag stop = nullptr)
    {
        return moveToXY(1, x, y, relative, wait, stop);
    }
    // Z of head 1-4; with wait the result of waitAxisDone, without it ZDone once sent.
    int zMoveTo(int head, double position, bool relative, bool wait);
    // The same move; the wait aborts the head's galvo output when its cutting thread is told
    // to stop (ZStopped).
    int zMoveToCheckStop(int head, double position, bool relative, bool wait);
    bool setAxisSpeed(int axis, double value, int card);
    bool stopAxis(UserAxisControlManager* channel, int axis);
    void stopXY();
    void stopZ(int head);
    // Until the card's galvo buffer 1 or 2 has run empty; false on time-out or stop.
    bool waitGalvoBufferEmpty(int card, int buffer, StopFlag stop = nullptr);

    // Galvo lines of the per-head threads, packed per head ("@G1<$line|line|").
    bool queueGalvoLine(int head, const QString& line);
    bool queueMotionLine(int head, const QString& line);
    QString packet(int head) const;
    void clearPacket(int head);
    // The head's packet buffer, cleared in the same step.
    QString takePacket(int head);
    int queuedLines() const { return m_queued; }

    void addDrillCommands(const QPointF& point, const KEntity& entity, int step, int head);
    void addPolylineCommands(const KEntityPolyline& polyline, int head, StopFlag stop = nullptr);
    void addHatchSpiral(const KEntityHatch& hatch, int head);
    void addSpiralCommand(int head, double x, double y, double z, double i, double j, double s, int d);
    // The entity rotated about the origin by the station's stored angle plus angle and moved
    // by its stored offset plus (x, y).
    KEntityHandle applyStationPlacement(double angle, double x, double y, const KEntityHandle& entity, int platform,
                                        int station);
    bool isGalvoIdle();

public slots:
    void stopCut() {}

private:
    PlcCuttingThread() = default;
    bool queueLine(int head, const QString& line, bool motion);
    bool waitBufferBelow(UserAxisControlManager* channel, int buffer, int limit);

    mutable QMutex m_packetLock;
    QString m_packets[4];
    std::atomic<int> m_queued{0};
};
