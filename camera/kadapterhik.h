#pragma once
// Hikrobot MVS cameras (GigE Vision and USB3 Vision) through the MVS library, loaded by name
// at run time. The cameras are opened when the adapter is built and released when it goes.

#include "camera/kcamera.h"

#include <QString>

class KAdapterHik : public KCamera {
public:
    // `useCameras` false (the vision view's "no camera" setting): an adapter without cameras that
    // does not load the library.
    KAdapterHik(int width, int height, bool useCameras = true);
    ~KAdapterHik() override;

    void setGain(double value) override;
    void setGamma(double value) override;
    void open(int index, bool all) override;
    void setExposure(double value) override;
    void setContrast(int value) override;
    void close(int index, bool all) override;
    void setBrightness(int value) override;
    QStringList& cameraNames() override { return m_names; }
    bool grab(unsigned char* buffer, int index) override;

    // The library loaded by the next adapter ("MVCameraControl"); tests name one that is missing.
    static void setLibraryName(const QString& name);

private:
    int m_frameSize = 0;
    QStringList m_names;
};
