// A fake of our IC Imaging Control layer: the OvIc_* entry points of camera/iclayer.h over a
// scripted device list with format lists and snap results, plus test-only entries (fakeic.h).
// Y800 buffers are bottom-up; RGB24 buffers hold three bytes per pixel.
#include "tests/fakeic/fakeic.h"

#include "camera/iclayer.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Plays the camera layer from one shared state: the test entries put devices, formats, failures
// and snap results in, and the layer's entries read them back under the same lock. A grabber
// refers to its device by index and a sink is tied to a grabber, so a picture needs a grabber
// opened on a device, a video format with a readable size, and a sink attached with
// OvIc_SetSinkType before OvIc_SnapImages can fill the sink's buffer. Grabbers and sinks cross the
// interface as raw pointers and are looked up in the sets of live objects before use, so a
// released one is refused instead of followed.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The UTF-8 names are kept beside the wide ones because OvIc_DeviceName hands out UTF-16 units
// while OvIc_OpenDevByUniqueName receives bytes and compares them unconverted.
struct Device {
    std::u16string friendly;
    std::u16string unique;
    std::string friendlyUtf8;
    std::string uniqueUtf8;
    std::vector<std::string> formats;
    // Names of calls armed to fail. As this is a set, arming one name twice before the call still
    // gives a single failure.
    std::set<std::string> failOn;
    std::deque<int> snaps;
    // When not empty, these bytes become the picture of successful snaps until they are replaced
    // or the state is reset; a snap does not use them up.
    std::vector<unsigned char> raw;
    // Only OvIc_IsDevValid reads this, so a lost device still counts as open.
    bool lost = false;
};

struct Sink;

// Device -1 means nothing is open. Closing returns to -1 but leaves the format and the sink in
// place.
struct Grabber {
    int device = -1;
    std::string format;
    bool live = false;
    std::string error;
    Sink* sink = nullptr;
};

// The sink points back to its grabber because OvIc_SnapImages receives only the sink and must find
// the device through it.
struct Sink {
    int type = 0;
    int buffers = 0;
    bool snap = false;
    Grabber* grabber = nullptr;
    std::vector<unsigned char> last;
};

struct State {
    // Recursive because OvIc_SnapImages calls the frame source with the lock held; a callback that
    // uses an entry point on the same thread would otherwise deadlock.
    std::recursive_mutex mutex;
    int initResult = 1;
    int grabberDelayMs = 0;
    std::vector<Device> devices;
    std::set<Grabber*> grabbers;
    std::set<Sink*> sinks;
    std::string log;
    FakeIcFrameSource source = nullptr;
    void* context = nullptr;
};

// Built on first use. It takes no lock itself, so callers lock the mutex before they touch the
// members.
State& state()
{
    static State s;
    return s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Picks the sequence length from the lead byte: C3 A9 gives (3 << 6) | 0x29 = 0xE9, and E4 B8 AD
// gives 0x4E2D. A null pointer gives an empty name.
std::u16string wide(const char* utf8)
{
    // The tests' names are ASCII or two- and three-byte UTF-8.
    std::u16string out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*p) {
        if (*p < 0x80) {
            out += char16_t(*p++);
        } else if ((*p & 0xe0) == 0xc0) {
            out += char16_t(((p[0] & 0x1f) << 6) | (p[1] & 0x3f));
            p += 2;
        } else {
            out += char16_t(((p[0] & 0x0f) << 12) | ((p[1] & 0x3f) << 6) | (p[2] & 0x3f));
            p += 3;
        }
    }
    return out;
}

// The caller holds the lock. Device 0 with "StartLive 0" gives the line "0 StartLive 0"; a
// negative device is written as "-".
void logLine(State& s, int device, const std::string& text)
{
    s.log += (device < 0 ? std::string("-") : std::to_string(device)) + " " + text + "\n";
}

// Compares the address with the live grabbers before anything is read through it, so null,
// released and foreign pointers all give null.
Grabber* grabberOf(State& s, void* g)
{
    Grabber* p = static_cast<Grabber*>(g);
    return s.grabbers.count(p) ? p : nullptr;
}

// Asking uses the failure up: erase returns 1 the first time and 0 afterwards, so the call after a
// failed one succeeds. Callers test their other conditions first, which keeps an armed failure for
// a call that gets that far.
bool fails(State& s, int device, const std::string& callName)
{
    if (device < 0 || device >= int(s.devices.size()))
        return false;
    return s.devices[size_t(device)].failOn.erase(callName) > 0;
}

// Skips the text before the first parenthesis, which must be at least one character, then reads
// the size: "Y800 (640x480)" gives w = 640 and h = 480. Without both numbers the result is false.
bool sizeOf(const std::string& format, int& w, int& h)
{
    return std::sscanf(format.c_str(), "%*[^(](%dx%d)", &w, &h) == 2;
}

} // namespace

FAKE_EXPORT void FakeIc_Reset(void)
{
    State& s = state();
    Lock l(s.mutex);
    // The objects are freed while the sets still list them; clearing the sets afterwards makes old
    // pointers unknown to the lookups.
    for (Grabber* g : s.grabbers)
        delete g;
    for (Sink* k : s.sinks)
        delete k;
    s.grabbers.clear();
    s.sinks.clear();
    s.devices.clear();
    s.log.clear();
    s.initResult = 1;
    s.grabberDelayMs = 0;
    s.source = nullptr;
    s.context = nullptr;
}

FAKE_EXPORT void FakeIc_SetInitResult(int value)
{
    Lock l(state().mutex);
    state().initResult = value;
}

FAKE_EXPORT void FakeIc_SetGrabberDelay(int ms)
{
    Lock l(state().mutex);
    state().grabberDelayMs = ms;
}

// The returned number is the index in the device list. It stays valid until FakeIc_Reset, since
// devices are otherwise only appended.
FAKE_EXPORT int FakeIc_AddDevice(const char* friendlyName, const char* uniqueName)
{
    State& s = state();
    Lock l(s.mutex);
    Device d;
    d.friendly = wide(friendlyName);
    d.unique = wide(uniqueName);
    d.friendlyUtf8 = friendlyName ? friendlyName : "";
    d.uniqueUtf8 = uniqueName ? uniqueName : "";
    s.devices.push_back(d);
    return int(s.devices.size()) - 1;
}

FAKE_EXPORT void FakeIc_AddFormat(int device, const char* format)
{
    Lock l(state().mutex);
    // An index outside the list makes at() throw std::out_of_range rather than touch other memory.
    state().devices.at(size_t(device)).formats.push_back(format);
}

FAKE_EXPORT void FakeIc_FailOn(int device, const char* callName)
{
    Lock l(state().mutex);
    state().devices.at(size_t(device)).failOn.insert(callName);
}

FAKE_EXPORT void FakeIc_ScriptSnaps(int device, const int* results, int count)
{
    Lock l(state().mutex);
    for (int i = 0; i < count; ++i)
        state().devices.at(size_t(device)).snaps.push_back(results[i]);
}

FAKE_EXPORT void FakeIc_SetRawFrame(int device, const unsigned char* bytes, int size)
{
    Lock l(state().mutex);
    state().devices.at(size_t(device)).raw.assign(bytes, bytes + size);
}

FAKE_EXPORT void FakeIc_LoseDevice(int device)
{
    Lock l(state().mutex);
    state().devices.at(size_t(device)).lost = true;
}

FAKE_EXPORT void FakeIc_SetFrameSource(FakeIcFrameSource source, void* context)
{
    Lock l(state().mutex);
    // Callback and context change under one lock, so a snap cannot pair a new callback with an old
    // context.
    state().source = source;
    state().context = context;
}

FAKE_EXPORT int FakeIc_CallLog(char* out, int size)
{
    State& s = state();
    Lock l(s.mutex);
    if (out && size > 0)
        std::snprintf(out, size_t(size), "%s", s.log.c_str());
    // The full length without the NUL, even when the copy was cut short; a caller can ask with a
    // null buffer first and then allocate one byte more.
    return int(s.log.size());
}

FAKE_EXPORT int FakeIc_Grabbers(void)
{
    Lock l(state().mutex);
    return int(state().grabbers.size());
}

FAKE_EXPORT int OvIc_InitLibrary(void)
{
    State& s = state();
    Lock l(s.mutex);
    logLine(s, -1, "InitLibrary");
    return s.initResult;
}

FAKE_EXPORT void* OvIc_CreateGrabber(void)
{
    int delay = 0;
    {
        // Only the delay is read under this lock. Sleeping with it held would block the other
        // entry points for the whole delay.
        Lock l(state().mutex);
        delay = state().grabberDelayMs;
    }
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = new Grabber;
    s.grabbers.insert(g);
    return g;
}

FAKE_EXPORT void OvIc_ReleaseGrabber(void* grabber)
{
    State& s = state();
    Lock l(s.mutex);
    if (Grabber* g = grabberOf(s, grabber)) {
        s.grabbers.erase(g);
        delete g;
    }
}

FAKE_EXPORT int OvIc_DeviceCount(void* grabber)
{
    State& s = state();
    Lock l(s.mutex);
    logLine(s, -1, "DeviceCount");
    return grabberOf(s, grabber) ? int(s.devices.size()) : 0;
}

FAKE_EXPORT int OvIc_DeviceName(void* grabber, int index, int unique, unsigned short* out, int capacity)
{
    State& s = state();
    Lock l(s.mutex);
    if (!grabberOf(s, grabber) || index < 0 || index >= int(s.devices.size()) || capacity <= 0)
        return 0;
    const std::u16string& name = unique ? s.devices[size_t(index)].unique : s.devices[size_t(index)].friendly;
    const int n = std::min<int>(int(name.size()), capacity);
    for (int i = 0; i < n; ++i)
        out[i] = name[size_t(i)];
    out[n] = 0;
    return n;
}

FAKE_EXPORT int OvIc_OpenDevByUniqueName(void* grabber, const char* name)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    int device = -1;
    for (size_t i = 0; i < s.devices.size(); ++i) {
        const Device& d = s.devices[i];
        // The friendly name counts only for a device that has no unique name. The loop runs on
        // after a match, so among equal names the last device wins.
        if (d.uniqueUtf8 == name || (d.uniqueUtf8.empty() && d.friendlyUtf8 == name))
            device = int(i);
    }
    // Logged before the checks, so refused attempts appear in the log too.
    logLine(s, device, std::string("OpenDevByUniqueName ") + name);
    if (!g || device < 0 || fails(s, device, "OpenDevByUniqueName"))
        return 0;
    g->device = device;
    g->live = false;
    g->error.clear();
    return 1;
}

FAKE_EXPORT int OvIc_IsDevOpen(void* grabber)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    return g && g->device >= 0;
}

FAKE_EXPORT int OvIc_IsDevValid(void* grabber)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    return g && g->device >= 0 && !s.devices[size_t(g->device)].lost;
}

FAKE_EXPORT int OvIc_CloseDev(void* grabber)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    if (!g)
        return 0;
    logLine(s, g->device, "CloseDev");
    g->device = -1;
    g->live = false;
    return 1;
}

FAKE_EXPORT int OvIc_GetLastError(void* grabber, char* text, int size)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    if (!g || g->error.empty())
        return 0;
    if (text && size > 0)
        std::snprintf(text, size_t(size), "%s", g->error.c_str());
    return 1;
}

FAKE_EXPORT int OvIc_VideoFormatCount(void* grabber)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    return g && g->device >= 0 ? int(s.devices[size_t(g->device)].formats.size()) : 0;
}

FAKE_EXPORT int OvIc_VideoFormatText(void* grabber, int index, char* out, int size)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    if (!g || g->device < 0 || index < 0 || index >= int(s.devices[size_t(g->device)].formats.size()))
        return 0;
    std::snprintf(out, size_t(size), "%s", s.devices[size_t(g->device)].formats[size_t(index)].c_str());
    return 1;
}

FAKE_EXPORT int OvIc_SetVideoFormat(void* grabber, const char* format)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    if (!g)
        return 0;
    logLine(s, g->device, std::string("SetVideoFormat ") + format);
    if (fails(s, g->device, "SetVideoFormat"))
        return 0;
    // The text is stored without checking it against the device's format list; its size is read
    // later, at the snap. A change of format also ends live mode.
    g->format = format;
    g->live = false;
    return 1;
}

FAKE_EXPORT void* OvIc_CreateFrameHandlerSink(int frameType, int bufferCount)
{
    State& s = state();
    Lock l(s.mutex);
    Sink* k = new Sink;
    k->type = frameType;
    k->buffers = bufferCount;
    s.sinks.insert(k);
    logLine(s, -1, "CreateFrameHandlerSink " + std::to_string(frameType) + " " + std::to_string(bufferCount));
    return k;
}

FAKE_EXPORT void OvIc_ReleaseSink(void* sink)
{
    State& s = state();
    Lock l(s.mutex);
    Sink* k = static_cast<Sink*>(sink);
    if (!s.sinks.count(k))
        return;
    // Grabbers must drop the sink before it is freed. OvIc_StartLive then finds no sink and
    // refuses, instead of holding a dangling pointer.
    for (Grabber* g : s.grabbers)
        if (g->sink == k)
            g->sink = nullptr;
    s.sinks.erase(k);
    delete k;
}

FAKE_EXPORT int OvIc_SetSnapMode(void* sink, int on)
{
    State& s = state();
    Lock l(s.mutex);
    Sink* k = static_cast<Sink*>(sink);
    if (!s.sinks.count(k))
        return 0;
    k->snap = on != 0;
    logLine(s, -1, "SetSnapMode " + std::to_string(on));
    return 1;
}

FAKE_EXPORT int OvIc_SetSinkType(void* grabber, void* sink)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    Sink* k = static_cast<Sink*>(sink);
    if (!g || !s.sinks.count(k))
        return 0;
    // Linked both ways: the grabber needs the sink for OvIc_StartLive, the sink needs the grabber
    // for OvIc_SnapImages.
    g->sink = k;
    k->grabber = g;
    logLine(s, g->device, "SetSinkType");
    return 1;
}

FAKE_EXPORT int OvIc_SetFPS(void* grabber, double fps)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    if (!g)
        return 0;
    char text[32];
    std::snprintf(text, sizeof text, "SetFPS %g", fps);
    logLine(s, g->device, text);
    return 1;
}

FAKE_EXPORT int OvIc_StartLive(void* grabber, int showWindow)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    if (!g)
        return 0;
    logLine(s, g->device, "StartLive " + std::to_string(showWindow));
    // The armed failure is asked for last, so a start without a device or sink does not use it up.
    if (g->device < 0 || !g->sink || fails(s, g->device, "StartLive"))
        return 0;
    g->live = true;
    return 1;
}

FAKE_EXPORT int OvIc_IsLive(void* grabber)
{
    State& s = state();
    Lock l(s.mutex);
    Grabber* g = grabberOf(s, grabber);
    return g && g->live;
}

FAKE_EXPORT int OvIc_SnapImages(void* sink, int count, unsigned int timeoutMs, char* error, int size)
{
    State& s = state();
    Lock l(s.mutex);
    Sink* k = static_cast<Sink*>(sink);
    // Releasing a grabber does not clear the sink's pointer to it, so the pointer is looked up
    // among the live grabbers before its device is read.
    if (!s.sinks.count(k) || !k->grabber || !s.grabbers.count(k->grabber) || k->grabber->device < 0) {
        std::snprintf(error, size_t(size), "no device");
        return 1;
    }
    Grabber* g = k->grabber;
    Device& d = s.devices[size_t(g->device)];
    logLine(s, g->device, "SnapImages " + std::to_string(count) + " " + std::to_string(timeoutMs));
    int result = 0;
    if (!d.snaps.empty()) {
        // One result is taken per snap, failed or not: a queue of 0, 5 gives a picture, then "snap
        // error 5", then pictures again.
        result = d.snaps.front();
        d.snaps.pop_front();
    }
    if (result != 0) {
        std::snprintf(error, size_t(size), "snap error %d", result);
        return result;
    }
    int w = 0;
    int h = 0;
    if (!sizeOf(g->format, w, h))
        return 1;
    if (!d.raw.empty()) {
        k->last = d.raw;
        return 0;
    }
    // Without a frame source the picture is one flat grey that tells cameras apart: device 2 gives
    // 0x42.
    std::vector<unsigned char> grey(size_t(w) * size_t(h), std::uint8_t(0x40 + g->device));
    if (s.source)
        s.source(s.context, g->device, grey.data(), w, h);
    if (k->type == OvIcFrameY800) {
        k->last.resize(grey.size());
        // The source writes the top row first and Y800 is stored bottom-up, so with h = 3 row 0
        // lands at offset 2 * w and row 2 at offset 0.
        for (int row = 0; row < h; ++row)
            std::memcpy(&k->last[size_t(h - 1 - row) * size_t(w)], &grey[size_t(row) * size_t(w)], size_t(w));
    } else {
        k->last.resize(grey.size() * 3);
        for (size_t i = 0; i < grey.size(); ++i) {
            // The three bytes differ on purpose of order: grey 200 becomes 50, 100, 200, so a
            // reader that swaps channels gets other values. The row order stays top first here.
            k->last[3 * i] = std::uint8_t(grey[i] / 4);
            k->last[3 * i + 1] = std::uint8_t(grey[i] / 2);
            k->last[3 * i + 2] = grey[i];
        }
    }
    return 0;
}

FAKE_EXPORT const unsigned char* OvIc_GetLastAcqMemBuffer(void* sink, int* size)
{
    State& s = state();
    Lock l(s.mutex);
    Sink* k = static_cast<Sink*>(sink);
    if (!s.sinks.count(k) || k->last.empty())
        return nullptr;
    *size = int(k->last.size());
    // The memory belongs to the sink. The next successful snap may move or overwrite it, and
    // releasing the sink frees it.
    return k->last.data();
}
