// The recognition kinds circle (0), cross (1), contour model (2) and L corner (4) of the vision
// view, on frames of the simulated camera at 200 px/mm with one mark each (turned within +-8
// degrees for the cross, +-10 for the locator kinds, scale 0.9-1.1, noise, blur, clutter) and on
// frames with no mark, against what a user would set up with OpenCV: matchTemplate
// (TM_CCOEFF_NORMED) on a three-level pyramid, the template turned over the same angle range at
// the coarse level (0.5 degree steps for the cross, 1 for the others), refined at full
// resolution nearby.
//
// Per kind and frame size / search window, one run over the frames: median and 95th percentile
// time per frame, mean and largest position error (px) and angle error (degrees) of both, the
// frames found, the time on frames with no mark, and the ratio of the medians (ours / OpenCV).
// The view reports whole pixels (truncated): its error is taken from the middle of that pixel.
#include "base/kpromptservice.h"
#include "locator/hslocator.h"
#include "tests/peers/simcamera.h"
#include "vision/kcontourview.h"
#include "vision/kvisionview.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <random>

namespace {

constexpr double kPpm = 200;
constexpr int kMarked = 6;
constexpr int kEmpty = 3;

enum Kind { Circle = 0, Cross = 1, Contour = 2, Corner = 4 };

struct Truth {
    double x, y, angle, scale;
};

struct Config {
    int w, h;
    double range;
};

double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The mark of a kind at (x, y) mm, turned and scaled.
void addMark(ov::peer::SimCamera& cam, Kind kind, double x, double y, double angle, double scale)
{
    switch (kind) {
    case Circle: cam.addCircle(x, y, 2.0 * scale); break;
    case Cross: cam.addCross(x, y, 1.0 * scale, 0.1 * scale, angle); break;
    // An L-shaped plate: the contour model.
    case Contour: cam.addLCorner(x, y, 0.8 * scale, 0.25 * scale, angle); break;
    // The corner of a large plate, its sides going right and down.
    case Corner: cam.addLCorner(x, y, 20, 20, angle - 90); break;
    }
}

cv::Mat render(ov::peer::SimCamera& cam)
{
    cv::Mat m(cam.height(), cam.width(), CV_8UC1);
    cam.renderInto(m.data);
    return m;
}

struct Frames {
    std::vector<cv::Mat> marked, empty;
    std::vector<Truth> truth;
};

Frames makeFrames(Kind kind, const Config& c, uint32_t seed)
{
    Frames f;
    std::mt19937 gen(seed);
    const double maxAngle = kind == Cross ? 8 : 10;
    std::uniform_real_distribution<double> angle(-maxAngle, maxAngle), scale(0.9, 1.1), unit(-1, 1);
    // Marks well inside the window.
    const double spanX = c.w * c.range / kPpm / 2 * 0.5, spanY = c.h * c.range / kPpm / 2 * 0.5;
    for (int i = 0; i < kMarked + kEmpty; ++i) {
        ov::peer::SimCamera cam(c.w, c.h, kPpm);
        cam.setNoise(6, seed + uint32_t(i));
        cam.setBlur(1.0);
        const bool marked = i < kMarked;
        const double x = unit(gen) * spanX, y = unit(gen) * spanY;
        const double a = kind == Circle ? 0 : angle(gen);
        const double s = kind == Cross ? 1.0 : scale(gen);
        cam.addClutter(30, seed * 7 + uint32_t(i));
        if (marked) {
            addMark(cam, kind, x, y, a, s);
            const auto [px, py] = cam.pixelOf(x, y);
            f.truth.push_back({px, py, a, s});
            f.marked.push_back(render(cam));
        } else {
            f.empty.push_back(render(cam));
        }
    }
    return f;
}

// The clean mark as the template of the OpenCV search, and its reference point in it.
cv::Mat templateOf(Kind kind, cv::Point2d* ref)
{
    const int side = kind == Corner ? 800 : 560;
    ov::peer::SimCamera cam(side, side, kPpm);
    if (kind == Corner) {
        // The corner a quarter in from the top left, the plate filling the rest.
        cam.setStage(1.0, -1.0);
        addMark(cam, kind, 0, 0, 0, 1);
    } else {
        addMark(cam, kind, 0, 0, 0, 1);
    }
    const auto [px, py] = cam.pixelOf(0, 0);
    *ref = cv::Point2d(px, py);
    return render(cam);
}

struct Found {
    bool found = false;
    double x = 0, y = 0, angle = 0;
};

// matchTemplate on a three-level pyramid: turned templates at the coarse level, then a small
// neighbourhood at full resolution with finer angles, the peak taken to a sub-pixel place.
Found openCvSearch(const cv::Mat& frame, double range, const cv::Mat& tmpl, cv::Point2d ref, double maxAngle,
                   double step)
{
    const int x0 = int((1 - range) * frame.cols * 0.5), y0 = int((1 - range) * frame.rows * 0.5);
    const cv::Mat window = frame(cv::Rect(x0, y0, int(frame.cols * range), int(frame.rows * range)));
    cv::Mat w1, w2, t1, t2;
    cv::pyrDown(window, w1);
    cv::pyrDown(w1, w2);
    cv::pyrDown(tmpl, t1);
    cv::pyrDown(t1, t2);
    const auto turned = [](const cv::Mat& t, double a) {
        cv::Mat out;
        const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(t.cols / 2.f, t.rows / 2.f), a, 1.0);
        cv::warpAffine(t, out, m, t.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        return out;
    };
    double best = -2, bestAngle = 0;
    cv::Point bestAt;
    for (double a = -maxAngle; a <= maxAngle + 1e-9; a += step) {
        cv::Mat score;
        cv::matchTemplate(w2, turned(t2, a), score, cv::TM_CCOEFF_NORMED);
        double mx;
        cv::Point at;
        cv::minMaxLoc(score, nullptr, &mx, nullptr, &at);
        if (mx > best) {
            best = mx;
            bestAngle = a;
            bestAt = at;
        }
    }
    Found f;
    if (best < 0.5)
        return f;
    // Full resolution: +-8 px around the coarse place, angles within a coarse step.
    const cv::Rect near = cv::Rect(bestAt.x * 4 - 8, bestAt.y * 4 - 8, tmpl.cols + 16, tmpl.rows + 16)
        & cv::Rect(0, 0, window.cols, window.rows);
    if (near.width < tmpl.cols || near.height < tmpl.rows)
        return f;
    double fine = -2;
    cv::Mat bestScore;
    cv::Point fineAt;
    double fineAngle = bestAngle;
    for (double a = bestAngle - step; a <= bestAngle + step + 1e-9; a += step / 4) {
        cv::Mat score;
        cv::matchTemplate(window(near), turned(tmpl, a), score, cv::TM_CCOEFF_NORMED);
        double mx;
        cv::Point at;
        cv::minMaxLoc(score, nullptr, &mx, nullptr, &at);
        if (mx > fine) {
            fine = mx;
            fineAt = at;
            fineAngle = a;
            bestScore = score;
        }
    }
    double dx = 0, dy = 0;
    if (fineAt.x > 0 && fineAt.x < bestScore.cols - 1) {
        const float l = bestScore.at<float>(fineAt.y, fineAt.x - 1), c = bestScore.at<float>(fineAt),
                    r = bestScore.at<float>(fineAt.y, fineAt.x + 1);
        if (l - 2 * c + r < 0)
            dx = 0.5 * (l - r) / (l - 2 * c + r);
    }
    if (fineAt.y > 0 && fineAt.y < bestScore.rows - 1) {
        const float u = bestScore.at<float>(fineAt.y - 1, fineAt.x), c = bestScore.at<float>(fineAt),
                    d = bestScore.at<float>(fineAt.y + 1, fineAt.x);
        if (u - 2 * c + d < 0)
            dy = 0.5 * (u - d) / (u - 2 * c + d);
    }
    // The reference point turns with the template about its centre.
    const double a = fineAngle * M_PI / 180;
    const double cx = tmpl.cols / 2.0, cy = tmpl.rows / 2.0;
    const double rx = ref.x - cx, ry = ref.y - cy;
    f.found = true;
    f.x = x0 + near.x + fineAt.x + dx + cx + rx * std::cos(a) + ry * std::sin(a);
    f.y = y0 + near.y + fineAt.y + dy + cy - rx * std::sin(a) + ry * std::cos(a);
    f.angle = fineAngle;
    return f;
}

QTemporaryDir* appDir()
{
    static QTemporaryDir* dir = [] {
        auto* d = new QTemporaryDir;
        qputenv("OVMARK_APP_DIR", QFile::encodeName(d->path()));
        QDir().mkpath(d->path() + QStringLiteral("/data"));
        QDir::setCurrent(d->path() + QStringLiteral("/data"));
        KContourView::ins()->initDatabase();
        return d;
    }();
    return dir;
}

// The view's current frame: a test picture of the frame.
void showFrame(const cv::Mat& frame)
{
    const QString file = appDir()->path() + QStringLiteral("/frame.png");
    QImage(frame.data, frame.cols, frame.rows, int(frame.step[0]), QImage::Format_Grayscale8).save(file);
    KPromptService::ins()->setResponder([file](const KPrompt&) {
        KPromptAnswer a;
        a.accepted = true;
        a.text = file;
        return a;
    });
    KVisionView::ins()->openTestFile();
    KVisionView::ins()->grab(0);
}

// The contour model: the L plate learnt by the layer, and its outline in the contour list.
void prepareContourModel()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    ov::peer::SimCamera cam(800, 800, kPpm);
    addMark(cam, Contour, 0, 0, 0, 1);
    std::vector<unsigned char> pixels = cam.render();
    HSDatabase db;
    HSLocator loc;
    HSImage* img = db.AddView(QStringLiteral("v"))->AddImage(QStringLiteral("i"));
    img->SetSize(800, 800);
    img->SetRawImagePointer(pixels.data());
    loc.SetDatabase(&db, 0);
    loc.SetInputGreyScaleImageView(QStringLiteral("v"));
    loc.SetInputGreyScaleImage(QStringLiteral("i"));
    loc.AddModel(QStringLiteral("model"));
    HSModel* m = loc.GetModel(0);
    m->SetBoundingAreaLeft(380);
    m->SetBoundingAreaTop(220);
    m->SetBoundingAreaRight(580);
    m->SetBoundingAreaBottom(420);
    m->SetOriginPositionX(400);
    m->SetOriginPositionY(400);
    m->SetAutomaticLevels(true);
    m->Build();
    m->Crop();
    QDir().mkpath(appDir()->path() + QStringLiteral("/vision"));
    loc.SaveModelDatabase(appDir()->path() + QStringLiteral("/vision/plate"), true);
    KPromptService::ins()->setResponder([](const KPrompt&) {
        KPromptAnswer a;
        a.accepted = true;
        a.text = QStringLiteral("plate");
        a.button = QMessageBox::Ok;
        return a;
    });
    KContourView::ins()->storeModel(QPolygon(QVector<QPoint>{{0, 0}, {160, 0}, {0, 160}}), QString());
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

void run(benchmark::State& state, Kind kind, Config c)
{
    appDir();
    if (kind == Contour)
        prepareContourModel();
    const Frames frames = makeFrames(kind, c, 1000 + uint32_t(kind) * 31 + uint32_t(c.w));
    KVisionView* v = KVisionView::ins();
    v->setImgWidth(c.w);
    v->setImgHeight(c.h);
    v->setPixelsPerMM(kPpm);
    v->setGammaSetting(1.0);
    v->setTolerance(10);
    v->setRangeW(c.range);
    v->setRangeH(c.range);
    v->setCmRadius(1.0);
    v->setCrossSize(1.0);
    v->setLineWidth(0.1);
    v->setDirectionL(0);
    v->setHsMinscaleRatio(0.8);
    v->setHsMaxscaleRatio(1.2);
    v->setTypeIndex(kind);
    cv::Point2d ref;
    const cv::Mat tmpl = templateOf(kind, &ref);
    const double step = kind == Cross ? 0.5 : 1.0;
    const double maxAngle = kind == Cross ? 8 : 10;

    // The models are built before the first timed frame.
    showFrame(frames.marked.front());
    v->recognize();

    std::vector<double> ours, theirs, oursEmpty, theirsEmpty, oursPos, theirsPos, oursAng, theirsAng;
    int oursFound = 0, theirsFound = 0, oursFalse = 0, theirsFalse = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < frames.marked.size() + frames.empty.size(); ++i) {
            const bool marked = i < frames.marked.size();
            const cv::Mat& frame = marked ? frames.marked[i] : frames.empty[i - frames.marked.size()];
            showFrame(frame);
            auto t0 = std::chrono::steady_clock::now();
            v->recognize();
            (marked ? ours : oursEmpty).push_back(msSince(t0));
            const KVisionView::Result r = v->result();
            t0 = std::chrono::steady_clock::now();
            const Found f = openCvSearch(frame, c.range, tmpl, ref, maxAngle, step);
            (marked ? theirs : theirsEmpty).push_back(msSince(t0));
            if (!marked) {
                oursFalse += r.size > 0;
                theirsFalse += f.found;
                continue;
            }
            const Truth& t = frames.truth[i];
            if (r.size > 0) {
                ++oursFound;
                oursPos.push_back(std::hypot(r.point.x() + 0.5 - t.x, r.point.y() + 0.5 - t.y));
                if (kind != Circle)
                    oursAng.push_back(std::abs(r.angle - t.angle));
            }
            if (f.found) {
                ++theirsFound;
                theirsPos.push_back(std::hypot(f.x - t.x, f.y - t.y));
                if (kind != Circle)
                    theirsAng.push_back(std::abs(f.angle - t.angle));
            }
        }
    }
    const auto mean = [](const std::vector<double>& x) {
        double s = 0;
        for (double e : x)
            s += e;
        return x.empty() ? 0 : s / x.size();
    };
    const auto most = [](const std::vector<double>& x) {
        return x.empty() ? 0 : *std::max_element(x.begin(), x.end());
    };
    state.counters["ours_med_ms"] = percentile(ours, 0.5);
    state.counters["ours_p95_ms"] = percentile(ours, 0.95);
    state.counters["ours_empty_ms"] = percentile(oursEmpty, 0.5);
    state.counters["ours_pos_px"] = mean(oursPos);
    state.counters["ours_pos_max"] = most(oursPos);
    state.counters["ours_ang_max"] = most(oursAng);
    state.counters["ours_found"] = oursFound;
    state.counters["ours_false"] = oursFalse;
    state.counters["cv_med_ms"] = percentile(theirs, 0.5);
    state.counters["cv_p95_ms"] = percentile(theirs, 0.95);
    state.counters["cv_empty_ms"] = percentile(theirsEmpty, 0.5);
    state.counters["cv_pos_px"] = mean(theirsPos);
    state.counters["cv_pos_max"] = most(theirsPos);
    state.counters["cv_ang_max"] = most(theirsAng);
    state.counters["cv_found"] = theirsFound;
    state.counters["cv_false"] = theirsFalse;
    state.counters["ratio"] = percentile(theirs, 0.5) > 0 ? percentile(ours, 0.5) / percentile(theirs, 0.5) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::pair<Kind, const char*> kinds[] = {
        {Circle, "circle"}, {Cross, "cross"}, {Contour, "contour"}, {Corner, "lcorner"}};
    const std::pair<Config, const char*> configs[] = {
        {{1280, 960, 1.0}, "1280x960/window1"},
        {{2448, 2048, 1.0}, "2448x2048/window1"},
        {{2448, 2048, 0.5}, "2448x2048/window0.5"},
    };
    for (const auto& [kind, kname] : kinds)
        for (const auto& [config, cname] : configs)
            benchmark::RegisterBenchmark((std::string("Recognition/") + kname + "/" + cname).c_str(),
                                         [kind = kind, config = config](benchmark::State& s) { run(s, kind, config); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KContourView::ins()->closeDatabase();
    return 0;
}
