/*
 * Runs the camera for the process-wide view. startVision loads the settings, makes the adapter and
 * starts visionLoop on the global pool; a pass grabs in mode 0 of refreshIndex, and grabs and
 * recognises in mode 1. A grab takes the opened test picture or the adapter's buffer, passes it
 * through processFrame and stores it for its camera, where cameraImage and saveImage read it. Code
 * that replaces or adjusts the adapter takes m_cameraMutex and so waits for a camera grab in
 * progress. stopAndSaveSetup ends the loop before it releases the camera and saves.
 */
#include "vision/kvisionview.h"

#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovfiles.h"
#include "base/ovpaths.h"
#include "camera/cdahenggalaxy.h"
#include "camera/kadapterhik.h"
#include "camera/kimagingcamera.h"
#include "settings/jsonsection.h"
#include "vision/buildmodel.h"
#include "vision/kadapterhs.h"
#include "vision/kcontourview.h"
#include "vision/kcreatemodel.h"
#include "vision/kvisionframes_p.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <QtConcurrent>

#include <chrono>
#include <opencv2/imgproc.hpp>

namespace {

const QString kSetupFile = QStringLiteral("OVVision.json");

// The loop's last pass may wait for a frame (3 s) and reopen the camera.
constexpr qint64 kLoopEndMs = 6000;

// Frame sizes from the settings file are outside input.
bool validFrameSize(int width, int height)
{
    // The product is taken in 64 bits, since 65535 x 65535 overflows an int. 20000 x 20000 passes
    // the side limits but has 400 million pixels, above the 268435456 allowed.
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && qint64(width) * height <= (1 << 28);
}

} // namespace

KVisionView* KVisionView::ins()
{
    static KVisionView instance;
    return &instance;
}

KVisionView::KVisionView(QQuickItem* parent)
    : QQuickPaintedItem(parent), m_frames(std::make_unique<Frames>()), m_kinds(std::make_unique<Kinds>())
{
    m_modelPath = ov::appDir() + QStringLiteral("/LocatorModel_MARKRECOG.hdb");
    connect(this, &KVisionView::cameraIndexChanged, this, &KVisionView::updateVisionView);
    // A result of the former kind must not be taken for one of the new kind.
    connect(this, &KVisionView::typeIndexChanged, this, &KVisionView::clearLastResult);
}

KVisionView::~KVisionView()
{
    // A loop still running at exit holds this object.
    m_stopRequested = true;
    std::unique_lock<std::mutex> l(m_loopMutex);
    m_loopEnded.wait_for(l, std::chrono::milliseconds(kLoopEndMs), [this] { return !m_loopRunning; });
}

void KVisionView::setExposureSetting(double value)
{
    // Written as comparisons so that NaN ends up as 0: value > 0.0 is false for it.
    const double v = value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
    if (m_exposure.exchange(v) == v)
        return;
    ov::notifyOn(this, [this] { emit exposureChanged(); });
}

QString KVisionView::modelPath() const
{
    QMutexLocker l(&m_modelPathMutex);
    return m_modelPath;
}

void KVisionView::loadSetup()
{
    const QString path = ov::dataFile(kSetupFile);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        qInfo() << "load OVVision.json error";
        return;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        // The next save replaces the file: keep what the user had.
        const QString bad = ov::keepAsBad(path);
        if (!bad.isEmpty())
            qWarning().noquote() << tr("视觉参数文件已损坏，原文件已保存为 ") + bad;
        else
            qWarning().noquote() << tr("视觉参数文件已损坏，无法保存副本 ") + path + QStringLiteral(".bad");
        return;
    }
    const QJsonObject o = doc.object();
    ov::readSection(this, o, &QQuickPaintedItem::staticMetaObject);
    const auto exposure = o.constFind(QLatin1String("exposure"));
    if (exposure != o.constEnd() && (exposure->toDouble() < 0.0 || exposure->toDouble() > 1.0))
        qInfo() << "OVVision.json: exposure" << exposure->toDouble() << "clamped to" << this->exposure();
}

bool KVisionView::saveSetup()
{
    const QJsonObject o = ov::writeSection(this, &QQuickPaintedItem::staticMetaObject);
    QString error;
    if (ov::saveWhole(ov::dataFile(kSetupFile), QJsonDocument(o).toJson(QJsonDocument::Indented), &error))
        return true;
    qWarning().noquote() << tr("视觉参数保存失败: ") + error;
    return false;
}

void KVisionView::startVision()
{
    // The camera type and frame size used below come from these settings, so they load first.
    loadSetup();
    KAdapterHS::ins()->applyVisionParameters();
    KContourView::ins()->initDatabase();
    QStringList names;
    {
        QMutexLocker l(&m_cameraMutex);
        // The old adapter goes before the new one is built; the assignment in connectCamera alone
        // would build the new one while the old still exists.
        m_adapter.reset();
        names = connectCamera(cameraTypeIndex());
    }
    // Outside the lock: a slot on the change signal may call back into a method that takes
    // m_cameraMutex, which is not recursive.
    publishCameraNames(names);
    {
        QMutexLocker l(&m_imageMutex);
        const int w = imgWidth();
        const int h = imgHeight();
        m_frames->recognitionFrame = validFrameSize(w, h) ? cv::Mat::zeros(h, w, CV_8UC1) : cv::Mat();
    }
    {
        std::lock_guard<std::mutex> l(m_loopMutex);
        if (m_loopRunning)
            return;
        // Set before the task is queued, so a stop that comes before the pool has started it still
        // waits for its end.
        m_loopRunning = true;
        m_stopRequested = false;
    }
    QtConcurrent::run(QThreadPool::globalInstance(), [this] { visionLoop(); });
}

void KVisionView::stopAndSaveSetup()
{
    // A window holds widgets: it goes before the application object.
    delete m_modelWindow;
    m_stopRequested = true;
    bool ended = true;
    {
        std::unique_lock<std::mutex> l(m_loopMutex);
        const std::chrono::milliseconds limit(ov::Clock::ins().realMs(kLoopEndMs));
        ended = m_loopEnded.wait_for(l, limit, [this] { return !m_loopRunning; });
    }
    // A loop that is late may still be inside a grab with the camera lock, where deleteAdapter
    // would block; it releases the adapter itself when it ends. The settings are saved in both
    // cases.
    if (ended)
        deleteAdapter();
    else
        qWarning().noquote() << tr("视觉循环未能按时结束");
    saveSetup();
}

// The caller must have reset m_adapter: an unknown type makes none and would leave the old one in
// use.
QStringList KVisionView::connectCamera(int type)
{
    const int w = imgWidth();
    const int h = imgHeight();
    switch (type) {
    case 0: m_adapter = std::make_unique<KAdapterHik>(w, h, !noUseCamera()); break;
    case 1: m_adapter = std::make_unique<KImagingCamera>(w, h); break;
    case 2: m_adapter = std::make_unique<CDahengGalaxy>(w, h); break;
    default: qWarning().noquote() << tr("未知的相机类型: ") + QString::number(type); break;
    }
    // Kept apart from imgWidth and imgHeight, which may change while this adapter lives: grab must
    // size its buffer as the adapter was built.
    m_adapterWidth = w;
    m_adapterHeight = h;
    return m_adapter ? m_adapter->cameraNames() : QStringList();
}

void KVisionView::publishCameraNames(const QStringList& names) { setCameraName(names); }

void KVisionView::deleteAdapter()
{
    QMutexLocker l(&m_cameraMutex);
    m_adapter.reset();
}

void KVisionView::visionLoop()
{
    while (!m_stopRequested.load()) {
        // The pause lies outside the pass lock, so a measuring caller can get its turn; without it
        // the loop could take the lock again at once.
        ov::sleepMs(20);
        const int mode = refreshIndex();
        const int index = cameraIndex();
        std::lock_guard<std::mutex> pass(m_passMutex);
        if (mode == 0) {
            grab(index);
        } else if (mode == 1) {
            const qint64 t0 = ov::steadyMs();
            grab(index);
            const qint64 t1 = ov::steadyMs();
            m_grabTimeMs = double(t1 - t0);
            recognize();
            m_recognizeTimeMs = double(ov::steadyMs() - t1);
        }
    }
    // Done before m_loopRunning goes false: whoever waits for the end then finds the loop's
    // adapter released.
    deleteAdapter();
    {
        std::lock_guard<std::mutex> l(m_loopMutex);
        m_loopRunning = false;
    }
    m_loopEnded.notify_all();
}

bool KVisionView::loopRunning() const
{
    std::lock_guard<std::mutex> l(m_loopMutex);
    return m_loopRunning;
}

void KVisionView::grab(int index)
{
    if (index < 0 || index >= Frames::kCameras)
        return;
    cv::Mat source;
    {
        QMutexLocker l(&m_imageMutex);
        // Shares the pixels without a copy. That holds because openTestFile puts a new Mat in
        // place and does not write into the old one.
        source = m_frames->testFrame;
    }
    if (source.empty()) {
        QMutexLocker l(&m_cameraMutex);
        // Without an adapter the last frame stays; a failed grab or an index beyond the connected
        // cameras stores an empty one, so cameraImage turns null.
        if (!m_adapter)
            return;
        // The adapter's buffer size is the frame size it was built with.
        if (index < m_adapter->cameraNames().size() && validFrameSize(m_adapterWidth, m_adapterHeight)) {
            cv::Mat buffer(m_adapterHeight, m_adapterWidth, CV_8UC1);
            // A failed grab may leave a torn buffer: it is no frame.
            if (m_adapter->grab(buffer.data, index))
                source = buffer;
        }
    }
    ov::GrabbedFrame grabbed;
    if (!source.empty()) {
        const bool mirrors[4][2] = {
            {mirrorX(), mirrorY()}, {mirrorX2(), mirrorY2()}, {mirrorX3(), mirrorY3()}, {mirrorX4(), mirrorY4()}};
        const double angles[4] = {angle(), angle2(), angle3(), angle4()};
        grabbed = ov::processFrame(source, mirrors[index][0], mirrors[index][1], angles[index], gamma());
    }
    QMutexLocker l(&m_imageMutex);
    m_frames->cameras[size_t(index)] = grabbed;
}

QImage KVisionView::cameraImage(int index) const
{
    if (index < 0 || index >= Frames::kCameras)
        return QImage();
    QMutexLocker l(&m_imageMutex);
    return m_frames->cameras[size_t(index)].image;
}

KVisionView::Result KVisionView::result() const
{
    QMutexLocker l(&m_resultMutex);
    return m_result;
}

void KVisionView::setExposure(double value)
{
    QMutexLocker l(&m_cameraMutex);
    if (m_adapter)
        m_adapter->setExposure(value);
}

// Only the Daheng make takes gain, gamma, contrast and brightness.
void KVisionView::setGain(double value)
{
    QMutexLocker l(&m_cameraMutex);
    if (m_adapter && cameraTypeIndex() == 2)
        m_adapter->setGain(value);
}

void KVisionView::setGamma(double value)
{
    QMutexLocker l(&m_cameraMutex);
    if (m_adapter && cameraTypeIndex() == 2)
        m_adapter->setGamma(value);
}

void KVisionView::setContrast(int value)
{
    QMutexLocker l(&m_cameraMutex);
    if (m_adapter && cameraTypeIndex() == 2)
        m_adapter->setContrast(value);
}

void KVisionView::setBrightness(int value)
{
    QMutexLocker l(&m_cameraMutex);
    if (m_adapter && cameraTypeIndex() == 2)
        m_adapter->setBrightness(value);
}

// This is how a changed camera type or frame size reaches the adapter while the loop runs. The
// lock is held from reset to rebuild, so the loop does not see the gap.
void KVisionView::reconnect()
{
    QStringList names;
    {
        QMutexLocker l(&m_cameraMutex);
        m_adapter.reset();
        names = connectCamera(cameraTypeIndex());
    }
    publishCameraNames(names);
}

void KVisionView::connectByIndex(int ci, bool isAll, bool isOn)
{
    // reconnect may replace the adapter at any time.
    QMutexLocker l(&m_cameraMutex);
    if (!m_adapter)
        return;
    if (isOn)
        m_adapter->open(ci, isAll);
    else
        m_adapter->close(ci, isAll);
}

void KVisionView::getEixtCamera() { setExitCamera(!cameraName().isEmpty()); }

// A radius of 0 is what getResult takes as no circle, so this also ends a picked circle's say in
// measurements.
void KVisionView::clearThreePointCircle()
{
    m_pickedPoints.fill(QPointF());
    setListenState(1);
    setGenCirRadius(0.0);
    setAdjustRadius(0.0);
    setCirCenter(QPointF());
}

void KVisionView::openTestFile()
{
    const QString file = KPromptService::ins()->getOpenFileName(
        tr("打开文件"), QString(), QStringLiteral("All files (*.jpg *.png *.bmp *.webp);;"));
    if (genCirRadius() > 0)
        clearThreePointCircle();
    // Leaving the dialog without a file is the way back to the live camera: grab prefers a test
    // frame as long as there is one.
    if (file.isEmpty()) {
        QMutexLocker l(&m_imageMutex);
        m_frames->testFrame.release();
        return;
    }
    QImage picture;
    const int w = imgWidth();
    const int h = imgHeight();
    if (!picture.load(file) || !validFrameSize(w, h)) {
        KPromptService::ins()->box(KPrompt::Warning, QString(), tr("图片打开失败"));
        return;
    }
    // The fixed format lets the Mat below wrap the picture's memory without a copy; picture has to
    // outlive it, and the row stride comes from bytesPerLine.
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    // ARGB32 lies in memory as B, G, R, A.
    const cv::Mat argb(picture.height(), picture.width(), CV_8UC4, picture.bits(), size_t(picture.bytesPerLine()));
    cv::Mat grey;
    cv::cvtColor(argb, grey, cv::COLOR_BGRA2GRAY);
    cv::Mat sized;
    // Stretched to the frame size without regard to proportions: 1920 x 1080 into 1280 x 960
    // scales x by 0.67 and y by 0.89.
    cv::resize(grey, sized, cv::Size(w, h), 0, 0, cv::INTER_LINEAR);
    QMutexLocker l(&m_imageMutex);
    m_frames->testFrame = sized;
}

void KVisionView::saveImage()
{
    const QString file = KPromptService::ins()->getSaveFileName(
        tr("保存图片"), QString(), QStringLiteral("All files (*.bmp *.jpg *.png *.webp);;"));
    if (file.isEmpty())
        return;
    QMutexLocker l(&m_imageMutex);
    // An index out of range is brought to the nearest camera. The reference points into m_frames,
    // so the lock stays held while the file is written.
    const QImage& image = m_frames->cameras[size_t(qBound(0, cameraIndex(), Frames::kCameras - 1))].image;
    if (image.isNull() || !image.save(file))
        qWarning().noquote() << tr("图片保存失败: ") + file;
}

void KVisionView::applyHsParas() { KAdapterHS::ins()->setLocatorParameters(); }

// The model windows come with the model builder.
void KVisionView::createModel()
{
    // The window of the last request goes (after its own click has been handled).
    if (m_modelWindow)
        m_modelWindow->deleteLater();
    const QImage picture = cameraImage(cameraIndex());
    if (byHexsight())
        m_modelWindow = new BuildModel(picture);
    else
        m_modelWindow = new KCreateModel(picture);
    // A closed window stays alive, hidden, until the next createModel or stopAndSaveSetup deletes
    // it.
    m_modelWindow->setAttribute(Qt::WA_DeleteOnClose, false);
    m_modelWindow->show();
}

QWidget* KVisionView::modelWindow() const { return m_modelWindow; }

void KVisionView::clearLastResult()
{
    QMutexLocker l(&m_resultMutex);
    m_result.angle = 0.0;
    // Size 0 marks the result as empty; scale, line and refPoints keep their old values.
    m_result.size = 0;
    m_result.point = QPoint(0, 0);
}
