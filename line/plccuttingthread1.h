#pragma once
// Cutting thread of galvo head 1.

#include "line/atomicproperty.h"
#include "line/plchead.h"

#include <QThread>

class PlcCuttingThread1 : public QThread, public PlcHead {
    Q_OBJECT
    // True while the head is idle or told to stop; its Z waits abort the head's galvo output.
    OV_ATOMIC_PROPERTY(bool, plcCutStop1, setPlcCutStop1, false)
    OV_ATOMIC_PROPERTY(bool, isLaserOn, setIsLaserOn, false)
    OV_ATOMIC_PROPERTY(bool, isCncCount, setIsCncCount, false)
public:
    static PlcCuttingThread1* ins();

    // Galvo-mode processing of one entity by the head on the platform (1 or 2); always 0.
    static int cutEntityGalvo(PlcCuttingThread1* thread, const KEntityHandle& entity, int platform);
    // Motion-buffer processing of one entity (cutting mode not 0): the stage follows the
    // contour under the wobble program while Z steps over repeated runs.
    static void cutEntityMotion(PlcCuttingThread1* thread, const KEntityHandle& entity);
    // X and Y of platform index 0 and head 1's Z to the start; with wait until all three are in
    // position (bounded) or the head is stopped. False when they did not all arrive.
    bool moveXYZToStart(double x, double y, double z, bool wait);

    bool stopping() const override { return plcCutStop1() || isInterruptionRequested(); }
    const std::atomic<bool>* stopFlag() const override { return &m_plcCutStop1; }
    void setLaserOn(bool on) override { setIsLaserOn(on); }
    void storeStop(bool stop, bool notify) override
    {
        if (notify)
            setPlcCutStop1(stop);
        else
            m_plcCutStop1 = stop;
    }

signals:
    // Nothing emits these; the marking dialog listens.
    void showMarkingDialog();
    void colseMarkingDialog();

public slots:
    void setPlat(int num) { m_currentPlat = num; }
    // Lists the selected entities' path groups; a hatch queues its spiral lines for head 1.
    void showInfo();
    KEntityHandle getCurrentEnt() { return currentEntity(); }

protected:
    void run() override;

private:
    PlcCuttingThread1();
};
