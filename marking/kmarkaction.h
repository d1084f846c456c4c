#pragma once
// Marking-side controller of the document.

#include "base/ovproperty.h"
#include "entity/kentity.h"
#include "marking/kmarkports.h"
#include "motion/kjogmotion.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <QUndoStack>
#include <QVector>

class KMarkAction : public QUndoStack {
    Q_OBJECT
    // State behind the object list and the property panel (order list, text and code fields).
    OV_PROPERTY(QList<int>, orderLayerIndex, setOrderLayerIndex)
    OV_PROPERTY(QList<QString>, orderType, setOrderType)
    OV_PROPERTY(QList<QColor>, orderColor, setOrderColor)
    OV_PROPERTY(QList<bool>, orderSelect, setOrderSelect)
    OV_PROPERTY(int, sortedEntities, setSortedEntities, 0)
    OV_PROPERTY(int, sortedSelected, setSortedSelected, 0)
    OV_PROPERTY(int, modelEntities, setModelEntities, 0)
    OV_PROPERTY(QString, fontStr, setFontStr)
    OV_PROPERTY(QString, fontFamily, setFontFamily)
    OV_PROPERTY(double, fontSpacing, setFontSpacing, 0)
    OV_PROPERTY(double, fontHeight, setFontHeight, 0)
    OV_PROPERTY(double, fontX, setFontX, 0)
    OV_PROPERTY(double, fontY, setFontY, 0)
    OV_PROPERTY(int, fontAlign, setFontAlign, 0)
    OV_PROPERTY(QString, codeFormat, setCodeFormat)
    OV_PROPERTY(QString, codeStr, setCodeStr)
    OV_PROPERTY(double, codeWidth, setCodeWidth, 0)
    OV_PROPERTY(double, codeHeight, setCodeHeight, 0)
    OV_PROPERTY(int, selectModel, setSelectModel, 0)
    // The hatch settings the hatch dialog edits. Their values live in the work settings
    // (same names); these forward to them and repeat their change signals.
    Q_PROPERTY(
        bool hatchEnableContour READ hatchEnableContour WRITE setHatchEnableContour NOTIFY hatchEnableContourChanged)
    Q_PROPERTY(bool hatchContourFirst READ hatchContourFirst WRITE setHatchContourFirst NOTIFY hatchContourFirstChanged)
    Q_PROPERTY(QList<bool> hatchEnable READ hatchEnable WRITE setHatchEnable NOTIFY hatchEnableChanged)
    Q_PROPERTY(QList<int> hatchPenNo READ hatchPenNo WRITE setHatchPenNo NOTIFY hatchPenNoChanged)
    Q_PROPERTY(QList<int> hatchType READ hatchType WRITE setHatchType NOTIFY hatchTypeChanged)
    Q_PROPERTY(QList<double> hatchLineDistance READ hatchLineDistance WRITE setHatchLineDistance NOTIFY
                   hatchLineDistanceChanged)
    Q_PROPERTY(QList<double> hatchLineAngle READ hatchLineAngle WRITE setHatchLineAngle NOTIFY hatchLineAngleChanged)
    Q_PROPERTY(bool hatchEach READ hatchEach WRITE setHatchEach NOTIFY hatchEachChanged)
    Q_PROPERTY(bool hatchAllow READ hatchAllow WRITE setHatchAllow NOTIFY hatchAllowChanged)
    Q_PROPERTY(bool independentHatch READ independentHatch WRITE setIndependentHatch NOTIFY independentHatchChanged)
    // ---- hatch dialog ----
    // Panel number of the single selected entity (10 text, 12 barcode, ...).
public:
    static constexpr int HatchSets = 8;

    static KMarkAction* ins();

    bool hatchEnableContour() const;
    void setHatchEnableContour(bool value);
    bool hatchContourFirst() const;
    void setHatchContourFirst(bool value);
    // The lists keep eight entries: a shorter list is filled with the default, a longer cut.
    QList<bool> hatchEnable() const;
    void setHatchEnable(const QList<bool>& value);
    QList<int> hatchPenNo() const;
    void setHatchPenNo(const QList<int>& value);
    QList<int> hatchType() const;
    void setHatchType(const QList<int>& value);
    QList<double> hatchLineDistance() const;
    void setHatchLineDistance(const QList<double>& value);
    QList<double> hatchLineAngle() const;
    void setHatchLineAngle(const QList<double>& value);
    bool hatchEach() const;
    void setHatchEach(bool value);
    bool hatchAllow() const;
    void setHatchAllow(bool value);
    bool independentHatch() const;
    void setIndependentHatch(bool value);

    // Moves the whole drawing by the stored zero point minus p, as one edit of the edit hub.
    Q_INVOKABLE void setAbsoluteDocked(const QPointF& p);

    // The mark locator and the drilling parameters install their side (null: none).
    void setLocatorPort(MarkLocatorPort* port) { m_locator = port; }
    void setDrillParamsPort(DrillParamsPort* port) { m_drill = port; }
    MarkLocatorPort* locatorPort() const { return m_locator; }
    DrillParamsPort* drillParamsPort() const { return m_drill; }
    // The controller's own homing run.
    KJOGMotion& homeMotion() { return m_homeMotion; }
    // What "Save as" proposes: the drawing's own file (".ovc"), never an imported DXF.
    static QString proposedSaveName();
    static bool isDrawingFile(const QString& name);

public slots:
    // Setup: the configuration files.
    void loadSetup();
    void saveSetup();

    // File menu.
    // Before a changed drawing goes (a new drawing, the exit): asks whether to save it and
    // saves it; a drawing without a name is saved as "Save as" does. False when the operator
    // cancelled or the save failed: the drawing must stay. True at once when nothing changed.
    bool askSaveChanges();
    void newFile();
    void openFile();
    void newOpenFile(bool autoFitCenter);
    void newOpenFile(bool autoFitCenter, const QString& str);
    // True when the document was saved under the chosen name. A cancelled or failed save
    // keeps the name, and the side-file write that follows it writes nothing.
    bool newSaveFile();
    void DealFileUrl(QString& str);

    // Side file of the document.
    void saveCurrentFileName_WriteContent();
    void loadCurrentFileName_ReadContent();
    void createIniData(QVector<QString>& key, QVector<QString>& value);

    // Outlines for the processes: polylines whose arcs stay bulges, point polygons, lengths.
    // Any thread; they keep no state and change no entity of the drawing.
    void convertEnt2Polyline(KEntityHandle ent, QVector<KEntityHandle>& plineEnts, double tol);
    void getChangeData(KEntityHandle ent, QList<QVector<KEntityHandle>>& plineEnts, double& pathLen);
    void getChangeData(KEntityHandle ent, QList<QVector<QPolygonF>>& data, double& pathLen);
    void getSimpleEntPolygon(KEntityHandle ent, QPolygonF& polyline, double tol);
    void getSimpleEntPolygon(KEntityHandle ent, KEntityHandle& polyline, double tol);
    double getPathLength(KEntityHandle hEnt);
    double getPathLength(QPolygonF polyline);
    // Closed contours re-entered at the vertex nearest to the previous element's start.
    void MySort(QVector<KEntityHandle>& vec);
    void MySort(QVector<QPolygonF>& vec);

    // Axes and homing.
    void CoorDefinition();
    void CoorDefinitionTest();
    // Asks whether to home the axes; true when homing was started.
    bool jogGoHome();
    void exitJogGoHome();

    // Messages.
    bool isFiterMessageInfo(const QString& str);
    void showMessageSlot(const QString& message);
    void autoDismissMessageSlot(const QString& message);
    void onNotifyDrawInfo(const QString& str);
    void onNotifyMessage(const QString& str);
    void onNotifyWarning(const QString& str);

    // Miscellaneous.
    void setMyCursor(QObject* obj);
    void setPlatRange();
    void test();

    // ---- hatch dialog: fill sets between the working copy above and the drawing, and the
    // ring and spiral line work of outlines and circles. Each change of the drawing is one
    // undoable edit of the edit hub; entities the history holds are never changed.
    void drawHatch();
    void settingHatch();
    void settingTextHatch();
    void settingCodeHatch();
    void loadHatch();
    void eraseHatch();
    void concentric_Circles_Hatch();
    void genSpiralHatchOfCircle();
    // ---- end of the hatch dialog ----

    // ---- object list and property panel: the rows in processing order, the page of the one
    // selected entity, the order moves (in place, no history) and the layout edits.
    void getSortedProperty();
    // Ellipses only: any other selected entity has no axes to show.
    void getMin_DeputyAxisLength();
    void orderSetSelected(int order, bool selected);
    void orderMoveUp(int order);
    void orderMoveDown(int order);
    void orderMoveTop(int order);
    void orderMoveBottom(int order);
    // The copies are numbered after the drawing; the originals keep their numbers.
    void regularArray(int cols, int rows, double colSpan, double rowSpan, int spanType, int colDir, int rowDir);
    // One selected group of splines, one per sub-path, on this object's own history. An
    // empty path makes nothing.
    void composeGroupEntity(QPainterPath& path);
    void drawRadiusRectangle();
    // Replaces the selection; nothing without one.
    void setRadiusRectangleParam();
    void setRadiusRectangleData();

    // ---- text, code and image: new entities and changes of selected ones, each one edit of
    // the edit hub on clones (the history keeps the entities it holds as they were).
    void drawText();
    void drawQrcode();
    void settingText();
    // One new barcode per selected barcode, in that barcode's place.
    void settingCode();
    // An image whose file can no longer be read stays as it was.
    void settingImage();

signals:
    void hatchEnableContourChanged();
    void hatchContourFirstChanged();
    void hatchEnableChanged();
    void hatchPenNoChanged();
    void hatchTypeChanged();
    void hatchLineDistanceChanged();
    void hatchLineAngleChanged();
    void hatchEachChanged();
    void hatchAllowChanged();
    void independentHatchChanged();

private:
    // Image, layer and ellipse fields of the property panel; the interface's stop flag.
    OV_PROPERTY(bool, imageInvert, setImageInvert, false)
    OV_PROPERTY(bool, imageGreyScale, setImageGreyScale, false)
    OV_PROPERTY(bool, imageFlipHori, setImageFlipHori, false)
    OV_PROPERTY(bool, imageFlipVert, setImageFlipVert, false)
    OV_PROPERTY(bool, imageFixed, setImageFixed, false)
    OV_PROPERTY(double, imageHoriRes, setImageHoriRes, 0)
    OV_PROPERTY(double, imageVertRes, setImageVertRes, 0)
    OV_PROPERTY(int, curLayerIndex, setCurLayerIndex, 0)
    OV_PROPERTY(QList<double>, ellipseParameter, setEllipseParameter)
    OV_PROPERTY(double, ellipseParameterStartAngle, setEllipseParameterStartAngle, 0)
    OV_PROPERTY(double, ellipseParameterEndAngle, setEllipseParameterEndAngle, 360)
    OV_PROPERTY(bool, stopFlag, setStopFlag, false)

signals:
    // Notices from other threads: queued to showMessageSlot.
    void showMessageSignal(const QString& message);
    void closeQML();
    void openQML();
    void updateList();
    void clearCurrentFocus();
    void updateParameter();

private:
    KMarkAction();
    // The document's side file: the current name without its extension, then ".ini"; empty
    // for an empty name.
    static QString sideFilePath(const QString& documentName);
    // The page of the one selected entity.
    void fillPanel(const KEntityHandle& e);
    // After an order move: repaint and refresh the list.
    void orderChanged();
    // The lowest visible layer from 1 (new entities go there); 0 when none is visible.
    static int firstVisibleLayer();
    // A new text or barcode: selected, on that layer, numbered after the drawing, one edit.
    void addCreated(const KEntityHandle& e);

    KJOGMotion m_homeMotion;
    MarkLocatorPort* m_locator = nullptr;
    DrillParamsPort* m_drill = nullptr;
    // Set by a cancelled or failed save as: the side-file write after it writes nothing.
    bool m_skipSideFileWrite = false;
};
