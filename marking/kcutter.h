#pragma once
// Run control of the marking side ("cutter"): the process kind of the next run, the own
// marking process thread, pause and resume of the motion buffer, a stop that reaches every
// card, the dry-run switch, the laser tests and the speed tables of the motion-buffer marking.

#include "base/ovproperty.h"
#include "marking/kmarkprocess.h"

#include <QObject>
#include <QPointF>
#include <QString>

#include <atomic>

class KCutter : public QObject {
    Q_OBJECT
    OV_PROPERTY(QString, cuttingMode, setCuttingMode)
    // The process kind the next start of a marking process runs.
    OV_PROPERTY(QString, markMode, setMarkMode, QStringLiteral("idle"))
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
public:
    Q_SIGNAL void isRunningChanged();
    Q_SIGNAL void isPausedChanged();

private:
    OV_PROPERTY(QPointF, markList, setMarkList)
    OV_PROPERTY(bool, Starttiming, setStarttiming, false)
public:
    static KCutter* ins();

    // Pause before the jog stops of a stop: the buffers close first.
    static constexpr int kStopPauseMs = 300;

    bool isRunning() const { return m_isRunning; }
    bool isPaused() const { return m_isPaused; }
    // The running flag as the run itself reports it (tests and the production run).
    void setRunning(bool running);
    // The dry-run flag, latched by every run at its start.
    bool bNullCut() const { return m_nullCut; }
    bool stopRequested() const { return m_stop; }
    // Shutdown's first step: the stop request and the thread's stop flag, nothing sent.
    void requestStop();
    void setCurCutTimes(int times) { m_curCutTimes = times; }

    // Start-up: the own thread's end is reported here; buffers of both cards closed; an
    // emergency stop kills the motors.
    void init();
    // Shutdown: the thread is told to stop and joined (bounded).
    void deInit();

    KMarkProcess& markProcess() { return m_markProcess; }

public slots:
    void stop();
    void pause();
    void resume();
    void cut();
    void runRedLight();
    void simulate();
    void nullCut();
    void setNullCut(bool flag);
    void laserTest(int index);
    void stopLaserTest();
    QString getLayoutV_FData(int layerIndex);
    QString getLayoutV_PData(int layerIndex);
    void listenFlyState(int num);
    void flyStop();
    void startFlyCutTest();
    int getCurCutTimes() const { return m_curCutTimes; }

signals:
    void updateQML();

private:
    KCutter();
    // Starts the own thread with the current kind; refused while a run goes on.
    bool startProcess();
    void onProcessFinished();
    void setPaused(bool paused);

    KMarkProcess m_markProcess;
    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_isPaused{false};
    std::atomic<bool> m_nullCut{false};
    std::atomic<bool> m_stop{false};
    // The operator's stop of the running job (not the shutdown's).
    std::atomic<bool> m_stoppedByHand{false};
    std::atomic<int> m_curCutTimes{0};
    bool m_inited = false;
};
