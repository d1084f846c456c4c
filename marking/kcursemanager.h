#pragma once
// Speed-dependent power and frequency curves, one of each per layer 0..16, and the layer and
// kind the curve editor shows. Owner of the curve-point JSON form of the document, the
// all-layers file and the single-layer files.

#include "base/ovproperty.h"
#include "document/kcurvestore.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPolygonF>

// One curve.
struct KCurseData {
    int currentIndex = 1;                    // point selected in the editor when the curve was last written back
    bool isAbsShow = false;                  // the editor shows mm/s, Hz, W instead of percent
    int showType = 2;                        // 0 steps, 1 straight segments, 2 smooth
    QList<QPointF> points = defaultPoints(); // unit square, x rising

    // (0.2, 0.2) and (0.8, 0.8).
    static QList<QPointF> defaultPoints();

    bool operator==(const KCurseData& o) const
    {
        return currentIndex == o.currentIndex && isAbsShow == o.isAbsShow && showType == o.showType
            && points == o.points;
    }
    bool operator!=(const KCurseData& o) const { return !(*this == o); }
};

class KCurseManager : public QObject, public KCurveStore {
    Q_OBJECT
    OV_PROPERTY(int, layerIndex, setLayerIndex, 1)
    OV_PROPERTY(bool, freqOrPower, setFreqOrPower, false) // true: the frequency curve is on show
public:
    static constexpr int LayerCount = 17;

    static KCurseManager* ins();

    // Connects the layer follower and the editor switch; runs once.
    bool init();
    void deInit();

    // The entry of the current layer and kind.
    Q_INVOKABLE KCurseData& currentCurseData();
    // The entry of a layer in the frequency (true) or power table. A layer outside 0..16 gives
    // a default curve that is not stored.
    Q_INVOKABLE KCurseData& curseData(int layerIndex, bool freqOrPower);
    // The other kind of the current layer takes the current curve's points; nothing is emitted.
    Q_INVOKABLE void copyToOther();

    // Element i goes to layer i (the first 17 only); then the editor reloads the curve on show.
    Q_INVOKABLE void decode(const QJsonArray& root) override;
    // Appends the 17 layer objects, layers 0..16; the array is not cleared first.
    Q_INVOKABLE void encode(QJsonArray& root) const override;
    // One layer object into both tables' entries of that layer.
    Q_INVOKABLE void decodeOne(int layerIndex, const QJsonObject& root) override;
    // Sets root["freqVelocity"] and root["powerVelocity"]; other keys stay.
    Q_INVOKABLE void encodeOne(int layerIndex, QJsonObject& root) const override;
    // The curve editor's model: upload, and download with the large view repainted.
    void uploadEditor() override;
    void reloadEditor() override;

    // The stored curve in the unit square, sampled for the small curve view.
    QPolygonF curvePolygon(int count, int layerIndex, bool freqOrPower) const;

public slots:
    // Writes the editor's copy back into the curve it came from and loads the one on show.
    void flashCurseModel();

private:
    KCurseManager();
    static bool validLayer(int layerIndex, const char* what);

    QList<KCurseData> m_freq;
    QList<KCurseData> m_power;
    KCurseData m_outside; // handed out for layers outside the tables
    int m_shownLayer = 1;
    bool m_shownFreqOrPower = false;
    bool m_inited = false;
};
