#pragma once
// The vision view's frames, guarded by its image lock. Kept out of kvisionview.h so that the
// folders above see no OpenCV.

#include "vision/grabpipeline.h"
#include "vision/kcontourview.h"
#include "vision/kvisionview.h"

#include <array>
#include <random>
#include <vector>

struct KVisionView::Frames {
    static constexpr int kCameras = 4;
    // The last processed frame and picture of each camera.
    std::array<ov::GrabbedFrame, kCameras> cameras;
    // The copy of the current camera's frame that a recognition works on.
    cv::Mat recognitionFrame;
    // While not empty, the frame source of every camera index.
    cv::Mat testFrame;
};

// The caches of the recognition kinds, guarded by the result lock.
struct KVisionView::Kinds {
    int circleModelRadius = -1;
    int crossSize = -1, crossBar = -1;
    cv::Point crossCentre{0, 0};
    std::vector<std::vector<cv::Point>> crossTemplates;
    std::mt19937 crossRandom{std::random_device{}()};
    int lCornerBuiltFor = -1;
    int contourSize = 0, locatorSize = 0;
    KContourView::Revision contourRevision, locatorRevision;
    bool contourRevisionRead = false, locatorRevisionRead = false;
    int circleCounter = 0, crossCounter = 0;
};
