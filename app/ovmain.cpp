#include "app/ovmain.h"

#include "app/appidentity.h"
#include "app/crashhandler.h"
#include "app/exitshutdown.h"
#include "app/ovshell.h"
#include "app/quitonsignal.h"
#include "app/singleinstance.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/steptiming.h"

#include <QApplication>
#include <QClipboard>
#include <QThreadPool>

#include <cstdio>
#include <unistd.h>

namespace {

const char* const kDuplicateText = "您已开启VTRMarking，请勿重复开启 ";
const char* const kDuplicateCaption = "ERROE";

bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void showDuplicateStart(int argc, char** argv)
{
    if (!displayAvailable()) {
        std::fprintf(stderr, "%s: %s\n", kDuplicateCaption, kDuplicateText);
        return;
    }
    QApplication app(argc, argv);
    KPromptService::ins()->box(KPrompt::Information, QString::fromUtf8(kDuplicateCaption),
                               QString::fromUtf8(kDuplicateText), QMessageBox::Ok);
}

// Ends the process after a shutdown that left the interface's object tree standing. What the
// skipped destructors and exit handlers would still do outside the process is done here: the
// work queued on the global thread pool ends (the application object's destructor waits for
// it) and the stdio buffers (the flying-scan library's log among them) are written out. The
// rest acts only inside the process: the service objects' destructors join threads that the
// shutdown has joined already and close files written through line by line, and the interface's
// destruction handlers only take the C++ views out of the tree.
[[noreturn]] void endProcess(int code)
{
    QThreadPool::globalInstance()->waitForDone();
    ov::logStepTime("main", QStringLiteral("return"), 0);
    std::fflush(nullptr);
    ::_exit(code);
}

} // namespace

int ovMain(int argc, char** argv)
{
    ov::readLocalZoneOnce();
    ov::logStepTime("main", QStringLiteral("enter"), 0);
    ov::installCrashHandler();

    // Held until the process ends; the kernel releases it when the process dies.
    static SingleInstanceLock lock(QString::fromLatin1(ov::app::kMutexName));
    if (lock.state() == SingleInstanceLock::AlreadyRunning) {
        showDuplicateStart(argc, argv);
        return -1;
    }

    QuitOnSignal::installHandlers();
    // The scene is drawn on the GUI thread: with a render thread, a lost display could end the
    // process from that thread while the GUI thread waits for it, and the orderly shutdown would
    // never run (see app/exitshutdown.h).
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);

    int code = 0;
    {
        QApplication app(argc, argv);
        QCoreApplication::setOrganizationName(QString::fromLatin1(ov::app::kOrganisation));
        QCoreApplication::setOrganizationDomain(QString::fromLatin1(ov::app::kOrganisationDomain));
        QCoreApplication::setApplicationName(QString::fromLatin1(ov::app::kFirstAppName));
        QCoreApplication::setApplicationVersion(QString::fromLatin1(ov::app::kAppVersion));
        QApplication::setQuitOnLastWindowClosed(true);
        QApplication::setStyle(QStringLiteral("Fusion"));

        QuitOnSignal quitOnSignal;
        OvShell shell;
        // A lost display ends the program through exit(): it still stops like a quit, also
        // when it goes while the main window loads.
        shell.startUp([&shell] {
            ov::armExitShutdown([&shell] {
                KPromptService::ins()->setGuiEnded(true);
                shell.shutDown(1, OvShell::Teardown::None);
            });
        });
        ov::logStepTime("main", QStringLiteral("exec"), 0);
        code = (quitOnSignal.requested() && !shell.mainWindowFailed()) ? 0 : shell.exec();
        ov::logStepTime("main", QStringLiteral("execReturned"), 0);
        ov::disarmExitShutdown();
        // A clipboard the program still owns goes to the clipboard manager when the application
        // object is destroyed: only then does the process take the long way out.
        const bool endNow = !QGuiApplication::clipboard()->ownsClipboard();
        code = shell.shutDown(code, endNow ? OvShell::Teardown::KeepTree : OvShell::Teardown::Full);
        if (endNow)
            endProcess(code);
    }
    ov::logStepTime("main", QStringLiteral("return"), 0);
    return code;
}
