/*
 * Holds the correction set of the selected galvo in this object's properties and moves it to and
 * from three files: .ovm for the parameters as JSON, .txt for the grid and .zvt for the Z values.
 * The galvo number is an index into galvoCaliList, and the name found there becomes the paths
 * through setFile. Loading takes the parameters first, then the grid, then the Z values, all into
 * the shared m_curData and the properties. Adding a set runs the other way: the properties are
 * reset, then written out. Saving here covers the parameter file alone.
 */
#include "calibration/kgalvocali.h"

#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovfiles.h"
#include "base/ovpaths.h"
#include "document/kdrawingview.h"
#include "settings/jsoncodec.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarksetting.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMetaProperty>

#include <cmath>

namespace {

// The set file's keys; the scales are JSON integers and the flags JSON booleans.
const char* const kParaKeys[] = {
    "xOffset",          "yOffset",       "rotateAngle",          "galvoCaliRange",        "galvoCaliLf",
    "galvoCaliKnx",     "galvoCaliKpx",  "galvoCaliKny",         "galvoCaliKpy",          "galvoCaliDnx",
    "galvoCaliDpx",     "galvoCaliDny",  "galvoCaliDpy",         "galvoCaliTnx",          "galvoCaliTpx",
    "galvoCaliTny",     "galvoCaliTpy",  "cali2ScaleX",          "cali2ScaleY",           "galvoCaliSwt",
    "galvoCaliRvx",     "galvoCaliRvy",  "fZCompensationMin",    "fZCompensationMax",     "fZValueDelay",
    "curZMaxComp",      "caliTestSpeed", "caliTestFreq",         "caliTestPower",         "caliTestJumpDelay",
    "caliTestDiameter", "caliTestTimes", "caliTestlaserOnDelay", "caliTestlaserOffDelay",
};

// Names no operation may remove: the protected set and the four active sets.
bool isProtectedName(const QString& name)
{
    return name == QLatin1String("default") || name == QLatin1String("Z1") || name == QLatin1String("Z2")
        || name == QLatin1String("Z3") || name == QLatin1String("Z4");
}

} // namespace

KGalvoCali* KGalvoCali::ins()
{
    static KGalvoCali instance;
    return &instance;
}

KGalvoCali::KGalvoCali()
{
    m_testName = tr("试刻");
    // Both platform lists get four entries up front, identity transforms and default records, so a
    // galvo number 0-3 is a valid index before anything has been placed.
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kGalvoCount; ++i) {
            m_qTransform[p].append(QTransform());
            m_dstPolygon[p].append(DstPolygonInfo());
        }
    }
}

void KGalvoCali::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCali::init"));
    // The unique connection keeps a second init() from making onTestFinished run twice for one
    // finished test.
    connect(&m_markProcess, &KMarkProcess::finished, this, &KGalvoCali::onTestFinished, Qt::UniqueConnection);
    loadActiveSets();
}

void KGalvoCali::requestStop()
{
    // Two flags are set because the loops of this class poll m_stop, while the marking process has
    // a stop flag of its own.
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCali::requestStop"));
    m_stop = true;
    m_markProcess.setStoped(true);
}

// Built from the working directory at each call, so changing that directory while the program runs
// would move the folder for later loads and saves.
QString KGalvoCali::galvoFolder() { return QDir::currentPath() + QStringLiteral("/galvo"); }

QString KGalvoCali::setFile(const QString& name, const char* suffix)
{
    const QString bare = ov::safeFileName(name);
    // A name whose file name does not fit in one name of the folder (255 bytes, less the
    // ".XXXXXX" of the whole-file writer's temporary file) is refused before it reaches a file
    // or the list; the warning shows only its start.
    constexpr int kNameMax = 255 - 7;
    // The limit is counted in encoded bytes, not characters. With 248 bytes allowed and a
    // four-byte suffix, 244 remain for the name, which is 81 Chinese characters at three bytes
    // each in UTF-8.
    if (bare.isEmpty() || QFile::encodeName(bare + QLatin1String(suffix)).size() > kNameMax) {
        qWarning().noquote() << QStringLiteral("校正文件名无效:")
                + (name.size() > 64 ? name.left(64) + QStringLiteral("...") : name);
        return QString();
    }
    return galvoFolder() + QLatin1Char('/') + bare + QLatin1String(suffix);
}

// The result tells the property setter whether to go on: a refused or unchanged number gives
// false, so neither the set is loaded again nor the change signal sent.
bool KGalvoCali::acceptGalvoNumber(int value)
{
    if (value < 0 || value >= kGalvoCount) {
        qWarning().noquote() << QStringLiteral("振镜号超出范围:") + QString::number(value);
        return false;
    }
    return ov::assignIfChanged(m_selectGalvoNumber, value);
}

bool KGalvoCali::acceptGalvoRange(double value)
{
    // The finite test is needed beside the bounds, since NaN compares false with both and would
    // pass them. Zero is accepted here; code that divides by or depends on the field has to deal
    // with it.
    if (!std::isfinite(value) || value < 0 || value > kMaxGalvoRange) {
        qWarning().noquote() << QStringLiteral("振镜范围无效:") + QString::number(value);
        return false;
    }
    return ov::assignIfChanged(m_galvoCaliRange, value);
}

// Writes through the property system, so the setters' checks and change signals apply as for a
// change from QML. A key absent from the object leaves its property at the present value. Each key
// must match a Q_PROPERTY name exactly, because the lookup is by text at run time and the compiler
// does not notice a renamed property.
void KGalvoCali::readParaJson(const QJsonObject& obj)
{
    const QMetaObject* mo = metaObject();
    for (const char* key : kParaKeys) {
        const auto it = obj.constFind(QLatin1String(key));
        if (it == obj.constEnd())
            continue;
        const QMetaProperty p = mo->property(mo->indexOfProperty(key));
        switch (p.userType()) {
        case QMetaType::Int: p.write(this, ov::jsonInt(*it)); break;
        case QMetaType::Bool: p.write(this, ov::jsonBool(*it)); break;
        default: p.write(this, ov::jsonDouble(*it)); break;
        }
    }
}

// The counterpart of readParaJson over the same key table, so a key added there is both saved and
// loaded. Here too the property's declared type picks the JSON type.
QJsonObject KGalvoCali::writeParaJson() const
{
    QJsonObject obj;
    const QMetaObject* mo = metaObject();
    for (const char* key : kParaKeys) {
        const QMetaProperty p = mo->property(mo->indexOfProperty(key));
        const QVariant v = p.read(this);
        switch (p.userType()) {
        case QMetaType::Int: obj.insert(QLatin1String(key), v.toInt()); break;
        case QMetaType::Bool: obj.insert(QLatin1String(key), v.toBool()); break;
        default: obj.insert(QLatin1String(key), v.toDouble()); break;
        }
    }
    return obj;
}

// Neutral correction: factors 1, offsets and angles 0, no swap or reversal. The caliTest marking
// values are not touched although they belong to the set file, so a newly added set takes over
// those currently in use.
void KGalvoCali::resetParameters()
{
    setGalvoCaliRange(100);
    setGalvoCaliLf(100);
    setGalvoCaliKnx(1);
    setGalvoCaliKny(1);
    setGalvoCaliKpx(1);
    setGalvoCaliKpy(1);
    setGalvoCaliDnx(0);
    setGalvoCaliDny(0);
    setGalvoCaliDpx(0);
    setGalvoCaliDpy(0);
    setGalvoCaliTnx(0);
    setGalvoCaliTny(0);
    setGalvoCaliTpx(0);
    setGalvoCaliTpy(0);
    setCali2ScaleX(500);
    setCali2ScaleY(500);
    setGalvoCaliSwt(false);
    setGalvoCaliRvy(false);
    setGalvoCaliRvx(false);
    setXOffset(0);
    setYOffset(0);
    setRotateAngle(0);
    setFZCompensationMin(10);
    setFZCompensationMax(-10);
    setFZValueDelay(1);
    setCurZMaxComp(10);
}

void KGalvoCali::loadGalvoCali(int nGalvoNo)
{
    // An empty list refuses every number, 0 included, and the properties keep the previous set.
    if (nGalvoNo < 0 || nGalvoNo >= m_galvoCaliList.size()) {
        qWarning().noquote() << QStringLiteral("没有振镜号对应的校正文件:") + QString::number(nGalvoNo);
        return;
    }
    // One suffix is enough for this test: all three are four bytes long, so a name that fits with
    // one fits with the others.
    if (setFile(m_galvoCaliList[nGalvoNo], ".ovm").isEmpty())
        return;
    loadSetFiles(ov::safeFileName(m_galvoCaliList[nGalvoNo]));
}

void KGalvoCali::loadSetFiles(const QString& name)
{
    const QString ovm = setFile(name, ".ovm");
    QFile file(ovm);
    // If the parameter file cannot be opened, the parameters stay as they are, but the grid and Z
    // files are still loaded below.
    if (file.open(QIODevice::ReadOnly)) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        file.close();
        // Valid JSON that is not an object, such as an array, also counts as damaged. m_keptBad
        // limits the copy and the notice to one per path, however often the set is selected again.
        if ((error.error != QJsonParseError::NoError || !doc.isObject()) && !m_keptBad.contains(ovm)) {
            m_keptBad.insert(ovm);
            ov::keepAsBad(ovm, tr("校正参数文件已损坏，原文件已保存为 "), tr("校正参数文件已损坏，无法保存副本 "));
        }
        const QJsonObject obj = doc.object();
        // A damaged file yields an empty object and ends here with the defaults, as does a plain
        // {}, though that one is not kept as bad.
        if (obj.isEmpty())
            resetParameters();
        else
            readParaJson(obj);
    }
    setCurrentCaliFile(setFile(name, ".txt"));
    m_curData.load(m_currentCaliFile);
    // Has to follow the load, as it derives the point index from the row count just read.
    loadDate();
    setCurrentZValueFile(setFile(name, ".zvt"));
    m_curData.loadZValue(m_currentZValueFile);
    loadZValue();
}

void KGalvoCali::createSetFiles(const QString& bare)
{
    const QString ovm = setFile(bare, ".ovm");
    QString error;
    // A failed write is logged and the grid and Z files are still written, so the caller is not
    // told.
    if (ov::saveWhole(ovm, QJsonDocument(writeParaJson()).toJson(QJsonDocument::Indented), &error))
        m_keptBad.remove(ovm);
    else
        qWarning().noquote() << QStringLiteral("写入失败:%1 %2").arg(ovm, error);
    setCurrentCaliFile(setFile(bare, ".txt"));
    // The grid is built from the current range and X scale, so these must be set beforehand; after
    // resetParameters they are 100 and 500.
    m_curData.initWithZ(m_galvoCaliRange, m_cali2ScaleX, 3, 3, 2);
    m_curData.save(m_currentCaliFile);
    setCurrentZValueFile(setFile(bare, ".zvt"));
    m_curData.saveZValue(m_currentZValueFile);
    loadZValue();
}

bool KGalvoCali::saveGalvoCali()
{
    if (m_selectGalvoNumber < 0 || m_selectGalvoNumber >= m_galvoCaliList.size()) {
        qWarning().noquote() << QStringLiteral("没有振镜号对应的校正文件:") + QString::number(m_selectGalvoNumber);
        return false;
    }
    const QString ovm = setFile(m_galvoCaliList[m_selectGalvoNumber], ".ovm");
    if (ovm.isEmpty())
        return false;
    QString error;
    if (!ov::saveWhole(ovm, QJsonDocument(writeParaJson()).toJson(QJsonDocument::Indented), &error)) {
        qWarning().noquote() << QStringLiteral("写入失败:%1 %2").arg(ovm, error);
        return false;
    }
    // Forgetting the path lets a later corruption of this file be copied and reported again.
    m_keptBad.remove(ovm);
    return true;
}

void KGalvoCali::addGalvoCali(QString name)
{
    if (name.isEmpty())
        return;
    const QString ovm = setFile(name, ".ovm");
    if (ovm.isEmpty())
        return;
    // The list holds the reduced name, the same one used for the files, so the duplicate test
    // below compares like with like.
    const QString bare = ov::safeFileName(name);
    // An existing set is chosen, not overwritten; its files stay as they are.
    if (m_galvoCaliList.contains(bare)) {
        KMarkSetting::ins()->setGalvoCaliName(bare);
        loadGalvoCali(m_selectGalvoNumber);
        return;
    }
    resetParameters();
    createSetFiles(bare);
    // Appending keeps the positions of the earlier sets, on which the galvo numbers depend.
    setGalvoCaliList(m_galvoCaliList + QStringList{bare});
    KMarkSetting::ins()->setGalvoCaliName(bare);
}

void KGalvoCali::removeGalvoCali(QString name)
{
    if (!m_galvoCaliList.contains(name) || isProtectedName(name))
        return;
    for (const char* suffix : {".ovm", ".txt", ".zvt"}) {
        const QString path = setFile(name, suffix);
        if (!path.isEmpty())
            QFile::remove(path);
    }
    // The change is made on a copy and handed to the setter, so that listeners get the change
    // signal.
    QStringList list = m_galvoCaliList;
    list.removeOne(name);
    setGalvoCaliList(list);
    KMarkSetting::ins()->setGalvoCaliName(QStringLiteral("default"));
    loadGalvoCali(m_selectGalvoNumber);
}

// Maps the grid's row count to the index of the point choice, (rows - 3) / 2: 7 rows give 2. Other
// counts leave the index unchanged.
void KGalvoCali::loadDate()
{
    switch (m_curData.m_nRows) {
    case 3: setCaliPointIndex(0); break;
    case 5: setCaliPointIndex(1); break;
    case 7: setCaliPointIndex(2); break;
    case 9: setCaliPointIndex(3); break;
    case 11: setCaliPointIndex(4); break;
    default: break;
    }
}

void KGalvoCali::openCheckFile()
{
    const QString path =
        KPromptService::ins()->getOpenFileName(tr("打开文件"), QString(), QStringLiteral("All files (*.txt)"));
    if (path.isEmpty())
        return;
    setCurrentCaliFile(path);
    loadDate();
}

void KGalvoCali::cutRangeSetting()
{
    KDeviceConfig* config = KDeviceConfig::ins();
    // The field is centred on the origin with Y upward: a range of 100 gives left -50, top 50,
    // right 50 and bottom -50.
    const double half = m_galvoCaliRange / 2;
    config->setCutRangeLeft(-half);
    config->setCutRangeTop(half);
    config->setCutRangeRight(half);
    config->setCutRangeBottom(-half);
    emit KDrawingView::ins()->notifyUpdate();
}
