#pragma once
// Flying-cut preview.

#include <QQuickPaintedItem>

class Fly2DPreview : public QQuickPaintedItem {
    Q_OBJECT
public:
    static Fly2DPreview* ins();

    void paint(QPainter* painter) override;

private:
    explicit Fly2DPreview(QQuickItem* parent = nullptr);
};
