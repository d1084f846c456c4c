#pragma once
// One drilling worker: drills each entity the controller hands it with its own galvo head,
// through the drilling body of the job's drilling mode and the entity's drilling kind, and
// sends the body's lines to the head's card in packets.
//
// Hand-over with the controller: the controller puts the entity in place, clears go and then
// sets busy; it sets go once the platform is in place. The worker releases the entity and
// clears go before it clears busy, so a late release never wipes the next entity.

#include "drilling/drilljob.h"
#include "entity/kentity.h"
#include "motion/useraxiscontrolmanager.h"

#include <QByteArray>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <functional>

class DrillOneEntThread;

// The drilling bodies by drilling kind and mode. Each owner installs its body; a kind without
// one drills nothing.
struct DrillBodies {
    using Body = std::function<void(DrillOneEntThread& worker, const KEntityHandle& entity)>;
    Body largeFormatOne;
    Body largeFormatTwo;
    Body flying;
    Body layered;
    Body galvoOne;
    Body galvoTwo;

    // A copy of the table, as every worker takes it for each entity; installers change it
    // through update. Both hold the table's lock: workers of several heads read it while an
    // installer may write it.
    static DrillBodies current();
    static void update(const std::function<void(DrillBodies&)>& change);
    // The bodies of galvo drilling (both modes, layered) and large-format drilling.
    static void installGalvoBodies();

private:
    static void installGalvo(DrillBodies& b);
};

// The values a job's galvo drilling would divide by: an empty text when every used layer,
// head and step has them, else the warning that names the first one missing.
QString checkGalvoDrillJob(const DrillJob& job, const QList<KEntityHandle>& entities, const QList<bool>& heads,
                           int cardCuttingMode);

class DrillOneEntThread : public QThread {
    Q_OBJECT
public:
    // A packet holds at most this many characters of frame text.
    static constexpr int kPacketLimit = 1400;
    static constexpr int kHeaderLength = 10;
    // Longest line that fits an empty packet with its separator.
    static constexpr int kMaxLine = kPacketLimit - kHeaderLength - 2;

    DrillOneEntThread(int platform, int head, int packetKind, DrillJobHandle job, QObject* parent = nullptr);
    ~DrillOneEntThread() override;

    int platform() const { return m_platform; }
    int head() const { return m_head; }
    int packetKind() const { return m_packetKind; }
    const DrillJob& job() const { return *m_job; }
    bool dryRun() const { return m_job->dryRun; }

    // Controller side of the hand-over.
    void handOver(const KEntityHandle& entity);
    void setGoAllowed(bool go) { m_go = go; }
    void requestStop() { m_stop = true; }
    // After requestStop: waits (bounded) for a send that can fire the laser and was already
    // under way, so that none goes out after the stop's own commands.
    void awaitLaserSends();
    bool isBusy() const { return m_busy; }
    KEntityHandle entity() const;

    // Worker side, read by the bodies.
    bool goAllowed() const { return m_go; }
    bool stopRequested() const { return m_stop; }
    const std::atomic<bool>& stopFlag() const { return m_stop; }
    const std::atomic<bool>& goFlag() const { return m_go; }
    // Held across the stop check and the send of anything that can fire the laser: modulation
    // on, a galvo packet, a buffer start.
    QMutex& laserGate() { return m_laserGate; }
    // Waits in 10 ms steps until go is set; false when a stop came first.
    bool waitForGo() const;

    // A packet was refused, a line was too long or a Z feed failed: the bodies stop drilling
    // and the job ends. Stays set for the rest of the job.
    bool failed() const { return m_failed; }
    void setFailed(const QString& why);

    int drillCounter() const { return m_drillCounter; }
    void addDrillCounter(int n) { m_drillCounter += n; }

    // Galvo packets of head 1-4 (the head's card, on-card buffer 1 for heads 1 and 3, 2 for
    // heads 2 and 4).
    void resetGalvoPacket(int head);
    bool appendGalvoPacketLine(int head, const QByteArray& line);
    bool flushGalvoPacket(int head);
    QByteArray packet() const { return m_packet; }

    // One line into the head's packet; raises the counter.
    bool queueGalvoLine(int head, const QString& line);

    // Start-point lines: jump, marking speed and laser on.
    void jumpToStartDrill(const QPointF& p, const KEntityHandle& entity, int head);
    void jumpToStartLayer(const QPointF& p, const KEntityHandle& entity, int step, int head);

    // Z feed of the layered large format: speed height / pass time on the head's Z axis, the
    // move to zTarget - height. False (nothing sent) when the card gives no usable time.
    bool startLayerZFeed(const KEntityHandle& entity, double zTarget, int headIndex);

    static MccHandle channelOf(int head);
    static int onCardHead(int head) { return head == 2 || head == 4 ? 2 : 1; }

    // ---- hole emitters: each line goes into the head's packet and raises the counter ----
    // The polyline's vertices as lines and arcs; -1 when the stop flag (or a failed packet)
    // cut it short.
    int emitPolyline(const KEntityHandle& polyline, int layer, int head);
    void emitSpiral(int head, double startRadius, double pitch, double endRadius, double cx, double cy,
                    double startAngle, int direction);
    // The spiral fill of a circular hatch by the direction of its parameter set 0.
    void emitHatchSpiral(const KEntityHandle& hatch, int head, int pass);
    // The counterbore spiral of one pass; adds the cut contour length to countersinkLength.
    void emitChamferSpiral(const KEntityHandle& hatch, double& countersinkLength, bool chamferOn, int head, int pass);
    // Shrinks a ring for the pass; false when the pass must be skipped.
    bool chamferContour(KEntityHandle& ring, double holeWidth, double& countersinkLength, int head, int pass);

    struct StationOffset {
        double x = 0;
        double y = 0;
        double angle = 0;
    };
    StationOffset stationOffset(int platform, int head) const;
    // Rotates about (0, 0) by the station and measured angle, then moves by both offsets.
    void applyStationPlacement(double angle, double x, double y, KEntityHandle& entity, int platform, int head) const;
    // The head's card channel and on-card head h (1 or 2); an empty handle for another head.
    static MccHandle channelForHead(int head, int* h);
    double zStartPosition(int platform, int head) const;
    static double zWorkSpeed(int platform, int head);
    void moveZToStart(int platform, int head);
    void drillCountersink(const KEntityHandle& entity, int head, const std::atomic<bool>* stop);
    // Angle between the segments a-b and b-c (radians).
    static double turnAngle(const QPointF& a, const QPointF& b, const QPointF& c);
    // Both platform axes done and in position.
    static bool platformInPlace();
    // The length of an entity's path, arcs measured as arcs.
    static double pathLength(const KEntityHandle& entity);

    // ---- drilling bodies: true when the entity was drilled to the end, false when a stop or
    // a failure (failed() tells which) ended it ----
    bool drillOneEntGalvo(const KEntityHandle& entity, int platform, int head, const std::atomic<bool>* stop,
                          const std::atomic<bool>* go);
    bool drillOneEntGalvo2(const KEntityHandle& entity, int platform, int head, const std::atomic<bool>* stop,
                           const std::atomic<bool>* go);
    bool drillOneEntLayers(const KEntityHandle& entity, int platform, int head, const std::atomic<bool>* stop,
                           const std::atomic<bool>* go);
    bool drillOneEntLarge(const KEntityHandle& entity, int platform, int head, const std::atomic<bool>* stop,
                          const std::atomic<bool>* go);
    bool drillOneEntLarge2(const KEntityHandle& entity, int platform, int head, const std::atomic<bool>* stop,
                           const std::atomic<bool>* go);
    // Card program 802 (the line-width circle) into the head's card and started; false when
    // the download failed.
    bool startLineWidthProgram(const MccHandle& channel, const KEntityHandle& entity, int head);
    // Flying drilling: the first entity of a planned layer 1-16 in a job flies the whole layer
    // with the layer's driver, in one or more Z levels; false when refused or skipped, and
    // false with failed() set when a flight failed or could not start.
    bool drillOneEntFly(const KEntityHandle& entity, int platform, int head, const std::atomic<bool>& stop);
    // One flight of driver `index`: true only when it ended by itself with success; false
    // when it failed, could not start or the stop flag halted it.
    bool runFlyLayer(int index, const std::atomic<bool>& stop);

protected:
    void run() override;

private:
    enum class Send { Accepted, Failed, Stopped };
    Send sendPacket(int head, bool fromAppend);
    void dispatch(const KEntityHandle& entity);

    const int m_platform;
    const int m_head;
    int m_packetKind;
    const DrillJobHandle m_job;

    mutable QMutex m_entityLock;
    QMutex m_laserGate;
    KEntityHandle m_entity;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_go{false};
    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_failed{false};
    int m_drillCounter = 0;

    QByteArray m_packet;
};
