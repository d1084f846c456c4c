#pragma once
// What one galvo head does with one drawing entity in the four-head line flow: in galvo mode
// it takes its turn at the stage, places the entity with its station's measured placement,
// lowers Z, opens its buffer and laser and queues every process step's laser timing and
// passes; in motion-buffer mode (head 1) the stage follows the contour under the wobble
// program while Z steps over repeated runs. Every wait ends on the head's stop and is bounded.

#include "entity/kentity.h"

class PlcHead;

namespace ov::line {

// Bound of the waits on other heads and on a running buffer: a figure may take long, but
// never this long.
constexpr int kHeadWaitMs = 30 * 60 * 1000;
// The used count of a galvo buffer below which the alternating passes are queued.
constexpr int kDrainCount = 56000;
// Pass and run counts beyond this are not a process.
constexpr int kMaxPasses = 10000;

int cutEntityGalvo(PlcHead& head, const KEntityHandle& entity, int platform);
void cutEntityMotion(PlcHead& head, const KEntityHandle& entity);
bool moveXYZToStart(PlcHead& head, double x, double y, double z, bool wait);

// The run of a head's cutting thread: every entity of an enabled layer, in step with the
// other heads, then park and close. The last of the four runs to end tells the PLC.
void runHead(PlcHead& head);
// Head 1's listing of the selected entities.
void showInfo();

// Starts the head's Z lift through the steps of the layer.
void startZLift(int head, int layer);
bool anyZLiftRunning();

} // namespace ov::line
