#pragma once
// Small read-only chart of the current layer's two stored curves.

#include "marking/kcurseview.h"

class KCurseThumView : public KCurseView {
    Q_OBJECT
public:
    static KCurseThumView* ins();

    void paint(QPainter* painter) override;
    bool init();

private:
    explicit KCurseThumView(QQuickItem* parent = nullptr);
};
