// Models of the locator layer: learning the outline, editing it, and the model file.
#include "base/ovfiles.h"
#include "locator/hsedges_p.h"
#include "locator/hslocator.h"
#include "locator/hsmodelfile_p.h"
#include "locator/lazycodecs.h"

#include <QDataStream>
#include <QFile>

#include <algorithm>
#include <cmath>

// Holds one learnt outline and moves it to and from disk. Build takes the owner's input picture,
// cuts it to the bounding area and stores its edge paths as points relative to the origin; Crop
// and RemoveModelEdgePath then edit that result. GetSceneOutline adds the origin back to show
// picture coordinates. The bounding area, origin and build settings must be set before Build,
// which reads them once. The functions in hsmodelfile write whole lists of such models and read
// them back, giving out a list only when the entire file holds together.
HSModel::HSModel(HSLocator* owner, const QString& name)
    : HSObject("Model"), m_owner(owner), m_name(name), m_data(std::make_unique<HSModelData>()),
      m_image(std::make_unique<HSImage>(name)), m_outline(std::make_unique<HSScene>(QStringLiteral("Outline")))
{}

HSModel::~HSModel() = default;

void HSModel::SetBoundingAreaTop(int v)
{
    log("SetBoundingAreaTop", v);
    m_data->top = v;
}

void HSModel::SetBoundingAreaLeft(int v)
{
    log("SetBoundingAreaLeft", v);
    m_data->left = v;
}

void HSModel::SetBoundingAreaRight(int v)
{
    log("SetBoundingAreaRight", v);
    m_data->right = v;
}

void HSModel::SetBoundingAreaBottom(int v)
{
    log("SetBoundingAreaBottom", v);
    m_data->bottom = v;
}

void HSModel::SetOriginPositionX(double v)
{
    log("SetOriginPositionX", v);
    m_data->originX = v;
}

void HSModel::SetOriginPositionY(double v)
{
    log("SetOriginPositionY", v);
    m_data->originY = v;
}

void HSModel::SetOriginRotation(double v)
{
    log("SetOriginRotation", v);
    m_data->originRotation = v;
}

void HSModel::SetAutomaticLevels(bool on)
{
    log("SetAutomaticLevels", on);
    m_data->automaticLevels = on;
}

void HSModel::SetFeatureSelection(int v)
{
    log("SetFeatureSelection", v);
    m_data->featureSelection = v;
}

void HSModel::SetContrastThresholdMode(int v)
{
    log("SetContrastThresholdMode", v);
    m_data->thresholdMode = v;
}

bool HSModel::isBuilt() const { return m_data->built; }

// Drops the old outline before anything can fail, so after a false return the model is not built
// and has no edge points. Reference points are kept across builds.
bool HSModel::Build()
{
    log("Build");
    HSModelData& d = *m_data;
    d.built = false;
    d.edgels.clear();
    d.paths.clear();
    const HSImage* input = m_owner ? m_owner->inputImage() : nullptr;
    const cv::Mat picture = input ? input->pixels() : cv::Mat();
    if (picture.empty())
        return false;
    // The corners may come in either order. The right and bottom values are exclusive: left 10 and
    // right 110 give columns 10 to 109, and whatever lies outside the picture is cut off.
    const int x0 = std::min(d.left, d.right), x1 = std::max(d.left, d.right);
    const int y0 = std::min(d.top, d.bottom), y1 = std::max(d.top, d.bottom);
    const cv::Rect area = cv::Rect(x0, y0, x1 - x0, y1 - y0) & cv::Rect(0, 0, picture.cols, picture.rows);
    if (area.empty())
        return false;
    const double threshold = hsedge::edgeThreshold(picture, area, d.automaticLevels, d.thresholdMode);
    // Keeps every fourth, every second or every point of a path. Ten points at stride 4 leave
    // numbers 0, 4 and 8.
    const int stride = d.featureSelection <= 0 ? 4 : (d.featureSelection == 1 ? 2 : 1);
    for (const std::vector<hsedge::Edgel>& path : hsedge::edgePaths(picture, area, threshold)) {
        const int first = int(d.edgels.size());
        for (size_t i = 0; i < path.size(); i += size_t(stride)) {
            hsedge::Edgel e = path[i];
            // Points relative to the origin let the search turn and scale the outline about (0,
            // 0).
            e.x -= float(d.originX);
            e.y -= float(d.originY);
            d.edgels.push_back(e);
        }
        d.paths.emplace_back(first, int(d.edgels.size()) - 1);
    }
    const int minimum = m_owner ? m_owner->GetMinimumRequiredFeatures() : 0;
    // Counted after thinning, so a coarse feature selection can fail here where a fine one passes.
    if (int(d.edgels.size()) < std::max(1, minimum)) {
        d.edgels.clear();
        d.paths.clear();
        return false;
    }
    // The input may only wrap a caller's buffer, so the model needs pixels of its own.
    d.picture = picture.clone();
    d.pictureOffset = cv::Point(0, 0);
    d.built = true;
    return true;
}

void HSModel::Crop()
{
    log("Crop");
    HSModelData& d = *m_data;
    if (d.picture.empty())
        return;
    const int x0 = std::min(d.left, d.right), x1 = std::max(d.left, d.right);
    const int y0 = std::min(d.top, d.bottom), y1 = std::max(d.top, d.bottom);
    // The area is in input picture coordinates, but the stored picture may already be cropped.
    // With an offset of 100 a left edge of 150 is local column 50, and the offset then grows to
    // 150, so repeated crops stay aligned.
    const cv::Rect area = cv::Rect(x0 - d.pictureOffset.x, y0 - d.pictureOffset.y, x1 - x0, y1 - y0)
        & cv::Rect(0, 0, d.picture.cols, d.picture.rows);
    if (area.empty())
        return;
    d.picture = d.picture(area).clone();
    d.pictureOffset += area.tl();
}

// Refills and returns the same image object on each call, so a pointer from an earlier call shows
// the new picture too.
HSImage* HSModel::GetImage()
{
    log("GetImage");
    // Before it is built, a model's picture is the one it will be built from.
    const HSImage* input = m_owner ? m_owner->inputImage() : nullptr;
    m_image->setPixels(m_data->built || !input ? m_data->picture : input->pixels());
    return m_image.get();
}

void HSModel::refreshOutline()
{
    std::vector<HSScene::Edgel> edgels;
    edgels.reserve(m_data->edgels.size());
    for (const hsedge::Edgel& e : m_data->edgels)
        edgels.push_back({e.x + m_data->originX, e.y + m_data->originY});
    m_outline->setOutline(std::move(edgels), m_data->paths);
}

HSScene* HSModel::GetSceneOutline()
{
    log("GetSceneOutline");
    refreshOutline();
    return m_outline.get();
}

void HSModel::AddReferencePoint(double x, double y)
{
    log("AddReferencePoint", x, y);
    m_data->references.emplace_back(x, y);
}

int HSModel::GetReferencePointCount() const { return int(m_data->references.size()); }

// Path ends are inclusive indices into the shared point list. With paths 0-4, 5-9 and 10-14,
// removing path 1 erases five points and turns the last into 5-9. Later paths also move down one
// number, so callers removing several should go from the highest.
bool HSModel::RemoveModelEdgePath(int scene, int path)
{
    log("RemoveModelEdgePath", scene, path);
    HSModelData& d = *m_data;
    if (scene != 0 || path < 0 || path >= int(d.paths.size()))
        return false;
    // Copies the pair, since the entry is erased before the loop below still needs its values.
    const auto [first, last] = d.paths[size_t(path)];
    const int removed = last - first + 1;
    d.edgels.erase(d.edgels.begin() + first, d.edgels.begin() + last + 1);
    d.paths.erase(d.paths.begin() + path);
    for (auto& p : d.paths) {
        if (p.first > last) {
            p.first -= removed;
            p.second -= removed;
        }
    }
    return true;
}

namespace hsmodelfile {

namespace {

// The explicit length keeps the closing zero byte in the mark.
const QByteArray kMagic("OVHDB\0", 6);
// Bounds for what a file may claim.
constexpr quint32 kMaxModels = 1000;
// Checked before the point list is resized, so a damaged count cannot ask for unbounded memory.
constexpr quint32 kMaxEdgels = 20000000;
constexpr quint32 kMaxReferences = 100000;

} // namespace

bool write(const QString& path, const std::vector<HSModelRecord>& models)
{
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        // Pins the encoding, so files do not depend on the Qt release in use; read must set the
        // same value.
        s.setVersion(QDataStream::Qt_5_15);
        s.writeRawData(kMagic.constData(), kMagic.size());
        s << kVersion << quint32(models.size());
        for (const HSModelRecord& r : models) {
            const HSModelData& d = r.data;
            s << r.name << qint32(d.top) << qint32(d.left) << qint32(d.right) << qint32(d.bottom) << d.originX
              << d.originY << d.originRotation << d.automaticLevels << qint32(d.featureSelection)
              << qint32(d.thresholdMode) << d.built;
            s << quint32(d.edgels.size());
            for (const hsedge::Edgel& e : d.edgels)
                s << e.x << e.y << e.nx << e.ny;
            s << quint32(d.paths.size());
            for (const auto& p : d.paths)
                s << qint32(p.first) << qint32(p.second);
            s << quint32(d.references.size());
            for (const QPointF& p : d.references)
                s << p.x() << p.y();
            s << qint32(d.pictureOffset.x) << qint32(d.pictureOffset.y);
            std::vector<uchar> png;
            if (!d.picture.empty())
                ov::codecs::imencode(".png", d.picture, png, {cv::IMWRITE_PNG_COMPRESSION, 1});
            s << QByteArray(reinterpret_cast<const char*>(png.data()), int(png.size()));
        }
        if (s.status() != QDataStream::Ok)
            return false;
    }
    return ov::saveWhole(path, bytes);
}

// Fields must be read in exactly the order and widths that write uses. Stream errors stick, so
// values inside the loops go unchecked and the next status test catches a short file.
bool read(const QString& path, std::vector<HSModelRecord>* out)
{
    out->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QDataStream s(&f);
    s.setVersion(QDataStream::Qt_5_15);
    QByteArray magic(kMagic.size(), '\0');
    if (s.readRawData(magic.data(), magic.size()) != magic.size() || magic != kMagic)
        return false;
    quint32 version = 0, count = 0;
    s >> version >> count;
    if (s.status() != QDataStream::Ok || version == 0 || version > kVersion || count > kMaxModels)
        return false;
    std::vector<HSModelRecord> models;
    for (quint32 m = 0; m < count; ++m) {
        HSModelRecord r;
        HSModelData& d = r.data;
        qint32 top, left, right, bottom, fs, tm;
        s >> r.name >> top >> left >> right >> bottom >> d.originX >> d.originY >> d.originRotation >> d.automaticLevels
            >> fs >> tm >> d.built;
        d.top = top;
        d.left = left;
        d.right = right;
        d.bottom = bottom;
        d.featureSelection = fs;
        d.thresholdMode = tm;
        quint32 n = 0;
        s >> n;
        if (s.status() != QDataStream::Ok || n > kMaxEdgels)
            return false;
        d.edgels.resize(n);
        for (hsedge::Edgel& e : d.edgels)
            s >> e.x >> e.y >> e.nx >> e.ny;
        s >> n;
        if (s.status() != QDataStream::Ok || n > d.edgels.size())
            return false;
        for (quint32 i = 0; i < n; ++i) {
            qint32 a, b;
            s >> a >> b;
            // With 15 points, 10-14 passes and 10-15 fails. An end one below the start, such as
            // 5-4, is an empty path and is allowed.
            if (a < 0 || b < a - 1 || b >= qint32(d.edgels.size()))
                return false;
            d.paths.emplace_back(a, b);
        }
        s >> n;
        if (s.status() != QDataStream::Ok || n > kMaxReferences)
            return false;
        for (quint32 i = 0; i < n; ++i) {
            double x, y;
            s >> x >> y;
            d.references.emplace_back(x, y);
        }
        qint32 ox, oy;
        QByteArray png;
        s >> ox >> oy >> png;
        if (s.status() != QDataStream::Ok)
            return false;
        d.pictureOffset = cv::Point(ox, oy);
        if (!png.isEmpty()) {
            // Wraps the bytes without copying, so png has to outlive the decoding.
            const cv::Mat raw(1, png.size(), CV_8UC1, png.data());
            d.picture = ov::codecs::imdecode(raw, cv::IMREAD_GRAYSCALE);
            if (d.picture.empty())
                return false;
        }
        models.push_back(std::move(r));
    }
    // Leftover bytes mean the file is not what its counts claim.
    if (!s.atEnd())
        return false;
    *out = std::move(models);
    return true;
}

} // namespace hsmodelfile
