// The light outputs of the galvo heads, switched through card 1 on a card peer.
#include "common/testsupport.h"
#include "motion/cardlinkbinding.h"
#include "motion/usercardcontrolmanager.h"
#include "tests/peers/cardpeer.h"
#include "vision/kcameraoperat.h"

#include <QFile>

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class CameraLightPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        unloadCardLinkLibrary();
        ASSERT_TRUE(QFile::copy(ov::test::binDir() + QStringLiteral("/libcardlink.so"),
                                m_dir.file(QStringLiteral("libcardlink.so"))));
        ASSERT_TRUE(m_dir.writeFile(QStringLiteral("cardlink.ini"), "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=2000\n"));
        qputenv("CARDLINK_LOCK_FILE", QFile::encodeName(m_dir.file(QStringLiteral("MCC_PIPE.lock"))));
        ASSERT_TRUE(m_peer.start());
    }
    void TearDown() override
    {
        UserCardControlManager::ins()->setChannel(0, MccHandle());
        m_peer.stop();
        unloadCardLinkLibrary();
        qunsetenv("CARDLINK_LOCK_FILE");
    }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (const auto& r : m_peer.requests())
            if (r.text != "%GNPV" && r.text != "%GLCR")
                out.push_back(r.text);
        return out;
    }

    ov::test::TempAppDir m_dir;
    ov::peer::CardPeer m_peer;
};

} // namespace

TEST_F(CameraLightPeer, OpensThePwmAndSetsTheDutyOfOutputOneOrTwo)
{
    UserCardControlManager::ins()->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", m_peer.port()));
    ASSERT_TRUE(UserCardControlManager::ins()->channel(0)->isOpen());
    const struct {
        int type, value;
        std::vector<std::string> sent;
    } cases[] = {
        {1, 40, {"EPWM OPEN", "EPWM 5000,40"}},
        {2, 0, {"EPWM OPEN", "EPWM2 5000,0"}},
        {0, 10, {"EPWM OPEN"}},
        {3, 10, {"EPWM OPEN"}},
    };
    for (const auto& c : cases) {
        m_peer.clearRecord();
        KCameraOperat::ins()->setPowerLight(c.type, c.value);
        EXPECT_EQ(lines(), c.sent) << c.type;
    }

    // Without card 1 nothing is sent.
    UserCardControlManager::ins()->channel(0)->close();
    m_peer.clearRecord();
    KCameraOperat::ins()->setPowerLight(1, 0);
    EXPECT_TRUE(lines().empty());
}
