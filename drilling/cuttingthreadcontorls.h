#pragma once
// The drilling job ("cutThreadCtrl" in QML): the work list from the document, repeated over
// the array cells, the range check, the mark capture, the platform moves and one drilling
// worker per enabled head for every entity; at the end the PLC pulse and a wind-down that
// always closes the programs, homes the galvos, parks and switches modulation off.
//
// The job works on what it took at its start: the drilling tables, the settings it reads, the
// dry-run flag and clones of the entities. A stop reaches every wait within one poll.

#include "drilling/drilljob.h"
#include "entity/kentity.h"

#include <QList>
#include <QMutex>
#include <QPoint>
#include <QThread>

#include <atomic>
#include <memory>

class DrillOneEntThread;
struct DrillJobSettings;

class CuttingThreadContorls : public QThread {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(int curPlat READ curPlat WRITE setCurPlat NOTIFY curPlatChanged)
public:
    static CuttingThreadContorls* ins();
    ~CuttingThreadContorls() override;

    bool stopFlag() const { return m_stop; }
    // True while a drilling job runs; the start buttons are locked meanwhile.
    bool isRunning() const { return m_running; }
    void setRunning(bool running);

    int curPlat() const { return m_curPlat; }
    void setCurPlat(int plat);
    QList<bool> laserHeadEnabled() const;

    // The program buffers of the first card: "PLB STOP %d,1" (3 for firmware after
    // 20230919, else 2), "CLOSE GMBUF", "CLOSE BUFFER".
    void stopCardPrograms();
    // Homes the galvos of the heads (1-4) on their cards; the busy poll is bounded.
    void homeGalvos(const QList<int>& heads);

    // Cells of the last job that were not drilled (out of range or failed capture), as
    // (column, row); and whether its end pulse went out.
    QList<QPoint> skippedCells() const;
    bool lastJobCompleted() const { return m_completed; }
    // The last job ended on a failure (a card lost, a refused packet, an axis fault), not a stop.
    bool lastJobFailed() const { return m_failed; }
    // Whether the last job was a dry run (latched at its start), and the heads (1-4) it worked with.
    bool lastJobDryRun() const { return m_dryRun; }
    QList<int> lastJobHeads() const;
    // Progress of the running (or last) job for its window: shapes drilled, shapes the job
    // holds over all cells and passes (0 when it repeats without end), and the time since its
    // start (frozen at its end). Any thread.
    Q_INVOKABLE int jobDone() const { return m_jobDone; }
    Q_INVOKABLE int jobTotal() const { return m_jobTotal; }
    Q_INVOKABLE qint64 jobElapsedMs() const;
    // The entity index each galvo head (0-3) works on, written by the heads' own runs.
    void setCurCutEnt(int headIndex, int entityIndex);
    QList<int> curCutEnt() const;
    // setStopFlag(true) with the motor stops out on return, on any thread: the crash handler's.
    void stopNow();
    // The shutdown's: waits at most one receive time-out of the card link for card 1's motor
    // stops. A card that has not taken them by then is given up: the rest of the shutdown
    // sends it nothing.
    void stopForShutdown();

public slots:
    void startFourLaserHeadDrill(bool laserHeadNo1, bool laserHeadNo2 = false, bool laserHeadNo3 = false,
                                 bool laserHeadNo4 = false);
    void startOneLaserHeadDrill(int platNo, int laserHeadNo);
    // Sets the stop flag and the capture's stop, and sends card 1's motor stops ("#1JS".."#3JS").
    // From the GUI thread it returns at once and the motor stops go out on a thread of their
    // own; from any other thread they are out when it returns.
    void setStopFlag(bool stop);
    // Stations of the platform (1 or 2) that have work.
    int countWorkList(int platform);

signals:
    void isRunningChanged();
    void curPlatChanged();

protected:
    void run() override;

private:
    CuttingThreadContorls();
    bool busyOrRunning() const;
    void startJob(const QList<bool>& heads);
    // The job; false when it was refused before anything moved (no wind-down then).
    void runJob();
    void windDown(const QList<std::shared_ptr<DrillOneEntThread>>& workers, const DrillJobSettings& s);
    // Waits for both platform axes; false when the job must end (a stop or an axis fault).
    bool waitPlatform(const QList<std::shared_ptr<DrillOneEntThread>>& workers, bool flyingStop);
    void setAllHeads(bool on);
    // The operator's box for a card of the job whose link is lost; false when every card answers.
    bool failLostCard();
    void failLost(int card);
    // Bounded wait for a stop's motor stops to be out: the run's own stop and homing lines follow them.
    void awaitStopLines();
    // How a stop waits for card 1's motor stops: until they are out, not at all (they go out on
    // a thread of their own), or one receive time-out before the card is given up.
    enum class StopLines { Wait, Off, WaitOrGiveUp };
    void applyStop(bool stop, StopLines lines);

    std::atomic<bool> m_stop{false};
    // Stops whose motor stops are not yet out, counted from before their flag is set.
    std::atomic<int> m_stopLinesPending{0};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_request{false};
    std::atomic<int> m_curPlat{1};
    std::atomic<bool> m_completed{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_dryRun{false};
    std::atomic<int> m_jobDone{0};
    std::atomic<int> m_jobTotal{0};
    std::atomic<qint64> m_jobStartMs{0};
    std::atomic<qint64> m_jobEndMs{0};
    mutable QMutex m_mx;
    QList<bool> m_laserHeadEnabled{true, true, true, true};
    QList<int> m_curCutEnt{-1, -2, -3, -4};
    QList<QPoint> m_skipped;
    QList<int> m_lastHeads;
    // The running job's workers, for a stop to reach them at once rather than at the run's next poll.
    QList<std::shared_ptr<DrillOneEntThread>> m_live;
    // Taken by the start slot, used by the run.
    std::shared_ptr<const DrillJobSettings> m_settings;
};
