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

#include <gtest/gtest.h>
#include <memory>
#include <numeric>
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
