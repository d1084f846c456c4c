/*
 * Puts two card peers, each with a simulated stage, behind the channels of the shared card
 * manager, so that code driving cards talks to the test instead. Set-up makes the controllers,
 * connects and configures the cards and then clears the record, so a test reads only its own
 * traffic; tear-down detaches the channels before it stops the peers. In between, requests are
 * read with sent() and count(), and answers are changed with script(). Cards are numbered from 1
 * in these helpers and from 0 in the arrays.
 */
#include "machinefixture.h"

#include "base/ovclock.h"
#include "marking/kmarkaction.h"
#include "motion/cardcommand.h"
#include "motion/kjogmotion.h"

namespace linetest {

void MachineTest::SetUp()
{
    LinkDirTest::SetUp();
    ASSERT_TRUE(installLibrary());
    UserCardControlManager* cards = UserCardControlManager::ins();
    // As at start-up: the jog controllers (the marking controller holds one) are made before
    // the cards have channels here, so their drive set-up goes nowhere, whichever test of the
    // process comes first; each card is then activated, as the card table does on connecting.
    KJOGMotion::ins();
    KMarkAction::ins();
    for (int i = 0; i < 2; ++i) {
        m_peers[i] = std::make_unique<ov::peer::CardPeer>();
        ASSERT_TRUE(m_peers[i]->start());
        m_stages[i] = std::make_unique<ov::peer::CardStage>(*m_peers[i]);
        cards->setChannel(i, MccHandle::create(i + 1, 1, "127.0.0.1", m_peers[i]->port()));
        ASSERT_TRUE(cards->channel(i)->isOpen());
    }
    cards->setCardNum(1);
    cards->setCardConnect({true, true});
    cards->setCardAxisConfig({{1, 2, 2, 3}, {3, 3, 3, 0}});
    cards->setCardAxisCoordinateSubdivide({{1000, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}});
    cards->setCardAxisVaSpeefTime({{0.1, 0.1, 0.1, 0.1}, {0.1, 0.1, 0.1, 0.1}});
    cards->updateAxisConfig();
    for (int i = 0; i < 2; ++i)
        cards->channel(i)->sendCardCommand(CardCommand::activate());
    ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    clearSent();
    m_log = std::make_unique<motiontest::LogCapture>();
}

void MachineTest::TearDown()
{
    m_log.reset();
    ov::Clock::ins().setReal();
    for (int i = 0; i < 2; ++i)
        UserCardControlManager::ins()->setChannel(i, MccHandle());
    UserCardControlManager::ins()->setCardConnect({false, false});
    for (int i = 0; i < 2; ++i) {
        // The stage was built on a reference to the peer, so it goes first. The peer may be null
        // when set-up ended early at a failed assertion.
        m_stages[i].reset();
        if (m_peers[i])
            m_peers[i]->stop();
        m_peers[i].reset();
    }
    LinkDirTest::TearDown();
}

std::vector<std::string> MachineTest::sent(int card) const
{
    std::vector<std::string> out;
    // Dropping %GNPV and %GLCR lets tests compare the list exactly.
    for (const auto& r : m_peers[card - 1]->requests())
        if (r.text != "%GNPV" && r.text != "%GLCR")
            out.push_back(r.text);
    return out;
}

void MachineTest::clearSent()
{
    for (auto& p : m_peers)
        p->clearRecord();
}

void MachineTest::script(int card, const std::string& request, const std::string& reply, int times)
{
    ov::peer::CardScript s;
    s.match = request;
    s.times = times;
    s.reply = reply;
    m_peers[card - 1]->addScript(s);
}

int MachineTest::count(int card, const std::string& request) const
{
    int n = 0;
    for (const auto& t : sent(card))
        n += t == request ? 1 : 0;
    return n;
}

} // namespace linetest
