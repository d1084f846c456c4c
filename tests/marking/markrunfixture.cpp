/*
 * Puts the program's shared singletons into one known state around each marking run and filters
 * what the two card peers received. SetUp builds upwards from settings and controllers to the link
 * library, the peers with their stages and the channels, and empties the peers' records last.
 * TearDown stops the marking process before it takes the pieces away. Results are read through
 * sent(), which drops polls, and through list helpers that search, count or narrow its output.
 */
#include "markrunfixture.h"

#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "motion/cardlinkbinding.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QFile>
#include <QRegularExpression>

namespace marktest {

// An ASSERT that fails here returns at once; GoogleTest then skips the test body but still calls
// TearDown, which therefore has to cope with a half-built state.
void MarkRunPeer::SetUp()
{
    // Messages queued by earlier tests must not open real boxes while these tests wait.
    KPromptService::ins()->setResponder([](const KPrompt&) {
        KPromptAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    // Other tests of this program leave their values behind.
    KMarkParameter::ins()->restoreDefaults();
    KMarkSetting::ins()->restoreDefaults();
    KWorkParamSettings::ins()->restoreDefaults();
    KDeviceConfig::ins()->restoreDefaults();
    KUserSetting::ins()->restoreDefaults();
    SystemParameter::ins()->restoreDefaults();
    // The jog controllers (the marking controller holds one) send their drive set-up to card 1
    // when they are made, as start-up makes them: made here, before the cards have channels,
    // they send it nowhere, and no run is the first to use them.
    KJOGMotion::ins();
    KMarkAction::ins();
    unloadCardLinkLibrary();
    app = std::make_unique<ov::test::TempAppDir>();
    m_cardLink.emplace(*app);
    ASSERT_TRUE(m_cardLink->ok());
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(peers[i].start());
        stages[i] = std::make_unique<ov::peer::CardStage>(peers[i]);
        stages[i]->setInstantMoves(true);
        stages[i]->setExecutionRate(1e6);
        // Card numbers start at 1 and slots at 0. The peer must be running by now, since its port
        // goes into the handle.
        UserCardControlManager::ins()->setChannel(i, MccHandle::create(i + 1, 1, "127.0.0.1", peers[i].port()));
        ASSERT_TRUE(UserCardControlManager::ins()->channel(i)->isOpen());
    }
    UserCardControlManager::ins()->setCardConnect({true, true});
    KMotionManager::ins()->link().openLogs();
    KWorkParamSettings::ins()->setBUseGas(false);
    ov::Clock::ins().setScaled(100);
    clearRecords();
}

void MarkRunPeer::TearDown()
{
    // The process goes first because the steps below remove channels, settings and peers that a
    // running one could still use.
    proc.stopAndWait();
    UserCardControlManager::ins()->setCardConnect({false, false});
    for (int i = 0; i < 2; ++i) {
        if (MccHandle c = UserCardControlManager::ins()->channel(i); c && c->isOpen())
            c->close();
        UserCardControlManager::ins()->setChannel(i, MccHandle());
    }
    KMarkParameter::ins()->restoreDefaults();
    KMarkSetting::ins()->restoreDefaults();
    KWorkParamSettings::ins()->restoreDefaults();
    KDeviceConfig::ins()->restoreDefaults();
    KUserSetting::ins()->restoreDefaults();
    SystemParameter::ins()->restoreDefaults();
    KCutter::ins()->setNullCut(false);
    KCutter::ins()->setStarttiming(false);
    // Each stage was made on its peer, so it goes before that peer stops.
    for (auto& s : stages)
        s.reset();
    for (auto& p : peers)
        p.stop();
    unloadCardLinkLibrary();
    m_cardLink.reset();
    app.reset();
    ov::Clock::ins().setReal();
    KPromptService::ins()->clearResponder();
}

Strings MarkRunPeer::sent(int n) const
{
    // Both ends are anchored, so only whole requests drop out: "PR", "@G2<PR" and "M105" go, while
    // a longer line that merely begins with PR stays.
    static const QRegularExpression poll(QStringLiteral("^(@[GM][12]<PR|PR|M\\d+0[57]|%GNPV|%GLCR)$"));
    Strings out;
    for (const auto& r : peers[n - 1].requests())
        if (!poll.match(QString::fromStdString(r.text)).hasMatch())
            out.push_back(r.text);
    return out;
}

Strings MarkRunPeer::starting(int n, const std::string& prefix) const { return withPrefix(sent(n), prefix); }

void MarkRunPeer::clearRecords()
{
    for (auto& p : peers)
        p.clearRecord();
}

int indexOf(const Strings& list, const std::string& s, int from)
{
    // A negative from starts at 0; one past the end skips the loop and gives -1.
    for (int i = std::max(0, from); i < int(list.size()); ++i)
        if (list[i] == s)
            return i;
    return -1;
}

int count(const Strings& list, const std::string& s) { return int(std::count(list.begin(), list.end(), s)); }

Strings withPrefix(const Strings& list, const std::string& prefix)
{
    Strings out;
    // rfind with position 0 tests only the start of s; an empty prefix keeps every element.
    for (const auto& s : list)
        if (s.rfind(prefix, 0) == 0)
            out.push_back(s);
    return out;
}

} // namespace marktest
