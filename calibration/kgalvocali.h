#pragma once
// Galvo calibration, tests and red light.

#include "base/ovproperty.h"

#include <QObject>
#include <atomic>

class KGalvoCali : public QObject {
    Q_OBJECT
    // The zero-based galvo head that the calibration windows work on.
    OV_PROPERTY(int, selectGalvoNumber, setSelectGalvoNumber, 0)
    Q_PROPERTY(bool bRedLight READ bRedLight NOTIFY bRedLightChanged)
    Q_PROPERTY(bool testRunning READ testRunning NOTIFY testRunningChanged)
public:
    static KGalvoCali* ins();

    bool bRedLight() const { return m_bRedLight; }
    bool testRunning() const { return m_testRunning; }

    void init();
    // Sets the stop flag that the test and calibration loops read.
    void requestStop();
    bool stopRequested() const { return m_stop; }

public slots:
    // No card is connected in this build: the red light stays off.
    void onClickedRedLight() {}

signals:
    void bRedLightChanged();
    void testRunningChanged();

private:
    KGalvoCali();
    bool m_bRedLight = false;
    bool m_testRunning = false;
    std::atomic<bool> m_stop{false};
};
