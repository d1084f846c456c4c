#pragma once
// The axis-state poll of the card table: every 50 ms the status, position and velocities of
// each axis and the four IO words of each connected card taking part, published into the
// card table when they changed, with the positions of the mapped axes and the alarm summary.

#include <QThread>

#include <atomic>

class UserCardControlManager;

class KMotionState : public QThread {
    Q_OBJECT
public:
    explicit KMotionState(UserCardControlManager* table);
    // The card table's poll.
    static KMotionState* ins();

    // Set by shutdown; the loop ends after the pass in which it sees it. Cleared by the card
    // table just before it starts the thread.
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }
    void clearStop() { m_stop = false; }
    // Set for the whole of a homing run: the summary leaves the limit texts out.
    void setHoming(bool on) { m_homing = on; }
    bool homing() const { return m_homing; }

    // One pass without its pause (the loop sleeps 50 ms before each).
    void pass();
    // The summary of the current status words in the language setting's language.
    QString alarmText() const;

protected:
    void run() override;

private:
    UserCardControlManager* m_table;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_homing{false};
    bool m_zeroSubdivideTold = false;
};
