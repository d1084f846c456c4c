// The Daheng and The Imaging Source adapters through our two camera layers over Aravis, grabbing
// from Aravis's simulated camera: its in-library "Fake" interface, and the GigE Vision simulator
// on the loopback interface, a real peer over UDP.
#include "camera/cdahenggalaxy.h"
#include "camera/gxlayer.h"
#include "camera/iclayer.h"
#include "camera/kimagingcamera.h"
#include "tests/common/testsupport.h"

// glib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <arv.h>
#pragma pop_macro("signals")

#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

namespace {

constexpr int kTimeoutMs = 5000;
// How long the GigE Vision test waits for another simulator on 127.0.0.1 to end.
constexpr qint64 kAloneTimeoutMs = 120000;

double mean(const std::vector<unsigned char>& frame)
{
    return std::accumulate(frame.begin(), frame.end(), 0.0) / double(frame.size());
}

// Asks pred() every `intervalMs` until it holds or `timeoutMs` passed (each ask of the device
// list is a discovery on the network).
template <typename Pred>
bool pollUntil(Pred pred, qint64 timeoutMs, int intervalMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(intervalMs);
    }
    return true;
}

// Grabs camera `index` until a frame's mean grey satisfies `good`, for at most five seconds;
// returns the last mean, or -1 when no frame came.
template <typename Good>
double grabUntil(KCamera& camera, int index, std::vector<unsigned char>& frame, Good good)
{
    QElapsedTimer t;
    t.start();
    double last = -1;
    while (t.elapsed() < kTimeoutMs) {
        if (camera.grab(frame.data(), index)) {
            last = mean(frame);
            if (good(last))
                return last;
        }
        QThread::msleep(10);
    }
    return last;
}

// The simulated camera's picture is a diagonal ramp scaled by 1 + log10(exposure / 10 ms):
// black at 1 ms, half grey on average at 10 ms, brighter beyond.
class AravisLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every adapter opens each camera it finds: tests that run beside each other would take
        // one another's cameras.
        m_lock = std::make_unique<QLockFile>(QDir::tempPath() + QStringLiteral("/ovmark-aravis-test.lock"));
        m_lock->setStaleLockTime(0);
        ASSERT_TRUE(m_lock->tryLock(60000));
        arv_enable_interface("Fake");
        CDahengGalaxy::setLibraryName(ov::test::binDir() + QStringLiteral("/libOvGalaxyLayer.so"));
        KImagingCamera::resetRecords(ov::test::binDir() + QStringLiteral("/libOvICImagingLayer.so"));
    }
    void TearDown() override
    {
        KImagingCamera::resetRecords();
        CDahengGalaxy::setLibraryName(QStringLiteral("OvGalaxyLayer"));
        arv_disable_interface("Fake");
        stopGvSimulator();
        if (m_otherGv.state() != QProcess::NotRunning) {
            m_otherGv.kill();
            m_otherGv.waitForFinished(kTimeoutMs);
        }
    }

    // The GigE Vision simulator on 127.0.0.1 with serial `serial`, once Aravis lists it and it
    // answers. Every request to 127.0.0.1 reaches the simulator that took the address first: one
    // of another program (another test run on this machine) would answer for ours. So ours
    // starts once no other is listed there, and again when another slipped in before it.
    bool startGvSimulator(const QString& serial, QString* why)
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("arv-fake-gv-camera-0.8"));
        if (program.isEmpty()) {
            *why = QStringLiteral("arv-fake-gv-camera-0.8 is not installed");
            return false;
        }
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kAloneTimeoutMs) {
            QString other;
            if (!pollUntil([&] { return (other = otherGvOnLoopback(serial)).isEmpty(); }, kAloneTimeoutMs - t.elapsed(),
                           200)) {
                *why = QStringLiteral("another GigE Vision simulator holds 127.0.0.1: %1").arg(other);
                return false;
            }
            m_gv.start(program, {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-s"), serial});
            if (!m_gv.waitForStarted(kTimeoutMs)) {
                *why = QStringLiteral("the simulator does not start");
                return false;
            }
            const bool listed =
                pollUntil([&] { return m_gv.state() != QProcess::Running || gvListed(serial); }, kTimeoutMs, 100);
            if (!listed || m_gv.state() != QProcess::Running) {
                *why = QStringLiteral("the simulator is not found on the loopback interface: %1")
                           .arg(QString::fromLocal8Bit(m_gv.readAllStandardError()).trimmed());
                return false;
            }
            if (answers(serial))
                return true;
            stopGvSimulator();
        }
        *why = QStringLiteral("another GigE Vision simulator kept answering on 127.0.0.1");
        return false;
    }
    void stopGvSimulator()
    {
        if (m_gv.state() == QProcess::NotRunning)
            return;
        m_gv.kill();
        m_gv.waitForFinished(kTimeoutMs);
    }
    static bool gvListed(const QString& serial)
    {
        arv_update_device_list();
        for (unsigned int i = 0; i < arv_get_n_devices(); ++i)
            if (serial == QLatin1String(arv_get_device_serial_nbr(i)))
                return true;
        return false;
    }
    // The serial number of a GigE Vision camera other than `serial` listed on 127.0.0.1.
    static QString otherGvOnLoopback(const QString& serial)
    {
        arv_update_device_list();
        for (unsigned int i = 0; i < arv_get_n_devices(); ++i) {
            const QString sn = QLatin1String(arv_get_device_serial_nbr(i));
            if (sn != serial && QLatin1String(arv_get_device_protocol(i)) == QLatin1String("GigEVision")
                && QLatin1String(arv_get_device_address(i)) == QLatin1String("127.0.0.1"))
                return sn;
        }
        return QString();
    }
    // The camera listed with `serial` is the one that answers at its address.
    static bool answers(const QString& serial)
    {
        arv_update_device_list();
        for (unsigned int i = 0; i < arv_get_n_devices(); ++i) {
            if (serial != QLatin1String(arv_get_device_serial_nbr(i)))
                continue;
            ArvCamera* camera = arv_camera_new(arv_get_device_id(i), nullptr);
            if (!camera)
                return false;
            const bool same = serial == QLatin1String(arv_camera_get_device_serial_number(camera, nullptr));
            g_object_unref(camera);
            return same;
        }
        return false;
    }

    // Grabs through the Daheng adapter from the camera named `name`, changing its exposure.
    void galaxyGrabsFollowingTheExposure(const QString& name)
    {
        CDahengGalaxy camera(512, 512);
        const int index = camera.cameraNames().indexOf(name);
        ASSERT_GE(index, 0) << camera.cameraNames().join(QLatin1Char(',')).toStdString();
        std::vector<unsigned char> frame(512 * 512);
        camera.setExposure(0.02); // 10 ms
        const double half = grabUntil(camera, index, frame, [](double m) { return m > 100 && m < 160; });
        EXPECT_GT(half, 100);
        EXPECT_LT(half, 160);
        camera.setExposure(0.002); // 1 ms
        EXPECT_LT(grabUntil(camera, index, frame, [](double m) { return m < 1; }), 1);
        camera.setExposure(0.2); // 100 ms: twice the ramp, clipped at white
        EXPECT_GT(grabUntil(camera, index, frame, [](double m) { return m > 180; }), 180);
        // The software image processing: lightness -150 darkens what the camera gives.
        camera.setBrightness(0);
        EXPECT_LT(grabUntil(camera, index, frame, [](double m) { return m < 100; }), 100);
    }

    std::unique_ptr<QLockFile> m_lock;
    QProcess m_gv;
    QProcess m_otherGv; // a second simulator on the same address
};

} // namespace

TEST_F(AravisLayers, TheDahengAdapterGrabsTheFakeCameraAtTheExposureItSets)
{
    galaxyGrabsFollowingTheExposure(QStringLiteral("Fake(1)"));
}

// The Imaging Source's adapter opens its camera in the video format of the frame size and
// leaves the exposure to the camera: frames stay as bright when it is set.
TEST_F(AravisLayers, TheImagingSourceAdapterSnapsTheFakeCameraInItsFrameSize)
{
    KImagingCamera camera(640, 480);
    const int index = camera.cameraNames().indexOf(QStringLiteral("Fake 1"));
    ASSERT_GE(index, 0) << camera.cameraNames().join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(camera.openCamera(index, 640, 480));
    std::vector<unsigned char> frame(640 * 480);
    const double before = grabUntil(camera, index, frame, [](double m) { return m > 50; });
    EXPECT_GT(before, 50);
    EXPECT_LT(before, 200);
    // A ramp, not a flat picture: neighbours along a row differ by one grey step.
    EXPECT_NE(frame[100 * 640 + 10], frame[100 * 640 + 11]);
    camera.setExposure(0.002);
    const double after = grabUntil(camera, index, frame, [](double m) { return m >= 0; });
    EXPECT_NEAR(after, before, 20);
    // A size the camera has no video format for is refused, and the live stream stays.
    EXPECT_FALSE(camera.openCamera(index, 641, 479));
    EXPECT_TRUE(camera.grab(frame.data(), index));
}

// A colour frame becomes grey by the layer's luma, red taken from the pixel's first byte in RGB8:
// the fake camera at its shortest exposure shows one colour of its colour map everywhere, as a
// camera of the test's own shows it. (The fake camera offers RGB8, not BGR8.)
TEST_F(AravisLayers, TheGalaxyLayerTurnsAColourFrameToGreyWithRedFromItsOwnByte)
{
    GError* error = nullptr;
    ArvCamera* own = arv_camera_new("Fake_1", &error);
    ASSERT_TRUE(own) << (error ? error->message : "");
    arv_camera_set_pixel_format(own, ARV_PIXEL_FORMAT_RGB_8_PACKED, &error);
    arv_camera_set_exposure_time(own, 10, &error);
    ASSERT_FALSE(error) << error->message;
    ArvBuffer* buffer = arv_camera_acquisition(own, 2000000, &error);
    ASSERT_TRUE(buffer) << (error ? error->message : "");
    size_t bytes = 0;
    const auto* rgb = static_cast<const unsigned char*>(arv_buffer_get_image_data(buffer, &bytes));
    ASSERT_GE(bytes, size_t(3));
    const int r = rgb[0], g = rgb[1], b = rgb[2];
    for (size_t i = 3; i + 2 < bytes; i += 3)
        ASSERT_TRUE(rgb[i] == r && rgb[i + 1] == g && rgb[i + 2] == b) << "not one colour at " << i / 3;
    ASSERT_NE(r, b);
    g_object_unref(buffer);
    g_object_unref(own);

    QLibrary layer(ov::test::binDir() + QStringLiteral("/libOvGalaxyLayer.so"));
    ASSERT_TRUE(layer.load()) << layer.errorString().toStdString();
    const auto update = reinterpret_cast<OvGxUpdateDeviceListFn>(layer.resolve("OvGx_UpdateDeviceList"));
    const auto open = reinterpret_cast<OvGxOpenDeviceFn>(layer.resolve("OvGx_OpenDeviceBySN"));
    const auto close = reinterpret_cast<OvGxHandleFn>(layer.resolve("OvGx_CloseDevice"));
    const auto setEnum = reinterpret_cast<OvGxSetEnumFn>(layer.resolve("OvGx_SetEnumFeature"));
    const auto setFloat = reinterpret_cast<OvGxSetFloatFeatureFn>(layer.resolve("OvGx_SetFloatFeature"));
    const auto command = reinterpret_cast<OvGxCommandFn>(layer.resolve("OvGx_ExecuteCommand"));
    const auto openStream = reinterpret_cast<OvGxOpenStreamFn>(layer.resolve("OvGx_OpenStream"));
    const auto createConfig = reinterpret_cast<OvGxCreateConfigFn>(layer.resolve("OvGx_CreateImageProcessConfig"));
    const auto destroyConfig = reinterpret_cast<OvGxHandleFn>(layer.resolve("OvGx_DestroyImageProcessConfig"));
    const auto registerCallback = reinterpret_cast<OvGxRegisterFn>(layer.resolve("OvGx_RegisterCaptureCallback"));
    const auto unregister = reinterpret_cast<OvGxHandleFn>(layer.resolve("OvGx_UnregisterCaptureCallback"));
    const auto startGrab = reinterpret_cast<OvGxHandleFn>(layer.resolve("OvGx_StartGrab"));
    const auto stopGrab = reinterpret_cast<OvGxHandleFn>(layer.resolve("OvGx_StopGrab"));
    static OvGxImageProcessFn process;
    process = reinterpret_cast<OvGxImageProcessFn>(layer.resolve("OvGx_ImageProcess"));
    ASSERT_TRUE(update && open && close && setEnum && setFloat && command && openStream && createConfig && destroyConfig
                && registerCallback && unregister && startGrab && stopGrab && process);

    std::vector<OvGxDeviceInfo> list(16);
    int count = 0;
    ASSERT_EQ(update(1000, list.data(), int(list.size()), &count), 0);
    void* device = nullptr;
    ASSERT_EQ(open("1", OvGxAccessExclusive, &device), 0);
    EXPECT_EQ(setEnum(device, "PixelFormat", "RGB8"), 0);
    EXPECT_EQ(setFloat(device, "ExposureTime", 10), 0);
    struct Seen {
        std::mutex lock;
        std::condition_variable done;
        void* config = nullptr;
        int grey = -1;
        bool uniform = false;
        std::string error;
    } seen;
    ASSERT_EQ(createConfig(device, &seen.config), 0);
    void* stream = nullptr;
    ASSERT_EQ(openStream(device, 0, &stream), 0);
    const OvGxCaptureFn onFrame = [](void* user, void* frame) {
        Seen* s = static_cast<Seen*>(user);
        const unsigned char* pixels = nullptr;
        unsigned int size = 0;
        const bool ok = process(frame, s->config, &pixels, &size) == 0 && size > 0;
        std::lock_guard<std::mutex> l(s->lock);
        if (s->grey >= 0)
            return;
        if (!ok) {
            s->error = "the frame was not processed";
        } else {
            s->uniform = std::all_of(pixels, pixels + size, [&](unsigned char p) { return p == pixels[0]; });
            s->grey = pixels[0];
        }
        s->done.notify_all();
    };
    ASSERT_EQ(registerCallback(stream, onFrame, &seen), 0);
    ASSERT_EQ(startGrab(stream), 0);
    EXPECT_EQ(command(device, "AcquisitionStart"), 0);
    {
        std::unique_lock<std::mutex> l(seen.lock);
        seen.done.wait_for(l, std::chrono::milliseconds(kTimeoutMs),
                           [&] { return seen.grey >= 0 || !seen.error.empty(); });
    }
    command(device, "AcquisitionStop");
    EXPECT_EQ(unregister(stream), 0);
    EXPECT_EQ(stopGrab(stream), 0);
    EXPECT_EQ(destroyConfig(seen.config), 0);
    EXPECT_EQ(close(device), 0);

    std::lock_guard<std::mutex> l(seen.lock);
    ASSERT_TRUE(seen.error.empty()) << seen.error;
    ASSERT_GE(seen.grey, 0) << "no frame";
    EXPECT_TRUE(seen.uniform);
    EXPECT_EQ(seen.grey, (299 * r + 587 * g + 114 * b) / 1000) << r << "," << g << "," << b;
}

// The Imaging Source layer hands an RGB8 frame to an RGB24 sink as blue, green, red bytes: a
// row of the fake camera's colour ramp comes out as the same ramp a camera of the test's own
// shows (from some other frame, so shifted along the ramp), never with red and blue swapped.
TEST_F(AravisLayers, TheImagingSourceLayerGivesAColourFrameAsBlueGreenRed)
{
    constexpr int kRamp = 255; // the fake camera's ramp repeats after this many pixels
    GError* error = nullptr;
    ArvCamera* own = arv_camera_new("Fake_1", &error);
    ASSERT_TRUE(own) << (error ? error->message : "");
    arv_camera_set_pixel_format(own, ARV_PIXEL_FORMAT_RGB_8_PACKED, &error);
    ASSERT_FALSE(error) << error->message;
    ArvBuffer* buffer = arv_camera_acquisition(own, 2000000, &error);
    ASSERT_TRUE(buffer) << (error ? error->message : "");
    size_t bytes = 0;
    const auto* rgb = static_cast<const unsigned char*>(arv_buffer_get_image_data(buffer, &bytes));
    ASSERT_GE(bytes, size_t(3 * kRamp));
    const std::vector<unsigned char> ramp(rgb, rgb + 3 * kRamp); // red, green, blue
    g_object_unref(buffer);
    g_object_unref(own);

    QLibrary layer(ov::test::binDir() + QStringLiteral("/libOvICImagingLayer.so"));
    ASSERT_TRUE(layer.load()) << layer.errorString().toStdString();
    const auto create = reinterpret_cast<OvIcCreateGrabberFn>(layer.resolve("OvIc_CreateGrabber"));
    const auto release = reinterpret_cast<OvIcReleaseFn>(layer.resolve("OvIc_ReleaseGrabber"));
    const auto count = reinterpret_cast<OvIcCountFn>(layer.resolve("OvIc_DeviceCount"));
    const auto open = reinterpret_cast<OvIcOpenByNameFn>(layer.resolve("OvIc_OpenDevByUniqueName"));
    const auto setFormat = reinterpret_cast<OvIcSetFormatFn>(layer.resolve("OvIc_SetVideoFormat"));
    const auto createSink = reinterpret_cast<OvIcCreateSinkFn>(layer.resolve("OvIc_CreateFrameHandlerSink"));
    const auto releaseSink = reinterpret_cast<OvIcReleaseFn>(layer.resolve("OvIc_ReleaseSink"));
    const auto setSink = reinterpret_cast<OvIcSetSinkFn>(layer.resolve("OvIc_SetSinkType"));
    const auto snapMode = reinterpret_cast<OvIcSinkFlagFn>(layer.resolve("OvIc_SetSnapMode"));
    const auto startLive = reinterpret_cast<OvIcStartLiveFn>(layer.resolve("OvIc_StartLive"));
    const auto snap = reinterpret_cast<OvIcSnapFn>(layer.resolve("OvIc_SnapImages"));
    const auto lastBuffer = reinterpret_cast<OvIcLastBufferFn>(layer.resolve("OvIc_GetLastAcqMemBuffer"));
    ASSERT_TRUE(create && release && count && open && setFormat && createSink && releaseSink && setSink && snapMode
                && startLive && snap && lastBuffer);
    void* grabber = create();
    void* sink = createSink(OvIcFrameRgb24, 1);
    ASSERT_GT(count(grabber), 0);
    ASSERT_TRUE(open(grabber, "Fake 1"));
    ASSERT_TRUE(setFormat(grabber, "RGB24 (512x512)"));
    ASSERT_TRUE(setSink(grabber, sink));
    snapMode(sink, 1);
    ASSERT_TRUE(startLive(grabber, 0));
    char text[256] = {};
    ASSERT_EQ(snap(sink, 1, kTimeoutMs, text, int(sizeof text)), 0) << text;
    int size = 0;
    const unsigned char* frame = lastBuffer(sink, &size);
    ASSERT_TRUE(frame);
    ASSERT_GE(size, 3 * kRamp);
    const std::vector<unsigned char> row(frame, frame + 3 * kRamp); // blue, green, red
    release(grabber);
    releaseSink(sink);

    int shift = -1;
    for (int k = 0; k < kRamp && shift < 0; ++k) {
        bool same = true;
        for (int x = 0; x < kRamp && same; ++x) {
            const unsigned char* want = ramp.data() + 3 * ((x + k) % kRamp);
            const unsigned char* got = row.data() + 3 * x;
            same = got[0] == want[2] && got[1] == want[1] && got[2] == want[0];
        }
        if (same)
            shift = k;
    }
    EXPECT_GE(shift, 0) << "the row is not the ramp as blue, green, red";
}

// The simulator is a separate program speaking GigE Vision over UDP.
class AravisGvPeer : public AravisLayers {};

TEST_F(AravisGvPeer, TheDahengAdapterGrabsTheGigEVisionSimulatorOverLoopback)
{
    const QString serial = QStringLiteral("OVGV%1").arg(QCoreApplication::applicationPid());
    QString why;
    if (!startGvSimulator(serial, &why))
        GTEST_SKIP() << why.toStdString();
    galaxyGrabsFollowingTheExposure(QStringLiteral("Fake(%1)").arg(serial));
}

// Two simulators on 127.0.0.1: every request reaches one of them. Each layer opens the camera
// that answers and refuses the other, rather than take the answering one for it.
TEST_F(AravisGvPeer, BothLayersRefuseACameraThatAnotherAnswersFor)
{
    const QString first = QStringLiteral("OVGVA%1").arg(QCoreApplication::applicationPid());
    const QString second = QStringLiteral("OVGVB%1").arg(QCoreApplication::applicationPid());
    QString why;
    if (!startGvSimulator(first, &why))
        GTEST_SKIP() << why.toStdString();
    m_otherGv.start(QStandardPaths::findExecutable(QStringLiteral("arv-fake-gv-camera-0.8")),
                    {QStringLiteral("-i"), QStringLiteral("127.0.0.1"), QStringLiteral("-s"), second});
    ASSERT_TRUE(m_otherGv.waitForStarted(kTimeoutMs));
    ASSERT_TRUE(pollUntil([&] { return gvListed(second); }, kTimeoutMs, 100));
    // Which of the two the address reaches is the system's choice.
    const QString live = answers(first) ? first : second;
    const QString deaf = live == first ? second : first;
    if (!answers(live))
        GTEST_SKIP() << "neither simulator answers on 127.0.0.1";

    QLibrary gx(ov::test::binDir() + QStringLiteral("/libOvGalaxyLayer.so"));
    const auto update = reinterpret_cast<OvGxUpdateDeviceListFn>(gx.resolve("OvGx_UpdateDeviceList"));
    const auto open = reinterpret_cast<OvGxOpenDeviceFn>(gx.resolve("OvGx_OpenDeviceBySN"));
    const auto close = reinterpret_cast<OvGxHandleFn>(gx.resolve("OvGx_CloseDevice"));
    const auto gxError = reinterpret_cast<OvGxLastErrorFn>(gx.resolve("OvGx_GetLastError"));
    ASSERT_TRUE(update && open && close && gxError) << gx.errorString().toStdString();
    std::vector<OvGxDeviceInfo> list(16);
    int count = 0;
    ASSERT_EQ(update(1000, list.data(), int(list.size()), &count), 0);
    void* device = nullptr;
    char text[512] = {};
    EXPECT_NE(open(deaf.toLatin1().constData(), OvGxAccessExclusive, &device), 0) << "opened " << deaf.toStdString();
    gxError(text, int(sizeof text));
    EXPECT_NE(std::string(text).find("does not answer"), std::string::npos) << text;
    ASSERT_EQ(open(live.toLatin1().constData(), OvGxAccessExclusive, &device), 0) << text;
    EXPECT_EQ(close(device), 0);

    QLibrary ic(ov::test::binDir() + QStringLiteral("/libOvICImagingLayer.so"));
    const auto create = reinterpret_cast<OvIcCreateGrabberFn>(ic.resolve("OvIc_CreateGrabber"));
    const auto release = reinterpret_cast<OvIcReleaseFn>(ic.resolve("OvIc_ReleaseGrabber"));
    const auto openByName = reinterpret_cast<OvIcOpenByNameFn>(ic.resolve("OvIc_OpenDevByUniqueName"));
    const auto icError = reinterpret_cast<OvIcLastErrorFn>(ic.resolve("OvIc_GetLastError"));
    ASSERT_TRUE(create && release && openByName && icError) << ic.errorString().toStdString();
    void* grabber = create();
    ASSERT_TRUE(grabber);
    EXPECT_FALSE(openByName(grabber, ("Fake " + deaf).toLatin1().constData())) << "opened " << deaf.toStdString();
    text[0] = 0;
    icError(grabber, text, int(sizeof text));
    EXPECT_NE(std::string(text).find("does not answer"), std::string::npos) << text;
    EXPECT_TRUE(openByName(grabber, ("Fake " + live).toLatin1().constData()));
    release(grabber);
}

// The Galaxy layer fits an exposure and a gain into the camera's own range (the adapter's
// mappings are made for Daheng's cameras): a program watching the camera reads back its limits.
TEST_F(AravisGvPeer, TheGalaxyLayerFitsExposureAndGainIntoTheCamerasRange)
{
    const QString serial = QStringLiteral("OVGF%1").arg(QCoreApplication::applicationPid());
    QString why;
    if (!startGvSimulator(serial, &why))
        GTEST_SKIP() << why.toStdString();
    QLibrary layer(ov::test::binDir() + QStringLiteral("/libOvGalaxyLayer.so"));
    ASSERT_TRUE(layer.load()) << layer.errorString().toStdString();
    const auto update = reinterpret_cast<OvGxUpdateDeviceListFn>(layer.resolve("OvGx_UpdateDeviceList"));
    const auto open = reinterpret_cast<OvGxOpenDeviceFn>(layer.resolve("OvGx_OpenDeviceBySN"));
    const auto close = reinterpret_cast<OvGxHandleFn>(layer.resolve("OvGx_CloseDevice"));
    const auto setFloat = reinterpret_cast<OvGxSetFloatFeatureFn>(layer.resolve("OvGx_SetFloatFeature"));
    ASSERT_TRUE(update && open && close && setFloat);
    std::vector<OvGxDeviceInfo> list(16);
    int count = 0;
    ASSERT_EQ(update(1000, list.data(), int(list.size()), &count), 0);
    void* device = nullptr;
    ASSERT_EQ(open(serial.toLatin1().constData(), OvGxAccessExclusive, &device), 0);

    // The watcher: the same camera, opened after the layer took its control.
    std::string id;
    for (unsigned int i = 0; i < arv_get_n_devices(); ++i)
        if (serial == QLatin1String(arv_get_device_serial_nbr(i)))
            id = arv_get_device_id(i);
    ArvCamera* watcher = arv_camera_new(id.c_str(), nullptr);
    ASSERT_TRUE(watcher) << id;
    double expLow = 0, expHigh = 0, gainLow = 0, gainHigh = 0;
    arv_camera_get_exposure_time_bounds(watcher, &expLow, &expHigh, nullptr);
    arv_camera_get_gain_bounds(watcher, &gainLow, &gainHigh, nullptr);
    ASSERT_LT(expLow, 20000);
    ASSERT_GT(expHigh, 20000);
    ASSERT_LT(gainLow, 5);
    ASSERT_GT(gainHigh, 5);

    // Within the range a value is taken as it is.
    EXPECT_EQ(setFloat(device, "ExposureTime", 20000), 0);
    EXPECT_EQ(setFloat(device, "Gain", 5), 0);
    EXPECT_DOUBLE_EQ(arv_camera_get_exposure_time(watcher, nullptr), 20000);
    EXPECT_DOUBLE_EQ(arv_camera_get_gain(watcher, nullptr), 5);
    // Past an end, the end.
    EXPECT_EQ(setFloat(device, "ExposureTime", 2 * expHigh), 0);
    EXPECT_EQ(setFloat(device, "Gain", gainLow - 2), 0);
    EXPECT_DOUBLE_EQ(arv_camera_get_exposure_time(watcher, nullptr), expHigh);
    EXPECT_DOUBLE_EQ(arv_camera_get_gain(watcher, nullptr), gainLow);

    g_object_unref(watcher);
    EXPECT_EQ(close(device), 0);
}
