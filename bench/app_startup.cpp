// Start-up and shutdown of the whole program against a minimal Qt Quick window set up the same
// way (QApplication, Fusion style, the basic render loop, software OpenGL), both as processes on
// the same display. Rows: the first start (a fresh application and cache directory) and the warm
// start (the same directories again) to the first frame of the login window, and the shutdown
// on SIGTERM. Before timing, one run of each side must show its window and end with status 0 on
// SIGTERM, and ours must have written its configuration during that shutdown. Then the step
// lines of the median warm and first runs of ours show where the time goes.
//
//   bench_app_startup [--runs N]     (runs itself under xvfb-run when there is no display)
//
// Sizes do not apply here: each row is one start or one stop, repeated.
#include "base/steptiming.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// ---- the minimal window (this program with --minimal) ----

int g_quitPipe[2] = {-1, -1};

extern "C" void onTerm(int)
{
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_quitPipe[0], &c, 1);
}

int runMinimal(int argc, char** argv)
{
    // As the program sets itself up before its application object exists.
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_quitPipe) != 0)
        return 2;
    struct sigaction sa {};
    sa.sa_handler = onTerm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);

    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QSocketNotifier quit(g_quitPipe[1], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    {
        QQmlApplicationEngine engine;
        engine.loadData(R"(
import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
Window {
    objectName: "minimalWindow"
    width: 480; height: 240; visible: true; color: "#EBEBEB"
    Button { anchors.centerIn: parent; text: "OK" }
}
)");
        if (engine.rootObjects().isEmpty())
            return 3;
        auto* w = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        bool seen = false;
        QObject::connect(w, &QQuickWindow::frameSwapped, &app, [&seen] {
            if (!std::exchange(seen, true))
                std::fprintf(stderr, "ov.startup %.3f frame minimalWindow 0.000\n", ov::monotonicMs());
        });
        QCoreApplication::exec();
    }
    return 0;
}

// ---- the runs ----

struct Step {
    double stamp; // ms after the process was started
    QString what;
    QString name;
    double ms;
};

struct Run {
    bool ok = false;
    QString error;
    double firstFrame = 0; // ms from the start of the process to the window's first frame
    double shutdown = 0;   // ms from SIGTERM to the end of the process
    std::vector<Step> steps;
};

struct Dirs {
    std::unique_ptr<QTemporaryDir> app = std::make_unique<QTemporaryDir>();
    std::unique_ptr<QTemporaryDir> tmp = std::make_unique<QTemporaryDir>();
};

QString binDir() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section('/', 0, -2); }

// An application directory as installed, the cards on a closed local port.
bool prepare(const Dirs& d)
{
    const QString app = d.app->path();
    QDir().mkpath(app + QStringLiteral("/data"));
    QFile::setPermissions(d.tmp->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    auto write = [&](const char* name, const char* text) {
        QFile f(app + QLatin1Char('/') + QLatin1String(name));
        return f.open(QIODevice::WriteOnly) && f.write(text) > 0;
    };
    return QFile::copy(binDir() + QStringLiteral("/libcardlink.so"), app + QStringLiteral("/libcardlink.so"))
        && write("data/CardConfig.json", R"({"cardCommPara": "127.0.0.1|127.0.0.1", "cardCommPort": [1, 1]})")
        && write("data/users.init", R"({"admin":"admin-pw","technician":"tech-pw","operator":"op-pw"})");
}

QProcessEnvironment envFor(const Dirs& d)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("OVMARK_APP_DIR"), d.app->path());
    e.insert(QStringLiteral("TMPDIR"), d.tmp->path());
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), d.tmp->path());
    e.insert(QStringLiteral("XDG_CACHE_HOME"), d.tmp->path() + QStringLiteral("/cache"));
    e.insert(QStringLiteral("CARDLINK_LOCK_FILE"), d.tmp->path() + QStringLiteral("/MCC_PIPE.lock"));
    e.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("ov.startup.debug=true"));
    e.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return e;
}

// How long the window may take to appear, and how long to wait after it before the stop, so
// that the opening animation is over.
constexpr int kAppearMs = 60000;
constexpr int kSettleMs = 1500;

Run runOnce(const Dirs& d, bool ours)
{
    Run r;
    QProcess p;
    p.setProcessEnvironment(envFor(d));
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString frameOf = ours ? QStringLiteral("adminDialog") : QStringLiteral("minimalWindow");
    static const QRegularExpression line(QStringLiteral(R"(ov\.startup (\d+\.\d+) (\S+) (\S+) (\d+\.\d+))"));
    QByteArray pending;
    auto read = [&](double t0) {
        pending += p.readAll();
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString text = QString::fromUtf8(pending.left(nl));
            pending.remove(0, nl + 1);
            const auto m = line.match(text);
            if (m.hasMatch())
                r.steps.push_back(
                    {m.captured(1).toDouble() - t0, m.captured(2), m.captured(3), m.captured(4).toDouble()});
        }
    };
    auto hasFrame = [&] {
        return std::any_of(r.steps.begin(), r.steps.end(),
                           [&](const Step& s) { return s.what == QLatin1String("frame") && s.name == frameOf; });
    };

    const double t0 = ov::monotonicMs();
    if (ours)
        p.start(binDir() + QStringLiteral("/OVMark"), QStringList());
    else
        p.start(binDir() + QStringLiteral("/bench_app_startup"), {QStringLiteral("--minimal")});
    if (!p.waitForStarted(10000)) {
        r.error = QStringLiteral("did not start");
        return r;
    }
    while (!hasFrame() && p.state() == QProcess::Running && ov::monotonicMs() - t0 < kAppearMs) {
        p.waitForReadyRead(100);
        read(t0);
    }
    if (!hasFrame()) {
        r.error = QStringLiteral("no first frame of ") + frameOf;
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    for (const Step& s : r.steps) {
        if (s.what == QLatin1String("frame") && s.name == frameOf)
            r.firstFrame = s.stamp;
    }
    const double settle = ov::monotonicMs();
    while (ov::monotonicMs() - settle < kSettleMs) {
        p.waitForReadyRead(50);
        read(t0);
    }

    const QString config = d.app->path() + QStringLiteral("/data/OVMarkConfig.json");
    const QDateTime before = QDateTime::currentDateTime();
    const double term = ov::monotonicMs();
    ::kill(pid_t(p.processId()), SIGTERM);
    r.steps.push_back({term - t0, QStringLiteral("bench"), QStringLiteral("SIGTERM"), 0});
    while (p.state() == QProcess::Running && ov::monotonicMs() - term < 30000) {
        p.waitForFinished(5);
        read(t0);
    }
    r.shutdown = ov::monotonicMs() - term;
    read(t0);
    r.steps.push_back({term - t0 + r.shutdown, QStringLiteral("bench"), QStringLiteral("ended"), 0});
    if (p.state() != QProcess::NotRunning) {
        r.error = QStringLiteral("still running 30 s after SIGTERM");
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.error = QStringLiteral("ended with status %1").arg(p.exitCode());
        return r;
    }
    if (ours) {
        // The shutdown saves the main configuration; it must be there, whole, and new.
        QFile f(config);
        const QFileInfo info(config);
        if (!f.open(QIODevice::ReadOnly) || QJsonDocument::fromJson(f.readAll()).isNull()
            || info.lastModified() < before.addMSecs(-5)) {
            r.error = QStringLiteral("configuration not saved by the shutdown");
            return r;
        }
    }
    r.ok = true;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Series {
    std::vector<double> first, warm, stop;
    std::vector<Run> firstRuns, warmRuns;
};

// `runs` first starts, each in fresh directories and followed by one warm start there.
bool measure(bool ours, int runs, Series& out)
{
    for (int i = 0; i < runs; ++i) {
        Dirs d;
        if (!prepare(d)) {
            std::fprintf(stderr, "cannot prepare an application directory\n");
            return false;
        }
        for (bool warm : {false, true}) {
            Run r = runOnce(d, ours);
            if (!r.ok) {
                std::fprintf(stderr, "%s, %s start: %s\n", ours ? "OVMark" : "minimal window", warm ? "warm" : "first",
                             qPrintable(r.error));
                return false;
            }
            (warm ? out.warm : out.first).push_back(r.firstFrame);
            out.stop.push_back(r.shutdown);
            (warm ? out.warmRuns : out.firstRuns).push_back(std::move(r));
        }
    }
    return true;
}

QString range(const std::vector<double>& v)
{
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    return QStringLiteral("%1 ms (%2-%3)").arg(median(v), 0, 'f', 0).arg(*lo, 0, 'f', 0).arg(*hi, 0, 'f', 0);
}

void printRow(const char* name, const std::vector<double>& ours, const std::vector<double>& peer, const char* target,
              double ratioAtLeast, double oursBelow)
{
    const double ratio = median(peer) / median(ours);
    const bool met = ratioAtLeast > 0 ? ratio >= ratioAtLeast : median(ours) < oursBelow;
    std::printf("%-24s %-24s %-24s %7.2fx  %-28s %s\n", name, qPrintable(range(ours)), qPrintable(range(peer)), ratio,
                target, met ? "met" : "NOT met");
}

const Run& medianRun(const std::vector<Run>& runs)
{
    std::vector<const Run*> byTime;
    for (const Run& r : runs)
        byTime.push_back(&r);
    std::sort(byTime.begin(), byTime.end(), [](const Run* a, const Run* b) { return a->firstFrame < b->firstFrame; });
    return *byTime[byTime.size() / 2];
}

void printSteps(const char* which, const Run& r)
{
    std::printf("\nwhere the time goes (median %s start of ours and its shutdown; ms after the process was started):\n",
                which);
    std::printf("%10s %10s  %-7s %s\n", "at", "took", "kind", "step");
    double small = 0;
    int smallCount = 0;
    for (const Step& s : r.steps) {
        const bool mark = s.what == QLatin1String("main") || s.what == QLatin1String("frame")
            || s.what == QLatin1String("bench") || s.what == QLatin1String("shell");
        if (!mark && s.ms < 1.0) {
            small += s.ms;
            ++smallCount;
            continue;
        }
        std::printf("%10.1f %10.1f  %-7s %s\n", s.stamp, s.ms, qPrintable(s.what), qPrintable(s.name));
    }
    std::printf("(%d further steps under 1 ms each, %.1f ms together)\n", smallCount, small);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--minimal") == 0)
        return runMinimal(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("OV_BENCH_UNDER_XVFB")) {
        setenv("OV_BENCH_UNDER_XVFB", "1", 1);
        std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                const_cast<char*>("-screen 0 1920x1080x24"), argv[0]};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
        std::perror("xvfb-run");
        return 1;
    }
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);

    // The check: one first and one warm start of each side, untimed.
    Series check;
    if (!measure(true, 1, check) || !measure(false, 1, check))
        return 1;
    std::printf("check: both sides showed their window and ended with status 0 on SIGTERM; ours saved its "
                "configuration\n\n");

    Series ours, peer;
    if (!measure(true, runs, ours) || !measure(false, runs, peer))
        return 1;
    std::printf("%-24s %-24s %-24s %8s  %-28s\n", "row (median, min-max)", "ours", "minimal window", "ratio",
                "target (ratio = minimal/ours)");
    printRow("first start to login", ours.first, peer.first, "ratio >= 0.33 (within 3x)", 1.0 / 3, 0);
    printRow("warm start to login", ours.warm, peer.warm, "ratio >= 0.50 (within 2x)", 0.5, 0);
    printRow("shutdown on SIGTERM", ours.stop, peer.stop, "ours under 200 ms", 0, 200);

    printSteps("warm", medianRun(ours.warmRuns));
    printSteps("first", medianRun(ours.firstRuns));
    return 0;
}
