#include "line/plcpollingthread.h"

#include "base/kpromptservice.h"
#include "settings/extendedparameter.h"

#include <QDebug>
#include <QMessageBox>

PlcPollingThread* PlcPollingThread::ins()
{
    static PlcPollingThread instance;
    return &instance;
}

PlcPollingThread::PlcPollingThread() = default;

bool PlcPollingThread::usePLCSignalFun(bool check)
{
    const int answer = KPromptService::ins()->question(QString(), tr("是否启用PLC自动化控制模式?注意操作安全!"),
                                                       QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        qInfo().noquote() << QStringLiteral("仍不启用PLC");
        ExtendedParameter::ins()->setUsePLCSignal(false);
        return false;
    }
    // The automation switch is the extended parameters' flag. This object's own flag only
    // gates its dispatcher; setting it here would lock the start button after the switch
    // is turned off again.
    ExtendedParameter::ins()->setUsePLCSignal(check);
    qInfo().noquote() << QStringLiteral("启用PLC:") << check;
    return true;
}
