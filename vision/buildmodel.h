#pragma once
// The model builder: the operator frames a mark on the camera picture, builds a locator model,
// deletes unwanted contours, sets the origin and reference points, optionally a line finder,
// and saves the outline into the contour model list and the model into "vision/<name>". Per
// model a table in "vision/ModelData.db" keeps one row per contour (CIndex 0 the largest) with
// its point count and whether it still exists. GUI thread only.

#include "base/ovproperty.h"
#include "locator/hslocator.h"

#include <QGraphicsView>
#include <QImage>
#include <QPolygonF>
#include <QVector>

#include <vector>

class FreeRectangle;
class Marker;
class QCheckBox;
class QComboBox;
class QGraphicsLineItem;
class QGraphicsPixmapItem;
class QGraphicsPolygonItem;
class QGraphicsSimpleTextItem;
class QGraphicsTextItem;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class BuildModel : public QGraphicsView {
    Q_OBJECT
    OV_PROPERTY(int, bh, setBh, 25)
    OV_PROPERTY(int, bw, setBw, 80)
    OV_PROPERTY(int, top, setTop, 0)
    OV_PROPERTY(int, base, setBase, 80)
    OV_PROPERTY(int, rnum, setRnum, 0)
    OV_PROPERTY(int, refIndex, setRefIndex, 0)
    OV_PROPERTY(bool, fromOutside, setFromOutside, false)
    OV_PROPERTY(bool, hasContours, setHasContours, false)
    OV_PROPERTY(QString, modelName, setModelName, QStringLiteral("model1"))
    OV_PROPERTY(bool, enableFindLine, setEnableFindLine, false)
    OV_PROPERTY(int, sensitivityIndex, setSensitivityIndex, 0)
public:
    static const QStringList& builtinModelNames();

    explicit BuildModel(const QImage& picture, QWidget* parent = nullptr);
    ~BuildModel() override;

    // What a test looks at.
    int builderMode() const { return m_mode; }
    QPointF modelOrigin() const { return m_origin; }
    // The contours in ascending point count.
    std::vector<QPolygonF> contours() const;
    QList<int> checkedRows() const { return m_checkedRows; }
    QStringList modelFiles() const;
    FreeRectangle* rectangle() const { return m_rect; }
    Marker* originMarker() const { return m_originMarker; }
    Marker* cursorMarker() const { return m_cursorMarker; }
    QListWidget* contourList() const { return m_list; }
    QPushButton* selectAllButton() const { return m_selectAll; }
    QComboBox* modelList() const { return m_modelList; }
    QLineEdit* nameField() const { return m_nameField; }
    QCheckBox* lineOption() const { return m_lineOption; }
    QLabel* mouseLabel() const { return m_mouseLabel; }
    QGraphicsTextItem* infoText() const { return m_info; }
    QGraphicsLineItem* foundLine() const { return m_foundLine; }
    HSLocator& editLocator() { return m_editLocator; }
    // CIndex values of the model's contours as its table last said.
    QList<int> removedIndexes() const { return m_removed; }
    QList<int> keptIndexes() const { return m_kept; }

public slots:
    void saveModel();
    void resetView();
    void startBuild();
    // The name field's text becomes the model name.
    void setModelName();
    void delContourByIndex();
    // The reference-point button: asks whether to add reference points.
    void referencePoints();
    void pickOrigin();
    void loadModel(const QString& fileName);
    // The line finder's test (key "T").
    void testLineFinder();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Contour {
        QPolygonF points;
        int path;   // edge path in the model's outline scene
        int cIndex; // 0 the largest
        QGraphicsPolygonItem* item = nullptr;
    };

    void setMode(int k);
    void fit(Qt::AspectRatioMode mode);
    HSLocator& activeLocator() { return fromOutside() ? m_fileLocator : m_editLocator; }
    HSModel* activeModel();
    void setOrigin(const QPointF& p);
    void takeOutline(HSScene* outline, bool truncate);
    void sortContours();
    void showContours();
    void setListHeight(int rows);
    void tickRow(QListWidgetItem* item);
    void tickAll(bool on);
    void writeModelTable();
    void loadModelTable(const QString& name);
    void setExist(const QList<int>& cIndexes, bool exist);
    QString tableName() const;
    void configureLineFinder();
    void warn(const QString& text);
    const Contour* largestKept() const;

    QImage m_source;
    QImage m_loaded;
    int m_mode = 2;
    QPointF m_origin;
    QPointF m_rectTopLeft, m_rectBottomRight, m_rectCentre;
    std::vector<Contour> m_items; // ascending point count
    QList<int> m_checkedRows;
    QList<int> m_removed;
    QList<int> m_kept;
    QVector<unsigned char> m_grey; // the pixels "GrayImage" reads

    HSDatabase m_editDatabase;
    HSLocator m_editLocator;
    HSDatabase m_fileDatabase;
    HSLocator m_fileLocator;
    HSLineFinder m_lineFinder;

    QGraphicsPixmapItem* m_picture = nullptr;
    QGraphicsSimpleTextItem* m_refLabel = nullptr;
    QGraphicsTextItem* m_info = nullptr;
    Marker* m_cursorMarker = nullptr;
    Marker* m_originMarker = nullptr;
    QGraphicsLineItem* m_foundLine = nullptr;
    QGraphicsLineItem* m_refLine = nullptr;
    FreeRectangle* m_rect = nullptr;

    QPushButton* m_selectAll = nullptr;
    QListWidget* m_list = nullptr;
    QComboBox* m_modelList = nullptr;
    QLineEdit* m_nameField = nullptr;
    QCheckBox* m_lineOption = nullptr;
    QLabel* m_mouseLabel = nullptr;
};
