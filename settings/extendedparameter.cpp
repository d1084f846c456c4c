#include "settings/extendedparameter.h"

#include "settings/kworkparamsettings.h"

#include <QDebug>

ExtendedParameter* ExtendedParameter::ins()
{
    static ExtendedParameter instance;
    return &instance;
}

ExtendedParameter::ExtendedParameter() = default;

void ExtendedParameter::init()
{
    // Lists are rebuilt silently; scalars go through their setters. The production-line
    // switches, the laser-command limit, the step mode and the reject position are kept.
    m_processIndex.edit([](auto& v) { v = ov::filledList(64, 0); });
    m_speed.edit([](auto& v) { v = ov::filledList(64, ov::filledList(4, ov::filledList(5, 800.0))); });
    m_freq.edit([](auto& v) { v = ov::filledList(64, ov::filledList(4, ov::filledList(5, 20.0))); });
    m_power.edit([](auto& v) { v = ov::filledList(64, ov::filledList(4, ov::filledList(5, 20.0))); });
    m_outline.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, true)); });
    m_fill.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, false)); });
    m_priorityfill.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, true)); });
    m_marks.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, 1)); });
    m_markTime.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, 0.1)); });
    m_pulseWidth.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, ov::filledList(5, 20.0))); });
    m_useZAxisMark.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, true)); });
    m_returnPointStrat.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, false)); });
    m_stratHeight.edit([](auto& v) { v = ov::filledList(64, ov::filledList(4, ov::filledList(5, 5.0))); });
    m_endHeight.edit([](auto& v) { v = ov::filledList(64, ov::filledList(4, ov::filledList(5, 7.0))); });
    m_zAxisSpeed.edit([](auto& v) { v = ov::filledList(64, ov::filledList(4, ov::filledList(5, 0.5))); });
    m_stratCircles.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, 0)); });
    m_endCircles.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, 0)); });
    m_feed.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, false)); });
    m_feedDistance.edit([](auto& v) { v = ov::filledList(64, ov::filledList(5, 1.0)); });
    m_testNum.edit([](auto& v) { v = ov::filledList(64, ov::filledList(4, QList<double>({1.0, 2.0, 3.0, 4.0, 5.0}))); });
    m_fWork1_OffsetX_Eight.edit([](auto& v) { v = ov::filledList(4, ov::filledList(9, 0.0)); });
    m_fWork1_OffsetY_Eight.edit([](auto& v) { v = ov::filledList(4, ov::filledList(9, 0.0)); });
    m_fWork1_OffsetX_Throry.edit([](auto& v) { v = ov::filledList(9, 0.0); });
    m_fWork1_OffsetY_Throry.edit([](auto& v) { v = ov::filledList(9, 0.0); });
    m_fWork1_OffsetX_Cut.edit([](auto& v) { v = ov::filledList(4, ov::filledList(9, 0.0)); });
    m_fWork1_OffsetY_Cut.edit([](auto& v) { v = ov::filledList(4, ov::filledList(9, 0.0)); });
    m_fWork2_OffsetX_Eight.edit([](auto& v) { v = ov::filledList(4, ov::filledList(9, 0.0)); });
    m_fWork2_OffsetY_Eight.edit([](auto& v) { v = ov::filledList(4, ov::filledList(9, 0.0)); });
    m_tolerance.edit([](auto& v) { v = ov::filledList(20, 0.0); });
    m_exposure.edit([](auto& v) { v = ov::filledList(20, 0.0); });
    m_gamma.edit([](auto& v) { v = ov::filledList(20, 0.0); });
    m_rangW.edit([](auto& v) { v = ov::filledList(20, 0.0); });
    m_rangH.edit([](auto& v) { v = ov::filledList(20, 0.0); });
    m_powerlight.edit([](auto& v) { v = ov::filledList(20, 0.0); });
    m_minLen.edit([](auto& v) { v = ov::filledList(20, 2.0); });
    m_maxLineSpacing.edit([](auto& v) { v = ov::filledList(20, 20.0); });
    m_platZeroX.edit([](auto& v) { v = ov::filledList(2, 0.0); });
    m_platZeroY.edit([](auto& v) { v = ov::filledList(2, 0.0); });
    for (DeviationTable t : {DeviationX1, DeviationY1, DeviationX2, DeviationY2})
        deviationField(t)->edit([](auto& v) { v = ov::filledList(4, ov::filledList(8, 0.0)); });

    setX1StartPoint(0);
    setX2StartPoint(0);
    setY1StartPoint(0);
    setX3StartPoint(0);
    setX4StartPoint(0);
    setY2StartPoint(0);
    setZ1OriginalPoint(0);
    setZ2OriginalPoint(0);
    setZ3OriginalPoint(0);
    setZ4OriginalPoint(0);
    setZ5OriginalPoint(0);
    setZ6OriginalPoint(0);
    setZ7OriginalPoint(0);
    setZ8OriginalPoint(0);
    setX1FeedingPoint(0);
    setX2FeedingPoint(0);
    setY1FeedingPoint(0);
    setY2FeedingPoint(0);
    setX1BlankingPoint(0);
    setX2BlankingPoint(0);
    setY1BlankingPoint(0);
    setY2BlankingPoint(0);
    setX1WastePoint(0);
    setX2WastePoint(0);
    setY1WastePoint(0);
    setY2WastePoint(0);
    setX3WastePoint(0);
    setX4WastePoint(0);
    setY3WastePoint(0);
    setY4WastePoint(0);
    setX1WastePoint_2(0);
    setX2WastePoint_2(0);
    setY1WastePoint_2(0);
    setY2WastePoint_2(0);
    setX3WastePoint_2(0);
    setX4WastePoint_2(0);
    setY3WastePoint_2(0);
    setY4WastePoint_2(0);
    setX1NGPoint_1(0);
    setY1NGPoint_1(0);
    setX2NGPoint_1(0);
    setY2NGPoint_1(0);
    setX3NGPoint_1(0);
    setY3NGPoint_1(0);
    setX4NGPoint_1(0);
    setY4NGPoint_1(0);
    setX1NGPoint_2(0);
    setY1NGPoint_2(0);
    setX2NGPoint_2(0);
    setY2NGPoint_2(0);
    setX3NGPoint_2(0);
    setY3NGPoint_2(0);
    setX4NGPoint_2(0);
    setY4NGPoint_2(0);
    setCleanSpeed(1000);
    setCleans(1);
    setStartCleanY(0);
    setEndCleanY(0);
    setStartCleanY_2(0);
    setEndCleanY_2(0);
    setBreakPoint1(0);
    setBreakPoint2(0);
    setBreakPoint1_2(0);
    setBreakPoint2_2(0);
    setSeekErrPlaceY1(0);
    setSeekErrPlaceY2(0);
    setUseZAxisMark2(false);
    setMarks2(1);
    setCameraStableTime(300);
    setPowerLight(0);
    setRecogTime(500);
    setFOffsetX(0);
    setFOffsetY(0);
    setFOffsetX1(0);
    setFOffsetY1(0);
    setFOffsetX2(0);
    setFOffsetY2(0);
    setFOffsetX3(0);
    setFOffsetY3(0);
    setFOffsetX4(0);
    setFOffsetY4(0);
    setFOffsetX5(0);
    setFOffsetY5(0);
    setFOffsetX6(0);
    setFOffsetY6(0);
    setFOffsetX7(0);
    setFOffsetY7(0);
    setFOffsetX8(0);
    setFOffsetY8(0);
    setCurrentPlatform(0);
    setCurAxisY(0);
    setCurAxisX(0);
    setFGalvoOffsetX1(0);
    setFGalvoOffsetY1(0);
    setFGalvoOffsetX2(0);
    setFGalvoOffsetY2(0);
    setFGalvoOffsetX3(0);
    setFGalvoOffsetY3(0);
    setFGalvoOffsetX4(0);
    setFGalvoOffsetY4(0);
}

ov::Field<QList<QList<double>>>* ExtendedParameter::deviationField(DeviationTable t)
{
    switch (t) {
    case DeviationX1: return &m_markDeviationX1;
    case DeviationY1: return &m_markDeviationY1;
    case DeviationX2: return &m_markDeviationX2;
    case DeviationY2: return &m_markDeviationY2;
    }
    return &m_markDeviationX1;
}

const ov::Field<QList<QList<double>>>* ExtendedParameter::deviationField(DeviationTable t) const
{
    return const_cast<ExtendedParameter*>(this)->deviationField(t);
}

double ExtendedParameter::markDeviation(DeviationTable t, int head, int point) const
{
    return deviationField(t)->with([&](const QList<QList<double>>& v) {
        if (head < 0 || head >= v.size() || point < 0 || point >= v.at(head).size())
            return 0.0;
        return v.at(head).at(point);
    });
}

void ExtendedParameter::setMarkDeviation(DeviationTable t, int head, int point, double value)
{
    deviationField(t)->edit([&](QList<QList<double>>& v) {
        if (head < 0 || head >= v.size() || point < 0 || point >= v.at(head).size())
            return;
        v[head][point] = value;
    });
}

void ExtendedParameter::appSetAllGalvoParamter(int layerIndex, int processIndex, int count, int galvoNum)
{
    Q_UNUSED(processIndex);
    if (layerIndex < 0 || layerIndex > 63 || count < 0 || count > 4 || galvoNum < 0 || galvoNum > 3)
        return;
    double sp, pw, fr, sh, eh, zs, pu;
    bool back;
    {
        std::lock_guard<std::recursive_mutex> l(settingsLock());
        auto at = [&](const ov::Field<QList<QList<QList<double>>>>& f) {
            return f.with([&](const QList<QList<QList<double>>>& v) { return v.at(layerIndex).at(galvoNum).at(count); });
        };
        sp = at(m_speed);
        pw = at(m_power);
        fr = at(m_freq);
        sh = at(m_stratHeight);
        eh = at(m_endHeight);
        zs = at(m_zAxisSpeed);
        pu = at(m_pulseWidth);
        back = m_returnPointStrat.with([&](const QList<QList<bool>>& v) { return v.at(layerIndex).at(galvoNum); });
    }
    qInfo().noquote() << QStringLiteral("当前页面参数信息 振镜速度，能量，频率，起始高度，结束高度，抬升速度：") << sp << pw << fr
                      << sh << eh << zs;
    std::lock_guard<std::recursive_mutex> l(settingsLock());
    auto put = [&](ov::Field<QList<QList<QList<double>>>>& f, double value) {
        f.edit([&](QList<QList<QList<double>>>& v) {
            for (int head = 0; head < 4; ++head)
                v[layerIndex][head][count] = value;
        });
    };
    put(m_speed, sp);
    put(m_power, pw);
    put(m_freq, fr);
    put(m_stratHeight, sh);
    put(m_endHeight, eh);
    put(m_zAxisSpeed, zs);
    put(m_pulseWidth, pu);
    m_returnPointStrat.edit([&](QList<QList<bool>>& v) {
        for (int head = 0; head < 4; ++head)
            v[layerIndex][head] = back;
    });
}

void ExtendedParameter::setTemplateNameSource(std::function<QStringList()> source)
{
    std::lock_guard<std::mutex> l(m_sourceMutex);
    m_templateNames = std::move(source);
}

int ExtendedParameter::getVisionModelIndex(const QString& name, bool* found)
{
    std::function<QStringList()> source;
    {
        std::lock_guard<std::mutex> l(m_sourceMutex);
        source = m_templateNames;
    }
    const QStringList names = source ? source() : QStringList();
    const int i = names.indexOf(name);
    if (found)
        *found = i >= 0;
    if (i >= 0)
        return i;
    qInfo().noquote() << QStringLiteral("未查到该模板名字:") + name;
    return 0;
}

int ExtendedParameter::getVisionModelIndex(const QString& name) { return getVisionModelIndex(name, nullptr); }

int ExtendedParameter::getInfo(int num)
{
    qInfo().noquote() << QStringLiteral("styleData.row:") + QString::number(num);
    return num;
}

void ExtendedParameter::getWorkNumfOffset(int plat, int workNum, double& offsetX, double& offsetY)
{
    if (plat != 1 && plat != 2)
        return;
    if (workNum < 1 || workNum > 4) {
        qInfo().noquote() << QStringLiteral("平台值:") + QString::number(plat) + QStringLiteral(",工位值:")
                + QString::number(workNum);
        return;
    }
    std::lock_guard<std::recursive_mutex> l(settingsLock());
    const int station = (plat - 1) * 4 + workNum;
    switch (station) {
    case 1: offsetX = fOffsetX1(); offsetY = fOffsetY1(); break;
    case 2: offsetX = fOffsetX2(); offsetY = fOffsetY2(); break;
    case 3: offsetX = fOffsetX3(); offsetY = fOffsetY3(); break;
    case 4: offsetX = fOffsetX4(); offsetY = fOffsetY4(); break;
    case 5: offsetX = fOffsetX5(); offsetY = fOffsetY5(); break;
    case 6: offsetX = fOffsetX6(); offsetY = fOffsetY6(); break;
    case 7: offsetX = fOffsetX7(); offsetY = fOffsetY7(); break;
    default: offsetX = fOffsetX8(); offsetY = fOffsetY8(); break;
    }
}

int ExtendedParameter::getCurPlatNum() { return currentPlatform() + 1; }

void ExtendedParameter::getZeroXY(int curPlatIndex)
{
    if (curPlatIndex < 0 || curPlatIndex > 1)
        return;
    const double x = m_platZeroX.with([&](const QList<double>& v) { return curPlatIndex < v.size() ? v.at(curPlatIndex) : 0.0; });
    const double y = m_platZeroY.with([&](const QList<double>& v) { return curPlatIndex < v.size() ? v.at(curPlatIndex) : 0.0; });
    KWorkParamSettings::ins()->setFRelZeroX(x);
    KWorkParamSettings::ins()->setFRelZeroY(y);
}

void ExtendedParameter::setZeroXY(int curPlatIndex, double curX, double curY)
{
    if (curPlatIndex < 0 || curPlatIndex > 1)
        return;
    m_platZeroX.edit([&](QList<double>& v) { if (curPlatIndex < v.size()) v[curPlatIndex] = curX; });
    m_platZeroY.edit([&](QList<double>& v) { if (curPlatIndex < v.size()) v[curPlatIndex] = curY; });
}
