#pragma once
// The marking worker of an owner (run control, calibration, automatic calibration, mark
// locator). Each start runs the one process kind its owner hands it, with its queues of
// galvo and motion lines, and the step helpers its kinds use (moves that wait until the axes
// are in position, buffer waits, station steps). Every wait polls on the process clock, ends
// within one poll of a stop and has a time-out.

#include "entity/kentity.h"
#include "marking/kflyprocesszaxle.h"
#include "marking/kmarkrunhooks.h"

#include <QList>
#include <QMutex>
#include <QPolygonF>
#include <QSharedPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

struct KScanFieldCell;

class KMarkProcess : public QThread {
    Q_OBJECT
public:
    static constexpr int kQueueLimit = 1400;
    static constexpr int kBufferLimit = 180000;
    static constexpr int kPollMs = 20;
    // No setting gives one: a wait on a card ends after this.
    static constexpr qint64 kWaitTimeoutMs = 60000;
    // The laser test switches the source off after this at the latest.
    static constexpr qint64 kLaserOnLimitMs = 10 * 60 * 1000;
    static constexpr int kLaserSettleMs = 500;
    static constexpr int kMarkSettleMs = 500;
    static constexpr int kJoinMs = 5000;

    // The galvo heads: card 1 head 1 and 2, card 2 head 1 and 2.
    enum Head { Card1Head1 = 1, Card1Head2 = 2, Card2Head1 = 4, Card2Head2 = 8, AllHeads = 15 };
    enum class Outcome { Arrived, Stopped, TimedOut };

    explicit KMarkProcess(QObject* parent = nullptr);
    ~KMarkProcess() override;

    // Starts a run of `kind`. The stop flag and the queues are cleared and the dry-run flag of
    // the run control is latched before the thread starts. False while a run goes on.
    bool start(const QString& kind, QThread::Priority priority = QThread::InheritPriority);
    // The kind is the run control's process kind at this moment.
    bool start(QThread::Priority priority = QThread::InheritPriority);
    QString kind() const;
    bool dryRun() const { return m_dryRun; }
    // Stops and joins the thread (bounded); false when it did not end in time.
    bool stopAndWait(int ms = kJoinMs);
    // How the last run of the drawing went: entities marked, whether it failed (refused by a
    // range check, an entity given up without a stop), and its time in ms.
    int markedCount() const { return m_marked; }
    bool runFailed() const { return m_failed; }
    qint64 runElapsedMs() const { return m_endMs - m_startMs; }

    // The mark capture of the production line; installed by the line's side.
    static void setSeekTarget(std::function<void(int)> seek);
    static bool hasSeekTarget();

    // ---- queues: "$", then lines each followed by "|" ----
    // False when the line was dropped (a stop, or the buffer never had room).
    bool sendMotionCnc(const QString& line);
    bool sendGmCnc(const QString& line);
    // The motion queue's rule with the first head's queue, sent bare on card `card`'s (1, 2)
    // channel.
    bool sendMotionCncToCard(int card, const QString& line);
    // The rule again with the buffer chosen first: "BSM" for the motion queue, "BSG" for the
    // first head's queue; both through the single-card manager.
    bool sendBufferLine(const QString& line, bool motion);
    // The heads the running kind opened: only their queues take lines.
    void openHeads(int heads) { m_heads = heads; }
    QString motionCnc() const { return m_motionCnc; }
    QString gmCnc(Head head) const;

    // ---- card helpers ----
    void resetBuffers();
    void resetCards();
    void setAxisSpeed(int axis, double value);
    void setCard2AxisSpeeds(double value);
    // Z feed of the entity's layer for the motion path; false (nothing sent) when the motion
    // buffer's count reads no positive number.
    bool followGalvoZ(const KEntityHandle& ent);
    void mapExtraAxes();
    void resetHeadFlags();
    QList<bool> headFlags() const { return m_headFlags; }

    // ---- steps ----
    Outcome moveXY(double x, double y, bool relative, bool wait);
    Outcome moveXYZ(double x, double y, double z, bool relative, bool wait);
    Outcome moveZ(double z, bool relative, bool wait);
    Outcome moveCard2Axes(double v, bool relative, bool wait);
    Outcome moveAxis1(double v) { return moveCard1Axis(1, v); }
    Outcome moveAxis2(double v) { return moveCard1Axis(2, v); }
    Outcome moveAxis3(double v) { return moveCard1Axis(3, v); }
    Outcome moveAxis4(double v) { return moveCard1Axis(4, v); }
    // Station 1 moves axis 3, station 2 axis 4.
    Outcome moveStationAxis(int station, double v) { return moveCard1Axis(station == 1 ? 3 : 4, v); }
    Outcome waitGalvoBuffersEmpty();
    Outcome waitGalvoBuffersBelowLimit();
    void stopXYAxes();
    // The station steps of the simulated line flow; their PLC writes are composed, not sent.
    void waitUnloadRequest(int station);
    void waitCleanRequest(int station);
    void waitLoadRequest(int station);
    void waitWasteRequest(int station);
    void waitCleanStart(int station);
    // The single-word write frame of the PLC link for register reg.
    QString writePlcWord(const QString& reg, const QString& value);
    // The writes composed so far (tests).
    QStringList plcWrites() const;
    void setGasBlow(bool on, int ms);
    // The layer's laser source words by the laser type (PWM; fibre with its MOPA settings first).
    void setUpLaserSource(int layer);
    static QPolygonF rotatePolygonStart(QPolygonF polygon, int start);

    // ---- the production run ----
    // What the run needs of the floors above (calibration, drilling, vision, line).
    static KMarkRunHooks& runHooks();
    // Each entity in its layer's work model, pass after pass, then back to the unload
    // position; with split-block working the cells of the last cut instead.
    void markEntities(QList<KEntityHandle> entities);
    bool checkCutRange(const QList<KEntityHandle>& entities);
    // `firstPosition`: the 1-based position of the first entity in the run's list.
    bool checkGalvoRange(const QList<KEntityHandle>& entities, int firstPosition = 1);
    void captureMarkPoints(int piece, int platform);
    // Serves the station's loading requests until the stop flag is set.
    void loadRequestLoop(int station);
    // Continuous production: the whole drawing as packets of command text, pass after pass.
    void loopMarkEntities();
    // A rehearsal of the four-head line's cycle: marking, then the station steps.
    void test4Mark();
    void testBitmap();

    // ---- galvo mode: the platform stands, head 1 of card 1 marks, Z feeds per group ----
    // The bodies of the work models are virtual: the run's tests record them.
    // A non-zero result reports an aborted entity.
    virtual int markGalvoMode(const KEntityHandle& entity);
    virtual void markSplitCell(const QSharedPointer<KScanFieldCell>& cell);
    void markCellEntity(const KEntityHandle& entity, const KEntityHandle& moved);
    // Line builders of the galvo queue; each ends at the first stop it sees.
    void jumpToStart(const QPointF& point, const KEntityHandle& entity);
    void markEntityOutline(const KEntityHandle& polyline, int layer);
    void markPolygon(const QPolygonF& polygon, int layer);
    void markPolygonJumpPower(const QPolygonF& polygon, int layer);

    // ---- motor-galvo mode: the platform follows the path, a card program traces the width ----
    // False when the entity was given up (stop, failed program download).
    virtual bool markMotorGalvoMode(const KEntityHandle& entity);
    // False when stopped; true also for a piece that could not be sent (logged).
    bool markMotionPath(const KEntityHandle& piece);
    // The galvo trace program of the entity's layer (0 circle, 1 polygon); false when the
    // card did not take it.
    bool downloadGalvoTraceProgram(int kind, const KEntityHandle& entity);
    bool downloadCircleProgram(QString& text, const KEntityHandle& entity);
    static QPolygonF regularPolygon(double cx, double cy, double diameter, double startAngle, int sides);
    // The Z companion of a flying cut on layer `layer`; `value` non-zero: its moves do not wait
    // for the axis.
    void startZAxleThread(int layer, int value);
    // Once per layer and job: the flying cut's segments of the entity's layer taken, the
    // platform at the first segment with Z at the layer's focus.
    void prepareFlySegments(const KEntityHandle& entity);
    KFlyProcessZAxle zAxle;

    // ---- checks without cutting ----
    void redLight();
    void simulate();

    // ---- calibration and focus tests, four-head marking ----
    // What the calibration kinds read of the calibration controllers: their test values by
    // property name (the galvo calibration; the automatic calibration with its focus values,
    // its point list "theoryPoints" and its flags "gridMarked" and "gridAborted") and the
    // Z-test entities. Installed by the calibration side.
    struct CaliSources {
        QObject* galvoCali = nullptr;
        QObject* autoCali = nullptr;
        std::function<QList<KEntityHandle>()> zTestEntities;
    };
    static void setCaliSources(const CaliSources& sources);
    static CaliSources caliSources();
    void cali2Mark();
    void caliMark();
    void caliFocusMark();
    void markTestSegment(double x1, double y1, double x2, double y2);
    // The size-test cross; no process kind leads to it.
    void testSizeMark();
    virtual int markXyzMove2_2(const KEntityHandle& entity);
    // Through the galvo batcher: the Z-test entities, the drawing between the dynamic Z words,
    // a list of entities (1 marked, 0 refused or stopped).
    void testZValue();
    void dzAxisModelMark();
    int markEntitiesScan(const QList<KEntityHandle>& entities);
    // One entity under head 1 with the platform moved to it and Z lowered while marking:
    // 0 after marking, -1 when stopped before it.
    int markXyzMoveMotion(const KEntityHandle& entity);

public slots:
    bool isStop() const { return m_stop; }
    void setStoped(bool value)
    {
        m_stop = value;
        if (value)
            zAxle.requestStop();
    }

protected:
    void run() override;

private:
    bool stopped() const { return m_stop; }
    // Polls until `done` holds, the stop flag is set or the time-out passes.
    Outcome pollUntil(const std::function<bool()>& done, const char* what);
    Outcome moveCard1Axis(int axis, double v);
    bool sendGalvoQueue(QString& queue, int card, int head);
    void markDrawing();
    void laserTest();
    void keepLaserTest();
    // Switches card 1's sources off after a laser test.
    void laserOff();
    // Kinds built by the marking runs, calibration and test patterns.
    void runBuiltElsewhere(const QString& kind);
    // The production run's pieces.
    void markSplitBlocks(const QList<KEntityHandle>& entities);
    void runEndSteps();
    // After an aborted entity: the axes stopped, the output off, the job time shown.
    void abortRun();
    void closeBuffersAndSources();
    // Waits while the pause flag is set; false when a stop ended the wait.
    bool holdWhilePaused();
    bool runStopped() const;
    void stopFlyScans();
    // The boxes of the entities inside the work range (corners in either order, edges inside).
    static bool insideCutRange(const QList<KEntityHandle>& entities);
    // The loop run's packets: false when a stop ended the wait.
    bool sendLoopPacket(const QString& packet);
    // The preview and test kinds of this thread; false for a kind they do not run.
    bool runCheckKind(const QString& kind);
    // Galvo mode's queue of card 1 head 1 as one package; false on a stop or time-out.
    bool sendHead1Queue();
    // The galvo line unless stopped; false when the run should end here.
    bool gm(const QString& line);
    bool motionLine(const QString& line);
    // The job of a preview: the selected or all entities in the drawing's order, flattened.
    QList<KEntityHandle> previewJob(bool skipLayerZero) const;
    void laserSourceOff();
    // The second heads' queues take their own laser words.
    bool m_secondHeadWords = false;
    // Motor-galvo mode gave up its entity.
    std::atomic<bool> m_entityAborted{false};

    mutable QMutex m_kindLock;
    QString m_kind;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_dryRun{false};
    std::atomic<int> m_marked{0};
    std::atomic<bool> m_failed{false};
    std::atomic<qint64> m_startMs{0};
    std::atomic<qint64> m_endMs{0};
    int m_heads = 0;
    QString m_motionCnc;
    QString m_gmCncCard1Head1;
    QString m_gmCncCard1Head2;
    QString m_gmCncCard2Head2;
    QString m_gmCncCard2Head1;
    double m_waitLimit = 2.0;
    QList<bool> m_headFlags;
    mutable QMutex m_plcLock;
    QStringList m_plcWrites;
};
