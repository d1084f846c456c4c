/*
 * Runs one capture job in its own thread, for the platform and register set before the start: it
 * loads that platform's start point, writes 6500 to the register and calls seekTargetProcedure.
 */
#include "line/seektarget.h"

#include "line/plcpollingthread.h"
#include "settings/extendedparameter.h"

#include <QDebug>

SeekTarget* SeekTarget::ins()
{
    static SeekTarget instance;
    return &instance;
}

SeekTarget::SeekTarget() = default;

void SeekTarget::run()
{
    const int plat = currentPlat();
    qInfo().noquote() << QStringLiteral("平台:%1启动抓靶流程*************").arg(plat);
    PlcPollingThread* plc = PlcPollingThread::ins();
    plc->anayIsWorkingInfo();
    const ExtendedParameter* e = ExtendedParameter::ins();
    // Any platform number but 1 takes the second start point.
    setSeekRealZeroX(plat == 1 ? e->x1StartPoint() : e->x2StartPoint());
    setSeekRealZeroY(plat == 1 ? e->y1StartPoint() : e->y2StartPoint());
    qInfo().noquote() << QStringLiteral("抓靶流程平台索引:") + QString::number(plat);
    plc->writePLCDT(DTlist(), QStringLiteral("6500"));
    // Only success resets the register; a failed run leaves 6500 in it.
    if (plc->seekTargetProcedure(plat))
        plc->writePLCDT(DTlist(), QStringLiteral("0000"));
    else
        qInfo().noquote() << QStringLiteral("异常停止,重新启用PLC");
    qInfo().noquote() << QStringLiteral("平台:%1结束抓靶流程************").arg(plat);
}
