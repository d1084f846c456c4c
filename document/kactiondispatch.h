#pragma once
// Editing command hub with undo; owner of the setup file and the display version.

#include "base/ovproperty.h"

#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QUndoStack>

class KActionDispatch : public QUndoStack {
    Q_OBJECT
    OV_PROPERTY(QString, appVer, setAppVer)
    OV_PROPERTY(QString, currentfileName, setCurrentfileName)
    // Display colour of each of the 64 layers.
    Q_PROPERTY(QVariantList layerColor READ layerColor NOTIFY layerColorChanged)
    OV_PROPERTY(QPointF, worldMousePosition, setWorldMousePosition)
public:
    static KActionDispatch* ins();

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
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void eraseSelected();
    Q_INVOKABLE void setLayerIndex(int value);
    // Entities of the current drawing on each of the 64 layers.
    Q_INVOKABLE QVariantList countByLayerIndex() const;
    // Filled by whoever loads entities until the entity store counts them itself.
    void setLayerCounts(const QList<int>& counts) { m_layerCounts = counts; }

signals:
    void layerColorChanged();

private:
    KActionDispatch();
    QList<int> m_layerCounts;
};
