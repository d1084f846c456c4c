#pragma once
// What the entities read of the drawing document and its view: the per-layer tables and a
// few display switches. The document side installs its implementation once at start-up;
// until then, and in tests, the default environment answers with the start-up values.

#include "settings/layers.h"

#include <QColor>
#include <QVector>

class KDefaultEntityEnvironment;

class KEntityEnvironment {
public:
    static constexpr int kLayerCount = ov::kLayerCount;

    virtual ~KEntityEnvironment();

    // The installed environment, or the default one.
    static KEntityEnvironment* ins();
    // Installs an environment owned by the caller; nullptr returns to the default.
    static void install(KEntityEnvironment* environment);
    // The default environment itself, whatever is installed.
    static KDefaultEntityEnvironment* defaultInstance();

    virtual QVector<QColor> layerColor() const = 0;
    virtual QVector<bool> layerFrozen() const = 0;
    virtual QVector<bool> layerVisible() const = 0;
    virtual double factor() const = 0;
    virtual bool arrowVisible() const = 0;
    virtual bool notClosedRectVisible() const = 0;
    virtual bool notClosedRedVisible() const = 0;
    // Selected entities are drawn dashed.
    virtual bool selectEntityDashShow() const = 0;

    // One layer's entry; an index outside the table reads red, not frozen, visible.
    QColor colorOfLayer(int layer) const;
    bool isLayerFrozen(int layer) const;
    bool isLayerVisible(int layer) const;

    static QVector<QColor> defaultLayerColors();
};

// Plain values with the start-up defaults: the environment until the document installs its
// own, and the one tests set.
class KDefaultEntityEnvironment : public KEntityEnvironment {
public:
    KDefaultEntityEnvironment();

    QVector<QColor> layerColor() const override { return m_layerColor; }
    QVector<bool> layerFrozen() const override { return m_layerFrozen; }
    QVector<bool> layerVisible() const override { return m_layerVisible; }
    double factor() const override { return m_factor; }
    bool arrowVisible() const override { return m_arrowVisible; }
    bool notClosedRectVisible() const override { return m_notClosedRectVisible; }
    bool notClosedRedVisible() const override { return m_notClosedRedVisible; }
    bool selectEntityDashShow() const override { return m_selectEntityDashShow; }

    // Short tables are filled up to 64 entries.
    void setLayerColor(const QVector<QColor>& colors);
    void setLayerFrozen(const QVector<bool>& frozen);
    void setLayerVisible(const QVector<bool>& visible);
    void setFactor(double factor) { m_factor = factor; }
    void setArrowVisible(bool on) { m_arrowVisible = on; }
    void setNotClosedRectVisible(bool on) { m_notClosedRectVisible = on; }
    void setNotClosedRedVisible(bool on) { m_notClosedRedVisible = on; }
    void setSelectEntityDashShow(bool on) { m_selectEntityDashShow = on; }
    // Back to the start-up values.
    void reset();

private:
    QVector<QColor> m_layerColor;
    QVector<bool> m_layerFrozen;
    QVector<bool> m_layerVisible;
    double m_factor = 1;
    bool m_arrowVisible = true;
    bool m_notClosedRectVisible = false;
    bool m_notClosedRedVisible = false;
    bool m_selectEntityDashShow = false;
};
