#pragma once
// One line of text in a named font, turned into glyph outlines (one spline per contour),
// placed at an anchor, mirrored and rotated, with fills of its own over the outlines.

#include "entity/kentity.h"
#include "entity/khatchgenerator.h"
#include "entity/khatchparam.h"

#include <QString>

class KEntityText : public KEntity {
public:
    KEntityText(const QString& text, const QString& fontName, int alignment, double x, double y, double charHeight,
                double charWidthScale, double charSpace, double rotateAngle, bool backward, bool upsideDown);

    const QString& text() const { return m_text; }
    const QString& fontName() const { return m_fontName; }
    int alignment() const { return m_alignment; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double charHeight() const { return m_charHeight; }
    double charWidthScale() const { return m_charWidthScale; }
    double charSpace() const { return m_charSpace; }
    double rotateAngle() const { return m_rotateAngle; }
    bool backward() const { return m_backward; }
    bool upsideDown() const { return m_upsideDown; }
    const QList<KEntityHandle>& glyphs() const { return m_glyphs; }
    // The fills as last generated (no rebuild).
    const QList<KEntityHandle>& fills() const { return m_fills.entities(); }

    bool hatchEnableContour = true;
    bool hatchContourFirst = true;
    QList<KHatchParam> hatchParams() const { return m_params; }
    bool setHatchParam(int index, const KHatchParam& set);

    QList<KEntityHandle> toEntities();
    // Applies the keys the object holds, then rebuilds the outlines.
    void setProperties(const QJsonObject& object);
    void rebuildHatch();

    int type() const override { return TEXT; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override { return clone(); }
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF&, double, double) const override { return clone(); }
    std::vector<QPointF> toPoints(double) const override { return {}; }
    QPointF nearestPoint(const QPointF& q) const override;
    QList<double> params() const override { return {}; }
    void draw(QPainter*) override {}
    QJsonObject properties() const override;
    void setLayer(int layer) override;
    QPointF startPoint() override { return QPointF(0, 0); }
    QPointF endPoint() override { return QPointF(0, 0); }

private:
    struct Fields {
        QString text, fontName;
        int alignment;
        double x, y, charHeight, charWidthScale, charSpace, rotateAngle;
        bool backward, upsideDown;
    };
    Fields fields() const;
    KEntityHandle copyFrom(const Fields& f) const;
    void buildGlyphs();
    void rebuildOutlines();

    QList<KEntityHandle> m_glyphs;
    QString m_text;
    QString m_fontName;
    int m_alignment = 0;
    double m_x = 0;
    double m_y = 0;
    double m_charHeight = 0;
    double m_charWidthScale = 1;
    double m_charSpace = 0;
    double m_rotateAngle = 0;
    bool m_backward = false;
    bool m_upsideDown = false;
    QList<KHatchParam> m_params;
    KHatchFills m_fills;
    // The nested outlines, kept with the fills under the dirty bit.
    QList<QList<KEntityHandle>> m_islands;
    bool m_nested = false; // m_islands made (by the fills or the marking order)
};
