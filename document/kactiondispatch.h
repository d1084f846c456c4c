#pragma once
// Editing command hub with undo; owner of the setup file and the display version.

#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QUndoStack>

class KActionDispatch : public QUndoStack {
    Q_OBJECT
    Q_PROPERTY(QString appVer READ appVer WRITE setAppVer NOTIFY appVerChanged)
    Q_PROPERTY(QString currentfileName READ currentfileName WRITE setCurrentfileName NOTIFY currentfileNameChanged)
    // Display colour of each of the 64 layers.
    Q_PROPERTY(QVariantList layerColor READ layerColor NOTIFY layerColorChanged)
    Q_PROPERTY(QPointF worldMousePosition READ worldMousePosition WRITE setWorldMousePosition NOTIFY worldMousePositionChanged)
public:
    static KActionDispatch* ins();

    QString appVer() const { return m_appVer; }
    void setAppVer(const QString& value);
    QString currentfileName() const { return m_currentfileName; }
    void setCurrentfileName(const QString& value);

    // Loads the setup file, or writes it from the values in memory when it cannot be read.
    void init();
    bool deInit();

    // The setup file is "<application name>.json" in the current (data) directory.
    static QString setupFileName();
    Q_INVOKABLE bool loadSetup();
    Q_INVOKABLE bool saveSetup();

    // Docks the drawing at the bounding-box anchor `type` (1-9) on the relative zero.
    Q_INVOKABLE void setRelativeDocked(int type);

    QVariantList layerColor() const;
    QPointF worldMousePosition() const { return m_worldMousePosition; }
    void setWorldMousePosition(const QPointF& value);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void eraseSelected();
    Q_INVOKABLE void setLayerIndex(int value);
    // Entities of the current drawing on each of the 64 layers.
    Q_INVOKABLE QVariantList countByLayerIndex() const;
    // Filled by whoever loads entities until the entity store counts them itself.
    void setLayerCounts(const QList<int>& counts) { m_layerCounts = counts; }

signals:
    void appVerChanged();
    void currentfileNameChanged();
    void layerColorChanged();
    void worldMousePositionChanged();

private:
    KActionDispatch();
    QString m_appVer;
    QString m_currentfileName;
    QPointF m_worldMousePosition;
    QList<int> m_layerCounts;
};
