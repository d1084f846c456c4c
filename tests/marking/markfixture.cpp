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
    KMarkAction::ins()->setLocatorPort(nullptr);
    KMarkAction::ins()->setDrillParamsPort(nullptr);
    KPromptService::ins()->clearResponder();
    KDrawingDocument::ins()->clear();
    KActionDispatch::ins()->clear();
    KActionDispatch::ins()->setCurrentfileName(QString());
    KWorkParamSettings::ins()->setStrCurrentFileName(QString());
    KMarkAction::ins()->clear();
    ov::Clock::ins().setReal();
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
    if (m_card1)
        m_card1->close();
    m_card1.reset();
    ov::Clock::ins().setReal();
    ChannelTest::TearDown();
}

} // namespace marktest
