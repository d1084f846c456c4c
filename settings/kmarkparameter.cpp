/*
 * Loads, saves and copies the per-layer lists of process values. The base class reads and writes
 * the plain fields; fromJson and toJson wrap it to convert the layer names between a list and one
 * joined string. Row 0 feeds the copying methods: useDefaultParameters copies it into a layer,
 * while setDefaultParameters fills it from a layer and then calls useDefaultParameters for each
 * following layer. Both end in copyEntry, which goes through the getters and setters.
 */
#include "settings/kmarkparameter.h"

#include <QDebug>
#include <QJsonArray>

namespace {

const QLatin1String kName("name");
const QLatin1Char kNameSeparator('|');

} // namespace

KMarkParameter* KMarkParameter::ins()
{
    static KMarkParameter instance;
    return &instance;
}

KMarkParameter::KMarkParameter() = default;

void KMarkParameter::fromJson(const QJsonObject& section)
{
    // The Z lists are written for the record but never read back.
    QJsonObject lists = section;
    lists.remove(QStringLiteral("ZFeedCount"));
    lists.remove(QStringLiteral("ZStartPos"));
    lists.remove(QStringLiteral("ZFeedStep"));
    KSettingsObject::fromJson(lists);

    // Without the key this method leaves the names as they are.
    const auto it = section.constFind(kName);
    if (it == section.constEnd())
        return;
    // Empty parts are kept: "a||b" names layer 1 "".
    const QStringList names = ov::jsonString(*it).split(kNameSeparator, Qt::KeepEmptyParts);
    // nameChanged is raised on the next line whether or not the loaded names differ.
    m_name.set(ov::layerShaped(names, QStringLiteral("Default")));
    ov::notifyOn(this, [this] { emit nameChanged(); });
}

QJsonObject KMarkParameter::toJson() const
{
    QJsonObject out = KSettingsObject::toJson();
    // A "|" inside a name would shift every later name on reload.
    QStringList names = name();
    // Only the copy is altered: "a|b" goes out as "a_b", while the name in memory keeps its bar
    // until the next load.
    for (QString& n : names)
        n.replace(kNameSeparator, QLatin1Char('_'));
    out.insert(kName, names.join(kNameSeparator));
    return out;
}

// Replaces one element by setting the whole list again. The member pointers let one body serve
// int, double, bool and string lists. Only the upper bound is tested here, so callers must pass
// indices of 0 or more.
template <class L>
void KMarkParameter::copyEntry(L (KMarkParameter::*get)() const, void (KMarkParameter::*set)(const L&), int from,
                               int to)
{
    L list = (this->*get)();
    if (from >= list.size() || to >= list.size())
        return;
    list[to] = list.at(from);
    (this->*set)(list);
}

// A per-layer list missing here keeps the layer's own value, as workModel and stratAngle do.
// useDefaultParameter is left out too, so a copy never changes whether a layer follows row 0.
void KMarkParameter::copyDefaultSet(int from, int to)
{
    copyEntry(&KMarkParameter::repeatCnt, &KMarkParameter::setRepeatCnt, from, to);
    copyEntry(&KMarkParameter::markSpeed, &KMarkParameter::setMarkSpeed, from, to);
    copyEntry(&KMarkParameter::powerRatio, &KMarkParameter::setPowerRatio, from, to);
    copyEntry(&KMarkParameter::freq, &KMarkParameter::setFreq, from, to);
    copyEntry(&KMarkParameter::qPulseWidth, &KMarkParameter::setQPulseWidth, from, to);
    copyEntry(&KMarkParameter::laserOnDelay, &KMarkParameter::setLaserOnDelay, from, to);
    copyEntry(&KMarkParameter::laserOffDelay, &KMarkParameter::setLaserOffDelay, from, to);
    copyEntry(&KMarkParameter::polyDelay, &KMarkParameter::setPolyDelay, from, to);
    copyEntry(&KMarkParameter::useVarPolyDelay, &KMarkParameter::setUseVarPolyDelay, from, to);
    copyEntry(&KMarkParameter::markDelay, &KMarkParameter::setMarkDelay, from, to);
    copyEntry(&KMarkParameter::jumpSpeed, &KMarkParameter::setJumpSpeed, from, to);
    copyEntry(&KMarkParameter::minJumpDelay, &KMarkParameter::setMinJumpDelay, from, to);
    copyEntry(&KMarkParameter::maxJumpDelay, &KMarkParameter::setMaxJumpDelay, from, to);
    copyEntry(&KMarkParameter::jumpLengthLimit, &KMarkParameter::setJumpLengthLimit, from, to);
    copyEntry(&KMarkParameter::fHeightList, &KMarkParameter::setFHeightList, from, to);
    copyEntry(&KMarkParameter::nWorkTimesList, &KMarkParameter::setNWorkTimesList, from, to);
    copyEntry(&KMarkParameter::fFocusPosList, &KMarkParameter::setFFocusPosList, from, to);
    copyEntry(&KMarkParameter::fLargeFaceHeightList, &KMarkParameter::setFLargeFaceHeightList, from, to);
    copyEntry(&KMarkParameter::fLargeFaceFocusPosList, &KMarkParameter::setFLargeFaceFocusPosList, from, to);
    copyEntry(&KMarkParameter::fLargeFaceLineAccelerationList, &KMarkParameter::setFLargeFaceLineAccelerationList, from,
              to);
    copyEntry(&KMarkParameter::fLargeFaceTurnAccelerationList, &KMarkParameter::setFLargeFaceTurnAccelerationList, from,
              to);
    copyEntry(&KMarkParameter::fLineWidthList, &KMarkParameter::setFLineWidthList, from, to);
    copyEntry(&KMarkParameter::nLargeFaceWorkTimesList, &KMarkParameter::setNLargeFaceWorkTimesList, from, to);
    copyEntry(&KMarkParameter::fLargeFaceTargetSpeedList, &KMarkParameter::setFLargeFaceTargetSpeedList, from, to);
    // Of the flying values only these four are copied; block size, velocity, angle and fill lists
    // stay with their layer.
    copyEntry(&KMarkParameter::flyJumpSpeed, &KMarkParameter::setFlyJumpSpeed, from, to);
    copyEntry(&KMarkParameter::flyGalvoX, &KMarkParameter::setFlyGalvoX, from, to);
    copyEntry(&KMarkParameter::flyGalvoY, &KMarkParameter::setFlyGalvoY, from, to);
    copyEntry(&KMarkParameter::flySpacingCir, &KMarkParameter::setFlySpacingCir, from, to);
}

// Does not look at the layer's useDefaultParameter entry; callers that care test it first.
void KMarkParameter::useDefaultParameters(int layerIndex)
{
    if (layerIndex < 0 || layerIndex >= ov::kLayerCount)
        return;
    copyDefaultSet(0, layerIndex);
    copyEntry(&KMarkParameter::name, &KMarkParameter::setName, 0, layerIndex);
}

void KMarkParameter::setDefaultParameters(int layerIndex)
{
    if (layerIndex < 0 || layerIndex >= ov::kLayerCount)
        return;
    // The name is not copied into row 0. If the source layer follows the defaults itself, the loop
    // below gives it back its own values but replaces its name with that of row 0.
    copyDefaultSet(layerIndex, 0);
    const QList<bool> follows = useDefaultParameter();
    for (int i = 1; i < ov::kLayerCount; ++i) {
        if (follows.value(i))
            useDefaultParameters(i);
    }
    qInfo().noquote() << QStringLiteral("设置当前为默认参数");
}
