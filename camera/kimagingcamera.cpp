/*
 * Drives cameras of The Imaging Source through a layer library whose functions are looked up by
 * name, and delivers 8-bit grey frames. A pool task creates one grabber for each record slot,
 * while each adapter creates a grabber of its own that serves only to list devices. Opening a
 * camera matches the adapter's listing with the shared records, waits for the task, then picks a
 * video format, attaches a sink and starts live mode. Grabbing snaps into that sink and copies the
 * result out. The records' valid and live flags link the two: opening sets them, and a failed grab
 * clears them.
 */
#include "camera/kimagingcamera.h"

#include "base/ovclock.h"
#include "camera/iclayer.h"

#include <QDebug>
#include <QLibrary>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>

namespace {

// Either every pointer is set or all are null: ensureLayer resets the whole table when a single
// symbol is missing. Code that holds a grabber may therefore call any entry without testing it.
struct IcEntryPoints {
    OvIcInitLibraryFn initLibrary = nullptr;
    OvIcCreateGrabberFn createGrabber = nullptr;
    OvIcReleaseFn releaseGrabber = nullptr;
    OvIcCountFn deviceCount = nullptr;
    OvIcDeviceNameFn deviceName = nullptr;
    OvIcOpenByNameFn openDevByUniqueName = nullptr;
    OvIcGrabberFn isDevOpen = nullptr;
    OvIcGrabberFn isDevValid = nullptr;
    OvIcGrabberFn closeDev = nullptr;
    OvIcLastErrorFn getLastError = nullptr;
    OvIcCountFn videoFormatCount = nullptr;
    OvIcFormatTextFn videoFormatText = nullptr;
    OvIcSetFormatFn setVideoFormat = nullptr;
    OvIcCreateSinkFn createSink = nullptr;
    OvIcReleaseFn releaseSink = nullptr;
    OvIcSinkFlagFn setSnapMode = nullptr;
    OvIcSetSinkFn setSinkType = nullptr;
    OvIcSetFpsFn setFps = nullptr;
    OvIcStartLiveFn startLive = nullptr;
    OvIcGrabberFn isLive = nullptr;
    OvIcSnapFn snapImages = nullptr;
    OvIcLastBufferFn lastAcqBuffer = nullptr;
};

// One camera slot, kept from adapter to adapter. The grabber is created once by the start-up task,
// while the sink is replaced on each full open. Width and height describe the running stream only
// while live is true; the 640x480 defaults alone never count as a match.
struct Record {
    QByteArray friendlyName;
    QByteArray uniqueName;
    QByteArray formatText;
    bool mono = false;
    bool valid = false;
    int width = 640;
    int height = 480;
    bool live = false;
    void* grabber = nullptr;
    void* sink = nullptr;
};

// The records and the layer, built once by the start-up task; every later access comes under the
// vision view's camera lock, after the task has finished.
struct Records {
    std::mutex mutex;
    std::condition_variable ready;
    bool started = false;
    bool finished = false;
    bool loaded = false;
    IcEntryPoints ic;
    std::array<Record, KImagingCamera::kMaxCameras> records;
    QString libraryName = QStringLiteral("OvICImagingLayer");
    QLibrary library;
};

Records& shared()
{
    // A function-local static is initialised once even when the pool thread and an adapter arrive
    // here together.
    static Records r;
    return r;
}

// The limit for the start-up task runs on the process clock, which may differ from real time;
// waitForRecords converts each slice.
constexpr qint64 kGrabberWaitMs = 5000;
constexpr unsigned int kSnapTimeoutMs = 3000;
constexpr double kLiveFps = 10.0;

template <typename Fn>
bool resolve(QLibrary& library, Fn& fn, const char* name)
{
    // QLibrary::resolve gives null for a missing symbol, which ends the && chain in loadLayer.
    fn = reinterpret_cast<Fn>(library.resolve(name));
    return fn != nullptr;
}

bool loadLayer(Records& r)
{
    // The file name is set at each attempt because resetRecords may have changed it. The && chain
    // stops at the first failure and can leave the table half filled; ensureLayer then clears it.
    r.library.setFileName(r.libraryName);
    IcEntryPoints& ic = r.ic;
    QLibrary& l = r.library;
    return l.load() && resolve(l, ic.initLibrary, "OvIc_InitLibrary")
        && resolve(l, ic.createGrabber, "OvIc_CreateGrabber") && resolve(l, ic.releaseGrabber, "OvIc_ReleaseGrabber")
        && resolve(l, ic.deviceCount, "OvIc_DeviceCount") && resolve(l, ic.deviceName, "OvIc_DeviceName")
        && resolve(l, ic.openDevByUniqueName, "OvIc_OpenDevByUniqueName") && resolve(l, ic.isDevOpen, "OvIc_IsDevOpen")
        && resolve(l, ic.isDevValid, "OvIc_IsDevValid") && resolve(l, ic.closeDev, "OvIc_CloseDev")
        && resolve(l, ic.getLastError, "OvIc_GetLastError") && resolve(l, ic.videoFormatCount, "OvIc_VideoFormatCount")
        && resolve(l, ic.videoFormatText, "OvIc_VideoFormatText")
        && resolve(l, ic.setVideoFormat, "OvIc_SetVideoFormat")
        && resolve(l, ic.createSink, "OvIc_CreateFrameHandlerSink") && resolve(l, ic.releaseSink, "OvIc_ReleaseSink")
        && resolve(l, ic.setSnapMode, "OvIc_SetSnapMode") && resolve(l, ic.setSinkType, "OvIc_SetSinkType")
        && resolve(l, ic.setFps, "OvIc_SetFPS") && resolve(l, ic.startLive, "OvIc_StartLive")
        && resolve(l, ic.isLive, "OvIc_IsLive") && resolve(l, ic.snapImages, "OvIc_SnapImages")
        && resolve(l, ic.lastAcqBuffer, "OvIc_GetLastAcqMemBuffer");
}

// Loads the layer once; both the start-up task and the adapters need it.
bool ensureLayer(Records& r)
{
    // Held during the whole load, so a second caller waits and then finds the result instead of
    // loading in parallel. A failure leaves loaded false, and the next call tries again.
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.loaded) {
        r.loaded = loadLayer(r);
        if (!r.loaded)
            r.ic = IcEntryPoints();
    }
    return r.loaded;
}

void buildRecords()
{
    Records& r = shared();
    // Created into a local array without the mutex, which ensureLayer takes itself and which is
    // not recursive. Without the layer the entries stay null.
    std::array<void*, KImagingCamera::kMaxCameras> grabbers{};
    if (ensureLayer(r)) {
        for (void*& g : grabbers)
            g = r.ic.createGrabber();
    }
    std::lock_guard<std::mutex> lock(r.mutex);
    for (size_t i = 0; i < grabbers.size(); ++i)
        r.records[i].grabber = grabbers[i];
    // Set even when the layer is missing, so that waiters stop at once and see null grabbers
    // instead of sitting out the time limit. Set under the same lock as the grabbers, so whoever
    // sees finished also sees them.
    r.finished = true;
    r.ready.notify_all();
}

// Waits, bounded on the process clock, for the start-up task; false when it did not end in time.
bool waitForRecords()
{
    Records& r = shared();
    const ov::Deadline deadline(kGrabberWaitMs);
    std::unique_lock<std::mutex> lock(r.mutex);
    while (!r.finished) {
        if (deadline.expired())
            return false;
        // Sleeps at most 50 ms of process time before it looks at the deadline again; with 20 ms
        // remaining it sleeps 20. The loop tests finished again after each wake-up, so a spurious
        // one does no harm.
        r.ready.wait_for(
            lock, std::chrono::milliseconds(ov::Clock::ins().realMs(std::min<qint64>(deadline.remainingMs(), 50))));
    }
    return true;
}

bool hasError(void* grabber)
{
    // Only the return code matters; the short buffer just gives the layer somewhere to put its
    // text.
    char text[8] = {};
    return shared().ic.getLastError(grabber, text, int(sizeof text)) != 0;
}

void clearFlags(Record& rec) { rec.valid = rec.live = false; }

} // namespace

QByteArray KImagingCamera::narrowName(const unsigned short* wide, int length, int maxBytes)
{
    const QString name = QString::fromUtf16(wide, length);
    QByteArray out;
    for (int i = 0; i < name.size();) {
        // A surrogate pair is converted as one piece, since half a pair has no UTF-8 form of its
        // own.
        const int n = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QByteArray piece = name.mid(i, n).toUtf8();
        // Stops at the first character that does not fit whole. With maxBytes 4, "aé€" gives 1 + 2
        // bytes, and the 3-byte euro sign is left out rather than cut.
        if (out.size() + piece.size() > maxBytes)
            break;
        out += piece;
        i += n;
    }
    return out;
}

void KImagingCamera::startRecords()
{
    Records& r = shared();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        // Every adapter calls this; only the first call since the program start or the last reset
        // queues the task.
        if (r.started)
            return;
        r.started = true;
    }
    QThreadPool::globalInstance()->start([] { buildRecords(); });
}

void KImagingCamera::resetRecords(const QString& libraryName)
{
    Records& r = shared();
    bool started = false;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        started = r.started;
    }
    // Waits only if a task was queued, because otherwise finished would never turn true and the
    // whole time limit would pass. The mutex is free here, since waitForRecords locks it again.
    if (started)
        waitForRecords();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Devices are closed, then sinks and grabbers released, all before the library is unloaded,
    // because these calls run code inside it. Adapters that own a grabber must be gone before a
    // reset: their destructor calls through the table that is cleared below.
    if (r.loaded) {
        for (Record& rec : r.records) {
            if (rec.grabber && r.ic.isDevOpen(rec.grabber))
                r.ic.closeDev(rec.grabber);
            if (rec.sink)
                r.ic.releaseSink(rec.sink);
            if (rec.grabber)
                r.ic.releaseGrabber(rec.grabber);
        }
    }
    r.records = {};
    r.ic = IcEntryPoints();
    r.library.unload();
    r.libraryName = libraryName;
    r.started = r.finished = r.loaded = false;
}

KImagingCamera::KImagingCamera(int width, int height) : m_width(width), m_height(height)
{
    // Must precede openCamera, which waits for the task's finished flag; the constructor can thus
    // block until the time limit. The result of openCamera is not kept, so a failed open shows
    // only in the log and in grab returning false.
    startRecords();
    Records& r = shared();
    if (ensureLayer(r))
        m_grabber = r.ic.createGrabber();
    openCamera(0, width, height);
}

KImagingCamera::~KImagingCamera()
{
    m_names.clear();
    // Only the listing grabber belongs to the adapter. The record's grabber, sink and open device
    // stay for the next one.
    if (m_grabber)
        shared().ic.releaseGrabber(m_grabber);
}

bool KImagingCamera::listDevices()
{
    Records& r = shared();
    const IcEntryPoints& ic = r.ic;
    // The grabber is tested first: it is null when the layer did not load, and initLibrary is then
    // a null pointer.
    if (!m_grabber || !ic.initLibrary()) {
        qInfo().noquote() << QStringLiteral("初始化ImagingCamera驱动库失败！");
        m_enumerated = false;
        return false;
    }
    // Limits the count to the record slots, so a fifth camera is ignored and a negative count is
    // treated as none.
    m_cameraCount = std::clamp(ic.deviceCount(m_grabber), 0, kMaxCameras);
    m_currentIndex = 0;
    if (m_cameraCount == 0) {
        qInfo().noquote() << QStringLiteral("没有找到相机！");
        m_enumerated = false;
        return false;
    }
    m_names.clear();
    for (int i = 0; i < m_cameraCount; ++i) {
        Record& rec = r.records[size_t(i)];
        std::array<unsigned short, 1024> wide{};
        // One element is held back from the layer, so the zeroed array keeps a terminator. The
        // returned length is clamped to 0-1023 before use, as a negative size would make
        // QString::fromUtf16 search for a terminator instead.
        const int capacity = int(wide.size()) - 1;
        int n = std::clamp(ic.deviceName(m_grabber, i, 0, wide.data(), capacity), 0, capacity);
        rec.friendlyName = narrowName(wide.data(), n);
        n = std::clamp(ic.deviceName(m_grabber, i, 1, wide.data(), capacity), 0, capacity);
        rec.uniqueName = narrowName(wide.data(), n);
        m_names.append(QString::fromUtf8(rec.uniqueName));
        if (rec.uniqueName.isEmpty())
            rec.uniqueName = rec.friendlyName;
        // This flag selects the video format and sink type in openCamera and the bytes per pixel
        // in grab, so all three have to agree on it.
        rec.mono = rec.friendlyName.startsWith("DMK");
    }
    m_enumerated = true;
    return true;
}

bool KImagingCamera::openCamera(int i, int w, int h)
{
    if (i < 0 || i >= kMaxCameras)
        return false;
    Records& r = shared();
    Record& rec = r.records[size_t(i)];
    // The list is made once per adapter; after a failed listing the next call tries again.
    if (!m_enumerated) {
        clearFlags(rec);
        if (!listDevices())
            return false;
    }
    // Checked after the listing, which sets the count. With two cameras, index 2 is refused and
    // the log gives the range 0-1.
    if (i >= m_cameraCount) {
        qInfo().noquote()
            << QStringLiteral("[ICLIB_OPEN]相机索引[%1]超出范围[%2-%3]！").arg(i).arg(0).arg(m_cameraCount - 1);
        return false;
    }
    const IcEntryPoints& ic = r.ic;
    const QString name = QString::fromUtf8(rec.uniqueName);
    // The record's grabber comes from the start-up task, which may still be running.
    if (!waitForRecords() || !rec.grabber) {
        clearFlags(rec);
        qInfo().noquote() << QStringLiteral("打开相机[%1]失败！").arg(name);
        return false;
    }
    // A device that is open but no longer valid is closed here, so that the open below starts
    // afresh; a pending error is handled the same way.
    if (ic.isDevOpen(rec.grabber) && !ic.isDevValid(rec.grabber)) {
        ic.closeDev(rec.grabber);
        clearFlags(rec);
    }
    if (hasError(rec.grabber)) {
        clearFlags(rec);
        if (ic.isDevOpen(rec.grabber))
            ic.closeDev(rec.grabber);
    }
    if (!ic.isDevOpen(rec.grabber)) {
        rec.valid = ic.openDevByUniqueName(rec.grabber, rec.uniqueName.constData()) && ic.isDevValid(rec.grabber);
        if (!rec.valid) {
            rec.live = false;
            qInfo().noquote() << QStringLiteral("打开相机[%1]失败！").arg(name);
            return false;
        }
    } else {
        // Still open from an earlier adapter, whose listing cleared the flags: valid again.
        rec.valid = true;
    }
    // Same size and already live: format, sink and frame rate are left alone, and the stream keeps
    // running.
    if (w == rec.width && h == rec.height && rec.live) {
        m_currentIndex = i;
        return true;
    }
    const int formats = ic.videoFormatCount(rec.grabber);
    if (formats <= 0) {
        qInfo().noquote() << QStringLiteral("[ICLIB_OPEN]没有找到相机[%1]的视频参数！").arg(name);
        return false;
    }
    // For a mono camera at 640x480 this is "Y800 (640x480)". The first format text that contains
    // it wins and is handed back to the layer in full, with whatever else it holds.
    const QString pattern = (rec.mono ? QStringLiteral("Y800 (%1x%2)") : QStringLiteral("RGB24 (%1x%2)")).arg(w).arg(h);
    QByteArray format;
    for (int f = 0; f < formats && format.isEmpty(); ++f) {
        char text[256] = {};
        ic.videoFormatText(rec.grabber, f, text, int(sizeof text));
        if (QString::fromUtf8(text).contains(pattern))
            format = text;
    }
    if (format.isEmpty()) {
        qInfo().noquote() << QStringLiteral("[ICLIB_OPEN]相机[%1]没有视频格式[%2]！").arg(name, pattern);
        return false;
    }
    if (!ic.setVideoFormat(rec.grabber, format.constData())) {
        qInfo().noquote()
            << QStringLiteral("[ICLIB_OPEN]设置相机[%1]的视频格式为[%2]失败！").arg(name, QString::fromUtf8(format));
        return false;
    }
    rec.formatText = format.left(49);
    // The sink's pixel type has to match the size calculation in grab: one byte per pixel for
    // Y800, three for RGB24.
    void* sink = ic.createSink(rec.mono ? OvIcFrameY800 : OvIcFrameRgb24, 1);
    ic.setSnapMode(sink, 1);
    ic.setSinkType(rec.grabber, sink);
    // The old sink is released only after the grabber has been given the new one, so the grabber
    // is never left pointing at a released sink.
    if (rec.sink)
        ic.releaseSink(rec.sink);
    rec.sink = sink;
    ic.setFps(rec.grabber, kLiveFps);
    if (ic.startLive(rec.grabber, 0) && ic.isLive(rec.grabber)) {
        // The size is recorded only once the stream runs, so a failed start cannot pass for a live
        // stream of the new size.
        m_width = rec.width = w;
        m_height = rec.height = h;
        rec.live = true;
        m_currentIndex = i;
        return true;
    }
    rec.live = false;
    qInfo().noquote() << QStringLiteral("[ICLIB_OPEN]相机[%1]开启现场模式失败！").arg(name);
    return false;
}

bool KImagingCamera::grab(unsigned char* buffer, int index)
{
    if (index < 0 || index >= kMaxCameras)
        return false;
    Records& r = shared();
    Record& rec = r.records[size_t(index)];
    if (!rec.valid || !rec.live)
        return false;
    const IcEntryPoints& ic = r.ic;
    // A camera found lost or in error is not read again until a new adapter opens it.
    if (!ic.isDevValid(rec.grabber) || !ic.isLive(rec.grabber) || hasError(rec.grabber)) {
        clearFlags(rec);
        return false;
    }
    char error[256] = {};
    // Blocks the caller, and with it the camera lock, for up to three seconds. A failure clears
    // the flags, so later grabs return at once instead of waiting again.
    if (ic.snapImages(rec.sink, 1, kSnapTimeoutMs, error, int(sizeof error)) != 0) {
        qInfo().noquote() << QStringLiteral("取图出错：[%1]").arg(QString::fromUtf8(error));
        clearFlags(rec);
        return false;
    }
    int size = 0;
    const unsigned char* src = ic.lastAcqBuffer(rec.sink, &size);
    const int w = m_width;
    const int h = m_height;
    // Calculated in 64 bits so that large sizes cannot overflow. 640x480 needs 307200 bytes in
    // mono and 921600 in colour.
    const qint64 need = qint64(w) * h * (rec.mono ? 1 : 3);
    // A missing or short frame leaves the buffer untouched and the flags set, so the next grab
    // tries again.
    if (!src || size < need)
        return false;
    if (rec.mono) {
        // Rows are copied in reverse order: with 480 rows, source row 0 lands in row 479.
        for (int row = 0; row < h; ++row)
            std::copy_n(src + qint64(row) * w, w, buffer + qint64(h - 1 - row) * w);
    } else {
        const qint64 pixels = qint64(w) * h;
        // Takes one byte of each three as the grey value. With channel 0, pixel 10 is read from
        // src[32]; the channel must stay within 0-2 to remain inside the pixel.
        for (qint64 p = 0; p < pixels; ++p)
            buffer[p] = src[3 * p + 2 - m_channel];
    }
    return true;
}

void KImagingCamera::setExposure(double value) { qInfo() << "KImagingCamera::setExposure" << value; }

void KImagingCamera::setGain(double value) { qInfo() << "KImagingCamera::setGain" << value; }

void KImagingCamera::setGamma(double value) { qInfo() << "KImagingCamera::setGamma" << value; }

void KImagingCamera::setBrightness(int value) { qInfo() << "KImagingCamera::setBrightness" << value; }

void KImagingCamera::setContrast(int value) { qInfo() << "KImagingCamera::setContrast" << value; }
