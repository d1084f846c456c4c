// A fake of our Galaxy layer: the OvGx_* entry points the Daheng adapter calls
// (camera/gxlayer.h), a feature store that can refuse or fail chosen calls, a frame thread per
// grabbing stream and an image-processing stand-in, plus test-only entries (fakegalaxy.h).
#include "tests/fakegalaxy/fakegalaxy.h"

#include "camera/gxlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// from a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kError = -1;

// One camera as a test describes it. The width and height set the size of the frames, one byte for
// each pixel.
struct Device {
    std::string displayName;
    std::string serial;
    int deviceClass = 0;
    int streams = 1;
    int width = 64;
    int height = 48;
    // Holds only the features a test has spoken about; a feature without an entry counts as
    // implemented.
    std::map<std::string, int> implemented;
};

// One type stands behind the device, stream and config handles, told apart by kind. The device is
// an index into State::devices, not a pointer, so it stays valid when that vector grows.
struct Object {
    enum Kind { DeviceKind, StreamKind, ConfigKind };
    Object(Kind k, int d) : kind(k), device(d) {}
    Kind kind;
    int device;
    // Stream
    OvGxCaptureFn callback = nullptr;
    void* user = nullptr;
    std::thread thread;
    // Atomic because the frame thread reads it without the mutex while another thread clears it.
    std::atomic<bool> running{false};
    // Config
    double gamma = 1.0;
    int contrast = 0;
    int lightness = 0;
};

// Lives on the stack of frameLoop for one round, so a capture callback may use it, and the pixels
// processed into it, only until it returns.
struct Frame {
    int device;
    std::vector<unsigned char> raw;
    std::vector<unsigned char> processed;
};

// A failure waiting to happen once. The call is a prefix of the logged text, and device -1 stands
// for calls not tied to a known camera.
struct Failure {
    int device;
    std::string call;
    std::string error;
};

// Shared by all entry points and the frame threads, and guarded by the mutex. The objects set
// holds the handles now open and is what makes a handle valid.
struct State {
    std::mutex mutex;
    std::vector<Device> devices;
    std::set<Object*> objects;
    std::vector<Failure> failures;
    std::string log;
    std::string lastError;
    FakeGxFrameSource source = nullptr;
    void* context = nullptr;
    int frames = 0;
    bool initialised = false;
};

State& state()
{
    static State s;
    return s;
}

// Logs the call and answers whether it is to fail.
int call(State& s, int device, const std::string& text)
{
    // Logged before the failures are searched, so a failing call shows up too. Opening stream 0 of
    // device 1 gives "1 OpenStream 0"; a negative device is written as "-".
    s.log += (device < 0 ? std::string("-") : std::to_string(device)) + " " + text + "\n";
    for (auto it = s.failures.begin(); it != s.failures.end(); ++it) {
        // A prefix is enough: "OpenStream" matches "OpenStream 0", and an empty text matches the
        // device's next call whatever it is.
        if (it->device == device && text.compare(0, it->call.size(), it->call) == 0) {
            s.lastError = it->error;
            // Each entry works once, so failing two calls takes two entries. Erasing invalidates
            // the iterator, hence the return straight after.
            s.failures.erase(it);
            return kError;
        }
    }
    return 0;
}

// The caller holds the mutex. The pointer is looked up in the set before kind is read, so a closed
// or foreign handle is never dereferenced.
Object* find(State& s, void* handle, Object::Kind kind)
{
    Object* o = static_cast<Object*>(handle);
    return s.objects.count(o) && o->kind == kind ? o : nullptr;
}

// Leaves no line in the log and uses up no waiting failure, since no device is known at this
// point.
int refuse(State& s, const char* what)
{
    s.lastError = std::string("invalid handle in ") + what;
    return kError;
}

std::string number(double v)
{
    char text[64];
    // Six significant digits without trailing zeros: 1.50 is logged as 1.5, and 1000000 as 1e+06.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Runs on the stream's own thread until running is cleared. The mutex is held only to prepare the
// frame and to count it. It is free during the callback, which may call OvGx_ImageProcess; that
// takes the same mutex and would otherwise deadlock.
void frameLoop(Object* stream)
{
    while (stream->running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        FakeGxFrameSource source = nullptr;
        void* context = nullptr;
        Frame frame;
        {
            State& s = state();
            std::lock_guard<std::mutex> l(s.mutex);
            const Device& d = s.devices[size_t(stream->device)];
            frame.device = stream->device;
            // The default picture is a flat grey that differs by camera: 0x40 for device 0, 0x41
            // for device 1. The frame source, if set, may draw over it.
            frame.raw.assign(size_t(d.width) * size_t(d.height), std::uint8_t(0x40 + stream->device));
            source = s.source;
            context = s.context;
        }
        if (source)
            source(context, frame.device, frame.raw.data(), unsigned(frame.raw.size()));
        if (stream->callback)
            stream->callback(stream->user, &frame);
        std::lock_guard<std::mutex> l(state().mutex);
        // Counted after the callback has returned, and also when no callback is registered.
        ++state().frames;
    }
}

// Call it without the mutex, because the loop needs the mutex to finish its round and the join
// would wait for ever. It must not run on the frame thread either, as a thread cannot join itself.
// A stream that is already stopped is left alone by the joinable test.
void stopThread(Object* o)
{
    o->running = false;
    if (o->thread.joinable())
        o->thread.join();
}

int setFeature(void* owner, const std::string& text)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = static_cast<Object*>(owner);
    // Devices and streams have features, configs do not. Membership is tested first, as in find.
    if (!s.objects.count(o) || o->kind == Object::ConfigKind)
        return refuse(s, "feature");
    // The suffix tells a stream's call from the same call on its device in the log.
    return call(s, o->device, text + (o->kind == Object::StreamKind ? " stream" : ""));
}

} // namespace

FAKE_EXPORT void FakeGx_Reset(void)
{
    State& s = state();
    std::vector<Object*> objects;
    {
        std::lock_guard<std::mutex> l(s.mutex);
        objects.assign(s.objects.begin(), s.objects.end());
        // The handles are withdrawn first, so that calls made from now on refuse them, and the
        // threads are then joined without the lock. The devices go last because a running
        // frameLoop still indexes them.
        s.objects.clear();
    }
    for (Object* o : objects) {
        stopThread(o);
        delete o;
    }
    std::lock_guard<std::mutex> l(s.mutex);
    s.devices.clear();
    s.failures.clear();
    s.log.clear();
    s.lastError.clear();
    s.source = nullptr;
    s.context = nullptr;
    s.frames = 0;
    s.initialised = false;
}

FAKE_EXPORT int FakeGx_AddDevice(const char* displayName, const char* serial, int deviceClass, int streams, int width,
                                 int height)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Device d;
    d.displayName = displayName ? displayName : "";
    d.serial = serial ? serial : "";
    d.deviceClass = deviceClass;
    d.streams = streams;
    d.width = width;
    d.height = height;
    s.devices.push_back(d);
    // The index is what the other test entries take as device; it also opens each log line of this
    // camera.
    return int(s.devices.size()) - 1;
}

FAKE_EXPORT void FakeGx_FailOn(int device, const char* callText, const char* error)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    // Failures queue up, and the oldest one that matches is used first.
    s.failures.push_back({device, callText ? callText : "", error ? error : ""});
}

FAKE_EXPORT void FakeGx_SetImplemented(int device, const char* feature, int implemented)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    // An index without a device is ignored.
    if (device >= 0 && device < int(s.devices.size()))
        s.devices[size_t(device)].implemented[feature] = implemented;
}

FAKE_EXPORT void FakeGx_SetFrameSource(FakeGxFrameSource source, void* context)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    s.source = source;
    s.context = context;
}

FAKE_EXPORT int FakeGx_CallLog(char* out, int size)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    if (out && size > 0)
        std::snprintf(out, size_t(size), "%s", s.log.c_str());
    // The full length without the terminator, even if the text was cut to fit. A first call with a
    // null buffer thus tells how much room is needed, plus one byte.
    return int(s.log.size());
}

FAKE_EXPORT int FakeGx_OpenObjects(void)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    // Counts devices, streams and configs together, so zero means that everything opened has been
    // closed.
    return int(s.objects.size());
}

FAKE_EXPORT int FakeGx_Frames(void)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    return s.frames;
}

FAKE_EXPORT int OvGx_InitLib(void)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    const int r = call(s, -1, "InitLib");
    // An InitLib made to fail leaves the library uninitialised, and listing the devices is then
    // refused.
    s.initialised = r == 0;
    return r;
}

FAKE_EXPORT int OvGx_UninitLib(void)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    // Cleared even when the call itself is made to fail.
    s.initialised = false;
    return call(s, -1, "UninitLib");
}

FAKE_EXPORT int OvGx_UpdateDeviceList(unsigned int timeoutMs, OvGxDeviceInfo* list, int capacity, int* count)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    if (call(s, -1, "UpdateDeviceList " + std::to_string(timeoutMs)) != 0)
        return kError;
    if (!s.initialised)
        return refuse(s, "UpdateDeviceList before InitLib");
    *count = int(s.devices.size());
    // The count above is the number of cameras present, while only as many entries as fit the
    // capacity are filled. With three cameras and room for two, the count is 3 and two are
    // written.
    for (int i = 0; i < std::min(capacity, int(s.devices.size())); ++i) {
        const Device& d = s.devices[size_t(i)];
        std::snprintf(list[i].displayName, sizeof list[i].displayName, "%s", d.displayName.c_str());
        std::snprintf(list[i].serialNumber, sizeof list[i].serialNumber, "%s", d.serial.c_str());
        list[i].deviceClass = d.deviceClass;
    }
    return 0;
}

FAKE_EXPORT int OvGx_OpenDeviceBySN(const char* serial, int accessMode, void** device)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    int index = -1;
    // The search runs to the end, so among equal serials the camera added last is opened.
    for (size_t i = 0; i < s.devices.size(); ++i)
        if (s.devices[i].serial == serial)
            index = int(i);
    // An unknown serial is logged with "-", and a failure set for device -1 applies to it.
    if (call(s, index, std::string("OpenDeviceBySN ") + serial + " " + std::to_string(accessMode)) != 0)
        return kError;
    if (index < 0)
        return refuse(s, "OpenDeviceBySN: no such camera");
    Object* o = new Object(Object::DeviceKind, index);
    s.objects.insert(o);
    *device = o;
    return 0;
}

FAKE_EXPORT int OvGx_CloseDevice(void* device)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, device, Object::DeviceKind);
    if (!o)
        return refuse(s, "CloseDevice");
    // The result is kept while the object is released regardless, so a failing close still ends
    // the handle. Streams and configs of the device stay open until closed themselves.
    const int r = call(s, o->device, "CloseDevice");
    s.objects.erase(o);
    delete o;
    return r;
}

FAKE_EXPORT int OvGx_GetStreamCount(void* device, unsigned int* count)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, device, Object::DeviceKind);
    if (!o)
        return refuse(s, "GetStreamCount");
    *count = unsigned(s.devices[size_t(o->device)].streams);
    // The count has already been written when this fails.
    return call(s, o->device, "GetStreamCount");
}

FAKE_EXPORT int OvGx_OpenStream(void* device, unsigned int index, void** stream)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, device, Object::DeviceKind);
    if (!o)
        return refuse(s, "OpenStream");
    // The index goes only into the log; each successful call creates a stream object of its own.
    if (call(s, o->device, "OpenStream " + std::to_string(index)) != 0)
        return kError;
    Object* st = new Object(Object::StreamKind, o->device);
    s.objects.insert(st);
    *stream = st;
    return 0;
}

FAKE_EXPORT int OvGx_CloseStream(void* stream)
{
    State& s = state();
    Object* o = nullptr;
    {
        std::lock_guard<std::mutex> l(s.mutex);
        o = find(s, stream, Object::StreamKind);
        if (!o)
            return refuse(s, "CloseStream");
        // Removed from the set before the thread is stopped, so no other call finds the stream
        // while it is being closed. The join then runs without the lock.
        s.objects.erase(o);
    }
    stopThread(o);
    std::lock_guard<std::mutex> l(s.mutex);
    // Logged after the thread has ended, so no frame of this stream follows the entry.
    const int r = call(s, o->device, "CloseStream");
    delete o;
    return r;
}

FAKE_EXPORT int OvGx_CreateImageProcessConfig(void* device, void** config)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, device, Object::DeviceKind);
    if (!o)
        return refuse(s, "CreateImageProcessConfig");
    if (call(s, o->device, "CreateImageProcessConfig") != 0)
        return kError;
    // The config remembers the camera only by index and so can outlive the device handle it was
    // made from.
    Object* c = new Object(Object::ConfigKind, o->device);
    s.objects.insert(c);
    *config = c;
    return 0;
}

FAKE_EXPORT int OvGx_DestroyImageProcessConfig(void* config)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, config, Object::ConfigKind);
    if (!o)
        return refuse(s, "DestroyImageProcessConfig");
    const int r = call(s, o->device, "DestroyImageProcessConfig");
    s.objects.erase(o);
    delete o;
    return r;
}

FAKE_EXPORT int OvGx_SetEnumFeature(void* owner, const char* name, const char* value)
{
    return setFeature(owner, std::string("SetEnum ") + name + " " + value);
}

FAKE_EXPORT int OvGx_SetIntFeature(void* owner, const char* name, long long value)
{
    return setFeature(owner, std::string("SetInt ") + name + " " + std::to_string(value));
}

FAKE_EXPORT int OvGx_SetFloatFeature(void* owner, const char* name, double value)
{
    return setFeature(owner, std::string("SetFloat ") + name + " " + number(value));
}

FAKE_EXPORT int OvGx_ExecuteCommand(void* owner, const char* name)
{
    return setFeature(owner, std::string("Command ") + name);
}

FAKE_EXPORT int OvGx_IsImplemented(void* owner, const char* name, int* implemented)
{
    // Checks the handle, logs the query and applies a waiting failure. It releases the mutex
    // before returning, which is why the lookup below can take it again.
    const int r = setFeature(owner, std::string("IsImplemented ") + name);
    if (r != 0)
        return r;
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    const Device& d = s.devices[size_t(static_cast<Object*>(owner)->device)];
    const auto it = d.implemented.find(name);
    *implemented = it == d.implemented.end() ? 1 : it->second;
    return 0;
}

FAKE_EXPORT int OvGx_GetOptimalPacketSize(void* stream, long long* size)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, stream, Object::StreamKind);
    if (!o)
        return refuse(s, "GetOptimalPacketSize");
    *size = 8164;
    // The size has been written by now, whatever this returns.
    return call(s, o->device, "GetOptimalPacketSize");
}

FAKE_EXPORT int OvGx_RegisterCaptureCallback(void* stream, OvGxCaptureFn callback, void* user)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, stream, Object::StreamKind);
    if (!o)
        return refuse(s, "RegisterCaptureCallback");
    // A failure here keeps the callback registered before.
    if (call(s, o->device, "RegisterCaptureCallback") != 0)
        return kError;
    o->callback = callback;
    o->user = user;
    return 0;
}

FAKE_EXPORT int OvGx_UnregisterCaptureCallback(void* stream)
{
    State& s = state();
    Object* o = nullptr;
    {
        std::lock_guard<std::mutex> l(s.mutex);
        o = find(s, stream, Object::StreamKind);
        if (!o)
            return refuse(s, "UnregisterCaptureCallback");
    }
    // No callback after this returns.
    stopThread(o);
    std::lock_guard<std::mutex> l(s.mutex);
    // The thread is joined by now, so frameLoop cannot see these change. Unregistering therefore
    // ends the grab as well, and frames resume only after another StartGrab.
    o->callback = nullptr;
    o->user = nullptr;
    return call(s, o->device, "UnregisterCaptureCallback");
}

FAKE_EXPORT int OvGx_StartGrab(void* stream)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, stream, Object::StreamKind);
    if (!o)
        return refuse(s, "StartGrab");
    if (call(s, o->device, "StartGrab") != 0)
        return kError;
    // A second start succeeds without a second thread; assigning to a thread that is still
    // joinable would end the process.
    if (!o->running) {
        // Set before the thread exists, or the loop could find it false and leave at once.
        o->running = true;
        o->thread = std::thread(frameLoop, o);
    }
    return 0;
}

FAKE_EXPORT int OvGx_StopGrab(void* stream)
{
    State& s = state();
    Object* o = nullptr;
    {
        std::lock_guard<std::mutex> l(s.mutex);
        o = find(s, stream, Object::StreamKind);
        if (!o)
            return refuse(s, "StopGrab");
        // A stop made to fail leaves the frames coming.
        if (call(s, o->device, "StopGrab") != 0)
            return kError;
    }
    stopThread(o);
    return 0;
}

namespace {

// Common path of the config setters. The value is applied only once the call has succeeded, so a
// failing setter keeps the old one. The lambdas passed in capture nothing, which lets them convert
// to a plain function pointer.
int setConfig(void* config, const std::string& text, double value, void (*apply)(Object*, double))
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Object* o = find(s, config, Object::ConfigKind);
    if (!o)
        return refuse(s, "config");
    if (call(s, o->device, text + " " + number(value)) != 0)
        return kError;
    apply(o, value);
    return 0;
}

} // namespace

FAKE_EXPORT int OvGx_SetValidBit(void* config, int bits)
{
    // The bits appear in the log and have no effect on the processing.
    return setConfig(config, "SetValidBit", bits, [](Object*, double) {});
}

FAKE_EXPORT int OvGx_SetGamma(void* config, double value)
{
    return setConfig(config, "SetGamma", value, [](Object* o, double v) { o->gamma = v; });
}

FAKE_EXPORT int OvGx_SetContrast(void* config, int value)
{
    return setConfig(config, "SetContrast", value, [](Object* o, double v) { o->contrast = int(v); });
}

FAKE_EXPORT int OvGx_SetLightness(void* config, int value)
{
    return setConfig(config, "SetLightness", value, [](Object* o, double v) { o->lightness = int(v); });
}

// Gamma, then contrast about the middle grey, then lightness; the defaults leave a frame as it is.
FAKE_EXPORT int OvGx_ImageProcess(void* frame, void* config, const unsigned char** pixels, unsigned int* size)
{
    State& s = state();
    double gamma = 1;
    int contrast = 0;
    int lightness = 0;
    {
        std::lock_guard<std::mutex> l(s.mutex);
        Object* o = find(s, config, Object::ConfigKind);
        if (!o)
            return refuse(s, "ImageProcess");
        // The settings are copied under the lock, and the pixels are worked on without it. This
        // entry is neither logged nor open to a set failure.
        gamma = o->gamma;
        contrast = o->contrast;
        lightness = o->lightness;
    }
    // Must be the frame handed to the capture callback; it is not checked against anything.
    Frame* f = static_cast<Frame*>(frame);
    f->processed.resize(f->raw.size());
    for (size_t i = 0; i < f->raw.size(); ++i) {
        double v = 255.0 * std::pow(f->raw[i] / 255.0, 1.0 / gamma);
        // For example, a raw 64 with gamma 1, contrast 50 and lightness 10 gives (64 - 128) * 1.5
        // + 128 + 10 = 42.
        v = (v - 128.0) * (100.0 + contrast) / 100.0 + 128.0 + lightness;
        // Rounded, then held to 0 to 255, as a plain conversion to a byte would wrap around. The
        // limits are long to match the type of lround.
        f->processed[i] = std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
    }
    *pixels = f->processed.data();
    *size = unsigned(f->processed.size());
    return 0;
}

// The text of the latest failure or refusal stays until the next one replaces it or the fake is
// reset; successful calls do not clear it. A text too long for the buffer is cut and still
// terminated.
FAKE_EXPORT void OvGx_GetLastError(char* text, int size)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    if (text && size > 0)
        std::snprintf(text, size_t(size), "%s", s.lastError.c_str());
}
