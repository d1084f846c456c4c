#pragma once
// Corner delays of polyline vertices: a dwell that grows with the turn for small turns, and
// for sharp turns a laser-off delay, a dwell and a laser-on delay from a speed table. The
// values it is built with are the ones in use (nothing stores or shows them).

#include "base/ovproperty.h"

#include <QList>
#include <QObject>

class KVarPolyDelay : public QObject {
    Q_OBJECT
    OV_PROPERTY(QList<bool>, bUseVarPolyDelay, setBUseVarPolyDelay)
    OV_PROPERTY(QList<int>, nPolyDelay2, setNPolyDelay2)
    OV_PROPERTY(QList<int>, nPolyDelayOpt2, setNPolyDelayOpt2)
    OV_PROPERTY(QList<int>, nMaxPolyDelay, setNMaxPolyDelay)
    OV_PROPERTY(double, fVarPolyDelaysMapMaxSpeed, setFVarPolyDelaysMapMaxSpeed, 0.0)
    OV_PROPERTY(QList<double>, speed, setSpeed)
    OV_PROPERTY(QList<int>, polyDelayOpt, setPolyDelayOpt)
    OV_PROPERTY(QList<int>, laserOnDelay, setLaserOnDelay)
public:
    static KVarPolyDelay* ins();

    // The delay lines of a vertex turning by `turn` degrees (0 straight on, 180 back) on an
    // entity of `layer`, appended to the batcher; false when the batcher could not send.
    bool emitCornerDelay(int layer, double turn);
    // The same lines, for a layer's mark speed and fixed polygon delay.
    QStringList cornerDelayLines(int layer, double turn, double markSpeed, double polyDelay) const;

private:
    KVarPolyDelay();
};
