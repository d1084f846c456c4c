#pragma once
// The edit hub: the one writer of the drawing. Every undoable change of the store is one
// KModifyEntityCommand pushed here (at most ten stay in the history); the hub also holds the
// interaction state the interface shares, the selection commands, interactive drawing, and
// the setup and curve-point files it loads at start-up and writes at shutdown.
//
// Everything runs on the GUI thread. Other threads hand entities over with notifyAddEntity
// (queued) and may call reset, which is carried out on the GUI thread.

#include "base/ovproperty.h"
#include "entity/kentity.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QString>
#include <QUndoStack>

#include <memory>

class KActionDispatch : public QUndoStack {
    Q_OBJECT
    OV_PROPERTY(QString, currentfileName, setCurrentfileName)
    OV_PROPERTY(QPointF, worldMousePosition, setWorldMousePosition)
    OV_PROPERTY(QString, currentOperation, setCurrentOperation, QStringLiteral("select"))
    OV_PROPERTY(QString, appVer, setAppVer)
    // The hub's own copies for the interface; the tables entities read change only through
    // the layer commands.
    OV_PROPERTY(QList<bool>, layerFrozen, setLayerFrozen)
    OV_PROPERTY(QList<bool>, layerVisible, setLayerVisible)
    OV_PROPERTY(QList<QColor>, layerColor, setLayerColor)
    OV_PROPERTY(QPointF, drawFindEdgeAxisX_pt1, setDrawFindEdgeAxisX_pt1)
    OV_PROPERTY(QPointF, drawFindEdgeAxisX_pt2, setDrawFindEdgeAxisX_pt2)
    OV_PROPERTY(QPointF, drawFindEdgeAxisY_pt1, setDrawFindEdgeAxisY_pt1)
    OV_PROPERTY(QPointF, drawFindEdgeAxisY_pt2, setDrawFindEdgeAxisY_pt2)
    OV_PROPERTY(QPointF, drawFindEdgeOrginPt, setDrawFindEdgeOrginPt)
    OV_PROPERTY(double, drawFindEdgeSpaceAngle, setDrawFindEdgeSpaceAngle, 0)
    // Holders for the curve plots; the hub itself does not use them.
    OV_PROPERTY(QList<double>, drawCurseXPoints, setDrawCurseXPoints)
    OV_PROPERTY(QList<double>, drawCurseYPoints, setDrawCurseYPoints)
    OV_PROPERTY(QList<double>, drawPowerPoints, setDrawPowerPoints)
    OV_PROPERTY(QList<double>, drawPowerVelocityPoints, setDrawPowerVelocityPoints)
    OV_PROPERTY(bool, isProcessDialogShow, setIsProcessDialogShow, false)
    OV_PROPERTY(double, progressDialogRatio, setProgressDialogRatio, 0)
    OV_PROPERTY(QString, progressDialogTitle, setProgressDialogTitle)
public:
    static constexpr int kUndoLimit = 10;

    static KActionDispatch* ins();

    // Start-up, once the application name is set: curve points, setup file (written from the
    // values in memory when it cannot be read), the queued hand-over of entities.
    void init();
    // Shutdown and the crash path: curve points, then the setup file; the setup file's result.
    bool deInit();

    // The largest array the hub and the marking controller make: rows and columns each, and
    // copies in all (rows x columns x selected entities); a mistyped count would otherwise
    // hang the program or run it out of memory.
    static constexpr int kMaxArrayCount = 10000;
    static constexpr qint64 kMaxArrayCopies = 1000000;
    // False, with a warning to the operator, when the array would be larger.
    static bool arrayWithinBounds(int cols, int rows, int selected);

    // The setup file is "<application name>.json" in the current (data) directory.
    static QString setupFileName();
    // "<application directory>/data/cursePoints.ocps".
    static QString cursePointsFileName();

signals:
    void notifyReset();
    void notifyAddEntity(void* pEntity);

public slots:
    // Setup file and the curve points of all layers.
    bool loadSetup();
    bool saveSetup();
    void loadAllLayerCurse();
    // False when the file could not be written whole (an empty encoding writes nothing).
    bool saveAllLayerCurse();

    // Hub services.
    void eraseSelected();
    // Entities of the drawing on each of the 64 layers, parts of composites counted.
    QList<int> countByLayerIndex() const;
    bool ensureToClose();
    void printData();
    int exceptionTest();
    // Takes ownership of a KEntity and adds it to the store: no command, no repaint.
    void slotAddEntity(void* pEntity);

    // Selection: flags written in place, no command.
    QRectF getSelectedBox() const;
    void select(QPointF p1, QPointF p2);
    void reset();
    void selectAll();
    void selectInverted();
    void selectClosed();
    void selectOpened();
    void selectSmallerThan(double value);
    void selectSame();
    void selectLayer(int index);
    void selectType(int type);
    void selectCutted();
    void selectNoCutted();

    // Interactive drawing: the points the canvas collected for the current operation.
    void drawEntity(QList<QPointF> pts);

    // ---- Transforms, alignment, array and docking (kactiondispatch_transform.cpp)
    // One edit each over the selection; nothing selected, nothing pushed.
    void scaleSelected(QPointF ref, double sx, double sy);
    // Type 0 left-right, any other top-bottom.
    void mirrorSelected(QPointF ref, int type);
    void tanslateSelected(double dx, double dy);
    // By the drawing view's pending drag; pushed also with nothing selected.
    void translateSelected();
    // Every entity moved, outside the history (which it clears).
    void translateAll(QPointF offset);
    void rotateSelected(QPointF ref, double angle);
    void shearSelected(QPointF ref, double ax, double ay);
    void alignToLeft();
    void alignToRight();
    void alignToTop();
    void alignToBottom();
    void alignToVertical();
    void alignToHorizontal();
    void regularArray(int cols, int rows, double colSpan, double rowSpan, int spanType, int colDir, int rowDir);
    void setRelativeZero(QPointF p);
    void setAbsoluteDocked(QPointF p);
    // Docks the drawing's box at anchor `type` (1-9) under the laser head.
    void setRelativeDocked(int type);

    // ---- Clean-up (kactiondispatch_cleanup.cpp)
    void mergePolyline();
    void splitPolyline();
    void groupSelected();
    void breakupSelected();
    void dropOverlap();
    void dropTiny();
    void splineToPolyline();
    void splitIntersect();

    // ---- Process decoration, direction and layers (kactiondispatch_process.cpp)
    void leadSelected(bool addOrClear);
    void ringCutSelected(bool addOrClear);
    void microJointSelected(bool addOrClear);
    void compensateSelected(bool addOrClear);
    void overCutSelected(bool isGap, bool isAdd);
    void setMarker(bool value);
    void convert2PointSelected();
    // Checks every lead of the drawing and offers to repair; not undoable.
    void checkLeadwire();
    void buildCompensateCutPathTree();
    void reverseSelected();
    void cwSelected();
    void ccwSelected();
    void nagativeSelected();
    void positiveSelected();
    // Negative flag of the selected closed contours from how they nest.
    void identityNegative();
    void setLayerIndex(int value);
    // The process-wide tables; an index outside 0-63 is ignored.
    void setLayerVisible(int index, bool visible);
    void setLayerFrozen(int index, bool frozen);
    void TwoPointFindEdge();
    void getSpaceAngleAndOrgin();
    void getFindEdgeAxisXForDraw(QPointF x_pt1, QPointF x_pt2);
    void getFindEdgeAxisYForDraw(QPointF x_pt1, QPointF x_pt2, QPointF y_pt);
    void getSpaceAngleForDraw(QPointF x_pt1, QPointF o_pt);
    // Document files, one-layer curve files, the bitmap import, the companion program and
    // the soft limits (kactionfile.cpp).
    void newFile();
    // A failed open leaves the drawing, its name and the history as they were; true when the
    // file was read into the store.
    bool openFile(QString filename, bool autoFitCenter);
    void openFile(QString filename);
    void openFile(bool autoFitCenter);
    void openFile();
    // True when the drawing was written and took the name; a failed save keeps the old name.
    bool saveFile(QString filename);
    void saveFile();
    // Whether the drawing changed since the file commands last opened, saved or emptied it
    // (exit and a new drawing ask to save it then).
    bool drawingChanged() const;
    void markDrawingSaved();
    void loadOneLayerCurse(int layerIndex);
    void saveOneLayerCurse(int layerIndex);
    void importImage();
    void openRZKProcess();
    void setSoftLimit(bool isLimit);

    // Ordering, picks on cutting paths, manual numbering, processed marks and the one-step
    // optimisation (kactionorder.cpp).
    void sortLeftToRight();
    void sortRightToLeft();
    void sortTopToBottom();
    void sortBottomToTop();
    void sortInToOut();
    void sortOutToIn();
    void sortSmallToBig();
    void sortBigToSmall();
    void sortNearest();
    QPointF getSnapPoint(QPointF p);
    QPointF getSnapPointSelected(QPointF p);
    QPointF getNearestPoint(QPointF p);
    QPointF getNearestPointSelected(QPointF p);
    bool setStartPoint(QList<QPointF> pts);
    void startPointCloseTo(QPointF p);
    void manualMicojoint(QPointF pt);
    void setReleaseAngle(QPointF point);
    void setReverseAngle(QPointF point);
    void setAllEntityUnManualSort(bool isManualSorts);
    void manualSetEntityOrder(QPointF pt);
    void setCutedBefore(int order);
    void autoOptim(bool autoFitCenter);
    void autoOptim();

public:
    // The companion display program: "RZK-4200M-Display/RZK-4200M-Display" in the application
    // directory.
    static QString rzkProgramPath();
    // The dialog filters of the file commands.
    static const QString kOpenDrawingFilter;
    static const QString kSaveDrawingFilter;
    static const QString kCurseFileFilter;
    static const QString kImageFilter;

private:
    KActionDispatch();
    bool onOwnThread() const;
    // True (and a warning) when a GUI-thread-only writer is called from elsewhere.
    bool refusedOffThread(const char* slot) const;
    // Sets or clears `mask` on every entity for which `test` holds; repaints when the store
    // is not empty.
    template <class Test>
    void markWhere(quint16 mask, bool on, Test test);
    KEntityHandle buildDrawn(const QList<QPointF>& pts, bool* cancelled) const;

    // Transforms: one result per selected entity, pushed as one edit when any is selected.
    template <class Make>
    void transformSelected(const QString& text, Make make);
    // Decoration and direction: one result per selected entity, pushed also when empty.
    template <class Make>
    void replaceSelected(const QString& text, Make make);
    void alignSelected(const QString& text, int kind);
    // File commands.
    QString proposedSaveName() const;
    // What the operator is told of an open that failed, by the file's kind.
    static QString openFailureReason(const QString& filename);
    void runOpenCleanups();
    void centreInCutRange();
    bool callCommand(const char* slot);
    QProcess m_rzkProcess;
    // The store's revision when the drawing was last opened, saved or emptied.
    quint64 m_savedRevision = 0;

    // Ordering commands.
    enum SortRule {
        SortLeftToRight,
        SortRightToLeft,
        SortTopToBottom,
        SortBottomToTop,
        SortInToOut,
        SortOutToIn,
        SortSmallToBig,
        SortBigToSmall,
        SortNearest
    };
    void sortSelected(int rule);
    // The exploded piece whose compensated cutting path passes nearest a world point, that
    // path as a polyline and the nearest point on it.
    struct PathPick {
        KEntityHandle piece;
        KEntityHandle path;
        QPointF nearest;
    };
    PathPick pickCutPathNear(const QPointF& p) const;
    // The picks' index of compensated cutting paths, kept until the store next changes.
    struct PathIndexCache;
    mutable std::shared_ptr<PathIndexCache> m_pathIndex;
    void applyCornerFigure(const QPointF& point, bool release);
};
