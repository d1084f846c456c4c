#pragma once
// Speed-dependent power and frequency curves.

#include <QObject>

class KCurseManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(int layerIndex READ layerIndex WRITE setLayerIndex NOTIFY layerIndexChanged)
public:
    static KCurseManager* ins();

    int layerIndex() const { return m_layerIndex; }
    void setLayerIndex(int value);

    void init();
    void deInit();

signals:
    void layerIndexChanged();

private:
    KCurseManager();
    int m_layerIndex = 0;
};
