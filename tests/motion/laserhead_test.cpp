// The laser head's drawing position as the card table gives it to the edit hub.
#include "document/klaserhead.h"
#include "motion/laserheadport.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"

#include <gtest/gtest.h>

namespace {

// Keeps the card table and work parameters as they were and puts them back afterwards, because
// both are single objects shared with other tests.
class LaserHead : public ::testing::Test {
protected:
    void SetUp() override
    {
        UserCardControlManager* t = UserCardControlManager::ins();
        m_config = t->cardAxisConfig();
        m_connect = t->cardConnect();
        m_x = t->xPos();
        m_y = t->yPos();
        m_num = t->cardNum();
        m_zeroX = KWorkParamSettings::ins()->fRelZeroX();
        m_zeroY = KWorkParamSettings::ins()->fRelZeroY();
        installLaserHeadPort();
    }
    void TearDown() override
    {
        UserCardControlManager* t = UserCardControlManager::ins();
        t->setCardNum(m_num);
        t->setCardAxisConfig(m_config);
        // The axis mapping is brought up to date in a separate call, which has to follow
        // setCardAxisConfig() here and in the test.
        t->updateAxisConfig();
        t->setCardConnect(m_connect);
        t->setXPos(m_x);
        t->setYPos(m_y);
        KWorkParamSettings::ins()->setFRelZeroX(m_zeroX);
        KWorkParamSettings::ins()->setFRelZeroY(m_zeroY);
        ov::setLaserHeadProvider({});
    }
    QList<QList<int>> m_config;
    QList<bool> m_connect;
    QList<double> m_x, m_y;
    int m_num = 0;
    double m_zeroX = 0, m_zeroY = 0;
};

} // namespace

TEST_F(LaserHead, FirstPolledPositionLessTheZeroOnlyWithMappedConnectedAxes)
{
    UserCardControlManager* t = UserCardControlManager::ins();
    t->setCardNum(1);
    // The zero is subtracted from the polled position: 12.5 - 2 = 10.5 and 40 - (-3) = 43.
    KWorkParamSettings::ins()->setFRelZeroX(2);
    KWorkParamSettings::ins()->setFRelZeroY(-3);
    QList<double> xs = t->xPos(), ys = t->yPos();
    xs[0] = 12.5;
    ys[0] = 40;
    t->setXPos(xs);
    t->setYPos(ys);
    // Each inner list of config belongs to one card, with 1 for X and 2 for Y. The position is
    // known when both axes are mapped and every card carrying one of them is connected. With Y on
    // card 2 it still comes from element 0 of yPos.
    const struct {
        const char* what;
        QList<QList<int>> config;
        QList<bool> connect;
        bool known;
    } cases[] = {
        {"X and Y on card 1", {{1, 2, 0, 0}, {0, 0, 0, 0}}, {true, false}, true},
        {"card 1 not connected", {{1, 2, 0, 0}, {0, 0, 0, 0}}, {false, true}, false},
        {"no Y axis", {{1, 0, 0, 0}, {0, 0, 0, 0}}, {true, true}, false},
        {"Y on card 2, not connected", {{1, 0, 0, 0}, {2, 0, 0, 0}}, {true, false}, false},
        {"Y on card 2, connected", {{1, 0, 0, 0}, {2, 0, 0, 0}}, {true, true}, true},
    };
    for (const auto& c : cases) {
        t->setCardAxisConfig(c.config);
        t->updateAxisConfig();
        t->setCardConnect(c.connect);
        // A start value unlike the expected point, so a call that returns true without filling p
        // is noticed.
        QPointF p(-1, -1);
        EXPECT_EQ(ov::laserHeadPosition(&p), c.known) << c.what;
        if (c.known) {
            EXPECT_EQ(p, QPointF(10.5, 43)) << c.what;
        }
    }
}
