#pragma once
// Camera view and in-process recognition.

#include <QQuickPaintedItem>
#include <QImage>

class KVisionView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(int imgWidth READ imgWidth WRITE setImgWidth NOTIFY imgWidthChanged)
    Q_PROPERTY(int imgHeight READ imgHeight WRITE setImgHeight NOTIFY imgHeightChanged)
    Q_PROPERTY(double pixelsPerMM READ pixelsPerMM WRITE setPixelsPerMM NOTIFY pixelsPerMMChanged)
    Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
public:
    static KVisionView* ins();

    int imgWidth() const { return m_imgWidth; }
    void setImgWidth(int value);
    int imgHeight() const { return m_imgHeight; }
    void setImgHeight(int value);
    double pixelsPerMM() const { return m_pixelsPerMM; }
    void setPixelsPerMM(double value);
    double offsetX() const { return m_offsetX; }
    void setOffsetX(double value);
    double offsetY() const { return m_offsetY; }
    void setOffsetY(double value);

    void paint(QPainter* painter) override;
    // No camera is opened in this build, so no frame ever arrives.
    void startVision();
    void saveSetup();
    void stopAndSaveSetup();

signals:
    void imgWidthChanged();
    void imgHeightChanged();
    void pixelsPerMMChanged();
    void offsetXChanged();
    void offsetYChanged();
    void notifyImageUpdated(const QImage& imge);

private:
    explicit KVisionView(QQuickItem* parent = nullptr);
    int m_imgWidth = 0;
    int m_imgHeight = 0;
    double m_pixelsPerMM = 0.0;
    double m_offsetX = 0.0;
    double m_offsetY = 0.0;
};
