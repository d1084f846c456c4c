/*
 * Works on groups of settings where a plain reader or setter is not enough: cells of the deviation
 * tables, process values copied from one head to all, station offsets, platform zeros and template
 * indexes. Indexes are checked before a list element is used, then with() reads a field and edit()
 * changes it. Where several fields must fit together, settingsLock() is held around them. Template
 * names come from an installed function, guarded by m_sourceMutex.
 */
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
    // Every member goes back to its declared value: lists silently, the others with their
    // notification. The production-line switches, the laser-command limit, the step mode and
    // the reject position are kept.
    static const QList<QByteArray> keeps = {"usePLCSignal", "bUseGass", "bUseSeek", "cncLaserOnNum",
                                            "zStepMode",    "NGPointX", "NGPointY"};
    // The match is on f.name(), so a kept setting that is renamed must be renamed in the list too,
    // or init() would reset it.
    restoreDefaults([](const ov::FieldBase& f) {
        if (keeps.contains(QByteArray(f.name())))
            return Restore::Keep;
        return f.isList() ? Restore::Quiet : Restore::Notify;
    });
}

ov::Field<QList<QList<double>>>* ExtendedParameter::deviationField(DeviationTable t)
{
    switch (t) {
    case DeviationX1: return &m_markDeviationX1;
    case DeviationY1: return &m_markDeviationY1;
    case DeviationX2: return &m_markDeviationX2;
    case DeviationY2: return &m_markDeviationY2;
    }
    // Reached only by a value outside the enum, such as a cast integer, so callers need no null
    // check.
    return &m_markDeviationX1;
}

const ov::Field<QList<QList<double>>>* ExtendedParameter::deviationField(DeviationTable t) const
{
    return const_cast<ExtendedParameter*>(this)->deviationField(t);
}

double ExtendedParameter::markDeviation(DeviationTable t, int head, int point) const
{
    return deviationField(t)->with([&](const QList<QList<double>>& v) {
        // The head is tested first because v.at(head) in the last test needs a valid one; the
        // limits follow the table's real size.
        if (head < 0 || head >= v.size() || point < 0 || point >= v.at(head).size())
            return 0.0;
        return v.at(head).at(point);
    });
}

void ExtendedParameter::setMarkDeviation(DeviationTable t, int head, int point, double value)
{
    deviationField(t)->edit([&](QList<QList<double>>& v) {
        // Leaves the lambda only, with v untouched; edit() itself still runs to its end.
        if (head < 0 || head >= v.size() || point < 0 || point >= v.at(head).size())
            return;
        v[head][point] = value;
    });
}

void ExtendedParameter::appSetAllGalvoParamter(int layerIndex, int processIndex, int count, int galvoNum)
{
    Q_UNUSED(processIndex);
    // The reads below use at() without a size check, so these limits must stay within the default
    // shapes: 4 heads, steps 0 to 4.
    if (layerIndex < 0 || layerIndex >= ov::kLayerCount || count < 0 || count > 4 || galvoNum < 0 || galvoNum > 3)
        return;
    double sp, pw, fr, sh, eh, zs, pu;
    bool back;
    {
        // One lock over all the reads takes the values from the same moment; the block ends before
        // the log line is written.
        std::lock_guard<std::recursive_mutex> l(settingsLock());
        auto at = [&](const ov::Field<QList<QList<QList<double>>>>& f) {
            return f.with(
                [&](const QList<QList<QList<double>>>& v) { return v.at(layerIndex).at(galvoNum).at(count); });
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
    qInfo().noquote() << QStringLiteral("当前页面参数信息 振镜速度，能量，频率，起始高度，结束高度，抬升速度：") << sp
                      << pw << fr << sh << eh << zs;
    // Held over all the writes, so code that takes the same lock finds either the old values or
    // the new ones in every head.
    std::lock_guard<std::recursive_mutex> l(settingsLock());
    auto put = [&](ov::Field<QList<QList<QList<double>>>>& f, double value) {
        f.edit([&](QList<QList<QList<double>>>& v) {
            // Includes the source head, and stops at 4 although pulseWidth has a fifth list per
            // layer, which keeps its values.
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

bool ExtendedParameter::hasTemplateNameSource() const
{
    std::lock_guard<std::mutex> l(m_sourceMutex);
    return bool(m_templateNames);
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
        // Copied here and called unlocked, because the source takes a lock of its own and holding
        // both could deadlock.
        source = m_templateNames;
    }
    const QStringList names = source ? source() : QStringList();
    // Duplicates resolve to the first match; without a source the list is empty and this is -1.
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
    // Numbers the stations 1 to 8 over both platforms: platform 2, station 3 gives (2 - 1) * 4 + 3
    // = 7.
    const int station = (plat - 1) * 4 + workNum;
    switch (station) {
    case 1:
        offsetX = fOffsetX1();
        offsetY = fOffsetY1();
        break;
    case 2:
        offsetX = fOffsetX2();
        offsetY = fOffsetY2();
        break;
    case 3:
        offsetX = fOffsetX3();
        offsetY = fOffsetY3();
        break;
    case 4:
        offsetX = fOffsetX4();
        offsetY = fOffsetY4();
        break;
    case 5:
        offsetX = fOffsetX5();
        offsetY = fOffsetY5();
        break;
    case 6:
        offsetX = fOffsetX6();
        offsetY = fOffsetY6();
        break;
    case 7:
        offsetX = fOffsetX7();
        offsetY = fOffsetY7();
        break;
    // Only station 8 is left, given the range checks above.
    default:
        offsetX = fOffsetX8();
        offsetY = fOffsetY8();
        break;
    }
}

int ExtendedParameter::getCurPlatNum() { return currentPlatform() + 1; }

void ExtendedParameter::getZeroXY(int curPlatIndex)
{
    if (curPlatIndex < 0 || curPlatIndex > 1)
        return;
    // A list too short for the index counts as zero.
    const double x =
        m_platZeroX.with([&](const QList<double>& v) { return curPlatIndex < v.size() ? v.at(curPlatIndex) : 0.0; });
    const double y =
        m_platZeroY.with([&](const QList<double>& v) { return curPlatIndex < v.size() ? v.at(curPlatIndex) : 0.0; });
    KWorkParamSettings::ins()->setFRelZeroX(x);
    KWorkParamSettings::ins()->setFRelZeroY(y);
}

void ExtendedParameter::setZeroXY(int curPlatIndex, double curX, double curY)
{
    if (curPlatIndex < 0 || curPlatIndex > 1)
        return;
    // No entry is appended: a list that is too short stays as it is.
    m_platZeroX.edit([&](QList<double>& v) {
        if (curPlatIndex < v.size())
            v[curPlatIndex] = curX;
    });
    m_platZeroY.edit([&](QList<double>& v) {
        if (curPlatIndex < v.size())
            v[curPlatIndex] = curY;
    });
}
