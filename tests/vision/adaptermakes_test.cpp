// The Daheng and The Imaging Source adapters against the fakes of their layers, and the vision
// view grabbing and recognising through each make.
#include "base/ovclock.h"
#include "camera/cdahenggalaxy.h"
#include "camera/kimagingcamera.h"
#include "tests/fakegalaxy/fakegalaxy.h"
#include "tests/fakeic/fakeic.h"
#include "tests/vision/visionfixture.h"
#include "vision/kcontourview.h"
#include "vision/kvisionview.h"

#include <QElapsedTimer>
#include <QLibrary>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>

namespace {

// A fake layer's test entries, resolved by name from the library the adapter loads.
class FakeLayer {
public:
    // QLibrary leaves a library in memory when the object is destroyed, so what a test sets in the
    // fake outlives it. That is why the fixtures reset the fake both before and after each test.
    explicit FakeLayer(const char* name) : m_library(QString::fromLatin1(name)) { m_library.load(); }
    template <typename Fn>
    Fn fn(const char* name)
    {
        // A name that does not resolve is recorded as a failure, but ADD_FAILURE does not end the
        // function: the caller still gets the null pointer.
        auto f = reinterpret_cast<Fn>(m_library.resolve(name));
        if (!f)
            ADD_FAILURE() << "fake entry missing: " << name;
        return f;
    }
    QStringList log(int (*callLog)(char*, int))
    {
        // The log is read in two calls: a null buffer asks for the length n, then n + 1 bytes
        // leave room for the terminating zero. The text is taken up to n, so the zero never enters
        // the last line.
        const int n = callLog(nullptr, 0);
        QByteArray bytes(n + 1, '\0');
        callLog(bytes.data(), n + 1);
        return QString::fromUtf8(bytes.constData(), n).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QLibrary m_library;
};

// Log lines read "device call", for example "0 StartGrab", which device 0 gets back as
// "StartGrab". The space in the prefix keeps device 1 from matching a line of device 10, and
// library-wide lines such as "- InitLib" belong to no device.
QStringList callsOf(const QStringList& log, int device)
{
    const QString prefix = QString::number(device) + QLatin1Char(' ');
    QStringList out;
    for (const QString& line : log)
        if (line.startsWith(prefix))
            out << line.mid(prefix.size());
    return out;
}

// Polls until `done` or two seconds have passed.
template <typename Done>
bool eventually(Done done)
{
    // The condition is asked before the clock is looked at, so it runs at least once. It is asked
    // again after each pause and may therefore have side effects, such as a grab into a buffer.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > 2000)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Fixture for the Daheng adapter. The tests script devices through the fake's entries, build the
// adapter, then compare the fake's call log with the calls the layer should have received.
class Galaxy : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        // The name has to be set before a test constructs its adapter. Setting it here for each
        // test also undoes the missing library name that one test leaves behind.
        CDahengGalaxy::setLibraryName(QStringLiteral("OvGalaxyLayer"));
        m_reset();
    }
    void TearDown() override
    {
        // The view is reached through ins() and outlives the test, so it is stopped before the
        // reset takes away the devices it may be using.
        KVisionView::ins()->stopAndSaveSetup();
        m_reset();
        VisionTest::TearDown();
    }
    QStringList log() { return m_gx.log(m_log); }
    QStringList calls(int device) { return callsOf(log(), device); }
    // Frames of camera `device` come from `cam`.
    void show(int device, ov::peer::SimCamera* cam)
    {
        // The resize also shrinks: showing device 0 after device 1 would drop the entry of device
        // 1, so several devices are to be shown in rising order. The cameras are not owned and
        // must live as long as frames are drawn from them.
        m_cams.resize(size_t(device) + 1, nullptr);
        m_cams[size_t(device)] = cam;
        // A plain function pointer cannot capture, so the camera list travels as the context
        // pointer. It points at the fixture's member, which stays in place when its contents are
        // resized.
        m_source(
            [](void* context, int d, unsigned char* buffer, unsigned int size) {
                // A frame is drawn only when the camera's pixel count equals the buffer's byte
                // count, 64 x 48 = 3072 for instance. Otherwise the buffer is left as the layer
                // passed it, and nothing is written past its end.
                auto* cams = static_cast<std::vector<ov::peer::SimCamera*>*>(context);
                if (d < int(cams->size()) && (*cams)[size_t(d)]
                    && unsigned((*cams)[size_t(d)]->width() * (*cams)[size_t(d)]->height()) == size)
                    (*cams)[size_t(d)]->renderInto(buffer);
            },
            &m_cams);
    }

    // Declared ahead of the function pointers because members are initialised in declaration order
    // and each pointer is resolved through this one.
    FakeLayer m_gx{"OvGalaxyLayer"};
    FakeGxResetFn m_reset = m_gx.fn<FakeGxResetFn>("FakeGx_Reset");
    FakeGxAddDeviceFn m_add = m_gx.fn<FakeGxAddDeviceFn>("FakeGx_AddDevice");
    FakeGxFailOnFn m_failOn = m_gx.fn<FakeGxFailOnFn>("FakeGx_FailOn");
    FakeGxSetImplementedFn m_implemented = m_gx.fn<FakeGxSetImplementedFn>("FakeGx_SetImplemented");
    FakeGxSetFrameSourceFn m_source = m_gx.fn<FakeGxSetFrameSourceFn>("FakeGx_SetFrameSource");
    FakeGxCallLogFn m_log = m_gx.fn<FakeGxCallLogFn>("FakeGx_CallLog");
    FakeGxCountFn m_open = m_gx.fn<FakeGxCountFn>("FakeGx_OpenObjects");
    std::vector<ov::peer::SimCamera*> m_cams;
};

// The exact call sequence for opening a network camera with serial S1. Entries 7 to 9 are the
// packet size steps, which the opening test removes by position for a USB camera, so a step
// inserted ahead of them shifts those positions.
const QStringList kGigeOpen = {"OpenDeviceBySN S1 4",
                               "CreateImageProcessConfig",
                               "SetValidBit 0",
                               "SetEnum AcquisitionMode Continuous",
                               "SetEnum TriggerMode Off",
                               "GetStreamCount",
                               "OpenStream 0",
                               "IsImplemented GevSCPSPacketSize",
                               "GetOptimalPacketSize",
                               "SetInt GevSCPSPacketSize 8164",
                               "SetEnum StreamBufferHandlingMode OldestFirst stream",
                               "RegisterCaptureCallback",
                               "StartGrab",
                               "Command AcquisitionStart"};

} // namespace

TEST_F(Galaxy, OpensEachListedCameraBySerialAndSetsItUpForContinuousGrabbing)
{
    // The arguments are name, serial number, device class (2 for a network camera, 1 for USB),
    // number of streams, width and height. Devices are numbered from 0 in the order they are
    // added.
    m_add("Cam A", "S1", 2, 1, 64, 48);
    m_add("Cam B", "S2", 1, 1, 64, 48); // USB: no packet size
    m_add("Cam C", "S3", 2, 1, 64, 48);
    m_implemented(2, "GevSCPSPacketSize", 0);
    // The failing call still appears in the log, and the comparison with the full USB sequence
    // below shows that opening goes on to AcquisitionStart after it.
    m_failOn(1, "SetEnum StreamBufferHandlingMode", "not available"); // ignored
    m_add("Cam D", "S4", 2, 1, 64, 48);
    m_add("Cam E", "S5", 2, 1, 64, 48);
    // Constructing the adapter lists and opens the cameras; no open() call is needed. Four are
    // taken, so the fifth device is neither named nor touched.
    CDahengGalaxy gx(64, 48);
    EXPECT_EQ(gx.cameraNames(), QStringList({"Cam A", "Cam B", "Cam C", "Cam D"}));
    const QStringList all = log();
    EXPECT_EQ(all.mid(0, 2), QStringList({"- InitLib", "- UpdateDeviceList 1000"}));
    EXPECT_EQ(calls(0), kGigeOpen);
    QStringList usb = kGigeOpen;
    usb[0] = "OpenDeviceBySN S2 4";
    // Removed from the highest position down, so that each removal leaves the remaining positions
    // valid.
    usb.removeAt(9);
    usb.removeAt(8);
    usb.removeAt(7);
    EXPECT_EQ(calls(1), usb);
    // Camera 2 is asked whether it has the packet size feature and says no, so the optimal size is
    // not queried.
    EXPECT_TRUE(calls(2).contains("IsImplemented GevSCPSPacketSize"));
    EXPECT_FALSE(calls(2).contains("GetOptimalPacketSize"));
    EXPECT_TRUE(calls(4).isEmpty());
    // Open and close change nothing.
    const int before = all.size();
    gx.open(0, true);
    gx.close(1, false);
    gx.close(0, true);
    EXPECT_EQ(log().size(), before);
}

TEST_F(Galaxy, SettingsAreMappedOnceAndGivenToEveryCamera)
{
    m_add("Cam A", "S1", 2, 1, 8, 8);
    m_add("Cam B", "S2", 2, 1, 8, 8);
    CDahengGalaxy gx(8, 8);
    struct Case {
        // A plain function pointer lets one table hold setters of different parameter types; the
        // lambdas convert the double where the setter takes an int.
        void (*apply)(CDahengGalaxy&, double);
        double value;
        const char* sent;
    };
    // The exposure rows fit value x 500000 microseconds, held between 288 and 1000000: 0.001 gives
    // 500, while 3 would give 1500000 and is cut to 1e+06.
    const auto exposure = [](CDahengGalaxy& g, double v) { g.setExposure(v); };
    // Gain fits value x 0.63 with a floor of 0, so 100 gives 63 and -5 gives 0.
    const auto gain = [](CDahengGalaxy& g, double v) { g.setGain(v); };
    // Gamma fits value / 10 with a floor of 0.1: 22 gives 2.2, while 0.5 would give 0.05 and is
    // raised to 0.1.
    const auto gamma = [](CDahengGalaxy& g, double v) { g.setGamma(v); };
    // Brightness fits (value - 50) x 3, held at -150 from below: -1 would give -153 and is sent as
    // -150.
    const auto brightness = [](CDahengGalaxy& g, double v) { g.setBrightness(int(v)); };
    // Contrast fits value x 1.5 - 50. For 33 that is -0.5, which is sent as the whole number 0.
    const auto contrast = [](CDahengGalaxy& g, double v) { g.setContrast(int(v)); };
    const Case cases[] = {
        {exposure, 0, "SetFloat ExposureTime 288"},
        {exposure, 0.001, "SetFloat ExposureTime 500"},
        {exposure, 0.5, "SetFloat ExposureTime 250000"},
        {exposure, 1, "SetFloat ExposureTime 500000"},
        {exposure, 3, "SetFloat ExposureTime 1e+06"},
        {gain, 100, "SetFloat Gain 63"},
        {gain, -5, "SetFloat Gain 0"},
        {gamma, 10, "SetGamma 1"},
        {gamma, 0.5, "SetGamma 0.1"},
        {gamma, 22, "SetGamma 2.2"},
        {brightness, 50, "SetLightness 0"},
        {brightness, 0, "SetLightness -150"},
        {brightness, 100, "SetLightness 150"},
        {brightness, -1, "SetLightness -150"},
        {contrast, 0, "SetContrast -50"},
        {contrast, 100, "SetContrast 100"},
        {contrast, 33, "SetContrast 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        c.apply(gx, c.value);
        // Comparing the last logged call requires the setter's layer call to be the final one for
        // each camera, with nothing sent after it.
        EXPECT_EQ(calls(0).last(), QLatin1String(c.sent));
        EXPECT_EQ(calls(1).last(), QLatin1String(c.sent));
    }
}

TEST_F(Galaxy, GrabsCopyTheNewestWholeFrameOnceOneHasArrived)
{
    ov::peer::SimCamera cam(64, 48, 100);
    cam.addCircle(0, 0, 0.1);
    m_add("Cam A", "S1", 2, 1, 64, 48);
    m_add("No stream", "S2", 2, 0, 64, 48);
    std::vector<unsigned char> buffer(64 * 48, 0);
    {
        // The inner scope destroys the adapter before the checks on the closing calls below.
        CDahengGalaxy gx(64, 48);
        // Before the frame source is set, frames of the default grey flow; none need to have come yet.
        show(0, &cam);
        // A successful grab alone is not enough, as it may return a default grey frame. The wait
        // ends when the buffer equals the rendered picture byte for byte.
        ASSERT_TRUE(eventually([&] { return gx.grab(buffer.data(), 0) && buffer == cam.render(); }));
        // Listed but not opened: its grabs stay false.
        EXPECT_EQ(gx.cameraNames(), QStringList({"Cam A", "No stream"}));
        EXPECT_FALSE(gx.grab(buffer.data(), 1));
        EXPECT_FALSE(gx.grab(buffer.data(), 2));
        EXPECT_FALSE(gx.grab(buffer.data(), -1));
    }
    // The destructor stops and releases each camera in order, then the library.
    EXPECT_EQ(calls(0).mid(kGigeOpen.size()),
              QStringList({"Command AcquisitionStop", "StopGrab", "UnregisterCaptureCallback", "CloseStream",
                           "DestroyImageProcessConfig", "CloseDevice"}));
    // The camera without a stream had been opened to learn its stream count, so its device still
    // has to be closed.
    EXPECT_EQ(calls(1).last(), QStringLiteral("CloseDevice"));
    EXPECT_EQ(log().last(), QStringLiteral("- UninitLib"));
    EXPECT_EQ(m_open(), 0);
}

TEST_F(Galaxy, AGrabNeverCopiesAFrameWhileItIsBeingWritten)
{
    // Frames alternate between all black and all white; a torn copy would hold both.
    m_add("Cam A", "S1", 2, 1, 1000, 1000);
    // Static, so the lambda can use it without a capture and still convert to a function pointer.
    // Atomic, because frames may be produced outside the test's thread. Only its parity matters,
    // so its starting value does not.
    static std::atomic<int> frame{0};
    m_source([](void*, int, unsigned char* buffer,
                unsigned int size) { std::memset(buffer, (frame++ % 2) ? 255 : 0, size); },
             nullptr);
    CDahengGalaxy gx(1000, 1000);
    std::vector<unsigned char> buffer(1000 * 1000);
    ASSERT_TRUE(eventually([&] { return gx.grab(buffer.data(), 0); }));
    for (int i = 0; i < 200; ++i) {
        // Once one frame has arrived, each further grab must succeed at once. It need not bring a
        // new frame: the same one may be copied twice.
        ASSERT_TRUE(gx.grab(buffer.data(), 0));
        // In a whole frame all 1000000 bytes equal the first one; a mix of two frames gives a
        // smaller count.
        ASSERT_EQ(std::count(buffer.begin(), buffer.end(), buffer.front()), long(buffer.size())) << i;
    }
}

TEST_F(Galaxy, AnSdkErrorLeavesOnlyThatCameraUnusableWithAWarningNamingIt)
{
    m_add("Cam A", "S1", 2, 1, 8, 8);
    m_add("Cam B", "S2", 2, 1, 8, 8);
    m_add("Cam C", "S3", 2, 1, 8, 8);
    m_failOn(0, "SetEnum TriggerMode", "device busy");
    // Created before the adapter, because the warning is raised while the constructor opens the
    // cameras.
    MessageLog messages;
    CDahengGalaxy gx(8, 8);
    EXPECT_EQ(messages.of(QtWarningMsg).filter("Cam A").size(), 1);
    EXPECT_TRUE(messages.of(QtWarningMsg).first().contains("device busy"));
    EXPECT_EQ(calls(0).last(), QStringLiteral("CloseDevice")); // what it took is given back
    // This camera opened well and fails later, on a setting. The cameras after it must still be
    // served: 50 x 0.63 = 31.5 reaches camera 2.
    m_failOn(1, "SetFloat Gain", "lost");
    gx.setGain(50);
    EXPECT_EQ(messages.of(QtWarningMsg).filter("Cam B").size(), 1);
    EXPECT_EQ(calls(2).last(), QStringLiteral("SetFloat Gain 31.5"));
    gx.setGain(60);
    // The second gain, 60 x 0.63 = 37.8, must not even be tried on the two failed cameras, since a
    // failing call would show in the log too.
    EXPECT_FALSE(calls(0).contains("SetFloat Gain 37.8"));
    EXPECT_FALSE(calls(1).contains("SetFloat Gain 37.8"));
    EXPECT_EQ(calls(2).last(), QStringLiteral("SetFloat Gain 37.8"));
    std::vector<unsigned char> buffer(64);
    EXPECT_FALSE(gx.grab(buffer.data(), 1));
    EXPECT_TRUE(eventually([&] { return gx.grab(buffer.data(), 2); }));
}

TEST_F(Galaxy, AMissingLayerGivesAnAdapterWithoutCameras)
{
    CDahengGalaxy::setLibraryName(QStringLiteral("OvGalaxyLayerMissing"));
    MessageLog messages;
    CDahengGalaxy gx(8, 8);
    EXPECT_EQ(messages.of(QtWarningMsg).size(), 1);
    EXPECT_TRUE(gx.cameraNames().isEmpty());
    std::vector<unsigned char> buffer(64);
    EXPECT_FALSE(gx.grab(buffer.data(), 0));
    // With no cameras a setter has nothing to send to and must simply return.
    gx.setExposure(0.5);
}

namespace {

// Fixture for The Imaging Source adapter. Besides the fake layer, KImagingCamera keeps static
// records that outlast an adapter, so both are reset around each test.
class Imaging : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        m_reset();
        KImagingCamera::resetRecords();
    }
    void TearDown() override
    {
        KVisionView::ins()->stopAndSaveSetup();
        KImagingCamera::resetRecords();
        m_reset();
        // A test may have left the clock scaled, which would change the waiting times of the tests
        // after it.
        ov::Clock::ins().setReal();
        VisionTest::TearDown();
    }
    QStringList log() { return m_ic.log(m_log); }
    QStringList calls(int device) { return callsOf(log(), device); }
    // Adds a device with four video formats. Their order matters: the 16-bit one comes first as
    // one to pass over, and the binning variant stands before the plain RGB24 of the same size, so
    // the first match can be told from an exact one.
    int addCamera(const char* friendly, const char* unique, int w = 1280, int h = 960)
    {
        const int d = m_add(friendly, unique);
        m_format(d, "Y16 (1280x960)");
        m_format(d, QStringLiteral("Y800 (%1x%2)").arg(w).arg(h).toLatin1().constData());
        m_format(d, QStringLiteral("RGB24 (%1x%2) [Binning]").arg(w).arg(h).toLatin1().constData());
        m_format(d, QStringLiteral("RGB24 (%1x%2)").arg(w).arg(h).toLatin1().constData());
        return d;
    }

    FakeLayer m_ic{"OvICImagingLayer"};
    FakeIcResetFn m_reset = m_ic.fn<FakeIcResetFn>("FakeIc_Reset");
    FakeIcSetIntFn m_initResult = m_ic.fn<FakeIcSetIntFn>("FakeIc_SetInitResult");
    FakeIcSetIntFn m_grabberDelay = m_ic.fn<FakeIcSetIntFn>("FakeIc_SetGrabberDelay");
    FakeIcAddDeviceFn m_add = m_ic.fn<FakeIcAddDeviceFn>("FakeIc_AddDevice");
    FakeIcAddFormatFn m_format = m_ic.fn<FakeIcAddFormatFn>("FakeIc_AddFormat");
    FakeIcFailOnFn m_failOn = m_ic.fn<FakeIcFailOnFn>("FakeIc_FailOn");
    FakeIcScriptSnapsFn m_snaps = m_ic.fn<FakeIcScriptSnapsFn>("FakeIc_ScriptSnaps");
    FakeIcSetRawFrameFn m_raw = m_ic.fn<FakeIcSetRawFrameFn>("FakeIc_SetRawFrame");
    FakeIcSetFrameSourceFn m_source = m_ic.fn<FakeIcSetFrameSourceFn>("FakeIc_SetFrameSource");
    FakeIcCallLogFn m_log = m_ic.fn<FakeIcCallLogFn>("FakeIc_CallLog");
};

} // namespace

TEST_F(Imaging, ListingLogsAFailedInitialisationOrNoCamera)
{
    std::vector<unsigned char> buffer(16);
    {
        m_initResult(0);
        // The log must exist before the adapter, whose constructor does the listing and reports
        // its outcome.
        MessageLog messages;
        KImagingCamera ic(4, 4);
        EXPECT_EQ(messages.all(), QStringList({QStringLiteral("初始化ImagingCamera驱动库失败！")}));
        EXPECT_FALSE(ic.grab(buffer.data(), 0));
    }
    // The records are not reset here, so this also shows that a new adapter tries the
    // initialisation again after a failed one.
    m_initResult(1);
    MessageLog messages;
    KImagingCamera ic(4, 4);
    EXPECT_EQ(messages.all(), QStringList({QStringLiteral("没有找到相机！")}));
    EXPECT_TRUE(ic.cameraNames().isEmpty());
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(ic.grab(buffer.data(), i));
}

TEST_F(Imaging, FourOfFiveDevicesAreListedByUniqueNameAndAnEmptyOneOpensByFriendlyName)
{
    addCamera("DFK 1", "");
    addCamera("DFK 2", "U2");
    addCamera("DFK 3", "U3");
    addCamera("DFK 4", "U4");
    addCamera("DFK 5", "U5");
    KImagingCamera ic(1280, 960);
    EXPECT_EQ(ic.cameraNames(), QStringList({"", "U2", "U3", "U4"}));
    // The list shows the empty unique name as it is, while the open call is given the friendly
    // name in its place.
    EXPECT_EQ(calls(0).first(), QStringLiteral("OpenDevByUniqueName DFK 1"));
}

TEST_F(Imaging, OpensTheFirstMatchingFormatLiveInSnapModeAndReusesALiveStream)
{
    addCamera("DMK 33", "mono");
    addCamera("DFK 33", "colour");
    {
        KImagingCamera ic(1280, 960);
        // The constructor opens camera 0 by itself; camera 1 waits for openCamera. The DMK device
        // gets Y800, whereas the DFK device gets RGB24 although its Y800 format is listed earlier.
        EXPECT_EQ(calls(0),
                  QStringList({"OpenDevByUniqueName mono", "SetVideoFormat Y800 (1280x960)", "SetSinkType", "SetFPS 10",
                               "StartLive 0"}));
        EXPECT_TRUE(log().contains("- CreateFrameHandlerSink 0 1"));
        EXPECT_TRUE(log().contains("- SetSnapMode 1"));
        EXPECT_TRUE(ic.openCamera(1, 1280, 960));
        EXPECT_EQ(calls(1).mid(1, 1), QStringList({"SetVideoFormat RGB24 (1280x960) [Binning]"}));
        EXPECT_TRUE(log().contains("- CreateFrameHandlerSink 1 1"));
    }
    // A new adapter lists again and opens camera 0 anew; its grabs work.
    KImagingCamera again(1280, 960);
    EXPECT_EQ(again.cameraNames(), QStringList({"mono", "colour"}));
    std::vector<unsigned char> buffer(1280 * 960);
    EXPECT_TRUE(again.grab(buffer.data(), 0));
    // An open of the same size on the live camera reuses its stream.
    const int before = calls(0).size();
    EXPECT_TRUE(again.openCamera(0, 1280, 960));
    // Checked before the next grab, which would add a SnapImages line of its own and change the
    // count.
    EXPECT_EQ(calls(0).size(), before);
    EXPECT_TRUE(again.grab(buffer.data(), 0));
}

TEST_F(Imaging, EachOpenFailureIsLoggedAndLeavesTheCameraNotLive)
{
    // One way for openCamera to fail: the index asked for, what is made to go wrong on the second
    // device, and the log line that must result.
    struct Case {
        int index;
        const char* fail;     // call made to fail, or "" / "noformat" / "noformats"
        const char* expected; // the one log line, or "" for none
    };
    const Case cases[] = {
        {4, "", ""},
        {2, "", "[ICLIB_OPEN]相机索引[2]超出范围[0-1]！"},
        {1, "OpenDevByUniqueName", "打开相机[U2]失败！"},
        {1, "noformats", "[ICLIB_OPEN]没有找到相机[U2]的视频参数！"},
        {1, "SetVideoFormat", "[ICLIB_OPEN]设置相机[U2]的视频格式为[RGB24 (640x480)]失败！"},
        {1, "StartLive", "[ICLIB_OPEN]相机[U2]开启现场模式失败！"},
        {1, "noformat", "[ICLIB_OPEN]相机[U2]没有视频格式[RGB24 (640x480)]！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Each case starts from an empty fake and empty records, so the devices are numbered 0 and
        // 1 again.
        m_reset();
        KImagingCamera::resetRecords();
        addCamera("DFK 1", "U1");
        const QString fail = QLatin1String(c.fail);
        // Added without addCamera, so that the device has exactly the one format given below, or
        // none for "noformats".
        const int d = m_add("DFK 2", "U2");
        if (fail != "noformats")
            m_format(d, fail == "noformat" ? "RGB24 (320x240)" : "RGB24 (640x480)");
        // The two format cases are made through the format list; the other names are layer calls
        // that the fake is told to fail.
        if (fail != "noformat" && fail != "noformats" && !fail.isEmpty())
            m_failOn(d, c.fail);
        KImagingCamera ic(1280, 960);
        // Created after the adapter, so the messages of its constructor are left out and only
        // those of openCamera are compared.
        MessageLog messages;
        EXPECT_FALSE(ic.openCamera(c.index, 640, 480));
        EXPECT_EQ(messages.all(), *c.expected ? QStringList({QString::fromUtf8(c.expected)}) : QStringList());
        std::vector<unsigned char> buffer(640 * 480);
        // Camera 1 is asked in the out-of-range cases too: a refused index must not have opened
        // it.
        EXPECT_FALSE(ic.grab(buffer.data(), 1));
    }
}

TEST_F(Imaging, GrabsSnapOneFrameMonoRowsReversedAndColourTakesTheThirdByte)
{
    const int mono = addCamera("DMK 1", "mono", 4, 3);
    {
        KImagingCamera ic(4, 3);
        // Source row 0 (bottom-up buffer) becomes the last row.
        const std::vector<unsigned char> raw = {0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23};
        m_raw(mono, raw.data(), int(raw.size()));
        std::vector<unsigned char> buffer(12);
        ASSERT_TRUE(ic.grab(buffer.data(), 0));
        EXPECT_EQ(buffer, std::vector<unsigned char>({20, 21, 22, 23, 10, 11, 12, 13, 0, 1, 2, 3}));
        // One frame is requested per grab, with a limit of 3000 milliseconds.
        EXPECT_EQ(calls(0).last(), QStringLiteral("SnapImages 1 3000"));
        EXPECT_FALSE(ic.grab(buffer.data(), 1)); // only camera 0 is opened
        EXPECT_FALSE(ic.grab(buffer.data(), 7));
    }
    m_reset();
    KImagingCamera::resetRecords();
    const int colour = addCamera("DFK 1", "colour", 2, 1);
    KImagingCamera ic(2, 1);
    // Two pixels of three bytes each: the third bytes, 30 and 3, become the grey values. With a
    // single row the reversal of rows cannot show here.
    const std::vector<unsigned char> raw = {10, 20, 30, 1, 2, 3};
    m_raw(colour, raw.data(), int(raw.size()));
    std::vector<unsigned char> buffer(2);
    ASSERT_TRUE(ic.grab(buffer.data(), 0));
    EXPECT_EQ(buffer, std::vector<unsigned char>({30, 3}));
}

TEST_F(Imaging, ASnapErrorIsLoggedAndLaterGrabsOfThatCameraFailUntilANewAdapter)
{
    addCamera("DMK 1", "mono", 4, 4);
    std::vector<unsigned char> buffer(16);
    {
        KImagingCamera ic(4, 4);
        const int results[] = {5};
        // Scripts a single snap result for device 0, so the error is used up by the first grab.
        m_snaps(0, results, 1);
        MessageLog messages;
        EXPECT_FALSE(ic.grab(buffer.data(), 0));
        EXPECT_EQ(messages.all(), QStringList({QStringLiteral("取图出错：[snap error 5]")}));
        const int snaps = calls(0).filter("SnapImages").size();
        EXPECT_FALSE(ic.grab(buffer.data(), 0));
        // The unchanged count proves that the second grab is refused before it reaches the layer,
        // rather than failing there again.
        EXPECT_EQ(calls(0).filter("SnapImages").size(), snaps);
    }
    // The records are not reset, so a new adapter alone makes the camera usable again.
    KImagingCamera ic(4, 4);
    EXPECT_TRUE(ic.grab(buffer.data(), 0));
}

TEST_F(Imaging, ImageSettersOnlyLog)
{
    addCamera("DMK 1", "mono", 4, 4);
    KImagingCamera ic(4, 4);
    const int before = log().size();
    MessageLog messages;
    ic.setGain(5);
    ic.setExposure(0.5);
    ic.setGamma(1.2);
    ic.setBrightness(3);
    ic.setContrast(4);
    EXPECT_EQ(
        messages.all(),
        QStringList({"KImagingCamera::setGain 5", "KImagingCamera::setExposure 0.5", "KImagingCamera::setGamma 1.2",
                     "KImagingCamera::setBrightness 3", "KImagingCamera::setContrast 4"}));
    EXPECT_EQ(log().size(), before);
}

TEST_F(Imaging, AnOpenWaitsBoundedForTheStartUpGrabbers)
{
    addCamera("DMK 1", "mono", 4, 4);
    // The start-up task takes longer than the five seconds an open waits.
    ov::Clock::ins().setScaled(100);
    // The delay has to be set before startRecords, which begins the task it slows down.
    m_grabberDelay(100);
    KImagingCamera::startRecords();
    {
        MessageLog messages;
        KImagingCamera ic(4, 4);
        // The camera is listed by name but cannot be opened in time. The constructor returns with
        // this one message instead of waiting on.
        EXPECT_EQ(messages.all(), QStringList({QStringLiteral("打开相机[mono]失败！")}));
    }
    ov::Clock::ins().setReal();
    KImagingCamera ic(4, 4);
    std::vector<unsigned char> buffer(16);
    EXPECT_TRUE(ic.grab(buffer.data(), 0));
}

TEST(ImagingNames, WideNamesBecomeUtf8CutOnACharacterBoundary)
{
    const std::u16string name = u"相机A";
    const auto* wide = reinterpret_cast<const unsigned short*>(name.data());
    // The length is 3 UTF-16 units, which become 3 + 3 + 1 = 7 bytes of UTF-8. A limit of 7 keeps
    // them all, 5 has room for the first character alone because the second would end at byte 6,
    // and 2 cannot hold even one.
    EXPECT_EQ(KImagingCamera::narrowName(wide, 3), QByteArray("相机A"));
    EXPECT_EQ(KImagingCamera::narrowName(wide, 3, 7), QByteArray("相机A"));
    EXPECT_EQ(KImagingCamera::narrowName(wide, 3, 5), QByteArray("相"));
    EXPECT_EQ(KImagingCamera::narrowName(wide, 3, 2), QByteArray());
}

// The view builds the make's adapter, lists its cameras and recognises on its frames.
TEST_F(Galaxy, TheViewGrabsAndRecognisesThroughEachMake)
{
    KContourView::ins()->initDatabase();
    KVisionView* v = KVisionView::ins();
    ov::peer::SimCamera cam(640, 480, 200);
    cam.addCircle(0.4, 0.3, 1.0);
    cam.setNoise(5, 11);
    // The circle's expected place in pixels; both makes must find it within one pixel, despite the
    // noise.
    const auto [px, py] = cam.pixelOf(0.4, 0.3);
    // Size and camera must agree: the frame sources below draw nothing into a buffer of another
    // size.
    v->setImgWidth(640);
    v->setImgHeight(480);
    v->setGammaSetting(1.0);
    v->setCmRadius(0.5);

    m_add("Cam A", "S1", 2, 1, 640, 480);
    show(0, &cam);
    v->setCameraTypeIndex(2);
    connect();
    EXPECT_EQ(v->cameraName(), QStringList({"Cam A"}));
    v->setTypeIndex(0);
    // Grabbing and recognising are repeated together, because early frames may be missing or may
    // still be the fake's default grey, without a circle.
    ASSERT_TRUE(eventually([&] {
        v->grab(0);
        v->recognize();
        return v->result().size > 0;
    }));
    EXPECT_NEAR(v->result().point.x(), px, 1.0);
    EXPECT_NEAR(v->result().point.y(), py, 1.0);

    // The Imaging Source make, with its own fake layer.
    FakeLayer icLayer("OvICImagingLayer");
    // The fixture resets the Galaxy fake alone, so this fake and the adapter's records are cleared
    // here, and again at the end of the test.
    icLayer.fn<FakeIcResetFn>("FakeIc_Reset")();
    KImagingCamera::resetRecords();
    const int d = icLayer.fn<FakeIcAddDeviceFn>("FakeIc_AddDevice")("DMK 1", "ic");
    icLayer.fn<FakeIcAddFormatFn>("FakeIc_AddFormat")(d, "Y800 (640x480)");
    icLayer.fn<FakeIcSetFrameSourceFn>("FakeIc_SetFrameSource")(
        [](void* context, int, unsigned char* buffer, int w, int h) {
            auto* c = static_cast<ov::peer::SimCamera*>(context);
            if (c->width() == w && c->height() == h)
                c->renderInto(buffer);
        },
        &cam);
    // Without this, the checks below could pass on the result left by the first make.
    v->clearLastResult();
    v->setCameraTypeIndex(1);
    connect();
    EXPECT_EQ(v->cameraName(), QStringList({"ic"}));
    // One grab is enough with this make, since it snaps a frame on request instead of copying the
    // newest one that has arrived.
    v->grab(0);
    v->recognize();
    EXPECT_NEAR(v->result().point.x(), px, 1.0);
    EXPECT_NEAR(v->result().point.y(), py, 1.0);
    // The view is stopped before the records and the fake it works with are reset.
    v->stopAndSaveSetup();
    KImagingCamera::resetRecords();
    icLayer.fn<FakeIcResetFn>("FakeIc_Reset")();
}
