/*
 * Turns a polyline corner into controller delay lines and queues them on the scan. emitCornerDelay
 * checks the layer, reads its mark speed and polygon delay from the mark parameters, and passes
 * them to cornerDelayLines, which only computes and returns the text. The lists filled in the
 * constructor feed that computation.
 */
#include "marking/kvarpolydelay.h"

#include "marking/kmarkscan.h"
#include "motion/galvocommand.h"
#include "settings/kmarkparameter.h"
#include "settings/layers.h"

#include <cmath>

KVarPolyDelay* KVarPolyDelay::ins()
{
    static KVarPolyDelay instance;
    return &instance;
}

KVarPolyDelay::KVarPolyDelay()
{
    QList<double> speeds;
    QList<int> delays;
    for (int i = 1; i <= 10; ++i) {
        speeds << 500.0 * i;
        delays << 50 * i;
    }
    setBUseVarPolyDelay(QVector<bool>(ov::kLayerCount, true).toList());
    setNPolyDelay2(QVector<int>(ov::kLayerCount, 300).toList());
    setNPolyDelayOpt2(QVector<int>(ov::kLayerCount, 100).toList());
    setNMaxPolyDelay(QVector<int>(ov::kLayerCount, 100).toList());
    setFVarPolyDelaysMapMaxSpeed(3000);
    setSpeed(speeds);
    setPolyDelayOpt(delays);
    setLaserOnDelay(QVector<int>(10, -50).toList());
}

QStringList KVarPolyDelay::cornerDelayLines(int layer, double turn, double layerMarkSpeed, double polyDelay) const
{
    const double c = std::cos(turn * M_PI / 180);
    const int s = int(layerMarkSpeed);
    const int n = m_speed.size();
    const bool rule =
        m_bUseVarPolyDelay.value(layer, false) && s <= m_fVarPolyDelaysMapMaxSpeed && n > 0 && s <= m_speed.last();
    if (!rule)
        return {GalvoCommand::dwell(int(polyDelay + 0.5))};
    const double e = (1 - c) * m_nPolyDelay2.value(layer);
    // With the built-in 300 and 100, a 45 degree turn gives 88 and stays one dwell, while 90
    // degrees gives 300 and goes on to the table.
    if (e <= m_nMaxPolyDelay.value(layer))
        return {GalvoCommand::dwell(int(e + 0.5))};
    int g = m_polyDelayOpt.value(0);
    int d = m_laserOnDelay.value(0);
    if (n >= 2) {
        int k = 0;
        for (int i = 0; i <= n - 2; ++i) {
            if (m_speed.at(i) <= s && s <= m_speed.at(i + 1)) {
                k = i;
                break;
            }
        }
        // A speed below the first entry matches no interval, so k stays 0 and h is negative: 250
        // gives h -0.5 and g 26.
        const double h = (s - m_speed.at(k)) / (m_speed.at(k + 1) - m_speed.at(k));
        g = m_polyDelayOpt.value(k) + int((m_polyDelayOpt.value(k + 1) - m_polyDelayOpt.value(k)) * h + 0.5);
        d = m_laserOnDelay.value(k) + int((m_laserOnDelay.value(k + 1) - m_laserOnDelay.value(k)) * h + 0.5);
    }
    // At 90 degrees and speed 1250, g is 125 and d is -50: laser off 62, dwell 100 + 62 + 62 =
    // 224, laser on -50.
    const int m = int((c + 1) * g * 0.5);
    return {GalvoCommand::laserOff(m), GalvoCommand::dwell(m_nPolyDelayOpt2.value(layer) + m + int((1 - c) * g * 0.5)),
            GalvoCommand::laserOn(d)};
}

bool KVarPolyDelay::emitCornerDelay(int layer, double turn)
{
    if (layer < 0 || layer >= ov::kLayerCount)
        return false;
    const KMarkParameter* p = KMarkParameter::ins();
    KMarkScan* scan = KMarkScan::ins();
    bool ok = true;
    for (const QString& line :
         cornerDelayLines(layer, turn, p->markSpeed().value(layer), p->polyDelay().value(layer))) {
        // A dry run sends no laser-on word.
        if (scan->dryRun() && line.startsWith(QLatin1String("M1D")))
            continue;
        // addLine stands first so that the remaining lines are still sent after one fails.
        ok = scan->addLine(line) && ok;
    }
    return ok;
}
