#pragma once
// OpenCV's image codecs, loaded at their first use. Linked, their library brings some 120 more
// libraries into the process (DICOM, EXR, HEIF and the like), and loading and relocating them
// costs every start of the program about a tenth of a second before `main`; the codecs are
// needed only when a model picture is read or written. The codec functions must be called
// through here: a direct call links the library again.

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp> // the flags; the functions come from the library loaded here
#include <string>
#include <vector>

namespace ov::codecs {

// The contracts of cv::imencode, cv::imdecode and cv::imwrite (they are what runs). When the
// codec library cannot be loaded: false, an empty matrix, false.
bool imencode(const std::string& ext, const cv::Mat& img, std::vector<uchar>& buf, const std::vector<int>& params);
cv::Mat imdecode(const cv::Mat& buf, int flags);
bool imwrite(const std::string& filename, const cv::Mat& img, const std::vector<int>& params);

} // namespace ov::codecs
