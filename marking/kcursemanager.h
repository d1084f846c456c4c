#pragma once
// Speed-dependent power and frequency curves, one set per layer 0..16.

#include "document/kcurvestore.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QVector>

class KCurseManager : public QObject, public KCurveStore {
    Q_OBJECT
    Q_PROPERTY(int layerIndex READ layerIndex WRITE setLayerIndex NOTIFY layerIndexChanged)
public:
    static constexpr int LayerCount = 17;

    static KCurseManager* ins();

    int layerIndex() const { return m_layerIndex; }
    void setLayerIndex(int value);

    void init();
    void deInit();

    // Appends the 17 layer objects, layers 0..16; the array is not cleared first.
    void encode(QJsonArray& root) const override;
    // Element i (as an object) goes to layer i.
    void decode(const QJsonArray& root) override;
    // Sets root["freqVelocity"] and root["powerVelocity"]; other keys stay.
    void encodeOne(int layer, QJsonObject& root) const;
    // Layers outside 0..16 are ignored.
    void decodeOne(int layer, const QJsonObject& root);

signals:
    void layerIndexChanged();

private:
    KCurseManager();
    int m_layerIndex = 0;
    mutable QMutex m_mutex;
    QVector<QJsonObject> m_freq;
    QVector<QJsonObject> m_power;
};
