/*
 * Finds a stored model in a picture and, when a line tool is set, a straight edge placed relative
 * to that model. The constructor puts both tools on one database and links them by view and scene
 * names, so the finder reads the picture and instance the locator left there. Each search sets the
 * picture, loads the model file, runs the locator and only then the finder. One non-recursive lock
 * guards this state, and the Locked variants expect it to be held already.
 */
#include "vision/kmodelsearcher.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace {
constexpr int kResultSize = 100;
} // namespace

KModelSearcher* KModelSearcher::ins()
{
    static KModelSearcher instance;
    return &instance;
}

KModelSearcher::KModelSearcher()
{
    m_database.setLogName(QStringLiteral("searcherDatabase"));
    m_locator.setLogName(QStringLiteral("searcherLocator"));
    m_finder.setLogName(QStringLiteral("searcherLineFinder"));
    HSLocator& l = m_locator;
    l.SetDatabase(m_database.GetHandle(), 0);
    m_image = m_database.AddView(QStringLiteral("Acquisition"))->AddImage(QStringLiteral("GrayImage"));
    l.SetInputGreyScaleImage(QStringLiteral("GrayImage"));
    l.SetInputGreyScaleImageView(QStringLiteral("Acquisition"));
    l.SetOutputModelView(QStringLiteral("Model"));
    l.SetOutputModelEnabled(true);
    l.SetOutputInstanceSceneEnabled(true);
    l.SetOutputInstanceSceneView(QStringLiteral("Locator"));
    l.SetOutputInstanceScene(QStringLiteral("Instance Scene"));
    l.SetUnitsLength(2);
    l.SetUnitsOrientation(1);
    l.SetToolUseEntireImage(true);
    l.SetNominalRotationEnabled(false);
    l.SetNominalScaleFactorEnabled(false);
    l.SetMinimumScaleFactor(0.8f);
    l.SetMaximumScaleFactor(1.2f);
    l.SetMinimumRotation(-10);
    l.SetMaximumRotation(10);
    l.SetMaximumInstanceCount(1);
    l.SetMinimumModelPercentage(80);
    l.SetMinimumRequiredFeatures(50);
    l.SetMaximumInstanceCountEnabled(true);
    l.SetUseDefaultConformityTolerance(true);
    l.SetConformityToleranceRangeEnabled(true);
    l.SetCoordinateSystem(1);
    l.SetContrastPolarity(0);

    HSLineFinder& f = m_finder;
    f.SetDatabase(m_database.GetHandle(), 0);
    f.SetInputImage(QStringLiteral("GrayImage"));
    f.SetInputView(QStringLiteral("Acquisition"));
    // These view and scene names must match the locator's output settings above; changing one side
    // alone breaks the link between the tools.
    f.SetInputModelView(QStringLiteral("Model"));
    f.SetInputInstanceView(QStringLiteral("Locator"));
    f.SetInputInstanceScene(QStringLiteral("Instance Scene"));
    f.SetOutputEntity(QStringLiteral("Line1"));
    f.SetOutputEntityView(QStringLiteral("Finder"));
    f.SetOutputEntityEnabled(true);
    f.SetModelTransformEnabled(true);
    f.SetInstanceSelectionEnabled(true);
    f.SetUnitsLength(2);
    f.SetUnitsOrientation(1);
    f.SetCoordinateSystem(1);
    f.SetSubsamplingLevel(1);
    f.SetMinimumLinePercentage(50);
    f.SetMaximumAngleDeviation(5);
    f.SetUseDefaultConformityTolerance(true);
    f.SetPolarityMode(0);
    f.SetSearchMode(1);
    f.SetContrastThresholdMode(1);
}

void KModelSearcher::setLineTool(const QPointF& offset, float width, float height, float rotation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tool = {offset.x(), offset.y(), width, height, rotation};
}

KModelSearcher::LineTool KModelSearcher::lineTool() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tool;
}

bool KModelSearcher::isLineToolUnset() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An offset of exactly (0, 0) counts as unset even with a size, while (0, 5) with a non-zero
    // size counts as set.
    return m_tool.width == 0 || m_tool.height == 0 || (m_tool.x == 0 && m_tool.y == 0);
}

void KModelSearcher::applyLineTool()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    applyLineToolLocked();
}

void KModelSearcher::applyLineToolLocked()
{
    m_finder.SetToolWidth(m_tool.width);
    m_finder.SetToolHeight(m_tool.height);
    // The angle changes sign on its way to the finder: a stored 15 is passed as -15, while result
    // entry 12 reports the stored 15.
    m_finder.SetToolRotation(-m_tool.rotation);
    m_finder.SetToolGuidelineOffset(0);
    m_finder.SetToolPositionX(float(m_tool.x));
    m_finder.SetToolPositionY(float(m_tool.y));
}

void KModelSearcher::setInputImage(const QImage& image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    setInputImageLocked(image);
}

void KModelSearcher::setInputImageLocked(const QImage& image)
{
    // A null image leaves the previous picture in place, so a search that passes one runs on that
    // picture.
    if (image.isNull())
        return;
    const QImage grey =
        image.format() == QImage::Format_Grayscale8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    const int w = grey.width(), h = grey.height();
    const uchar* pixels = grey.constBits();
    // QImage pads rows to four bytes, so a picture 101 pixels wide has 104 bytes per line. The
    // pointer is passed on without a stride, so the rows are packed first: row 2 moves from offset
    // 208 to 202.
    if (grey.bytesPerLine() != w) {
        m_packed.resize(w * h);
        for (int y = 0; y < h; ++y)
            std::memcpy(m_packed.data() + qsizetype(y) * w, grey.constScanLine(y), size_t(w));
        pixels = reinterpret_cast<const uchar*>(m_packed.constData());
    }
    // The raw pointer refers to this picture's buffer or to m_packed. Both are members so that the
    // pixels outlive this call.
    m_input = grey;
    if (m_image->GetWidth() != w || m_image->GetHeight() != h)
        m_image->SetSize(w, h);
    m_image->SetRawImagePointer(pixels);
}

void KModelSearcher::search(const QString& modelPath, const QImage& image, double minPercentage, double widthRatio,
                            double heightRatio, QVector<double>& result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (modelPath.isEmpty())
        return;
    // Growing fills the new entries with zero, but a vector already this large keeps its old
    // values. A caller that reuses one must zero it to tell a miss from an earlier hit.
    if (result.size() < kResultSize)
        result.resize(kResultSize);
    setInputImageLocked(image);
    const int w = m_image->GetWidth(), h = m_image->GetHeight();
    m_locator.SetMinimumModelPercentage(float(minPercentage));
    m_locator.SetToolPositionX(float(w / 2));
    m_locator.SetToolPositionY(float(h / 2));
    m_locator.SetToolWidth(float(w * widthRatio));
    m_locator.SetToolHeight(float(h * heightRatio));
    // A file that does not load leaves no model: nothing is found below.
    if (m_locator.LoadModelDatabase(modelPath)) {
        // Forgetting the path on success lets a later failure of the same file be logged again;
        // repeated failures of one path are logged once.
        m_lastFailedLoad.clear();
    } else if (m_lastFailedLoad != modelPath) {
        m_lastFailedLoad = modelPath;
        qInfo().noquote() << QStringLiteral("模型文件加载失败，无法识别: ") + modelPath;
    }
    m_locator.Execute();
    if (m_locator.GetInstanceCount() == 0) {
        // Limits a run of misses to one log line. The flag starts true, so the very first miss is
        // logged, and only a found line sets it again.
        if (m_lineFoundBefore) {
            m_lineFoundBefore = false;
            qInfo().noquote() << QCoreApplication::translate("KModelSearcher", "无法识别!");
        }
        return;
    }
    result[0] = m_locator.GetInstanceTranslationX(0);
    result[1] = m_locator.GetInstanceTranslationY(0);
    result[2] = m_locator.GetInstanceRotation(0);
    result[3] = m_locator.GetInstanceScaleFactor(0);
    applyLineToolLocked();
    bool ran = false;
    // The same test as isLineToolUnset, written out because that method would lock m_mutex a
    // second time, which a std::mutex does not allow.
    if (m_tool.width != 0 && m_tool.height != 0 && !(m_tool.x == 0 && m_tool.y == 0)) {
        m_finder.SetMinimumLinePercentage(float(minPercentage));
        const HSModel* model = m_locator.GetModel(0);
        m_finder.SetInputModelScene(model ? model->GetName() : QString());
        m_finder.Execute();
        ran = true;
    }
    // Without a line tool the finder did not run: an earlier search's line does not count.
    if (ran && m_finder.GetFound()) {
        m_lineFoundBefore = true;
        HSLine* line = m_finder.GetOutputLine();
        result[4] = line->GetStartPoint()->GetWorldX();
        result[5] = line->GetStartPoint()->GetWorldY();
        result[6] = line->GetEndPoint()->GetWorldX();
        result[7] = line->GetEndPoint()->GetWorldY();
        result[8] = m_finder.GetFitQuality();
        result[9] = m_finder.GetMatchQuality();
        result[10] = m_finder.GetAverageContrast();
        result[11] = m_finder.GetOutputLineAngle();
        result[12] = m_tool.rotation;
        return;
    }
    // Without a run the message is just "[0]", since anything the finder still holds belongs to an
    // earlier search.
    const int count = ran ? m_finder.GetMessageCount() : 0;
    const QString message = QStringLiteral("[%1]").arg(count) + (ran ? m_finder.GetMessageDescription(0) : QString());
    if (m_lineFoundBefore) {
        m_lineFoundBefore = false;
        qInfo().noquote() << message;
    }
}
