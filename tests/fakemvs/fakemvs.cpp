// A fake Hikrobot MVS library: the MV_CC_* entry points the camera adapter calls, with the
// record layouts of camera/mvsdk.h, plus test-only entries (tests/fakemvs/fakemvs.h).
#include "tests/fakemvs/fakemvs.h"

#include "camera/mvsdk.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Keeps a list of cameras and a set of live handles behind one mutex, and records the SDK calls in
// a text log that tests can read. A camera is found by enumeration, a handle is made from the
// enumerated record, and the handle must then be opened and started, in that order, before
// MV_CC_GetOneFrameTimeout delivers anything. Most setters only check the handle and log their
// value. Frames come from the test's callback or a flat fill, after any scripted results are used
// up or say 0.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Error codes of our own for the fake's refusals.
constexpr int kErrHandle = int(0x80000000u);
// Returned by a grab on a live handle that is not grabbing.
constexpr int kErrNoData = int(0x80000007u);

struct Device {
    MvDeviceInfo info{};
    std::deque<int> script;
};

// Grabbing is only set while the handle is open, and closing clears both flags.
struct Handle {
    int device = -1;
    bool open = false;
    bool grabbing = false;
};

struct State {
    std::mutex mutex;
    // Held by pointer so that a record keeps its address when the list grows: enumeration hands
    // out &info, and handle creation recognises a camera by that address.
    std::vector<std::unique_ptr<Device>> devices;
    std::set<Handle*> handles;
    std::string log;
    FakeMvFrameSource source = nullptr;
    void* context = nullptr;
};

State& state()
{
    static State s;
    return s;
}

void logLine(State& s, int device, const std::string& text)
{
    s.log += (device < 0 ? std::string("-") : std::to_string(device)) + " " + text + "\n";
}

// The handle's device, or -1 for a handle the library did not make (or already destroyed).
Handle* find(State& s, void* handle)
{
    // The result is the handle object itself, or null. Only the address is compared, so a
    // destroyed handle is not read.
    Handle* h = static_cast<Handle*>(handle);
    return s.handles.count(h) ? h : nullptr;
}

void copyText(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src ? src : ""); }

// Shared start of the handle calls: looks the handle up, logs the call and gives 0 or kErrHandle.
// The mutex is not recursive and is not taken here, so the caller must already hold it. An unknown
// handle is logged with "-", and `out` is then set to null.
int call(void* handle, const std::string& name, Handle** out = nullptr)
{
    State& s = state();
    Handle* h = find(s, handle);
    logLine(s, h ? h->device : -1, name);
    if (out)
        *out = h;
    return h ? 0 : kErrHandle;
}

} // namespace

FAKE_EXPORT void FakeMV_Reset(void)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    for (Handle* h : s.handles)
        delete h;
    s.handles.clear();
    s.devices.clear();
    s.log.clear();
    s.source = nullptr;
    s.context = nullptr;
}

FAKE_EXPORT int FakeMV_AddDevice(unsigned int layer, const char* model, const char* serial, const char* userName)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    auto d = std::make_unique<Device>();
    d->info.transportLayer = layer;
    // Layers other than MvUsb3Device store their names in the GigE record. Text longer than a
    // field is cut to fit with its NUL.
    MvCameraIdentity& id = layer == MvUsb3Device ? d->info.usb3 : d->info.gige;
    copyText(id.modelName, sizeof id.modelName, model);
    copyText(id.serialNumber, sizeof id.serialNumber, serial);
    copyText(id.userDefinedName, sizeof id.userDefinedName, userName);
    s.devices.push_back(std::move(d));
    return int(s.devices.size()) - 1;
}

FAKE_EXPORT void FakeMV_ScriptGrabs(int device, const int* results, int count)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    // An unknown device number is ignored.
    if (device < 0 || device >= int(s.devices.size()))
        return;
    for (int i = 0; i < count; ++i)
        s.devices[size_t(device)]->script.push_back(results[i]);
}

FAKE_EXPORT void FakeMV_SetFrameSource(FakeMvFrameSource source, void* context)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    s.source = source;
    s.context = context;
}

FAKE_EXPORT int FakeMV_CallLog(char* out, int size)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    if (out && size > 0)
        copyText(out, size_t(size), s.log.c_str());
    return int(s.log.size());
}

FAKE_EXPORT int FakeMV_OpenHandles(void)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    return int(s.handles.size());
}

FAKE_EXPORT int MV_CC_EnumDevices(unsigned int layerMask, MvDeviceInfoList* list)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    logLine(s, -1, "EnumDevices " + std::to_string(layerMask));
    if (!list)
        return kErrHandle;
    list->count = 0;
    for (const auto& d : s.devices) {
        // The layer is tested as a bit mask: mask 5 lists layers 1 and 4, mask 4 only layer 4.
        // Once the list is full, further cameras are left out.
        if (!(d->info.transportLayer & layerMask) || list->count >= unsigned(MvMaxDevices))
            continue;
        // The list borrows the record; the pointer holds until FakeMV_Reset.
        list->entries[list->count++] = &d->info;
    }
    return 0;
}

FAKE_EXPORT int MV_CC_CreateHandleWithoutLog(void** handle, const MvDeviceInfo* info)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    int device = -1;
    for (size_t i = 0; i < s.devices.size(); ++i)
        if (&s.devices[i]->info == info)
            device = int(i);
    logLine(s, device, "CreateHandleWithoutLog");
    if (!handle || device < 0)
        return kErrHandle;
    Handle* h = new Handle;
    h->device = device;
    s.handles.insert(h);
    *handle = h;
    return 0;
}

FAKE_EXPORT int MV_CC_DestroyHandle(void* handle)
{
    State& s = state();
    std::lock_guard<std::mutex> l(s.mutex);
    Handle* h = nullptr;
    // The lookup and the log line come before the delete, because the log needs the device number
    // from the handle.
    const int r = call(handle, "DestroyHandle", &h);
    if (h) {
        s.handles.erase(h);
        delete h;
    }
    return r;
}

FAKE_EXPORT int MV_CC_SetWidth(void* handle, unsigned int value)
{
    std::lock_guard<std::mutex> l(state().mutex);
    return call(handle, "SetWidth " + std::to_string(value));
}

FAKE_EXPORT int MV_CC_SetHeight(void* handle, unsigned int value)
{
    std::lock_guard<std::mutex> l(state().mutex);
    return call(handle, "SetHeight " + std::to_string(value));
}

FAKE_EXPORT int MV_CC_SetTriggerMode(void* handle, unsigned int value)
{
    std::lock_guard<std::mutex> l(state().mutex);
    return call(handle, "SetTriggerMode " + std::to_string(value));
}

FAKE_EXPORT int MV_CC_SetGrabStrategy(void* handle, int value)
{
    std::lock_guard<std::mutex> l(state().mutex);
    return call(handle, "SetGrabStrategy " + std::to_string(value));
}

FAKE_EXPORT int MV_CC_OpenDevice(void* handle, unsigned int accessMode, unsigned short switchoverKey)
{
    std::lock_guard<std::mutex> l(state().mutex);
    Handle* h = nullptr;
    const int r = call(handle, "OpenDevice " + std::to_string(accessMode) + " " + std::to_string(switchoverKey), &h);
    if (h)
        h->open = true;
    return r;
}

FAKE_EXPORT int MV_CC_StartGrabbing(void* handle)
{
    std::lock_guard<std::mutex> l(state().mutex);
    Handle* h = nullptr;
    const int r = call(handle, "StartGrabbing", &h);
    if (h)
        h->grabbing = h->open;
    return r;
}

FAKE_EXPORT int MV_CC_StopGrabbing(void* handle)
{
    std::lock_guard<std::mutex> l(state().mutex);
    Handle* h = nullptr;
    const int r = call(handle, "StopGrabbing", &h);
    if (h)
        h->grabbing = false;
    return r;
}

FAKE_EXPORT int MV_CC_CloseDevice(void* handle)
{
    std::lock_guard<std::mutex> l(state().mutex);
    Handle* h = nullptr;
    const int r = call(handle, "CloseDevice", &h);
    if (h)
        h->open = h->grabbing = false;
    return r;
}

// Does not wait: the timeout is only logged. The outcome is decided under the lock and the buffer
// is filled after it is released.
FAKE_EXPORT int MV_CC_GetOneFrameTimeout(void* handle, unsigned char* data, unsigned int size, MvFrameInfo* info,
                                         unsigned int timeoutMs)
{
    FakeMvFrameSource source = nullptr;
    void* context = nullptr;
    int device = -1;
    {
        State& s = state();
        std::lock_guard<std::mutex> l(s.mutex);
        Handle* h = nullptr;
        if (call(handle, "GetOneFrameTimeout " + std::to_string(size) + " " + std::to_string(timeoutMs), &h) != 0)
            return kErrHandle;
        Device& d = *s.devices[size_t(h->device)];
        int result = kErrNoData;
        // The script is only consumed while grabbing, so results queued before the start are kept
        // for the first real grabs.
        if (h->grabbing) {
            result = 0;
            if (!d.script.empty()) {
                result = d.script.front();
                d.script.pop_front();
            }
        }
        if (result != 0) {
            // A torn frame: the first half written, the rest left as it was.
            if (data)
                std::memset(data, 0x7f, size / 2);
            return result;
        }
        // Copied out so that the callback runs without the lock. It may then call entry points
        // itself, and the handle may be destroyed meanwhile, since nothing below reads it.
        source = s.source;
        context = s.context;
        device = h->device;
    }
    if (info)
        std::memset(info, 0, sizeof *info);
    if (!data)
        return kErrHandle;
    if (source)
        source(context, device, data, size);
    else
        std::memset(data, 0x40 + device, size);
    if (info)
        info->frameLength = size;
    return 0;
}

FAKE_EXPORT int MV_CC_SetExposureTime(void* handle, float value)
{
    std::lock_guard<std::mutex> l(state().mutex);
    char text[64];
    // %g keeps six significant digits: 5000 is logged as "5000", 1234567 as "1.23457e+06".
    std::snprintf(text, sizeof text, "SetExposureTime %g", double(value));
    return call(handle, text);
}
