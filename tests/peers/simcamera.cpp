/*
 * Turns a list of marks in mm into a grey picture. The add methods store boxes and rings about an
 * anchor; renderInto converts them to pixels under the stage position of the moment, paints them
 * in the order they were added, then blurs, adds noise and rounds to bytes. Marks, view and stage
 * meet in pixelOf, so a moved stage shifts the picture without touching the stored shapes.
 */
#include "tests/peers/simcamera.h"

#include "tests/peers/cardstage.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace ov::peer {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Beyond this distance (pixels) from an edge a pixel is wholly inside or outside.
constexpr double kEdgeBand = 0.75;
} // namespace

SimCamera::SimCamera(int width, int height, double pixelsPerMm) : m_width(width), m_height(height), m_ppm(pixelsPerMm)
{}

void SimCamera::setViewDisplacement(double dx, double dy)
{
    m_dx = dx;
    m_dy = dy;
}

void SimCamera::setStage(double x, double y)
{
    // Dropping the card makes the set position count, as stage() prefers the card whenever there
    // is one.
    m_card = nullptr;
    m_stageX = x;
    m_stageY = y;
}

void SimCamera::followStage(const CardStage* stage, int motorX, int motorY, double pulsesPerMmX, double pulsesPerMmY)
{
    // Just the pointer is kept, so the card stage must outlive its use here. The pulses per mm are
    // divisors and must not be zero: 5000 pulses at 1000 per mm give 5 mm.
    m_card = stage;
    m_motorX = motorX;
    m_motorY = motorY;
    m_pulsesX = pulsesPerMmX;
    m_pulsesY = pulsesPerMmY;
}

std::pair<double, double> SimCamera::stage() const
{
    if (m_card)
        return {m_card->position(m_motorX) / m_pulsesX, m_card->position(m_motorY) / m_pulsesY};
    return {m_stageX, m_stageY};
}

void SimCamera::setNoise(double sigma, uint32_t seed)
{
    m_noise = sigma;
    m_seed = seed;
}

void SimCamera::addCircle(double x, double y, double diameter, double innerDiameter, int grey)
{
    add(Shape{x, y, 0, grey, {{false, 0, 0, diameter, innerDiameter}}});
}

void SimCamera::addCross(double x, double y, double size, double barWidth, double angle, int grey)
{
    add(Shape{x, y, angle, grey, {{true, 0, 0, size, barWidth}, {true, 0, 0, barWidth, size}}});
}

void SimCamera::addLCorner(double x, double y, double arm, double barWidth, double angle, int grey)
{
    // The bar centres are offset by half their sizes to put the outer corner on the anchor: with
    // arm 2 and bar width 0.4 the first bar is centred on (1, 0.2) and spans 0 to 2 by 0 to 0.4.
    add(Shape{x,
              y,
              angle,
              grey,
              {{true, arm / 2, barWidth / 2, arm, barWidth}, {true, barWidth / 2, arm / 2, barWidth, arm}}});
}

void SimCamera::addRectangle(double x, double y, double w, double h, double angle, int grey)
{
    add(Shape{x, y, angle, grey, {{true, 0, 0, w, h}}});
}

void SimCamera::addDotGrid(double x, double y, int cols, int rows, double pitch, double dotDiameter, double angle,
                           int grey)
{
    Shape s{x, y, angle, grey, {}};
    // Offsets are taken from the middle of the grid: 4 columns at pitch 1 lie at -1.5, -0.5, 0.5
    // and 1.5.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            s.parts.push_back({false, (c - (cols - 1) / 2.0) * pitch, (r - (rows - 1) / 2.0) * pitch, dotDiameter, 0});
    add(std::move(s));
}

void SimCamera::addClutter(int count, uint32_t seed, int grey)
{
    std::mt19937 gen(seed);
    // The view is read once, at the call: the marks then keep their machine positions when the
    // stage moves.
    const auto [sx, sy] = stage();
    const double halfW = m_width / (2 * m_ppm);
    const double halfH = m_height / (2 * m_ppm);
    std::uniform_real_distribution<double> px(sx + m_dx - halfW, sx + m_dx + halfW);
    std::uniform_real_distribution<double> py(sy + m_dy - halfH, sy + m_dy + halfH);
    std::uniform_real_distribution<double> size(0.05, 0.3);
    std::uniform_real_distribution<double> turn(0, 180);
    for (int i = 0; i < count; ++i) {
        // All five values are drawn even for a circle, which ignores two of them, so a mark's kind
        // does not shift the sequence. Separate statements also fix the order of the draws, which
        // function arguments would leave open.
        const double x = px(gen);
        const double y = py(gen);
        const double a = size(gen);
        const double b = size(gen);
        const double t = turn(gen);
        if (i % 2)
            addCircle(x, y, a, 0, grey);
        else
            addRectangle(x, y, a, b, t, grey);
    }
}

void SimCamera::clearScene() { m_shapes.clear(); }

std::pair<double, double> SimCamera::pixelOf(double x, double y) const
{
    const auto [sx, sy] = stage();
    // Rows count downwards, hence the minus for y. In a 1280 x 960 frame at 100 pixels per mm,
    // with stage and displacement at 0, the point (1, 2) falls on pixel (740, 280).
    return {m_width / 2.0 + (x - sx - m_dx) * m_ppm, m_height / 2.0 - (y - sy - m_dy) * m_ppm};
}

std::vector<SimCamera::Primitive> SimCamera::primitives(const Shape& s) const
{
    const double t = s.angle * kPi / 180.0;
    const double c = std::cos(t);
    const double sn = std::sin(t);
    std::vector<Primitive> out;
    for (const Shape::Part& part : s.parts) {
        // Turned in machine axes (y up), then into pixels.
        const double mx = s.ax + part.x * c - part.y * sn;
        const double my = s.ay + part.x * sn + part.y * c;
        const auto [px, py] = pixelOf(mx, my);
        Primitive p;
        p.box = part.box;
        p.cx = px;
        p.cy = py;
        p.c = c;
        p.s = sn;
        if (part.box) {
            p.hx = part.w * m_ppm / 2;
            p.hy = part.h * m_ppm / 2;
        } else {
            p.outer = part.w * m_ppm / 2;
            p.inner = part.h * m_ppm / 2;
        }
        out.push_back(p);
    }
    return out;
}

// Signed distance in pixels, negative inside.
double SimCamera::distance(const Primitive& p, double x, double y)
{
    const double dx = x - p.cx;
    const double dy = y - p.cy;
    if (!p.box) {
        const double r = std::hypot(dx, dy);
        const double out = r - p.outer;
        // Within a ring's hole the distance to the inner edge wins: radii 10 and 4 with r = 3 give
        // max(-7, 1) = 1, which is outside.
        return p.inner > 0 ? std::max(out, p.inner - r) : out;
    }
    // The box's own axes: its x axis shows in the picture as (c, -s), its y axis as (-s, -c).
    const double u = std::abs(dx * p.c - dy * p.s) - p.hx;
    const double v = std::abs(-dx * p.s - dy * p.c) - p.hy;
    // u and v are the overshoots past the box's sides. Outside a corner they combine, 3 and 4
    // giving 5; inside, the nearer side counts, -2 and -5 giving -2.
    const double outside = std::hypot(std::max(u, 0.0), std::max(v, 0.0));
    return outside + std::min(std::max(u, v), 0.0);
}

std::vector<unsigned char> SimCamera::render() const
{
    std::vector<unsigned char> out(size_t(m_width) * size_t(m_height));
    renderInto(out.data());
    return out;
}

void SimCamera::renderInto(unsigned char* buffer) const
{
    const size_t n = size_t(m_width) * size_t(m_height);
    std::vector<float> img(n, float(m_background));
    for (const Shape& s : m_shapes) {
        const std::vector<Primitive> prims = primitives(s);
        if (prims.empty())
            continue;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Primitive& p : prims) {
            // Half the diagonal bounds a box at any turn, so the area needs no angle.
            const double r = p.box ? std::hypot(p.hx, p.hy) : p.outer;
            x0 = std::min(x0, p.cx - r);
            x1 = std::max(x1, p.cx + r);
            y0 = std::min(y0, p.cy - r);
            y1 = std::max(y1, p.cy + r);
        }
        // The margin leaves room for the soft edge. Clamping to the frame makes the loops below
        // empty for a shape wholly out of view.
        const int i0 = std::max(0, int(std::floor(x0)) - 2);
        const int i1 = std::min(m_width - 1, int(std::ceil(x1)) + 2);
        const int j0 = std::max(0, int(std::floor(y0)) - 2);
        const int j1 = std::min(m_height - 1, int(std::ceil(y1)) + 2);
        const auto dist = [&prims](double x, double y) {
            double d = 1e300;
            // The nearest part decides, which joins the parts into one area: where the bars of a
            // cross overlap, the grey is blended once.
            for (const Primitive& p : prims)
                d = std::min(d, distance(p, x, y));
            return d;
        };
        for (int j = j0; j <= j1; ++j) {
            for (int i = i0; i <= i1; ++i) {
                const double d = dist(i, j);
                if (d >= kEdgeBand)
                    continue;
                double cover = 1.0;
                // The samples lie at most 0.375 pixel from the centre on either axis, about 0.53
                // diagonally. Outside the edge band they would all agree, so sampling is needed
                // just here.
                if (d > -kEdgeBand) {
                    int inside = 0;
                    for (int a = 0; a < 4; ++a)
                        for (int b = 0; b < 4; ++b)
                            inside += dist(i + (a + 0.5) / 4 - 0.5, j + (b + 0.5) / 4 - 0.5) <= 0 ? 1 : 0;
                    cover = inside / 16.0;
                }
                float& v = img[size_t(j) * size_t(m_width) + size_t(i)];
                // A later shape covers an earlier one, also with a darker grey. Half cover of grey
                // 255 over 0 gives 127.5, kept as a fraction until the end.
                v = float(v * (1 - cover) + s.grey * cover);
            }
        }
    }

    if (m_blur > 0) {
        // The Gaussian is cut off at three sigma: 1.5 gives r = 5 and 11 weights. Dividing them by
        // their sum keeps an even area at its level.
        const int r = int(std::ceil(3 * m_blur));
        std::vector<float> k(size_t(2 * r + 1));
        float sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += k[size_t(i + r)] = float(std::exp(-0.5 * i * i / (m_blur * m_blur)));
        for (float& w : k)
            w /= sum;
        // Rows are blurred into tmp and columns back into img, so neither pass reads pixels it has
        // already changed. Beyond the border the edge pixel is repeated, which keeps the rim from
        // darkening.
        std::vector<float> tmp(n);
        for (int j = 0; j < m_height; ++j)
            for (int i = 0; i < m_width; ++i) {
                float acc = 0;
                for (int t = -r; t <= r; ++t) {
                    const int x = std::clamp(i + t, 0, m_width - 1);
                    acc += k[size_t(t + r)] * img[size_t(j) * size_t(m_width) + size_t(x)];
                }
                tmp[size_t(j) * size_t(m_width) + size_t(i)] = acc;
            }
        for (int j = 0; j < m_height; ++j)
            for (int i = 0; i < m_width; ++i) {
                float acc = 0;
                for (int t = -r; t <= r; ++t) {
                    const int y = std::clamp(j + t, 0, m_height - 1);
                    acc += k[size_t(t + r)] * tmp[size_t(y) * size_t(m_width) + size_t(i)];
                }
                img[size_t(j) * size_t(m_width) + size_t(i)] = acc;
            }
    }

    // Seeded anew for each frame, so an unchanged scene and seed render the same noise again.
    std::mt19937 gen(m_seed);
    std::normal_distribution<float> noise(0.0f, float(m_noise));
    for (size_t i = 0; i < n; ++i) {
        const float v = m_noise > 0 ? img[i] + noise(gen) : img[i];
        // Clamped before the cast, as a noisy 260 would otherwise wrap to 4 instead of staying
        // white.
        buffer[i] = (unsigned char)std::clamp(std::lround(v), 0L, 255L);
    }
}

} // namespace ov::peer
