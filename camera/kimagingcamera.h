#pragma once
// Cameras of The Imaging Source through IC Imaging Control (reached through our layer,
// camera/iclayer.h, loaded by name at run time). Up to four cameras are listed; the first is
// opened live in snap mode in a video format of the frame size, and each grab snaps one frame.
// The image settings are only logged.
//
// The camera records, with their grabbers, are process-wide and outlive an adapter: a new
// adapter lists the devices again and reuses a live stream of the same size.

#include "camera/kcamera.h"

#include <QString>

class KImagingCamera : public KCamera {
public:
    static constexpr int kMaxCameras = 4;

    KImagingCamera(int width, int height);
    ~KImagingCamera() override;

    void setGain(double value) override;
    void setGamma(double value) override;
    // Only camera 0 is opened, by the constructor; these do nothing.
    void open(int, bool) override {}
    void setExposure(double value) override;
    void setContrast(int value) override;
    void close(int, bool) override {}
    void setBrightness(int value) override;
    QStringList& cameraNames() override { return m_names; }
    bool grab(unsigned char* buffer, int index) override;

    // Starts creating the records' grabbers on the global thread pool (program start; an adapter
    // built before that starts them itself). Returns at once.
    static void startRecords();
    // Test seam: forgets the records and their grabbers, and names the layer the next start loads
    // ("OvICImagingLayer").
    static void resetRecords(const QString& libraryName = QStringLiteral("OvICImagingLayer"));

    // Device names, converted to UTF-8 and cut at `maxBytes` on a character boundary.
    static QByteArray narrowName(const unsigned short* wide, int length, int maxBytes = 255);

    // Opens camera `index` live in a video format of width x height; a live stream of that size
    // is reused. The constructor opens camera 0.
    bool openCamera(int index, int width, int height);

private:
    bool listDevices();

    int m_channel = 0;
    int m_width;
    int m_height;
    int m_currentIndex = 0;
    int m_cameraCount = 0;
    void* m_grabber = nullptr;
    bool m_enumerated = false;
    QStringList m_names;
};
