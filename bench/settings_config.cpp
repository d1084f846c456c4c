// Configuration load and save against plain JSON parsing and writing of the same text, and
// the cost of QML bindings on nested list elements refreshing after a load.
#include "base/ovpaths.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkdocument.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A data directory holding a full configuration written by the hub itself.
struct ConfigDir {
    ConfigDir()
    {
        qputenv("OVMARK_APP_DIR", QFile::encodeName(dir.path()));
        QDir().mkpath(ov::dataDir());
        auto* p = ExtendedParameter::ins();
        auto speed = p->speed();
        for (int l = 0; l < 64; ++l)
            for (int h = 0; h < 4; ++h)
                for (int s = 0; s < 5; ++s)
                    speed[l][h][s] = 100.0 + l + h * 0.25 + s * 0.125;
        p->setSpeed(speed);
        KMarkDocument::ins()->savePara();
        QFile f(ov::dataFile(QStringLiteral("OVMarkConfig.json")));
        f.open(QIODevice::ReadOnly);
        text = f.readAll();
    }
    QTemporaryDir dir;
    QByteArray text;
};

ConfigDir& config()
{
    static ConfigDir c;
    return c;
}

void BM_LoadAndSave(benchmark::State& state)
{
    config();
    for (auto _ : state) {
        KMarkDocument::ins()->loadPara();
        KMarkDocument::ins()->savePara();
    }
    state.counters["bytes"] = double(config().text.size());
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMillisecond);

void BM_PlainJsonParseAndWrite(benchmark::State& state)
{
    const QByteArray text = config().text;
    const QString path = ov::dataFile(QStringLiteral("plain.json"));
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        QSaveFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(doc.toJson(QJsonDocument::Indented));
        benchmark::DoNotOptimize(f.commit());
    }
}
BENCHMARK(BM_PlainJsonParseAndWrite)->Unit(benchmark::kMillisecond);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
