#pragma once
// The 2-D flying cutter.

#include <QThread>

class KFly2DCutter : public QThread {
    Q_OBJECT
public:
    static KFly2DCutter* ins();

    void initFlyScanMgrs();

private:
    KFly2DCutter();
};
