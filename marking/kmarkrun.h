#pragma once
// What a marking run is, latched when it starts: the process kind and the dry-run flag.
// The run control hands it to the batcher and to the conversions, so a setting changed on
// the interface during a run does not change the run.

#include <QString>

struct KMarkRun {
    QString markMode = QStringLiteral("idle");
    bool nullCut = false; // dry run: no laser-on word leaves the program

    bool redLight() const { return markMode == QLatin1String("redLight"); }
};
