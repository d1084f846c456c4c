#pragma once
// The vision view's frames, guarded by its image lock. Kept out of kvisionview.h so that the
// folders above see no OpenCV.

#include "vision/grabpipeline.h"
#include "vision/kvisionview.h"

#include <array>

struct KVisionView::Frames {
    static constexpr int kCameras = 4;
    // The last processed frame and picture of each camera.
    std::array<ov::GrabbedFrame, kCameras> cameras;
    // The copy of the current camera's frame that a recognition works on.
    cv::Mat recognitionFrame;
    // While not empty, the frame source of every camera index.
    cv::Mat testFrame;
};
