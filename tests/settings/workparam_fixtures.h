#pragma once
// Stand-ins for the work settings' neighbours: the marking controller's hatch properties and
// the card side of the platform moves.

#include "settings/kworkparamsettings.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

class THatchController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hatchEnableContour MEMBER hatchEnableContour)
    Q_PROPERTY(bool hatchContourFirst MEMBER hatchContourFirst)
    Q_PROPERTY(QList<bool> hatchEnable MEMBER hatchEnable)
    Q_PROPERTY(QList<int> hatchPenNo MEMBER hatchPenNo)
    Q_PROPERTY(QList<int> hatchType MEMBER hatchType)
    Q_PROPERTY(QList<double> hatchLineDistance MEMBER hatchLineDistance)
    Q_PROPERTY(QList<double> hatchLineAngle MEMBER hatchLineAngle)
    Q_PROPERTY(bool hatchEach MEMBER hatchEach)
    Q_PROPERTY(bool hatchAllow MEMBER hatchAllow)
    Q_PROPERTY(bool independentHatch MEMBER independentHatch)
public:
    bool hatchEnableContour = false;
    bool hatchContourFirst = false;
    QList<bool> hatchEnable = QList<bool>() << false << false << false << false << false << false << false << false;
    QList<int> hatchPenNo = {0, 0, 0, 0, 0, 0, 0, 0};
    QList<int> hatchType = {0, 0, 0, 0, 0, 0, 0, 0};
    QList<double> hatchLineDistance = {1, 1, 1, 1, 1, 1, 1, 1};
    QList<double> hatchLineAngle = {0, 0, 0, 0, 0, 0, 0, 0};
    bool hatchEach = false;
    bool hatchAllow = false;
    bool independentHatch = false;
};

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
