#pragma once
// What the marking runs read of the floors above this one: the calibration's galvo field and
// Z-value settings, the flying-scan managers, the mark locator's recognition and the PLC
// link's polled words. Those floors install their side at start-up; without it the run uses
// the fallback named beside each entry.

#include <QList>
#include <QStringList>

#include <functional>

// One record of a flight's segment list: travel (flag set) or processing, where it starts and
// how long it lasts.
struct KFlySegment {
    int flag = 0;
    double x = 0;
    double y = 0;
    double seconds = 0;
};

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
    // Whether the flying-scan driver `index` (0-15) is flying; none: false.
    std::function<bool(int index)> flyRunning;
    // The flying cut's current segment list; none: no segments.
    std::function<QList<KFlySegment>()> flySegments;
    // Once per layer (1-16) and job: the segments of the layer's flying-scan driver become the
    // current list and that driver the current one; false when the layer's were taken already.
    // None: false.
    std::function<bool(int layer)> takeFlySegments;
    // Mark `select` of piece `num` on platform `plat` recognised, its machine coordinates in
    // x and y; none: every recognition fails.
    std::function<bool(int select, double& x, double& y, int num, int plat)> recognize;
    // The PLC's polled data-register words; none: no words.
    std::function<QStringList()> plcWords;
    // Makes sure the PLC link objects exist; none: nothing.
    std::function<void()> preparePlc;
};
