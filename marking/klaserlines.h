#pragma once
// The laser switching lines of a galvo stream, formed once for the batcher and for the
// command text of the conversions.

#include <QStringList>

namespace KLaserLines {

// Delays in µs, rounded to whole numbers as the card takes them.
int roundDelay(double us);

// The lines that switch the laser on: the pulse output first (with the fibre's start delay)
// when it is off, then the laser-on delay. A dry run keeps the delays and drops "M9D1" and
// "M1D"; pulseOn follows as if it had fired.
QStringList on(bool& pulseOn, double onDelayUs, bool dryRun);
// "M9D1" and the fibre's start delay ("M9D1" left out in a dry run).
QStringList pulseOn(bool dryRun);
// The lines that switch it off: a leaking fibre source (type 2) also drops its pulse output.
QStringList off(bool& pulseOn, double offDelayUs);

// The laser set-up of a layer by laser type; false (no line, logged) when the layer's
// frequency cannot make a period.
bool layerLaser(int layer, QStringList& out);
// The period split and power word of a frequency (kHz) and power (%); false for a frequency <= 0.
bool laser(double freq, double power, QStringList& out);

} // namespace KLaserLines
