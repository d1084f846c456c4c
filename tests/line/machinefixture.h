#pragma once
// The machine helpers' tests: two card peers with their stages (card 1 and card 2) as the
// card table's channels, with the axis roles
//   card 1: X, Y (platform 1), Y (platform 2), Z (head 1)
//   card 2: Z (head 2), Z (head 3), Z (head 4), none
// and 1000 pulses per millimetre, and the clock driven (sleeps take no real time).

#include "motion/motionfixture.h"
#include "motion/usercardcontrolmanager.h"

#include <memory>
#include <string>
#include <vector>

namespace linetest {

class MachineTest : public motiontest::LinkDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Requests card n (1 or 2) received since the last clear, link requests left out.
    std::vector<std::string> sent(int card) const;
    void clearSent();
    // Answers `request` with `reply` (times -1: always) on card n.
    void script(int card, const std::string& request, const std::string& reply, int times = -1);
    int count(int card, const std::string& request) const;

    std::unique_ptr<ov::peer::CardPeer> m_peers[2];
    std::unique_ptr<ov::peer::CardStage> m_stages[2];
    std::unique_ptr<motiontest::LogCapture> m_log;
};

} // namespace linetest
