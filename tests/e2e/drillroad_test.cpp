// The road of a drilling job through the real program and the peers.
#include "motion/usercardcontrolmanager.h"
#include "tests/e2e/roadfixture.h"

using e2e::RoadTest;

namespace {

class DrillRoad : public RoadTest {};

} // namespace

TEST_F(DrillRoad, TheProgramComesUpWithEveryPeerReachable)
{
    // The start-up reached both cards and loaded the window the operator works in.
    EXPECT_TRUE(context("cutThreadCtrl"));
    EXPECT_FALSE(linesTo(1).empty());
    EXPECT_FALSE(linesTo(2).empty());
}
