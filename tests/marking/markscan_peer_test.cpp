// The batcher over the real card link to two card peers.
#include "base/ovclock.h"
#include "common/testsupport.h"
#include "entity/kentitypolyline.h"
#include "marking/kmarkconversions.h"
#include "marking/kmarkscan.h"
#include "motion/cardlinkbinding.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kmarkparameter.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <QFile>

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using ov::peer::CardPeer;
using ov::peer::CardStage;
using B = CardStage::Buffer;

// Connects the KMarkScan singleton to two live peers through the card channels. The singleton and
// the parameters outlive a test, so TearDown resets both; it also sets the clock back, since a
// test may have scaled it and ended early on a failed assertion.
class ScanPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        unloadCardLinkLibrary();
        m_app = std::make_unique<ov::test::TempAppDir>();
        m_cardLink.emplace(*m_app);
        ASSERT_TRUE(m_cardLink->ok());
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(peers[i].start());
            stages[i] = std::make_unique<CardStage>(peers[i], CardStage::Options{true, true});
            UserCardControlManager::ins()->setChannel(i, MccHandle::create(i + 1, 1, "127.0.0.1", peers[i].port()));
            ASSERT_TRUE(UserCardControlManager::ins()->channel(i)->isOpen());
        }
    }
    void TearDown() override
    {
        for (int i = 0; i < 2; ++i)
            UserCardControlManager::ins()->setChannel(i, MccHandle());
        KMarkScan::ins()->reset(KMarkRun());
        KMarkParameter::ins()->restoreDefaults();
        for (auto& s : stages)
            s.reset();
        for (CardPeer& p : peers)
            p.stop();
        unloadCardLinkLibrary();
        m_cardLink.reset();
        m_app.reset();
        ov::Clock::ins().setReal();
    }

    CardPeer peers[2];
    std::unique_ptr<CardStage> stages[2];
    std::unique_ptr<ov::test::TempAppDir> m_app;
    std::optional<ov::test::CardLinkInApp> m_cardLink;
};

} // namespace

TEST_F(ScanPeer, AJobReachesBothHeadsOfBothCardsInWholePackets)
{
    KMarkScan* scan = KMarkScan::ins();
    // Strict stages: every command the batcher sends is one the card knows.
    ASSERT_TRUE(scan->start(KMarkRun()));
    scan->setLayerParams(1);
    scan->addLayerLaser(1);
    QList<KPolylineVertex> v;
    // x runs from 0 to 49 in rows and odd points sit half a unit higher: i = 51 gives (1, 1.5).
    // Every seventh vertex has 0.3 as its third value.
    for (int i = 0; i < 600; ++i)
        v << KPolylineVertex{double(i % 50), double(i / 50) + (i % 2) * 0.5, i % 7 == 0 ? 0.3 : 0.0};
    KEntityHandle pl(new KEntityPolyline(v));
    pl->setLayer(1);
    scan->addJump(v[0].x, v[0].y);
    scan->addLaserOn();
    ASSERT_TRUE(polylineToScan(pl));
    scan->addLaserOff();
    // Counts lines already sent in full packets as well as those still queued, so all - lines
    // below is what the closing jump added.
    const int lines = scan->lineCount();
    ASSERT_TRUE(scan->flush());
    const int all = scan->lineCount(); // with the closing jump

    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c + 1);
        EXPECT_TRUE(stages[c]->unknown().empty());
        const auto packets = stages[c]->packets();
        // The flush makes one packet for each head, so more than three means the queue filled up
        // at least twice before it.
        ASSERT_GT(packets.size(), 3u);
        for (const auto& p : packets) {
            EXPECT_TRUE(p.taken);
            EXPECT_EQ(p.field, p.length); // every length field is right
            EXPECT_LE(p.length, KMarkScan::kMaxPacket);
        }
        // The full packets went to the buffer selected last ("BSG2" of the start), the rest to
        // each head by its prefix: head 2 has every line, head 1 the rest.
        const auto g2 = stages[c]->bufferLines(B::G2);
        const auto g1 = stages[c]->bufferLines(B::G1);
        EXPECT_EQ(int(g2.size()), all);
        ASSERT_GT(g1.size(), size_t(all - lines));
        // Head 1 must match the tail of head 2: with 60 lines against 900 the comparison would
        // start at index 840.
        EXPECT_TRUE(std::equal(g1.begin(), g1.end(), g2.end() - g1.size()));
        EXPECT_EQ(g2.back(), "G06D" + std::string(QByteArray::number(scan->markSpeed, 'f', 6).constData()));
    }
    EXPECT_EQ(stages[0]->bufferLines(B::G2), stages[1]->bufferLines(B::G2));
}

TEST_F(ScanPeer, AFullCardHoldsThePacketUntilItHasRoom)
{
    KMarkScan* scan = KMarkScan::ins();
    ov::Clock::ins().setScaled(50);
    ASSERT_TRUE(scan->start(KMarkRun()));
    // 179999 is the highest level that still lets a packet go, so card 2 alone holds up the send.
    stages[0]->setGalvoLevel(1, 179999 - 0);
    stages[1]->setGalvoLevel(1, 250000);
    // These points come to 3686 characters with the packet head, below the limit of 4088, so
    // nothing is sent yet. Of the next fifty, the eighteenth is the first that no longer fits and
    // forces the packet out.
    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(scan->addPoint(i, i));
    // Card 2 reports full: the send waits, and a stop request ends the wait.
    scan->setStopFlag(true);
    bool ok = true;
    // The call stands left of &&, so all fifty points are tried even after one has failed.
    for (int i = 0; i < 50; ++i)
        ok = scan->addPoint(i, i) && ok;
    EXPECT_FALSE(ok);
    EXPECT_TRUE(scan->failed());
    // Card 1 is served before card 2, so it has its packet although the run failed.
    EXPECT_EQ(stages[0]->packets().size(), 1u);
    EXPECT_TRUE(stages[1]->packets().empty());
}
