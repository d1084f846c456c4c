#pragma once
// The process-wide camera view and in-process vision: the vision settings (kept in
// "OVVision.json"), the one camera adapter, the grab and recognition loop on the global thread
// pool, the last frame of each of up to four cameras and the last recognition result.
//
// Locks: the camera lock serialises every call into the adapter; the image lock guards the
// frames and pictures; the result lock a whole recognition and every result read. The result
// lock is taken before the image lock, and the camera lock is never held with the image lock.

#include "settings/jsonpointcodec.h"
#include "settings/ksettingsobject.h"

#include <QImage>
#include <QLineF>
#include <QMutex>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QTransform>
#include <QVector>

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class KCamera;
namespace cv {
class Mat;
template <typename T>
class Point_;
} // namespace cv

class KVisionView : public QQuickPaintedItem, public ov::SettingsHost {
    Q_OBJECT
    K_SETTING_EX(ov::NotStored, QStringList, cameraName, setCameraName)
    K_SETTING_EX(ov::NotStored, int, cameraIndex, setCameraIndex, 0)
    K_SETTING(int, imgWidth, setImgWidth, 1280)
    K_SETTING(int, imgHeight, setImgHeight, 960)
    K_SETTING(double, pixelsPerMM, setPixelsPerMM, 200.0)
    K_SETTING(int, typeIndex, setTypeIndex, 0)
    K_SETTING(bool, mirrorX, setMirrorX, false)
    K_SETTING(bool, mirrorY, setMirrorY, false)
    K_SETTING(double, angle, setAngle, 0.0)
    K_SETTING(bool, mirrorX2, setMirrorX2, false)
    K_SETTING(bool, mirrorY2, setMirrorY2, false)
    K_SETTING(double, angle2, setAngle2, 0.0)
    K_SETTING(bool, mirrorX3, setMirrorX3, false)
    K_SETTING(bool, mirrorY3, setMirrorY3, false)
    K_SETTING(double, angle3, setAngle3, 0.0)
    K_SETTING(bool, mirrorX4, setMirrorX4, false)
    K_SETTING(bool, mirrorY4, setMirrorY4, false)
    K_SETTING(double, angle4, setAngle4, 0.0)
    K_SETTING(double, diameter, setDiameter, 1.0)
    K_SETTING(double, innerDiameter, setInnerDiameter, 0.0)
    K_SETTING(double, crossSize, setCrossSize, 1.0)
    K_SETTING(double, lineWidth, setLineWidth, 0.1)
    K_SETTING_EX(ov::NotStored, bool, hasRuler, setHasRuler, false)
    K_SETTING(double, offsetX, setOffsetX, 0.0)
    K_SETTING(double, offsetY, setOffsetY, 0.0)
    K_SETTING(double, offsetX2, setOffsetX2, 0.0)
    K_SETTING(double, offsetY2, setOffsetY2, 0.0)
    K_SETTING(double, offsetX3, setOffsetX3, 0.0)
    K_SETTING(double, offsetY3, setOffsetY3, 0.0)
    K_SETTING(double, offsetX4, setOffsetX4, 0.0)
    K_SETTING(double, offsetY4, setOffsetY4, 0.0)
    K_SETTING(double, tolerance, setTolerance, 10.0)
    // The exposure as the adapters take it, a fraction from 0 to 1 (clamped).
    Q_PROPERTY(double exposure READ exposure WRITE setExposureSetting NOTIFY exposureChanged)
    K_SETTING(double, rangeW, setRangeW, 1.0)
    K_SETTING(double, rangeH, setRangeH, 1.0)
    // Exponent of the grab's tone table; setGamma() is the camera's own gamma.
    K_SETTING(double, gamma, setGammaSetting, 2.2)
    K_SETTING(double, cameraHeight, setCameraHeight, 0.0)
    K_SETTING_EX(ov::NotStored | ov::FreeList, QList<QPointF>, theory, setTheory)
    K_SETTING_EX(ov::NotStored | ov::FreeList, QList<QPointF>, actual, setActual)
    K_SETTING_EX(ov::NotStored, int, markIndex, setMarkIndex, 0)
    K_SETTING_EX(ov::NotStored, bool, isAutoMarkLoc, setIsAutoMarkLoc, false)
    K_SETTING_EX(ov::NotStored, bool, isAutoMarkLocFail, setIsAutoMarkLocFail, false)
    K_SETTING_EX(ov::NotStored, bool, noUseCamera, setNoUseCamera, false)
    K_SETTING_EX(ov::NotStored, bool, exitCamera, setExitCamera, false)
    K_SETTING_EX(ov::NotStored, bool, rightIsOpen, setRightIsOpen, false)
    K_SETTING_EX(ov::NotStored, bool, lightControl, setLightControl, false)
    K_SETTING(double, identifyWaitTime, setIdentifyWaitTime, 0.0)
    K_SETTING(double, visionRightValue, setVisionRightValue, 0.0)
    K_SETTING_EX(ov::NotStored, double, visionRightValue2, setVisionRightValue2, 0.0)
    K_SETTING(bool, useMuiltModel, setUseMuiltModel, false)
    K_SETTING_EX(ov::NotStored, bool, showAllCamera, setShowAllCamera, false)
    K_SETTING_EX(ov::NotStored, int, refreshIndex, setRefreshIndex, 1)
    K_SETTING_EX(ov::NotStored, QPointF, pixP, setPixP)
    K_SETTING_EX(ov::NotStored, bool, useStackShrinkage, setUseStackShrinkage, false)
    K_SETTING_EX(ov::NotStored, bool, pixelsPerMMTNoCut, setPixelsPerMMTNoCut, false)
    K_SETTING_EX(ov::NotStored, bool, handlePixelsPerMMT, setHandlePixelsPerMMT, false)
    K_SETTING_EX(ov::NotStored, bool, realTimePreview, setRealTimePreview, false)
    K_SETTING_EX(ov::NotStored, bool, useLengthSearch, setUseLengthSearch, false)
    K_SETTING_EX(ov::NotStored, bool, useSGvision, setUseSGvision, false)
    K_SETTING_EX(ov::NotStored, bool, enhancement, setEnhancement, false)
    K_SETTING_EX(ov::NotStored, bool, useAutoResult, setUseAutoResult, false)
    K_SETTING_EX(ov::NotStored, double, searchLength, setSearchLength, 0.0)
    K_SETTING_EX(ov::NotStored, double, thresholdValue, setThresholdValue, 2.0)
    K_SETTING_EX(ov::NotStored, double, segmentValue, setSegmentValue, 130.0)
    K_SETTING_EX(ov::NotStored, int, cameraSwitchIndex, setCameraSwitchIndex, 0)
    K_SETTING(double, userAngle, setUserAngle, 10.0)
    K_SETTING(int, locatorLevel, setLocatorLevel, 5)
    K_SETTING(int, polarityIndex, setPolarityIndex, 0)
    K_SETTING(double, hsMinAngle, setHsMinAngle, -10.0)
    K_SETTING(double, hsMaxAngle, setHsMaxAngle, 10.0)
    K_SETTING(int, recognizeLevel, setRecognizeLevel, 5)
    K_SETTING(bool, enableFixAngle, setEnableFixAngle, false)
    K_SETTING(bool, enableScaleFactor, setEnableScaleFactor, false)
    K_SETTING(double, userScaleFactor, setUserScaleFactor, 1.0)
    K_SETTING(double, hsMinscaleRatio, setHsMinscaleRatio, 0.8)
    K_SETTING(double, hsMaxscaleRatio, setHsMaxscaleRatio, 1.2)
    // Set at construction; read only.
    Q_PROPERTY(QString modelPath READ modelPath NOTIFY modelPathChanged)
    K_SETTING(int, roiWidth, setRoiWidth, 1)
    K_SETTING(int, roiHeight, setRoiHeight, 1)
    K_SETTING(int, directionL, setDirectionL, 0)
    K_SETTING_EX(ov::NotStored, int, maxRadius, setMaxRadius, 2000)
    K_SETTING_EX(ov::NotStored, int, listenState, setListenState, 0)
    K_SETTING(double, cmRadius, setCmRadius, 1.0)
    K_SETTING_EX(ov::NotStored, bool, byHexsight, setByHexsight, true)
    K_SETTING_EX(ov::NotStored, QPointF, cirCenter, setCirCenter)
    K_SETTING(bool, showVisionInfo, setShowVisionInfo, false)
    K_SETTING_EX(ov::NotStored, double, genCirRadius, setGenCirRadius, 0.0)
    K_SETTING_EX(ov::NotStored, double, adjustRadius, setAdjustRadius, 0.0)
    K_SETTING(int, cameraTypeIndex, setCameraTypeIndex, 0)
    K_SETTING_EX(ov::NotStored, bool, hasRefPInResult, setHasRefPInResult, false)
    K_SETTING_EX(ov::NotStored, int, currentThreshold, setCurrentThreshold, 100)
    K_SETTING_EX(ov::NotStored, bool, enableEditCircle, setEnableEditCircle, false)
    K_SETTING_EX(ov::NotStored, bool, currenTaskFinished, setCurrenTaskFinished, false)
    K_SETTING_EX(ov::NotStored, bool, visionThreadRunning, setVisionThreadRunning, true)
    K_SETTING(bool, enableThreePoinToCircle, setEnableThreePoinToCircle, false)

public:
    // The last recognition: a size of 0 means nothing was found.
    struct Result {
        int size = 0;       // pixels
        QPoint point;       // pixels of the full frame, y down
        double angle = 0.0; // degrees
        double scale = 0.0;
        QLineF line; // the line of the model-builder kind
        QVector<QPointF> refPoints;
    };

    static KVisionView* ins();
    ~KVisionView() override;

    double exposure() const { return m_exposure.load(); }
    void setExposureSetting(double value);
    QString modelPath() const;

    void paint(QPainter* painter) override;

    // Navigation: image pixel (px, py) is drawn at (panX + s px, panY + s py); world points have
    // y up, world (x, y) being image pixel (x, -y).
    Q_INVOKABLE QPointF worldToScreen(const QPointF& pt) const;
    Q_INVOKABLE QPointF screenToWorld(const QPointF& pt) const;
    // Scale by 1.1 (clamped to [0.1, 100]) keeping the world point under ref in place.
    Q_INVOKABLE void zoomIn(const QPointF& ref);
    Q_INVOKABLE void zoomOut(const QPointF& ref);
    Q_INVOKABLE void pan(const QPointF& offset);
    Q_INVOKABLE void fitAll();
    double viewScale() const { return m_viewScale; }
    QPointF viewPan() const { return m_viewPan; }
    // Overlay polylines in machine millimetres.
    Q_INVOKABLE void drawPath(const QList<QPolygonF>& path);
    QList<QPolygonF> overlayPaths() const { return m_overlayPaths; }
    QString infoText() const { return m_infoText; }
    // The three-point circle: stat 1-3 picks that point (world coordinates).
    Q_INVOKABLE void detectStatus(int stat, const QPointF& pt);
    Q_INVOKABLE void drawBackAll();
    std::array<QPointF, 3> pickedPoints() const { return m_pickedPoints; }
    // The image pixel where the camera sees machine point `machine` with the stage at `stage`.
    QPointF machineToPixel(const QPointF& machine, const QPointF& stage) const;

    // Start-up: settings, locator settings, contour models, the camera, then the loop.
    void startVision();
    // Shutdown: ends the loop (waiting for its last pass), releases the camera and saves.
    void stopAndSaveSetup();
    // Makes the adapter of make `type` (0 Hikrobot, 1 The Imaging Source, 2 Daheng); the
    // caller holds the camera lock and publishes the returned names once it has let go.
    QStringList connectCamera(int type);
    // Grabs camera `index` (0-3) into its frame and picture.
    void grab(int index);
    void visionLoop();

    // A copy of camera `index`'s picture (null when it gave no frame).
    QImage cameraImage(int index) const;
    Result result() const;
    double grabTimeMs() const { return m_grabTimeMs.load(); }
    double recognizeTimeMs() const { return m_recognizeTimeMs.load(); }
    bool loopRunning() const;

    Q_INVOKABLE void loadSetup();
    Q_INVOKABLE bool saveSetup();
    Q_INVOKABLE void setExposure(double value);
    Q_INVOKABLE void setGain(double value);
    Q_INVOKABLE void setGamma(double value);
    Q_INVOKABLE void setContrast(int value);
    Q_INVOKABLE void setBrightness(int value);
    Q_INVOKABLE void reconnect();
    Q_INVOKABLE void connectByIndex(int ci, bool isAll, bool isOn);
    Q_INVOKABLE void getEixtCamera();
    Q_INVOKABLE void openTestFile();
    Q_INVOKABLE void saveImage();
    Q_INVOKABLE void applyHsParas();
    // Replaces the model window by a model builder (byHexsight) or a model-creation dialog on
    // the current camera's picture.
    Q_INVOKABLE void createModel();
    QWidget* modelWindow() const;
    Q_INVOKABLE void genModel() {}
    Q_INVOKABLE void openVTK() {}
    Q_INVOKABLE void genModelFromMainView() {}
    Q_INVOKABLE void getTransForm() {}
    Q_INVOKABLE void clearLastResult();
    Q_INVOKABLE void recognize();
    // A standard contour model (circle or cross of the view's sizes) into the contour list.
    Q_INVOKABLE void genNormal();
    // The outlines of the recognition frame in mm, placed beside the drawing.
    Q_INVOKABLE QList<QPolygonF> genContours();
    // A focus measure of the current camera's search window (0 without a frame).
    Q_INVOKABLE double getSharpness();
    // Kind 3 on its own; nothing calls it.
    void recognizeImageCentre();
    // Keeps the contours whose simplified outline has the size and area of a cross of size c and
    // bar width d (pixels), within the tolerance (percent).
    static void filterCrossContours(std::vector<std::vector<cv::Point_<int>>>& contours, int c, int d,
                                    double tolerance);
    // The cross templates are shuffled with this seed from their next build on.
    void seedCrossTemplates(quint32 seed);
    // Forgets what the kinds built (their models belong to another application directory: tests).
    void resetKindCaches();

    // Results for callers on any thread. Each getResult variant grabs and recognises its own
    // fresh frames (up to five, under the exposures e, 0.9e, 1.1e, 0.8e and 1.2e, each applied to
    // the camera, e restored on every exit) and answers from its own recognition; the loop keeps
    // recognising between the attempts. Callers are served one after the other.
    // The mark's offset from the image centre in mm (y up) and its angle.
    bool getResult(QPointF& offset, double& rAng);
    // Without angle: waits (3 s at most) while a task holds the vision; sets pixP.
    bool getResult(QPointF& offset);
    // The mark's pixel with y counted up from the bottom row.
    bool getResultPixel(QPointF& pix, double& rAng);
    double getResultAng() const;
    QPointF offsetOfPixel(const QPointF& pixel) const;

    // The marker entities' box centres, in drawing order.
    QList<QPointF> markerCentres() const;
    // theory and actual from the marker entities; never more actual entries than theory ones.
    Q_INVOKABLE void resetActual();
    // The affine map from the theory marks to the measured ones (identity when it cannot be had).
    Q_INVOKABLE void calTransForm();
    QTransform markTransform() const;
    // Brings the camera over marker `index`.
    Q_INVOKABLE void moveTo(int index);
    // Measures marker `index` at the current stage position into actual.
    Q_INVOKABLE void identifyAt(int index);
    // Visits and measures every marker on a worker; clearing isAutoMarkLoc stops it.
    Q_INVOKABLE void execAutoMarkLoc();
    void autoMarkLocTask();
    // The num x num dots nearest the image centre as machine points, rows from the largest y,
    // each row left to right; empty when fewer dots are in view.
    QList<QPointF> getGridResult(int num = 5);
    Q_INVOKABLE void regulateRight();
    Q_INVOKABLE void lightControlFunc();
    // How long the automatic location waits for the stage at each marker.
    static constexpr qint64 kArrivalTimeoutMs = 60000;

signals:
    void exposureChanged();
    void modelPathChanged();
    void notifyImageUpdated(const QImage& imge);

private:
    struct Frames;
    struct Kinds;
    explicit KVisionView(QQuickItem* parent = nullptr);
    // The kinds, each under the result lock from start to end.
    // The frame to recognise on, taken under the image lock; an empty one clears the result size
    // (the caller holds the result lock).
    cv::Mat takeRecognitionFrame();
    void recognizeCircle();
    void recognizeCross();
    void recognizeContour();
    void recognizeLCorner();
    void recognizeModelLocator();
    void recognizeCentre();
    void updateVisionView() {}
    void clearThreePointCircle();
    void publishCameraNames(const QStringList& names);
    void deleteAdapter();

    // Up to five grab-and-recognise attempts with the result of the last; e restored.
    Result measureOwn();
    void setMarkTransform(const QTransform& t);

    void paintMosaic(QPainter* painter, const Result& r);
    void paintResultMark(QPainter* painter, const Result& r);

    double m_viewScale = 1;
    QPointF m_viewPan;
    QList<QPolygonF> m_overlayPaths;
    QString m_infoText;
    std::array<QPointF, 3> m_pickedPoints{};

    QPointer<QWidget> m_modelWindow;
    std::atomic<double> m_exposure{0.05};
    // One getResult at a time; one grab-and-recognise pass (the loop's or a caller's) at a time.
    std::mutex m_measureMutex;
    std::mutex m_passMutex;
    mutable QMutex m_transformMutex;
    QTransform m_markTransform;
    mutable QMutex m_modelPathMutex;
    QString m_modelPath;

    // The adapter and the frame size it was built with, under m_cameraMutex.
    QMutex m_cameraMutex;
    std::unique_ptr<KCamera> m_adapter;
    int m_adapterWidth = 0;
    int m_adapterHeight = 0;

    mutable QMutex m_imageMutex;
    std::unique_ptr<Frames> m_frames;
    // The kinds' caches, under the result lock.
    std::unique_ptr<Kinds> m_kinds;

    mutable QMutex m_resultMutex;
    Result m_result;

    std::atomic<bool> m_stopRequested{false};
    std::atomic<double> m_grabTimeMs{0.0};
    std::atomic<double> m_recognizeTimeMs{0.0};
    mutable std::mutex m_loopMutex;
    std::condition_variable m_loopEnded;
    bool m_loopRunning = false;
};
