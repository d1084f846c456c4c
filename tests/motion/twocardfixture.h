#pragma once
// Two card peers with their stages behind the card table's channels (card 1 on the fixture's
// peer, card 2 on a second one), one journal of what both received in arrival order, a hook
// that sees each request before it is answered, and a recorder of the marking controller's
// side of the jog controller.

#include "motion/kjogmotion.h"
#include "motion/usercardcontrolmanager.h"
#include "motionfixture.h"

#include <QStringList>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace motiontest {

class MarkRecorder : public JogMarkPort {
public:
    void openQML() override { add("openQML"); }
    void closeQML() override { add("closeQML"); }
    void updateList() override { add("updateList"); }
    void saveSetup() override { add("saveSetup"); }
    QStringList calls() const
    {
        std::lock_guard<std::mutex> g(m_mx);
        return m_calls;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m_mx);
        m_calls.clear();
    }

private:
    void add(const char* name)
    {
        std::lock_guard<std::mutex> g(m_mx);
        m_calls << QString::fromLatin1(name);
    }
    mutable std::mutex m_mx;
    QStringList m_calls;
};

using CardLine = std::pair<int, std::string>; // card 1 or 2, request text

class TwoCardTest : public ChannelTest {
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        if (HasFatalFailure())
            return;
        m_peer2 = std::make_unique<ov::peer::CardPeer>();
        ASSERT_TRUE(m_peer2->start());
        m_stage2 = std::make_unique<ov::peer::CardStage>(*m_peer2, ov::peer::CardStage::Options{false, true});
        journal(*m_peer, *m_stage, 1);
        journal(*m_peer2, *m_stage2, 2);

        UserCardControlManager* t = UserCardControlManager::ins();
        t->setCardNum(1);
        t->setCardAxisConfig({{1, 2, 0, 0}, {3, 0, 0, 0}}); // X, Y on card 1; Z on card 2
        t->updateAxisConfig();
        t->setCardAxisCoordinateSubdivide({{1000, 1000, 1000, 1000}, {1000, 1000, 1000, 1000}});
        t->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", m_peer->port()));
        t->setChannel(1, MccHandle::create(2, 1, "127.0.0.1", m_peer2->port()));
        t->setCardConnect({true, true});
        KJOGMotion::setMarkPort(&m_mark);
        // The first controller sends its set-up when it is made; that is not what a test looks at.
        KJOGMotion::ins();
        clearJournal();
    }
    void TearDown() override
    {
        KJOGMotion::setMarkPort(nullptr);
        UserCardControlManager* t = UserCardControlManager::ins();
        for (int i = 0; i < UserCardControlManager::kCards; ++i) {
            if (MccHandle c = t->channel(i))
                c->close();
            t->setChannel(i, MccHandle());
        }
        t->setCardConnect({false, false});
        t->setCardNum(0);
        t->setCardAxisConfig({{0, 0, 0, 0}, {0, 0, 0, 0}});
        t->updateAxisConfig();
        m_stage2.reset();
        if (m_peer2)
            m_peer2->stop();
        m_peer2.reset();
        ChannelTest::TearDown();
    }

    std::vector<CardLine> journalLines() const
    {
        std::lock_guard<std::mutex> g(m_journalMx);
        return m_journal;
    }
    std::vector<std::string> linesTo(int card) const
    {
        std::vector<std::string> out;
        for (const CardLine& l : journalLines())
            if (l.first == card)
                out.push_back(l.second);
        return out;
    }
    void clearJournal()
    {
        std::lock_guard<std::mutex> g(m_journalMx);
        m_journal.clear();
    }
    // Runs on the peer's thread before the request is answered.
    void setHook(std::function<void(const CardLine&)> hook)
    {
        std::lock_guard<std::mutex> g(m_journalMx);
        m_hook = std::move(hook);
    }

    std::unique_ptr<ov::peer::CardPeer> m_peer2;
    std::unique_ptr<ov::peer::CardStage> m_stage2;
    MarkRecorder m_mark;

private:
    void journal(ov::peer::CardPeer& peer, ov::peer::CardStage& stage, int card)
    {
        peer.setHandler([this, &stage, card](const ov::peer::CardRequest& r) -> std::optional<std::string> {
            std::function<void(const CardLine&)> hook;
            {
                std::lock_guard<std::mutex> g(m_journalMx);
                m_journal.emplace_back(card, r.text);
                hook = m_hook;
            }
            if (hook)
                hook({card, r.text});
            return stage.answer(r.text);
        });
    }

    mutable std::mutex m_journalMx;
    std::vector<CardLine> m_journal;
    std::function<void(const CardLine&)> m_hook;
};

} // namespace motiontest
