#pragma once
// The PLC link's tests: a PLC peer on an ephemeral port as the process's PLC endpoint, and
// the log lines of the test.

#include "base/ovclock.h"
#include "line/plccomm.h"
#include "motion/motionfixture.h"
#include "tests/peers/plcpeer.h"

#include <gtest/gtest.h>
#include <memory>

namespace linetest {

class PlcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_peer = std::make_unique<ov::peer::PlcPeer>();
        ASSERT_TRUE(m_peer->start());
        ASSERT_TRUE(PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), quint16(m_peer->port())));
        PlcComm::ins()->Close();
        m_log = std::make_unique<motiontest::LogCapture>();
    }
    void TearDown() override
    {
        m_log.reset();
        PlcComm::ins()->Close();
        m_peer.reset();
        ov::Clock::ins().setReal();
    }
    std::vector<std::string> requests() const { return m_peer->requests(); }

    std::unique_ptr<ov::peer::PlcPeer> m_peer;
    std::unique_ptr<motiontest::LogCapture> m_log;
};

} // namespace linetest
