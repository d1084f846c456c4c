/*
 * Declares an entity whose geometry exists in three stages: the source path, the outlines cut from
 * it in the constructor, and the fills generated over the outlines on demand. Reading through
 * toEntities brings the fills up to date, while fills() shows the cache as it stands. Transforms
 * are const and return new entities.
 */
#pragma once
// A barcode or 2-D code as the outlines of its modules (one spline per subpath, drawing
// coordinates), with fills of its own over them.

#include "entity/kentity.h"
#include "entity/khatchgenerator.h"
#include "entity/khatchparam.h"

#include <QPainterPath>
#include <QString>

class KEntityBarcode : public KEntity {
public:
    explicit KEntityBarcode(const QPainterPath& symbolPath);

    const QPainterPath& symbolPath() const { return m_path; }
    const QList<KEntityHandle>& outlines() const { return m_outlines; }
    const QString& codeStr() const { return m_codeStr; }
    const QString& codeFormat() const { return m_codeFormat; }
    void setCodeInfo(const QPair<QString, QString>& info);
    // The fills as last generated (no rebuild).
    const QList<KEntityHandle>& fills() const { return m_fills.entities(); }

    // Both switches are read when toEntities runs, so they can be assigned directly without
    // marking the fills dirty.
    bool hatchEnableContour = true;
    bool hatchContourFirst = true;
    QList<KHatchParam> hatchParams() const { return m_params; }
    bool setHatchParam(int index, const KHatchParam& set);

    // Not const, because it may rebuild the fills.
    QList<KEntityHandle> toEntities();
    void rebuildHatch();

    int type() const override { return BARCODE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override;
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const override;
    // There is no single polyline to give; callers reach the geometry through toEntities.
    std::vector<QPointF> toPoints(double) const override { return {}; }
    QPointF nearestPoint(const QPointF& q) const override;
    QList<double> params() const override { return {}; }
    void draw(QPainter* painter) override;
    void setLayer(int layer) override;
    QPointF startPoint() override;
    QPointF endPoint() override;

private:
    KEntityHandle copyFrom(const QPainterPath& path) const;
    KEntityHandle mapped(const QTransform& t, const QPointF& pivot) const;

    // Kept after the outlines are built, because copyFrom starts from it.
    QPainterPath m_path;
    QList<KEntityHandle> m_outlines;
    // Carried along as text; changing it does not touch the path.
    QString m_codeStr;
    QString m_codeFormat;
    QList<KHatchParam> m_params;
    KHatchFills m_fills;
};
