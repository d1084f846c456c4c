#pragma once
// Camera view and in-process recognition.

#include "base/ovproperty.h"

#include <QQuickPaintedItem>
#include <QImage>

class KVisionView : public QQuickPaintedItem {
    Q_OBJECT
    OV_PROPERTY(int, imgWidth, setImgWidth, 0)
    OV_PROPERTY(int, imgHeight, setImgHeight, 0)
    OV_PROPERTY(double, pixelsPerMM, setPixelsPerMM, 0.0)
    OV_PROPERTY(double, offsetX, setOffsetX, 0.0)
    OV_PROPERTY(double, offsetY, setOffsetY, 0.0)
public:
    static KVisionView* ins();

    void paint(QPainter* painter) override;
    // No camera is opened in this build, so no frame ever arrives.
    void startVision();
    void saveSetup();
    void stopAndSaveSetup();

signals:
    void notifyImageUpdated(const QImage& imge);

private:
    explicit KVisionView(QQuickItem* parent = nullptr);
};
