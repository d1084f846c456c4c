#pragma once
// What the entities read of the drawing document and its view: the per-layer tables
// and a few view properties. The document side installs its own implementation;
// until then (and in tests) the default instance holds the start-up values.

#include "settings/layers.h"

#include <QColor>
#include <QVector>

class KEntityEnvironment {
public:
    static constexpr int kLayerCount = ov::kLayerCount;

    KEntityEnvironment();
    virtual ~KEntityEnvironment();

    // The installed environment, or the default one.
    static KEntityEnvironment* ins();
    // Installs an environment owned by the caller; nullptr returns to the default.
    static void install(KEntityEnvironment* environment);
    // The default instance itself, whatever is installed.
    static KEntityEnvironment* defaultInstance();

    virtual QVector<QColor> layerColor() const { return m_layerColor; }
    virtual QVector<bool> layerFrozen() const { return m_layerFrozen; }
    virtual QVector<bool> layerVisible() const { return m_layerVisible; }
    virtual double factor() const { return m_factor; }
    virtual bool arrowVisible() const { return m_arrowVisible; }
    virtual bool notClosedRectVisible() const { return m_notClosedRectVisible; }
    virtual bool notClosedRedVisible() const { return m_notClosedRedVisible; }

    // One layer's entry; an index outside the table reads red, not frozen, visible.
    QColor colorOfLayer(int layer) const;
    bool isLayerFrozen(int layer) const;
    bool isLayerVisible(int layer) const;

    void setLayerColor(const QVector<QColor>& colors);
    void setLayerFrozen(const QVector<bool>& frozen);
    void setLayerVisible(const QVector<bool>& visible);
    void setFactor(double factor) { m_factor = factor; }
    void setArrowVisible(bool on) { m_arrowVisible = on; }
    void setNotClosedRectVisible(bool on) { m_notClosedRectVisible = on; }
    void setNotClosedRedVisible(bool on) { m_notClosedRedVisible = on; }
    // Back to the start-up values.
    void reset();

    static QVector<QColor> defaultLayerColors();

private:
    QVector<QColor> m_layerColor;
    QVector<bool> m_layerFrozen;
    QVector<bool> m_layerVisible;
    double m_factor = 1;
    bool m_arrowVisible = true;
    bool m_notClosedRectVisible = false;
    bool m_notClosedRedVisible = false;
};
