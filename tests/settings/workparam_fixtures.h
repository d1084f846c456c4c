#pragma once
// Stand-in for the card side of the work settings' platform moves.

#include "settings/kworkparamsettings.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

// Records what the moves ask of the card side; channels open unless told otherwise.
struct TMotionRecorder {
    WorkMotionPort port()
    {
        WorkMotionPort p;
        p.platformOpen = [this](int plat) {
            QMutexLocker l(&lock);
            calls << QStringLiteral("open %1").arg(plat);
            return open;
        };
        p.applyOperaterSpeed = [this] {
            QMutexLocker l(&lock);
            calls << QStringLiteral("speed");
        };
        p.moveXY = [this](const QPointF& mm, int plat) {
            QMutexLocker l(&lock);
            calls << QStringLiteral("move %1 %2 %3").arg(mm.x()).arg(mm.y()).arg(plat);
            if (onMove)
                onMove();
            return moved;
        };
        return p;
    }
    QStringList recorded()
    {
        QMutexLocker l(&lock);
        return calls;
    }

    QMutex lock;
    QStringList calls;
    bool open = true;
    bool moved = true;
    std::function<void()> onMove;
};
