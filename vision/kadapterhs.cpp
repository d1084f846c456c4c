/*
 * Drives an HSLocator that finds a model in camera pictures, and builds such models from drawn
 * shapes or from a given image. Shapes are rendered into images of their own and pictures go to
 * the grey image; each step that prepares an image also makes it the locator's input. For
 * recognition, loadModel() supplies the model and execute() sets picture and search area, runs the
 * locator and fills a flat result array. Search limits come from KVisionView. One non-recursive
 * mutex guards the locator, so code already holding it must call the Locked helpers.
 */
#include "vision/kadapterhs.h"

#include "base/ovpaths.h"
#include "vision/kvisionview.h"
#include "vision/visionfolder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>

#include <cstring>
#include <exception>

namespace {

constexpr int kResultSize = 100;
// Five header values and 47 coordinate pairs take 99 of the 100 entries; a 48th point would write
// index 100, past the end.
constexpr int kMaxReferencePoints = 47;

// A free function has no class context of its own, so the translation context is named explicitly.
QString tr(const char* text) { return QCoreApplication::translate("KAdapterHS", text); }

} // namespace

KAdapterHS* KAdapterHS::ins()
{
    static KAdapterHS instance;
    return &instance;
}

KAdapterHS::KAdapterHS()
{
    m_database.setLogName(QStringLiteral("hsDatabase"));
    m_locator.setLogName(QStringLiteral("hsLocator"));
    HSView* view = m_database.AddView(QStringLiteral("Acquisition"));
    m_grey = view->AddImage(QStringLiteral("GreyImage"));
    m_line = view->AddImage(QStringLiteral("Line"));
    m_cross = view->AddImage(QStringLiteral("Cross"));
    m_circle = view->AddImage(QStringLiteral("Circle"));
    m_lCorner = view->AddImage(QStringLiteral("LCorner"));

    HSLocator& l = m_locator;
    // The locator looks up its input by view and image name in this database, so the names below
    // must match those added above.
    l.SetDatabase(m_database.GetHandle(), 0);
    l.SetInputGreyScaleImage(QStringLiteral("GreyImage"));
    l.SetInputGreyScaleImageView(QStringLiteral("Acquisition"));
    l.SetUnitsOrientation(1);
    l.SetMaximumInstanceCountEnabled(true);
    // At most one instance is reported, which is why execute() reads the results of instance 0.
    l.SetMaximumInstanceCount(1);
    l.SetTimeoutEnabled(true);
    l.SetTimeout(500);
    // These rotation and scale limits are starting values that setLocatorParametersLocked()
    // replaces with the view's; the model-based limits further down are not touched by it.
    l.SetMaximumRotation(10);
    l.SetMinimumRotation(-10);
    l.SetNominalRotationEnabled(false);
    l.SetMinimumScaleFactor(0.8f);
    l.SetMaximumScaleFactor(1.2f);
    l.SetNominalScaleFactorEnabled(false);
    l.SetContrastPolarity(0);
    l.SetModelBasedMinimumScaleFactor(0.8f);
    l.SetModelBasedMaximumScaleFactor(1.2f);
    l.SetModelBasedMinimumRotation(-10);
    l.SetModelBasedMaximumRotation(10);
    l.SetModelDisambiguationEnabled(true);
    l.SetToolUseEntireImage(false);
    l.SetMinimumRequiredFeatures(50);
    l.SetToolRotation(0);
    l.SetSearchBasedOnOutlineLevelOnly(true);
}

void KAdapterHS::applyVisionParameters()
{
    m_matchQuality = 0.0f;
    if (setLocatorParameters())
        qDebug() << "Apply Vision Parameters Successful!";
    else
        qDebug() << "Apply Vision Parameters Failed!";
}

bool KAdapterHS::setLocatorParameters()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return setLocatorParametersLocked();
}

// The caller holds m_mutex. Settings are applied one by one, so a false result means at least one
// value was refused while the others may already be in force.
bool KAdapterHS::setLocatorParametersLocked()
{
    const KVisionView* v = KVisionView::ins();
    HSLocator& l = m_locator;
    bool valid = true;
    l.SetPositioningLevel(v->locatorLevel());
    l.SetRecognitionLevel(v->recognizeLevel());
    const int polarity = v->polarityIndex();
    // An index outside 0 to 3 keeps the previous polarity and does not count as an error.
    if (polarity >= 0 && polarity <= 3)
        l.SetContrastPolarity(polarity);
    if (v->enableScaleFactor()) {
        l.SetNominalScaleFactorEnabled(true);
        if (v->userScaleFactor() < 0.1)
            valid = false;
        else
            l.SetNominalScaleFactor(float(v->userScaleFactor()));
    } else {
        l.SetNominalScaleFactorEnabled(false);
        const double lo = v->hsMinscaleRatio(), hi = v->hsMaxscaleRatio();
        if (lo < 0.1)
            valid = false;
        else
            l.SetMinimumScaleFactor(float(lo));
        if (hi < 0.1)
            valid = false;
        else
            l.SetMaximumScaleFactor(float(hi));
        // Both limits have been handed over by now; a reversed pair is reported through the
        // result, not undone.
        if (lo > hi)
            valid = false;
    }
    if (v->enableFixAngle()) {
        l.SetNominalRotationEnabled(true);
        const double a = v->userAngle();
        if (a < -180 || a > 180)
            return false;
        l.SetNominalRotation(float(a));
        // With a fixed angle the angle range is not read, so a bad range cannot fail the call.
        return valid;
    }
    l.SetNominalRotationEnabled(false);
    const double lo = v->hsMinAngle(), hi = v->hsMaxAngle();
    // Checking the low end of lo and the high end of hi is enough, as lo > hi catches the rest:
    // 200 to 180 passes both limit tests but fails the last one.
    if (lo < -180)
        valid = false;
    else
        l.SetMinimumRotation(float(lo));
    if (hi > 180)
        valid = false;
    else
        l.SetMaximumRotation(float(hi));
    if (lo > hi)
        valid = false;
    return valid;
}

void KAdapterHS::drawShape(int shapeKind, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    drawShapeLocked(shapeKind, size);
}

// The caller holds m_mutex. Only the circle uses the size; cross and line scale with m_imageSize
// alone. An unknown kind returns before any image or the locator's input is changed.
void KAdapterHS::drawShapeLocked(int shapeKind, int size)
{
    const int W = m_imageSize, H = m_imageSize;
    HSImage* image = nullptr;
    switch (shapeKind) {
    case 0: image = m_circle; break;
    case 1: image = m_cross; break;
    case 5: image = m_line; break;
    default: return;
    }
    m_locator.SetInputGreyScaleImage(image->GetName());
    image->ResetShapes();
    image->SetWidth(W);
    image->SetHeight(H);
    image->SetBackgroundColor(0);
    switch (shapeKind) {
    case 0: image->AddCircleShape(float(W / 2), float(H / 2), float(size), 255); break;
    case 1:
        // At an image size of 120 the upright bar spans x 50 to 70 and y 20 to 100, the level one
        // x 20 to 100 and y 50 to 70, so they cross at (60, 60).
        image->AddRectangleShape(float(5 * W / 12), float(H - H / 6), float(7 * W / 12), float(H / 6), 255);
        image->AddRectangleShape(float(W / 6), float(7 * H / 12), float(W - W / 6), float(5 * H / 12), 255);
        break;
    // Filling half the picture leaves one straight edge at H / 2, the height at which
    // createShapeModel() puts the model's origin.
    default: image->AddRectangleShape(0, 0, float(W), float(H / 2), 255); break;
    }
    image->Render();
}

// Takes no lock, so the caller must hold m_mutex. One filled square serves all four corner models;
// createLCornerModel() picks the corner through the model area.
void KAdapterHS::drawSquare()
{
    const int W = m_imageSize, H = m_imageSize;
    m_locator.SetInputGreyScaleImage(m_lCorner->GetName());
    m_lCorner->ResetShapes();
    m_lCorner->SetWidth(W);
    m_lCorner->SetHeight(H);
    m_lCorner->SetBackgroundColor(0);
    m_lCorner->AddRectangleShape(float(W / 10), float(H / 10), float(9 * W / 10), float(9 * H / 10), 255);
    m_lCorner->Render();
}

void KAdapterHS::drawLCorner()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    drawSquare();
}

// Works on the image the caller has made the locator's input, with m_mutex held. The model
// database is started afresh, so a model loaded earlier is gone afterwards and has to be loaded
// again.
void KAdapterHS::buildAndSave(const char* modelName, int top, int left, int right, int bottom, double originX,
                              double originY, bool crop, const QString& fileName)
{
    m_locator.NewModelDatabase();
    m_locator.AddModel(QLatin1String(modelName));
    HSModel* model = m_locator.GetModel(m_locator.GetModelIndex(QLatin1String(modelName)));
    if (!model)
        return;
    model->SetBoundingAreaTop(top);
    model->SetBoundingAreaLeft(left);
    model->SetBoundingAreaRight(right);
    model->SetBoundingAreaBottom(bottom);
    model->SetOriginPositionX(originX);
    model->SetOriginPositionY(originY);
    model->SetAutomaticLevels(true);
    // Written before building and cropping, so the picture shows the whole image and exists even
    // if the build fails. The name is fixed, so each model overwrites the last one.
    model->GetImage()->Save(ov::dataFile(QStringLiteral("currentModel.png")));
    model->SetFeatureSelection(2);
    model->SetContrastThresholdMode(1);
    if (!model->Build())
        qInfo().noquote() << QStringLiteral("createModel error") << QStringLiteral("no outline to build a model from");
    if (crop)
        model->Crop();
    // The file names come from this program; a name with a folder part reaches no file.
    const QString path = ov::visionModelFile(fileName);
    if (path.isEmpty() || !m_locator.SaveModelDatabase(path, true))
        qWarning().noquote() << tr("模型文件保存失败: ") + fileName;
}

void KAdapterHS::createShapeModel(const QString& fileName, int shapeKind, int size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero is refused for every kind, including those whose drawing ignores the size.
    if (size == 0) {
        qInfo().noquote() << tr("模型尺寸参数不能为0！");
        return;
    }
    try {
        QDir().mkpath(ov::visionFolder());
        drawShapeLocked(shapeKind, size);
        const int W = m_imageSize, H = m_imageSize;
        // The margin of a twentieth keeps the picture's border out of the model: at size 100 the
        // area runs from 5 to 95, with the origin at (50, 50).
        buildAndSave("model", H / 20, W / 20, W - W / 20, H - H / 20, W / 2, H / 2, true, fileName);
    } catch (const std::exception& e) {
        qInfo() << "createModel error" << e.what();
    }
}

void KAdapterHS::createLCornerModel(const QString& fileName, int orientation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int W = m_imageSize, H = m_imageSize;
    struct Area {
        int top, left, right, bottom;
        double x, y;
    };
    // Each area holds one corner of the square and leaves out the two far sides. At size 100,
    // orientation 0 spans 5 to 80 both ways with its origin on the corner (10, 10), while the
    // sides at 90 fall outside. Orientations 1, 2 and 3 put the origin at (10, 90), (90, 90) and
    // (90, 10).
    const Area areas[4] = {
        {8 * H / 10, W / 20, 8 * W / 10, H / 20, double(W / 10), double(H / 10)},
        {H - H / 20, W / 20, 8 * W / 10, H / 5, double(W / 10), double(9 * H / 10)},
        {H - H / 20, W / 5, W - W / 20, H / 5, double(9 * W / 10), double(9 * H / 10)},
        {8 * H / 10, W / 5, W - W / 20, H / 20, double(9 * W / 10), double(H / 10)},
    };
    // Must come before the table is indexed.
    if (orientation < 0 || orientation > 3) {
        qInfo() << "createModel error"
                << "no L-corner orientation" << orientation;
        return;
    }
    try {
        QDir().mkpath(ov::visionFolder());
        drawSquare();
        const Area& a = areas[orientation];
        buildAndSave("LModel", a.top, a.left, a.right, a.bottom, a.x, a.y, false, fileName);
    } catch (const std::exception& e) {
        qInfo() << "createModel error" << e.what();
    }
}

void KAdapterHS::createImageModel(const QImage& image, const QString& fileName, double originX, double originY,
                                  const QRectF& area)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    try {
        QDir().mkpath(ov::visionFolder());
        setInputImageLocked(image);
        // Area and origin are in pixels of the given image; the area's edges lose their fractions,
        // so 10.9 becomes 10.
        buildAndSave("model", int(area.top()), int(area.left()), int(area.right()), int(area.bottom()), originX,
                     originY, true, fileName);
    } catch (const std::exception& e) {
        qInfo() << "createModel error" << e.what();
    }
}

bool KAdapterHS::loadModel(const QString& name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const QString path = ov::visionModelFile(name);
    bool loaded = false;
    try {
        // A name that yields no path empties the database, so the previous model cannot go on
        // matching under the new name.
        if (path.isEmpty())
            m_locator.NewModelDatabase();
        else
            loaded = m_locator.LoadModelDatabase(path);
    } catch (const std::exception& e) {
        qInfo() << "loadModel error" << e.what();
    }
    if (loaded) {
        // Forgetting the name lets a later failure of the same file be logged again.
        m_lastFailedLoad.clear();
    } else if (m_lastFailedLoad != name) {
        // Once per name: the loop loads every 20 ms.
        m_lastFailedLoad = name;
        qInfo().noquote() << QStringLiteral("模型文件加载失败，无法识别: ") + name;
    }
    return loaded;
}

void KAdapterHS::setInputImage(const QImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    setInputImageLocked(image);
}

// The caller holds m_mutex. A null image changes nothing, so the previous input stays in place.
void KAdapterHS::setInputImageLocked(const QImage& image)
{
    if (image.isNull())
        return;
    m_locator.SetInputGreyScaleImage(m_grey->GetName());
    // The locator reads rows of `width` bytes in place; other pictures get a packed grey copy.
    const QImage grey =
        image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width(), h = grey.height();
    const uchar* pixels = grey.constBits();
    // Lines of a QImage are usually padded to 4 bytes: at width 642 a line takes 644, and reading
    // it as packed would shift each row by 2 more pixels.
    if (grey.bytesPerLine() != w) {
        m_packed.resize(w * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(m_packed.data() + qsizetype(y) * w, grey.constScanLine(y), size_t(w));
        pixels = reinterpret_cast<const uchar*>(m_packed.constData());
    }
    // The locator gets a bare pointer, so the pixels must outlive this call. m_input shares the
    // picture's buffer and m_packed holds the copy until the next picture replaces them.
    m_input = grey;
    if (m_grey->GetWidth() != w || m_grey->GetHeight() != h) {
        m_grey->SetWidth(w);
        m_grey->SetHeight(h);
    }
    m_grey->SetRawImagePointer(pixels);
}

// The result is only ever enlarged, never cleared: without a match or after an exception old
// values can remain, so a caller has to reset what it tests. Entries 0 to 4 are x, y, rotation,
// scale and reference point count, followed by the points as x, y pairs.
void KAdapterHS::execute(const QImage& image, double minPercentage, double widthRatio, double heightRatio,
                         QVector<double>& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (result.size() < kResultSize)
        result.resize(kResultSize);
    try {
        setInputImageLocked(image);
        const int w = m_grey->GetWidth(), h = m_grey->GetHeight();
        m_locator.SetMinimumModelPercentage(float(minPercentage));
        // The search area is centred and sized as a share of the picture: width 640 with ratio 0.5
        // searches 320 pixels around x = 320.
        m_locator.SetToolPositionX(float(w / 2));
        m_locator.SetToolPositionY(float(h / 2));
        m_locator.SetToolWidth(float(w * widthRatio));
        m_locator.SetToolHeight(float(h * heightRatio));
        const double t = m_locator.Execute();
        if (t > 2000)
            qInfo() << "KAdapterHS::execute" << t << "ms";
        const int n = m_locator.GetInstanceCount();
        if (n < 1) {
            // Logged only when a match is lost, so repeated misses stay quiet.
            if (m_recognizedBefore)
                qDebug().noquote() << tr("识别失败!");
            m_recognizedBefore = false;
            return;
        }
        m_recognizedBefore = true;
        m_matchQuality = float(m_locator.GetInstanceMatchQuality(n - 1));
        result[0] = m_locator.GetInstanceTranslationX(0);
        result[1] = m_locator.GetInstanceTranslationY(0);
        result[2] = m_locator.GetInstanceRotation(0);
        result[3] = m_locator.GetInstanceScaleFactor(0);
        const int refs = m_locator.GetInstanceReferencePointCount(0);
        // This is the full count, while at most 47 points are stored, so a reader must cap its
        // loop.
        result[4] = refs;
        for (int i = 0; i < refs && i < kMaxReferencePoints; ++i) {
            // Point 0 fills entries 5 and 6, point 46 entries 97 and 98.
            result[5 + 2 * i] = m_locator.GetInstanceReferencePointPositionX(0, i);
            result[6 + 2 * i] = m_locator.GetInstanceReferencePointPositionY(0, i);
        }
    } catch (const std::exception& e) {
        qInfo() << "execute error" << e.what();
    }
}

// Pins the search to 0 degrees, or with false puts back the view's fixed angle or range. Unlike
// setLocatorParametersLocked() it hands the values over without range checks.
void KAdapterHS::lockRotation(bool zero)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const KVisionView* v = KVisionView::ins();
    if (zero) {
        m_locator.SetNominalRotationEnabled(true);
        m_locator.SetNominalRotation(0);
    } else if (v->enableFixAngle()) {
        m_locator.SetNominalRotationEnabled(true);
        m_locator.SetNominalRotation(float(v->userAngle()));
    } else {
        m_locator.SetNominalRotationEnabled(false);
        m_locator.SetMinimumRotation(float(v->hsMinAngle()));
        m_locator.SetMaximumRotation(float(v->hsMaxAngle()));
    }
}
