#pragma once
// Overlay for transform previews, clipboard and mark numbers.

#include <QQuickPaintedItem>

class KEditingView : public QQuickPaintedItem {
    Q_OBJECT
public:
    static KEditingView* ins();

    void paint(QPainter* painter) override;

    Q_INVOKABLE void copyEntity();
    Q_INVOKABLE void cutEntity();
    Q_INVOKABLE void pasteEntity(double pasteOffsetX, double pasteOffsetY);

private:
    explicit KEditingView(QQuickItem* parent = nullptr);
};
