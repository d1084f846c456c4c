#pragma once
// Run control of the marking process.

#include "base/ovproperty.h"

#include <QObject>
#include <QString>

#include <atomic>

class KCutter : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    // The process kind the next start of a marking process runs.
    OV_PROPERTY(QString, markMode, setMarkMode, QStringLiteral("idle"))
public:
    static KCutter* ins();

    bool isRunning() const { return m_isRunning; }
    // Set by the marking run itself; a start clears the stop request.
    void setRunning(bool running);
    // True makes the next run a simulation without laser.
    Q_INVOKABLE void setNullCut(bool flag) { m_nullCut = flag; }
    // Ends the running marking process.
    Q_INVOKABLE void stop();
    // The laser test with the mark settings' test values: mode 0 for the set time, 1 held
    // until stopped. The test process itself comes with the marking process.
    Q_INVOKABLE void laserTest(int mode);
    Q_INVOKABLE void stopLaserTest();
    bool nullCut() const { return m_nullCut; }

    // No card is connected in this build, so there are no buffers to close.
    void init();
    // Sets the stop flag of the marking process.
    void deInit();
    void requestStop() { m_stop = true; }
    bool stopRequested() const { return m_stop; }

signals:
    void isRunningChanged();

private:
    KCutter();
    std::atomic<bool> m_isRunning{false};
    std::atomic<bool> m_nullCut{false};
    std::atomic<bool> m_stop{false};
};
