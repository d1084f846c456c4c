// The operator's way into the machine's less common dialogs: from the menu of the real main
// window into each dialog, one change, and the change arriving where it acts (a setting, a
// file, a peer on 127.0.0.1).
#include "app/adminlogin.h"
#include "calibration/kgalvocali.h"
#include "drilling/fly2dcutpara.h"
#include "line/codereader.h"
#include "line/merodril.h"
#include "line/messystemmodel.h"
#include "line/plccomm.h"
#include "line/plcpollingthread.h"
#include "mainwindow_fixture.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "marking/kmarksplitblock.h"
#include "motion/usermcccontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kworkparamsettings.h"
#include "tests/peers/mespeer.h"
#include "tests/peers/plcpeer.h"
#include "tests/peers/readerpeer.h"
#include "vision/kcameraoperat.h"
#include "vision/kvisionview.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QQuickItem>
#include <QSignalSpy>
#include <QWidget>

#include <algorithm>

using namespace mwtest;

namespace {

// Takes an operator's path from a menu entry or switch of the main window to the place where the
// change acts: a settings object, a saved file or a simulated device on the local host.
// openFromMenu() must come first in a test that uses in(), press() or type(), because these search
// below the dialog it stores. The simulated reader, PLC and MES belong to LinePeers, which points
// the program's line objects at them and sets the endpoints back afterwards. Settings and worker
// threads outlive a test, so the tests restore values and wait for threads.
class ReachQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The first of the three user flags is on during a test and off again after it, so the
        // rights do not carry over. Pending events run before a menu entry is used.
        AdminLogin::ins()->setUsers({true, false, false});
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // A test that works without openFromMenu() leaves the pointer null.
        if (m_dialog)
            m_dialog->setProperty("visible", false);
        AdminLogin::ins()->setUsers({false, false, false});
        MainWindowTest::TearDown();
    }

    // Triggers the entry of the menu bar and returns the dialog it showed.
    QObject* openFromMenu(const char* entry, const char* loader)
    {
        QObject* item = find(QString::fromLatin1(loader));
        // The name passed in belongs to a loader, whose "item" is the dialog itself; it is null as
        // long as nothing has been loaded.
        m_dialog = item ? item->property("item").value<QObject*>() : nullptr;
        QObject* e = findObject(find(QStringLiteral("mainTop")), QString::fromLatin1(entry));
        // A fatal assertion cannot be used in a function that returns a value. The failure is
        // recorded here and null returned, and the callers stop on it with ASSERT_TRUE.
        EXPECT_TRUE(m_dialog && e) << entry;
        if (!m_dialog || !e)
            return nullptr;
        // Hidden first, so that the check after the signal cannot pass on a dialog that was
        // already open.
        m_dialog->setProperty("visible", false);
        emitSignal(e, "triggered");
        EXPECT_TRUE(m_dialog->property("visible").toBool()) << entry;
        return m_dialog;
    }
    QObject* in(const char* name) const { return findObject(m_dialog, QString::fromLatin1(name)); }
    // The signal is emitted without a mouse, so position and visibility play no part and even a
    // disabled button would answer. Where that matters, a test reads "enabled" itself.
    void press(const char* name)
    {
        QObject* o = in(name);
        ASSERT_TRUE(o) << name;
        emitSignal(o, "clicked");
    }
    void type(const char* name, const QString& text)
    {
        QObject* f = in(name);
        ASSERT_TRUE(f) << name;
        // Text set from code does not end the edit; the handler gets it through the signal invoked
        // next.
        f->setProperty("text", text);
        ASSERT_TRUE(QMetaObject::invokeMethod(f, "editingFinished"));
    }
    static QByteArray fileText(const QString& name)
    {
        QFile f(name);
        // A file that cannot be opened gives an empty text, so a search in it fails as an ordinary
        // check. A bare file name is looked up in the current directory.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QObject* m_dialog = nullptr;
};

// A PLC word text ("0100": low byte first) as the register's value.
uint16_t plcWord(const char* text)
{
    // "0100" is read as 0x0100 and swapped to 0x0001, which is 1; "4142" becomes 0x4241. The shift
    // to the left is done in int, and the cast cuts it back to 16 bits.
    const uint16_t v = uint16_t(QByteArray(text).toUShort(nullptr, 16));
    return uint16_t((v >> 8) | (v << 8));
}

// The line's devices on 127.0.0.1, where the program's line settings point while a test runs.
class LinePeers {
public:
    LinePeers()
    {
        // The order counts: a peer's port is asked for after its start. The chain stops at the
        // first failure and leaves ok false, which each test using the peers checks first.
        ok = reader.start() && plc.start() && mes.start()
            && PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), quint16(plc.port()))
            && MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), quint16(mes.port()));
        // Closes a link that may still be open to the endpoint used before.
        PlcComm::ins()->Close();
    }
    ~LinePeers()
    {
        // The reader's thread may still be talking to the peers. They are members and are
        // destroyed after this body, so it is waited for, up to 20 s, while they still exist.
        codeReader::ins()->wait(20000);
        PlcComm::ins()->Close();
        PlcComm::setEndpoint(QStringLiteral("127.0.0.1"), PlcComm::kDefaultPort);
        MERODril::ins()->setEndpoint(QStringLiteral("127.0.0.1"), MERODril::kDefaultPort);
        codeReader::ins()->setAddress(QStringLiteral("127.0.0.1"));
        codeReader::ins()->setPort(2002);
    }
    int blockReads() const
    {
        // One local list supplies both begin and end, so the count is not disturbed by requests
        // that arrive meanwhile.
        const auto r = plc.requests();
        return int(std::count_if(r.begin(), r.end(),
                                 [](const std::string& f) { return f.find("RDD0030000390") != std::string::npos; }));
    }
    bool ok = false;
    ov::peer::ReaderPeer reader;
    ov::peer::PlcPeer plc;
    ov::peer::MesPeer mes;
};

} // namespace

TEST_F(ReachQml, StationOffsetsAreTakenFromTheZeroPointTypedAndSaved)
{
    // The station is the selected head's, the platform the one in use: earlier tests of the
    // process may have left others.
    ExtendedParameter* e = ExtendedParameter::ins();
    KWorkParamSettings* w = KWorkParamSettings::ins();
    UserMccControlManager* m = UserMccControlManager::ins();
    const int head = KGalvoCali::ins()->selectGalvoNumber();
    const int platform = e->currentPlatform();
    KGalvoCali::ins()->setSelectGalvoNumber(0);
    e->setCurrentPlatform(0);
    // Set to 0 so that the later check can tell whether taking station 7 has also written the Y of
    // station 3.
    e->setFOffsetY3(0);
    ASSERT_TRUE(openFromMenu("camera", "id_cameraDialog"));
    in("visionTabs")->setProperty("currentIndex", 1);
    const QList<double> pos = m->axisPos();
    w->setFRelZeroX(100);
    w->setFRelZeroY(50);
    // On platform 1, X is read from index 1 and Y from index 3: 101.5 - 100 = 1.5 and 52.25 - 50 =
    // 2.25.
    m->setAxisPos({0, 101.5, 0, 52.25, 0});
    QCoreApplication::processEvents();

    // Station 1 of platform 1 takes the position from the zero point (X1 and Y1).
    press("station1Take");
    EXPECT_DOUBLE_EQ(e->fOffsetX1(), 1.5);
    EXPECT_DOUBLE_EQ(e->fOffsetY1(), 2.25);
    EXPECT_EQ(in("station1X")->property("text").toString(), QStringLiteral("1.5"));
    // "获取" takes for the platform in use: platform 2's boxes wait for it.
    EXPECT_FALSE(in("station5Take")->property("enabled").toBool());
    e->setCurrentPlatform(1);
    // Platform 2 has its Y at index 4: 57.75 - 50 = 7.75. Index 3 keeps its old value, so reading
    // the wrong axis would give 2.25 and be noticed.
    m->setAxisPos({0, 101.5, 0, 52.25, 57.75});
    QCoreApplication::processEvents();
    EXPECT_FALSE(in("station1Take")->property("enabled").toBool());
    press("station7Take");
    EXPECT_DOUBLE_EQ(e->fOffsetX7(), 1.5);
    EXPECT_DOUBLE_EQ(e->fOffsetY7(), 7.75);
    EXPECT_DOUBLE_EQ(e->fOffsetY3(), 0);
    e->setCurrentPlatform(0);

    type("station6Y", QStringLiteral("3.5"));
    EXPECT_DOUBLE_EQ(e->fOffsetY6(), 3.5);
    // A text that is not entirely a number is refused and the last good value stays.
    type("station6Y", QStringLiteral("3.5x"));
    EXPECT_DOUBLE_EQ(e->fOffsetY6(), 3.5);
    press("saveSettings");
    const QByteArray config = fileText(QStringLiteral("OVMarkConfig.json"));
    // The search is for the literal text, including the space after the colon, so it depends on
    // how the file is formatted as well as on the value.
    EXPECT_TRUE(config.contains("\"fOffsetY6\": 3.5")) << config.left(200).constData();
    EXPECT_TRUE(config.contains("\"fOffsetX1\": 1.5"));

    // The move-to point goes to the camera operations; the camera move is the current station's.
    type("moveToPointX", QStringLiteral("10"));
    type("moveToPointY", QStringLiteral("-4"));
    EXPECT_DOUBLE_EQ(KCameraOperat::ins()->moveToPointX(), 10);
    EXPECT_DOUBLE_EQ(KCameraOperat::ins()->moveToPointY(), -4);
    // Emptied so that the message found below stems from this press. It counts from 1, so platform
    // index 0 appears as platform 1.
    infoMessages().clear();
    press("moveCameraToPoint");
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("平台:1,工位:1"))) << infoMessages().join('|').toStdString();
    // Only the presence of this button is checked; the effect of the press is not.
    press("movePlatToPoint");

    for (const char* p : {"fOffsetX1", "fOffsetY1", "fOffsetX7", "fOffsetY7", "fOffsetY6"})
        e->setProperty(p, 0.0);
    KCameraOperat::ins()->setMoveToPointX(0);
    KCameraOperat::ins()->setMoveToPointY(0);
    m->setAxisPos(pos);
    w->setFRelZeroX(0);
    w->setFRelZeroY(0);
    e->setCurrentPlatform(platform);
    KGalvoCali::ins()->setSelectGalvoNumber(head);
}

TEST_F(ReachQml, TheCameraMakeAndTheModelSwitchActAndTheMakeIsSaved)
{
    ASSERT_TRUE(openFromMenu("camera", "id_cameraDialog"));
    in("visionTabs")->setProperty("currentIndex", 1);
    KVisionView* v = KVisionView::ins();
    QObject* make = in("cameraMake");
    ASSERT_TRUE(make);
    // A combo box emits activated when the user picks an entry, not when its index is set from
    // code, so the signal is invoked with the picked index.
    ASSERT_TRUE(QMetaObject::invokeMethod(make, "activated", Q_ARG(int, 2)));
    EXPECT_EQ(v->cameraTypeIndex(), 2);
    press("saveSettings");
    // The first step of the chain that finds nothing yields an empty value and toInt() then gives
    // 0, so a missing file or key fails the comparison with 2 instead of crashing.
    EXPECT_EQ(QJsonDocument::fromJson(fileText(QStringLiteral("OVVision.json")))
                  .object()
                  .value(QLatin1String("cameraTypeIndex"))
                  .toInt(),
              2);

    // Without HexSight, a new model is made in the model-creation dialog.
    QObject* hexsight = in("modelByHexsight");
    hexsight->setProperty("checked", false);
    emitSignal(hexsight, "toggled");
    EXPECT_FALSE(v->byHexsight());
    in("visionTabs")->setProperty("currentIndex", 0);
    press("kind2");
    press("createModelOfKind");
    ASSERT_TRUE(v->modelWindow());
    // The window is identified by its meta-object's class name, which needs no header of that
    // class here.
    EXPECT_STREQ(v->modelWindow()->metaObject()->className(), "KCreateModel");
    v->modelWindow()->close();

    v->setByHexsight(true);
    v->setTypeIndex(0);
    v->setCameraTypeIndex(0);
    // The reconnect comes last, after the camera type is back at index 0.
    v->reconnect();
}

TEST_F(ReachQml, TheAutomaticCalibrationOpensTheCameraWindow)
{
    ASSERT_TRUE(openFromMenu("autoGalvoCali", "id_AutoGalvoCaliDialog"));
    // This is a second dialog beside the one openFromMenu() stored. TearDown does not hide it, so
    // the test does so itself at the end.
    QObject* camera = find(QStringLiteral("id_cameraDialog"))->property("item").value<QObject*>();
    camera->setProperty("visible", false);
    press("caliCamera");
    EXPECT_TRUE(camera->property("visible").toBool());
    camera->setProperty("visible", false);
}

TEST_F(ReachQml, TheSplitBlockSizesAreSavedOnExit)
{
    KMarkSplitBlock::ins()->restoreDefaults();
    ASSERT_TRUE(openFromMenu("galvoSplitBlock", "id_galvoSplitBlock"));
    typeInto(in("fHeight"), QStringLiteral("30"));
    press("exit");
    // The saved file is read after this call, which the test makes itself because the program goes
    // on running.
    KWorkParamSettings::ins()->releaseInformation();
    EXPECT_EQ(QJsonDocument::fromJson(fileText(s_dir->dataDir() + QStringLiteral("/SplitBlock.json")))
                  .object()
                  .value(QLatin1String("SplitBlockParamer"))
                  .toObject()
                  .value(QLatin1String("fHeight"))
                  .toDouble(),
              30.0);
    KMarkSplitBlock::ins()->restoreDefaults();
}

TEST_F(ReachQml, TheCurvesAreSavedToAFileAndLoadedBack)
{
    ov::test::TempAppDir files;
    const QString path = files.file(QStringLiteral("curve.ocp"));
    // One path serves both saving and loading. Prompts of another kind are answered as not
    // accepted, so an unexpected question is not agreed to.
    KPromptService::ins()->setResponder([&path](const KPrompt& p) {
        KPromptAnswer a;
        a.accepted = p.kind == KPrompt::SaveFile || p.kind == KPrompt::OpenFile;
        a.text = path;
        return a;
    });
    KCurseManager::ins()->setLayerIndex(1);
    KCurseManager::ins()->setFreqOrPower(false);
    // The curve of layer 1 is emptied in place through the returned reference before download(),
    // so points left by an earlier test do not take part.
    KCurseManager::ins()->curseData(1, false) = KCurseData();
    KCurseDataModel* model = KCurseDataModel::ins();
    model->download();
    ASSERT_TRUE(openFromMenu("curveEditor", "id_EditCCurseCharDialog"));
    model->append(0.5, 0.25);
    // The count is remembered instead of a fixed number, so the test does not depend on how many
    // points the model starts with.
    const int saved = model->currentCount();
    press("saveCurve");
    EXPECT_GT(QFileInfo(path).size(), 0);
    // Cleared between saving and loading, so that the old count can only come back from the file.
    model->actClear();
    press("loadCurve");
    KPromptService::ins()->clearResponder();
    EXPECT_EQ(model->currentCount(), saved);
}

TEST_F(ReachQml, TheFlyingParametersTakeThePlatformFlight)
{
    Fly2DCutPara* p = Fly2DCutPara::ins();
    p->setUsePlatFly(false);
    ASSERT_TRUE(openFromMenu("flyCutParameters", "id_flyCutPara"));
    // The state is set before the signal, because emitting clicked does not flip the check box by
    // itself.
    in("usePlatFly")->setProperty("checked", true);
    press("usePlatFly");
    EXPECT_TRUE(p->usePlatFly());
    p->setUsePlatFly(false);
}

TEST_F(ReachQml, TheTaughtLoadingPointIsSaved)
{
    ASSERT_TRUE(openFromMenu("lineStations", "id_feedingDialog"));
    type("y1FeedingPoint", QStringLiteral("12.5"));
    press("feedingConfirm");
    // The confirmation alone writes the file: no separate save button is pressed.
    EXPECT_TRUE(fileText(QStringLiteral("OVMarkConfig.json")).contains("\"y1FeedingPoint\": 12.5"));
    ExtendedParameter::ins()->setY1FeedingPoint(0);
}

TEST_F(ReachQml, TheReaderIsSetUpAndReadsACodeForThePlcAndTheMesCheck)
{
    LinePeers line;
    ASSERT_TRUE(line.ok);
    line.reader.addText("AB12\r\n");
    ASSERT_TRUE(openFromMenu("lineDevices", "id_PLCConnectDialog"));
    type("readerAddress", QStringLiteral("127.0.0.1"));
    type("readerPort", QString::number(line.reader.port()));
    press("readerConnect");
    // The settings are saved before the read.
    EXPECT_TRUE(fileText(QStringLiteral("OVMarkConfig.json"))
                    .contains(QStringLiteral("\"port\": %1").arg(line.reader.port()).toUtf8()));
    ASSERT_TRUE(line.reader.waitForRequests(1, 10000));
    EXPECT_EQ(line.reader.requests().front(), "start");
    // The reader has received its start command by now, but the results are written later in the
    // thread's run, so its end is awaited before the PLC words are read.
    ASSERT_TRUE(codeReader::ins()->wait(20000));
    EXPECT_EQ(line.plc.word(490), plcWord("0100"));
    // Two characters share a word, low byte first: "AB" is 0x41 and 0x42, held as 0x4241.
    EXPECT_EQ(line.plc.word(470), plcWord("4142"));
    ASSERT_TRUE(line.mes.waitForRequests(1, 10000));
    EXPECT_EQ(line.mes.requests().front().path, "/v2/process_control");
}

TEST_F(ReachQml, ThePlcSwitchStartsTheRequestLoopThatReadsACodeWhenThePlcAsks)
{
    LinePeers line;
    ASSERT_TRUE(line.ok);
    codeReader::ins()->setPort(line.reader.port());
    line.reader.addText("XY9\r\n");
    // Any question raised by switching the PLC signal on is answered with yes. The responder is
    // removed once the signal has been handled.
    KPromptService::ins()->setResponder([](const KPrompt&) {
        KPromptAnswer a;
        a.button = QMessageBox::Yes;
        return a;
    });
    QObject* plcSwitch = find(QStringLiteral("usePLCSignal"));
    ASSERT_TRUE(plcSwitch);
    plcSwitch->setProperty("checked", true);
    emitSignal(plcSwitch, "toggled");
    KPromptService::ins()->clearResponder();
    ASSERT_TRUE(ExtendedParameter::ins()->usePLCSignal());
    ASSERT_TRUE(ov::test::waitUntil([&] { return line.blockReads() >= 1; }, 10000)) << "the loop does not poll";

    // Word 390 is the PLC's request and 490 the program's reply. The request is raised, held until
    // the reader has been started, then withdrawn, and the reply is awaited after that.
    line.plc.setWord(390, plcWord("0100"));
    ASSERT_TRUE(line.reader.waitForRequests(1, 10000));
    line.plc.setWord(390, 0);
    ASSERT_TRUE(ov::test::waitUntil([&] { return line.plc.word(490) == plcWord("0100"); }, 10000));
    ASSERT_TRUE(codeReader::ins()->wait(20000));

    // Switched off, the loop goes on polling but serves no request.
    plcSwitch->setProperty("checked", false);
    emitSignal(plcSwitch, "toggled");
    EXPECT_FALSE(ExtendedParameter::ins()->usePLCSignal());
    // Counted after the switch went off and the reader's thread ended, so a further request could
    // only come from the flag raised next.
    const size_t reads = line.reader.requests().size();
    line.plc.setWord(390, plcWord("0100"));
    const int polled = line.blockReads();
    // A poll already under way may have missed the new flag. Waiting for three more makes sure the
    // loop has seen it before the reader's count is compared.
    EXPECT_TRUE(ov::test::waitUntil([&] { return line.blockReads() >= polled + 3; }, 10000));
    EXPECT_EQ(line.reader.requests().size(), reads);

    // The loop outlives the switch, so it is stopped here, before the peers it polls go out of
    // scope.
    PlcPollingThread::ins()->requestInterruption();
    EXPECT_TRUE(PlcPollingThread::ins()->wait(10000));
}

TEST_F(ReachQml, TheTraceUploadCarriesTheEditedStationField)
{
    LinePeers line;
    ASSERT_TRUE(line.ok);
    ASSERT_TRUE(openFromMenu("lineMes", "id_MEROMESSystem"));
    ASSERT_TRUE(QMetaObject::invokeMethod(in("traceTable"), "choose", Q_ARG(QVariant, 2)));
    in("traceEdit")->setProperty("text", "LINE-7");
    press("traceConfirm");
    // The spy is set up before the press, otherwise a quick answer could slip by unseen.
    QSignalSpy done(MESSystemModel::ins(), &MESSystemModel::agentTestDone);
    press("traceUploadTest");
    ASSERT_TRUE(line.mes.waitForRequests(1, 10000));
    // The upload runs on the model's worker: its answer is in before the agent goes.
    EXPECT_TRUE(done.count() > 0 || done.wait(10000));
    const ov::peer::MesRequest r = line.mes.requests().back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/v2/logs");
    // Finding the edited text in the body shows that the upload takes the confirmed value from the
    // model, although it was not saved first.
    EXPECT_NE(r.body.find("LINE-7"), std::string::npos) << r.body;
    MESSystemModel::ins()->setLine_id(QStringLiteral("LINE-01"));
    MESSystemModel::ins()->onInit();
}
