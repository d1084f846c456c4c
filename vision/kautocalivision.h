#pragma once
// The camera side of the automatic galvo calibration: the vision view, the vision proxy and
// the camera operations, with the one camera-offset convention.

#include "calibration/kautogalvocali.h"

class KAutoCaliVision final : public AutoCaliVisionPort {
public:
    QPointF cameraStageFor(const QPointF& machine) const override;
    QPointF cameraOffset() const override;
    double cameraHeight() const override;
    void resetActual() override;
    bool getResult(double& x, double& y) override;
    void recordCurrentPos() override;
};
