#pragma once
// What the marking runs read of the floors above this one: the calibration's galvo field and
// Z-value settings, the flying-scan managers, the mark locator's recognition and the PLC
// link's polled words. Those floors install their side at start-up; without it the run uses
// the fallback named beside each entry.

#include <QStringList>

#include <functional>

struct KMarkRunHooks {
    // The side of one galvo field, mm; none: 0, so no galvo-mode entity fits.
    std::function<double()> galvoField;
    // The Z value line of the loop run: on, and its delay; none: off.
    std::function<bool()> useZValue;
    std::function<double()> zValueDelay;
    // Every flying-scan manager stopped, in index order; none: nothing flies.
    std::function<void()> stopFlyScans;
    // The flying cut of driver `index` started; none: nothing flies.
    std::function<void(int index)> flyCut;
    // Mark `select` of piece `num` on platform `plat` recognised, its machine coordinates in
    // x and y; none: every recognition fails.
    std::function<bool(int select, double& x, double& y, int num, int plat)> recognize;
    // The PLC's polled data-register words; none: no words.
    std::function<QStringList()> plcWords;
    // Makes sure the PLC link objects exist; none: nothing.
    std::function<void()> preparePlc;
};
