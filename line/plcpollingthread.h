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
    // Asks before the PLC takes control; true when the operator agreed.
    Q_INVOKABLE bool usePLCSignalFun(bool check);


signals:
    void usePLCSignalChanged();

private:
    PlcPollingThread();
    bool m_usePLCSignal = false;
};
