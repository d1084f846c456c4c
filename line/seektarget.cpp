#include "line/seektarget.h"

#include <QDebug>

SeekTarget* SeekTarget::ins()
{
    static SeekTarget instance;
    return &instance;
}

SeekTarget::SeekTarget() = default;

void SeekTarget::run()
{
    // The capture procedure itself is not built yet: the job is announced and ends, the echo
    // register stays as the PLC wrote it.
    qInfo().noquote() << QStringLiteral("平台:") + QString::number(currentPlat())
            + QStringLiteral("启动抓靶流程*************");
    qInfo().noquote() << QStringLiteral("平台:") + QString::number(currentPlat())
            + QStringLiteral("结束抓靶流程************");
}
