#include "app/ovshell.h"

#include "app/appidentity.h"
#include "app/appservices.h"
#include "app/cameraframe.h"
#include "app/crashhandler.h"
#include "app/kstylewindow.h"
#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovpaths.h"
#include "base/servicetable.h"
#include "base/steptiming.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingview.h"
#include "document/kimageview.h"
#include "drilling/cuttingthreadcontorls.h"
#include "marking/kcutter.h"
#include "marking/kmarkaction.h"
#include "motion/kmotionmanager.h"
#include "settings/systemparameter.h"
#include "vision/kvisionview.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSet>
#include <QSplashScreen>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

// The services' own steps come from the service table, phase by phase; what stays here is the
// shell's own work between the phases.

namespace {

void record(const char* step) { KCallRecorder::ins()->record(QString::fromLatin1(step)); }

// With step timing on: a line for the first frame of every Qt Quick window that is shown
// (the bench waits for the login window's).
class FirstFrames : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* w = qobject_cast<QQuickWindow*>(watched); w && !m_seen.contains(w)) {
                m_seen.insert(w);
                auto done = std::make_shared<bool>(false);
                connect(w, &QQuickWindow::frameSwapped, this, [w, done] {
                    if (!std::exchange(*done, true))
                        ov::logStepTime("frame", w->objectName(), 0);
                });
            }
        }
        return false;
    }

private:
    QSet<QObject*> m_seen;
};

// How long shutdown waits for one worker thread; each leaves its loop within one cycle.
constexpr int kThreadJoinMs = 3000;
// Exit during a job: how long its wind-down may take before the program ends anyway, and how
// often it is looked at.
constexpr qint64 kJobWindDownMs = 60000;
constexpr int kJobPollMs = 50;

} // namespace

OvShell::OvShell(const QUrl& mainUrl, QObject* parent) : QObject(parent), m_mainUrl(mainUrl) { ov::registerServices(); }

OvShell::~OvShell()
{
    if (!m_shutDown)
        shutDown(0);
}

void OvShell::startUp(const std::function<void()>& servicesReady)
{
    ov::ServiceTable& services = ov::ServiceTable::ins();
    using ov::StartPhase;
    if (lcStartup().isDebugEnabled())
        qApp->installEventFilter(new FirstFrames(this));
    const ov::StepTimer whole("shell", QStringLiteral("startUp"));

    // Relative file names of the whole system resolve inside the data directory.
    QDir().mkpath(ov::dataDir());
    QDir::setCurrent(ov::dataDir());
    QDir().mkpath(QStringLiteral("galvo"));

    record("appVer");
    KActionDispatch::ins()->setAppVer(ov::app::displayVersion());
    services.runStart(StartPhase::Prepare);

    const QString splash = ov::app::splashPicture(ov::appDir());
    qInfo().noquote() << (splash.startsWith(QLatin1Char(':')) ? QStringLiteral("使用原logo")
                                                              : QStringLiteral("使用本地logo"));
    record("splash");
    {
        const ov::StepTimer timer("shell", QStringLiteral("splash"));
        m_splash = std::make_unique<QSplashScreen>(QPixmap(splash));
        m_splash->show();
        QCoreApplication::processEvents();
    }

    services.runStart(StartPhase::Services);

    record("translators");
    std::optional<ov::StepTimer> timer;
    timer.emplace("shell", QStringLiteral("translators"));
    const ov::app::Catalogues cat = ov::app::cataloguesFor(SystemParameter::ins()->languageIndex());
    if (!cat.vision.isEmpty())
        m_visionTranslator.load(cat.vision);
    if (!cat.interface.isEmpty())
        m_interfaceTranslator.load(cat.interface);
    QCoreApplication::installTranslator(&m_visionTranslator);
    QCoreApplication::installTranslator(&m_interfaceTranslator);
    for (const QString& file : ov::app::qtCatalogueFiles(cat.qtLocale)) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(file) && QCoreApplication::installTranslator(t.get()))
            m_qtTranslators.push_back(std::move(t));
    }
    ov::setCrashNoticeTexts(QCoreApplication::translate("CrashHandler", "错误提示"),
                            QCoreApplication::translate("CrashHandler", "当前程序遇到异常.\n  异常文件:%1"));

    record("applicationName");
    QCoreApplication::setApplicationName(ov::app::applicationNameFor(SystemParameter::ins()->softwareName()));

    timer.reset();
    services.runStart(StartPhase::Localised);

    KStyleWindow::chooseIconTheme();
    record("qmlEngine");
    timer.emplace("shell", QStringLiteral("qmlEngine"));
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The interface uses no file selectors ("+name" folders): without the engine's selector every
    // picture and file the windows load is not first looked up in such folders (a tenth of the
    // main window's load).
    m_engine->setUrlInterceptor(nullptr);
    m_engine->addImportPath(ov::appDir() + QStringLiteral("/qml"));
    // Dates the windows show follow the interface's language, not the system's locale.
    m_engine->setUiLanguage(cat.uiLanguage);
    // Qt.quit() of the interface (the exit entry) first asks to save a changed drawing.
    QObject::disconnect(m_engine.get(), &QQmlEngine::quit, nullptr, nullptr);
    connect(m_engine.get(), &QQmlEngine::quit, this, [this] {
        if (m_quitAsked)
            return;
        m_quitAsked = true;
        const bool quit = endJobBeforeQuit() && KMarkAction::ins()->askSaveChanges();
        m_quitAsked = false;
        if (quit)
            QCoreApplication::quit();
    });
    static const int singleton = qmlRegisterSingletonInstance("VTRMarking", 1, 0, "KDrawingView", KDrawingView::ins());
    Q_UNUSED(singleton);
    setContextProperties();
    // Every service object exists now.
    services.armCrashSteps();
    if (servicesReady)
        servicesReady();

    timer.reset();

    record("loadMainWindow");
    timer.emplace("shell", QStringLiteral("loadMainWindow"));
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
    timer.reset();

    services.runStart(StartPhase::WindowLoaded);

    record("cameraView");
    // No parent item; the shell owns it and destroys it after the engine at shutdown.
    m_cameraView = std::make_unique<KImageView>();
    QQmlEngine::setObjectOwnership(m_cameraView.get(), QQmlEngine::CppOwnership);
    m_engine->rootContext()->setContextProperty(QStringLiteral("cameraView"), m_cameraView.get());
    connect(KVisionView::ins(), &KVisionView::notifyImageUpdated, this, &OvShell::placeCameraFrame);

    services.runStart(StartPhase::Ready);
}

bool OvShell::endJobBeforeQuit()
{
    CuttingThreadContorls* job = CuttingThreadContorls::ins();
    KCutter* cutter = KCutter::ins();
    const auto running = [job, cutter] {
        return job->isRunning() || job->QThread::isRunning() || cutter->isRunning()
            || cutter->markProcess().isRunning();
    };
    if (!running())
        return true;
    const int answer = KPromptService::ins()->question(QString(), tr("加工正在进行, 是否停止加工并退出?"),
                                                       QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    qInfo("退出: 停止加工");
    // The stops the Marking window's Stop gives, for whichever job runs.
    if (job->isRunning() || job->QThread::isRunning())
        job->setStopFlag(true);
    if (cutter->isRunning() || cutter->markProcess().isRunning())
        cutter->stop();
    // The job's own wind-down (programs closed, galvos homed, lasers off) comes before the
    // shutdown; the window goes on drawing meanwhile.
    const ov::Deadline d(kJobWindDownMs);
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!running() || d.expired())
            loop.quit();
    });
    poll.start(kJobPollMs);
    loop.exec();
    if (running())
        qWarning("退出: 加工未在限时内结束");
    return true;
}

void OvShell::setContextProperties()
{
    QQmlContext* root = m_engine->rootContext();
    for (const auto& [name, object] : ov::ServiceTable::ins().contextProperties()) {
        // The engine must never delete a service object.
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        root->setContextProperty(name, object);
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
    if (const auto rect = cameraFrameRect(g); rect && m_cameraView) {
        // The view stands for the canvas: a frame is kept when it falls on the drawing.
        m_cameraView->setSize(d->size());
        m_cameraView->drawImage(*rect, frame);
    }
}

int OvShell::exec()
{
    if (m_mainFailed)
        return -1;
    return QCoreApplication::exec();
}

int OvShell::shutDown(int exitCode) { return shutDown(exitCode, Teardown::Full); }

int OvShell::shutDown(int exitCode, Teardown teardown)
{
    if (m_shutDown)
        return exitCode;
    m_shutDown = true;
    ov::ServiceTable& services = ov::ServiceTable::ins();
    using ov::StopPhase;
    const ov::StepTimer whole("shell", QStringLiteral("shutDown"));

    services.runStop(StopPhase::Halt);
    qDebug("--------");
    services.runStop(StopPhase::SafeState);
    qDebug("exit run,,,");
    services.runStop(StopPhase::Save);
    qDebug("exit...11111");

    // Nothing may be torn down under a running thread.
    record("joinThreads");
    {
        const ov::StepTimer timer("shell", QStringLiteral("joinThreads"));
        services.joinThreads(kThreadJoinMs, teardown == Teardown::Full);
    }
    if (teardown == Teardown::None) {
        // The process ends right after: nothing is torn down under the call that ends it.
        services.disarmCrashSteps();
        return exitCode;
    }

    // Database connections and widgets go before the application object.
    record("releaseHolders");
    services.runStop(StopPhase::Release);
    if (teardown == Teardown::KeepTree) {
        services.disarmCrashSteps();
        return exitCode;
    }

    record("destroyEngine");
    {
        const ov::StepTimer timer("shell", QStringLiteral("destroyEngine"));
        m_engine.reset();
    }
    disconnect(KVisionView::ins(), &KVisionView::notifyImageUpdated, this, &OvShell::placeCameraFrame);
    m_cameraView.reset();
    QCoreApplication::removeTranslator(&m_interfaceTranslator);
    QCoreApplication::removeTranslator(&m_visionTranslator);
    m_qtTranslators.clear();

    // Everything is saved and stopped; the service objects are destroyed after main
    // returns, so a crash from here on must not call into them.
    services.disarmCrashSteps();
    return exitCode;
}
