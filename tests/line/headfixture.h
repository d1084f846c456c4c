#pragma once
// The per-head tests: the machine fixture's two card peers with moves that end at once, the
// settings of layer 1 as a table per head and step, small figures, and helpers that read
// what the peers took.

#include "drilling/cuttingthreadcontorls.h"
#include "entity/kentitypolyline.h"
#include "line/plccuttingthread.h"
#include "line/plccuttingthread1.h"
#include "line/plccuttingthread2.h"
#include "line/plccuttingthread3.h"
#include "line/plccuttingthread4.h"
#include "machinefixture.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

#include <functional>
#include <thread>

namespace linetest {

using Lines = std::vector<std::string>;

// One process step of a head: laser, speed and Z travel.
struct Step {
    double f = 20;
    double p = 50;
    double w = 12.7;
    double speed = 100;
    double strat = 0;
    double end = 0;
    double zSpeed = 1;
};

class HeadTest : public MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Settings, flags, heads and peers back to the start of a test.
    void reset();

    static void setStep(int layer, int headIndex, int step, const Step& s);
    // Head 1's first step for the motion mode.
    static void motionStep(int layer, double speed, double strat, double end);
    static QList<int> withValue(QList<int> list, int index, int value);
    static QList<QList<int>> withNested(QList<QList<int>> list, int i, int j, int value);

    static KEntityHandle square(double x, double y, double side, int layer = 1);
    static KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1);
    static KEntityHandle hatch(const KEntityHandle& boundary);

    // Galvo processing of the entity on head 1-4.
    static int cut(int head, const KEntityHandle& entity, int platform);

    // The first element of want not found in order in lines ("" when all are).
    static std::string missing(const Lines& lines, const Lines& want);
    // Lines the card's buffer took since the last reset.
    Lines galvoLines(int card, int buffer) const;
    Lines motionLines(int card) const;
    // Delays the card's answer to the next `request` and calls fn as soon as it arrived.
    void stopWhenSeen(int card, const std::string& request, std::function<void()> fn);
    void failDownloads(int card);

    std::vector<std::thread> m_watchers;
    // Buffer lines the stages had taken at the last reset, per card and buffer (G1, G2, M1).
    size_t m_seen[2][3] = {};
};

} // namespace linetest
