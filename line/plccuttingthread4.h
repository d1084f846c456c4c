#pragma once
// Cutting thread of galvo head 4.

#include "line/atomicproperty.h"
#include "line/plchead.h"

#include <QThread>

class PlcCuttingThread4 : public QThread, public PlcHead {
    Q_OBJECT
    // True while the head is idle or told to stop; its Z waits abort the head's galvo output.
    OV_ATOMIC_PROPERTY(bool, plcCutStop4, setPlcCutStop4, false)
    OV_ATOMIC_PROPERTY(bool, isLaserOn, setIsLaserOn, false)
public:
    static PlcCuttingThread4* ins();

    // Galvo-mode processing of one entity by the head on the platform (1 or 2); always 0.
    static int cutEntityGalvo(PlcCuttingThread4* thread, const KEntityHandle& entity, int platform);

    bool stopping() const override { return plcCutStop4() || isInterruptionRequested(); }
    const std::atomic<bool>* stopFlag() const override { return &m_plcCutStop4; }
    void setLaserOn(bool on) override { setIsLaserOn(on); }
    void storeStop(bool stop, bool notify) override
    {
        if (notify)
            setPlcCutStop4(stop);
        else
            m_plcCutStop4 = stop;
    }

public slots:
    void setPlat(int num) { m_currentPlat = num; }
    KEntityHandle getCurrentEnt() { return currentEntity(); }

protected:
    void run() override;

private:
    PlcCuttingThread4();
};
