/*
 * Keeps a frequency curve and a power curve for each layer from 0 to 16 and converts them to and
 * from JSON for the document file, which reaches them through KCurveStore. KCurseDataModel edits a
 * copy of one of these curves, and flashCurseModel() exchanges that copy when the layer or the
 * kind changes. decode() ends by reloading the copy; encode() writes the tables as they stand, so
 * editor state has to be uploaded beforehand.
 */
#include "marking/kcursemanager.h"

#include "base/kcallrecorder.h"
#include "entity/curvesampling.h"
#include "marking/kcsplinefunc.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcurseview.h"
#include "settings/jsoncodec.h"
#include "settings/kprocessparameter.h"

#include <QDebug>
#include <QJsonArray>

namespace {

// These keys are the file format, shared by reading and writing; renaming one makes its value
// unreadable in existing files. Both kinds keep x under vs and differ in the y key.
const QString kFreq = QStringLiteral("freqVelocity");
const QString kPower = QStringLiteral("powerVelocity");
const QString kCurrentIndex = QStringLiteral("currentIndex");
const QString kIsAbsShow = QStringLiteral("isAbsShow");
const QString kShowType = QStringLiteral("showType");
const QString kXs = QStringLiteral("vs");
const QString kFreqYs = QStringLiteral("fs");
const QString kPowerYs = QStringLiteral("ps");

// The document file reaches the curves through the store interface.
const bool g_registered = (KCurveStore::setProvider([]() -> KCurveStore* { return KCurseManager::ins(); }), true);

void readCurve(const QJsonObject& root, const QString& key, const QString& ysKey, KCurseData& curve)
{
    // A missing key gives an empty object, so the curve ends up with no points rather than keeping
    // its old ones.
    const QJsonObject obj = root.value(key).toObject();
    curve.currentIndex = ov::jsonInt(obj.value(kCurrentIndex));
    curve.isAbsShow = ov::jsonBool(obj.value(kIsAbsShow));
    curve.showType = ov::jsonInt(obj.value(kShowType));
    // With vs [0.2, 0.8] and fs [0.3] the points are (0.2, 0.3) and (0.8, 0); surplus y values are
    // dropped.
    const QJsonArray ys = obj.value(ysKey).toArray();
    const QJsonArray xs = obj.value(kXs).toArray();
    curve.points.clear();
    // As many points as x values, in file order; a missing y counts as 0.
    for (int i = 0; i < xs.size(); ++i)
        curve.points.append(QPointF(ov::jsonDouble(xs.at(i)), ov::jsonDouble(i < ys.size() ? ys.at(i) : QJsonValue())));
}

QJsonObject writeCurve(const KCurseData& curve, const QString& ysKey)
{
    QJsonArray xs, ys;
    for (const QPointF& p : curve.points) {
        xs.append(p.x());
        ys.append(p.y());
    }
    return QJsonObject{{kCurrentIndex, curve.currentIndex},
                       {kIsAbsShow, curve.isAbsShow},
                       {kShowType, curve.showType},
                       {kXs, xs},
                       {ysKey, ys}};
}

} // namespace

QList<QPointF> KCurseData::defaultPoints()
{
    QList<QPointF> points;
    points << QPointF(0.2, 0.2) << QPointF(0.8, 0.8);
    return points;
}

KCurseManager* KCurseManager::ins()
{
    static KCurseManager instance;
    return &instance;
}

KCurseManager::KCurseManager()
{
    (void)g_registered;
    for (int i = 0; i < LayerCount; ++i) {
        m_freq.append(KCurseData());
        m_power.append(KCurseData());
    }
}

bool KCurseManager::validLayer(int layerIndex, const char* what)
{
    if (layerIndex >= 0 && layerIndex < LayerCount)
        return true;
    qWarning() << "curves:" << what << "ignores layer" << layerIndex << "(curves exist for layers 0..16)";
    return false;
}

bool KCurseManager::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KCurseManager::init"));
    if (m_inited)
        return true;
    m_inited = true;
    KProcessParameter* pp = KProcessParameter::ins();
    // Layer 0 is not followed; the layer list sets layerIndex itself for every layer.
    connect(pp, &KProcessParameter::layerCurrentIndexChanged, this, [this, pp] {
        const int layer = pp->layerCurrentIndex();
        if (layer != 0)
            setLayerIndex(layer);
    });
    connect(this, &KCurseManager::layerIndexChanged, this, &KCurseManager::flashCurseModel);
    connect(this, &KCurseManager::freqOrPowerChanged, this, &KCurseManager::flashCurseModel);
    return true;
}

void KCurseManager::deInit() { KCallRecorder::ins()->record(QStringLiteral("KCurseManager::deInit")); }

KCurseData& KCurseManager::currentCurseData() { return curseData(layerIndex(), freqOrPower()); }

KCurseData& KCurseManager::curseData(int layerIndex, bool freqOrPower)
{
    if (!validLayer(layerIndex, "curseData")) {
        // Callers get a reference they may write to, so a bad layer needs a target too. The spare
        // record is reset on each such call, which discards what an earlier caller wrote.
        m_outside = KCurseData();
        return m_outside;
    }
    return freqOrPower ? m_freq[layerIndex] : m_power[layerIndex];
}

void KCurseManager::copyToOther()
{
    // Only the points are copied, taken from the table by value; current index, showType and
    // isAbsShow of the other curve stay.
    const QList<QPointF> points = currentCurseData().points;
    curseData(layerIndex(), !freqOrPower()).points = points;
}

void KCurseManager::decode(const QJsonArray& root)
{
    // A short array leaves the remaining layers as they were: 3 elements fill layers 0 to 2. An
    // element that is not an object empties both curves of its layer.
    const int n = qMin(root.size(), int(LayerCount));
    for (int i = 0; i < n; ++i)
        decodeOne(i, root.at(i).toObject());
    if (root.size() > LayerCount)
        qWarning() << "curves: ignored" << root.size() - LayerCount << "layer objects past layer 16";
    // The editor's older copy must not be written back over what was just read.
    KCurseDataModel::ins()->download();
}

void KCurseManager::encode(QJsonArray& root) const
{
    // Layers are appended and their position is their index when read back, so root must be empty
    // on entry.
    for (int i = 0; i < LayerCount; ++i) {
        QJsonObject layer;
        encodeOne(i, layer);
        root.append(layer);
    }
}

void KCurseManager::decodeOne(int layerIndex, const QJsonObject& root)
{
    if (!validLayer(layerIndex, "decodeOne"))
        return;
    readCurve(root, kFreq, kFreqYs, m_freq[layerIndex]);
    readCurve(root, kPower, kPowerYs, m_power[layerIndex]);
}

void KCurseManager::encodeOne(int layerIndex, QJsonObject& root) const
{
    if (!validLayer(layerIndex, "encodeOne"))
        return;
    root.insert(kFreq, writeCurve(m_freq[layerIndex], kFreqYs));
    root.insert(kPower, writeCurve(m_power[layerIndex], kPowerYs));
}

QPolygonF KCurseManager::curvePolygon(int count, int layerIndex, bool freqOrPower) const
{
    if (!validLayer(layerIndex, "curvePolygon"))
        return QPolygonF();
    const KCurseData& curve = freqOrPower ? m_freq[layerIndex] : m_power[layerIndex];
    // curveToPolygon hands the points to the function itself.
    return curveToPolygon(count, curve.points, KCurveFuncPtr(new KSplineFunc), curve.showType);
}

void KCurseManager::flashCurseModel()
{
    KCurseDataModel* model = KCurseDataModel::ins();
    // layerIndex() and freqOrPower() already hold the new values here, so upload() without
    // arguments would store the old points under the new curve. Going from layer 1 to 2, this
    // writes layer 1, download() reads layer 2, and m_shownLayer becomes 2 last, ready for the
    // next change.
    model->upload(m_shownLayer, m_shownFreqOrPower);
    model->download();
    qDebug() << "curves: layer" << m_shownLayer << "->" << layerIndex();
    qDebug() << "curves: frequency curve" << m_shownFreqOrPower << "->" << freqOrPower();
    m_shownLayer = layerIndex();
    m_shownFreqOrPower = freqOrPower();
    KCurseView::ins()->update();
}

void KCurseManager::uploadEditor() { KCurseDataModel::ins()->upload(); }

void KCurseManager::reloadEditor()
{
    // Replaces the editor's copy without storing it first.
    KCurseDataModel::ins()->download();
    KCurseView::ins()->update();
}
