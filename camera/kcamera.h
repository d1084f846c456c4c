#pragma once
// The one interface behind which every camera make sits. The vision view creates one adapter
// at a time, with its frame size, and calls it only with its camera lock held, so adapters
// need no lock of their own.

#include <QStringList>

class KCamera {
public:
    // Releases the adapter's cameras and SDK objects.
    virtual ~KCamera() = default;
    virtual void setGain(double value) = 0;
    virtual void setGamma(double value) = 0;
    // Opens camera `index` (or every camera) and starts grabbing.
    virtual void open(int index, bool all) = 0;
    // `value` is the vision dialog's setting, a fraction from 0 to 1; each make maps it to its unit.
    virtual void setExposure(double value) = 0;
    virtual void setContrast(int value) = 0;
    virtual void close(int index, bool all) = 0;
    virtual void setBrightness(int value) = 0;
    // The names of the cameras, in the adapter's camera order (index i is the i-th name).
    virtual QStringList& cameraNames() = 0;
    // Writes the newest frame of camera `index` into `buffer` (width x height bytes, 8-bit grey,
    // row after row). False when no whole frame was written: the buffer may then be torn.
    virtual bool grab(unsigned char* buffer, int index) = 0;
};
