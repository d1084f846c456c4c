/*
 * Builds the command lines that switch a laser and set its power; it only forms them and sends
 * nothing. on() and off() share a flag owned by the caller that tells whether the pulse output is
 * on, so the flag must follow one stream in order. laser() and layerLaser() split a frequency's
 * period into two gate times.
 */
#include "marking/klaserlines.h"

#include "marking/kmarkscan.h"
#include "motion/galvocommand.h"
#include "motion/programcommand.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/layers.h"

#include <QDebug>

namespace KLaserLines {

int roundDelay(double us) { return int(us + 0.5); }

QStringList pulseOn(bool dryRun)
{
    QStringList lines;
    if (!dryRun)
        lines << GalvoCommand::pulse(true);
    // The factor turns the setting into the microseconds roundDelay() takes: 0.25 becomes 250.
    lines << GalvoCommand::dwell(roundDelay(KMarkSetting::ins()->fiberMoDelay() * 1000));
    return lines;
}

QStringList on(bool& pulseIsOn, double onDelayUs, bool dryRun)
{
    QStringList lines;
    if (!pulseIsOn) {
        lines << pulseOn(dryRun);
        pulseIsOn = true;
    }
    if (!dryRun)
        lines << GalvoCommand::laserOn(roundDelay(onDelayUs));
    return lines;
}

QStringList off(bool& pulseIsOn, double offDelayUs)
{
    QStringList lines;
    const KMarkSetting* s = KMarkSetting::ins();
    if (s->fiberLightLeak() && s->nLaserType() == 2) {
        lines << GalvoCommand::pulse(false);
        // Clearing the flag makes the next on() send the pulse and its start delay again.
        pulseIsOn = false;
    }
    lines << GalvoCommand::laserOff(roundDelay(offDelayUs));
    return lines;
}

bool laser(double freq, double power, QStringList& out)
{
    // Written as a negation so that NaN is refused too.
    if (!(freq > 0)) {
        qWarning().noquote() << QStringLiteral("激光频率无效: %1").arg(freq);
        return false;
    }
    // At 50 kHz the period is 20 µs, and 30 % power splits it into 6 and 14.
    const double t = 1000 / freq;
    out << ProgramCommand::gate(1, t * power / 100, t - t * power / 100) << ProgramCommand::powerWord(1, power);
    return true;
}

bool layerLaser(int layer, QStringList& out)
{
    if (layer < 0 || layer >= ov::kLayerCount)
        return false;
    const KMarkParameter* p = KMarkParameter::ins();
    const double f = KMarkScan::limitFreq(p->freq().value(layer));
    const double power = KMarkScan::mapPower(p->powerRatio().value(layer));
    if (!(f > 0)) {
        qWarning().noquote() << QStringLiteral("图层%1激光频率无效: %2").arg(layer).arg(f);
        return false;
    }
    const double t = 1000 / f;
    switch (KMarkSetting::ins()->nLaserType()) {
    case 0: out << ProgramCommand::gate(1, power * t / 100, t - power * t / 100); break;
    case 2:
        // The split stays half and half here; power goes only into the power word.
        out << ProgramCommand::gate(1, t * 50 / 100, t - t * 50 / 100) << ProgramCommand::powerWord(1, power);
        break;
    // Other types add no line and still succeed.
    default: break;
    }
    return true;
}

} // namespace KLaserLines
