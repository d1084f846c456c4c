#pragma once
// Our locator layer in place of the HexSight kit: the kit's objects and call names, so that
// the adapter and the model searcher call it as they would call the kit, with searches done
// with OpenCV and model files (".hdb") in a format of our own.
//
// What the values mean here:
// - Coordinates are picture pixels, x to the right and y down, pixel (i, j) centred on (i, j).
//   Angles are degrees, counter-clockwise as the picture shows them. SetUnitsLength (2: pixels),
//   SetUnitsOrientation (1: degrees) and SetCoordinateSystem are kept and change nothing, except
//   that the line finder's tool is placed relative to the instance with y up (coordinate system 1,
//   the model builder's convention).
// - Polarity (SetContrastPolarity, SetPolarityMode): 0 the model's own (dark to light across
//   each edge as learnt), 1 reversed, 2 either, the same for the whole instance, 3 either, edge by
//   edge. Values outside 0-3 are refused and leave the polarity as it was.
// - SetFeatureSelection: how densely a built model keeps its outline, 0 every fourth edge point,
//   1 every second, 2 and above every one.
// - SetContrastThresholdMode (models and the line finder): how weak an edge may be and still count,
//   0 strong edges only, 1 normal, 2 weak edges too. Automatic levels take the edge threshold from
//   the picture (Otsu on the gradient strength); without them a fixed threshold holds.
// - SetSearchMode (line finder): 0 the strongest edge across the tool, 1 the first edge met going
//   along the tool's height (from the top of the tool).
// - SetMinimumModelPercentage: the share (percent) of the model's outline that must lie on edges
//   of the picture, counted over the part of the outline inside the picture (at least a twentieth
//   of the outline and MinimumRequiredFeatures points must be inside). SetMinimumRequiredFeatures
//   is also the fewest outline points a model may be built with.
// - Levels (SetPositioningLevel, SetRecognitionLevel, 1-10), the model-based ranges,
//   disambiguation and conformity settings, the origin rotation of a model and the outputs'
//   names other than the instance scene are kept; the search does not depend on them.
//
// An optional call log (HSCallLog) records every call of the kit's names with its arguments,
// "<object>.<Call>(<arguments>)", so that call orders can be asserted.

#include <QPointF>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

class HSCallLog {
public:
    static void setEnabled(bool on);
    static bool enabled();
    static QStringList entries();
    static void clear();
    static void add(const QString& entry);
};

// Base of the layer's objects: the name under which the call log lists them.
class HSObject {
public:
    explicit HSObject(const char* kind);
    virtual ~HSObject() = default;
    HSObject(const HSObject&) = delete;
    HSObject& operator=(const HSObject&) = delete;
    QString logName() const { return m_logName; }
    void setLogName(const QString& name) { m_logName = name; }

protected:
    template <class... A>
    void log(const char* call, const A&... args) const
    {
        if (!HSCallLog::enabled())
            return;
        QStringList parts;
        (parts.append(arg(args)), ...);
        HSCallLog::add(m_logName + QLatin1Char('.') + QLatin1String(call) + QLatin1Char('(')
                       + parts.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    static QString arg(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
    static QString arg(int v) { return QString::number(v); }
    static QString arg(float v) { return QString::number(double(v), 'g', 9); }
    static QString arg(double v) { return QString::number(v, 'g', 12); }
    static QString arg(const QString& v) { return QLatin1Char('"') + v + QLatin1Char('"'); }
    static QString arg(const HSObject* v) { return v ? v->logName() : QStringLiteral("null"); }

private:
    QString m_logName;
};

class HSImage : public HSObject {
public:
    explicit HSImage(const QString& name);
    QString GetName() const { return m_name; }
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The picture becomes the caller's pixels (rows of GetWidth() bytes), read in place: they
    // must stay alive and unchanged while the image is used.
    void SetRawImagePointer(const unsigned char* pixels);
    // Synthetic pictures: shapes drawn by Render in grey on the background, in the order added.
    void ResetShapes();
    void SetBackgroundColor(int grey);
    // A rectangle by two opposite corners, in either order.
    void AddRectangleShape(float x1, float y1, float x2, float y2, int grey);
    void AddCircleShape(float centreX, float centreY, float radius, int grey);
    bool Render();
    // Writes the picture as a file; the format follows the suffix.
    bool Save(const QString& path);

    // The layer's own access: the picture (empty when there is none).
    cv::Mat pixels() const;
    void setPixels(const cv::Mat& picture);

private:
    struct Shape {
        bool circle;
        float a, b, c, d;
        int grey;
    };
    QString m_name;
    int m_width = 0;
    int m_height = 0;
    const unsigned char* m_raw = nullptr;
    cv::Mat m_own;
    std::vector<Shape> m_shapes;
    int m_background = 0;
};

// Edge paths (a model's outline) or instance poses (a locator's results).
class HSScene : public HSObject {
public:
    struct Edgel {
        double x, y;
    };
    struct Pose {
        double x, y, rotation, scale;
    };

    explicit HSScene(const QString& name);
    QString GetName() const { return m_name; }
    int GetEdgePathCount() const { return int(m_paths.size()); }
    int GetEdgePathFirstEdgelIndex(int path) const;
    int GetEdgePathLastEdgelIndex(int path) const;
    int GetEdgelCount() const { return int(m_edgels.size()); }
    double GetEdgelWorldX(int edgel) const;
    double GetEdgelWorldY(int edgel) const;

    void setOutline(std::vector<Edgel> edgels, std::vector<std::pair<int, int>> paths);
    std::vector<Pose> poses;

private:
    QString m_name;
    std::vector<Edgel> m_edgels;
    std::vector<std::pair<int, int>> m_paths; // first and last edgel index
};

class HSView : public HSObject {
public:
    explicit HSView(const QString& name);
    QString GetName() const { return m_name; }
    HSImage* AddImage(const QString& name);
    HSImage* GetImage(const QString& name) const;
    int GetImageCount() const { return int(m_images.size()); }
    HSScene* AddScene(const QString& name);
    HSScene* GetScene(int index) const;
    // The layer's own lookups (not logged); `create` adds what is missing.
    HSImage* imageNamed(const QString& name, bool create);
    HSScene* sceneNamed(const QString& name, bool create);
    int GetSceneCount() const { return int(m_scenes.size()); }

private:
    QString m_name;
    std::vector<std::unique_ptr<HSImage>> m_images;
    std::vector<std::unique_ptr<HSScene>> m_scenes;
};

class HSDatabase : public HSObject {
public:
    HSDatabase();
    ~HSDatabase() override;
    HSView* AddView(const QString& name);
    HSView* GetView(const QString& name) const;
    HSView* viewNamed(const QString& name, bool create);
    // Reads a model file: its first model's picture becomes the image "ModelImage" and its
    // outline scene 0 of the view "Model". False when the file cannot be read.
    bool Load(const QString& path);
    HSDatabase* GetHandle() { return this; }

private:
    std::vector<std::unique_ptr<HSView>> m_views;
};

class HSLocator;

struct HSModelData; // the learnt outline and its picture (locator/hsedges_p.h)

class HSModel : public HSObject {
public:
    HSModel(HSLocator* owner, const QString& name);
    ~HSModel() override;
    QString GetName() const { return m_name; }
    // The area the outline is learnt from (picture pixels; top and bottom in either order).
    void SetBoundingAreaTop(int v);
    void SetBoundingAreaLeft(int v);
    void SetBoundingAreaRight(int v);
    void SetBoundingAreaBottom(int v);
    // The point the search reports, in picture pixels of the build picture.
    void SetOriginPositionX(double v);
    void SetOriginPositionY(double v);
    void SetOriginRotation(double v);
    void SetAutomaticLevels(bool on);
    void SetFeatureSelection(int v);
    void SetContrastThresholdMode(int v);
    // Learns the outline of the locator's input picture inside the area, relative to the origin;
    // false (and no model) with fewer than MinimumRequiredFeatures outline points.
    bool Build();
    // Keeps only the area of the model's picture.
    void Crop();
    // The model's picture: the locator's input until the model is built, then the build picture
    // (its area after Crop).
    HSImage* GetImage();
    // The outline as edge paths in picture coordinates of the build picture.
    HSScene* GetSceneOutline();
    // A point reported with every instance, relative to the origin (picture axes).
    void AddReferencePoint(double x, double y);
    int GetReferencePointCount() const;
    // Removes edge path `path` of outline scene `scene` (only scene 0 exists) from the model.
    bool RemoveModelEdgePath(int scene, int path);

    bool isBuilt() const;
    const HSModelData& data() const { return *m_data; }
    HSModelData& data() { return *m_data; }

private:
    void refreshOutline();
    HSLocator* m_owner;
    QString m_name;
    std::unique_ptr<HSModelData> m_data;
    std::unique_ptr<HSImage> m_image;
    std::unique_ptr<HSScene> m_outline;
};

class HSLocator : public HSObject {
public:
    struct Instance {
        double x = 0, y = 0; // the origin in the picture
        double rotation = 0; // degrees
        double scale = 1;
        double quality = 0; // share of the outline on picture edges, 0-1
        std::vector<QPointF> references;
    };

    HSLocator();
    ~HSLocator() override;

    void SetDatabase(HSDatabase* database, int index);
    void SetInputGreyScaleImage(const QString& image);
    void SetInputGreyScaleImageView(const QString& view);
    void SetOutputModelView(const QString& view);
    void SetOutputModelEnabled(bool on);
    void SetOutputInstanceSceneEnabled(bool on);
    void SetOutputInstanceSceneView(const QString& view);
    void SetOutputInstanceScene(const QString& scene);
    void SetUnitsLength(int v);
    void SetUnitsOrientation(int v);
    void SetCoordinateSystem(int v);
    void SetMaximumInstanceCountEnabled(bool on);
    void SetMaximumInstanceCount(int n);
    void SetTimeoutEnabled(bool on);
    void SetTimeout(int ms);
    void SetMaximumRotation(float deg);
    void SetMinimumRotation(float deg);
    void SetNominalRotationEnabled(bool on);
    void SetNominalRotation(float deg);
    void SetMinimumScaleFactor(float s);
    void SetMaximumScaleFactor(float s);
    void SetNominalScaleFactorEnabled(bool on);
    void SetNominalScaleFactor(float s);
    void SetContrastPolarity(int v);
    void SetModelBasedMinimumScaleFactor(float s);
    void SetModelBasedMaximumScaleFactor(float s);
    void SetModelBasedMinimumRotation(float deg);
    void SetModelBasedMaximumRotation(float deg);
    void SetModelDisambiguationEnabled(bool on);
    void SetToolUseEntireImage(bool on);
    void SetMinimumRequiredFeatures(int n);
    void SetToolRotation(float deg);
    void SetSearchBasedOnOutlineLevelOnly(bool on);
    void SetPositioningLevel(int v);
    void SetRecognitionLevel(int v);
    void SetUseDefaultConformityTolerance(bool on);
    void SetConformityToleranceRangeEnabled(bool on);
    void SetMinimumModelPercentage(float percent);
    void SetToolPositionX(float x);
    void SetToolPositionY(float y);
    void SetToolWidth(float w);
    void SetToolHeight(float h);

    void NewModelDatabase();
    int AddModel(const QString& name);
    int GetModelIndex(const QString& name) const;
    HSModel* GetModel(int index) const;
    int GetModelCount() const { return int(m_models.size()); }
    // Our own versioned file of every model. A failed load leaves no model: the next search
    // finds nothing.
    bool LoadModelDatabase(const QString& path);
    bool SaveModelDatabase(const QString& path, bool overwrite);

    // Searches the input picture; returns the elapsed milliseconds.
    double Execute();
    int GetInstanceCount() const { return int(m_instances.size()); }
    double GetInstanceTranslationX(int i) const;
    double GetInstanceTranslationY(int i) const;
    double GetInstanceRotation(int i) const;
    double GetInstanceScaleFactor(int i) const;
    double GetInstanceMatchQuality(int i) const;
    int GetInstanceReferencePointCount(int i) const;
    double GetInstanceReferencePointPositionX(int i, int point) const;
    double GetInstanceReferencePointPositionY(int i, int point) const;

    // The layer's own access.
    int GetContrastPolarity() const { return m_polarity; }
    int GetMinimumRequiredFeatures() const { return m_minFeatures; }
    HSImage* inputImage() const;
    HSDatabase* database() const { return m_database; }
    const std::vector<Instance>& instances() const { return m_instances; }

private:
    friend class HSLocatorSearch;
    HSDatabase* m_database = nullptr;
    QString m_inputImage, m_inputView;
    QString m_outputInstanceView, m_outputInstanceScene;
    bool m_outputInstances = false;
    bool m_maxCountEnabled = false;
    int m_maxCount = 1;
    bool m_timeoutEnabled = false;
    int m_timeoutMs = 2000;
    float m_minRotation = -180, m_maxRotation = 180;
    bool m_nominalRotationEnabled = false;
    float m_nominalRotation = 0;
    float m_minScale = 1, m_maxScale = 1;
    bool m_nominalScaleEnabled = true;
    float m_nominalScale = 1;
    int m_polarity = 0;
    bool m_entireImage = true;
    int m_minFeatures = 50;
    float m_toolRotation = 0;
    float m_minPercent = 50;
    float m_toolX = 0, m_toolY = 0, m_toolW = 0, m_toolH = 0;
    std::map<QString, float> m_kept; // settings the search does not use
    std::vector<std::unique_ptr<HSModel>> m_models;
    std::vector<Instance> m_instances;
};

class HSPoint : public HSObject {
public:
    HSPoint() : HSObject("Point") {}
    double GetWorldX() const { return x; }
    double GetWorldY() const { return y; }
    double x = 0, y = 0;
};

class HSLine : public HSObject {
public:
    HSLine() : HSObject("Line") {}
    HSPoint* GetStartPoint() { return &start; }
    HSPoint* GetEndPoint() { return &end; }
    HSPoint start, end;
};

class HSLineFinder : public HSObject {
public:
    HSLineFinder();
    void SetDatabase(HSDatabase* database, int index);
    void SetInputImage(const QString& image);
    void SetInputView(const QString& view);
    void SetInputGreyScaleImage(const QString& image);
    void SetInputGreyScaleView(const QString& view);
    void SetInputModelView(const QString& view);
    void SetInputModelScene(const QString& scene);
    void SetInputInstanceView(const QString& view);
    void SetInputInstanceScene(const QString& scene);
    void SetOutputEntity(const QString& name);
    void SetOutputEntityView(const QString& view);
    void SetOutputEntityEnabled(bool on);
    void SetModelTransformEnabled(bool on);
    void SetInstanceSelectionEnabled(bool on);
    void SetUnitsLength(int v);
    void SetUnitsOrientation(int v);
    void SetCoordinateSystem(int v);
    void SetSubsamplingLevel(int v);
    void SetMinimumLinePercentage(float percent);
    void SetMaximumAngleDeviation(float deg);
    void SetUseDefaultConformityTolerance(bool on);
    void SetPolarityMode(int v);
    void SetSearchMode(int v);
    void SetContrastThresholdMode(int v);
    // The tool: a rectangle, its width along the line looked for, placed relative to the
    // instance (or to the picture without the model transform).
    void SetToolWidth(float w);
    void SetToolHeight(float h);
    void SetToolRotation(float deg);
    void SetToolGuidelineOffset(float offset);
    void SetToolPositionX(float x);
    void SetToolPositionY(float y);

    double Execute();
    bool GetFound() const { return m_found; }
    HSLine* GetOutputLine() { return &m_line; }
    double GetFitQuality() const { return m_fit; }
    double GetMatchQuality() const { return m_match; }
    double GetAverageContrast() const { return m_contrast; }
    double GetOutputLineAngle() const { return m_angle; }
    int GetMessageCount() const { return m_messages.size(); }
    QString GetMessageDescription(int index) const { return m_messages.value(index); }

private:
    HSDatabase* m_database = nullptr;
    QString m_image, m_view, m_instanceView, m_instanceScene;
    bool m_modelTransform = false;
    float m_minLinePercent = 50, m_maxDeviation = 5;
    int m_polarity = 0, m_searchMode = 0, m_thresholdMode = 1, m_subsampling = 1;
    float m_toolW = 0, m_toolH = 0, m_toolRotation = 0, m_guideline = 0, m_toolX = 0, m_toolY = 0;
    bool m_found = false;
    HSLine m_line;
    double m_fit = 0, m_match = 0, m_contrast = 0, m_angle = 0;
    QStringList m_messages;
};
