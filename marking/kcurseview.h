#pragma once
// Curve plot with point editing.

#include <QQuickPaintedItem>

class KCurseView : public QQuickPaintedItem {
    Q_OBJECT
public:
    static KCurseView* ins();

    void paint(QPainter* painter) override;
    void init();

protected:
    explicit KCurseView(QQuickItem* parent = nullptr);
};
