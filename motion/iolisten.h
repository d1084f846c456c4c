#pragma once
// The signal tower of the first card: the lamp thread lights green while drilling runs, yellow
// otherwise, and the red lamp and buzzer while an alarm or the emergency stop is present,
// deciding every 50 ms from the card table's polled words. Also the periodic output pulses,
// the stop-input and pulse-output configuration ("ioListen" of the main configuration).

#include "base/ovproperty.h"

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

// Runs the pulse loop of the periodic outputs.
class OutPutIOThread : public QThread {
    Q_OBJECT
public:
    // What the loop works on, copied when it starts.
    struct Plan {
        QList<bool> enabled;
        QList<int> pins;
        QList<double> cycle;   // s
        QList<double> sustain; // s
    };
    enum class Step { Off, On, Restart };
    // Output with cycle c and on-time s (seconds) at t ms of its timer: on during the last s of
    // each cycle, the timer restarts past the cycle.
    static Step pulseStep(double cycleS, double sustainS, qint64 t);

    void setPlan(const Plan& plan);

protected:
    void run() override;

private:
    QMutex m_lock;
    Plan m_plan;
};

class IOListen : public QThread {
    Q_OBJECT
    OV_PROPERTY_THEN(keepStopPorts, bool, useIOListen, setUseIOListen, false)
    OV_PROPERTY_THEN(keepStopPorts, QList<bool>, IOPort, setIOPort,
                     QList<bool>{false, false, false, false, false, false, false, false})
    OV_PROPERTY_THEN(keepStopPorts, QList<QString>, portInfo, setPortInfo, defaultPortInfo())
    OV_PROPERTY_THEN(outPortSwitched, bool, useOutPort, setUseOutPort, false)
    OV_PROPERTY(QList<bool>, outPort, setOutPort, QList<bool>{false, false, false, false, false})
    OV_PROPERTY(QList<int>, outPort2, setOutPort2, QList<int>{10, 11, 13, 14, 15})
    OV_PROPERTY(QList<double>, outCycleTime, setOutCycleTime, QList<double>{0, 0, 0, 0, 0})
    OV_PROPERTY(QList<double>, outSustainTime, setOutSustainTime, QList<double>{0, 0, 0, 0, 0})
    OV_PROPERTY(bool, bUseGasSignal, setBUseGasSignal, false)
public:
    static constexpr int kPorts = 8;
    static constexpr int kOutputs = 5;
    // Output bits of the first card's general-purpose word.
    enum Pin { RedLamp = 2, YellowLamp = 3, GreenLamp = 4, Buzzer = 7 };
    enum { EmergencyStopInput = 7 };
    // Stop-processing port i is input bit kFirstStopInput + i of the first card.
    static constexpr int kFirstStopInput = 8;

    static IOListen* ins();
    ~IOListen() override;

    void requestStop() { m_stop = true; }
    // Shutdown: the pulse loop ends without the setting being touched; false when it did
    // not end within the time.
    bool stopOutput(unsigned long ms);
    bool stopRequested() const { return m_stop; }
    // Whether the drilling controller's job runs; the drilling floor installs it.
    static void setDrillingProbe(std::function<bool()> probe);
    static bool hasDrillingProbe();
    // What a stop-processing input does: whether a job runs, and the Stop button's path. The
    // drilling floor installs both.
    static void setJobStop(std::function<bool()> jobRuns, std::function<void()> stopJob);
    static bool hasJobStop();
    // The periodic outputs are in use (read by the pulse thread).
    bool outPortRunning() const { return m_outRunning; }
    OutPutIOThread* outPutIOThread() { return &m_outThread; }

    void fromJson(const QJsonObject& o);
    QJsonObject toJson() const;

public slots:
    // Clears the stop request before the thread runs, so a quit right after a start is kept.
    void start(QThread::Priority priority = QThread::InheritPriority);
    void handleQuit();
    void satrtOutPutProcc();
    void handleQuitOutPut();

protected:
    void run() override;

private:
    IOListen();
    static QList<QString> defaultPortInfo();
    void outPortSwitched() { m_outRunning = m_useOutPort; }
    // One round of the lamp loop.
    void lampRound();
    // A configured stop input that is active while a job runs stops the job, once per job and
    // activation.
    void stopInputRound(int inputWord);
    void keepStopPorts();

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_outRunning{false};
    OutPutIOThread m_outThread;
    // The stop ports as the lamp thread reads them (the properties belong to the GUI thread).
    mutable QMutex m_stopPortsLock;
    int m_stopMask = 0;
    QList<QString> m_stopInfo;
    int m_stopsSent = 0; // lamp thread only
};
