#pragma once
// The PLC automation master.

#include <QThread>

class PlcPollingThread : public QThread {
    Q_OBJECT
    Q_PROPERTY(bool usePLCSignal READ usePLCSignal WRITE setUsePLCSignal NOTIFY usePLCSignalChanged)
public:
    static PlcPollingThread* ins();

    bool usePLCSignal() const { return m_usePLCSignal; }
    void setUsePLCSignal(bool value);


signals:
    void usePLCSignalChanged();

private:
    PlcPollingThread();
    bool m_usePLCSignal = false;
};
