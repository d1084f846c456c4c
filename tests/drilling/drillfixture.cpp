/*
 * Gives each test two simulated cards on the local host and connects the process-wide card table
 * to them. SetUp works in dependency order: link library, prompt answers, axis table, then a peer,
 * its stage and the channel to its port for each card. The tests script replies and read back the
 * requests the peers recorded. TearDown undoes the shared state, since the next test uses the same
 * singletons and clock.
 */
#include "drillfixture.h"

#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "motion/cardlinkbinding.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

namespace drilltest {

void TwoCardTest::SetUp()
{
    unloadCardLinkLibrary();
    m_app = std::make_unique<ov::test::TempAppDir>();
    m_cardLink.emplace(*m_app, "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=500\n[Log]\nInfoLevelLow=5\n");
    ASSERT_TRUE(m_cardLink->ok());
    // Answers each prompt with Ok at once; a dialog would otherwise hold up the test run.
    KPromptService::ins()->setResponder([](const KPrompt&) {
        KPromptAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    UserCardControlManager* t = UserCardControlManager::ins();
    t->setCardNum(1);
    // Card 1: X, Y and the Z axes of heads 1 and 2; card 2: the Z axes of heads 3 and 4.
    t->setCardAxisConfig({{1, 2, 3, 3}, {0, 0, 3, 3}});
    t->setCardAxisCoordinateSubdivide({{1000, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}});
    t->setCardAxisWorkSpeed({{100, 200, 5, 5}, {100, 200, 6, 6}});
    t->updateAxisConfig();
    for (int i = 0; i < 2; ++i) {
        // The channel needs the port of a peer that has started, and the stage refers to the peer,
        // which therefore has to outlive it.
        m_peers[i] = std::make_unique<ov::peer::CardPeer>();
        ASSERT_TRUE(m_peers[i]->start());
        m_stages[i] = std::make_unique<ov::peer::CardStage>(*m_peers[i], ov::peer::CardStage::Options{false, false});
        t->setChannel(i, MccHandle::create(i + 1, 1, "127.0.0.1", m_peers[i]->port()));
        ASSERT_TRUE(t->channel(i)->isOpen());
    }
    t->setCardConnect({true, true});
    m_log = std::make_unique<LogCapture>();
    // Requests sent while connecting must not show up in the first sent() of a test.
    clearSent();
}

void TwoCardTest::TearDown()
{
    m_log.reset();
    UserCardControlManager* t = UserCardControlManager::ins();
    for (int i = 0; i < 2; ++i) {
        // Channels are closed while their peers still run.
        if (MccHandle c = t->channel(i))
            c->close();
        t->setChannel(i, MccHandle());
    }
    t->setCardConnect({false, false});
    for (int i = 0; i < 2; ++i) {
        m_stages[i].reset();
        if (m_peers[i])
            m_peers[i]->stop();
        m_peers[i].reset();
    }
    unloadCardLinkLibrary();
    KPromptService::ins()->clearResponder();
    // Some tests drive the clock by hand.
    ov::Clock::ins().setReal();
    m_cardLink.reset();
    m_app.reset();
}

std::vector<std::string> TwoCardTest::sent(int card) const
{
    std::vector<std::string> out;
    for (const auto& r : m_peers[size_t(card - 1)]->requests())
        if (r.text != "%GNPV" && r.text != "%GLCR")
            out.push_back(r.text);
    return out;
}

void TwoCardTest::clearSent()
{
    // TearDown and this loop may meet empty peers when an assertion ended SetUp early.
    for (auto& p : m_peers)
        if (p)
            p->clearRecord();
}

void TwoCardTest::script(int card, const std::string& prefix, const std::string& reply, int times, bool exact)
{
    ov::peer::CardScript s;
    s.match = prefix;
    s.prefix = !exact;
    // The tests pass -1 for a reply that never runs out.
    s.times = times;
    s.reply = reply;
    peer(card).addScript(s);
}

DrillJobHandle jobNow(bool dryRun) { return DrillJob::capture(dryRun); }

} // namespace drilltest
