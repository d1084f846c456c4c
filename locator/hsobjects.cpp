// The locator layer's plain objects: the call log, images, scenes, views and the database.
#include "locator/hsedges_p.h"
#include "locator/hslocator.h"
#include "locator/hsmodelfile_p.h"
#include "locator/lazycodecs.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace {

// Keeps the call log and the named containers that pictures and outlines travel through. A
// database owns views, and a view owns images and scenes; each is looked up by name and made on
// first request. An image gets its pixels from a caller's buffer, from its own rendered shapes or
// from setPixels, and pixels() decides which of them counts. The log is one list shared by all
// objects and guarded by this mutex, while the on/off flag is atomic and can be tested without the
// lock.
QMutex g_logMutex;
QStringList g_log;
std::atomic<bool> g_logOn{false};

// Numbers each kind separately from 1, giving Image1, Image2, Scene1. Numbers are not reused when
// an object goes away, so a name stays unique for the run.
QString nextName(const char* kind)
{
    static QMutex mutex;
    static std::map<QString, int> counts;
    QMutexLocker l(&mutex);
    const QString k = QString::fromLatin1(kind);
    return k + QString::number(++counts[k]);
}

// Share of [i - 0.5, i + 0.5] inside [a, b].
inline double overlap(int i, double a, double b) { return std::max(0.0, std::min(i + 0.5, b) - std::max(i - 0.5, a)); }

} // namespace

void HSCallLog::setEnabled(bool on) { g_logOn = on; }
bool HSCallLog::enabled() { return g_logOn.load(); }

QStringList HSCallLog::entries()
{
    QMutexLocker l(&g_logMutex);
    return g_log;
}

void HSCallLog::clear()
{
    QMutexLocker l(&g_logMutex);
    g_log.clear();
}

// Appends whether or not the log is enabled; testing the flag is up to the caller.
void HSCallLog::add(const QString& entry)
{
    QMutexLocker l(&g_logMutex);
    g_log.append(entry);
}

HSObject::HSObject(const char* kind) : m_logName(nextName(kind)) {}

HSImage::HSImage(const QString& name) : HSObject("Image"), m_name(name) {}

void HSImage::SetWidth(int width)
{
    log("SetWidth", width);
    m_width = std::max(0, width);
}

void HSImage::SetHeight(int height)
{
    log("SetHeight", height);
    m_height = std::max(0, height);
}

void HSImage::SetSize(int width, int height)
{
    log("SetSize", width, height);
    m_width = std::max(0, width);
    m_height = std::max(0, height);
}

// Keeps only the address. The buffer must hold width times height bytes, rows without padding, and
// stay alive while the image uses it. Null switches back to the image's own pixels.
void HSImage::SetRawImagePointer(const unsigned char* pixels)
{
    log("SetRawImagePointer");
    m_raw = pixels;
}

void HSImage::ResetShapes()
{
    log("ResetShapes");
    m_shapes.clear();
}

void HSImage::SetBackgroundColor(int grey)
{
    log("SetBackgroundColor", grey);
    m_background = std::clamp(grey, 0, 255);
}

void HSImage::AddRectangleShape(float x1, float y1, float x2, float y2, int grey)
{
    log("AddRectangleShape", x1, y1, x2, y2, grey);
    m_shapes.push_back({false, x1, y1, x2, y2, std::clamp(grey, 0, 255)});
}

void HSImage::AddCircleShape(float centreX, float centreY, float radius, int grey)
{
    log("AddCircleShape", centreX, centreY, radius, grey);
    m_shapes.push_back({true, centreX, centreY, radius, 0, std::clamp(grey, 0, 255)});
}

// Draws the shapes in the order they were added, later ones over earlier ones, and keeps them for
// the next call. A size of zero returns false and leaves the former pixels alone.
bool HSImage::Render()
{
    log("Render");
    if (m_width <= 0 || m_height <= 0)
        return false;
    m_raw = nullptr;
    // A new buffer, because others may still share the old one through pixels() or setPixels.
    m_own = cv::Mat(m_height, m_width, CV_8UC1, cv::Scalar(m_background));
    const auto blend = [](uchar& v, double cover, int grey) { v = uchar(std::lround(v * (1 - cover) + grey * cover)); };
    for (const Shape& s : m_shapes) {
        if (!s.circle) {
            // Pixel centres lie on whole coordinates: an edge on a whole coordinate halves its pixels.
            const double x0 = std::min(s.a, s.c), x1 = std::max(s.a, s.c);
            const double y0 = std::min(s.b, s.d), y1 = std::max(s.b, s.d);
            // For a rectangle from 10 to 20 on a background of 0, pixels 10 and 20 are covered by
            // half and 11 to 19 fully. With grey 200 the sides become 100, and a corner, covered
            // by a quarter, becomes 50.
            const int i0 = std::max(0, int(std::floor(x0))), i1 = std::min(m_width - 1, int(std::ceil(x1)));
            const int j0 = std::max(0, int(std::floor(y0))), j1 = std::min(m_height - 1, int(std::ceil(y1)));
            for (int j = j0; j <= j1; ++j) {
                const double cy = overlap(j, y0, y1);
                if (cy <= 0)
                    continue;
                uchar* row = m_own.ptr<uchar>(j);
                for (int i = i0; i <= i1; ++i) {
                    const double c = cy * overlap(i, x0, x1);
                    if (c > 0)
                        blend(row[i], c, s.grey);
                }
            }
            continue;
        }
        const double cx = s.a, cy = s.b, r = std::abs(s.c);
        const int i0 = std::max(0, int(std::floor(cx - r - 1))), i1 = std::min(m_width - 1, int(std::ceil(cx + r + 1)));
        const int j0 = std::max(0, int(std::floor(cy - r - 1))),
                  j1 = std::min(m_height - 1, int(std::ceil(cy + r + 1)));
        for (int j = j0; j <= j1; ++j) {
            uchar* row = m_own.ptr<uchar>(j);
            for (int i = i0; i <= i1; ++i) {
                // Signed distance of the pixel centre from the rim. A pixel's half diagonal is
                // about 0.71, so beyond 0.75 either way it lies wholly outside or inside.
                const double d = std::hypot(i - cx, j - cy) - r;
                if (d >= 0.75)
                    continue;
                double c = 1;
                if (d > -0.75) {
                    // On the rim, a 4 by 4 grid of points inside the pixel estimates the cover: 8
                    // of 16 within the radius give 0.5.
                    int in = 0;
                    for (int a = 0; a < 4; ++a)
                        for (int b = 0; b < 4; ++b)
                            in += std::hypot(i + (a + 0.5) / 4 - 0.5 - cx, j + (b + 0.5) / 4 - 0.5 - cy) <= r;
                    c = in / 16.0;
                }
                blend(row[i], c, s.grey);
            }
        }
    }
    return true;
}

bool HSImage::Save(const QString& path)
{
    log("Save", path);
    const cv::Mat p = pixels();
    if (p.empty())
        return false;
    // OpenCV throws for a file type it cannot write; callers get false instead.
    try {
        return ov::codecs::imwrite(QFile::encodeName(path).toStdString(), p, {cv::IMWRITE_PNG_COMPRESSION, 1});
    } catch (const cv::Exception&) {
        return false;
    }
}

// A raw pointer wins over own pixels, which count only while they match the set size. After a size
// change without a new Render the result is therefore empty. The returned matrix shares memory and
// is not a copy.
cv::Mat HSImage::pixels() const
{
    if (m_width <= 0 || m_height <= 0)
        return cv::Mat();
    if (m_raw)
        return cv::Mat(m_height, m_width, CV_8UC1, const_cast<unsigned char*>(m_raw));
    if (m_own.cols == m_width && m_own.rows == m_height)
        return m_own;
    return cv::Mat();
}

// Shares the picture's pixels and takes over its size, dropping a raw pointer that would otherwise
// win.
void HSImage::setPixels(const cv::Mat& picture)
{
    m_raw = nullptr;
    m_own = picture;
    m_width = picture.cols;
    m_height = picture.rows;
}

HSScene::HSScene(const QString& name) : HSObject("Scene"), m_name(name) {}

// Returns -1 for a bad path number, because 0 is a real point index.
int HSScene::GetEdgePathFirstEdgelIndex(int path) const
{
    return path >= 0 && path < int(m_paths.size()) ? m_paths[size_t(path)].first : -1;
}

int HSScene::GetEdgePathLastEdgelIndex(int path) const
{
    return path >= 0 && path < int(m_paths.size()) ? m_paths[size_t(path)].second : -1;
}

// A bad index gives 0, which can also be a real coordinate, so callers should check the range
// themselves.
double HSScene::GetEdgelWorldX(int edgel) const
{
    return edgel >= 0 && edgel < int(m_edgels.size()) ? m_edgels[size_t(edgel)].x : 0.0;
}

double HSScene::GetEdgelWorldY(int edgel) const
{
    return edgel >= 0 && edgel < int(m_edgels.size()) ? m_edgels[size_t(edgel)].y : 0.0;
}

void HSScene::setOutline(std::vector<Edgel> edgels, std::vector<std::pair<int, int>> paths)
{
    m_edgels = std::move(edgels);
    m_paths = std::move(paths);
}

HSView::HSView(const QString& name) : HSObject("View"), m_name(name) {}

HSImage* HSView::AddImage(const QString& name)
{
    log("AddImage", name);
    return imageNamed(name, true);
}

HSImage* HSView::GetImage(const QString& name) const
{
    for (const auto& i : m_images)
        if (i->GetName() == name)
            return i.get();
    return nullptr;
}

// Images are held by unique_ptr, so pointers handed out stay valid when the list grows. Adding an
// existing name returns the old image.
HSImage* HSView::imageNamed(const QString& name, bool create)
{
    if (HSImage* existing = GetImage(name))
        return existing;
    if (!create)
        return nullptr;
    m_images.push_back(std::make_unique<HSImage>(name));
    return m_images.back().get();
}

HSScene* HSView::AddScene(const QString& name)
{
    log("AddScene", name);
    return sceneNamed(name, true);
}

HSScene* HSView::GetScene(int index) const
{
    return index >= 0 && index < int(m_scenes.size()) ? m_scenes[size_t(index)].get() : nullptr;
}

HSScene* HSView::sceneNamed(const QString& name, bool create)
{
    for (const auto& s : m_scenes)
        if (s->GetName() == name)
            return s.get();
    if (!create)
        return nullptr;
    m_scenes.push_back(std::make_unique<HSScene>(name));
    return m_scenes.back().get();
}

HSDatabase::HSDatabase() : HSObject("Database") {}
HSDatabase::~HSDatabase() = default;

HSView* HSDatabase::AddView(const QString& name)
{
    log("AddView", name);
    return viewNamed(name, true);
}

HSView* HSDatabase::GetView(const QString& name) const
{
    for (const auto& v : m_views)
        if (v->GetName() == name)
            return v.get();
    return nullptr;
}

HSView* HSDatabase::viewNamed(const QString& name, bool create)
{
    if (HSView* existing = GetView(name))
        return existing;
    if (!create)
        return nullptr;
    m_views.push_back(std::make_unique<HSView>(name));
    return m_views.back().get();
}

// Shows the first model of the file only. The file is read before anything is touched, so a failed
// load leaves the database as it was.
bool HSDatabase::Load(const QString& path)
{
    log("Load", path);
    std::vector<HSModelRecord> models;
    if (!hsmodelfile::read(path, &models) || models.empty())
        return false;
    const HSModelData& m = models.front().data;
    HSView* view = viewNamed(QStringLiteral("Model"), true);
    view->imageNamed(QStringLiteral("ModelImage"), true)->setPixels(m.picture);
    std::vector<HSScene::Edgel> edgels;
    edgels.reserve(m.edgels.size());
    for (const hsedge::Edgel& e : m.edgels)
        edgels.push_back({e.x + m.originX, e.y + m.originY});
    // Reuses the view's first scene whatever its name, so loading again replaces the outline
    // instead of adding a second one.
    HSScene* outline = view->GetSceneCount() ? view->GetScene(0) : view->sceneNamed(QStringLiteral("Outline"), true);
    outline->setOutline(std::move(edgels), m.paths);
    return true;
}
