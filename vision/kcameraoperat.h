#pragma once
// Camera and scanner offsets, light and camera moves.

#include <QObject>

class KCameraOperat : public QObject {
    Q_OBJECT
public:
    static KCameraOperat* ins();

    // Light output of galvo head `type` (1 or 2) to `value` percent, through card 1.
    Q_INVOKABLE void setPowerLight(int type, int value);
    // Camera over a drawing point; recorded only until the camera moves land.
    Q_INVOKABLE void cameraMoveToScanner(double curPosX, double curPosY);

    // Station offsets of "workOffset.ini" into the extended parameters; the offset file is
    // not read in this build, the call is only recorded.
    void loadOffset8();

private:
    KCameraOperat();
};
