#pragma once
// Opening, in our two camera layers, the camera Aravis listed under an id. Two GigE Vision
// cameras on one address (two simulators on 127.0.0.1, say) are listed apart, but every request
// reaches the one that holds the address: opened by the other's id, that camera would be taken
// for the one meant. A camera is therefore used only once it answered with the serial number it
// was listed with.

#include <arv.h>
#include <string>

namespace ovarv {

// The camera listed under `id` with serial number `serial` (not checked when empty), or null
// with the reason in `why`.
inline ArvCamera* openListedCamera(const std::string& id, const std::string& serial, std::string* why)
{
    GError* error = nullptr;
    ArvCamera* camera = arv_camera_new(id.c_str(), &error);
    if (!camera) {
        *why = error && error->message ? error->message : "the camera does not open";
        g_clear_error(&error);
        return nullptr;
    }
    if (serial.empty())
        return camera;
    const char* answered = arv_camera_get_device_serial_number(camera, nullptr);
    if (answered && serial == answered)
        return camera;
    *why = "camera " + serial + " does not answer at its address"
        + (answered ? std::string(": camera ") + answered + " answers there" : std::string());
    g_object_unref(camera);
    return nullptr;
}

} // namespace ovarv
