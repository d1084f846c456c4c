#pragma once
// Stand-in for the card side of the work settings' platform moves.

#include "settings/kworkparamsettings.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <functional>

// Records what the moves ask of the card side; channels open unless told otherwise.
class TMotionRecorder : public WorkMotionPort {
public:
    bool platformOpen(int plat) override
    {
        QMutexLocker l(&lock);
        calls << QStringLiteral("open %1").arg(plat);
        return open;
    }
    void applyOperaterSpeed() override
    {
        QMutexLocker l(&lock);
        calls << QStringLiteral("speed");
    }
    bool moveXY(const QPointF& mm, int plat) override
    {
        std::function<void()> hook;
        {
            QMutexLocker l(&lock);
            calls << QStringLiteral("move %1 %2 %3").arg(mm.x()).arg(mm.y()).arg(plat);
            hook = onMove;
        }
        if (hook)
            hook();
        return moved;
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
