// The simulated camera against the geometry it promises: scale, centre and axis directions.
#include "tests/peers/cardpeer.h"
#include "tests/peers/cardstage.h"
#include "tests/peers/simcamera.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Blob {
    double cx = 0, cy = 0, area = 0;
};

// Centroid and area (in pixels, weighted by grey / 255) of the bright pixels.
Blob blobOf(const std::vector<unsigned char>& img, int w, int h)
{
    Blob b;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = img[size_t(y) * size_t(w) + size_t(x)] / 255.0;
            b.area += v;
            b.cx += v * x;
            b.cy += v * y;
        }
    if (b.area > 0) {
        b.cx /= b.area;
        b.cy /= b.area;
    }
    return b;
}

} // namespace

TEST(SimCamera, OneMillimetreCircleInTheCentreIsADiscOfRadius100Pixels)
{
    ov::peer::SimCamera cam(1280, 960, 200);
    cam.addCircle(0, 0, 1.0);
    const std::vector<unsigned char> img = cam.render();
    const Blob b = blobOf(img, 1280, 960);
    EXPECT_NEAR(b.cx, 640, 0.01);
    EXPECT_NEAR(b.cy, 480, 0.01);
    EXPECT_NEAR(b.area, M_PI * 100 * 100, 20);
    // Inside and outside the rim.
    EXPECT_EQ(img[480 * 1280 + 640 + 98], 255);
    EXPECT_EQ(img[480 * 1280 + 640 + 102], 0);
    EXPECT_EQ(img[(480 - 98) * 1280 + 640], 255);
}

TEST(SimCamera, AStageStepMovesTheSceneTheOtherWayWithYUp)
{
    ov::peer::SimCamera cam(1280, 960, 200);
    cam.addCircle(0, 0, 1.0);
    cam.setStage(1.0, 0.0);
    Blob b = blobOf(cam.render(), 1280, 960);
    EXPECT_NEAR(b.cx, 440, 0.01);
    EXPECT_NEAR(b.cy, 480, 0.01);
    cam.setStage(0.0, 1.0);
    b = blobOf(cam.render(), 1280, 960);
    EXPECT_NEAR(b.cx, 640, 0.01);
    EXPECT_NEAR(b.cy, 680, 0.01);
    // The view displacement adds to the stage.
    cam.setViewDisplacement(-1.0, -1.0);
    b = blobOf(cam.render(), 1280, 960);
    EXPECT_NEAR(b.cx, 840, 0.01);
    EXPECT_NEAR(b.cy, 480, 0.01);
}

TEST(SimCamera, FollowsTheCardPeerStageInPulses)
{
    ov::peer::CardPeer peer;
    ov::peer::CardStage stage(peer);
    stage.setPosition(1, 2000); // 1 mm at 2000 pulses per mm
    stage.setPosition(2, -500); // -0.5 mm at 1000 pulses per mm
    ov::peer::SimCamera cam(640, 480, 100);
    cam.followStage(&stage, 1, 2, 2000, 1000);
    cam.addCircle(1.0, -0.5, 0.5);
    const auto [sx, sy] = cam.stage();
    EXPECT_DOUBLE_EQ(sx, 1.0);
    EXPECT_DOUBLE_EQ(sy, -0.5);
    const Blob b = blobOf(cam.render(), 640, 480);
    EXPECT_NEAR(b.cx, 320, 0.01);
    EXPECT_NEAR(b.cy, 240, 0.01);
}

TEST(SimCamera, TurnedCrossAndSeededNoise)
{
    ov::peer::SimCamera cam(400, 400, 200);
    // A bar along x turned by 90 degrees lies along y.
    cam.addRectangle(0, 0, 1.0, 0.1, 90);
    std::vector<unsigned char> img = cam.render();
    EXPECT_EQ(img[size_t(200 - 90) * 400 + 200], 255);
    EXPECT_EQ(img[200 * 400 + 200 + 90], 0);
    // Counter-clockwise as the picture shows it: +x turned by 45 degrees points up and right.
    cam.clearScene();
    cam.addLCorner(0, 0, 0.8, 0.05, 45);
    img = cam.render();
    const double c = std::sqrt(0.5);
    // The middle of the x arm, 0.6 mm out, and its mirror image below the x axis.
    const auto [ax, ay] = cam.pixelOf(0.6 * c - 0.025 * c, 0.6 * c + 0.025 * c);
    EXPECT_EQ(img[size_t(std::lround(ay)) * 400 + size_t(std::lround(ax))], 255);
    const auto [bx, by] = cam.pixelOf(0.6 * c + 0.025 * c, -0.6 * c + 0.025 * c);
    EXPECT_EQ(img[size_t(std::lround(by)) * 400 + size_t(std::lround(bx))], 0);

    cam.setNoise(8, 42);
    cam.setBlur(1.0);
    const std::vector<unsigned char> a = cam.render();
    EXPECT_EQ(a, cam.render());
    cam.setNoise(8, 43);
    EXPECT_NE(a, cam.render());
}
