#pragma once
// Platform-axis commands that span the cards: homing, the per-axis speed downloads, single
// and XY moves, motor enable, the dual-drive set-up of Y, the zero point, the work range and
// the processing timer. Every operation runs on its caller's thread; homing has a thread of
// its own. Card commands go through the card channels, each serialised by its own lock.

#include <QDateTime>
#include <QMutex>
#include <QPointF>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>

// The marking controller's side of homing and of the drawing moves. It lives above this
// folder and installs itself; without it these calls do nothing.
class JogMarkPort {
public:
    virtual ~JogMarkPort() = default;
    virtual void openQML() = 0;    // the homing dialog shows itself
    virtual void closeQML() = 0;   // the homing dialog closes
    virtual void updateList() = 0; // the marking side's lists refresh after a drawing change
    virtual void saveSetup() = 0;  // the main configuration is saved
};

class KJOGMotion;

// One homing run: Z axes, then X and Y, to the negative limit and home. Runs of every
// instance share one guard, so at most one run goes on in the process.
class CReturnHomeThread : public QThread {
    Q_OBJECT
public:
    explicit CReturnHomeThread(KJOGMotion* owner);

    // Takes the process-wide guard and starts the thread; false when a run goes on already.
    bool startRun();
    static bool runInProgress();
    // The stop button; reaches every pause and wait of the current run.
    static void requestStop();
    static bool stopRequested();
    // Test seam: the flag as a fresh process has it (a stop asked for while no run goes on
    // stays set until the next run starts).
    static void clearStopRequest();

protected:
    void run() override;

private:
    KJOGMotion* m_owner;
};

class KJOGMotion : public QThread {
    Q_OBJECT
    Q_PROPERTY(bool bStartTime READ bStartTime WRITE setBStartTime NOTIFY bStartTimeChanged)
    // True while a homing run goes on; the card-state watcher gives no limit warnings then.
    Q_PROPERTY(bool isGoHoming READ isGoHoming WRITE setIsGoHoming NOTIFY isGoHomingChanged)
public:
    static KJOGMotion* ins();
    // A further controller (the marking controller owns one); its construction sends the
    // dual-drive set-up to the first card, as the process-wide one does.
    KJOGMotion();
    ~KJOGMotion() override;

    bool bStartTime() const { return m_bStartTime; }
    void setBStartTime(bool value);
    bool isGoHoming() const { return m_isGoHoming; }
    void setIsGoHoming(bool value);

    static void setMarkPort(JogMarkPort* port);
    static JogMarkPort* markPort();

    // Time stamps of the processing timer.
    QDateTime startTime() const;
    QDateTime endTime() const;

    // The homing thread of this instance.
    CReturnHomeThread& homeThread() { return m_home; }

    // The axis groups of a homing run; true when every axis of the group reports home.
    bool homeZAxes();
    bool homeXYAxes();
    // Axes 1-4 of card 1 or 2 (the two-card view's channels), already on their way to the
    // limits: the limit wait, the card's home command and the home wait; tag names the axis in
    // the logs (3 gives the home wait a longer limit). True when all four are home.
    bool homeCardAxes(int card, int tag);

public slots:
    void activeAllMotion();
    void coordinateClearZero();
    void unActiveAllMotion();
    void applyLimitParaToBoardCard();
    void applyGoHomeParaToBoardCard();
    // Each connected card taking part (index <= cardNum) gets "I<n>24" with the manual speed
    // of its axes 1-4; replies are not examined. Any thread.
    void applyOperaterSpeedToBoardCard();
    void applyWorkParaToBoardCard();
    void applyCoordinateSubdivideParaToBoardCard();
    // The same downloads for card 1 or 2 only (when it is connected).
    void applyLimitParaToBoardCard(int nCard);
    void applyGoHomeParaToBoardCard(int nCard);
    void applyOperaterSpeedToBoardCard(int nCard);
    void applyWorkParaToBoardCard(int nCard);
    void appVaSpeedTime(int nCard);
    void activeAllMotion(int nCard);
    void coordinateClearZero(int nCard);
    void unActiveAllMotion(int nCard);
    void onBtnSetZero(int nCard);
    void moveToZero(int nCard);
    void onBtnSetZero();
    void setWorkRange();
    void moveToZero();
    void moveSelectGraphToCenter();
    void moveSelectGraphToPlatPos();
    QPointF moveToLaserPosition(QPointF pos);
    void getCurrentStartTime();
    void getCurrentEndTime();
    QString setWorkTime();
    // Time since the processing timer started, "hh:mm:ss.zzz".
    QString setMarkingTime();
    // The second Y motor follows the first while the work settings ask for a dual drive.
    void enableDoubleDriveY();
    bool isGoHomeZero();
    void stopAllAxis(bool value);
    // Called by the login window after a successful login; asks once per process.
    void isGoHomeMessage();
    // False when a homing run goes on already (of this or another controller).
    bool returnHome();
    void moveToXY(int Xnum, int Ynum, double xpos, double ypos, bool relPos, bool waitInPos);
    void moveToXY(int Xnum, int Ynum, double xpos, double ypos, bool relPos)
    {
        moveToXY(Xnum, Ynum, xpos, ypos, relPos, false);
    }
    void moveToXY(int Xnum, int Ynum, double xpos, double ypos) { moveToXY(Xnum, Ynum, xpos, ypos, false, false); }
    void moveAxis(int Axis, double pos, double speed, bool relPos, bool waitInPos);
    void moveAxis(int Axis, double pos, double speed, bool relPos) { moveAxis(Axis, pos, speed, relPos, false); }
    void moveAxis(int Axis, double pos, double speed) { moveAxis(Axis, pos, speed, false, false); }

signals:
    // The wait of a move asked for on the GUI thread has ended (the result of waitAxisDone).
    void moveWaitFinished(int Axis, int result);
    void bStartTimeChanged();
    void isGoHomingChanged();
    void refreshSignal(const QString& msg);
    void zeroingFinish();

private:
    enum class Speed { Limit, GoHome, Operat, Work };
    void notify(void (KJOGMotion::*signal)());
    void sendDoubleDrive();
    // Waits for the axes of the first card; on the GUI thread off it, reported by moveWaitFinished.
    void waitMoves(const QVector<int>& axes);
    // One speed download to card index `only` (-1: every card taking part).
    void downloadSpeeds(Speed kind, int only);

    std::atomic<bool> m_bStartTime{false};
    std::atomic<bool> m_isGoHoming{false};
    mutable QMutex m_timeLock;
    QDateTime m_startTime;
    QDateTime m_endTime;
    bool m_homePromptShown = false;
    CReturnHomeThread m_home{this};
};
