#include "app/ovshell.h"
#include "app/appidentity.h"
#include "app/cameraframe.h"
#include "app/crashhandler.h"

#include "calibration/kautogalvocali.h"
#include "calibration/kgalvocali.h"
#include "calibration/kgalvocalidatamodel.h"
#include "calibration/kgalvocalilistdatamodel.h"
#include "document/kactiondispatch.h"
#include "base/kcallrecorder.h"
#include "document/kdocumentenvironment.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/keditingview.h"
#include "document/kimageview.h"
#include "drilling/cuttingthreadcontorls.h"
#include "drilling/fly2dcutpara.h"
#include "drilling/fly2dpreview.h"
#include "drilling/kfly2dcutter.h"
#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "line/codereader.h"
#include "line/messystemmodel.h"
#include "line/plccuttingthread.h"
#include "line/plccuttingthread1.h"
#include "line/plccuttingthread2.h"
#include "line/plccuttingthread3.h"
#include "line/plccuttingthread4.h"
#include "line/plcpollingthread.h"
#include "line/plctcpsocket.h"
#include "line/seektarget.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "marking/kcursethumview.h"
#include "marking/kcurseview.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "marking/kmarkscan.h"
#include "marking/kmarksplitblock.h"
#include "motion/iolisten.h"
#include "motion/iosignal.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionmanager.h"
#include "motion/usercardcontrolmanager.h"
#include "motion/usermcccontrolmanager.h"
#include "motion/workmotionport.h"
#include "app/adminlogin.h"
#include "settings/configsections.h"
#include "settings/extendedparameter.h"
#include "settings/kdeviceconfig.h"
#include "app/kfontoperation.h"
#include "app/klogrecord.h"
#include "base/klogthread.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kprocessparameter.h"
#include "base/kpromptservice.h"
#include "app/kstylewindow.h"
#include "settings/kusersetting.h"
#include "settings/kworkparamsettings.h"
#include "base/ovpaths.h"
#include "app/sqlitelist.h"
#include "settings/systemparameter.h"
#include "vision/kautomarkpointrecong.h"
#include "vision/kcameraoperat.h"
#include "vision/kcontourview.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kmarklocatoraction.h"
#include "vision/kvisionproxy.h"
#include "vision/kvisionview.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSplashScreen>

namespace {

void record(const char* step) { KCallRecorder::ins()->record(QString::fromLatin1(step)); }

// Sections of the main configuration whose owners live above settings/. Sections without an
// owner yet keep what the file holds.
void registerConfigSections()
{
    auto& s = ov::ConfigSections::ins();
    s.addObject(
        QStringLiteral("visionProxy"), [](const QJsonObject& o) { KVisionProxy::ins()->fromJson(o); },
        [] { return KVisionProxy::ins()->toJson(); });
    s.addInt(
        QStringLiteral("galvoDrillMode"), [](int m) { KGalvoDrillMode::ins()->setMode(m); },
        [] { return KGalvoDrillMode::ins()->mode(); });
    s.addObject(
        QStringLiteral("codeReader"), [](const QJsonObject& o) { codeReader::ins()->fromJson(o); },
        [] { return codeReader::ins()->toJson(); });
    s.setInitHook([] { KCameraOperat::ins()->loadOffset8(); });
    // Template indexes of the extended parameters follow the locator's model list.
    ExtendedParameter::ins()->setTemplateNameSource([] { return KContourView::ins()->contourNames(); });
}

// How long shutdown waits for one worker thread; each leaves its loop within one cycle.
constexpr int kThreadJoinMs = 3000;

} // namespace

OvShell::OvShell(const QUrl& mainUrl, QObject* parent) : QObject(parent), m_mainUrl(mainUrl) {}

OvShell::~OvShell()
{
    if (!m_shutDown)
        shutDown(0);
}

void OvShell::startUp()
{
    // From here on entities read the document's layer tables and view switches.
    KDocumentEnvironment::install();

    // Relative file names of the whole system resolve inside the data directory.
    QDir().mkpath(ov::dataDir());
    QDir::setCurrent(ov::dataDir());
    QDir().mkpath(QStringLiteral("galvo"));

    record("appVer");
    KActionDispatch::ins()->setAppVer(ovapp::displayVersion());

    record("KWorkParamSettings::initFontTypeList");
    KWorkParamSettings::ins()->initFontTypeList();

    const QString splash = ovapp::splashPicture(ov::appDir());
    qInfo().noquote() << (splash.startsWith(QLatin1Char(':')) ? QStringLiteral("使用原logo") : QStringLiteral("使用本地logo"));
    record("splash");
    m_splash = std::make_unique<QSplashScreen>(QPixmap(splash));
    m_splash->show();
    QCoreApplication::processEvents();

    UserMccControlManager::ins()->init();
    ov::setCrashMember<UserMccControlManager, &UserMccControlManager::deinit>(ov::CrashStep::MccDeinit,
                                                                             UserMccControlManager::ins());
    UserCardControlManager::ins()->initCards();
    installWorkMotionPort();
    KCutter::ins()->init();
    ov::setCrashMember<KCutter, &KCutter::deInit>(ov::CrashStep::CutterDeInit, KCutter::ins());
    KGalvoCali::ins()->init();
    ov::setCrashMember<KGalvoCali, &KGalvoCali::requestStop>(ov::CrashStep::GalvoCaliRequestStop, KGalvoCali::ins());
    KDrawingDocument::ins()->init();
    ov::setCrashMember<KDrawingDocument, &KDrawingDocument::deInit>(ov::CrashStep::DocumentDeInit, KDrawingDocument::ins());
    registerConfigSections();
    record("KMarkDocument::init");
    KMarkDocument::ins()->init();
    KCurseManager::ins()->init();
    KCurseDataModel::ins()->init();
    KCurseView::ins()->init();
    KCurseThumView::ins()->init();

    record("translators");
    const ovapp::Catalogues cat = ovapp::cataloguesFor(SystemParameter::ins()->languageIndex());
    if (!cat.vision.isEmpty())
        m_visionTranslator.load(cat.vision);
    if (!cat.interface.isEmpty())
        m_interfaceTranslator.load(cat.interface);
    QCoreApplication::installTranslator(&m_visionTranslator);
    QCoreApplication::installTranslator(&m_interfaceTranslator);

    record("applicationName");
    QCoreApplication::setApplicationName(ovapp::applicationNameFor(SystemParameter::ins()->softwareName()));

    KMarkLocationModel::ins()->init();
    record("SQLiteList::open");
    SQLiteList::ins()->open();
    record("KLogRecord::open");
    KLogRecord::ins()->open();
    KActionDispatch::ins()->init();
    // Only now may a crash write the setup file: before, it would replace the stored one
    // with values never loaded.
    ov::setCrashStep(ov::CrashStep::ActionDispatchDeInit, KActionDispatch::ins(),
                     [](void* o) { static_cast<KActionDispatch*>(o)->deInit(); });
    KVisionView::ins()->startVision();
    KContourView::ins()->initDatabase();
    KGalvoCaliDataModel::ins()->connectAutoGalvoCali();
    KGalvoCaliListDataModel::ins()->connectAutoGalvoCali();
    KFly2DCutter::ins()->initFlyScanMgrs();

    // Every run starts with these display switches off, whatever the setup file held.
    record("displaySwitches");
    KUserSetting::ins()->setSortByLayer(false);
    KDrawingView::ins()->setArrowVisible(false);
    KDrawingView::ins()->setStartPointVisible(false);

    record("qmlEngine");
    m_engine = std::make_unique<QQmlApplicationEngine>();
    m_engine->addImportPath(ov::appDir() + QStringLiteral("/qml"));
    static const int singleton = qmlRegisterSingletonInstance("VTRMarking", 1, 0, "KDrawingView", KDrawingView::ins());
    Q_UNUSED(singleton);
    setContextProperties();
    ov::setCrashStep(ov::CrashStep::DrillStop, CuttingThreadContorls::ins(),
                     [](void* o) { static_cast<CuttingThreadContorls*>(o)->setStopFlag(true); });

    record("loadMainWindow");
    connect(
        m_engine.get(), &QQmlApplicationEngine::objectCreated, this,
        [this](QObject* obj, const QUrl& url) {
            if (!obj && url == m_mainUrl) {
                m_mainFailed = true;
                QCoreApplication::exit(-1);
            }
        },
        Qt::QueuedConnection);
    m_engine->load(m_mainUrl);
    if (m_engine->rootObjects().isEmpty())
        m_mainFailed = true;
    m_splash.reset();

    KJOGMotion::ins()->setWorkRange();
    KMarkAction::ins()->CoorDefinition();
    KJOGMotion::ins()->applyCoordinateSubdivideParaToBoardCard();
    KJOGMotion::ins()->applyOperaterSpeedToBoardCard();

    record("cutRangeColor");
    KDrawingView::ins()->setCutRangeColor(QColor(255, 255, 255, 255));

    record("IOListen::start");
    IOListen::ins()->start(QThread::InheritPriority);

    record("AdminLogin::loginInit");
    AdminLogin::ins()->loginInit();
    record("SystemParameter::getVersion2");
    SystemParameter::ins()->getVersion2();

    record("cameraView");
    m_cameraView = new KImageView();  // owned by nobody; lives to the end of the process
    QQmlEngine::setObjectOwnership(m_cameraView, QQmlEngine::CppOwnership);
    m_engine->rootContext()->setContextProperty(QStringLiteral("cameraView"), m_cameraView);
    connect(KVisionView::ins(), &KVisionView::notifyImageUpdated, this, &OvShell::placeCameraFrame);

    KVisionProxy::ins()->connectExternal();
}

void OvShell::setContextProperties()
{
    const std::pair<const char*, QObject*> objects[] = {
        {"logRecord", KLogRecord::ins()},
        {"drawingView", KDrawingView::ins()},
        {"actionDispatch", KActionDispatch::ins()},
        {"cutter", KCutter::ins()},
        {"userSetting", KUserSetting::ins()},
        {"deviceConfig", KDeviceConfig::ins()},
        {"processParameter", KProcessParameter::ins()},
        {"visionView", KVisionView::ins()},
        {"contourView", KContourView::ins()},
        {"editingView", KEditingView::ins()},
        {"markParameter", KMarkParameter::ins()},
        {"markAction", KMarkAction::ins()},
        {"galvoCali", KGalvoCali::ins()},
        {"markSetting", KMarkSetting::ins()},
        {"markDocument", KMarkDocument::ins()},
        {"jogMotion", KJOGMotion::ins()},
        {"workParamSettings", KWorkParamSettings::ins()},
        {"styleWindow", KStyleWindow::ins()},
        {"curseManager", KCurseManager::ins()},
        {"curseModel", KCurseDataModel::ins()},
        {"curseView", KCurseView::ins()},
        {"curseSmallView", KCurseThumView::ins()},
        {"fontOperation", KFontOperation::ins()},
        {"splitBlock", KMarkSplitBlock::ins()},
        {"cameraOperat", KCameraOperat::ins()},
        {"markLocatorModel", KMarkLocationModel::ins()},
        {"markLocator", KMarkLocatorAction::ins()},
        {"systemParameter", SystemParameter::ins()},
        {"autoGalvoCali", KAutoGalvoCali::ins()},
        {"galvoCaliModel", KGalvoCaliDataModel::ins()},
        {"listViewModel", KGalvoCaliListDataModel::ins()},
        {"scan", KMarkScan::ins()},
        {"sqliteList", SQLiteList::ins()},
        {"adminLogin", AdminLogin::ins()},
        {"ioListen", IOListen::ins()},
        {"ioSignal", IOSignal::ins()},
        {"fly2DCutPara", Fly2DCutPara::ins()},
        {"fly2DCutter", KFly2DCutter::ins()},
        {"plcTcpSocket", PLCTcpSocket::ins()},
        {"userMccManager", UserMccControlManager::ins()},
        {"userCardManager", UserCardControlManager::ins()},
        {"extendedParameter", ExtendedParameter::ins()},
        {"PLCSocket", PLCTcpSocket::ins()},
        {"PlcThread", PlcCuttingThread::ins()},
        {"PlcThread1", PlcCuttingThread1::ins()},
        {"PlcThread2", PlcCuttingThread2::ins()},
        {"PlcThread3", PlcCuttingThread3::ins()},
        {"PlcThread4", PlcCuttingThread4::ins()},
        {"PlcPoll", PlcPollingThread::ins()},
        {"codeRead", codeReader::ins()},
        {"autoRecongMakr", KAutoMarkPointRecong::ins()},
        {"seekTarget", SeekTarget::ins()},
        {"visionProxy", KVisionProxy::ins()},
        {"cutThreadCtrl", CuttingThreadContorls::ins()},
        {"MESSystem", MESSystemModel::ins()},
        {"galvoDrillParams", KGalvoDrillParameterExchange::ins()},
        {"galvoDrillMode", KGalvoDrillMode::ins()},
        {"fly2DPreview", Fly2DPreview::ins()},
        // Used by the QML of the command line, the jog and range dialogs.
        {"motionManager", KMotionManager::ins()},
    };
    QQmlContext* root = m_engine->rootContext();
    for (const auto& [name, object] : objects) {
        // The engine must never delete a service object.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        root->setContextProperty(QString::fromLatin1(name), object);
    }
}

void OvShell::placeCameraFrame(const QImage& frame)
{
    KVisionView* v = KVisionView::ins();
    KDrawingView* d = KDrawingView::ins();
    CameraFrameGeometry g;
    g.imgWidth = v->imgWidth();
    g.imgHeight = v->imgHeight();
    g.pixelsPerMM = v->pixelsPerMM();
    g.offsetX = v->offsetX();
    g.offsetY = v->offsetY();
    g.currentX = KMotionManager::ins()->currentX();
    g.currentY = KMotionManager::ins()->currentY();
    g.factor = d->factor();
    g.offset = d->offset();
    if (const auto rect = cameraFrameRect(g))
        m_cameraView->drawImage(*rect, frame);
}

int OvShell::exec()
{
    if (m_mainFailed)
        return -1;
    return QCoreApplication::exec();
}

int OvShell::shutDown(int exitCode)
{
    if (m_shutDown)
        return exitCode;
    m_shutDown = true;

    // Running work stops before its motors are killed, so it sends nothing after the kill.
    record("KCutter::requestStop");
    KCutter::ins()->requestStop();
    CuttingThreadContorls::ins()->setStopFlag(true);

    qDebug("--------");
    record("killMotors");
    const QList<MccHandle> channels = UserCardControlManager::ins()->channels();
    for (int i = 0; i < channels.size() && i < 2; ++i) {
        const MccHandle& c = channels.at(i);
        if (!c || !c->isOpen())
            continue;
        for (const char* kill : {"#1K", "#2K", "#3K", "#4K"})
            c->sendCardCommand(QString::fromLatin1(kill));
    }
    KCameraOperat::ins()->setPowerLight(1, 0);
    KCameraOperat::ins()->setPowerLight(2, 0);
    qDebug("exit run,,,");

    record("IOListen::stop");
    IOListen::ins()->requestStop();
    IOListen::ins()->quit();

    KJOGMotion::ins()->applyLimitParaToBoardCard();
    KJOGMotion::ins()->applyGoHomeParaToBoardCard();
    UserCardControlManager::ins()->shutdown();
    KVisionView::ins()->saveSetup();
    record("KMarkDocument::deInit");
    KMarkDocument::ins()->deInit();
    KGalvoCali::ins()->requestStop();
    KCutter::ins()->deInit();
    KActionDispatch::ins()->deInit();
    KDrawingDocument::ins()->deInit();

    record("defaultMessageHandler");
    KLogRecord::restoreDefaultHandler();

    record("KLogThread::stop");
    KLogThread::ins()->setStopFlag(true);
    KLogThread::ins()->quit();
    record("KLogRecord::close");
    KLogRecord::ins()->close();

    KVisionView::ins()->stopAndSaveSetup();
    KVisionProxy::ins()->disconnectExternal();
    KCurseManager::ins()->deInit();
    KCurseDataModel::ins()->deInit();
    qDebug("exit...11111");

    // Nothing may be torn down under a running thread.
    record("joinThreads");
    joinWorkerThreads();

    // Database connections and widgets go before the application object.
    record("releaseHolders");
    KLogRecord::ins()->release();
    SQLiteList::ins()->release();
    KWorkParamSettings::ins()->releaseInformation();
    KPromptService::ins()->setGuiEnded(true);

    record("destroyEngine");
    m_engine.reset();
    QCoreApplication::removeTranslator(&m_interfaceTranslator);
    QCoreApplication::removeTranslator(&m_visionTranslator);

    // Everything is saved and stopped; the service objects are destroyed after main
    // returns, so a crash from here on must not call into them.
    using ov::CrashStep;
    for (CrashStep s : {CrashStep::CutterDeInit, CrashStep::GalvoCaliRequestStop, CrashStep::DrillStop,
                        CrashStep::MccDeinit, CrashStep::ActionDispatchDeInit, CrashStep::DocumentDeInit})
        ov::setCrashStep(s, nullptr, nullptr);
    return exitCode;
}

void OvShell::joinWorkerThreads()
{
    QThread* const threads[] = {
        IOListen::ins(), KLogThread::ins(), KJOGMotion::ins(), KMotionManager::ins(), KAutoGalvoCali::ins(),
        Fly2DCutPara::ins(), KFly2DCutter::ins(), CuttingThreadContorls::ins(), KAutoMarkPointRecong::ins(),
        PlcCuttingThread::ins(), PlcCuttingThread1::ins(), PlcCuttingThread2::ins(), PlcCuttingThread3::ins(),
        PlcCuttingThread4::ins(), PlcPollingThread::ins(), codeReader::ins(), SeekTarget::ins(),
    };
    for (QThread* t : threads) {
        if (!t->isRunning())
            continue;
        t->quit();
        if (!t->wait(QDeadlineTimer(kThreadJoinMs)))
            qWarning().noquote() << QStringLiteral("线程未能按时结束：") << t->metaObject()->className();
    }
}
