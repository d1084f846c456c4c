#pragma once
// Shared flags of the PLC-driven cutting threads.

#include <QThread>

class PlcCuttingThread : public QThread {
    Q_OBJECT
    Q_PROPERTY(bool plcCutStop READ plcCutStop WRITE setPlcCutStop NOTIFY plcCutStopChanged)
    Q_PROPERTY(int currentGalvo READ currentGalvo WRITE setCurrentGalvo NOTIFY currentGalvoChanged)
public:
    static PlcCuttingThread* ins();

    bool plcCutStop() const { return m_plcCutStop; }
    void setPlcCutStop(bool value);
    int currentGalvo() const { return m_currentGalvo; }
    void setCurrentGalvo(int value);


signals:
    void plcCutStopChanged();
    void currentGalvoChanged();

private:
    PlcCuttingThread();
    bool m_plcCutStop = false;
    int m_currentGalvo = 0;
};
