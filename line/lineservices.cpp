#include "line/lineservices.h"

#include "base/servicetable.h"
#include "calibration/kgalvocali.h"
#include "drilling/cuttingthreadcontorls.h"
#include "line/codereader.h"
#include "line/machinethreads.h"
#include "line/messystemmodel.h"
#include "line/plccomm.h"
#include "line/plccuttingthread.h"
#include "line/plccuttingthread1.h"
#include "line/plccuttingthread2.h"
#include "line/plccuttingthread3.h"
#include "line/plccuttingthread4.h"
#include "line/plcpollingthread.h"
#include "line/plctcpsocket.h"
#include "line/seektarget.h"
#include "marking/kmarkprocess.h"
#include "settings/configsections.h"
#include "settings/extendedparameter.h"
#include "vision/kmarklocatoraction.h"

#include <QDebug>

namespace ov {

namespace {

// The galvo calibration reads the head chosen for the line's work from the cutting flags.
class CuttingFlags final : public CuttingFlagsPort {
public:
    int currentGalvo() const override { return PlcCuttingThread::ins()->currentGalvo(); }
};

// "plcLink": where the line's PLC answers. Missing members take the defaults; a host that is
// no address keeps the link where it was, so a typo cannot send frames elsewhere.
void readPlcLink(const QJsonObject& o)
{
    const QString host = o.value(QStringLiteral("host")).toString(QStringLiteral("127.0.0.1"));
    const int port = o.value(QStringLiteral("port")).toInt(PlcComm::kDefaultPort);
    if (port < 1 || port > 65535 || !PlcComm::setEndpoint(host, quint16(port)))
        qWarning().noquote() << QStringLiteral("PLC地址无效: ") + host + QLatin1Char(':') + QString::number(port);
}

QJsonObject writePlcLink() { return QJsonObject{{"host", PlcComm::host()}, {"port", int(PlcComm::port())}}; }

// The PLC request loop runs once the operator has switched the PLC automation on (or it was
// on when the program started), so a machine without a PLC sends it nothing; the loop serves
// requests only while the switch stays on.
QMetaObject::Connection g_plcSwitch;

void startPlcLoopIfSwitchedOn()
{
    if (ExtendedParameter::ins()->usePLCSignal())
        PLCTcpSocket::ins()->initPlcCommunication();
}

// A completed job reports its parts to the MES agent; a dry run or a stopped job processed
// nothing, so it reports nothing.
QMetaObject::Connection g_jobEnd;

// Runs on the job's thread as the job ends, while the controller cannot start another: what
// the job did and the reads it worked on are taken then, so a job that the PLC starts before
// the GUI thread uploads cannot hide the one before.
void uploadTracesOfEndedJob()
{
    const CuttingThreadContorls* c = CuttingThreadContorls::ins();
    if (c->isRunning() || !c->lastJobCompleted() || c->lastJobDryRun())
        return;
    const QList<int> heads = c->lastJobHeads();
    const QStringList codes = codeReader::ins()->RCodes();
    const QStringList times = codeReader::ins()->curReadTime();
    QMetaObject::invokeMethod(
        MESSystemModel::ins(), [heads, codes, times] { MESSystemModel::ins()->sendJobTraces(heads, codes, times); },
        Qt::QueuedConnection);
}

} // namespace

void registerLineServices(ServiceTable& table)
{
    // The QML files know the PLC link under both names.
    table.add(Service::of<PLCTcpSocket>("PLCTcpSocket")
                  .context("plcTcpSocket", 39)
                  .context("PLCSocket", 43)
                  // What the marking runs read of the PLC link: the words from the snapshot, as
                  // they run on their own thread.
                  .start(StartPhase::Prepare, 93, [] {
                      KMarkRunHooks& hooks = KMarkProcess::runHooks();
                      hooks.plcWords = [] { return PLCTcpSocket::ins()->DTSnapshot(); };
                      hooks.preparePlc = [] {
                          PLCTcpSocket::ins();
                          PLCWriteSignal::ins();
                      };
                  }));
    table.add(Service::of<PlcCuttingThread>("PlcCuttingThread")
                  .context("PlcThread", 44)
                  .joins(100)
                  .start(StartPhase::Services, 41, [] {
                      static CuttingFlags flags;
                      KGalvoCali::ins()->setCuttingFlags(&flags);
                  }));
    table.add(Service::of<PlcCuttingThread1>("PlcCuttingThread1").context("PlcThread1", 45).joins(110));
    table.add(Service::of<PlcCuttingThread2>("PlcCuttingThread2").context("PlcThread2", 46).joins(120));
    table.add(Service::of<PlcCuttingThread3>("PlcCuttingThread3").context("PlcThread3", 47).joins(130));
    table.add(Service::of<PlcCuttingThread4>("PlcCuttingThread4").context("PlcThread4", 48).joins(140));
    table.add(Service::of<PlcPollingThread>("PlcPollingThread")
                  .context("PlcPoll", 49)
                  .joins(150)
                  .start(StartPhase::Services, 42, installCapturePorts)
                  .start(StartPhase::Ready, 20,
                         [] {
                             PLCTcpSocket::ins()->setPolling(PlcPollingThread::ins());
                             g_plcSwitch =
                                 QObject::connect(ExtendedParameter::ins(), &ExtendedParameter::usePLCSignalChanged,
                                                  PLCTcpSocket::ins(), startPlcLoopIfSwitchedOn);
                             startPlcLoopIfSwitchedOn();
                         })
                  .stop(StopPhase::Halt, 20, [] { QObject::disconnect(g_plcSwitch); }));
    table.add(Service::of<codeReader>("codeReader").context("codeRead", 50).joins(160));
    table.add(Service::of<SeekTarget>("SeekTarget").context("seekTarget", 52).joins(170));
    table.add(Service::of<Plat_1_MoveAxis>("Plat_1_MoveAxis").joins(172));
    table.add(Service::of<Plat_2_MoveAxis>("Plat_2_MoveAxis").joins(174));
    table.add(Service::of<axisZ1Thread>("axisZ1Thread").joins(176));
    table.add(Service::of<axisZ2Thread>("axisZ2Thread").joins(177));
    table.add(Service::of<axisZ3Thread>("axisZ3Thread").joins(178));
    table.add(Service::of<axisZ4Thread>("axisZ4Thread").joins(179));
    table.add(Service::of<MESSystemModel>("MESSystemModel")
                  .context("MESSystem", 55)
                  .start(StartPhase::Ready, 21,
                         [] {
                             // Direct: the job's end is taken on its own thread; the uploads
                             // run on the GUI thread.
                             g_jobEnd = QObject::connect(
                                 CuttingThreadContorls::ins(), &CuttingThreadContorls::isRunningChanged,
                                 MESSystemModel::ins(), uploadTracesOfEndedJob, Qt::DirectConnection);
                         })
                  .stop(StopPhase::Halt, 21, [] { QObject::disconnect(g_jobEnd); }));

    ConfigSections::ins().addObject(
        QStringLiteral("codeReader"), [](const QJsonObject& o) { codeReader::ins()->fromJson(o); },
        [] { return codeReader::ins()->toJson(); });
    ConfigSections::ins().addObject(QStringLiteral("plcLink"), readPlcLink, writePlcLink);

    // The request loop starts the program's drilling controller unless another port is set.
    table.addSeam(QStringLiteral("PlcPollingThread::setDrillPort"),
                  [] { return PlcPollingThread::drillsWithController(); });
    // The test connection starts the request loop on the polling object.
    table.addSeam(QStringLiteral("PLCTcpSocket::setPolling"), [] { return PLCTcpSocket::ins()->polling() != nullptr; });
}

} // namespace ov
