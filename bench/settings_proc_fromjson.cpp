// Reading a whole "processParameter" section, as opening a drawing does: 66 lists of 64,
// one change signal per element. Once with nobody listening, once with a QML item that
// binds a few elements of ten lists.
#include "settings/kprocessparameter.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Takes the current values of pp as JSON and replaces only the first lineSpeed element: 100 for an
// even round, 101 for an odd one.
QJsonObject changedSection(KProcessParameter& pp, int round)
{
    QJsonObject s = pp.toJson();
    QJsonArray speeds = s.value(QLatin1String("lineSpeed")).toArray();
    speeds[0] = 100 + round % 2;
    // toArray() returned a separate value, so the edited list has to be put back into the section.
    s.insert(QLatin1String("lineSpeed"), speeds);
    return s;
}

void BM_FromJsonNoReceivers(benchmark::State& state)
{
    KProcessParameter pp;
    const QJsonObject sections[2] = {changedSection(pp, 0), changedSection(pp, 1)};
    int round = 0;
    // The index runs 1, 0, 1, 0, so lineSpeed[0] goes 101, 100, 101 and no load repeats the one
    // before it.
    for (auto _ : state)
        pp.fromJson(sections[++round % 2]);
}
BENCHMARK(BM_FromJsonNoReceivers)->Unit(benchmark::kMillisecond);

void BM_FromJsonBoundQml(benchmark::State& state)
{
    // Declared before the engine so that it is destroyed last: the context property does not own
    // it, and the bindings read it.
    KProcessParameter pp;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("processParameter"), &pp);
    QQmlComponent c(&engine);
    QByteArray qml = "import QtQuick 2.15\nItem {\n";
    const char* lists[] = {"lineSpeed",   "laserPower", "laserFreq", "laserDuty",  "nozzleHeight",
                           "focusHeight", "usePSO",     "airType",   "punchLevel", "placeNozzle"};
    int n = 0;
    // n runs on across the lists, giving p0 to p29; the second list yields "property var p4:
    // processParameter.laserPower[5]".
    for (const char* l : lists)
        for (int layer : {0, 5, 63})
            qml += "    property var p" + QByteArray::number(n++) + ": processParameter." + l + "["
                + QByteArray::number(layer) + "]\n";
    qml += "}\n";
    c.setData(qml, QUrl());
    // Held until the function returns, since the bindings live only as long as the item.
    std::unique_ptr<QObject> item(c.create());
    if (!item) {
        state.SkipWithError(c.errorString().toUtf8().constData());
        return;
    }
    const QJsonObject sections[2] = {changedSection(pp, 0), changedSection(pp, 1)};
    int round = 0;
    for (auto _ : state)
        pp.fromJson(sections[++round % 2]);
}
BENCHMARK(BM_FromJsonBoundQml)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QGuiApplication, whose constructor picks the platform; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
