#pragma once
// A simulated camera: renders 8-bit grey frames of a scene of marks lying at machine
// positions (mm). The image centre sees the stage position plus a fixed view displacement,
// x to the right and y up; pixel (i, j) is centred on the coordinates (i, j), so the centre
// of a 1280 x 960 frame is pixel (640, 480). Angles are degrees, counter-clockwise as the
// picture shows them.
//
// Edges are anti-aliased (coverage from 4 x 4 samples); blur and seeded noise come after the
// shapes, in that order.

#include <cstdint>
#include <utility>
#include <vector>

namespace ov::peer {

class CardStage;

class SimCamera {
public:
    SimCamera(int width, int height, double pixelsPerMm);

    int width() const { return m_width; }
    int height() const { return m_height; }
    double pixelsPerMm() const { return m_ppm; }

    // Where the image centre looks relative to the stage (mm).
    void setViewDisplacement(double dx, double dy);
    // The stage position, set directly (mm).
    void setStage(double x, double y);
    // The stage position read from a card peer's stage at each frame: pulses of the two
    // motors divided by their pulses per mm. Replaces a directly set position.
    void followStage(const CardStage* stage, int motorX, int motorY, double pulsesPerMmX, double pulsesPerMmY);
    std::pair<double, double> stage() const;

    void setBackground(int grey) { m_background = grey; }
    // Gaussian blur of the rendered shapes, sigma in pixels (0: none).
    void setBlur(double sigmaPx) { m_blur = sigmaPx; }
    // Gaussian noise of the given standard deviation (grey levels), the same for the same seed.
    void setNoise(double sigma, uint32_t seed);

    // Marks. A circle with an inner diameter is a ring.
    void addCircle(double x, double y, double diameter, double innerDiameter = 0, int grey = 255);
    // Two bars of `barWidth` and length `size` crossing at their middles.
    void addCross(double x, double y, double size, double barWidth, double angle = 0, int grey = 255);
    // Two bars of `barWidth` whose outer corner lies at (x, y), one along the (turned) +x axis
    // and one along +y, each `arm` long. A bar as wide as its arm makes a filled square corner.
    void addLCorner(double x, double y, double arm, double barWidth, double angle = 0, int grey = 255);
    void addRectangle(double x, double y, double w, double h, double angle = 0, int grey = 255);
    // cols x rows dots of `dotDiameter`, `pitch` apart, centred on (x, y).
    void addDotGrid(double x, double y, int cols, int rows, double pitch, double dotDiameter, double angle = 0,
                    int grey = 255);
    // `count` small circles and rectangles of 0.05-0.3 mm at random places of the current view.
    void addClutter(int count, uint32_t seed, int grey = 255);
    void clearScene();

    // The pixel position of a machine position under the current stage.
    std::pair<double, double> pixelOf(double x, double y) const;

    std::vector<unsigned char> render() const;
    void renderInto(unsigned char* buffer) const; // width x height bytes

private:
    struct Primitive {
        bool box = true;
        double cx = 0, cy = 0;       // pixels
        double hx = 0, hy = 0;       // box half sizes (pixels)
        double c = 1, s = 0;         // turn (image axes, y down)
        double outer = 0, inner = 0; // ring radii (pixels)
    };
    struct Shape {
        // Positions in mm, turned about the shape's anchor; converted when rendered.
        struct Part {
            bool box;
            double x, y, w, h; // box centre and size, or ring centre and diameters (w outer, h inner)
        };
        double ax = 0, ay = 0, angle = 0;
        int grey = 255;
        std::vector<Part> parts;
    };

    void add(Shape shape) { m_shapes.push_back(std::move(shape)); }
    std::vector<Primitive> primitives(const Shape& s) const;
    static double distance(const Primitive& p, double x, double y);

    int m_width;
    int m_height;
    double m_ppm;
    double m_dx = 0, m_dy = 0;
    double m_stageX = 0, m_stageY = 0;
    const CardStage* m_card = nullptr;
    int m_motorX = 1, m_motorY = 2;
    double m_pulsesX = 1000, m_pulsesY = 1000;
    int m_background = 0;
    double m_blur = 0;
    double m_noise = 0;
    uint32_t m_seed = 1;
    std::vector<Shape> m_shapes;
};

} // namespace ov::peer
