#pragma once
// The program frame on the GUI thread: start-up after the application object exists, the
// event loop, and the shutdown sequence that brings the machine to a safe state.

#include <QObject>
#include <QTranslator>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QQmlApplicationEngine;
class QSplashScreen;
class KImageView;

class OvShell : public QObject {
    Q_OBJECT
public:
    explicit OvShell(const QUrl& mainUrl = QUrl(QStringLiteral("qrc:/main.qml")), QObject* parent = nullptr);
    ~OvShell() override;

    // `servicesReady` runs once every service object exists, before the main window loads
    // (the program arms its lost-display shutdown there).
    void startUp(const std::function<void()>& servicesReady = {});
    // Runs the event loop; -1 at once when the main window could not be created.
    int exec();
    // Runs the shutdown sequence and returns exitCode.
    int shutDown(int exitCode);
    // None: everything stopped, saved and joined, nothing torn down, for a process that
    // ends at once from wherever it was (a lost display ends it from inside Qt's calls).
    // KeepTree: also the databases and widgets released, only the interface's object tree
    // (the engine with every window and dialog) left for the end of the process, which then
    // follows at once: freeing that tree takes longer than the rest of the shutdown and has no
    // effect outside the process.
    enum class Teardown { Full, KeepTree, None };
    int shutDown(int exitCode, Teardown teardown);

    QQmlApplicationEngine* engine() const { return m_engine.get(); }
    KImageView* cameraView() const { return m_cameraView.get(); }
    bool mainWindowFailed() const { return m_mainFailed; }

private:
    void setContextProperties();
    // Exit while a job runs: the operator is asked; on yes the job stops through its own stop
    // and has wound down (bounded) before the program goes on to end. False: stay.
    bool endJobBeforeQuit();
    void placeCameraFrame(const QImage& frame);

    QUrl m_mainUrl;
    std::unique_ptr<QSplashScreen> m_splash;
    std::unique_ptr<KImageView> m_cameraView; // declared before the engine, which goes first
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QTranslator m_visionTranslator;
    QTranslator m_interfaceTranslator;
    std::vector<std::unique_ptr<QTranslator>> m_qtTranslators;
    bool m_mainFailed = false;
    bool m_shutDown = false;
    bool m_quitAsked = false; // a quit question or a job's wind-down is under way
};
