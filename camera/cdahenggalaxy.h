#pragma once
// Daheng cameras through the Galaxy SDK (reached through our layer, camera/gxlayer.h, loaded by
// name at run time). The SDK pushes every frame into the capture handler of its camera on its
// own thread; the handler processes it and swaps it in, and a grab copies the newest whole frame.
// The only make whose gain, gamma, contrast and brightness reach the cameras.

#include "camera/kcamera.h"

#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class CDahengGalaxy;

// Receives the frames of one camera index of one adapter.
class CSampleCaptureEventHandler {
public:
    CSampleCaptureEventHandler(CDahengGalaxy* adapter, int index) : m_adapter(adapter), m_index(index) {}
    void doOnImageCaptured(void* frame);

private:
    CDahengGalaxy* m_adapter;
    int m_index;
};

class CDahengGalaxy : public KCamera {
public:
    static constexpr int kMaxCameras = 4;

    CDahengGalaxy(int width, int height);
    ~CDahengGalaxy() override;

    void setGain(double value) override;
    void setGamma(double value) override;
    // The cameras are opened by the constructor and closed by the destructor.
    void open(int, bool) override {}
    void setExposure(double value) override;
    void setContrast(int value) override;
    void close(int, bool) override {}
    void setBrightness(int value) override;
    QStringList& cameraNames() override { return m_names; }
    // False until the camera has delivered a frame, and for a camera that is not usable.
    bool grab(unsigned char* buffer, int index) override;

    // Called by the handler of camera `index` on the SDK's thread.
    void storeFrame(int index, void* frame);

    // The layer loaded by the next adapter ("OvGalaxyLayer"); tests name one that is missing.
    static void setLibraryName(const QString& name);

private:
    struct Camera {
        void* device = nullptr;
        void* stream = nullptr;
        void* config = nullptr;
        bool opened = false;
        bool registered = false;
        bool grabbing = false;
        bool acquiring = false;
        // The capture thread holds `captureLock` while it fills `back`; `front` and `hasFrame`
        // change under `lock`, which a grab holds only for its copy.
        std::mutex captureLock;
        std::mutex lock;
        std::vector<unsigned char> front;
        std::vector<unsigned char> back;
        bool hasFrame = false;
    };

    bool openCamera(int index);
    void releaseCamera(int index);
    // Runs `apply` on every usable camera; an SDK error leaves that camera unusable.
    template <typename Apply>
    void forEachCamera(const char* setting, Apply apply);
    void dropCamera(int index, const QString& error);

    int m_width;
    int m_height;
    int m_cameraCount = 0;
    bool m_initialised = false;
    QStringList m_names;
    std::array<Camera, kMaxCameras> m_cameras;
    std::array<std::unique_ptr<CSampleCaptureEventHandler>, kMaxCameras> m_handlers;
    std::vector<QString> m_serials;
    std::vector<int> m_deviceClasses;
};
