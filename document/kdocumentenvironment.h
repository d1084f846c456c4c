#pragma once
// The document's side of what entities read: the three process-wide layer tables, the
// drawing view's transform and display switches, and the user's dashed-selection switch.
// Start-up installs it (install) before the first entity is made; readable from any thread.

#include "entity/kentityenvironment.h"

#include <QPointF>
#include <QReadWriteLock>

class KDocumentEnvironment : public KEntityEnvironment {
public:
    static KDocumentEnvironment* ins();
    // Makes it the environment every entity reads.
    static void install();

    QVector<QColor> layerColor() const override;
    QVector<bool> layerFrozen() const override;
    QVector<bool> layerVisible() const override;
    double factor() const override;
    bool arrowVisible() const override;
    bool notClosedRectVisible() const override;
    bool notClosedRedVisible() const override;
    bool selectEntityDashShow() const override;
    QPointF offset() const;

    // Layers outside 0..63 are ignored.
    void setFrozen(int layer, bool frozen);
    void setVisible(int layer, bool visible);
    void setFrozenTable(const QVector<bool>& frozen);
    void setVisibleTable(const QVector<bool>& visible);

    // Written by the drawing view.
    void setView(double factor, const QPointF& offset);
    void setSwitches(bool arrow, bool notClosedRect, bool notClosedRed);

private:
    KDocumentEnvironment();
    mutable QReadWriteLock m_lock;
    QVector<QColor> m_colors;
    QVector<bool> m_frozen;
    QVector<bool> m_visible;
    double m_viewFactor = 1;
    QPointF m_viewOffset;
    bool m_arrow = true;
    bool m_notClosedRect = false;
    bool m_notClosedRed = false;
};
