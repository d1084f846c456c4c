#pragma once
// Fixtures of the card channel tests: a temporary application directory holding the built
// libcardlink.so (or the fake one) and cardlink.ini, a per-test lock file, recorded
// prompts and log lines, and one card peer with its stage on an ephemeral port.

#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "motion/useraxiscontrolmanager.h"
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace motiontest {

// Log lines of the test, by level.
class LogCapture : public ov::test::MessageCapture {
public:
    QStringList debugs() const { return lines(QtDebugMsg); }
    QStringList infos() const { return lines(QtInfoMsg); }
    QStringList warnings() const { return lines(QtWarningMsg); }
};

class LinkDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    bool installLibrary(bool fake = false); // copies the library into the app dir
    void writeIni(int recvTimeoutMs = 2000);
    std::vector<KPrompt> prompts() const;

    std::unique_ptr<ov::test::TempAppDir> m_app;
    QByteArray m_oldLock;
    bool m_hadLock = false;
    mutable std::mutex m_promptMx;
    std::vector<KPrompt> m_prompts;
};

// The library installed, a peer with its stage, channels to it.
class ChannelTest : public LinkDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    MccHandle connect(int card = 1);
    // Request texts the peer received since the last clear, link requests left out.
    std::vector<std::string> sent() const;
    void clearSent() { m_peer->clearRecord(); }

    std::unique_ptr<ov::peer::CardPeer> m_peer;
    std::unique_ptr<ov::peer::CardStage> m_stage;
};

} // namespace motiontest
