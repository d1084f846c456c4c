// The document's side file: an INI file beside the drawing with the per-layer and per-head
// parameters, the array and multi-pass settings and the alignment marks.
#include "marking/kmarkaction.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"

#include <QDebug>
#include <QFileInfo>
#include <QHash>
#include <QSettings>

#include <cmath>

namespace {

// How a value is stored as text, used for writing and reading alike: flags as 0 or 1, reals with
// three decimals, text unchanged.
enum class Kind { Flag, Int, Real, Text };

// Links a key of the file to the list property of KMarkParameter behind it; the two names can
// differ, as with fHeight and fHeightList. The same table drives saving and loading, so one new
// row covers both. The kind must match the element type of the property, since a list read as
// another type comes out empty.
struct LayerKey {
    const char* stem;
    const char* property;
    Kind kind;
};

// Per-layer keys of the marking parameters, in the order they are written.
const LayerKey kLayerKeys[] = {
    {"UseDefaultParameter", "useDefaultParameter", Kind::Flag},
    {"repeatCnt", "repeatCnt", Kind::Int},
    {"markSpeed", "markSpeed", Kind::Real},
    {"fFocusPos", "fFocusPosList", Kind::Real},
    {"stepAngle", "stepAngle", Kind::Real},
    {"stratAngle", "stratAngle", Kind::Real},
    {"powerRatio", "powerRatio", Kind::Real},
    {"freq", "freq", Kind::Real},
    {"qPulseWidth", "qPulseWidth", Kind::Real},
    {"laserOnDelay", "laserOnDelay", Kind::Real},
    {"laserOffDelay", "laserOffDelay", Kind::Real},
    {"polyDelay", "polyDelay", Kind::Real},
    {"workModel", "workModel", Kind::Int},
    {"useVarPolyDelay", "useVarPolyDelay", Kind::Flag},
    {"jumpSpeed", "jumpSpeed", Kind::Real},
    {"minJumpDelay", "minJumpDelay", Kind::Real},
    {"maxJumpDelay", "maxJumpDelay", Kind::Real},
    {"jumpLengthLimit", "jumpLengthLimit", Kind::Real},
    {"useLayerIndex", "useLayerIndex", Kind::Flag},
    {"markDelay", "markDelay", Kind::Real},
    {"name", "name", Kind::Text},
    {"fHeight", "fHeightList", Kind::Real},
    {"nWorkTimes", "nWorkTimesList", Kind::Int},
    {"fLargeFaceFocusPos", "fLargeFaceFocusPosList", Kind::Real},
    {"fLargeFaceHeight", "fLargeFaceHeightList", Kind::Real},
    {"fLargeFaceLineAcceleration", "fLargeFaceLineAccelerationList", Kind::Real},
    {"fLargeFaceTurnAcceleration", "fLargeFaceTurnAccelerationList", Kind::Real},
    {"fLineWidth", "fLineWidthList", Kind::Real},
    {"nLargeFaceWorkTimes", "nLargeFaceWorkTimesList", Kind::Int},
    {"fLargeFaceTargetSpeed", "fLargeFaceTargetSpeedList", Kind::Real},
    {"flyProcDesVel", "flyProcDesVel", Kind::Real},
    {"flyMaxInterpAcc", "flyMaxInterpAcc", Kind::Real},
    {"flyGalvoFollowTimeUs", "flyGalvoFollowTimeUs", Kind::Int},
    {"flyFillDist", "flyFillDist", Kind::Real},
    {"flyAngle", "flyAngle", Kind::Real},
    {"flyFillLength", "flyFillLength", Kind::Real},
    {"flyScanWorkMode", "flyScanWorkMode", Kind::Int},
    {"fillDrillType", "fillDrillType", Kind::Int},
    {"flyRepeatCnt", "flyRepeatCnt", Kind::Int},
};

// The stem is both the key in the file and the field name given to the drilling parameters. Some
// stems also occur in the layer table; the suffix keeps them apart: /repeatCnt/repeatCnt3 belongs
// to layer 3, /repeatCnt/repeatCnt3_2 to layer 3, head 2.
struct HeadKey {
    const char* stem;
    Kind kind;
};

// Per-layer-and-head keys of the drilling parameters, in the order they are written.
const HeadKey kHeadKeys[] = {
    {"penOn", Kind::Flag},
    {"repeatCnt", Kind::Int},
    {"markSpeed", Kind::Real},
    {"powerRatio", Kind::Real},
    {"freq", Kind::Real},
    {"qPulseWidth", Kind::Int},
    {"laserOnDelay", Kind::Int},
    {"laserOffDelay", Kind::Int},
    {"polyDelay", Kind::Int},
    {"useVarPolyDelay", Kind::Flag},
    {"markDelay", Kind::Int},
    {"jumpSpeed", Kind::Real},
    {"minJumpDelay", Kind::Int},
    {"maxJumpDelay", Kind::Int},
    {"jumpLengthLimit", Kind::Real},
    {"zStartPos", Kind::Real},
    {"zFeedCount", Kind::Int},
    {"zFeedStep", Kind::Real},
    {"largeFaceSpeed", Kind::Real},
    {"largeFaceAcceleration", Kind::Real},
    {"largeFaceLineWidth", Kind::Real},
    {"workMode", Kind::Int},
    {"chamferDiameter", Kind::Real},
    {"useChamfer", Kind::Flag},
    {"chamferHeight", Kind::Real},
    {"holeHeight", Kind::Real},
    {"holeDiameter", Kind::Real},
};

using Cube = QList<QList<QList<double>>>;
// A cube is indexed by layer, head and pass. The loops and arrays over this table use a literal 7,
// so they have to change together with its length.
struct PassKey {
    const char* stem;
    Cube (ExtendedParameter::*get)() const;
    void (ExtendedParameter::*set)(const Cube&);
};
// The stems are the names stored in side files. A different spelling, other than in case, would
// make the values of existing files unreadable.
const PassKey kPassKeys[] = {
    {"MoreWorkSpeed", &ExtendedParameter::speed, &ExtendedParameter::setSpeed},
    {"MoreWorkFreq", &ExtendedParameter::freq, &ExtendedParameter::setFreq},
    {"MoreWorkpower", &ExtendedParameter::power, &ExtendedParameter::setPower},
    {"MoreWorkstratHeight", &ExtendedParameter::stratHeight, &ExtendedParameter::setStratHeight},
    {"MoreWorkendHeight", &ExtendedParameter::endHeight, &ExtendedParameter::setEndHeight},
    {"MoreWorkzAxisSpeed", &ExtendedParameter::zAxisSpeed, &ExtendedParameter::setZAxisSpeed},
    {"MorePulseWidth", &ExtendedParameter::pulseWidth, &ExtendedParameter::setPulseWidth},
};

// The member pointer is taken out of the table before the call: gcc 12's bounds check
// miscompiles a call through an indexed table (scripts/repro/gcc12-pmf-bounds.cpp).
Cube passValue(const ExtendedParameter& ep, int i)
{
    const auto get = kPassKeys[i].get;
    return (ep.*get)();
}

void setPassValue(ExtendedParameter& ep, int i, const Cube& value)
{
    const auto set = kPassKeys[i].set;
    (ep.*set)(value);
}

// The upper bound for the layers in a file. Saving ends earlier when the parameter lists are
// shorter, and loading leaves out what lies beyond them.
constexpr int kLayers = 64;
constexpr int kHeads = 4;
constexpr int kPasses = 5;
constexpr int kMaxMarks = 9;
// Roles of the mark location table.
constexpr int kRoleIndex = 257;
constexpr int kRoleTheory = 258;
constexpr int kRoleActual = 259;
constexpr int kRoleFormwork = 260;

// Gives a section and a key of the same name: "freq" becomes "/freq/freq", and with the layer
// number appended "/freq/freq3".
QString path2(const char* stem) { return QStringLiteral("/%1/%1").arg(QLatin1String(stem)); }
// Anything past the third decimal is lost on a save and reload: 1.23456 comes back as 1.235.
QString real(double v) { return QString::asprintf("%.3f", v); }
QString integer(long long v) { return QString::asprintf("%d", int(v)); }

QString format(Kind kind, const QVariant& v)
{
    switch (kind) {
    case Kind::Flag: return integer(v.toBool() ? 1 : 0);
    case Kind::Int: return integer(v.toInt());
    case Kind::Real: return real(v.toDouble());
    case Kind::Text: return v.toString();
    }
    return QString();
}

// The value texts of a list property of the marking parameters, one per layer.
QStringList layerTexts(const LayerKey& k)
{
    const QVariant list = KMarkParameter::ins()->property(k.property);
    QStringList out;
    switch (k.kind) {
    case Kind::Flag:
        for (bool v : list.value<QList<bool>>())
            out << integer(v ? 1 : 0);
        break;
    case Kind::Int:
        for (int v : list.value<QList<int>>())
            out << integer(v);
        break;
    case Kind::Real:
        for (double v : list.value<QList<double>>())
            out << real(v);
        break;
    case Kind::Text: out = list.toStringList(); break;
    }
    return out;
}

// The side file's keys without regard to case: every key and its text read once, in one pass.
class IniFile {
public:
    // m_keys maps the lower-case form of each key to its spelling in the file. Of two keys that
    // differ only in case, the later one is kept. A key found as "general/arrayxnum" is also
    // entered as "arrayxnum", hence the room for twice the number of keys.
    explicit IniFile(const QString& path) : m_ini(path, QSettings::IniFormat)
    {
        const QStringList keys = m_ini.allKeys();
        m_keys.reserve(keys.size() * 2);
        for (const QString& k : keys) {
            const QString lower = k.toLower();
            m_keys.insert(lower, k);
            // "[general]" in any case is the general section.
            if (lower.startsWith(QLatin1String("general/")) && lower.count(QLatin1Char('/')) == 1)
                m_keys.insert(lower.mid(8), k);
        }
    }
    // allKeys() lists keys without a leading slash, so "/freq/freq1" must become "freq/freq1"
    // before it can be looked up.
    static QString bare(const QString& keyPath) { return keyPath.startsWith('/') ? keyPath.mid(1) : keyPath; }
    // Reading: the texts of every key, looked up without regard to case.
    void loadTexts()
    {
        // Needed before text() returns anything. Saving does without it, as it only sets and
        // removes keys.
        m_texts.reserve(m_keys.size());
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
            const QVariant v = m_ini.value(it.value());
            // An unquoted value with commas reads as a list.
            m_texts.insert(it.key(),
                           v.type() == QVariant::StringList ? v.toStringList().join(QLatin1Char(',')) : v.toString());
        }
    }
    // A missing key and an empty value look the same here, and callers treat both as "not given".
    QString text(const QString& keyPath) const { return m_texts.value(bare(keyPath).toLower()); }
    // When the file has the key in another case, the old spelling is removed first, so the value
    // does not end up under two keys. A key that is new to the file is not entered in m_keys, so
    // remove() finds only those present at opening.
    void set(const QString& keyPath, const QString& value)
    {
        const QString key = bare(keyPath);
        const auto it = m_keys.find(key.toLower());
        if (it != m_keys.end() && *it != key) {
            m_ini.remove(*it);
            *it = key;
        }
        m_ini.setValue(key, value);
    }
    void remove(const QString& keyPath)
    {
        const auto it = m_keys.find(bare(keyPath).toLower());
        if (it == m_keys.end())
            return;
        m_ini.remove(*it);
        m_keys.erase(it);
    }
    QSettings::Status sync()
    {
        // Writing here and not in the destructor is what lets status() report a failed write to
        // the caller.
        m_ini.sync();
        return m_ini.status();
    }

private:
    QSettings m_ini;
    QHash<QString, QString> m_keys;
    QHash<QString, QString> m_texts;
};

// Text to value; false for an empty, unparsable or non-finite text.
bool parse(Kind kind, const QString& text, QVariant* out)
{
    // On failure *out stays untouched, so a caller can keep its old value.
    if (text.isEmpty())
        return false;
    bool ok = false;
    switch (kind) {
    case Kind::Flag:
    case Kind::Int: {
        // Whole numbers only: "3.0" is refused. For a flag any number other than 0 means true.
        const int v = text.trimmed().toInt(&ok, 10);
        if (ok)
            *out = kind == Kind::Flag ? QVariant(v != 0) : QVariant(v);
        return ok;
    }
    case Kind::Real: {
        const double v = text.trimmed().toDouble(&ok);
        ok = ok && std::isfinite(v);
        if (ok)
            *out = v;
        return ok;
    }
    case Kind::Text: *out = text; return true;
    }
    return false;
}

bool parseReal(const QString& text, double* out)
{
    QVariant v;
    if (!parse(Kind::Real, text, &v))
        return false;
    *out = v.toDouble();
    return true;
}

// Replaces an element only within the list's present length. A file with more layers than the
// program holds does not make the list grow.
template <class T>
QList<T> withElement(const QVariant& list, int i, const QVariant& value)
{
    QList<T> l = list.value<QList<T>>();
    if (i < l.size())
        l[i] = value.value<T>();
    return l;
}

} // namespace

QString KMarkAction::sideFilePath(const QString& documentName)
{
    if (documentName.isEmpty())
        return QString();
    // Only the file name's extension goes: a dot in a folder name stays.
    const QFileInfo info(documentName);
    // completeBaseName() drops only the last extension: "jobs/v1.2/part.a.dxf" gives
    // "jobs/v1.2/part.a.ini".
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ini");
}

// Fills two parallel lists, the text at an index belonging to the key at the same index. Numbers
// in the keys count from 1, the lists behind them from 0. Nothing is written to disk here;
// saveCurrentFileName_WriteContent() does that.
void KMarkAction::createIniData(QVector<QString>& key, QVector<QString>& value)
{
    qInfo().noquote() << QStringLiteral("创建ini数据");
    auto add = [&](const QString& k, const QString& v) {
        key.append(k);
        value.append(v);
    };
    const KMarkParameter* mp = KMarkParameter::ins();
    // The length of this one list stands for all layer lists. With 16 entries, layers 1 to 16 are
    // written and the loop stops at the 17th.
    const int layers = mp->useDefaultParameter().size();
    QStringList texts[std::size(kLayerKeys)];
    // Each property is fetched and formatted once, before the layer loop. If a list is shorter
    // than the others, value(l) gives an empty text, which parse() refuses on loading for every
    // kind.
    for (size_t j = 0; j < std::size(kLayerKeys); ++j)
        texts[j] = layerTexts(kLayerKeys[j]);
    for (int l = 0; l < kLayers; ++l) {
        if (l >= layers) {
            qDebug() << "error: loop index beyond list size[1]";
            break;
        }
        const int n = l + 1;
        for (size_t j = 0; j < std::size(kLayerKeys); ++j)
            add(path2(kLayerKeys[j].stem) + QString::number(n), texts[j].value(l));
        for (int g = 0; g < kHeads; ++g)
            for (const HeadKey& k : kHeadKeys) {
                // Without drilling parameters the keys are still written, as 0 or 0.000.
                const QVariant v = m_drill ? m_drill->field(l, g, QLatin1String(k.stem)) : QVariant(0);
                add(path2(k.stem) + QStringLiteral("%1_%2").arg(n).arg(g + 1), format(k.kind, v));
            }
    }
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    add(QStringLiteral("/ArrayXOffset"), real(w->arrayOffsetX()));
    add(QStringLiteral("/ArrayYOffset"), real(w->arrayOffsetY()));
    add(QStringLiteral("/ArrayXNum"), integer(w->arrayXNum()));
    add(QStringLiteral("/ArrayYNum"), integer(w->arrayYNum()));

    const ExtendedParameter* ep = ExtendedParameter::ins();
    const QList<int> processIndex = ep->processIndex();
    Cube cubes[7];
    // The getters return whole cubes by value. Fetching them once avoids a copy for each of up to
    // 64 * 4 * 5 * 7 = 8960 values.
    for (int i = 0; i < 7; ++i)
        cubes[i] = passValue(*ep, i);
    const QList<QList<bool>> returnPoint = ep->returnPointStrat();
    for (int p = 0; p < kLayers; ++p) {
        if (p >= processIndex.size()) {
            qDebug() << "error: loop index beyond list size[2]";
            break;
        }
        const int n = p + 1;
        add(path2("MoreWorkprocessIndex") + QString::number(n), integer(processIndex.at(p)));
        for (int s = 0; s < kHeads; ++s) {
            // The chained value() calls give an empty list or 0 where a level is shorter than
            // expected, so an incomplete cube is written with zeros.
            for (int k = 0; k < kPasses; ++k)
                for (int i = 0; i < 7; ++i)
                    add(path2(kPassKeys[i].stem) + QStringLiteral("%1_%2_%3").arg(n).arg(s + 1).arg(k + 1),
                        real(cubes[i].value(p).value(s).value(k)));
            add(path2("MoreReturnPointStratIndex") + QStringLiteral("%1_%2").arg(n).arg(s + 1),
                integer(returnPoint.value(p).value(s) ? 1 : 0));
        }
    }
    add(path2("useZAxisMark2"), integer(ep->useZAxisMark2() ? 1 : 0));

    if (m_locator) {
        const int marks = m_locator->coorVec().size();
        if (marks > kMaxMarks)
            qWarning().noquote() << QStringLiteral("mark点超过%1个, 只保存前%1个").arg(kMaxMarks);
        const QStringList names = m_locator->templateList();
        for (int i = 0; i < marks && i < kMaxMarks; ++i) {
            // Two coordinates, two zeros and the template name: a mark at 12.5, 3 with the name
            // "T1" becomes "12.500000,3.000000,0.000000,0.000000,T1". The fourth comma is there
            // even when the name is empty, and loading relies on it.
            const QPointF p = m_locator->recordTheory(i);
            add(QStringLiteral("/MarkLocator/MarkLocato%1").arg(i + 1),
                QString::asprintf("%f,%f,%f,%f,", p.x(), p.y(), 0.0, 0.0) + names.value(i));
        }
    }
    qInfo().noquote() << QStringLiteral("保存的mark点模板信息:");
}

void KMarkAction::saveCurrentFileName_WriteContent()
{
    if (m_skipSideFileWrite) {
        // The save as before this was cancelled or failed: its document has no new name.
        m_skipSideFileWrite = false;
        return;
    }
    const QString path = sideFilePath(KWorkParamSettings::ins()->strCurrentFileName());
    if (path.isEmpty())
        return;
    // Opened on the file as it stands, so keys that are not set or removed below keep their
    // values.
    IniFile ini(path);
    QVector<QString> keys;
    QVector<QString> values;
    createIniData(keys, values);
    int marks = 0;
    for (int i = 0; i < keys.size(); ++i) {
        ini.set(keys.at(i), values.at(i));
        if (keys.at(i).startsWith(QLatin1String("/MarkLocator/")))
            ++marks;
    }
    // With three marks saved, entries 9 down to 4 are removed; otherwise marks of an earlier,
    // longer list would be loaded again. With no marks all nine go.
    for (int m = kMaxMarks; m > marks; --m)
        ini.remove(QStringLiteral("/MarkLocator/MarkLocato%1").arg(m));
    if (ini.sync() != QSettings::NoError) {
        qWarning().noquote() << QStringLiteral("文件\"%1\"写入失败").arg(path);
        KWorkParamSettings::ins()->saveFailed();
    }
}

// Reads the side file in two independent parts: the parameters, only if two marker keys are
// present, and then the alignment marks. Values are collected in copies of the current lists, so
// whatever the file lacks keeps its present value when the lists are set back.
void KMarkAction::loadCurrentFileName_ReadContent()
{
    const QString path = sideFilePath(KWorkParamSettings::ins()->strCurrentFileName());
    if (path.isEmpty())
        return;
    if (!QFileInfo::exists(path)) {
        qInfo().noquote() << QStringLiteral("文件\"%1\"不存在").arg(path);
        return;
    }
    IniFile ini(path);
    ini.loadTexts();
    // Also counts the keys of layers the file does not contain, so a large number does not by
    // itself mean a damaged file.
    int skipped = 0;
    // Both keys must have a text, or the whole parameter part is skipped and only the marks are
    // read.
    if (!ini.text(QStringLiteral("/fHeight/fHeight1")).isEmpty()
        && !ini.text(QStringLiteral("/MoreWorkprocessIndex/MoreWorkprocessIndex1")).isEmpty()) {
        // Layer keys: a key that is missing or unreadable keeps the current value.
        KMarkParameter* mp = KMarkParameter::ins();
        // The lists are changed in these copies and written back once at the end, one property
        // write per list in place of one per layer.
        QVariant lists[std::size(kLayerKeys)];
        for (size_t j = 0; j < std::size(kLayerKeys); ++j)
            lists[j] = mp->property(kLayerKeys[j].property);
        // If the first drilling key is absent, none is tried, and the missing ones do not enter
        // the skipped count.
        const bool heads = !ini.text(QStringLiteral("/penOn/penOn1_1")).isEmpty();
        bool headRead = false;
        for (int n = 1; n <= kLayers; ++n) {
            for (size_t j = 0; j < std::size(kLayerKeys); ++j) {
                const LayerKey& k = kLayerKeys[j];
                QVariant v;
                if (!parse(k.kind, ini.text(path2(k.stem) + QString::number(n)), &v)) {
                    ++skipped;
                    continue;
                }
                switch (k.kind) {
                case Kind::Flag: lists[j] = QVariant::fromValue(withElement<bool>(lists[j], n - 1, v)); break;
                case Kind::Int: lists[j] = QVariant::fromValue(withElement<int>(lists[j], n - 1, v)); break;
                case Kind::Real: lists[j] = QVariant::fromValue(withElement<double>(lists[j], n - 1, v)); break;
                case Kind::Text: {
                    QStringList l = lists[j].toStringList();
                    if (n - 1 < l.size())
                        l[n - 1] = v.toString();
                    lists[j] = l;
                    break;
                }
                }
            }
            if (!heads || !m_drill)
                continue;
            for (int h = 1; h <= kHeads; ++h)
                for (const HeadKey& k : kHeadKeys) {
                    QVariant v;
                    if (!parse(k.kind, ini.text(path2(k.stem) + QStringLiteral("%1_%2").arg(n).arg(h)), &v)) {
                        ++skipped;
                        continue;
                    }
                    // Unlike the layer lists, drilling fields are set one by one as they are read;
                    // headRead records that at least one was.
                    m_drill->setField(n - 1, h - 1, QLatin1String(k.stem), v);
                    headRead = true;
                }
        }

        // Array keys: an empty text leaves the property.
        KWorkParamSettings* w = KWorkParamSettings::ins();
        qInfo().noquote() << QStringLiteral("得到的内容:%1").arg(ini.text(QStringLiteral("/ArrayXOffset")));
        QVariant v;
        if (parse(Kind::Real, ini.text(QStringLiteral("/ArrayXOffset")), &v))
            w->setArrayOffsetX(v.toDouble());
        if (parse(Kind::Real, ini.text(QStringLiteral("/ArrayYOffset")), &v))
            w->setArrayOffsetY(v.toDouble());
        if (parse(Kind::Int, ini.text(QStringLiteral("/ArrayXNum")), &v))
            w->setArrayXNum(v.toInt());
        if (parse(Kind::Int, ini.text(QStringLiteral("/ArrayYNum")), &v))
            w->setArrayYNum(v.toInt());

        if (m_drill) {
            // Without drilling keys the station's drilling file stays as it is.
            if (headRead)
                m_drill->saveParam();
            // The indices count from 0, so the log samples layer 2, head 1.
            qInfo().noquote() << QStringLiteral("重新读取参数加工速度:%1")
                                     .arg(m_drill->field(1, 0, QStringLiteral("markSpeed")).toString());
            qInfo().noquote() << QStringLiteral("重新读取参数加工模式:%1")
                                     .arg(m_drill->field(1, 0, QStringLiteral("workMode")).toString());
            // Sent even when no drilling key was read.
            m_drill->notifyChanged();
        }

        // Multi-pass keys.
        ExtendedParameter* ep = ExtendedParameter::ins();
        QList<int> processIndex = ep->processIndex();
        Cube cubes[7];
        for (int i = 0; i < 7; ++i)
            cubes[i] = passValue(*ep, i);
        QList<QList<bool>> returnPoint = ep->returnPointStrat();
        for (int n = 1; n <= kLayers; ++n) {
            double r = 0;
            // Read as a real and truncated, so "2" and "2.000" both give 2, where an integer parse
            // would refuse the second.
            if (parseReal(ini.text(path2("MoreWorkprocessIndex") + QString::number(n)), &r)
                && n - 1 < processIndex.size())
                processIndex[n - 1] = int(std::trunc(r));
            else
                ++skipped;
            for (int h = 1; h <= kHeads; ++h) {
                if (parseReal(ini.text(path2("MoreReturnPointStratIndex") + QStringLiteral("%1_%2").arg(n).arg(h)), &r)
                    && n - 1 < returnPoint.size() && h - 1 < returnPoint[n - 1].size())
                    returnPoint[n - 1][h - 1] = r != 0;
                else
                    ++skipped;
                for (int p = 1; p <= kPasses; ++p)
                    for (int i = 0; i < 7; ++i) {
                        const QString k = path2(kPassKeys[i].stem) + QStringLiteral("%1_%2_%3").arg(n).arg(h).arg(p);
                        Cube& c = cubes[i];
                        // Each level's length is tested before the next index is used; the order
                        // of the conditions matters, because operator[] past the end of a QList is
                        // undefined. A value that finds no place is counted as skipped.
                        if (parseReal(ini.text(k), &r) && n - 1 < c.size() && h - 1 < c[n - 1].size()
                            && p - 1 < c[n - 1][h - 1].size())
                            c[n - 1][h - 1][p - 1] = r;
                        else
                            ++skipped;
                    }
            }
        }
        if (parse(Kind::Flag, ini.text(path2("useZAxisMark2")), &v))
            ep->setUseZAxisMark2(v.toBool());
        else
            ++skipped;
        // The setters run after the loops, so each property receives its complete list at once.
        ep->setProcessIndex(processIndex);
        for (int i = 0; i < 7; ++i)
            setPassValue(*ep, i, cubes[i]);
        ep->setReturnPointStrat(returnPoint);
        for (size_t j = 0; j < std::size(kLayerKeys); ++j)
            mp->setProperty(kLayerKeys[j].property, lists[j]);
        if (skipped > 0)
            qWarning().noquote()
                << QStringLiteral("文件\"%1\"中%2个参数缺失或无法读取, 保留原值").arg(path).arg(skipped);
    }

    // Reached even when the parameter part was skipped, so a file holding only marks still loads
    // them.
    if (!m_locator)
        return;
    QStringList names = m_locator->templateList();
    QList<QPointF> marks;
    // The first missing entry ends the reading: with 1, 2 and 4 present, only two marks are
    // loaded. A malformed entry is passed over and the following ones move up, because the
    // position is taken from marks.size() and not from m.
    for (int m = 1; m <= kMaxMarks; ++m) {
        const QString text = ini.text(QStringLiteral("/MarkLocator/MarkLocato%1").arg(m));
        if (text.isEmpty())
            break;
        // Four numbers, then the template name: the rest of the text, commas included.
        const QStringList fields = text.split(QLatin1Char(','));
        double x = 0;
        double y = 0;
        // Five fields are required, though the name may be empty: "1,2,0,0," splits into five. The
        // third and fourth fields are not examined.
        if (fields.size() < 5 || !parseReal(fields.at(0), &x) || !parseReal(fields.at(1), &y)) {
            qWarning().noquote() << QStringLiteral("mark点%1格式错误: %2").arg(m).arg(text);
            continue;
        }
        // Joining the rest restores a name that contains commas: "1,2,0,0,a,b" gives "a,b".
        const QString name = fields.mid(4).join(QLatin1Char(','));
        const int i = marks.size();
        // The file supplies only the theoretical position; the second point starts again at 0, 0,
        // as does the matching table cell below.
        m_locator->setRecord(i, QPointF(x, y), QPointF(0, 0));
        // A name beyond the end of the template list is not added to it, but it still appears in
        // the table row.
        if (i < names.size())
            names[i] = name;
        marks.append(QPointF(x, y));
        m_locator->setRow(i, QString::number(i + 1), kRoleIndex);
        m_locator->setRow(i, QString::asprintf("(%.3f,%.3f)", x, y), kRoleTheory);
        m_locator->setRow(i, QString::asprintf("(%.3f,%.3f)", 0.0, 0.0), kRoleActual);
        m_locator->setRow(i, name, kRoleFormwork);
    }
    // With no readable entry marks is empty, so a list the locator still holds is replaced by an
    // empty one.
    if (marks != m_locator->coorVec())
        m_locator->setCoorVec(marks);
    if (names != m_locator->templateList())
        m_locator->setTemplateList(names);
}
