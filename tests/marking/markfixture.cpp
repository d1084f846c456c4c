#include "markfixture.h"

#include "base/ovclock.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "marking/kmarkaction.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kworkparamsettings.h"

#include <QDir>

namespace marktest {

void MarkActionTest::SetUp()
{
    m_app = std::make_unique<ov::test::TempAppDir>();
    QDir().mkpath(m_app->dataDir());
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_app->dataDir());
    KPromptService::ins()->setResponder([this](const KPrompt& p) {
        // Held while the prompt is recorded and its answer taken, so that prompts from several
        // threads get their answers in the order in which they are recorded.
        QMutexLocker l(&m_promptLock);
        m_prompts.append(p);
        return m_answers.isEmpty() ? KPromptAnswer() : m_answers.takeFirst();
    });
    // A cancelled save as of an earlier test leaves its one skipped side-file write.
    KWorkParamSettings::ins()->setStrCurrentFileName(QString());
    KMarkAction::ins()->saveCurrentFileName_WriteContent();
    KMarkAction::ins()->setLocatorPort(&m_locator);
    KMarkAction::ins()->setDrillParamsPort(&m_drill);
}

void MarkActionTest::TearDown()
{
    // The singleton outlives the fixture, while m_locator and m_drill are fixture members: a port
    // left set would point to a destroyed object.
    KMarkAction::ins()->setLocatorPort(nullptr);
    KMarkAction::ins()->setDrillParamsPort(nullptr);
    KPromptService::ins()->clearResponder();
    KDrawingDocument::ins()->clear();
    KActionDispatch::ins()->clear();
    KActionDispatch::ins()->setCurrentfileName(QString());
    // The next test starts from a drawing with nothing to save.
    KActionDispatch::ins()->markDrawingSaved();
    KWorkParamSettings::ins()->setStrCurrentFileName(QString());
    KMarkAction::ins()->clear();
    ov::Clock::ins().setReal();
    // The process must be out of the temporary directory before m_app is released.
    QDir::setCurrent(m_previousDir);
    m_app.reset();
}

QList<KPrompt> MarkActionTest::prompts() const
{
    QMutexLocker l(&m_promptLock);
    return m_prompts;
}

void MarkCardTest::SetUp()
{
    // The controllers' jog objects send the dual-drive set-up to card 1 when they are made:
    // made here, before card 1 has a channel, they send it nowhere.
    UserCardControlManager::ins()->setChannel(0, MccHandle());
    KJOGMotion::ins();
    KMarkAction::ins();
    ChannelTest::SetUp();
    m_card1 = connect(1);
    ASSERT_TRUE(m_card1->isOpen());
    UserCardControlManager::ins()->setChannel(0, m_card1);
    UserCardControlManager::ins()->setCardConnect({true, false});
    clearSent();
}

void MarkCardTest::TearDown()
{
    UserCardControlManager::ins()->setChannel(0, MccHandle());
    UserCardControlManager::ins()->setCardConnect({false, false});
    // TearDown also runs after a failed assertion in SetUp, when the card may not have been made.
    if (m_card1)
        m_card1->close();
    m_card1.reset();
    ov::Clock::ins().setReal();
    ChannelTest::TearDown();
}

void TwoCardTest::SetUp()
{
    MarkCardTest::SetUp();
    m_peer2 = std::make_unique<ov::peer::CardPeer>();
    ASSERT_TRUE(m_peer2->start());
    m_stage2 = std::make_unique<ov::peer::CardStage>(*m_peer2, ov::peer::CardStage::Options{false, true});
    m_card2 = MccHandle::create(2, 1, "127.0.0.1", m_peer2->port());
    ASSERT_TRUE(m_card2->isOpen());
    UserCardControlManager::ins()->setChannel(1, m_card2);
    UserCardControlManager::ins()->setCardConnect({true, true});
    clearSent();
    m_peer2->clearRecord();
}

void TwoCardTest::TearDown()
{
    UserCardControlManager::ins()->setChannel(1, MccHandle());
    if (m_card2)
        m_card2->close();
    m_card2.reset();
    // The stage was built on *m_peer2, so it goes before the peer.
    m_stage2.reset();
    if (m_peer2)
        m_peer2->stop();
    m_peer2.reset();
    MarkCardTest::TearDown();
}

std::vector<std::string> TwoCardTest::sent2() const
{
    std::vector<std::string> out;
    // These two requests are left out, so that expected lists need not mention them.
    for (const auto& r : m_peer2->requests())
        if (r.text != "%GNPV" && r.text != "%GLCR")
            out.push_back(r.text);
    return out;
}

} // namespace marktest
