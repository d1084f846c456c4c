#pragma once
// Curve thumbnail.

#include "marking/kcurseview.h"

class KCurseThumView : public KCurseView {
    Q_OBJECT
public:
    static KCurseThumView* ins();

    void init();

private:
    explicit KCurseThumView(QQuickItem* parent = nullptr);
};
