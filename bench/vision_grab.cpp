// The vision view's grab pipeline per frame (mirror, turn, tone table, and the picture that
// shares the frame's pixels) against what a user would write with OpenCV: cv::flip and cv::LUT
// (and cv::warpAffine for the turn) into frames reused from one grab to the next.
// Frames of 640 x 480, 1280 x 960 and 2448 x 2048 from the simulated camera.
#include "tests/peers/simcamera.h"
#include "vision/grabpipeline.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <opencv2/imgproc.hpp>

namespace {

cv::Mat sceneFrame(int w, int h)
{
    ov::peer::SimCamera cam(w, h, 200);
    cam.addCircle(0, 0, 1.0);
    cam.addCross(1.5, 1.0, 1.0, 0.1, 3);
    cam.addClutter(40, 7);
    cam.setNoise(6, 1);
    cv::Mat frame(h, w, CV_8UC1);
    cam.renderInto(frame.data);
    return frame;
}

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void pipeline(benchmark::State& state, double angle)
{
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    const cv::Mat source = sceneFrame(w, h);
    const double gamma = 2.2;
    cv::Mat flipped, turned, toned;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ov::GrabbedFrame g = ov::processFrame(source, true, true, angle, gamma);
        benchmark::DoNotOptimize(g.image.constBits());
        ours += msSince(t0);

        t0 = std::chrono::steady_clock::now();
        const std::array<uchar, 256> t = ov::toneTable(gamma);
        const cv::Mat lut(1, 256, CV_8UC1, const_cast<uchar*>(t.data()));
        cv::flip(source, flipped, -1);
        if (angle != 0) {
            const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(float(w / 2), float(h / 2)), angle, 1.0);
            cv::warpAffine(flipped, turned, m, flipped.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(0));
            cv::LUT(turned, lut, toned);
        } else {
            cv::LUT(flipped, lut, toned);
        }
        benchmark::DoNotOptimize(toned.data);
        theirs += msSince(t0);
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["opencv_ms"] = theirs / n;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Args({640, 480})->Args({1280, 960})->Args({2448, 2048})->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE(pipeline, mirror_tone, 0.0)->Apply(sizes);
BENCHMARK_CAPTURE(pipeline, mirror_turn_tone, 0.5)->Apply(sizes);
BENCHMARK_MAIN();
