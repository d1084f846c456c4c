/*
 * Finds up to four cameras through the Galaxy layer loaded at run time, opens them in the
 * constructor and keeps the newest frame of each ready for grab(). Frames travel on the SDK's
 * thread from onCaptured through the camera's handler to storeFrame, which fills a back buffer and
 * swaps it with the front one that grab copies. check() turns a failed status into a GxError, and
 * a camera that raises one while it is opened or set up is released while the others go on. Frame
 * delivery has to end before a camera's handles go, which fixes the order of steps in
 * releaseCamera.
 */
#include "camera/cdahenggalaxy.h"

#include "camera/gxlayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibrary>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

struct GxEntryPoints {
    OvGxVoidFn initLib = nullptr;
    OvGxVoidFn uninitLib = nullptr;
    OvGxUpdateDeviceListFn updateDeviceList = nullptr;
    OvGxOpenDeviceFn openDevice = nullptr;
    OvGxHandleFn closeDevice = nullptr;
    OvGxGetUIntFn streamCount = nullptr;
    OvGxOpenStreamFn openStream = nullptr;
    OvGxHandleFn closeStream = nullptr;
    OvGxCreateConfigFn createConfig = nullptr;
    OvGxHandleFn destroyConfig = nullptr;
    OvGxSetEnumFn setEnum = nullptr;
    OvGxSetInt64FeatureFn setInt = nullptr;
    OvGxSetFloatFeatureFn setFloat = nullptr;
    OvGxCommandFn command = nullptr;
    OvGxIsImplementedFn isImplemented = nullptr;
    OvGxGetInt64Fn optimalPacketSize = nullptr;
    OvGxRegisterFn registerCapture = nullptr;
    OvGxHandleFn unregisterCapture = nullptr;
    OvGxHandleFn startGrab = nullptr;
    OvGxHandleFn stopGrab = nullptr;
    OvGxConfigIntFn setValidBit = nullptr;
    OvGxConfigFloatFn setGamma = nullptr;
    OvGxConfigIntFn setContrast = nullptr;
    OvGxConfigIntFn setLightness = nullptr;
    OvGxImageProcessFn imageProcess = nullptr;
    OvGxLastErrorFn lastError = nullptr;
};

GxEntryPoints g_gx;
QString g_libraryName = QStringLiteral("OvGalaxyLayer");

// What the SDK's class interface raises; our layer reports it by status.
struct GxError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Has to run on the thread of the call that gave `status`, directly after it, because the layer
// keeps its error text per thread. It throws, so callers wrap it in a try that catches GxError.
void check(int status)
{
    if (status == 0)
        return;
    char text[512] = {};
    if (g_gx.lastError)
        g_gx.lastError(text, int(sizeof text));
    throw GxError(text[0] ? text : "SDK error");
}

template <typename Fn>
bool resolve(QLibrary& library, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(library.resolve(name));
    return fn != nullptr;
}

// Resolves into a local table and publishes it only when the whole chain succeeded, so one missing
// name leaves g_gx with null pointers instead of a half-filled table. The constructor makes no SDK
// call after a false.
bool loadLibrary()
{
    g_gx = GxEntryPoints();
    // Kept for the process: the SDK's threads may still be winding down when an adapter goes.
    static QLibrary library;
    library.setFileName(g_libraryName);
    GxEntryPoints gx;
    const bool ok = library.load() && resolve(library, gx.initLib, "OvGx_InitLib")
        && resolve(library, gx.uninitLib, "OvGx_UninitLib")
        && resolve(library, gx.updateDeviceList, "OvGx_UpdateDeviceList")
        && resolve(library, gx.openDevice, "OvGx_OpenDeviceBySN")
        && resolve(library, gx.closeDevice, "OvGx_CloseDevice")
        && resolve(library, gx.streamCount, "OvGx_GetStreamCount") && resolve(library, gx.openStream, "OvGx_OpenStream")
        && resolve(library, gx.closeStream, "OvGx_CloseStream")
        && resolve(library, gx.createConfig, "OvGx_CreateImageProcessConfig")
        && resolve(library, gx.destroyConfig, "OvGx_DestroyImageProcessConfig")
        && resolve(library, gx.setEnum, "OvGx_SetEnumFeature") && resolve(library, gx.setInt, "OvGx_SetIntFeature")
        && resolve(library, gx.setFloat, "OvGx_SetFloatFeature") && resolve(library, gx.command, "OvGx_ExecuteCommand")
        && resolve(library, gx.isImplemented, "OvGx_IsImplemented")
        && resolve(library, gx.optimalPacketSize, "OvGx_GetOptimalPacketSize")
        && resolve(library, gx.registerCapture, "OvGx_RegisterCaptureCallback")
        && resolve(library, gx.unregisterCapture, "OvGx_UnregisterCaptureCallback")
        && resolve(library, gx.startGrab, "OvGx_StartGrab") && resolve(library, gx.stopGrab, "OvGx_StopGrab")
        && resolve(library, gx.setValidBit, "OvGx_SetValidBit") && resolve(library, gx.setGamma, "OvGx_SetGamma")
        && resolve(library, gx.setContrast, "OvGx_SetContrast")
        && resolve(library, gx.setLightness, "OvGx_SetLightness")
        && resolve(library, gx.imageProcess, "OvGx_ImageProcess")
        && resolve(library, gx.lastError, "OvGx_GetLastError");
    if (!ok) {
        qWarning().noquote() << QCoreApplication::translate("CDahengGalaxy", "加载大恒相机库失败");
        return false;
    }
    g_gx = gx;
    return true;
}

// A plain function, as the C interface needs. `user` is the handler that openCamera registered, so
// the handler has to outlive the registration.
void onCaptured(void* user, void* frame) { static_cast<CSampleCaptureEventHandler*>(user)->doOnImageCaptured(frame); }

// Reads at most `size` characters, so a field filled to its last byte without a terminating zero
// is still read within its bounds.
QString text(const char* chars, size_t size) { return QString::fromLocal8Bit(chars, int(qstrnlen(chars, uint(size)))); }

} // namespace

void CSampleCaptureEventHandler::doOnImageCaptured(void* frame) { m_adapter->storeFrame(m_index, frame); }

void CDahengGalaxy::setLibraryName(const QString& name) { g_libraryName = name; }

// The handlers come first because openCamera passes their addresses to the capture thread. If the
// library does not load or initialise, m_cameraCount stays 0: grab returns false and the setters
// loop over nothing.
CDahengGalaxy::CDahengGalaxy(int width, int height) : m_width(width), m_height(height)
{
    for (int i = 0; i < kMaxCameras; ++i)
        m_handlers[size_t(i)] = std::make_unique<CSampleCaptureEventHandler>(this, i);
    if (!loadLibrary())
        return;
    std::vector<OvGxDeviceInfo> list(kMaxCameras);
    try {
        check(g_gx.initLib());
        // Set before the device list is asked for: if that call fails, the destructor still has an
        // initialised library to release.
        m_initialised = true;
        int found = 0;
        check(g_gx.updateDeviceList(1000, list.data(), kMaxCameras, &found));
        // The layer counts the cameras it found, which can be more than `list` holds: six found
        // become 4 here.
        m_cameraCount = std::clamp(found, 0, kMaxCameras);
    } catch (const GxError& e) {
        qWarning().noquote() << QCoreApplication::translate("CDahengGalaxy", "大恒相机库初始化失败：%1")
                                    .arg(QString::fromLocal8Bit(e.what()));
        return;
    }
    m_names.clear();
    for (int j = 0; j < m_cameraCount; ++j) {
        const OvGxDeviceInfo& info = list[size_t(j)];
        m_serials.push_back(text(info.serialNumber, sizeof info.serialNumber));
        m_deviceClasses.push_back(info.deviceClass);
        m_names.append(text(info.displayName, sizeof info.displayName));
        // Reads the serial number and class at index j, so both are stored before. The result is
        // not needed: a camera that fails keeps its index and name, and later indices do not move.
        openCamera(j);
    }
}

// The cameras go before the library, since their release still makes SDK calls. It also ends the
// callbacks before the handlers and buffers they use are destroyed as members.
CDahengGalaxy::~CDahengGalaxy()
{
    for (int i = 0; i < m_cameraCount; ++i)
        releaseCamera(i);
    if (m_initialised) {
        try {
            check(g_gx.uninitLib());
        } catch (const GxError& e) {
            qWarning().noquote() << QCoreApplication::translate("CDahengGalaxy", "大恒相机库释放失败：%1")
                                        .arg(QString::fromLocal8Bit(e.what()));
        }
    }
}

// Records in Camera what is held as soon as it is taken, so that after an SDK error dropCamera can
// give back just those parts.
bool CDahengGalaxy::openCamera(int i)
{
    Camera& c = m_cameras[size_t(i)];
    if (c.opened)
        return true;
    try {
        c.front.assign(size_t(m_width) * size_t(m_height), 0);
        c.back.assign(c.front.size(), 0);
        check(g_gx.openDevice(m_serials[size_t(i)].toLocal8Bit().constData(), OvGxAccessExclusive, &c.device));
        check(g_gx.createConfig(c.device, &c.config));
        check(g_gx.setValidBit(c.config, 0));
        check(g_gx.setEnum(c.device, "AcquisitionMode", "Continuous"));
        check(g_gx.setEnum(c.device, "TriggerMode", "Off"));
        unsigned int streams = 0;
        check(g_gx.streamCount(c.device, &streams));
        if (streams == 0) {
            qWarning().noquote()
                << QCoreApplication::translate("CDahengGalaxy", "相机[%1]没有数据流，不能取图").arg(m_names.value(i));
            return false;
        }
        check(g_gx.openStream(c.device, 0, &c.stream));
        int implemented = 0;
        // The packet size belongs to GigE Vision transport, so other classes skip it; a GigE
        // camera without the feature keeps its own setting.
        if (m_deviceClasses[size_t(i)] == OvGxDeviceClassGige) {
            check(g_gx.isImplemented(c.device, "GevSCPSPacketSize", &implemented));
            if (implemented) {
                long long packet = 0;
                check(g_gx.optimalPacketSize(c.stream, &packet));
                check(g_gx.setInt(c.device, "GevSCPSPacketSize", packet));
            }
        }
        // Not every camera knows it; the default order serves as well.
        g_gx.setEnum(c.stream, "StreamBufferHandlingMode", "OldestFirst");
        // Registered before the grab starts, and the grab starts before the camera is told to
        // send, so the first frame already finds a buffer and a receiver.
        check(g_gx.registerCapture(c.stream, &onCaptured, m_handlers[size_t(i)].get()));
        c.registered = true;
        check(g_gx.startGrab(c.stream));
        c.grabbing = true;
        check(g_gx.command(c.device, "AcquisitionStart"));
        c.acquiring = true;
        // Set last, because forEachCamera takes `opened` as the sign that both the device and the
        // configuration can be used.
        c.opened = true;
        return true;
    } catch (const GxError& e) {
        dropCamera(i, QString::fromLocal8Bit(e.what()));
        return false;
    }
}

void CDahengGalaxy::dropCamera(int i, const QString& error)
{
    qWarning().noquote()
        << QCoreApplication::translate("CDahengGalaxy", "相机[%1]不可用：%2").arg(m_names.value(i), error);
    releaseCamera(i);
}

// Releases what camera `i` holds, in the order its parts were taken, and goes on past errors:
// the other cameras and the library still have to be released.
void CDahengGalaxy::releaseCamera(int i)
{
    Camera& c = m_cameras[size_t(i)];
    // Clears the flag before the call, so a part whose release failed is not released a second
    // time.
    const auto step = [&](bool& flag, auto call) {
        if (!flag)
            return;
        flag = false;
        try {
            check(call());
        } catch (const GxError& e) {
            qWarning().noquote() << QCoreApplication::translate("CDahengGalaxy", "相机[%1]释放出错：%2")
                                        .arg(m_names.value(i), QString::fromLocal8Bit(e.what()));
        }
    };
    // captureLock must not be held during these steps: stopping the grab and unregistering wait
    // for a callback under way, and that callback needs captureLock in storeFrame.
    step(c.acquiring, [&] { return g_gx.command(c.device, "AcquisitionStop"); });
    step(c.grabbing, [&] { return g_gx.stopGrab(c.stream); });
    step(c.registered, [&] { return g_gx.unregisterCapture(c.stream); });
    bool stream = c.stream != nullptr;
    step(stream, [&] { return g_gx.closeStream(c.stream); });
    c.stream = nullptr;
    // A frame still in hand finishes first; later ones find no configuration and are dropped.
    std::lock_guard<std::mutex> capture(c.captureLock);
    bool config = c.config != nullptr;
    step(config, [&] { return g_gx.destroyConfig(c.config); });
    c.config = nullptr;
    bool device = c.device != nullptr;
    step(device, [&] { return g_gx.closeDevice(c.device); });
    c.device = nullptr;
    c.opened = false;
    // Taken after captureLock, as in storeFrame; opposite orders could deadlock. It keeps a grab
    // from copying out of a buffer that is being freed.
    std::lock_guard<std::mutex> lock(c.lock);
    c.front.clear();
    c.front.shrink_to_fit();
    c.back.clear();
    c.back.shrink_to_fit();
    c.hasFrame = false;
}

// A frame that cannot be processed or is too small is dropped without a log, and the previous one
// stays available to grab.
void CDahengGalaxy::storeFrame(int index, void* frame)
{
    if (index < 0 || index >= kMaxCameras)
        return;
    Camera& c = m_cameras[size_t(index)];
    std::lock_guard<std::mutex> capture(c.captureLock);
    const unsigned char* pixels = nullptr;
    unsigned int size = 0;
    if (!c.config || g_gx.imageProcess(frame, c.config, &pixels, &size) != 0 || !pixels)
        return;
    const size_t need = size_t(m_width) * size_t(m_height);
    // The second test catches the emptied buffers of a released camera; together they keep the
    // copy of `need` bytes inside both blocks.
    if (size < need || c.back.size() != need)
        return;
    // `pixels` points into the frame and is valid only during this callback, hence the copy. It is
    // made before `lock` is taken, so a grab waits for the swap at most.
    std::memcpy(c.back.data(), pixels, need);
    std::lock_guard<std::mutex> lock(c.lock);
    c.front.swap(c.back);
    c.hasFrame = true;
}

// `buffer` must have room for width x height bytes. A frame is not used up by a grab: two grabs
// between two captures return the same picture.
bool CDahengGalaxy::grab(unsigned char* buffer, int index)
{
    if (index < 0 || index >= m_cameraCount)
        return false;
    Camera& c = m_cameras[size_t(index)];
    std::lock_guard<std::mutex> lock(c.lock);
    if (!c.opened || !c.hasFrame)
        return false;
    std::memcpy(buffer, c.front.data(), c.front.size());
    return true;
}

// `apply` returns an SDK status. Dropping a camera inside the loop leaves m_cameraCount and the
// other entries as they are, so the loop simply goes on.
template <typename Apply>
void CDahengGalaxy::forEachCamera(const char* setting, Apply apply)
{
    for (int i = 0; i < m_cameraCount; ++i) {
        Camera& c = m_cameras[size_t(i)];
        if (!c.opened)
            continue;
        try {
            check(apply(c));
        } catch (const GxError& e) {
            dropCamera(i, QStringLiteral("%1: %2").arg(QLatin1String(setting), QString::fromLocal8Bit(e.what())));
        }
    }
}

void CDahengGalaxy::setExposure(double value)
{
    // In microseconds: 0.01 gives 5000, 0 is raised to 288, and 2 or more is held at 1000000.
    const double us = std::clamp(value * 500000.0, 288.0, 1000000.0);
    forEachCamera("ExposureTime", [&](Camera& c) { return g_gx.setFloat(c.device, "ExposureTime", us); });
}

void CDahengGalaxy::setGain(double value)
{
    // 50 gives 31.5 and 100 gives 63; negative values become 0. There is no upper limit here, the
    // layer fits the value to the camera.
    const double gain = std::max(value / 100.0 * 63.0, 0.0);
    forEachCamera("Gain", [&](Camera& c) { return g_gx.setFloat(c.device, "Gain", gain); });
}

void CDahengGalaxy::setGamma(double value)
{
    // 10 gives the neutral 1.0. The floor of 0.1 keeps the value above zero, which the layer would
    // treat as 1.0.
    const double gamma = std::max(value / 10.0, 0.1);
    forEachCamera("Gamma", [&](Camera& c) { return g_gx.setGamma(c.config, gamma); });
}

void CDahengGalaxy::setBrightness(int value)
{
    // 0 gives -150, 50 gives 0 and 100 gives 150; a negative value counts as 0.
    const int lightness = value < 0 ? -150 : int(value * 300.0 / 100.0 - 150.0);
    forEachCamera("Lightness", [&](Camera& c) { return g_gx.setLightness(c.config, lightness); });
}

void CDahengGalaxy::setContrast(int value)
{
    // 0 gives -50 and 100 gives 100. The cast cuts toward zero, so 33 (-0.5) gives 0 and 34 gives
    // 1.
    const int contrast = value < 0 ? -50 : int(value * 150.0 / 100.0 - 50.0);
    forEachCamera("Contrast", [&](Camera& c) { return g_gx.setContrast(c.config, contrast); });
}
