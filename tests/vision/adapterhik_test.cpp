// The Hikrobot adapter against the fake MVS library.
#include "camera/kadapterhik.h"
#include "tests/vision/visionfixture.h"
#include "vision/kvisionview.h"

#include <QFile>

#include <memory>

namespace {

using AdapterHik = VisionTest;

// Calls one camera's handle must receive, in this order, when an adapter for 1280 x 960 frames is
// built. The size is set before OpenDevice and grabbing starts last. Tests compare the whole list,
// so an extra, missing or moved call fails them, and one test uses its length to skip the
// construction calls.
const QStringList kOpenSequence = {"CreateHandleWithoutLog", "SetWidth 1280",  "SetHeight 960", "SetTriggerMode 0",
                                   "SetGrabStrategy 1",      "OpenDevice 1 0", "StartGrabbing"};
// Calls that follow each failed grab. The device is closed and opened on the same handle, and
// neither the size nor the trigger settings are sent again.
const QStringList kReopen = {"CloseDevice", "OpenDevice 1 0", "StartGrabbing"};

} // namespace

TEST_F(AdapterHik, NamesCamerasByModelAndUserNameOrSerialInNameOrder)
{
    for (const unsigned layer : {1u, 4u}) {
        SCOPED_TRACE(layer);
        // The fixture's fake is shared by both passes, so it is emptied to keep the first layer's
        // cameras and log out of the second.
        m_fake.reset();
        const auto add = [&](const char* m, const char* s, const char* u) {
            return layer == 1 ? m_fake.addGige(m, s, u) : m_fake.addUsb3(m, s, u);
        };
        // M2 has a user name, so that is shown and its serial 77 is not; M1 has none and falls
        // back to its serial. They are added in reverse order so that only sorting can give the
        // expected list.
        add("M2", "77", "B");
        add("M1", "123", "");
        KAdapterHik hik(1280, 960);
        EXPECT_EQ(hik.cameraNames(), QStringList({"M1(123)", "M2(B)"}));
        // 5 is 1 | 4, so both layers are asked for in a single enumeration whichever kind of
        // camera is attached.
        EXPECT_EQ(m_fake.log().first(), QStringLiteral("- EnumDevices 5"));
    }
}

TEST_F(AdapterHik, OpensEveryCameraWithTheFrameSizeBeforeOpeningIt)
{
    m_fake.addGige("M2", "77", "B");
    m_fake.addGige("M1", "123", "");
    KAdapterHik hik(1280, 960);
    // The fake numbers cameras in the order they were added, the adapter in name order. Here
    // callsOf(0) is M2, which the adapter knows as camera 1.
    EXPECT_EQ(m_fake.callsOf(0), kOpenSequence);
    EXPECT_EQ(m_fake.callsOf(1), kOpenSequence);
}

TEST_F(AdapterHik, SkipsTheCamerasNamedInExCam)
{
    m_fake.addGige("M2", "77", "B");
    m_fake.addGige("M1", "123", "");
    // The file has to exist before the adapter is constructed. An entry is the full displayed
    // name, ended by a semicolon.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/exCam.txt"), "M1(123);"));
    KAdapterHik hik(1280, 960);
    EXPECT_EQ(hik.cameraNames(), QStringList({"M2(B)"}));
    // Fake camera 1 is M1. An excluded camera gets no calls at all, not even the creation of a
    // handle.
    EXPECT_TRUE(m_fake.callsOf(1).isEmpty());
}

TEST_F(AdapterHik, ExposureFractionBecomesMicrosecondsOnEveryCamera)
{
    m_fake.addGige("M2", "77", "B");
    m_fake.addGige("M1", "123", "");
    KAdapterHik hik(1280, 960);
    // The time sent is value * 100000 + 50 microseconds, so 0.05 gives 5000 + 50 = 5050 and 0
    // still gives 50.
    const std::pair<double, const char*> cases[] = {
        {0, "SetExposureTime 50"}, {0.05, "SetExposureTime 5050"}, {1, "SetExposureTime 100050"}};
    for (const auto& [value, sent] : cases) {
        hik.setExposure(value);
        EXPECT_EQ(m_fake.callsOf(0).last(), QLatin1String(sent));
        EXPECT_EQ(m_fake.callsOf(1).last(), QLatin1String(sent));
    }
}

TEST_F(AdapterHik, GrabWaitsThreeSecondsForAFrameOfTheFrameSize)
{
    ov::peer::SimCamera cam(320, 240, 100);
    cam.addCircle(0, 0, 1.0);
    m_fake.addGige("M1", "1", "");
    m_fake.useCameras({&cam});
    KAdapterHik hik(320, 240);
    std::vector<unsigned char> buffer(320 * 240, 0);
    EXPECT_TRUE(hik.grab(buffer.data(), 0));
    // 76800 is 320 * 240, one byte per pixel, which is also the least the caller's buffer must
    // hold.
    EXPECT_EQ(m_fake.callsOf(0).last(), QStringLiteral("GetOneFrameTimeout 76800 3000"));
    EXPECT_EQ(buffer, cam.render());
    // No such camera: nothing asked, nothing written.
    const int calls = m_fake.log().size();
    EXPECT_FALSE(hik.grab(buffer.data(), 1));
    EXPECT_EQ(m_fake.log().size(), calls);
}

TEST_F(AdapterHik, FailedGrabsLogOncePerRunAndReopenTheCameraEachTime)
{
    m_fake.addGige("M1", "1", "");
    KAdapterHik hik(64, 48);
    std::vector<unsigned char> buffer(64 * 48);
    // The code does not fit a positive int, so it is cast to the signed type; the log prints it
    // back as unsigned hex.
    const int notFound = int(0x80000007u);
    // One result per grab: three failures in a row, a success, then a failure that starts a new
    // run.
    m_fake.scriptGrabs(0, {notFound, notFound, notFound, 0, notFound});
    MessageLog messages;
    const int before = m_fake.callsOf(0).size();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(hik.grab(buffer.data(), 0));
    // The message counts cameras from 1, so index 0 appears as 1号. Three failures leave one line.
    EXPECT_EQ(messages.containing(QStringLiteral("号相机取图失败")),
              QStringList({QStringLiteral("1号相机取图失败！错误代码:0X80000007")}));
    const QStringList calls = m_fake.callsOf(0).mid(before);
    QStringList expected;
    for (int i = 0; i < 3; ++i)
        expected << "GetOneFrameTimeout 3072 3000" << kReopen;
    // Only the message is held back during a run; the reopening is repeated after every failed
    // grab. 3072 is 64 * 48.
    EXPECT_EQ(calls, expected);
    // A success re-arms the log.
    EXPECT_TRUE(hik.grab(buffer.data(), 0));
    EXPECT_FALSE(hik.grab(buffer.data(), 0));
    EXPECT_EQ(messages.containing(QStringLiteral("号相机取图失败")).size(), 2);
}

TEST_F(AdapterHik, NoUseCameraOrAMissingLibraryGiveAnAdapterWithoutCameras)
{
    m_fake.addGige("M1", "1", "");
    std::vector<unsigned char> buffer(16);
    {
        MessageLog messages;
        KAdapterHik hik(4, 4, false);
        EXPECT_TRUE(hik.cameraNames().isEmpty());
        EXPECT_TRUE(m_fake.log().isEmpty());
        EXPECT_TRUE(messages.all().isEmpty());
    }
    // The name must be set before the adapter is constructed, since the load failure is reported
    // during construction.
    KAdapterHik::setLibraryName(QStringLiteral("MVCameraControlMissing"));
    MessageLog messages;
    KAdapterHik hik(4, 4);
    EXPECT_EQ(messages.all(), QStringList({QStringLiteral("加载MVCameraControl.dll失败")}));
    EXPECT_TRUE(hik.cameraNames().isEmpty());
    EXPECT_FALSE(hik.grab(buffer.data(), 0));
    // With no cameras, index 0 is already out of range, so these calls must return without
    // reaching the library.
    hik.setExposure(0.5);
    hik.open(0, true);
    hik.close(0, true);
    EXPECT_TRUE(m_fake.log().isEmpty());
}

// The vision view's setting is what turns the cameras off.
TEST_F(AdapterHik, TheViewsNoCameraSettingKeepsTheLibraryUntouched)
{
    m_fake.addGige("M1", "1", "");
    KVisionView::ins()->setCameraTypeIndex(0);
    KVisionView::ins()->setNoUseCamera(true);
    connect();
    // An empty log shows that not even the enumeration ran. The second connect proves that the
    // setting, not the setup, kept it empty.
    EXPECT_TRUE(m_fake.log().isEmpty());
    KVisionView::ins()->setNoUseCamera(false);
    connect();
    EXPECT_FALSE(m_fake.log().isEmpty());
}

TEST_F(AdapterHik, CloseAndOpenOneCameraChangeTheNames)
{
    m_fake.addGige("M2", "77", "B");
    m_fake.addGige("M1", "123", "");
    KAdapterHik hik(1280, 960);
    hik.close(0, false);
    EXPECT_EQ(hik.cameraNames(), QStringList({"M2(B)"}));
    // Camera 0 is M1, enumerated second.
    EXPECT_EQ(m_fake.callsOf(1).mid(kOpenSequence.size()), QStringList({"StopGrabbing", "CloseDevice"}));
    // Indices stay fixed when a camera is closed, so 1 still means M2 although M2 is now the only
    // name listed. Opening a camera that is already open sends the settings and the start calls
    // again, without a CloseDevice or the frame size.
    hik.open(1, false);
    EXPECT_EQ(hik.cameraNames(), QStringList({"M2(B)"}));
    EXPECT_EQ(m_fake.callsOf(0).mid(kOpenSequence.size()),
              QStringList({"SetTriggerMode 0", "SetGrabStrategy 1", "OpenDevice 1 0", "StartGrabbing"}));
    hik.open(0, true);
    EXPECT_EQ(hik.cameraNames(), QStringList({"M1(123)", "M2(B)"}));
}

TEST_F(AdapterHik, ImageSettersOnlyLogAndTheDestructorReleasesEveryHandle)
{
    m_fake.addGige("M2", "77", "B");
    m_fake.addGige("M1", "123", "");
    // Held by pointer so that the destructor can be run in the middle of the test and the fake
    // inspected afterwards.
    auto hik = std::make_unique<KAdapterHik>(1280, 960);
    const int calls = m_fake.log().size();
    MessageLog messages;
    hik->setGain(1.5);
    hik->setGamma(0.8);
    hik->setBrightness(7);
    hik->setContrast(50);
    EXPECT_EQ(messages.all(),
              QStringList({"KAdapterHik::setGain 1.5", "KAdapterHik::setGamma 0.8", "KAdapterHik::setBrightness 7",
                           "Not Support Set Contrast! 50"}));
    // The four setters leave a message but make no library call, so the call count has not moved.
    EXPECT_EQ(m_fake.log().size(), calls);
    EXPECT_EQ(m_fake.openHandles(), 2);
    hik.reset();
    EXPECT_EQ(m_fake.openHandles(), 0);
    EXPECT_EQ(m_fake.count(QStringLiteral("DestroyHandle")), 2);
}
