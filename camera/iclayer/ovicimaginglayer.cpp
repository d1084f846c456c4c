// Our IC Imaging Control layer (camera/iclayer.h) over Aravis, the open GenICam library: The
// Imaging Source's GigE Vision and USB3 Vision cameras, and any other such camera, are listed,
// opened in a video format ("Y800 (640x480)", "RGB24 (640x480)": the pixel format and frame
// size set on the camera), run live and snapped one frame at a time.
#include "camera/arvlisted.h"
#include "camera/iclayer.h"

#include <algorithm>
#include <arv.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// Wraps Aravis in opaque grabber and sink handles, which the calls look up in the sets of state()
// so that a null or unknown pointer gives a failure value. A caller opens a device by name, sets a
// video format, binds a sink, starts live and then snaps; starting needs both an open camera and a
// bound sink. Completed frames wait in the stream's buffers until OvIc_SnapImages pops one,
// converts it into the sink's own memory and hands the buffer back. The state lock covers the two
// sets and changes to the links between grabbers and sinks, not the work done on an object once it
// is found.
#define OVIC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Also bounds the drain at the start of a snap: at most this many completed buffers can be waiting
// in the stream.
constexpr int kStreamBuffers = 4;

// One device of a scan: `id` is the Aravis identifier, `friendly` and `unique` are the names
// callers see and open by.
struct Entry {
    std::string id;
    std::string serial; // as listed; empty when the device gave none
    std::string friendly;
    std::string unique;
};

struct Sink;

// Holds one reference each on its camera and stream, dropped by closeDevice() and stopLive(). The
// sink is borrowed: releasing it sets this pointer to null.
struct Grabber {
    std::vector<Entry> listed;
    ArvCamera* camera = nullptr;
    ArvStream* stream = nullptr;
    // Atomic because Aravis can raise the control-lost signal on a thread of its own while a call
    // reads the flag.
    std::atomic<bool> lost{false};
    gulong lostHandler = 0;
    std::vector<std::string> formats;
    std::string error;
    Sink* sink = nullptr;
    // Zero or less leaves the camera's rate as it is.
    double fps = 0;
    bool live = false;
    int width = 0;
    int height = 0;
    bool y800 = true;
};

struct Sink {
    int type = OvIcFrameY800;
    bool snap = false;
    Grabber* grabber = nullptr;
    // The last converted frame. Callers get a pointer straight into this vector, so it holds until
    // the next snap into this sink or the sink's release.
    std::vector<unsigned char> last;
};

struct State {
    std::mutex lock;
    std::set<Grabber*> grabbers;
    std::set<Sink*> sinks;
};

State& state()
{
    static State s;
    return s;
}

// The lock is held for the lookup alone, so the pointer is good only as long as nobody releases
// the grabber; a release must not run beside another call on the same handle.
Grabber* grabberOf(void* g)
{
    std::lock_guard<std::mutex> l(state().lock);
    return state().grabbers.count(static_cast<Grabber*>(g)) ? static_cast<Grabber*>(g) : nullptr;
}

Sink* sinkOf(void* k)
{
    std::lock_guard<std::mutex> l(state().lock);
    return state().sinks.count(static_cast<Sink*>(k)) ? static_cast<Sink*>(k) : nullptr;
}

// Consumes the error: the message is copied first because it is freed with it. Only the local
// parameter becomes null, so the caller must not use its own pointer afterwards.
std::string textOf(GError* error)
{
    std::string text = error && error->message ? error->message : "error";
    g_clear_error(&error);
    return text;
}

// The Imaging Source names its devices "<model> <serial>"; the friendly name is the model.
std::vector<Entry> listDevices()
{
    // The strings read below belong to Aravis's device list, which a later update may rebuild, so
    // each entry keeps copies.
    arv_update_device_list();
    std::vector<Entry> out;
    const unsigned int n = arv_get_n_devices();
    for (unsigned int i = 0; i < n; ++i) {
        const char* id = arv_get_device_id(i);
        const char* model = arv_get_device_model(i);
        const char* serial = arv_get_device_serial_nbr(i);
        // A skipped device shifts the ones after it, so callers' indexes are positions in the
        // returned vector, not Aravis's own.
        if (!id)
            continue;
        Entry e;
        e.id = id;
        e.serial = serial ? serial : "";
        e.friendly = model && *model ? model : id;
        // Model "CamA" with serial "123" gives "CamA 123"; without a serial the id takes its
        // place, which still tells two cameras of one model apart.
        e.unique = e.friendly + " " + (serial && *serial ? serial : id);
        out.push_back(e);
    }
    return out;
}

void onControlLost(ArvDevice*, gpointer user) { static_cast<Grabber*>(user)->lost = true; }

// Also cleans up after a start that failed halfway, when a stream exists but `live` is still
// false. Acquisition stops before the stream goes, so the camera is not left sending to a stream
// that no longer exists; an error from stopping is ignored, as the stream must go either way.
void stopLive(Grabber* g)
{
    if (!g->live && !g->stream)
        return;
    if (g->camera)
        arv_camera_stop_acquisition(g->camera, nullptr);
    if (g->stream)
        g_object_unref(g->stream);
    g->stream = nullptr;
    g->live = false;
}

// Leaves the grabber ready for another device; its sink and frame rate are kept. The stream goes
// first, while the camera it came from still exists.
void closeDevice(Grabber* g)
{
    stopLive(g);
    if (g->camera) {
        // The handler carries the grabber as its user data, so it is disconnected before the
        // camera reference goes and before the grabber can be deleted.
        if (g->lostHandler)
            g_signal_handler_disconnect(arv_camera_get_device(g->camera), g->lostHandler);
        g_object_unref(g->camera);
    }
    g->lostHandler = 0;
    g->camera = nullptr;
    g->lost = false;
    g->formats.clear();
}

bool hasFormat(const std::vector<std::string>& available, const char* name)
{
    return std::find(available.begin(), available.end(), name) != available.end();
}

// The first of `wanted` the camera offers.
const char* pick(const std::vector<std::string>& available, std::initializer_list<const char*> wanted)
{
    for (const char* w : wanted)
        if (hasFormat(available, w))
            return w;
    return nullptr;
}

std::vector<std::string> pixelFormats(ArvCamera* camera)
{
    std::vector<std::string> out;
    guint n = 0;
    const char** names = arv_camera_dup_available_pixel_formats_as_strings(camera, &n, nullptr);
    for (guint i = 0; names && i < n; ++i)
        out.emplace_back(names[i]);
    // Only the array is ours to free; the names in it belong to the camera.
    g_free(names);
    return out;
}

// In order of preference, and limited to formats convert() can read; a name added here needs a
// branch there. Bayer bytes are used as grey values as they stand. Both lists hold the same seven
// names, so a camera with any of them offers both frame types, but RGB24 from a Mono8 or Bayer
// source repeats one byte in all three channels.
const std::initializer_list<const char*> kGreyFormats = {"Mono8",    "BayerGR8", "BayerRG8", "BayerGB8",
                                                         "BayerBG8", "RGB8",     "BGR8"};
const std::initializer_list<const char*> kColourFormats = {"RGB8",     "BGR8",     "Mono8",   "BayerGR8",
                                                           "BayerRG8", "BayerGB8", "BayerBG8"};

// The camera's current size and its largest, and the usual sizes that fit, in each of the two
// frame types.
std::vector<std::string> videoFormats(ArvCamera* camera)
{
    // The queries below ignore errors and leave zeros behind, which the size check further down
    // drops.
    int x = 0, y = 0, w = 0, h = 0, wMin = 0, wMax = 0, hMin = 0, hMax = 0;
    arv_camera_get_region(camera, &x, &y, &w, &h, nullptr);
    arv_camera_get_width_bounds(camera, &wMin, &wMax, nullptr);
    arv_camera_get_height_bounds(camera, &hMin, &hMax, nullptr);
    // At least 1, since the remainders below would otherwise divide by zero.
    const int wStep = std::max(arv_camera_get_width_increment(camera, nullptr), 1);
    const int hStep = std::max(arv_camera_get_height_increment(camera, nullptr), 1);
    std::vector<std::pair<int, int>> sizes = {{w, h}, {wMax, hMax}};
    const std::pair<int, int> usual[] = {{640, 480},   {720, 480},   {744, 480},   {1024, 768},  {1280, 720},
                                         {1280, 960},  {1280, 1024}, {1440, 1080}, {1600, 1200}, {1920, 1080},
                                         {1920, 1200}, {2048, 1536}, {2448, 2048}, {2592, 1944}, {3072, 2048}};
    // With a height step of 16, 1920x1080 is left out because 1080 % 16 is 8; with a step of 8 it
    // stays. The current and largest sizes are taken without this test.
    for (const auto& s : usual)
        if (s.first >= wMin && s.first <= wMax && s.second >= hMin && s.second <= hMax && s.first % wStep == 0
            && s.second % hStep == 0)
            sizes.push_back(s);
    const std::vector<std::string> available = pixelFormats(camera);
    std::vector<std::string> out;
    for (const char* type : {"Y800", "RGB24"}) {
        if (!pick(available, std::string(type) == "Y800" ? kGreyFormats : kColourFormats))
            continue;
        for (const auto& s : sizes) {
            if (s.first <= 0 || s.second <= 0)
                continue;
            char text[64];
            std::snprintf(text, sizeof text, "%s (%dx%d)", type, s.first, s.second);
            // The current size is often also the largest or a usual one, so each text is added
            // once.
            if (std::find(out.begin(), out.end(), text) == out.end())
                out.emplace_back(text);
        }
    }
    return out;
}

// One buffer of the camera as the sink's frame type: Y800 rows bottom-up, RGB24 as blue, green,
// red bytes, rows top-down.
bool convert(ArvBuffer* buffer, int type, std::vector<unsigned char>& out, std::string& error)
{
    size_t bytes = 0;
    const auto* data = static_cast<const unsigned char*>(arv_buffer_get_image_data(buffer, &bytes));
    const int w = arv_buffer_get_image_width(buffer);
    const int h = arv_buffer_get_image_height(buffer);
    const ArvPixelFormat format = arv_buffer_get_image_pixel_format(buffer);
    const bool colour = format == ARV_PIXEL_FORMAT_RGB_8_PACKED || format == ARV_PIXEL_FORMAT_BGR_8_PACKED;
    const bool grey = format == ARV_PIXEL_FORMAT_MONO_8 || format == ARV_PIXEL_FORMAT_BAYER_GR_8
        || format == ARV_PIXEL_FORMAT_BAYER_RG_8 || format == ARV_PIXEL_FORMAT_BAYER_GB_8
        || format == ARV_PIXEL_FORMAT_BAYER_BG_8;
    if (!colour && !grey) {
        error = "pixel format " + std::to_string(format) + " is not supported";
        return false;
    }
    // Negative sizes count as 0, so they cannot wrap into a huge size_t and are refused as
    // incomplete.
    const size_t n = size_t(std::max(w, 0)) * size_t(std::max(h, 0));
    // 640x480 needs 307200 bytes in grey and 921600 in colour. All checks come before `out` is
    // resized, so a refused frame leaves the previous image in place.
    if (!data || n == 0 || bytes < n * (colour ? 3 : 1)) {
        error = "incomplete frame";
        return false;
    }
    const bool rgb = format == ARV_PIXEL_FORMAT_RGB_8_PACKED;
    // Reads pixel i as blue, green, red, with the rows taken as packed without padding: colour
    // starts at byte 3 * i, grey at byte i.
    const auto bgrAt = [&](size_t i, unsigned char* bgr) {
        if (!colour) {
            bgr[0] = bgr[1] = bgr[2] = data[i];
            return;
        }
        const unsigned char* p = data + 3 * i;
        bgr[0] = rgb ? p[2] : p[0];
        bgr[1] = p[1];
        bgr[2] = rgb ? p[0] : p[2];
    };
    if (type == OvIcFrameY800) {
        out.resize(n);
        for (int row = 0; row < h; ++row) {
            // Flips the image: with h = 480, row 0 of the camera lands in row 479 of the output.
            unsigned char* dst = out.data() + size_t(h - 1 - row) * size_t(w);
            for (int col = 0; col < w; ++col) {
                unsigned char bgr[3];
                bgrAt(size_t(row) * size_t(w) + size_t(col), bgr);
                // The weights add up to 1000, so white stays 255 and the result fits a byte; pure
                // red gives 299 * 255 / 1000 = 76.
                dst[col] =
                    colour ? static_cast<unsigned char>((114 * bgr[0] + 587 * bgr[1] + 299 * bgr[2]) / 1000) : bgr[0];
            }
        }
    } else {
        out.resize(3 * n);
        for (size_t i = 0; i < n; ++i)
            bgrAt(i, out.data() + 3 * i);
    }
    return true;
}

} // namespace

OVIC_EXPORT int OvIc_InitLibrary(void) { return 1; }

OVIC_EXPORT void* OvIc_CreateGrabber(void)
{
    Grabber* g = new Grabber;
    std::lock_guard<std::mutex> l(state().lock);
    state().grabbers.insert(g);
    return g;
}

// The device is closed before the lock is taken. Sinks that pointed here are then unlinked, so a
// later snap on them reports "no live device" instead of following a deleted grabber.
OVIC_EXPORT void OvIc_ReleaseGrabber(void* grabber)
{
    Grabber* g = grabberOf(grabber);
    if (!g)
        return;
    closeDevice(g);
    std::lock_guard<std::mutex> l(state().lock);
    for (Sink* k : state().sinks)
        if (k->grabber == g)
            k->grabber = nullptr;
    state().grabbers.erase(g);
    delete g;
}

// Rescans and stores the result; the indexes of OvIc_DeviceName refer to this list until the next
// count, and before the first one there are no names.
OVIC_EXPORT int OvIc_DeviceCount(void* grabber)
{
    Grabber* g = grabberOf(grabber);
    if (!g)
        return 0;
    g->listed = listDevices();
    return int(g->listed.size());
}

OVIC_EXPORT int OvIc_DeviceName(void* grabber, int index, int unique, unsigned short* out, int capacity)
{
    Grabber* g = grabberOf(grabber);
    if (!g || !out || capacity <= 0 || index < 0 || index >= int(g->listed.size()))
        return 0;
    const Entry& e = g->listed[size_t(index)];
    const std::string& utf8 = unique ? e.unique : e.friendly;
    gunichar2* wide = g_utf8_to_utf16(utf8.c_str(), -1, nullptr, nullptr, nullptr);
    int n = 0;
    // One place is kept for the NUL: "Camera" with capacity 5 becomes "Came" and returns 4. If the
    // conversion fails, the text is empty and the result 0.
    for (; wide && wide[n] && n < capacity - 1; ++n)
        out[n] = wide[n];
    out[n] = 0;
    g_free(wide);
    return n;
}

OVIC_EXPORT int OvIc_OpenDevByUniqueName(void* grabber, const char* uniqueName)
{
    Grabber* g = grabberOf(grabber);
    if (!g || !uniqueName)
        return 0;
    // The current device is closed before the name is looked up, so a failed open leaves the
    // grabber with no device.
    closeDevice(g);
    // The device of that unique name; else the first of that friendly name (a model name that
    // several cameras may share).
    const std::vector<Entry> listed = listDevices();
    const Entry* meant = nullptr;
    // Two passes, so that a unique name anywhere in the list wins over a friendly name that comes
    // earlier.
    for (const Entry& e : listed)
        if (!meant && e.unique == uniqueName)
            meant = &e;
    for (const Entry& e : listed)
        if (!meant && e.friendly == uniqueName)
            meant = &e;
    if (!meant) {
        g->error = std::string("no device named ") + uniqueName;
        return 0;
    }
    g->camera = ovarv::openListedCamera(meant->id, meant->serial, &g->error);
    if (!g->camera)
        return 0;
    g->lostHandler = g_signal_connect(arv_camera_get_device(g->camera), "control-lost", G_CALLBACK(onControlLost), g);
    g->formats = videoFormats(g->camera);
    g->error.clear();
    return 1;
}

OVIC_EXPORT int OvIc_IsDevOpen(void* grabber)
{
    Grabber* g = grabberOf(grabber);
    return g && g->camera;
}

// A lost camera still counts as open until it is closed, but no longer as valid.
OVIC_EXPORT int OvIc_IsDevValid(void* grabber)
{
    Grabber* g = grabberOf(grabber);
    return g && g->camera && !g->lost;
}

OVIC_EXPORT int OvIc_CloseDev(void* grabber)
{
    Grabber* g = grabberOf(grabber);
    if (!g)
        return 0;
    closeDevice(g);
    return 1;
}

// Reading does not clear the error: it stays until a later failure replaces it or a device opens
// successfully. Loss gets its text here because the signal handler sets no more than the flag, and
// an earlier error takes precedence over it. Snap failures go to the snap call's own text buffer
// instead.
OVIC_EXPORT int OvIc_GetLastError(void* grabber, char* text, int size)
{
    Grabber* g = grabberOf(grabber);
    if (!g)
        return 0;
    if (g->lost && g->error.empty())
        g->error = "device lost";
    if (g->error.empty())
        return 0;
    if (text && size > 0)
        std::snprintf(text, size_t(size), "%s", g->error.c_str());
    return 1;
}

OVIC_EXPORT int OvIc_VideoFormatCount(void* grabber)
{
    Grabber* g = grabberOf(grabber);
    return g && g->camera ? int(g->formats.size()) : 0;
}

OVIC_EXPORT int OvIc_VideoFormatText(void* grabber, int index, char* out, int size)
{
    Grabber* g = grabberOf(grabber);
    if (!g || !g->camera || !out || size <= 0 || index < 0 || index >= int(g->formats.size()))
        return 0;
    std::snprintf(out, size_t(size), "%s", g->formats[size_t(index)].c_str());
    return 1;
}

// The frame size becomes the camera's region (from its corner), the frame type its pixel format.
OVIC_EXPORT int OvIc_SetVideoFormat(void* grabber, const char* format)
{
    Grabber* g = grabberOf(grabber);
    if (!g || !g->camera || !format)
        return 0;
    char type[16] = {};
    int w = 0;
    int h = 0;
    // "RGB24 (640x480)" fills all three values; %15s leaves room for the NUL in `type`. The size
    // is not compared with the listed formats, so it is the camera that accepts or refuses it.
    if (std::sscanf(format, "%15s (%dx%d)", type, &w, &h) != 3 || w <= 0 || h <= 0
        || (std::strcmp(type, "Y800") != 0 && std::strcmp(type, "RGB24") != 0)) {
        g->error = std::string("unknown video format ") + format;
        return 0;
    }
    const bool y800 = std::strcmp(type, "Y800") == 0;
    // pixelFormats() gives a temporary, but pick() returns the literal from the wanted list, so
    // `pixel` outlives this statement.
    const char* pixel = pick(pixelFormats(g->camera), y800 ? kGreyFormats : kColourFormats);
    if (!pixel) {
        g->error = std::string("the camera has no pixel format for ") + format;
        return 0;
    }
    // The stream's buffers were allocated for the old payload, so live ends here and
    // OvIc_StartLive must be called again after a change.
    stopLive(g);
    GError* error = nullptr;
    arv_camera_set_pixel_format_from_string(g->camera, pixel, &error);
    // Skipped if the pixel format was refused; if the region fails instead, the new pixel format
    // stays set on the camera.
    if (!error)
        arv_camera_set_region(g->camera, 0, 0, w, h, &error);
    if (error) {
        g->error = textOf(error);
        return 0;
    }
    g->width = w;
    g->height = h;
    g->y800 = y800;
    return 1;
}

// The buffer count is ignored, as a sink keeps one image; any type other than RGB24 becomes Y800.
OVIC_EXPORT void* OvIc_CreateFrameHandlerSink(int frameType, int)
{
    Sink* k = new Sink;
    k->type = frameType == OvIcFrameRgb24 ? OvIcFrameRgb24 : OvIcFrameY800;
    std::lock_guard<std::mutex> l(state().lock);
    state().sinks.insert(k);
    return k;
}

OVIC_EXPORT void OvIc_ReleaseSink(void* sink)
{
    // Lookup and removal share one hold of the lock. sinkOf() cannot be used under it, because the
    // mutex is not recursive.
    std::lock_guard<std::mutex> l(state().lock);
    Sink* k = static_cast<Sink*>(sink);
    if (!state().sinks.count(k))
        return;
    for (Grabber* g : state().grabbers)
        if (g->sink == k)
            g->sink = nullptr;
    state().sinks.erase(k);
    delete k;
}

OVIC_EXPORT int OvIc_SetSnapMode(void* sink, int on)
{
    Sink* k = sinkOf(sink);
    if (!k)
        return 0;
    k->snap = on != 0;
    return 1;
}

OVIC_EXPORT int OvIc_SetSinkType(void* grabber, void* sink)
{
    Grabber* g = grabberOf(grabber);
    Sink* k = sinkOf(sink);
    if (!g || !k)
        return 0;
    // Taken after both lookups, which lock the same mutex themselves. The link goes both ways:
    // starting live checks the grabber's sink, and a snap begins at the sink and needs its
    // grabber.
    std::lock_guard<std::mutex> l(state().lock);
    g->sink = k;
    k->grabber = g;
    return 1;
}

// Takes effect at the next OvIc_StartLive; a running stream keeps its rate.
OVIC_EXPORT int OvIc_SetFPS(void* grabber, double fps)
{
    Grabber* g = grabberOf(grabber);
    if (!g)
        return 0;
    g->fps = fps;
    return 1;
}

// Free-running acquisition into a few buffers; a snap takes the next one that completes.
OVIC_EXPORT int OvIc_StartLive(void* grabber, int)
{
    Grabber* g = grabberOf(grabber);
    if (!g || !g->camera || !g->sink)
        return 0;
    stopLive(g);
    // Each step runs only while `error` is null, so the first failure skips the rest and reaches
    // the single cleanup below.
    GError* error = nullptr;
    arv_camera_set_acquisition_mode(g->camera, ARV_ACQUISITION_MODE_CONTINUOUS, &error);
    // A camera left waiting for a trigger would send nothing, and each snap would time out.
    if (!error)
        arv_camera_clear_triggers(g->camera, &error);
    // Not every camera takes a frame rate; it then runs at its own.
    if (!error && g->fps > 0 && arv_camera_is_frame_rate_available(g->camera, nullptr))
        arv_camera_set_frame_rate(g->camera, g->fps, nullptr);
    guint payload = 0;
    // Asked for after the settings above, since the buffers must hold a whole frame as the camera
    // is now configured.
    if (!error)
        payload = arv_camera_get_payload(g->camera, &error);
    if (!error)
        g->stream = arv_camera_create_stream(g->camera, nullptr, nullptr, &error);
    if (!error) {
        // Queued before acquisition starts, so the first frame has somewhere to go; the stream
        // takes ownership of the buffers.
        for (int i = 0; i < kStreamBuffers; ++i)
            arv_stream_push_buffer(g->stream, arv_buffer_new_allocate(payload));
        arv_camera_start_acquisition(g->camera, &error);
    }
    if (error) {
        g->error = textOf(error);
        stopLive(g);
        return 0;
    }
    g->live = true;
    return 1;
}

OVIC_EXPORT int OvIc_IsLive(void* grabber)
{
    Grabber* g = grabberOf(grabber);
    return g && g->live;
}

// Frames that completed before the call are handed back unseen: a snap shows the camera as it
// is after the call, with the settings made before it.
OVIC_EXPORT int OvIc_SnapImages(void* sink, int count, unsigned int timeoutMs, char* error, int size)
{
    const auto failWith = [&](const std::string& text) {
        if (error && size > 0)
            std::snprintf(error, size_t(size), "%s", text.c_str());
        return 1;
    };
    Sink* k = sinkOf(sink);
    Grabber* g = k ? grabberOf(k->grabber) : nullptr;
    if (!g || !g->live || !g->stream)
        return failWith("no live device");
    // Bounded by the buffer count, so a fast camera that keeps refilling the buffers cannot hold
    // the call here.
    for (int i = 0; i < kStreamBuffers; ++i) {
        ArvBuffer* stale = arv_stream_try_pop_buffer(g->stream);
        if (!stale)
            break;
        arv_stream_push_buffer(g->stream, stale);
    }
    // In microseconds, and one deadline for the whole call: 1000 ms covers all `count` frames
    // together.
    const gint64 end = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    // Only good frames count; a damaged one is dropped and the wait goes on until the deadline. A
    // count of zero or less takes one frame, and with several the last one remains in the sink.
    for (int taken = 0; taken < std::max(count, 1);) {
        const gint64 left = end - g_get_monotonic_time();
        // Once the time is up nothing is popped, as a negative rest would turn into a huge
        // unsigned wait.
        ArvBuffer* buffer = left > 0 ? arv_stream_timeout_pop_buffer(g->stream, guint64(left)) : nullptr;
        if (!buffer)
            return failWith(g->lost ? "device lost" : "time-out while waiting for a frame");
        std::string text;
        bool ok = arv_buffer_get_status(buffer) == ARV_BUFFER_STATUS_SUCCESS;
        if (ok) {
            ok = convert(buffer, k->type, k->last, text);
            if (!ok) {
                // Goes back before the early return too, or the stream would have one buffer fewer
                // for good.
                arv_stream_push_buffer(g->stream, buffer);
                return failWith(text);
            }
            ++taken;
        }
        arv_stream_push_buffer(g->stream, buffer);
    }
    return 0;
}

// Null until a first frame has been converted, and `size` is then left untouched.
OVIC_EXPORT const unsigned char* OvIc_GetLastAcqMemBuffer(void* sink, int* size)
{
    Sink* k = sinkOf(sink);
    if (!k || k->last.empty())
        return nullptr;
    if (size)
        *size = int(k->last.size());
    return k->last.data();
}
