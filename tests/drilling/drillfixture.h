#pragma once
// Fixtures of the drilling tests: a temporary application directory with the built card link
// library, two card peers (card 1 and card 2) with their stages, the card table's channels to
// them, and a capture of the log lines.

#include "common/testsupport.h"
#include "drilling/drilljob.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace drilltest {

// Log lines while it lives.
using LogCapture = ov::test::MessageCapture;

class TwoCardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Request texts card 1 or 2 received since the last clear, link requests left out.
    std::vector<std::string> sent(int card) const;
    void clearSent();
    ov::peer::CardPeer& peer(int card) { return *m_peers[size_t(card - 1)]; }
    ov::peer::CardStage& stage(int card) { return *m_stages[size_t(card - 1)]; }
    // A reply script on card `card` for requests starting with `prefix`.
    void script(int card, const std::string& prefix, const std::string& reply, int times = 1, bool exact = false);

    std::unique_ptr<ov::test::TempAppDir> m_app;
    std::unique_ptr<LogCapture> m_log;
    std::optional<ov::test::CardLinkInApp> m_cardLink;
    std::unique_ptr<ov::peer::CardPeer> m_peers[2];
    std::unique_ptr<ov::peer::CardStage> m_stages[2];
};

// A job of the current settings and tables.
DrillJobHandle jobNow(bool dryRun = false);

} // namespace drilltest
