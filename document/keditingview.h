#pragma once
// Overlay for transform previews, clipboard and mark numbers.

#include <QQuickPaintedItem>

class KEditingView : public QQuickPaintedItem {
    Q_OBJECT
public:
    static KEditingView* ins();

    void paint(QPainter* painter) override;

private:
    explicit KEditingView(QQuickItem* parent = nullptr);
};
