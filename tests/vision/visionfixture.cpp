/*
 * Gives the vision tests their surroundings: a fake camera library reached through resolved
 * function pointers, the shared vision view put back to known values, and a simulated card with
 * its poll thread. For a picture, the library calls back into frameSource, which finds the
 * SimCamera by device number and renders it into the caller's buffer. The cameras and the frame
 * source must therefore be registered before the view reconnects. Set-up and tear-down, like the
 * card's start and stop, undo each other around process-wide singletons, so their order matters.
 */
#include "tests/vision/visionfixture.h"

#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "camera/kadapterhik.h"
#include "locator/hslocator.h"
#include "marking/kmarkaction.h"
#include "motion/cardlinkbinding.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/kmotionstate.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/jsonsection.h"
#include "vision/kcontourview.h"
#include "vision/kvisionview.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cstring>

FakeMvs::FakeMvs() : m_library(QStringLiteral("MVCameraControl"))
{
    if (!m_library.load())
        return;
    m_add = reinterpret_cast<FakeMvAddDeviceFn>(m_library.resolve("FakeMV_AddDevice"));
    m_script = reinterpret_cast<FakeMvScriptGrabsFn>(m_library.resolve("FakeMV_ScriptGrabs"));
    m_source = reinterpret_cast<FakeMvSetFrameSourceFn>(m_library.resolve("FakeMV_SetFrameSource"));
    m_log = reinterpret_cast<FakeMvCallLogFn>(m_library.resolve("FakeMV_CallLog"));
    m_handles = reinterpret_cast<FakeMvOpenHandlesFn>(m_library.resolve("FakeMV_OpenHandles"));
    // Resolved last and only when the other five were found, so a non-null m_reset, which loaded()
    // tests, stands for the complete set. The methods below call their pointers unchecked and rely
    // on SetUp having asserted loaded().
    if (m_add && m_script && m_source && m_log && m_handles)
        m_reset = reinterpret_cast<FakeMvResetFn>(m_library.resolve("FakeMV_Reset"));
    reset();
}

FakeMvs::~FakeMvs() { reset(); }

void FakeMvs::reset()
{
    // Emptied first: a frame source that is still registered then finds no camera for its device
    // number and leaves the buffer alone.
    m_cameras.clear();
    if (m_reset)
        m_reset();
}

int FakeMvs::addGige(const char* model, const char* serial, const char* user) { return m_add(1, model, serial, user); }
int FakeMvs::addUsb3(const char* model, const char* serial, const char* user) { return m_add(4, model, serial, user); }

void FakeMvs::scriptGrabs(int device, const std::vector<int>& results)
{
    m_script(device, results.data(), int(results.size()));
}

void FakeMvs::useCameras(const std::vector<ov::peer::SimCamera*>& cameras)
{
    // The pointers are borrowed, so the cameras must outlive their use here. This object's address
    // goes to the library as the context and has to stay valid as well.
    m_cameras = cameras;
    m_source(&FakeMvs::frameSource, this);
}

void FakeMvs::frameSource(void* context, int device, unsigned char* buffer, unsigned int size)
{
    auto* self = static_cast<FakeMvs*>(context);
    if (device < 0 || device >= int(self->m_cameras.size()) || !self->m_cameras[size_t(device)])
        return;
    ov::peer::SimCamera* cam = self->m_cameras[size_t(device)];
    // Renders only on an exact match at one byte per pixel, 1280 * 960 = 1228800 for the usual
    // camera. With another size the buffer stays untouched rather than being overrun.
    if (unsigned(cam->width() * cam->height()) == size)
        cam->renderInto(buffer);
}

QStringList FakeMvs::log() const
{
    // The first call asks for the length and the second fills the buffer, which has one byte more
    // for the terminator. An empty log gives an empty list.
    const int n = m_log(nullptr, 0);
    QByteArray bytes(n + 1, '\0');
    m_log(bytes.data(), n + 1);
    return QString::fromUtf8(bytes.constData(), n).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FakeMvs::callsOf(int device) const
{
    // The space belongs to the prefix, so device 1 does not pick up the lines of device 10.
    const QString prefix = QString::number(device) + QLatin1Char(' ');
    QStringList out;
    for (const QString& line : log())
        if (line.startsWith(prefix))
            out << line.mid(prefix.size());
    return out;
}

int FakeMvs::count(const QString& call) const
{
    int n = 0;
    // Matches the call with its arguments or its name alone: "0 SetExposureTime 50050" counts for
    // "SetExposureTime 50050" and for "SetExposureTime".
    for (const QString& line : log())
        if (line.section(QLatin1Char(' '), 1) == call || line.section(QLatin1Char(' '), 1, 1) == call)
            ++n;
    return n;
}

int FakeMvs::openHandles() const { return m_handles(); }

namespace {
// The view's stored values as the first test found them.
const QJsonObject& startValues()
{
    // Taken once, on the first call, and kept for the process. resetVisionView must therefore run
    // before a test changes the view, which SetUp sees to.
    static const QJsonObject values = ov::writeSection(KVisionView::ins(), &QQuickPaintedItem::staticMetaObject);
    return values;
}
} // namespace

void VisionTest::SetUp()
{
    ASSERT_TRUE(m_fake.loaded()) << "the fake camera library is not on the library path";
    // TearDown does not touch the clock, so a test that stopped early could have left it scaled or
    // held.
    ov::Clock::ins().setReal();
    m_cwd = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(m_dir.dataDir()));
    QDir::setCurrent(m_dir.dataDir());
    KAdapterHik::setLibraryName(QStringLiteral("MVCameraControl"));
    // Must be in place before resetVisionView, whose openTestFile call is to end as cancelled by
    // this default answer.
    KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });

    resetVisionView();
}

void resetVisionView()
{
    KVisionView* v = KVisionView::ins();
    ov::readSection(v, startValues(), &QQuickPaintedItem::staticMetaObject);
    v->setRefreshIndex(1);
    v->setCameraName({});
    v->setTheory({});
    v->setCameraIndex(0);
    v->setNoUseCamera(false);
    v->setGenCirRadius(0);
    v->setEnableThreePoinToCircle(false);
    v->openTestFile(); // cancelled: the cameras are the source
    v->clearLastResult();
    v->resetKindCaches();
    v->seedCrossTemplates(1);
    HSCallLog::setEnabled(false);
    HSCallLog::clear();
}

void VisionTest::TearDown()
{
    HSCallLog::setEnabled(false);
    HSCallLog::clear();
    // Runs while the temporary data directory is still current and the prompt responder still set,
    // so relative paths resolve there and a prompt still gets an answer.
    KVisionView::ins()->stopAndSaveSetup();
    KContourView::ins()->closeDatabase();
    KPromptService::ins()->clearResponder();
    KAdapterHik::setLibraryName(QStringLiteral("MVCameraControl"));
    QDir::setCurrent(m_cwd);
}

void VisionTest::useSimulatedCamera(ov::peer::SimCamera& cam)
{
    m_fake.addGige("M1", "1", "");
    m_fake.useCameras({&cam});
    KVisionView* v = KVisionView::ins();
    v->setImgWidth(1280);
    v->setImgHeight(960);
    v->setPixelsPerMM(200);
    v->setGammaSetting(1.0);
    v->setTypeIndex(0);
    // In millimetres: 0.5 * 200 = 100 pixels, the radius of a circle added to the camera with a
    // diameter of 1.0.
    v->setCmRadius(0.5);
    connect();
}

void VisionTest::connect() { KVisionView::ins()->reconnect(); }

void PeerCard::start(ov::test::TempAppDir& dir, ov::peer::SimCamera& cam, bool instantMoves)
{
    KJOGMotion::ins();
    KMarkAction::ins();
    unloadCardLinkLibrary();
    // Set before the first assertion that can return early, so stop() also cleans up after a start
    // that got only half way.
    m_started = true;
    m_cardLink.emplace(dir, "[Net]\nNetProtocolVer=2\nRecvTimeoutMs=2000\n");
    ASSERT_TRUE(m_cardLink->ok());
    ASSERT_TRUE(peer.start());
    stage = std::make_unique<ov::peer::CardStage>(peer);
    stage->setInstantMoves(instantMoves);
    UserCardControlManager* t = UserCardControlManager::ins();
    t->setChannel(0, MccHandle::create(1, 1, "127.0.0.1", peer.port()));
    ASSERT_TRUE(t->channel(0)->isOpen());
    t->setCardNum(0);
    t->setCardConnect({true, false});
    KMotionManager::ins()->activation();
    cam.followStage(stage.get(), 1, 2, 1000, 1000);
    // Cleared before the thread starts, so the object can be started again after a stop.
    m_stopPoll = false;
    m_poll = std::thread([this] {
        while (!m_stopPoll) {
            KMotionState::ins()->pass();
            QThread::msleep(5);
        }
    });
}

void PeerCard::stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_stopPoll = true;
    // Joined before the channel is taken away, so no pass() runs while the card table is being
    // dismantled. The thread is not joinable when start() failed before creating it.
    if (m_poll.joinable())
        m_poll.join();
    UserCardControlManager::ins()->setCardConnect({false, false});
    UserCardControlManager::ins()->setChannel(0, MccHandle());
    // The stage was built on the peer, so it goes first.
    stage.reset();
    peer.stop();
    unloadCardLinkLibrary();
    m_cardLink.reset();
}

std::vector<unsigned char> pixels(const QImage& image)
{
    std::vector<unsigned char> out;
    if (image.isNull())
        return out;
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    out.reserve(size_t(grey.width()) * size_t(grey.height()));
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        // Copies the visible width only: QImage aligns rows to 4 bytes, so a 6 pixel row occupies
        // 8.
        out.insert(out.end(), row, row + grey.width());
    }
    return out;
}

QImage imageOf(const std::vector<unsigned char>& bytes, int width, int height)
{
    QImage img(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), bytes.data() + size_t(y) * size_t(width), size_t(width));
    return img;
}

void VisionTest::recognizeOnAHeldClock()
{
    ov::Clock::ins().setDriven(QDateTime::currentDateTime());
    KVisionView::ins()->recognize();
    // Goes back to real time whatever mode was set before, so a test with a scaled clock has to
    // set it again.
    ov::Clock::ins().setReal();
}
