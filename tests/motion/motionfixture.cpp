/*
 * Prepares a separate environment for each card test and removes it afterwards. LinkDirTest comes
 * first: it makes the temporary directory, points the lock file into it, fixes the axis scaling,
 * answers prompts and writes the ini file. ChannelTest builds on that by copying in the library
 * and starting a peer with its stage, to which connect() opens channels. Teardown runs the other
 * way round, from the stage to the directory.
 */
#include "motionfixture.h"

#include "base/ovclock.h"
#include "motion/cardlinkbinding.h"
#include "settings/kdeviceconfig.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QVector>

namespace motiontest {

void LinkDirTest::SetUp()
{
    unloadCardLinkLibrary();
    m_app = std::make_unique<ov::test::TempAppDir>();
    // Whether the variable was set is kept apart from its value, since qgetenv() gives an empty
    // array both for an unset and for an empty one.
    m_hadLock = qEnvironmentVariableIsSet("CARDLINK_LOCK_FILE");
    m_oldLock = qgetenv("CARDLINK_LOCK_FILE");
    qputenv("CARDLINK_LOCK_FILE", QFile::encodeName(m_app->file(QStringLiteral("MCC_PIPE.lock"))));
    KDeviceConfig::ins()->setCountPerUnit(QVector<double>(13, 1000.0).toList());
    // Every prompt is recorded and answered with Ok, so no test waits for a user. The mutex lets
    // prompts come from other threads.
    KPromptService::ins()->setResponder([this](const KPrompt& p) {
        std::lock_guard<std::mutex> g(m_promptMx);
        m_prompts.push_back(p);
        KPromptAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    writeIni();
}

void LinkDirTest::TearDown()
{
    unloadCardLinkLibrary();
    KPromptService::ins()->clearResponder();
    ov::Clock::ins().setReal();
    if (m_hadLock)
        qputenv("CARDLINK_LOCK_FILE", m_oldLock);
    else
        qunsetenv("CARDLINK_LOCK_FILE");
    m_app.reset();
}

bool LinkDirTest::installLibrary(bool fake)
{
    const QString from = ov::test::binDir()
        + (fake ? QStringLiteral("/fakecardlink/libcardlink.so") : QStringLiteral("/libcardlink.so"));
    const QString to = m_app->file(QStringLiteral("libcardlink.so"));
    // QFile::copy() does not overwrite, so a copy from an earlier call must go first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

void LinkDirTest::writeIni(int recvTimeoutMs)
{
    m_app->writeFile(QStringLiteral("cardlink.ini"),
                     QStringLiteral("[Net]\nNetProtocolVer=2\nRecvTimeoutMs=%1\n[Log]\nInfoLevelLow=5\n")
                         .arg(recvTimeoutMs)
                         .toLatin1());
}

std::vector<KPrompt> LinkDirTest::prompts() const
{
    std::lock_guard<std::mutex> g(m_promptMx);
    return m_prompts;
}

void ChannelTest::SetUp()
{
    LinkDirTest::SetUp();
    ASSERT_TRUE(installLibrary());
    m_peer = std::make_unique<ov::peer::CardPeer>();
    ASSERT_TRUE(m_peer->start());
    m_stage = std::make_unique<ov::peer::CardStage>(*m_peer, ov::peer::CardStage::Options{false, true});
}

void ChannelTest::TearDown()
{
    // The stage refers to the peer and so goes before it. The peer may be null, as TearDown() also
    // runs after a SetUp() that failed early.
    m_stage.reset();
    if (m_peer)
        m_peer->stop();
    m_peer.reset();
    LinkDirTest::TearDown();
}

MccHandle ChannelTest::connect(int card)
{
    auto c = MccHandle::create(card, 1, "127.0.0.1", m_peer->port());
    // Opening the channel sends requests of its own, which tests should not find in sent().
    clearSent();
    return c;
}

std::vector<std::string> ChannelTest::sent() const
{
    std::vector<std::string> out;
    for (const auto& r : m_peer->requests())
        if (r.text != "%GNPV" && r.text != "%GLCR")
            out.push_back(r.text);
    return out;
}

} // namespace motiontest
