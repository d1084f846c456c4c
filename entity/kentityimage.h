#pragma once
// A bitmap placed on the drawing: centre, size in mm, rotation and colour/mirror options. It
// has no cutting path; the marking side engraves processedImage() as raster lines.

#include "entity/kentity.h"

#include <QImage>
#include <QString>
#include <QVariantMap>

struct KImageParam {
    QString path;
    double cx = 0;
    double cy = 0;
    double width = 0;  // <= 0: from the file
    double height = 0; // <= 0: from the file
    bool invert = false;
    bool greyScale = false;
    bool flipHori = false;
    bool flipVert = false;
    double angle = 0; // radians, counter-clockwise
};

class KEntityImage : public KEntity {
public:
    // Bitmaps above this many pixels are not decoded or produced.
    static constexpr qint64 kMaxPixels = 100000000;
    // A larger file holds more than an uncompressed 32-bit bitmap at the pixel cap.
    static constexpr qint64 kMaxFileBytes = 4 * kMaxPixels + (qint64(1) << 20);

    // Reads the bitmap from param.path.
    explicit KEntityImage(const KImageParam& param);

    const KImageParam& param() const { return m_param; }
    const QImage& image() const { return m_image; }
    const QVariantMap& object() const { return m_object; }
    void setObject(const QJsonObject& json);

    // The bitmap prepared for marking at its size in mm; null when it cannot be made.
    QImage processedImage() const;

    int type() const override { return IMAGE; }
    KEntityHandle translated(double dx, double dy) const override;
    KEntityHandle clone() const override;
    KEntityHandle reversed() const override { return clone(); }
    KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const override;
    KEntityHandle rotated(const QPointF& pivot, double angle) const override;
    KEntityHandle sheared(const QPointF&, double, double) const override { return clone(); }
    std::vector<QPointF> toPoints(double tolerance) const override;
    QPointF nearestPoint(const QPointF& q) const override;
    QList<double> params() const override { return {}; }
    void draw(QPainter* painter) override;
    QPointF startPoint() override { return QPointF(minX(), minY()); }
    QPointF endPoint() override { return QPointF(minX(), minY()); }

private:
    // Copies share the loaded bitmap instead of reading the file again.
    KEntityImage(const KImageParam& param, const QImage& image);
    void complete();
    KEntityHandle derived(const KImageParam& param) const;

    QImage m_image;
    KImageParam m_param;
    QVariantMap m_object;
};
