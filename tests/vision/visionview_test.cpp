// The vision view: its settings file, the camera binding, the loop and the grab pipeline,
// with frames from the simulated camera through the fake camera library.
#include "base/kpromptservice.h"
#include "settings/jsonsection.h"
#include "tests/vision/visionfixture.h"
#include "vision/grabpipeline.h"
#include "vision/kcontourview.h"
#include "vision/kvisionview.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QSignalSpy>
#include <QThread>

#include <opencv2/core.hpp>

namespace {

using VisionSetup = VisionTest;
using VisionCamera = VisionTest;
using VisionLoop = VisionTest;
using GrabPipeline = VisionTest;

// The 55 keys that data/OVVision.json must hold. The save test sorts both lists, so the order here
// is free, but a stored property that is added or dropped fails that test until this list follows.
// Spellings such as useMuiltModel are the keys in the file and have to stay as they are.
const QStringList kSavedKeys = {
    "imgWidth",         "imgHeight",       "pixelsPerMM",     "typeIndex",         "mirrorX",
    "mirrorY",          "angle",           "mirrorX2",        "mirrorY2",          "angle2",
    "mirrorX3",         "mirrorY3",        "angle3",          "mirrorX4",          "mirrorY4",
    "angle4",           "diameter",        "innerDiameter",   "crossSize",         "lineWidth",
    "offsetX",          "offsetY",         "offsetX2",        "offsetY2",          "offsetX3",
    "offsetY3",         "offsetX4",        "offsetY4",        "tolerance",         "exposure",
    "rangeW",           "rangeH",          "gamma",           "cameraHeight",      "visionRightValue",
    "identifyWaitTime", "useMuiltModel",   "locatorLevel",    "hsMinAngle",        "hsMaxAngle",
    "recognizeLevel",   "hsMinscaleRatio", "hsMaxscaleRatio", "polarityIndex",     "enableFixAngle",
    "userAngle",        "cmRadius",        "roiWidth",        "roiHeight",         "directionL",
    "showVisionInfo",   "userScaleFactor", "cameraTypeIndex", "enableScaleFactor", "enableThreePoinToCircle"};
// Keys whose values have to appear as whole numbers in the raw text of the file. The save test
// searches the bytes for them, because a parsed QJsonValue no longer shows how a number was
// written.
const QStringList kIntKeys = {"imgWidth",      "imgHeight", "typeIndex", "locatorLevel", "recognizeLevel",
                              "polarityIndex", "roiWidth",  "roiHeight", "directionL",   "cameraTypeIndex"};

// A missing or unreadable file gives an empty object, so a test that looks up a key gets an
// undefined value and fails on the comparison.
QJsonObject savedFile(const ov::test::TempAppDir& dir)
{
    return QJsonDocument::fromJson(dir.readFile(QStringLiteral("data/OVVision.json"))).object();
}

// A small frame size keeps the loop's passes short.
void smallFrames(int w = 64, int h = 48)
{
    // The adapter takes its frame size when it is built, so this has to run before connect() or
    // startVision(). The default of 64 x 48 gives grabs of 3072 bytes.
    KVisionView::ins()->setImgWidth(w);
    KVisionView::ins()->setImgHeight(h);
}

// Answers the open-file dialog with `file` (empty: cancelled) and records the prompts.
void answerFiles(const QString& file, QList<KPrompt>* asked)
{
    // The lambda copies `file` but keeps the pointer `asked`, so the list must outlive the prompts
    // answered here. Calling this again swaps the responder and can go on filling the same list.
    KPromptService::ins()->setResponder([file, asked](const KPrompt& p) {
        asked->append(p);
        KPromptAnswer a;
        if (p.kind == KPrompt::OpenFile || p.kind == KPrompt::SaveFile) {
            a.accepted = !file.isEmpty();
            a.text = file;
        } else {
            a.button = QMessageBox::Ok;
        }
        return a;
    });
}

} // namespace

TEST_F(VisionSetup, WithoutAFileTheDefaultsHoldAndTheMissingFileIsLogged)
{
    MessageLog messages;
    KVisionView* v = KVisionView::ins();
    v->loadSetup();
    // The missing file is reported at info level. Comparing the whole list also shows that nothing
    // else was logged at that level.
    EXPECT_EQ(messages.of(QtInfoMsg), QStringList({"load OVVision.json error"}));
    EXPECT_EQ(v->imgWidth(), 1280);
    EXPECT_EQ(v->imgHeight(), 960);
    EXPECT_EQ(v->pixelsPerMM(), 200.0);
    EXPECT_EQ(v->gamma(), 2.2);
    EXPECT_EQ(v->exposure(), 0.05);
    EXPECT_EQ(v->refreshIndex(), 1);
    EXPECT_TRUE(v->modelPath().endsWith(QStringLiteral("/LocatorModel_MARKRECOG.hdb")));
}

TEST_F(VisionSetup, SaveWritesExactlyTheStoredKeysIndentedInTheirTypes)
{
    KVisionView* v = KVisionView::ins();
    v->setOffsetX(1.25);
    v->setMirrorX3(true);
    ASSERT_TRUE(v->saveSetup());
    const QByteArray bytes = m_dir.readFile(QStringLiteral("data/OVVision.json"));
    // Checks the four-space indent, and that a double with a whole value is written without a
    // decimal point.
    EXPECT_TRUE(bytes.contains("\n    \"angle\": 0,"));
    const QJsonObject o = savedFile(m_dir);
    QStringList keys = o.keys();
    QStringList expected = kSavedKeys;
    keys.sort();
    expected.sort();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(o.value("offsetX").toDouble(), 1.25);
    EXPECT_EQ(o.value("mirrorX3"), QJsonValue(true));
    EXPECT_EQ(o.value("enableThreePoinToCircle"), QJsonValue(false));
    // toInt() returns 0 for a number with a fraction, so a value such as 12.5 would not match the
    // text built here and the key would be named in the failure.
    for (const QString& k : kIntKeys)
        EXPECT_TRUE(bytes.contains(QStringLiteral("\"%1\": %2").arg(k).arg(o.value(k).toInt()).toUtf8()))
            << k.toStdString();
    EXPECT_TRUE(bytes.contains("\"imgWidth\": 1280,"));
    // A folder where the file should be: the save reports failure.
    QFile::remove(m_dir.file("data/OVVision.json"));
    // The file has to go first, since mkpath cannot make a folder where a file of that name
    // exists.
    ASSERT_TRUE(QDir().mkpath(m_dir.file("data/OVVision.json")));
    EXPECT_FALSE(v->saveSetup());
}

TEST_F(VisionSetup, AFileWithOnlyTypeIndexChangesOnlyTypeIndexAndClearsTheResult)
{
    KVisionView* v = KVisionView::ins();
    smallFrames();
    m_fake.addGige("M1", "1", "");
    connect();
    // With type 3 a recognised frame gives a result of size 12, so there is something for
    // loadSetup() to clear.
    v->setTypeIndex(3);
    v->grab(0);
    v->recognize();
    ASSERT_EQ(v->result().size, 12);
    // A snapshot of the settings as JSON. Comparing the whole object before and after the load
    // catches a change in a key nobody thought to list.
    const QJsonObject before = ov::writeSection(v, &QQuickPaintedItem::staticMetaObject);
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/OVVision.json"), R"({"typeIndex": 1})"));
    QSignalSpy typeChanged(v, &KVisionView::typeIndexChanged);
    v->loadSetup();
    EXPECT_EQ(typeChanged.count(), 1);
    QJsonObject after = ov::writeSection(v, &QQuickPaintedItem::staticMetaObject);
    EXPECT_EQ(after.take("typeIndex"), QJsonValue(1));
    // typeIndex is taken out of both sides, because it is the one value that is meant to differ.
    QJsonObject expected = before;
    expected.remove("typeIndex");
    EXPECT_EQ(after, expected);
    const KVisionView::Result r = v->result();
    EXPECT_EQ(r.size, 0);
    EXPECT_EQ(r.point, QPoint(0, 0));
    EXPECT_EQ(r.angle, 0.0);
}

TEST_F(VisionSetup, ExposureIsAFractionFromZeroToOne)
{
    KVisionView* v = KVisionView::ins();
    QSignalSpy changed(v, &KVisionView::exposureChanged);
    // -1 is clamped to 0.0. The default is 0.05, so this is one change; the 0.0 set next is equal
    // and adds no second signal.
    v->setExposureSetting(-1);
    EXPECT_EQ(v->exposure(), 0.0);
    v->setExposureSetting(0.0);
    EXPECT_EQ(changed.count(), 1);
    // A value from the file passes through the same range: 5000 becomes 1.0, and the clamping is
    // logged once.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/OVVision.json"), R"({"exposure": 5000})"));
    MessageLog messages;
    v->loadSetup();
    EXPECT_EQ(v->exposure(), 1.0);
    EXPECT_EQ(messages.containing(QStringLiteral("clamped")).size(), 1);
}

TEST_F(VisionSetup, ADamagedFileIsKeptAsBadOnceAndChangesNothing)
{
    KVisionView* v = KVisionView::ins();
    // The text stops after the comma, so it does not parse. The value 64 must not reach the view
    // although it can be read in the broken text.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/OVVision.json"), R"({"imgWidth": 64,)"));
    MessageLog messages;
    v->loadSetup();
    EXPECT_EQ(v->imgWidth(), 1280);
    EXPECT_EQ(m_dir.readFile(QStringLiteral("data/OVVision.json.bad")), QByteArray(R"({"imgWidth": 64,)"));
    EXPECT_EQ(messages.of(QtWarningMsg).size(), 1);
    // Saving after the failed load writes a good file again, with the width the view still holds.
    ASSERT_TRUE(v->saveSetup());
    EXPECT_EQ(savedFile(m_dir).value("imgWidth"), QJsonValue(1280));
}

TEST_F(VisionSetup, SettersCompareBeforeTheyNotify)
{
    KVisionView* v = KVisionView::ins();
    QSignalSpy width(v, &KVisionView::imgWidthChanged);
    QSignalSpy names(v, &KVisionView::cameraNameChanged);
    QSignalSpy theory(v, &KVisionView::theoryChanged);
    // 1280 is already the default, so this call is silent; the change to 640 counts once and its
    // repeat adds nothing.
    v->setImgWidth(1280);
    v->setImgWidth(640);
    v->setImgWidth(640);
    v->setCameraName({"a"});
    v->setCameraName({"a"});
    v->setTheory({QPointF(1, 2)});
    v->setTheory({QPointF(1, 2)});
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(theory.count(), 1);
    // Empties the camera list again, after the counts have been checked so that this change does
    // not disturb them.
    v->setCameraName({});
}

TEST_F(VisionCamera, StartVisionRunsItsStepsInOrderAndShutdownUndoesThem)
{
    KVisionView* v = KVisionView::ins();
    m_fake.addGige("M1", "1", "");
    QSignalSpy names(v, &KVisionView::cameraNameChanged);
    MessageLog messages;
    v->startVision();
    // loadSetup, the locator settings, then the camera library.
    EXPECT_EQ(messages.all().mid(0, 2),
              QStringList({"load OVVision.json error", "Apply Vision Parameters Successful!"}));
    EXPECT_TRUE(QFile::exists(m_dir.file("data/OVVision.db")));
    EXPECT_EQ(v->cameraName(), QStringList({"M1(1)"}));
    EXPECT_EQ(names.count(), 1);
    EXPECT_TRUE(v->loopRunning());
    // Bounded by the test's own time-out only: a loaded machine may take seconds for two rounds.
    EXPECT_TRUE(ov::test::waitUntil([&] { return m_fake.count("GetOneFrameTimeout 1228800 3000") >= 2; }, 120000));

    v->stopAndSaveSetup();
    EXPECT_FALSE(v->loopRunning());
    EXPECT_EQ(m_fake.openHandles(), 0);
    EXPECT_EQ(m_fake.log().last(), QStringLiteral("0 DestroyHandle"));
    EXPECT_EQ(savedFile(m_dir).size(), kSavedKeys.size());
    // The loop has stopped grabbing.
    const int calls = m_fake.log().size();
    // Long enough for a loop that was still alive to leave further calls in the log.
    QThread::msleep(60);
    EXPECT_EQ(m_fake.log().size(), calls);
}

TEST_F(VisionCamera, ReconnectReplacesTheAdapterAndPublishesChangedNamesOnce)
{
    KVisionView* v = KVisionView::ins();
    m_fake.addGige("M1", "1", "");
    QSignalSpy names(v, &KVisionView::cameraNameChanged);
    connect();
    // The second connect() drops the first adapter: two handles created and one destroyed leave
    // one open. The names are the same both times, so they are published once.
    connect();
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(m_fake.openHandles(), 1);
    EXPECT_EQ(m_fake.count("DestroyHandle"), 1);
    EXPECT_EQ(m_fake.count("CreateHandleWithoutLog"), 2);
    v->getEixtCamera();
    EXPECT_TRUE(v->exitCamera());

    // Only the Daheng make takes gain and the like; the exposure reaches every make.
    MessageLog messages;
    v->setGain(2);
    v->setGamma(2);
    v->setContrast(2);
    v->setBrightness(2);
    // Set last, so that the final entry in the camera's log must come from the exposure. A value
    // of 1 arrives there as 100050.
    v->setExposure(1);
    EXPECT_TRUE(messages.all().isEmpty());
    EXPECT_EQ(m_fake.callsOf(0).last(), QStringLiteral("SetExposureTime 100050"));

    // With both flags false the camera stops grabbing and is closed; with the last flag true the
    // sequence ends in StartGrabbing.
    v->connectByIndex(0, false, false);
    EXPECT_EQ(m_fake.callsOf(0).mid(m_fake.callsOf(0).size() - 2), QStringList({"StopGrabbing", "CloseDevice"}));
    v->connectByIndex(0, false, true);
    EXPECT_EQ(m_fake.callsOf(0).last(), QStringLiteral("StartGrabbing"));
}

TEST_F(VisionCamera, AnUnknownCameraTypeGivesNoAdapterAndOneWarning)
{
    KVisionView* v = KVisionView::ins();
    m_fake.addGige("M1", "1", "");
    // No camera make has index 7, so connect() cannot build an adapter even though a camera is
    // present.
    v->setCameraTypeIndex(7);
    MessageLog messages;
    connect();
    EXPECT_EQ(messages.of(QtWarningMsg).size(), 1);
    EXPECT_EQ(v->cameraTypeIndex(), 7);
    EXPECT_TRUE(v->cameraName().isEmpty());
    // Without an adapter these three calls must do nothing, which the empty log of the camera
    // library proves.
    v->setExposure(0.5);
    v->grab(0);
    v->connectByIndex(0, true, true);
    EXPECT_TRUE(m_fake.log().isEmpty());
    // The unknown index is saved as it was set and is not replaced by a known one.
    ASSERT_TRUE(v->saveSetup());
    EXPECT_EQ(savedFile(m_dir).value("cameraTypeIndex"), QJsonValue(7));
}

TEST_F(VisionLoop, RefreshIndexChoosesGrabOnlyGrabAndRecogniseOrIdle)
{
    KVisionView* v = KVisionView::ins();
    smallFrames();
    v->setTypeIndex(3);
    m_fake.addGige("M1", "1", "");
    QSignalSpy updated(v, &KVisionView::notifyImageUpdated);
    // Set before startVision(), so that the loop's first pass already grabs without recognising.
    v->setRefreshIndex(0);
    v->startVision();
    const QString grabCall = QStringLiteral("GetOneFrameTimeout 3072 3000");
    ASSERT_TRUE(ov::test::waitUntil([&] { return m_fake.count(grabCall) >= 3; }));
    EXPECT_FALSE(v->cameraImage(0).isNull());
    EXPECT_EQ(v->result().size, 0);

    v->setRefreshIndex(1);
    ASSERT_TRUE(ov::test::waitUntil([&] { return v->result().size == 12; }));
    // The middle of the 64 x 48 frame.
    EXPECT_EQ(v->result().point, QPoint(32, 24));

    v->setRefreshIndex(2);
    // Lets a pass that is already under way finish, so that the count taken next is the final one.
    QThread::msleep(60);
    const int grabs = m_fake.count(grabCall);
    QThread::msleep(100);
    EXPECT_EQ(m_fake.count(grabCall), grabs);
    EXPECT_GE(v->grabTimeMs(), 0.0);
    // Nothing hands pictures out by this signal.
    EXPECT_EQ(updated.count(), 0);
}

TEST(GrabPipelineTable, GammaTwoPointTwoMaps128To56AndGammaOneIsTheIdentity)
{
    // 255 * (128 / 255)^2.2 is about 55.98, which rounds to 56. The ends 0 and 255 map to
    // themselves whatever the gamma.
    const std::array<uchar, 256> dark = ov::toneTable(2.2);
    EXPECT_EQ(dark[128], 56);
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[255], 255);
    const std::array<uchar, 256> same = ov::toneTable(1.0);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(same[size_t(i)], i);
}

TEST_F(GrabPipeline, BothMirrorsTurnTheFrameAndSmallAnglesAreIgnored)
{
    KVisionView* v = KVisionView::ins();
    smallFrames(160, 120);
    // Gamma 1 leaves the tones alone, so the pictures can be compared byte for byte with what the
    // simulated camera renders.
    v->setGammaSetting(1.0);
    ov::peer::SimCamera first(160, 120, 100), second(160, 120, 100);
    second.addCircle(0.3, 0.2, 0.2); // off centre: any turn shows
    second.addRectangle(-0.4, -0.3, 0.2, 0.1);
    m_fake.addGige("M1", "1", "");
    m_fake.addGige("M2", "2", "");
    // The cameras are handed over by address and live in this test, so they have to be declared
    // before the grabs and stay until the end.
    m_fake.useCameras({&first, &second});
    connect();
    const std::vector<unsigned char> plain = second.render();
    const QImage source = imageOf(plain, 160, 120);

    v->grab(1);
    EXPECT_EQ(pixels(v->cameraImage(1)), plain);
    // The settings are numbered from one: the names ending in 2 belong to grab(1), and those
    // without a number to grab(0).
    v->setMirrorX2(true);
    v->setMirrorY2(true);
    v->grab(1);
    EXPECT_EQ(v->cameraImage(1), source.mirrored(true, true));
    v->setMirrorY2(false);
    v->grab(1);
    EXPECT_EQ(v->cameraImage(1), source.mirrored(true, false));
    v->setMirrorX2(false);

    // Camera 0's own settings are its own.
    v->grab(0);
    EXPECT_EQ(pixels(v->cameraImage(0)), first.render());
}

TEST_F(GrabPipeline, AnAngleBeyondAThousandthOfADegreeTurnsTheFrame)
{
    KVisionView* v = KVisionView::ins();
    v->setGammaSetting(1.0);
    // A white frame: a turn lets the black border into the corners.
    ov::peer::SimCamera white(1280, 960, 200);
    white.setBackground(255);
    m_fake.addGige("M1", "1", "");
    m_fake.addGige("M2", "2", "");
    m_fake.useCameras({&white, &white});
    connect();
    // 0.0005 is below the threshold, so the corner stays pure white.
    v->setAngle2(0.0005);
    v->grab(1);
    EXPECT_EQ(v->cameraImage(1).pixelColor(0, 0), QColor(255, 255, 255));
    // 0.002 degrees moves a corner, about 800 pixels from the middle, by roughly 0.03 pixel. That
    // darkens it only a little, hence the test for less than 255 and not for black.
    v->setAngle2(0.002);
    v->grab(1);
    EXPECT_LT(qGray(v->cameraImage(1).pixel(0, 0)), 255);
    EXPECT_EQ(qGray(v->cameraImage(1).pixel(640, 480)), 255);
}

TEST_F(GrabPipeline, TheToneTableDarkensTheMiddleTones)
{
    KVisionView* v = KVisionView::ins();
    smallFrames(32, 8);
    ov::peer::SimCamera grey(32, 8, 10);
    grey.setBackground(128);
    m_fake.addGige("M1", "1", "");
    m_fake.useCameras({&grey});
    connect();
    v->grab(0);
    // The default gamma of 2.2 turns the grey 128 into 56. The table is applied during the grab,
    // so the new gamma below shows after another grab.
    EXPECT_EQ(pixels(v->cameraImage(0)), std::vector<unsigned char>(32 * 8, 56));
    v->setGammaSetting(1);
    v->grab(0);
    EXPECT_EQ(pixels(v->cameraImage(0)), std::vector<unsigned char>(32 * 8, 128));
}

TEST_F(GrabPipeline, AFailedGrabOrAnIndexWithoutCameraGivesNoFrame)
{
    KVisionView* v = KVisionView::ins();
    smallFrames();
    v->setTypeIndex(3);
    m_fake.addGige("M1", "1", "");
    connect();
    v->grab(0);
    ASSERT_FALSE(v->cameraImage(0).isNull());
    // A torn buffer is no frame: nothing is recognised on it.
    m_fake.scriptGrabs(0, {int(0x80000007u)});
    v->grab(0);
    EXPECT_TRUE(v->cameraImage(0).isNull());
    v->recognize();
    EXPECT_EQ(v->result().size, 0);
    v->grab(0);
    EXPECT_FALSE(v->cameraImage(0).isNull());
    // recognize() takes no index, so the current camera is moved to 2 along with the grab.
    v->setCameraIndex(2);
    v->grab(2);
    EXPECT_TRUE(v->cameraImage(2).isNull());
    v->recognize();
    EXPECT_EQ(v->result().size, 0);
    // Outside 0-3 nothing happens.
    const int calls = m_fake.log().size();
    v->grab(4);
    v->grab(-1);
    EXPECT_EQ(m_fake.log().size(), calls);
    // The two refused grabs also leave the earlier picture of camera 0 in place.
    EXPECT_FALSE(v->cameraImage(0).isNull());
}

TEST_F(GrabPipeline, FramesKeepTheSizeTheAdapterWasBuiltWithUntilReconnect)
{
    KVisionView* v = KVisionView::ins();
    smallFrames(64, 48);
    m_fake.addGige("M1", "1", "");
    connect();
    // This changes the view's properties but not the adapter, which goes on asking for 3072 bytes
    // until connect() builds a new one.
    smallFrames(32, 16);
    v->grab(0);
    EXPECT_EQ(v->cameraImage(0).size(), QSize(64, 48));
    EXPECT_EQ(m_fake.callsOf(0).last(), QStringLiteral("GetOneFrameTimeout 3072 3000"));
    connect();
    v->grab(0);
    EXPECT_EQ(v->cameraImage(0).size(), QSize(32, 16));
}

TEST_F(GrabPipeline, ATestImageReplacesEveryCameraUntilTheDialogIsCancelled)
{
    KVisionView* v = KVisionView::ins();
    smallFrames(80, 60);
    m_fake.addGige("M1", "1", "");
    connect();
    // Colour, and larger than the 80 x 60 frame, so the test image has to be both scaled and
    // turned grey.
    QImage colour(300, 200, QImage::Format_RGB32);
    colour.fill(QColor(200, 100, 50));
    const QString file = m_dir.file(QStringLiteral("test.png"));
    ASSERT_TRUE(colour.save(file));
    QList<KPrompt> asked;
    answerFiles(file, &asked);
    // A radius other than zero, so that the reset by openTestFile() can be seen.
    v->setGenCirRadius(5);
    v->openTestFile();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("打开文件"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("All files (*.jpg *.png *.bmp *.webp);;"));
    EXPECT_EQ(v->genCirRadius(), 0.0);
    v->setGammaSetting(1);
    // The baseline for the rest of the test: while a test image is in use, a grab must add nothing
    // to the camera log, even for index 3 which has no camera.
    const int calls = m_fake.log().size();
    v->grab(0);
    v->grab(3);
    EXPECT_EQ(m_fake.log().size(), calls);
    const QImage shown = v->cameraImage(3);
    EXPECT_EQ(shown.size(), QSize(80, 60));
    EXPECT_EQ(shown.format(), QImage::Format_Grayscale8);
    // qGray gives 126 for this colour. The tolerance of 3 leaves room for other grey weights and
    // for scaling.
    EXPECT_NEAR(qGray(shown.pixel(40, 30)), qGray(QColor(200, 100, 50).rgb()), 3);

    // An unreadable file: a warning, and the test image stays.
    const QString broken = m_dir.file(QStringLiteral("broken.png"));
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("broken.png"), "not a picture"));
    answerFiles(broken, &asked);
    v->openTestFile();
    EXPECT_EQ(asked.last().kind, KPrompt::Box);
    EXPECT_EQ(asked.last().text, QStringLiteral("图片打开失败"));
    v->grab(0);
    EXPECT_EQ(m_fake.log().size(), calls);

    // An empty name makes the responder cancel the dialog, which drops the test image, so the next
    // grab goes to the camera again.
    answerFiles(QString(), &asked);
    v->openTestFile();
    v->grab(0);
    EXPECT_GT(m_fake.log().size(), calls);
}

TEST_F(GrabPipeline, SaveImageAsksForAFileAndWritesTheCurrentPicture)
{
    KVisionView* v = KVisionView::ins();
    smallFrames();
    m_fake.addGige("M1", "1", "");
    connect();
    v->grab(0);
    QList<KPrompt> asked;
    // PNG keeps the pixels exactly, which the comparison at the end needs; a JPEG would not.
    const QString file = m_dir.file(QStringLiteral("shot.png"));
    answerFiles(file, &asked);
    v->saveImage();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, KPrompt::SaveFile);
    EXPECT_EQ(asked[0].title, QStringLiteral("保存图片"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("All files (*.bmp *.jpg *.png *.webp);;"));
    QImage saved(file);
    EXPECT_EQ(pixels(saved), pixels(v->cameraImage(0)));
}
