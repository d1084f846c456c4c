/*
 * Drives a complete shell from startUp() to shutDown() inside a temporary application directory
 * and checks what it leaves behind: recorded calls, settings files, the QML context and the lines
 * sent to the cards. Start-up reads its data files, so a test writes them first, then builds an
 * OvShell, starts it, looks at the services and shuts it down. The services are process-wide
 * singletons that outlive a shell, which is why tests put changed values back at their end. Call
 * order is compared with two fixed lists; card traffic is read from peers on the local host that
 * record their requests.
 */
#include "app/adminlogin.h"
#include "app/crashhandler.h"
#include "app/kfontoperation.h"
#include "app/klogrecord.h"
#include "app/kstylewindow.h"
#include "app/ovshell.h"
#include "app/sqlitelist.h"
#include "base/kcallrecorder.h"
#include "base/klogthread.h"
#include "base/kmessagesink.h"
#include "base/kpromptservice.h"
#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "calibration/kgalvocalidatamodel.h"
#include "calibration/kgalvocalilistdatamodel.h"
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kdocumentenvironment.h"
#include "document/kdrawingview.h"
#include "document/keditingview.h"
#include "document/kimageview.h"
#include "drilling/cuttingthreadcontorls.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/fly2dpreview.h"
#include "drilling/kfly2dcutter.h"
#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "line/codereader.h"
#include "line/messystemmodel.h"
#include "line/plccomm.h"
#include "line/plccuttingthread.h"
#include "line/plccuttingthread1.h"
#include "line/plccuttingthread2.h"
#include "line/plccuttingthread3.h"
#include "line/plccuttingthread4.h"
#include "line/plcpollingthread.h"
#include "line/plctcpsocket.h"
#include "line/seektarget.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "marking/kcursethumview.h"
#include "marking/kcurseview.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkscan.h"
#include "marking/kmarksplitblock.h"
#include "motion/cardlinkbinding.h"
#include "motion/iolisten.h"
#include "motion/iosignal.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kprocessparameter.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"
#include "tests/peers/cardpeer.h"
#include "tests/resource/qmltestsupport.h"
#include "vision/kautomarkpointrecong.h"
#include "vision/kcameraoperat.h"
#include "vision/kcontourview.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace {

// A temporary application directory, the current directory restored afterwards, and the
// call recorder switched on.
class ShellQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start-up moves the current directory into the data directory, so the old one has to be
        // remembered before a shell runs.
        m_cwd = QDir::currentPath();
        // First users for the user table, so that opening it asks nothing.
        ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/users.init"),
                                    R"({"admin":"admin-pw","technician":"tech-pw","operator":"op-pw"})"));
        // Qt Quick reads this when it sets up its first scene, so it must be set before a window
        // exists. The software renderer needs no GPU.
        qputenv("QT_QUICK_BACKEND", "software");
        // The recorder is shared by the whole process; entries of an earlier test would otherwise
        // stand in front of this test's start-up list.
        KCallRecorder::ins()->clear();
        KCallRecorder::ins()->setEnabled(true);
        // Start-up opens the card channels; without the card link library in the directory
        // the operator is told once, and the box is answered here.
        KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
    }
    void TearDown() override
    {
        // Some tests install responders that capture their own locals by reference. Those locals
        // are gone by now, so the responder has to go before anything can prompt again.
        KPromptService::ins()->clearResponder();
        KCallRecorder::ins()->setEnabled(false);
        // The fixture's members are destroyed after TearDown(), so the process has left the
        // temporary directory before m_dir ends.
        QDir::setCurrent(m_cwd);
    }
    // Declared in the fixture and not in a test, so the directory is there before SetUp() writes
    // into it and lasts until the shell of the test body is gone.
    ov::test::TempAppDir m_dir;
    QString m_cwd;
};

// Compared as a whole, so a step that is added, dropped or moved fails the test. A step is listed
// because it was reached, not because it succeeded: the same list must come out when the main
// window cannot be created.
const QStringList kStartUpOrder = {
    "appVer",
    "KWorkParamSettings::initFontTypeList",
    "splash",
    "UserMccControlManager::init",
    "UserCardControlManager::initCards",
    "KCutter::init",
    "KGalvoCali::init",
    "KDrawingDocument::init",
    "KMarkDocument::init",
    "KCameraOperat::loadOffset8",
    "KCurseManager::init",
    "KCurseDataModel::init",
    "KCurseView::init",
    "KCurseThumView::init",
    "translators",
    "applicationName",
    "KMarkLocationModel::init",
    "SQLiteList::open",
    "KLogRecord::open",
    "KActionDispatch::init",
    "KVisionView::startVision",
    "KContourView::initDatabase",
    "KGalvoCaliDataModel::connectAutoGalvoCali",
    "KGalvoCaliListDataModel::connectAutoGalvoCali",
    "KFly2DCutter::initFlyScanMgrs",
    "displaySwitches",
    "qmlEngine",
    "loadMainWindow",
    "KJOGMotion::setWorkRange",
    "KMarkAction::CoorDefinition",
    "KJOGMotion::applyCoordinateSubdivideParaToBoardCard",
    "KJOGMotion::applyOperaterSpeedToBoardCard",
    "cutRangeColor",
    "IOListen::start",
    "AdminLogin::loginInit",
    "SystemParameter::getVersion2",
    "cameraView",
    "KVisionProxy::connectExternal",
};

// The list is the same for exit codes 0 and -1. Limit and homing parameters go to the board before
// UserCardControlManager::shutdown, while the card channels are still there to carry them.
const QStringList kShutDownOrder = {
    // Running work is told to stop before the motors are killed.
    "KCutter::requestStop",
    "CuttingThreadContorls::setStopFlag(1)",
    "killMotors",
    "KCameraOperat::setPowerLight(1,0)",
    "KCameraOperat::setPowerLight(2,0)",
    "IOListen::stop",
    "KJOGMotion::applyLimitParaToBoardCard",
    "KJOGMotion::applyGoHomeParaToBoardCard",
    "UserCardControlManager::shutdown",
    "KVisionView::saveSetup",
    "KMarkDocument::deInit",
    "KGalvoCali::requestStop",
    "KCutter::deInit",
    "KActionDispatch::deInit",
    "KDrawingDocument::deInit",
    "defaultMessageHandler",
    "KLogThread::stop",
    "KLogRecord::close",
    "KVisionView::stopAndSaveSetup",
    "KVisionProxy::disconnectExternal",
    "KCurseManager::deInit",
    "KCurseDataModel::deInit",
    // Threads are joined before the engine goes.
    "joinThreads",
    "releaseHolders",
    "destroyEngine",
};

// Every worker thread of the program. The event-loop threads are started by their owners'
// work; here they stand for work that still runs when the program ends.
std::vector<QThread*> workerThreads()
{
    // The list serves twice: to start the threads before a shutdown and to check that none runs
    // after it. It is kept by hand, so a new worker thread is not covered until it is added. The
    // pointers belong to the singletons and must not be deleted.
    return {IOListen::ins(),
            KLogThread::ins(),
            KJOGMotion::ins(),
            KMotionManager::ins(),
            KAutoGalvoCali::ins(),
            Fly2DCutPara::ins(),
            KFly2DCutter::ins(),
            CuttingThreadContorls::ins(),
            KAutoMarkPointRecong::ins(),
            PlcCuttingThread::ins(),
            PlcCuttingThread1::ins(),
            PlcCuttingThread2::ins(),
            PlcCuttingThread3::ins(),
            PlcCuttingThread4::ins(),
            PlcPollingThread::ins(),
            codeReader::ins(),
            SeekTarget::ins()};
}

// Request texts a card peer received, the link's own requests left out.
std::vector<std::string> linesTo(const ov::peer::CardPeer& peer)
{
    // Works on what the peer has recorded up to now; call clearRecord() on the peer first when
    // earlier traffic must not count.
    std::vector<std::string> out;
    // Whole texts are compared, so a longer request that merely begins with one of these two is
    // kept.
    for (const auto& r : peer.requests())
        if (r.text != "%GNPV" && r.text != "%GLCR")
            out.push_back(r.text);
    return out;
}

// The card table's poll and the IO lamps run on threads of their own: their motor-info and IO
// word lines may fall anywhere and are left out before a run is looked for.
bool isPollLine(const std::string& t)
{
    // rfind() with start position 0 can match at the very beginning only, which makes it a test
    // for a prefix.
    const auto starts = [&t](const char* head) { return t.rfind(head, 0) == 0; };
    // "#1MI" has four characters, starts with '#' and ends in "MI", so it counts as motor info.
    // "#1K" has three and is kept, as the kill runs need it. The length is tested first, so size()
    // - 2 cannot run below zero.
    const bool motorInfo = t.size() > 3 && t[0] == '#' && t.compare(t.size() - 2, 2, "MI") == 0;
    return motorInfo || starts("*GPRIN") || starts("*GPOUT") || starts("*L32EX") || starts("*H24EX");
}

bool holdsRun(const std::vector<std::string>& lines, const std::vector<std::string>& run)
{
    // The run must stand as direct neighbours once poll lines are gone. "#1K", "#1MI", "#2K"
    // shrinks to "#1K", "#2K" and still holds the start of the kills, while any other line in
    // between breaks the run.
    std::vector<std::string> rest;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(rest),
                 [](const std::string& t) { return !isPollLine(t); });
    return std::search(rest.begin(), rest.end(), run.begin(), run.end()) != rest.end();
}

// The order counts, since the list is searched as one run. Its first line, "#1K", is also the
// moment at which the peers' handlers sample the stop flags.
const std::vector<std::string> kKills = {"#1K", "#2K", "#3K", "#4K"};
// Each of the two outputs takes an opening line and then a value line, so "EPWM OPEN" stands
// twice. Dropping the second one as a duplicate would break the match.
const std::vector<std::string> kLightsOff = {"EPWM OPEN", "EPWM 5000,0", "EPWM OPEN", "EPWM2 5000,0"};

// The shell with the card link library in its application directory, so that card
// channels reach card peers on 127.0.0.1.
class ShellCardsQml : public ShellQml {
protected:
    void SetUp() override
    {
        ShellQml::SetUp();
        // A library still loaded from an earlier test would stay in use, so it is dropped before
        // this test's directory gets its own.
        unloadCardLinkLibrary();
        // Built here and not with the fixture, because its end has to be timed: TearDown() resets
        // it after the library is unloaded and before the base class cleans up.
        m_cardLink.emplace(m_dir);
        ASSERT_TRUE(m_cardLink->ok());
        // The cards of start-up are on a closed local port: they fail at once.
        ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/CardConfig.json"),
                                    R"({"cardCommPara": "127.0.0.1|127.0.0.1", "cardCommPort": [1, 1]})"));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp(): the channels let go of their handles first,
        // then the library is unloaded, and then its place in the directory is given up. Unloading
        // earlier would leave handles whose library is gone.
        for (int i = 0; i < UserCardControlManager::kCards; ++i)
            UserCardControlManager::ins()->setChannel(i, MccHandle());
        unloadCardLinkLibrary();
        m_cardLink.reset();
        ShellQml::TearDown();
    }
    std::optional<ov::test::CardLinkInApp> m_cardLink;
};

} // namespace

TEST_F(ShellCardsQml, StartUpAndShutdownRunInTheirFixedOrder)
{
    // A card that is not open gets nothing; the other still gets its stop lines.
    const struct {
        const char* what;
        bool open[2];
    } cases[] = {{"both cards", {true, true}}, {"card 2 only", {false, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second round runs in the same process, so the first round's shutdown list has to be
        // dropped before the next start-up is recorded.
        KCallRecorder::ins()->clear();
        // A new shell for each round. The second round thereby also checks that start-up works
        // again after a complete shutdown.
        OvShell shell;
        shell.startUp();
        EXPECT_EQ(KCallRecorder::ins()->calls(), kStartUpOrder);
        // Equal call lists do not prove that the window exists, because the load step is recorded
        // even when it fails. This and the root object count do.
        EXPECT_FALSE(shell.mainWindowFailed());
        ASSERT_EQ(shell.engine()->rootObjects().size(), 1);
        if (&c == &cases[0]) {
            EXPECT_TRUE(IOListen::ins()->isRunning()); // its stop flag stays set after a shutdown
        }
        // The counterpart of the check after shutdown: the slots must be filled now, or finding
        // them empty later would prove nothing.
        EXPECT_TRUE(ov::crashStepSet(ov::CrashStep::ActionDispatchDeInit));
        EXPECT_TRUE(ov::crashStepSet(ov::CrashStep::DrillStop));

        // -1 means that no kill line came, 0 or 1 is the flag's value when it did. They are atomic
        // because the peer's handler runs while this thread is still inside shutDown().
        std::atomic<int> cutterStoppedAtKill[2] = {{-1}, {-1}};
        std::atomic<int> drillStoppedAtKill[2] = {{-1}, {-1}};
        ov::peer::CardPeer peers[2];
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(peers[i].start());
            // The index is captured by value, since the loop variable changes while the handler
            // lives on. The handler only watches and gives no reply text of its own.
            peers[i].setHandler([&, i](const ov::peer::CardRequest& r) -> std::optional<std::string> {
                // The flags are sampled at the first kill. Looking at them after shutDown() could
                // not tell whether they had been set before the motors were killed or afterwards.
                if (r.text == "#1K") {
                    cutterStoppedAtKill[i] = KCutter::ins()->stopRequested();
                    drillStoppedAtKill[i] = CuttingThreadContorls::ins()->stopFlag();
                }
                return std::nullopt;
            });
            // The peers are put in after start-up, so start-up's own lines cannot reach them.
            // Index 0 becomes card 1, and an empty handle stands for a card that is not open.
            UserCardControlManager::ins()->setChannel(
                i, c.open[i] ? MccHandle::create(i + 1, 1, "127.0.0.1", peers[i].port()) : MccHandle());
            ASSERT_EQ(UserCardControlManager::ins()->channel(i)->isOpen(), c.open[i]) << i;
        }

        // Work in progress: a marking run, drilling, and every worker thread.
        KCutter::ins()->setRunning(true);
        // Cleared on purpose: if the sample at the kill reads 1, shutDown() must have set it.
        CuttingThreadContorls::ins()->setStopFlag(false);
        if (!KLogThread::ins()->isRunning()) {
            // The flag may still be set from the previous round's shutdown, so it is cleared
            // before the thread is started again.
            KLogThread::ins()->setStopFlag(false);
            KLogThread::ins()->start(QThread::LowPriority);
        }
        // Threads that start-up already started are passed over. IOListen is left to start-up
        // alone, because its stop flag from an earlier shutdown is not cleared here.
        for (QThread* t : workerThreads())
            if (!t->isRunning() && t != IOListen::ins())
                t->start();
        // Opening the channels and starting the threads may already have sent lines. Only the
        // traffic from here on is judged.
        for (ov::peer::CardPeer& p : peers)
            p.clearRecord();

        // Cleared as late as possible, so that the setting up above does not show in the shutdown
        // list.
        KCallRecorder::ins()->clear();
        // shutDown() hands back the exit code it was given; the last test does the same with -1.
        EXPECT_EQ(shell.shutDown(0), 0);
        EXPECT_EQ(KCallRecorder::ins()->calls(), kShutDownOrder);
        // The objects end with the process: a crash after shutdown calls none of them.
        for (int s = 0; s < int(ov::CrashStep::LogRecordClose); ++s)
            EXPECT_FALSE(ov::crashStepSet(ov::CrashStep(s))) << s;

        // Running work had been told to stop when the first motor was killed.
        for (int i = 0; i < 2; ++i) {
            const std::vector<std::string> lines = linesTo(peers[i]);
            // The expected value is the open flag itself, so one line covers both directions: an
            // open card must get its kills, a closed one must not.
            EXPECT_EQ(holdsRun(lines, kKills), c.open[i]) << "card " << i + 1;
            // Stricter than having no kills: linesTo() leaves poll lines in, so for a card that is
            // not open even a single poll line fails here.
            if (!c.open[i]) {
                EXPECT_TRUE(lines.empty()) << "card " << i + 1;
                continue;
            }
            // Comparing with 1 also catches the start value -1, which is left when the handler
            // never saw a kill.
            EXPECT_EQ(cutterStoppedAtKill[i], 1) << "card " << i + 1;
            EXPECT_EQ(drillStoppedAtKill[i], 1) << "card " << i + 1;
        }
        // Both light outputs are switched off through card 1, right after its kills.
        std::vector<std::string> killsThenLights = kKills;
        // Four kills and four light lines make one run of eight, so nothing but poll lines may
        // come between the last kill and the first light line.
        killsThenLights.insert(killsThenLights.end(), kLightsOff.begin(), kLightsOff.end());
        // With "card 2 only" open[0] is false, so the run must be missing; the lights are not sent
        // to card 2 instead, as the next line checks.
        EXPECT_EQ(holdsRun(linesTo(peers[0]), killsThenLights), c.open[0]);
        EXPECT_FALSE(holdsRun(linesTo(peers[1]), {"EPWM OPEN"}));
        EXPECT_TRUE(KCutter::ins()->stopRequested());
        EXPECT_TRUE(CuttingThreadContorls::ins()->stopFlag());

        for (QThread* t : workerThreads())
            EXPECT_FALSE(t->isRunning()) << t->metaObject()->className();
        // The engine is gone although the shell object still lives, so the shutdown destroyed it
        // and not the destructor.
        EXPECT_EQ(shell.engine(), nullptr);
        // No database connection outlives the shutdown (the application object goes next).
        EXPECT_TRUE(QSqlDatabase::connectionNames().isEmpty())
            << QSqlDatabase::connectionNames().join(' ').toStdString();
        // The cutter outlives the shell, and the next round's start-up should not find a marking
        // run in progress.
        KCutter::ins()->setRunning(false);
        for (int i = 0; i < 2; ++i) {
            // The channel is emptied before its peer stops, so no handle is left pointing at a
            // closed port.
            UserCardControlManager::ins()->setChannel(i, MccHandle());
            peers[i].stop();
        }
    }
}

// The first jog controller is made at start-up after the cards: its dual-drive set-up reaches
// card 1 after the card table's activation. (ctest runs each test in a process of its own, so
// the controller is made by this start-up.)
TEST_F(ShellCardsQml, DualDriveSetUpFollowsCardOnesActivation)
{
    ov::peer::CardPeer peer;
    ASSERT_TRUE(peer.start());
    // Replaces the fixture's file, so that card 1 finds this peer during start-up itself. Card 2
    // keeps port 1 and fails at once.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/CardConfig.json"),
                                QStringLiteral(R"({"cardCommPara": "127.0.0.1|127.0.0.1", "cardCommPort": [%1, 1]})")
                                    .arg(peer.port())
                                    .toUtf8()));
    OvShell shell;
    shell.startUp();
    // Taken before shutDown(), so the lines sent at shutdown are not among them.
    const std::vector<std::string> lines = linesTo(peer);
    // The leading "a" ties the set-up to the activation in front of it. Texts are matched to the
    // letter, so the spaces in "I217 = 0" and "I417 = 0" must stay although the other lines have
    // none.
    const std::vector<std::string> setUp = {"a",      "I216=0", "I416=0", "I217 = 0", "I417 = 0",
                                            "I419=0", "I420=0", "save",   "a"};
    EXPECT_TRUE(holdsRun(lines, setUp));
    shell.shutDown(0);
    // Stopped after the shutdown, which still sends its own lines to card 1.
    peer.stop();
}

TEST_F(ShellQml, CrashBeforeTheSetupFileIsLoadedDoesNotWriteIt)
{
    // Without first users, opening the user table asks for them: a moment between the
    // application name and the setup file's load.
    ASSERT_TRUE(QFile::remove(m_dir.file(QStringLiteral("data/users.init"))));
    // Emptied first, because a slot left filled by an earlier test would look as if this start-up
    // had filled it.
    ov::setCrashStep(ov::CrashStep::ActionDispatchDeInit, nullptr, nullptr);
    KPromptService::ins()->setGuiEnded(false); // an earlier shutdown in this process ended it
    // Starts with the failing value: if no text prompt ever comes, the check below fails and does
    // not pass unnoticed.
    bool setupWriteArmed = true;
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        KPromptAnswer a;
        if (p.kind == KPrompt::Text) {
            // Runs inside startUp(), before KActionDispatch::init in the start-up order. The slot
            // is looked at again at each text prompt, and the last look counts.
            setupWriteArmed = ov::crashStepSet(ov::CrashStep::ActionDispatchDeInit);
            // The prompt is accepted with some text so that opening the user table can finish and
            // start-up goes on to load the setup file.
            a.accepted = true;
            a.text = QStringLiteral("pw");
        }
        return a;
    });
    OvShell shell;
    shell.startUp();
    // The responder refers to a local of this test, so it is taken out as soon as start-up no
    // longer needs it.
    KPromptService::ins()->clearResponder();
    EXPECT_FALSE(setupWriteArmed);
    // The other half of the rule: once start-up is over the setup file has been loaded, and the
    // slot must be filled.
    EXPECT_TRUE(ov::crashStepSet(ov::CrashStep::ActionDispatchDeInit));
    shell.shutDown(0);
}

// The window and the login window draw before most dialogs exist: those load in the background,
// and one reached before its load is over is finished there and then.
TEST_F(ShellQml, DialogsLoadInTheBackgroundAndOneOpenedEarlyIsThereAtOnce)
{
    OvShell shell;
    shell.startUp();
    // value(0) gives a null pointer when no window was loaded, so the assertion below stops the
    // test before the pointer is used.
    auto* w = qobject_cast<QQuickWindow*>(shell.engine()->rootObjects().value(0));
    ASSERT_TRUE(w);
    // What start-up opens, and what the cards, the PLC or the hub open or feed by signal.
    for (const char* name : {"connectorLoader", "id_adminDialog", "id_markingDialog", "id_ZeroingDialog",
                             "id_seekErrorDialog", "id_processProgress"}) {
        // Loaders are found by objectName, so renaming one in QML fails here even if the dialog
        // still works.
        QQuickItem* loader = w->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_TRUE(loader) << name;
        EXPECT_EQ(loader->property("status").toInt(), 1) << name; // Loader.Ready
    }
    // Some dialog must still be loading at this point, otherwise the early opening below would
    // have nothing to show.
    EXPECT_FALSE(qmltest::dialogsLoaded(w));

    QQuickItem* pending = nullptr;
    for (const char* name : {"id_EditCCurseCharDialog", "id_cardConfig", "id_aboutDialog", "id_MultipleProcessing"}) {
        QQuickItem* loader = w->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_TRUE(loader) << name;
        // Which dialogs are still loading depends on timing, so the first one found in that state
        // is taken. The loop still goes through all four names to check that each loader exists.
        if (!pending && loader->property("status").toInt() == 2) // Loader.Loading
            pending = loader;
    }
    ASSERT_TRUE(pending);
    QQuickItem* top = w->findChild<QQuickItem*>(QStringLiteral("mainTop"));
    ASSERT_TRUE(top);
    // A function written in QML takes its arguments as QVariant, so the loader is wrapped as a
    // QObject pointer inside one.
    ASSERT_TRUE(QMetaObject::invokeMethod(top, "openDialog", Q_ARG(QVariant, QVariant::fromValue<QObject*>(pending))));
    // Read directly after the call, with no return to the event loop in the test. An item here
    // means that openDialog finished the load itself.
    auto* dialog = pending->property("item").value<QObject*>();
    ASSERT_TRUE(dialog) << qPrintable(pending->objectName());
    EXPECT_TRUE(dialog->property("visible").toBool());

    // The other loads need a running event loop and may be slow, hence the limit of 30000 ms.
    // Waiting also keeps the engine from being destroyed while dialogs are still loading.
    EXPECT_TRUE(ov::test::waitUntil([w] { return qmltest::dialogsLoaded(w); }, 30000));
    shell.shutDown(0);
}

TEST_F(ShellQml, PreparesTheDataDirectoryAndSetupFile)
{
    // Removes an environment that an earlier test may have left, so finding one after start-up
    // proves that this start-up installed it.
    KEntityEnvironment::install(nullptr);
    OvShell shell;
    shell.startUp();
    EXPECT_TRUE(QFileInfo(m_dir.file("data/galvo")).isDir());
    // Canonical paths are compared because a temporary directory can be reached through a symbolic
    // link, and the plain texts would then differ for the same place.
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(m_dir.dataDir()).canonicalFilePath());
    // The application name comes from the stored software name, so does the setup file's.
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("OVMark"));
    EXPECT_TRUE(QFileInfo::exists(m_dir.file("data/OVMark.json")));
    EXPECT_EQ(KDrawingView::ins()->cutRangeColor(), QColor(255, 255, 255, 255));
    EXPECT_FALSE(KUserSetting::ins()->property("sortByLayer").toBool());
    // Entities read the document's tables and switches.
    EXPECT_EQ(KEntityEnvironment::ins(), KDocumentEnvironment::ins());
    shell.shutDown(0);
}

// The program's own fonts in "font" of the data directory are registered at start-up.
TEST_F(ShellQml, TheProgramsOwnFontsAreRegisteredAtStartUp)
{
    QString source;
    // Takes the first TrueType file it meets, whichever that is. The test needs a real font,
    // because start-up has to register it successfully.
    QDirIterator it(QStringLiteral("/usr/share/fonts"), {QStringLiteral("*.ttf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    if (it.hasNext())
        source = it.next();
    // Skipping leaves the test body at once, so nothing below runs with an empty path.
    if (source.isEmpty())
        GTEST_SKIP() << "no TrueType font on this system";
    ASSERT_TRUE(QDir().mkpath(m_dir.file(QStringLiteral("data/font"))));
    // Copied under a fixed name, since the message checked below carries the file name and the
    // source's name differs between systems.
    ASSERT_TRUE(QFile::copy(source, m_dir.file(QStringLiteral("data/font/own.ttf"))));
    QStringList messages;
    // Connected before start-up, because the fonts are registered there. The connection has no
    // receiver object that would end it, so it must be cut by hand before the list it refers to
    // goes away.
    const QMetaObject::Connection link = QObject::connect(KMessageSink::ins(), &KMessageSink::notifyMessage,
                                                          [&messages](const QString& text) { messages << text; });
    OvShell shell;
    shell.startUp();
    QObject::disconnect(link);
    // contains() on a string list compares whole entries, so the complete message has to match,
    // file name included.
    EXPECT_TRUE(messages.contains(QStringLiteral("字体加载成功-own.ttf"))) << messages.join('|').toStdString();
    shell.shutDown(0);
}

TEST_F(ShellQml, StoredSettingsNameTheSetupFileAndReachTheServices)
{
    // The name passes through two files: this one supplies "GlassLine", and start-up then reads
    // its setup from GlassLine.json.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/OVMarkConfig.json"), R"({
        "systemParameter": {"softwareName": "GlassLine"},
        "visionProxy": {"visionType": 1},
        "codeReader": {"address": "10.0.0.7", "port": 9004, "traceCheck": true, "codeLight": 40.5},
        "galvoDrillMode": 1
    })"));
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/GlassLine.json"), R"({"userSetting": {"sortByLayer": true}})"));
    OvShell shell;
    shell.startUp();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("GlassLine"));
    // Using the default name even for a moment, and saving under it, would leave this file behind.
    EXPECT_FALSE(QFileInfo::exists(m_dir.file("data/OVMark.json")));
    // Read from the setup file, then cleared for this run.
    EXPECT_FALSE(KUserSetting::ins()->sortByLayer());
    // These values differ from the ones the end of the test puts back, so finding them here shows
    // that they came from the file.
    EXPECT_EQ(KGalvoDrillMode::ins()->mode(), 1);
    EXPECT_EQ(KVisionProxy::ins()->getVisionType(), 1);
    EXPECT_EQ(codeReader::ins()->address(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(codeReader::ins()->port(), 9004);
    EXPECT_TRUE(codeReader::ins()->traceCheck());
    EXPECT_EQ(codeReader::ins()->codeLight(), 40.5);
    // Template names are looked up in the locator's model list.
    KContourView::ins()->setContourNames({QStringLiteral("a"), QStringLiteral("b")});
    bool found = false;
    EXPECT_EQ(ExtendedParameter::ins()->getVisionModelIndex(QStringLiteral("b"), &found), 1);
    EXPECT_TRUE(found);
    KContourView::ins()->setContourNames({});
    // Changed after the load, so the saved file shows whether shutdown writes the current values:
    // 9004 was read and 9005 must be stored.
    codeReader::ins()->setPort(9005);
    shell.shutDown(0);
    EXPECT_TRUE(m_dir.readFile(QStringLiteral("data/GlassLine.json")).contains("\"userSetting\""));
    const QJsonObject saved =
        QJsonDocument::fromJson(m_dir.readFile(QStringLiteral("data/OVMarkConfig.json"))).object();
    // The whole object is compared, so a lost or an additional key fails as well as a wrong value.
    EXPECT_EQ(saved.value(QStringLiteral("codeReader")).toObject(),
              (QJsonObject{{"address", "10.0.0.7"}, {"port", 9005}, {"traceCheck", true}, {"codeLight", 40.5}}));
    // Put back after shutDown(), when the files are already written, so these values touch only
    // the singletons that later tests will use.
    codeReader::ins()->fromJson(
        QJsonObject{{"address", "127.0.0.1"}, {"port", 2002}, {"traceCheck", false}, {"codeLight", 0}});
    SystemParameter::ins()->setSoftwareName(QStringLiteral("OVMark"));
    KVisionProxy::ins()->setVisionType(0);
    KGalvoDrillMode::ins()->setMode(0);
}

TEST_F(ShellQml, ThePlcAddressComesFromTheConfigurationAndAnInvalidOneKeepsTheDefault)
{
    // The section is taken or refused as a whole. A missing port keeps 9094 beside the given host,
    // but a bad host also discards the valid port 9095. 70000 is above the 16-bit limit of 65535
    // and would wrap to 4464 if it were merely cast, so it must be refused, and the valid host
    // goes with it.
    const struct {
        const char* section;
        const char* host;
        quint16 port;
    } cases[] = {
        {R"({"host": "10.0.0.8", "port": 9095})", "10.0.0.8", 9095},
        {R"({"host": "10.0.0.8"})", "10.0.0.8", 9094},
        {R"({"host": "plc; rm -rf /", "port": 9095})", "127.0.0.1", 9094},
        {R"({"host": "10.0.0.8", "port": 70000})", "127.0.0.1", 9094},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // The case's text is already a JSON object and becomes the value of "plcLink", the only
        // section in the file.
        ASSERT_TRUE(
            m_dir.writeFile(QStringLiteral("data/OVMarkConfig.json"), QByteArray("{\"plcLink\": ") + c.section + "}"));
        OvShell shell;
        shell.startUp();
        EXPECT_EQ(PlcComm::host(), QLatin1String(c.host));
        EXPECT_EQ(PlcComm::port(), c.port);
        // The socket keeps its own idea of the host, so it is checked apart from the common
        // endpoint.
        EXPECT_EQ(PLCTcpSocket::ins()->linkHost(), QLatin1String(c.host));
        shell.shutDown(0);
        const QJsonObject saved =
            QJsonDocument::fromJson(m_dir.readFile(QStringLiteral("data/OVMarkConfig.json"))).object();
        EXPECT_EQ(saved.value(QStringLiteral("plcLink")).toObject(),
                  (QJsonObject{{"host", c.host}, {"port", int(c.port)}}));
        PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), PlcComm::kDefaultPort);
    }
}

TEST_F(ShellQml, LanguageIndexSetsTheInterfaceLanguageAtStart)
{
    // Qt's own texts (standard buttons) follow the language through Qt's catalogues.
    const struct {
        // For index 0 the login text equals its source text, so it would pass without any
        // translator; the "OK" column shows that a catalogue is loaded there too. Index 3 gives
        // the same texts as 0.
        int index;
        const char* login;
        const char* ok;
    } cases[] = {{1, "Login", "OK"}, {2, "登入", "確定"}, {0, "登录", "确定"}, {3, "登录", "确定"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_TRUE(
            m_dir.writeFile(QStringLiteral("data/OVMarkConfig.json"),
                            QStringLiteral(R"({"systemParameter": {"languageIndex": %1}})").arg(c.index).toUtf8()));
        OvShell shell;
        shell.startUp();
        // The context is spelled as the catalogue has it. translate() hands back the source text
        // for an unknown context, so correcting the spelling here alone would make the test fail.
        EXPECT_EQ(QCoreApplication::translate("AdminDoalog", "登录"), QString::fromUtf8(c.login));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QString::fromUtf8(c.ok));
        shell.shutDown(0);
        // Translators go with the shell.
        EXPECT_EQ(QCoreApplication::translate("AdminDoalog", "登录"), QStringLiteral("登录"));
        // Checked in each round, so the next language starts without leftovers from the one
        // before.
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), QStringLiteral("OK"));
    }
    // The index is held by a singleton and would decide the language of later shells in this
    // process.
    SystemParameter::ins()->setLanguageIndex(0);
}

// The cards bind before the language is loaded; the box of a missing card library still
// speaks the chosen language and names what was looked for.
TEST_F(ShellQml, AMissingCardLibraryIsToldInTheChosenLanguage)
{
    ASSERT_TRUE(
        m_dir.writeFile(QStringLiteral("data/OVMarkConfig.json"), R"({"systemParameter": {"languageIndex": 1}})"));
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/CardConfig.json"),
                                R"({"cardCommPara": "127.0.0.1|127.0.0.1", "cardCommPort": [1, 1]})"));
    unloadCardLinkLibrary();
    // The library is copied in, loaded once and removed again. The missing library is told only
    // once, and a good load resets that, so the warning comes even if an earlier test in this
    // process has already caused it.
    const QString copy = m_dir.file(QStringLiteral("libcardlink.so"));
    ASSERT_TRUE(QFile::copy(ov::test::binDir() + QStringLiteral("/libcardlink.so"), copy));
    ASSERT_EQ(loadCardLinkLibrary(), 0) << "a good load forgets what was told before";
    unloadCardLinkLibrary();
    ASSERT_TRUE(QFile::remove(copy));
    // A name of its own makes sure that the load fails, even where the real library could be found
    // by the system's search.
    setCardLinkLibraryName(QStringLiteral("libcardlink-missing.so"));
    QStringList warnings;
    // Only warning boxes are gathered; every prompt gets the default answer, so start-up is not
    // held up.
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        if (p.kind == KPrompt::Box && p.icon == KPrompt::Warning)
            warnings << p.text;
        return KPromptAnswer();
    });
    OvShell shell;
    shell.startUp();
    // Put back before the assertions, because a failed ASSERT leaves the test at once and would
    // pass the wrong name on to later tests.
    setCardLinkLibraryName(QStringLiteral("libcardlink.so"));
    // Two cards are configured, yet the operator gets one box and not one for each card.
    ASSERT_EQ(warnings.size(), 1) << warnings.join('|').toStdString();
    // The English wording proves the language, since index 1 is the English one in the language
    // test.
    EXPECT_TRUE(warnings.front().startsWith(QStringLiteral("Loading libcardlink-missing.so failed")))
        << warnings.front().toStdString();
    EXPECT_TRUE(warnings.front().contains(m_dir.path())) << warnings.front().toStdString();
    shell.shutDown(0);
    SystemParameter::ins()->setLanguageIndex(0);
}

// The work range of a fresh directory has room to work in, and one set as the cutting-range
// dialog sets it comes back after a restart in both files.
TEST_F(ShellQml, TheWorkRangeSurvivesARestart)
{
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/CardConfig.json"),
                                R"({"cardCommPara": "127.0.0.1|127.0.0.1", "cardCommPort": [1, 1]})"));
    KWorkParamSettings* w = KWorkParamSettings::ins();
    KDeviceConfig* d = KDeviceConfig::ins();
    // The settings objects may still hold values of an earlier test, and the first part expects
    // those of a fresh directory.
    w->restoreDefaults();
    // Returns left, top, right, bottom. The key lists below follow the same order, so the results
    // can be compared directly.
    const auto range = [d] {
        return QList<double>{d->cutRangeLeft(), d->cutRangeTop(), d->cutRangeRight(), d->cutRangeBottom()};
    };
    // Reads the file anew on each call. A missing file, section or key yields -1, which is in none
    // of the expected lists, so an absent value cannot pass as a stored one.
    const auto stored = [this](const char* file, const char* section, const QStringList& keys) {
        const QJsonObject o = QJsonDocument::fromJson(m_dir.readFile(QString::fromLatin1(file)))
                                  .object()
                                  .value(QLatin1String(section))
                                  .toObject();
        QList<double> values;
        for (const QString& k : keys)
            values << o.value(k).toDouble(-1);
        return values;
    };
    // The same four edges go under different keys in the two files, and both lists must keep the
    // same order.
    const QStringList deviceKeys{"cutRangeLeft", "cutRangeTop", "cutRangeRight", "cutRangeBottom"};
    const QStringList workKeys{"fPlatLeftRange", "fPlatTopRange", "fPlatRightRange", "fPlatBottomRange"};
    // Top is larger than bottom, so the range is 1500 wide and 3000 high and not empty.
    const QList<double> fresh{0, 3000, 1500, 0};
    {
        // Each start has a block of its own, so one shell is destroyed before the next is built.
        OvShell shell;
        shell.startUp();
        EXPECT_EQ(range(), fresh);
        shell.shutDown(0);
    }
    EXPECT_EQ(stored("data/OVMark.json", "deviceConfig", deviceKeys), fresh);
    EXPECT_EQ(stored("data/OVMarkConfig.json", "markWorkParamSettings", workKeys), fresh);
    {
        OvShell shell;
        shell.startUp();
        // What the dialog's confirmation does.
        w->setFPlatLeftRange(-10);
        // None of the four new values equals its default, so each edge is shown to survive by
        // itself.
        w->setFPlatTopRange(2000);
        w->setFPlatRightRange(1200);
        w->setFPlatBottomRange(5);
        // The values are saved before setWorkRange() is called, and the shell is shut down
        // afterwards as in a normal run.
        KMarkDocument::ins()->savePara();
        KActionDispatch::ins()->saveSetup();
        KJOGMotion::ins()->setWorkRange();
        shell.shutDown(0);
    }
    // Moves the values in memory away from the stored ones. Otherwise the singletons would still
    // hold the range and the next start would pass without reading any file.
    w->restoreDefaults();
    d->setCutRangeLeft(0);
    {
        OvShell shell;
        shell.startUp();
        EXPECT_EQ(range(), (QList<double>{-10, 2000, 1200, 5}));
        shell.shutDown(0);
    }
    // Checked after another shutdown: loading and saving once more must not change the stored
    // range, down to the negative left edge of -10.
    EXPECT_EQ(stored("data/OVMark.json", "deviceConfig", deviceKeys), (QList<double>{-10, 2000, 1200, 5}));
    EXPECT_EQ(stored("data/OVMarkConfig.json", "markWorkParamSettings", workKeys), (QList<double>{-10, 2000, 1200, 5}));
    w->restoreDefaults();
}

TEST_F(ShellQml, EveryServiceObjectIsReachableByItsName)
{
    OvShell shell;
    shell.startUp();
    // Built after start-up, because cameraView belongs to this shell and does not exist earlier.
    // "plcTcpSocket" and "PLCSocket" are two names for one object, and both have to stay.
    const std::pair<const char*, QObject*> expected[] = {
        {"logRecord", KLogRecord::ins()},
        {"drawingView", KDrawingView::ins()},
        {"actionDispatch", KActionDispatch::ins()},
        {"cutter", KCutter::ins()},
        {"userSetting", KUserSetting::ins()},
        {"deviceConfig", KDeviceConfig::ins()},
        {"processParameter", KProcessParameter::ins()},
        {"visionView", KVisionView::ins()},
        {"contourView", KContourView::ins()},
        {"editingView", KEditingView::ins()},
        {"markParameter", KMarkParameter::ins()},
        {"markAction", KMarkAction::ins()},
        {"galvoCali", KGalvoCali::ins()},
        {"markSetting", KMarkSetting::ins()},
        {"markDocument", KMarkDocument::ins()},
        {"jogMotion", KJOGMotion::ins()},
        {"workParamSettings", KWorkParamSettings::ins()},
        {"styleWindow", KStyleWindow::ins()},
        {"curseManager", KCurseManager::ins()},
        {"curseModel", KCurseDataModel::ins()},
        {"curseView", KCurseView::ins()},
        {"curseSmallView", KCurseThumView::ins()},
        {"fontOperation", KFontOperation::ins()},
        {"splitBlock", KMarkSplitBlock::ins()},
        {"cameraOperat", KCameraOperat::ins()},
        {"markLocatorModel", KMarkLocationModel::ins()},
        {"markLocator", KMarkLocatorAction::ins()},
        {"systemParameter", SystemParameter::ins()},
        {"autoGalvoCali", KAutoGalvoCali::ins()},
        {"galvoCaliModel", KGalvoCaliDataModel::ins()},
        {"listViewModel", KGalvoCaliListDataModel::ins()},
        {"scan", KMarkScan::ins()},
        {"sqliteList", SQLiteList::ins()},
        {"adminLogin", AdminLogin::ins()},
        {"ioListen", IOListen::ins()},
        {"ioSignal", IOSignal::ins()},
        {"fly2DCutPara", Fly2DCutPara::ins()},
        {"fly2DCutter", KFly2DCutter::ins()},
        {"plcTcpSocket", PLCTcpSocket::ins()},
        {"userMccManager", UserMccControlManager::ins()},
        {"userCardManager", UserCardControlManager::ins()},
        {"extendedParameter", ExtendedParameter::ins()},
        {"PLCSocket", PLCTcpSocket::ins()},
        {"PlcThread", PlcCuttingThread::ins()},
        {"PlcThread1", PlcCuttingThread1::ins()},
        {"PlcThread2", PlcCuttingThread2::ins()},
        {"PlcThread3", PlcCuttingThread3::ins()},
        {"PlcThread4", PlcCuttingThread4::ins()},
        {"PlcPoll", PlcPollingThread::ins()},
        {"codeRead", codeReader::ins()},
        {"autoRecongMakr", KAutoMarkPointRecong::ins()},
        {"seekTarget", SeekTarget::ins()},
        {"visionProxy", KVisionProxy::ins()},
        {"cutThreadCtrl", CuttingThreadContorls::ins()},
        {"MESSystem", MESSystemModel::ins()},
        {"galvoDrillParams", KGalvoDrillParameterExchange::ins()},
        {"galvoDrillMode", KGalvoDrillMode::ins()},
        {"fly2DPreview", Fly2DPreview::ins()},
        {"motionManager", KMotionManager::ins()},
        {"cameraView", shell.cameraView()},
    };
    QQmlContext* root = shell.engine()->rootContext();
    for (const auto& [name, object] : expected) {
        // An unknown context name yields a null pointer. Without this check a missing name would
        // count as equal to a missing object.
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(root->contextProperty(QString::fromLatin1(name)).value<QObject*>(), object) << name;
    }

    // QML sees the same objects, the singleton type included.
    QQmlComponent c(shell.engine());
    // "single" reaches the object through the registered type and "byName" through the context
    // property. Both must give the one C++ instance, or QML would work on a second copy of its
    // state.
    c.setData("import QtQml 2.15\nimport VTRMarking 1.0\n"
              "QtObject { property QtObject single: KDrawingView; property QtObject byName: drawingView;"
              " property QtObject plc: PLCSocket }",
              QUrl());
    // The caller owns what create() returns. A null result means that an import or a name did not
    // resolve, and the component's error text says which.
    std::unique_ptr<QObject> o(c.create());
    ASSERT_TRUE(o) << c.errorString().toStdString();
    EXPECT_EQ(o->property("single").value<QObject*>(), KDrawingView::ins());
    EXPECT_EQ(o->property("byName").value<QObject*>(), KDrawingView::ins());
    EXPECT_EQ(o->property("plc").value<QObject*>(), PLCTcpSocket::ins());
    // The object was made by the shell's engine, so it is destroyed before shutDown() ends that
    // engine.
    o.reset();

    // The upper floors plug into the lower ones: the mark locator's stop reaches the capture
    // abort flag of the PLC polling object.
    PlcPollingThread::ins()->setRecogStop(false);
    KMarkLocatorAction::ins()->stopAutoPosion();
    EXPECT_TRUE(PlcPollingThread::ins()->recogStop());
    // The polling object outlives the shell, and a flag left set would reach later tests.
    PlcPollingThread::ins()->setRecogStop(false);
    shell.shutDown(0);
}

TEST_F(ShellQml, CameraFramesArePlacedOnTheCameraView)
{
    OvShell shell;
    shell.startUp();
    KVisionView* v = KVisionView::ins();
    // The size matches the frame below; the placement is worked out from it and from the scale.
    v->setImgWidth(200);
    v->setImgHeight(100);
    QImage frame(200, 100, QImage::Format_RGB32);
    frame.fill(Qt::green);

    // With 0 pixels per millimetre a size in millimetres would need a division by zero.
    v->setPixelsPerMM(0); // no scale yet: the frame is skipped
    emit v->notifyImageUpdated(frame);
    EXPECT_TRUE(shell.cameraView()->image().isNull());

    v->setPixelsPerMM(10);
    KMotionManager::ins()->setCurrentX(5);
    emit v->notifyImageUpdated(frame);
    EXPECT_EQ(shell.cameraView()->image(), frame);
    // At 10 pixels per mm the 200 x 100 frame is 20 mm wide and 10 mm high. It is centred on the
    // position: x starts at 5 - 20 / 2 = -5, and y, with the axis at 0, at 0 - 10 / 2 = -5.
    EXPECT_EQ(shell.cameraView()->imageRect(), QRectF(-5, -5, 20, 10));

    // The shell owns the view: shutdown destroys it, and a later frame goes nowhere.
    const QPointer<KImageView> view = shell.cameraView();
    shell.shutDown(0);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(shell.cameraView(), nullptr);
    // The vision view lives on and can still emit. The test passes here if nothing touches the
    // destroyed view.
    emit v->notifyImageUpdated(frame);
}

TEST_F(ShellQml, MainWindowThatCannotBeCreatedEndsWithMinusOneAfterFullShutdown)
{
    // The unknown property makes the creation of the component fail, although the file exists and
    // can be read.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("broken.qml"), "import QtQuick 2.15\nItem { notAProperty: 1 }\n"));
    OvShell shell(QUrl::fromLocalFile(m_dir.file(QStringLiteral("broken.qml"))));
    shell.startUp();
    // The rest of start-up still ran.
    EXPECT_EQ(KCallRecorder::ins()->calls(), kStartUpOrder);
    // Start-up has been judged, so the recorder is emptied for the shutdown list.
    KCallRecorder::ins()->clear();
    // Must come back at once: without a window nobody could end an event loop, and the test would
    // hang here.
    EXPECT_EQ(shell.exec(), -1);
    EXPECT_EQ(shell.shutDown(-1), -1);
    // The failed window shortens nothing: the full shutdown list is expected, the same as after a
    // normal run.
    EXPECT_EQ(KCallRecorder::ins()->calls(), kShutDownOrder);
}
