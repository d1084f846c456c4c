/*
 * Runs the cameras through a library loaded at run time: the constructor finds them, drops those
 * named in exCam.txt, sorts the rest by name and starts them. Camera indexes are positions in
 * g_cameras, whose handles last until the destructor; open() and close() start and stop cameras on
 * those same handles. Without a library g_cameras stays empty, so the loops and index checks keep
 * the null entry points from being called. Of the library's results only that of a grab is looked
 * at, and a failed grab reopens its camera.
 */
#include "camera/kadapterhik.h"

#include "base/ovpaths.h"
#include "camera/mvsdk.h"

#include <QDebug>
#include <QFile>
#include <QLibrary>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The entry points, resolved anew by every adapter; empty while no library is loaded.
struct MvEntryPoints {
    MvEnumDevicesFn enumDevices = nullptr;
    MvCreateHandleFn createHandle = nullptr;
    MvHandleFn destroyHandle = nullptr;
    MvSetUIntFn setWidth = nullptr;
    MvSetUIntFn setHeight = nullptr;
    MvSetUIntFn setTriggerMode = nullptr;
    MvSetIntFn setGrabStrategy = nullptr;
    MvOpenDeviceFn openDevice = nullptr;
    MvHandleFn startGrabbing = nullptr;
    MvHandleFn stopGrabbing = nullptr;
    MvHandleFn closeDevice = nullptr;
    MvGetOneFrameFn getOneFrame = nullptr;
    MvSetFloatFn setExposureTime = nullptr;

    // loadLibrary() relies on this test, so a new entry point must be added here as well as
    // resolved there.
    bool complete() const
    {
        return enumDevices && createHandle && destroyHandle && setWidth && setHeight && setTriggerMode
            && setGrabStrategy && openDevice && startGrabbing && stopGrabbing && closeDevice && getOneFrame
            && setExposureTime;
    }
};

// Process-wide, as the library's handles are: one adapter exists at a time, and every call
// comes under the vision view's camera lock.
MvEntryPoints g_mv;
std::vector<std::pair<QString, void*>> g_cameras; // in name order
// Limits the log to one line per run of failures. It is shared by the cameras, so a good grab from
// one lets the next failure of another be logged.
bool g_lastGrabOk = true;
// Without prefix or suffix, which QLibrary adds for the platform; read when the next adapter is
// constructed.
QString g_libraryName = QStringLiteral("MVCameraControl");

constexpr unsigned int kLayerMask = MvGigeDevice | MvUsb3Device;
constexpr unsigned int kExclusiveAccess = 1;
constexpr int kNewestImagesOnly = 1;
// A grab can block its caller, and whoever waits for the camera lock, for this long.
constexpr unsigned int kGrabTimeoutMs = 3000;

// The length is bounded by the array, so a name that fills it without a NUL is not read past its
// end.
QString text(const char* chars, size_t size) { return QString::fromUtf8(chars, int(qstrnlen(chars, uint(size)))); }

// Model "M1" with serial "007" gives "M1(007)", or "M1(left)" once the user has named it "left". A
// device of another transport layer gets an empty name, which the constructor skips.
QString cameraName(const MvDeviceInfo& info)
{
    const MvCameraIdentity* id = nullptr;
    if (info.transportLayer == MvGigeDevice)
        id = &info.gige;
    else if (info.transportLayer == MvUsb3Device)
        id = &info.usb3;
    if (!id)
        return QString();
    const QString model = text(id->modelName, sizeof id->modelName);
    const QString user = text(id->userDefinedName, sizeof id->userDefinedName);
    const QString serial = text(id->serialNumber, sizeof id->serialNumber);
    // Both values go in by one arg() call, so a "%2" inside a model name is not taken for a
    // placeholder.
    return QStringLiteral("%1(%2)").arg(model, user.isEmpty() ? serial : user);
}

// "A(1);B(2)" skips both cameras. Names must match whole and untrimmed, so a space or line break
// next to a semicolon becomes part of the name. Without the file nothing is skipped.
QStringList skipList()
{
    QFile f(ov::dataFile(QStringLiteral("exCam.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(f.readAll()).split(QLatin1Char(';'));
}

void startCamera(void* handle)
{
    g_mv.setTriggerMode(handle, 0);
    g_mv.setGrabStrategy(handle, kNewestImagesOnly);
    g_mv.openDevice(handle, kExclusiveAccess, 0);
    g_mv.startGrabbing(handle);
}

bool loadLibrary()
{
    g_mv = MvEntryPoints();
    // Kept for the process: handles of the library outlive any one adapter's table.
    static QLibrary library;
    library.setFileName(g_libraryName);
    if (!library.load()) {
        qInfo().noquote() << QStringLiteral("加载MVCameraControl.dll失败");
        return false;
    }
    // Filled aside and published only when complete, so g_mv is either whole or all null; the
    // destructor tests a single entry on that basis.
    MvEntryPoints mv;
    mv.enumDevices = reinterpret_cast<MvEnumDevicesFn>(library.resolve("MV_CC_EnumDevices"));
    mv.createHandle = reinterpret_cast<MvCreateHandleFn>(library.resolve("MV_CC_CreateHandleWithoutLog"));
    mv.destroyHandle = reinterpret_cast<MvHandleFn>(library.resolve("MV_CC_DestroyHandle"));
    mv.setWidth = reinterpret_cast<MvSetUIntFn>(library.resolve("MV_CC_SetWidth"));
    mv.setHeight = reinterpret_cast<MvSetUIntFn>(library.resolve("MV_CC_SetHeight"));
    mv.setTriggerMode = reinterpret_cast<MvSetUIntFn>(library.resolve("MV_CC_SetTriggerMode"));
    mv.setGrabStrategy = reinterpret_cast<MvSetIntFn>(library.resolve("MV_CC_SetGrabStrategy"));
    mv.openDevice = reinterpret_cast<MvOpenDeviceFn>(library.resolve("MV_CC_OpenDevice"));
    mv.startGrabbing = reinterpret_cast<MvHandleFn>(library.resolve("MV_CC_StartGrabbing"));
    mv.stopGrabbing = reinterpret_cast<MvHandleFn>(library.resolve("MV_CC_StopGrabbing"));
    mv.closeDevice = reinterpret_cast<MvHandleFn>(library.resolve("MV_CC_CloseDevice"));
    mv.getOneFrame = reinterpret_cast<MvGetOneFrameFn>(library.resolve("MV_CC_GetOneFrameTimeout"));
    mv.setExposureTime = reinterpret_cast<MvSetFloatFn>(library.resolve("MV_CC_SetExposureTime"));
    // A library without one of them is no MVS library: calling through a null entry would crash.
    if (!mv.complete()) {
        qInfo().noquote() << QStringLiteral("加载MVCameraControl.dll失败");
        return false;
    }
    g_mv = mv;
    return true;
}

} // namespace

void KAdapterHik::setLibraryName(const QString& name) { g_libraryName = name; }

KAdapterHik::KAdapterHik(int width, int height, bool useCameras)
{
    g_cameras.clear();
    if (!useCameras) {
        g_mv = MvEntryPoints();
        return;
    }
    if (!loadLibrary())
        return;

    MvDeviceInfoList list;
    // A call that fills in nothing then leaves a count of 0 and no cameras.
    std::memset(&list, 0, sizeof list);
    g_mv.enumDevices(kLayerMask, &list);
    const QStringList skipped = skipList();
    // One byte per pixel: 1280x1024 gives 1310720. grab() passes this as the buffer's size, so
    // callers must provide at least as much.
    m_frameSize = width * height;
    // The reported count is held to the size of the entries array.
    const unsigned int count = std::min<unsigned int>(list.count, MvMaxDevices);
    for (unsigned int i = 0; i < count; ++i) {
        if (!list.entries[i])
            continue;
        const QString name = cameraName(*list.entries[i]);
        if (name.isEmpty() || skipped.contains(name))
            continue;
        void* handle = nullptr;
        g_mv.createHandle(&handle, list.entries[i]);
        g_cameras.emplace_back(name, handle);
    }
    // Indexes thus follow the names, not the order of discovery, and equal names keep the order
    // they were found in. The comparison is by character, so "Cam(10)" comes before "Cam(2)".
    std::stable_sort(g_cameras.begin(), g_cameras.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    m_names.clear();
    for (const auto& [name, handle] : g_cameras) {
        m_names.append(name);
        // The size is set before the camera is opened.
        g_mv.setWidth(handle, unsigned(width));
        g_mv.setHeight(handle, unsigned(height));
        startCamera(handle);
    }
}

KAdapterHik::~KAdapterHik()
{
    if (g_mv.destroyHandle) {
        for (const auto& camera : g_cameras)
            g_mv.destroyHandle(camera.second);
    }
    g_cameras.clear();
}

// Rebuilds the name list from what is opened here. After open(2, false) it holds one name, while
// grab() still takes index 2; an index out of range leaves the list empty and opens nothing.
void KAdapterHik::open(int index, bool all)
{
    m_names.clear();
    if (all) {
        for (const auto& [name, handle] : g_cameras) {
            m_names.append(name);
            startCamera(handle);
        }
        return;
    }
    if (index < 0 || index >= int(g_cameras.size()))
        return;
    m_names.append(g_cameras[size_t(index)].first);
    startCamera(g_cameras[size_t(index)].second);
}

void KAdapterHik::close(int index, bool all)
{
    if (all) {
        m_names.clear();
        for (const auto& camera : g_cameras) {
            g_mv.stopGrabbing(camera.second);
            g_mv.closeDevice(camera.second);
        }
        return;
    }
    if (index >= 0 && index < m_names.size())
        m_names.removeAt(index);
    // Checked apart from the name list, which can be shorter than g_cameras. The handle is kept,
    // so open() can start the camera again.
    if (index < 0 || index >= int(g_cameras.size()))
        return;
    g_mv.stopGrabbing(g_cameras[size_t(index)].second);
    g_mv.closeDevice(g_cameras[size_t(index)].second);
}

bool KAdapterHik::grab(unsigned char* buffer, int index)
{
    if (index < 0 || index >= int(g_cameras.size()))
        return false;
    void* handle = g_cameras[size_t(index)].second;
    MvFrameInfo info;
    std::memset(&info, 0, sizeof info);
    const int result = g_mv.getOneFrame(handle, buffer, unsigned(m_frameSize), &info, kGrabTimeoutMs);
    if (result == 0) {
        g_lastGrabOk = true;
        return true;
    }
    if (g_lastGrabOk) {
        // The camera number is counted from 1. The cast shows a negative code as 32 bits, and
        // toUpper() also covers the prefix: -1 reads 0XFFFFFFFF.
        qInfo().noquote() << QString::number(index + 1) + QStringLiteral("号相机取图失败！错误代码:")
                + QStringLiteral("0x%1").arg(unsigned(result), 0, 16).toUpper();
        g_lastGrabOk = false;
    }
    // Reopens the camera for the next call; this one still returns false, without a second try.
    g_mv.closeDevice(handle);
    g_mv.openDevice(handle, kExclusiveAccess, 0);
    g_mv.startGrabbing(handle);
    return false;
}

void KAdapterHik::setExposure(double value)
{
    // The exposure in microseconds: 0 gives 50, 0.5 gives 50050 and 1 gives 100050, so a value of
    // 0 still asks for a short exposure. The value is not clamped.
    const float us = float(value * 100000.0 + 50.0);
    for (const auto& camera : g_cameras)
        g_mv.setExposureTime(camera.second, us);
}

// This setter and the three after it only log the value; nothing is sent to the cameras.
void KAdapterHik::setGain(double value) { qInfo() << "KAdapterHik::setGain" << value; }

void KAdapterHik::setGamma(double value) { qInfo() << "KAdapterHik::setGamma" << value; }

void KAdapterHik::setBrightness(int value) { qInfo() << "KAdapterHik::setBrightness" << value; }

void KAdapterHik::setContrast(int value) { qInfo() << "Not Support Set Contrast!" << value; }
