// Configuration load and save against plain JSON parsing and writing of the same text (side by
// side, table at the end), and the cost of QML bindings on nested list elements refreshing
// after a load.
#include "base/ovpaths.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"
#include "sidebyside.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

void useDir(const QString& dir) { qputenv("OVMARK_APP_DIR", QFile::encodeName(dir)); }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// A data directory holding a full configuration written by the hub itself, its main file
// carrying `entries` parameter sets in "markParameterLibrary" (as files of older versions do).
struct ConfigDir {
    explicit ConfigDir(long entries)
    {
        useDir(dir.path());
        QDir().mkpath(ov::dataDir());
        auto* p = ExtendedParameter::ins();
        auto speed = p->speed();
        for (int l = 0; l < 64; ++l)
            for (int h = 0; h < 4; ++h)
                for (int s = 0; s < 5; ++s)
                    speed[l][h][s] = 100.0 + l + h * 0.25 + s * 0.125;
        p->setSpeed(speed);
        KMarkDocument::ins()->savePara();
        main = ov::dataFile(QStringLiteral("OVMarkConfig.json"));
        QJsonObject top = QJsonDocument::fromJson(fileBytes(main)).object();
        QJsonObject library;
        for (long i = 0; i < entries; ++i)
            library.insert(QStringLiteral("set%1").arg(i), KMarkParameter::ins()->toJson());
        top.insert(QStringLiteral("markParameterLibrary"), library);
        text = QJsonDocument(top).toJson(QJsonDocument::Indented);
        writePlain(main, text);
        // The same file with one value changed: an edit made outside the program.
        edited = text;
        const int at = edited.indexOf("100.125");
        if (at >= 0)
            edited.replace(at, 7, "100.375");
        peerPath = ov::dataFile(QStringLiteral("plain.json"));
    }
    QTemporaryDir dir;
    QString main, peerPath;
    QByteArray text, edited;
};

// The plain route: parse the text and write it back whole through QSaveFile.
bool plainParseAndWrite(const QByteArray& text, const QString& path)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(doc.toJson(QJsonDocument::Indented));
    return f.commit();
}

std::string compareFiles(const ConfigDir& c, std::string& summary)
{
    useDir(c.dir.path());
    KMarkDocument::ins()->loadPara();
    KMarkDocument::ins()->savePara();
    const QByteArray ours = fileBytes(c.main);
    if (!plainParseAndWrite(ours, c.peerPath))
        return "the plain route could not write";
    summary = "same " + std::to_string(ours.size()) + " bytes";
    return fileBytes(c.peerPath) == ours ? std::string() : "the saved text differs from the plain route's";
}

// Load and save of the unchanged configuration, and after an outside edit of the main file
// before every load (each load then parses, as at start-up). The sizes are the parameter
// sets the main file carries.
void addConfigCases()
{
    sidebyside::add({"config load+save", "QJsonDocument parse+QSaveFile", {1, 10, 100}, [](long n) {
                         auto c = std::make_shared<ConfigDir>(n);
                         sidebyside::Sized s;
                         s.ours = [c] {
                             useDir(c->dir.path());
                             KMarkDocument::ins()->loadPara();
                             KMarkDocument::ins()->savePara();
                         };
                         s.theirs = [c] { benchmark::DoNotOptimize(plainParseAndWrite(c->text, c->peerPath)); };
                         s.check = [c](std::string& summary) { return compareFiles(*c, summary); };
                         return s;
                     }});
    sidebyside::add({"config edited, load+save", "QJsonDocument parse+QSaveFile", {1, 10, 100}, [](long n) {
                         auto c = std::make_shared<ConfigDir>(n);
                         auto flip = std::make_shared<bool>(false);
                         sidebyside::Sized s;
                         s.ours = [c, flip] {
                             useDir(c->dir.path());
                             writePlain(c->main, (*flip = !*flip) ? c->edited : c->text);
                             KMarkDocument::ins()->loadPara();
                             KMarkDocument::ins()->savePara();
                         };
                         s.theirs = [c, flip] {
                             const QByteArray& text = (*flip = !*flip) ? c->edited : c->text;
                             writePlain(c->peerPath, text);
                             benchmark::DoNotOptimize(plainParseAndWrite(text, c->peerPath));
                         };
                         s.check = [c](std::string& summary) { return compareFiles(*c, summary); };
                         return s;
                     }});
}

// The configuration the QML benchmarks reload.
ConfigDir& config()
{
    static ConfigDir c(0);
    useDir(c.dir.path());
    return c;
}

// 35 bindings on elements of the three-level speed list, as a parameter dialog has them;
// null (and the benchmark skipped) where the object does not build.
std::unique_ptr<QObject> speedBindings(QQmlEngine& engine, benchmark::State& state)
{
    engine.rootContext()->setContextProperty(QStringLiteral("extendedParameter"), ExtendedParameter::ins());
    QByteArray qml = "import QtQuick 2.15\nQtObject {\n";
    for (int i = 0; i < 35; ++i)
        qml += QByteArray("    property real v") + QByteArray::number(i) + ": extendedParameter.speed["
            + QByteArray::number(i % 64) + "][" + QByteArray::number(i % 4) + "][" + QByteArray::number(i % 5) + "]\n";
    qml += "}\n";
    QQmlComponent c(&engine);
    c.setData(qml, QUrl());
    std::unique_ptr<QObject> o(c.create());
    if (!o)
        state.SkipWithError(c.errorString().toUtf8().constData());
    return o;
}

// Reloading the parameters, then the refresh.
void BM_QmlSpeedBindingsRefresh(benchmark::State& state)
{
    config();
    QQmlEngine engine;
    const std::unique_ptr<QObject> o = speedBindings(engine, state);
    if (!o)
        return;
    for (auto _ : state) {
        KMarkDocument::ins()->loadPara();
        emit ExtendedParameter::ins()->speedChanged(); // what a dialog refresh does
        benchmark::DoNotOptimize(o->property("v34").toDouble());
    }
}
BENCHMARK(BM_QmlSpeedBindingsRefresh)->Unit(benchmark::kMillisecond);

// The refresh alone.
void BM_QmlSpeedBindingsOnly(benchmark::State& state)
{
    config();
    QQmlEngine engine;
    const std::unique_ptr<QObject> o = speedBindings(engine, state);
    if (!o)
        return;
    for (auto _ : state) {
        emit ExtendedParameter::ins()->speedChanged();
        benchmark::DoNotOptimize(o->property("v34").toDouble());
    }
}
BENCHMARK(BM_QmlSpeedBindingsOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(&quiet);
    QGuiApplication app(argc, argv);
    addConfigCases();
    return sidebyside::run(argc, argv);
}
