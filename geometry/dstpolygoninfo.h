#pragma once
// The placement of one galvo or station on a platform, measured from its marks: apply as
// p' = R(angle) p + offset, R turning counter-clockwise in a y-up frame. Plain data shared by
// the calibration that computes it and the drilling and line code that apply it.

struct DstPolygonInfo {
    double angle = 0; // degrees
    double offsetX = 0;
    double offsetY = 0;
    double sizeW = 0;
    double sizeH = 0;
};
