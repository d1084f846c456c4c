// Our Galaxy layer (camera/gxlayer.h) over Aravis, the open GenICam library: any GigE Vision or
// USB3 Vision camera, Daheng's among them, is found, opened, set up and grabbed through the
// calls the Daheng adapter makes. Each grabbing stream has a thread of its own that hands every
// completed buffer to the registered callback, as the SDK's capture thread does.
#include "camera/arvlisted.h"
#include "camera/gxlayer.h"

#include <algorithm>
#include <arv.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Implements the OvGx_ C interface on Aravis, exported under plain names so that they can be
// resolved at run time. Devices, streams and image-processing configurations are heap objects
// whose addresses serve as handles and are looked up in one registry before use. Updating the
// device list maps serial numbers to Aravis ids, and opening a device depends on that map. A
// started stream runs captureLoop, which lends a Frame to the callback; OvGx_ImageProcess writes
// the grey pixels into that same Frame. A failure returns a nonzero status and leaves its text in
// a per-thread string for OvGx_GetLastError.
#define OVGX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kError = -1;
// Buffers that circulate in a stream: while the callback works on one, the others can still be
// filled.
constexpr int kBufferCount = 4;
// One wait in captureLoop lasts at most 0.1 s, which is also about how long stopping an idle
// stream can take.
constexpr guint64 kPopTimeoutUs = 100000;

// The adapter reads an error right after the call that failed, on the same thread.
thread_local std::string t_lastError;

int fail(const std::string& text)
{
    t_lastError = text;
    return kError;
}

// Takes over `error`: the text is built first, because g_clear_error frees the message. A null
// error gives a general word instead.
int fail(GError* error, const char* what)
{
    const std::string text = std::string(what) + ": " + (error && error->message ? error->message : "error");
    g_clear_error(&error);
    return fail(text);
}

struct Stream;

// Holds a reference to the camera and owns the streams opened on it, which are closed with it.
struct Device {
    ArvCamera* camera = nullptr;
    std::vector<Stream*> streams;
};

// `device` is a plain back pointer, so the device has to outlive its streams. The thread must be
// joined before a Stream is deleted, since destroying a joinable std::thread ends the program.
struct Stream {
    Device* device = nullptr;
    ArvStream* stream = nullptr;
    std::thread thread;
    std::atomic<bool> running{false};
    // Held while a callback runs, so unregistering waits for one under way.
    std::mutex callbackLock;
    OvGxCaptureFn callback = nullptr;
    void* user = nullptr;
};

// Setters on the adapter's thread and image processing on the capture thread meet here, so the
// fields are read and written under `lock`.
struct Config {
    std::mutex lock;
    int validBit = 0;
    double gamma = 1.0;
    int contrast = 0;
    int lightness = 0;
};

// What a capture callback receives as its frame.
struct Frame {
    // Borrowed from the stream for the length of one callback; captureLoop queues it again
    // afterwards.
    ArvBuffer* buffer = nullptr;
    // Owns the pixels that OvGx_ImageProcess returns, so that pointer ends with the frame.
    std::vector<unsigned char> processed;
};

enum class Kind { Device, Stream, Config };

struct Listed {
    std::string id;
    std::string serial;
};

struct Registry {
    std::mutex lock;
    std::map<void*, Kind> handles;
    // Serial number to the Aravis device id and the serial number Aravis listed (empty when the
    // device gave none and its id stands for it), from the last device-list update.
    std::map<std::string, Listed> ids;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Only the address is compared, so null, an unregistered pointer or a handle of another kind gives
// null without being read. The lock covers just the lookup: the caller has to keep the object from
// being closed while it is in use.
template <typename T>
T* handle(void* h, Kind kind)
{
    Registry& r = registry();
    std::lock_guard<std::mutex> l(r.lock);
    const auto it = r.handles.find(h);
    return it != r.handles.end() && it->second == kind ? static_cast<T*>(h) : nullptr;
}

void add(void* h, Kind kind)
{
    std::lock_guard<std::mutex> l(registry().lock);
    registry().handles[h] = kind;
}

// Comes before the delete, so that the registry never offers the address of a freed object.
void remove(void* h)
{
    std::lock_guard<std::mutex> l(registry().lock);
    registry().handles.erase(h);
}

// Features are set on a device; a stream has none of its own under Aravis.
ArvCamera* featureOwner(void* owner, const char* name)
{
    // A stream handle ends in the error below. The adapter relies on getting a mere status there
    // when it tries StreamBufferHandlingMode on a stream.
    if (Device* d = handle<Device>(owner, Kind::Device))
        return d->camera;
    t_lastError = std::string("feature ") + (name ? name : "") + " is not implemented here";
    return nullptr;
}

// The pop gives null after its timeout, so `running` is looked at again even when the camera sends
// nothing.
void captureLoop(Stream* s)
{
    while (s->running) {
        ArvBuffer* buffer = arv_stream_timeout_pop_buffer(s->stream, kPopTimeoutUs);
        if (!buffer)
            continue;
        if (arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS) {
            Frame frame;
            frame.buffer = buffer;
            // Keeps `callback` and `user` a matching pair for the call. The mutex is not
            // recursive, so a callback must not register or unregister on its own stream.
            std::lock_guard<std::mutex> l(s->callbackLock);
            if (s->callback)
                s->callback(s->user, &frame);
        }
        // Returned whatever its status; otherwise the few buffers would run out and the stream
        // could receive nothing more.
        arv_stream_push_buffer(s->stream, buffer);
    }
}

// Can be repeated, since a joined thread is no longer joinable. It must not run inside the capture
// callback, where the thread would wait for itself.
void stopThread(Stream* s)
{
    s->running = false;
    if (s->thread.joinable())
        s->thread.join();
}

// The thread has to end before the ArvStream it pops from is released. The stream is not taken off
// its device's list here: OvGx_CloseStream does that first, and OvGx_CloseDevice drops the whole
// list.
void closeStream(Stream* s)
{
    stopThread(s);
    remove(s);
    if (s->stream)
        g_object_unref(s->stream);
    delete s;
}

// Takes a camera's value into its own range: the adapter's mappings are made for Daheng's.
double fitted(double value, double low, double high) { return low <= high ? std::clamp(value, low, high) : value; }

// The lookup table of the software image processing: gamma, then contrast about the middle
// grey, then lightness. The defaults leave a value as it is.
void buildTable(const Config& c, unsigned char* table)
{
    // The exponent divides by gamma, so zero and negative values count as 1.
    const double gamma = c.gamma > 0 ? c.gamma : 1.0;
    for (int v = 0; v < 256; ++v) {
        double x = 255.0 * std::pow(v / 255.0, 1.0 / gamma);
        // With gamma 1 and lightness 0, contrast -50 turns 0 into 64 and 255 into 191.5, stored as
        // 192; contrast 100 turns 200 into 272, cut to 255.
        x = (x - 128.0) * (100.0 + c.contrast) / 100.0 + 128.0 + c.lightness;
        table[v] = static_cast<unsigned char>(std::clamp(std::lround(x), 0L, 255L));
    }
}

// Shared by the four setters. `apply` is a lambda without captures and so fits a plain function
// pointer; an int passes through the double unchanged.
int configValue(void* config, const char* what, void (*apply)(Config&, double), double value)
{
    Config* c = handle<Config>(config, Kind::Config);
    if (!c)
        return fail(std::string(what) + ": not an image-processing configuration");
    std::lock_guard<std::mutex> l(c->lock);
    apply(*c, value);
    return 0;
}

} // namespace

OVGX_EXPORT int OvGx_InitLib(void)
{
    t_lastError.clear();
    return 0;
}

// Aravis stays loaded: other layers of the process may still use it.
OVGX_EXPORT int OvGx_UninitLib(void) { return 0; }

OVGX_EXPORT int OvGx_UpdateDeviceList(unsigned int, OvGxDeviceInfo* list, int capacity, int* count)
{
    if (!count || (capacity > 0 && !list))
        return fail("UpdateDeviceList: no list");
    arv_update_device_list();
    const unsigned int n = arv_get_n_devices();
    std::map<std::string, Listed> ids;
    for (unsigned int i = 0; i < n; ++i) {
        const char* id = arv_get_device_id(i);
        const char* serial = arv_get_device_serial_nbr(i);
        const char* model = arv_get_device_model(i);
        const char* protocol = arv_get_device_protocol(i);
        const std::string sn = serial && *serial ? serial : (id ? id : "");
        // Done before the capacity test, so cameras that do not fit into `list` can still be
        // opened by serial number. The serial kept in the entry stays empty when the id stands for
        // it, which makes openListedCamera skip its check. Of two devices with the same serial
        // number the later one stays in the map.
        if (id)
            ids[sn] = Listed{id, serial ? serial : ""};
        if (int(i) >= capacity)
            continue;
        OvGxDeviceInfo& info = list[i];
        std::memset(&info, 0, sizeof info);
        std::snprintf(info.displayName, sizeof info.displayName, "%s(%s)", model ? model : "", sn.c_str());
        std::snprintf(info.serialNumber, sizeof info.serialNumber, "%s", sn.c_str());
        info.deviceClass = protocol && std::strcmp(protocol, "GigEVision") == 0 ? OvGxDeviceClassGige
            : protocol && std::strcmp(protocol, "USB3Vision") == 0              ? 3
                                                                                : 0;
    }
    {
        // The map is replaced as a whole, so cameras that have gone since the last update can no
        // longer be looked up.
        std::lock_guard<std::mutex> l(registry().lock);
        registry().ids = ids;
    }
    *count = int(n);
    return 0;
}

OVGX_EXPORT int OvGx_OpenDeviceBySN(const char* serialNumber, int accessMode, void** device)
{
    if (!serialNumber || !device)
        return fail("OpenDeviceBySN: no serial number");
    std::string id;
    std::string listedSerial;
    {
        // The entry is copied and the lock released before the camera is opened: add() below takes
        // the same non-recursive mutex, and other handles stay usable during a slow open.
        std::lock_guard<std::mutex> l(registry().lock);
        const auto it = registry().ids.find(serialNumber);
        if (it != registry().ids.end()) {
            id = it->second.id;
            listedSerial = it->second.serial;
        }
    }
    if (id.empty())
        return fail(std::string("OpenDeviceBySN: no camera with serial number ") + serialNumber);
    std::string why;
    ArvCamera* camera = ovarv::openListedCamera(id, listedSerial, &why);
    if (!camera)
        return fail("OpenDeviceBySN: " + why);
    // A GigE Vision camera held by another program can still be read, but not controlled.
    if (accessMode == OvGxAccessExclusive && arv_camera_is_gv_device(camera)
        && !arv_gv_device_is_controller(ARV_GV_DEVICE(arv_camera_get_device(camera)))) {
        // No Device has taken over the reference yet, so it is given back here.
        g_object_unref(camera);
        return fail(std::string("OpenDeviceBySN: camera ") + serialNumber + " is in use by another program");
    }
    Device* d = new Device;
    d->camera = camera;
    add(d, Kind::Device);
    *device = d;
    return 0;
}

OVGX_EXPORT int OvGx_CloseDevice(void* device)
{
    Device* d = handle<Device>(device, Kind::Device);
    if (!d)
        return fail("CloseDevice: not a device");
    // Streams go first, because their threads and ArvStreams depend on the camera. closeStream
    // does not change d->streams, so the loop stays valid.
    for (Stream* s : d->streams)
        closeStream(s);
    remove(d);
    g_object_unref(d->camera);
    delete d;
    return 0;
}

// Aravis gives every camera one stream channel.
OVGX_EXPORT int OvGx_GetStreamCount(void* device, unsigned int* count)
{
    if (!handle<Device>(device, Kind::Device) || !count)
        return fail("GetStreamCount: not a device");
    *count = 1;
    return 0;
}

OVGX_EXPORT int OvGx_OpenStream(void* device, unsigned int index, void** stream)
{
    Device* d = handle<Device>(device, Kind::Device);
    if (!d || !stream)
        return fail("OpenStream: not a device");
    if (index != 0)
        return fail("OpenStream: no stream " + std::to_string(index));
    GError* error = nullptr;
    // No Aravis stream callback is passed: captureLoop pulls the finished buffers itself.
    ArvStream* arv = arv_camera_create_stream(d->camera, nullptr, nullptr, &error);
    if (!arv)
        return fail(error, "OpenStream");
    Stream* s = new Stream;
    s->device = d;
    s->stream = arv;
    d->streams.push_back(s);
    add(s, Kind::Stream);
    *stream = s;
    return 0;
}

OVGX_EXPORT int OvGx_CloseStream(void* stream)
{
    Stream* s = handle<Stream>(stream, Kind::Stream);
    if (!s)
        return fail("CloseStream: not a stream");
    auto& list = s->device->streams;
    // Taken off the list before it is deleted, or OvGx_CloseDevice would close it again.
    list.erase(std::remove(list.begin(), list.end(), s), list.end());
    closeStream(s);
    return 0;
}

OVGX_EXPORT int OvGx_CreateImageProcessConfig(void* device, void** config)
{
    if (!handle<Device>(device, Kind::Device) || !config)
        return fail("CreateImageProcessConfig: not a device");
    Config* c = new Config;
    add(c, Kind::Config);
    *config = c;
    return 0;
}

// No OvGx_ImageProcess may still be using the configuration; the adapter holds captureLock around
// both calls.
OVGX_EXPORT int OvGx_DestroyImageProcessConfig(void* config)
{
    Config* c = handle<Config>(config, Kind::Config);
    if (!c)
        return fail("DestroyImageProcessConfig: not a configuration");
    remove(c);
    delete c;
    return 0;
}

OVGX_EXPORT int OvGx_SetEnumFeature(void* owner, const char* name, const char* value)
{
    ArvCamera* camera = featureOwner(owner, name);
    if (!camera)
        return kError;
    GError* error = nullptr;
    arv_device_set_string_feature_value(arv_camera_get_device(camera), name, value, &error);
    return error ? fail(error, name) : 0;
}

OVGX_EXPORT int OvGx_SetIntFeature(void* owner, const char* name, long long value)
{
    ArvCamera* camera = featureOwner(owner, name);
    if (!camera)
        return kError;
    GError* error = nullptr;
    arv_device_set_integer_feature_value(arv_camera_get_device(camera), name, value, &error);
    return error ? fail(error, name) : 0;
}

// Exposure and gain go through Aravis's camera calls, which know the older names some cameras
// use ("ExposureTimeAbs", "GainRaw"), and are fitted into the camera's range.
OVGX_EXPORT int OvGx_SetFloatFeature(void* owner, const char* name, double value)
{
    ArvCamera* camera = featureOwner(owner, name);
    if (!camera)
        return kError;
    GError* error = nullptr;
    // 0 and -1 form an empty range, which fitted() lets pass, so bounds that are not filled in do
    // not change the value. With a range of 20 to 500000, an exposure of 1000000 becomes 500000.
    double low = 0;
    double high = -1;
    if (std::strcmp(name, "ExposureTime") == 0) {
        arv_camera_get_exposure_time_bounds(camera, &low, &high, nullptr);
        arv_camera_set_exposure_time(camera, fitted(value, low, high), &error);
    } else if (std::strcmp(name, "Gain") == 0) {
        arv_camera_get_gain_bounds(camera, &low, &high, nullptr);
        arv_camera_set_gain(camera, fitted(value, low, high), &error);
    } else {
        arv_device_set_float_feature_value(arv_camera_get_device(camera), name, value, &error);
    }
    return error ? fail(error, name) : 0;
}

OVGX_EXPORT int OvGx_ExecuteCommand(void* owner, const char* name)
{
    ArvCamera* camera = featureOwner(owner, name);
    if (!camera)
        return kError;
    GError* error = nullptr;
    arv_device_execute_command(arv_camera_get_device(camera), name, &error);
    return error ? fail(error, name) : 0;
}

OVGX_EXPORT int OvGx_IsImplemented(void* owner, const char* name, int* implemented)
{
    if (!implemented)
        return fail("IsImplemented: no result");
    *implemented = 0;
    // A handle that is not a device is no error here: the answer is 0 with a success status.
    Device* d = handle<Device>(owner, Kind::Device);
    if (d)
        *implemented = arv_device_is_feature_available(arv_camera_get_device(d->camera), name, nullptr) ? 1 : 0;
    return 0;
}

// Aravis finds the largest packet that passes and sets it on the camera itself.
OVGX_EXPORT int OvGx_GetOptimalPacketSize(void* stream, long long* size)
{
    Stream* s = handle<Stream>(stream, Kind::Stream);
    if (!s || !size)
        return fail("GetOptimalPacketSize: not a stream");
    if (!arv_camera_is_gv_device(s->device->camera))
        return fail("GetOptimalPacketSize: not a GigE Vision camera");
    GError* error = nullptr;
    const guint packet = arv_camera_gv_auto_packet_size(s->device->camera, &error);
    if (error)
        return fail(error, "GetOptimalPacketSize");
    *size = packet;
    return 0;
}

OVGX_EXPORT int OvGx_RegisterCaptureCallback(void* stream, OvGxCaptureFn callback, void* user)
{
    Stream* s = handle<Stream>(stream, Kind::Stream);
    if (!s)
        return fail("RegisterCaptureCallback: not a stream");
    // Waits for a callback under way, then changes both values together, so captureLoop cannot
    // combine a new callback with an old `user`.
    std::lock_guard<std::mutex> l(s->callbackLock);
    s->callback = callback;
    s->user = user;
    return 0;
}

// Once this returns, no callback is running and none starts until another is registered, so the
// caller may destroy `user`.
OVGX_EXPORT int OvGx_UnregisterCaptureCallback(void* stream)
{
    Stream* s = handle<Stream>(stream, Kind::Stream);
    if (!s)
        return fail("UnregisterCaptureCallback: not a stream");
    std::lock_guard<std::mutex> l(s->callbackLock);
    s->callback = nullptr;
    s->user = nullptr;
    return 0;
}

OVGX_EXPORT int OvGx_StartGrab(void* stream)
{
    Stream* s = handle<Stream>(stream, Kind::Stream);
    if (!s)
        return fail("StartGrab: not a stream");
    // A second start would assign to a joinable std::thread, which ends the program.
    if (s->running)
        return 0;
    GError* error = nullptr;
    const guint payload = arv_camera_get_payload(s->device->camera, &error);
    if (error)
        return fail(error, "StartGrab");
    // The stream takes over the buffers it is given. They have the payload size of the camera's
    // present settings, so image size and pixel format have to be set before the start.
    for (int i = 0; i < kBufferCount; ++i)
        arv_stream_push_buffer(s->stream, arv_buffer_new_allocate(payload));
    // Set before the thread exists: captureLoop tests it first and could otherwise return at once.
    s->running = true;
    s->thread = std::thread(captureLoop, s);
    return 0;
}

// Ends only the reading thread; the callback and the ArvStream stay. Stopping a stream that was
// not started succeeds.
OVGX_EXPORT int OvGx_StopGrab(void* stream)
{
    Stream* s = handle<Stream>(stream, Kind::Stream);
    if (!s)
        return fail("StopGrab: not a stream");
    stopThread(s);
    return 0;
}

// Bits 0-7 (0) up to 4-11 (4) of a wider pixel become its 8-bit value.
OVGX_EXPORT int OvGx_SetValidBit(void* config, int bits)
{
    return configValue(
        config, "SetValidBit", [](Config& c, double v) { c.validBit = std::clamp(int(v), 0, 8); }, bits);
}

OVGX_EXPORT int OvGx_SetGamma(void* config, double value)
{
    return configValue(
        config, "SetGamma", [](Config& c, double v) { c.gamma = v; }, value);
}

OVGX_EXPORT int OvGx_SetContrast(void* config, int value)
{
    return configValue(
        config, "SetContrast", [](Config& c, double v) { c.contrast = int(v); }, value);
}

OVGX_EXPORT int OvGx_SetLightness(void* config, int value)
{
    return configValue(
        config, "SetLightness", [](Config& c, double v) { c.lightness = int(v); }, value);
}

// A frame becomes 8-bit grey of its own size: mono and raw Bayer bytes as they are, wider mono
// pixels by their valid bits, colour by its luma; then the configuration's table.
OVGX_EXPORT int OvGx_ImageProcess(void* frame, void* config, const unsigned char** pixels, unsigned int* size)
{
    Frame* f = static_cast<Frame*>(frame);
    Config* c = handle<Config>(config, Kind::Config);
    if (!f || !f->buffer || !c || !pixels || !size)
        return fail("ImageProcess: no frame or configuration");
    // Copied field by field, since the mutex makes Config non-copyable. A setter then waits only
    // for this copy, not for a whole frame.
    Config values;
    {
        std::lock_guard<std::mutex> l(c->lock);
        values.validBit = c->validBit;
        values.gamma = c->gamma;
        values.contrast = c->contrast;
        values.lightness = c->lightness;
    }
    unsigned char table[256];
    buildTable(values, table);
    size_t bytes = 0;
    const auto* data = static_cast<const unsigned char*>(arv_buffer_get_image_data(f->buffer, &bytes));
    // A negative width or height would turn into a huge size_t; as 0 it is rejected below.
    const size_t w = size_t(std::max(arv_buffer_get_image_width(f->buffer), 0));
    const size_t h = size_t(std::max(arv_buffer_get_image_height(f->buffer), 0));
    const ArvPixelFormat format = arv_buffer_get_image_pixel_format(f->buffer);
    const size_t n = w * h;
    const size_t depth = ARV_PIXEL_FORMAT_BIT_PER_PIXEL(format);
    // Bits are rounded up to whole bytes, so 640 x 480 pixels of 16 bits need 614400 bytes. This
    // keeps the loops below within the data.
    if (!data || n == 0 || bytes < n * ((depth + 7) / 8))
        return fail("ImageProcess: incomplete frame");
    f->processed.resize(n);
    unsigned char* out = f->processed.data();
    switch (format) {
    case ARV_PIXEL_FORMAT_MONO_8:
    case ARV_PIXEL_FORMAT_BAYER_GR_8:
    case ARV_PIXEL_FORMAT_BAYER_RG_8:
    case ARV_PIXEL_FORMAT_BAYER_GB_8:
    case ARV_PIXEL_FORMAT_BAYER_BG_8:
        for (size_t i = 0; i < n; ++i)
            out[i] = table[data[i]];
        break;
    case ARV_PIXEL_FORMAT_MONO_10:
    case ARV_PIXEL_FORMAT_MONO_12:
    case ARV_PIXEL_FORMAT_MONO_14:
    case ARV_PIXEL_FORMAT_MONO_16:
        for (size_t i = 0; i < n; ++i) {
            const unsigned v = unsigned(data[2 * i]) | unsigned(data[2 * i + 1]) << 8;
            // With 4 valid-bit steps, 4095 becomes 255 and 1000 becomes 62; with 0, 1000 is cut to
            // 255. The limit also keeps the index inside the table.
            out[i] = table[std::min(v >> values.validBit, 255u)];
        }
        break;
    case ARV_PIXEL_FORMAT_RGB_8_PACKED:
    case ARV_PIXEL_FORMAT_BGR_8_PACKED: {
        const bool rgb = format == ARV_PIXEL_FORMAT_RGB_8_PACKED;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char* p = data + 3 * i;
            const unsigned r = rgb ? p[0] : p[2];
            const unsigned b = rgb ? p[2] : p[0];
            // The weights add up to 1000, so the index cannot pass 255: white gives 255, pure red
            // gives 76.
            out[i] = table[(299 * r + 587 * p[1] + 114 * b) / 1000];
        }
        break;
    }
    default: return fail("ImageProcess: pixel format " + std::to_string(format) + " is not supported");
    }
    *pixels = out;
    *size = unsigned(n);
    return 0;
}

// Cuts the text to `size` with its terminating zero. Apart from OvGx_InitLib, successful calls
// leave the old text in place, so it has a meaning only directly after a failure on the same
// thread.
OVGX_EXPORT void OvGx_GetLastError(char* text, int size)
{
    if (text && size > 0)
        std::snprintf(text, size_t(size), "%s", t_lastError.c_str());
}
