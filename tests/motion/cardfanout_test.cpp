// Stops and the shutdown's kills reach a healthy card while the other card does not answer.
#include "base/servicetable.h"
#include "motion/cardlinkbinding.h"
#include "motion/motionservices.h"
#include "motion/usercardcontrolmanager.h"
#include "twocardfixture.h"

#include <algorithm>
#include <functional>
#include <thread>

class CardFanOutPeer : public motiontest::TwoCardTest {
protected:
    std::vector<std::string> sent2() const
    {
        std::vector<std::string> out;
        for (const auto& r : m_peer2->requests())
            out.push_back(r.text);
        return out;
    }
};

TEST_F(CardFanOutPeer, ASilentCardHoldsOnlyItsOwnLines)
{
    const struct {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> card2;
    } cases[] = {
        {"shutdown kills",
         [] {
             ov::ServiceTable table;
             ov::registerMotionServices(table);
             table.runStop(ov::StopPhase::SafeState);
         },
         {"#1K", "#2K", "#3K", "#4K"}},
        {"kill all motors", [] { UserCardControlManager::ins()->killAllMotor(); }, {"#1K", "#2K", "#3K", "#4K", "a"}},
    };
    // Card 1's link gives up after 1000 ms (the setting is read when a channel configures its slot).
    writeIni(1000);
    UserCardControlManager::ins()->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", m_peer->port()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Card 1 takes every request and never answers.
        ov::peer::CardScript silent;
        silent.prefix = true;
        silent.times = -1;
        silent.action = ov::peer::CardScript::Action::Silence;
        m_peer->addScript(silent);
        m_peer2->clearRecord();
        std::thread stop(c.run);
        // Card 2 has all its lines before card 1's first exchange has even timed out.
        const auto all = [&c](const std::vector<ov::peer::CardRequest>& r) {
            std::vector<std::string> texts;
            for (const auto& q : r)
                if (q.text != "%GNPV" && q.text != "%GLCR")
                    texts.push_back(q.text);
            return texts == c.card2;
        };
        EXPECT_TRUE(m_peer2->waitFor(all, 700)) << "card 2 waited for card 1: " << sent2().size() << " lines";
        stop.join();
        m_peer->clearScripts();
    }
}

// A channel that tells whether an exchange of it is under way.
class ProbeChannel : public UserAxisControlManager {
public:
    using UserAxisControlManager::UserAxisControlManager;
    bool exchanging()
    {
        if (!m_lock.tryLock())
            return true;
        m_lock.unlock();
        return false;
    }
};

TEST_F(CardFanOutPeer, AShutdownGivesUpASilentCardAfterOneReceiveTimeOut)
{
    writeIni(2000);
    const QSharedPointer<ProbeChannel> probe = QSharedPointer<ProbeChannel>::create(1, 1, "127.0.0.1", m_peer->port());
    UserCardControlManager::ins()->setChannel(0, probe);
    // Card 1 takes every request and never answers; card 2 answers.
    ov::peer::CardScript silent;
    silent.prefix = true;
    silent.times = -1;
    silent.action = ov::peer::CardScript::Action::Silence;
    m_peer->addScript(silent);
    m_peer->clearRecord();
    m_peer2->clearRecord();
    const auto commands = [](const std::vector<ov::peer::CardRequest>& r) {
        std::vector<std::string> texts;
        for (const auto& q : r)
            if (q.text != "%GNPV" && q.text != "%GLCR") // the link's own repair lines
                texts.push_back(q.text);
        return texts;
    };
    {
        ov::ServiceTable table;
        ov::registerMotionServices(table);
        table.runStop(ov::StopPhase::SafeState);
        table.runStop(ov::StopPhase::Save);
    }
    // The shutdown ended within the first kill's time-out: that kill is still in its link's
    // repair, and the silent card is sent nothing more.
    EXPECT_TRUE(probe->exchanging());
    EXPECT_EQ(commands(m_peer->requests()), (std::vector<std::string>{"#1K"}));
    EXPECT_FALSE(UserCardControlManager::ins()->channel(0)->isOpen());
    // The card that answers had its kills first and was closed as usual.
    const std::vector<std::string> card2 = commands(m_peer2->requests());
    ASSERT_GE(card2.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(card2.begin(), card2.begin() + 4),
              (std::vector<std::string>{"#1K", "#2K", "#3K", "#4K"}));
    EXPECT_EQ(card2.back(), "save");
    // The given-up kill ends with its link's repairs (the close waits for it); nothing more follows.
    {
        const CardLinkCall api;
        ASSERT_TRUE(api.mcc_close);
        api.mcc_close(1);
    }
    EXPECT_EQ(commands(m_peer->requests()), (std::vector<std::string>{"#1K"}));
    m_peer->clearScripts();
}
