// The parameter library of KMarkParameter: named sets of one layer's values together with the
// work settings, kept in "VTRMarkingConfig.json" in the data directory.

#include "base/kpromptservice.h"
#include "base/ovfiles.h"
#include "base/ovpaths.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"
#include "settings/kworkparamsettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <functional>
#include <vector>

namespace {

const QString kLibraryFile = QStringLiteral("VTRMarkingConfig.json");
const QString kLibrary = QStringLiteral("markParameterLibrary");
const QString kDefault = QStringLiteral("Default");
// Members every write carries over; anything else at the top is dropped.
const QLatin1String kCarried[] = {QLatin1String("markParameter"), QLatin1String("markSetting")};

// Left without a body on purpose: a list of another element type does not build until it gets its
// own specialization.
template <class E>
E element(const QJsonValue& v);
template <>
int element<int>(const QJsonValue& v)
{
    return ov::jsonInt(v);
}
template <>
double element<double>(const QJsonValue& v)
{
    return ov::jsonDouble(v);
}
template <>
bool element<bool>(const QJsonValue& v)
{
    return ov::jsonBool(v);
}
template <>
QString element<QString>(const QJsonValue& v)
{
    return ov::jsonString(v);
}

// One per-layer list as an entry member.
struct LayerKey {
    // Holds a pointer to the characters, not a copy, so the key has to be a string literal.
    QLatin1String key;
    // False affects writing only: fromLibraryJson still applies the member when an entry carries
    // it.
    bool written; // entries written by the library hold it
    std::function<QJsonValue(const KMarkParameter&, int)> read;
    std::function<void(KMarkParameter&, const QJsonValue&, int)> apply;
};

// Builds both accessors from one getter and setter pair. The element type comes from the list
// type, so a key cannot be read with the wrong conversion.
template <class L>
LayerKey layerKey(const char* key, L (KMarkParameter::*get)() const, void (KMarkParameter::*set)(const L&),
                  bool written = true)
{
    using E = typename L::value_type;
    return {QLatin1String(key), written,
            [get](const KMarkParameter& p, int layer) { return QJsonValue((p.*get)().value(layer)); },
            [get, set](KMarkParameter& p, const QJsonValue& v, int layer) {
                // The getter returns a copy, so the changed list must go back through the setter
                // to take effect. A layer past the end is ignored; negative layers are ruled out
                // by validLayer in the callers.
                L list = (p.*get)();
                if (layer >= list.size())
                    return;
                list[layer] = element<E>(v);
                (p.*set)(list);
            }};
}

// In the order an entry is applied.
const std::vector<LayerKey>& layerKeys()
{
    using P = KMarkParameter;
    // The texts are the member names in the library file, so changing one makes values stored
    // under the old name go unread. A list that is not in this table, such as stratAngle or
    // flyBlockSizeX, is neither stored nor restored. Since useDefaultParameter is in it, applying
    // an entry can switch whether the layer follows row 0.
    static const std::vector<LayerKey> keys = {
        layerKey("useDefaultParameter", &P::useDefaultParameter, &P::setUseDefaultParameter),
        layerKey("repeatCnt", &P::repeatCnt, &P::setRepeatCnt, false),
        layerKey("markSpeed", &P::markSpeed, &P::setMarkSpeed),
        layerKey("powerRatio", &P::powerRatio, &P::setPowerRatio),
        layerKey("freq", &P::freq, &P::setFreq),
        layerKey("qPulseWidth", &P::qPulseWidth, &P::setQPulseWidth),
        layerKey("laserOnDelay", &P::laserOnDelay, &P::setLaserOnDelay),
        layerKey("laserOffDelay", &P::laserOffDelay, &P::setLaserOffDelay),
        layerKey("polyDelay", &P::polyDelay, &P::setPolyDelay),
        layerKey("workModel", &P::workModel, &P::setWorkModel),
        layerKey("useVarPolyDelay", &P::useVarPolyDelay, &P::setUseVarPolyDelay, false),
        layerKey("jumpSpeed", &P::jumpSpeed, &P::setJumpSpeed),
        layerKey("minJumpDelay", &P::minJumpDelay, &P::setMinJumpDelay),
        layerKey("maxJumpDelay", &P::maxJumpDelay, &P::setMaxJumpDelay),
        layerKey("jumpLengthLimit", &P::jumpLengthLimit, &P::setJumpLengthLimit),
        layerKey("markDelay", &P::markDelay, &P::setMarkDelay),
        layerKey("fHeightList", &P::fHeightList, &P::setFHeightList),
        layerKey("nWorkTimesList", &P::nWorkTimesList, &P::setNWorkTimesList),
        layerKey("fFocusPosList", &P::fFocusPosList, &P::setFFocusPosList),
        layerKey("fLargeFaceFocusPosList", &P::fLargeFaceFocusPosList, &P::setFLargeFaceFocusPosList),
        layerKey("fLargeFaceHeightList", &P::fLargeFaceHeightList, &P::setFLargeFaceHeightList),
        layerKey("fLargeFaceLineAccelerationList", &P::fLargeFaceLineAccelerationList,
                 &P::setFLargeFaceLineAccelerationList),
        layerKey("fLargeFaceTurnAccelerationList", &P::fLargeFaceTurnAccelerationList,
                 &P::setFLargeFaceTurnAccelerationList),
        layerKey("fLargeFaceTargetSpeedList", &P::fLargeFaceTargetSpeedList, &P::setFLargeFaceTargetSpeedList),
        layerKey("nLargeFaceWorkTimesList", &P::nLargeFaceWorkTimesList, &P::setNLargeFaceWorkTimesList),
        layerKey("fLineWidthList", &P::fLineWidthList, &P::setFLineWidthList),
        layerKey("flyJumpSpeed", &P::flyJumpSpeed, &P::setFlyJumpSpeed),
        layerKey("flyGalvoX", &P::flyGalvoX, &P::setFlyGalvoX),
        layerKey("flyGalvoY", &P::flyGalvoY, &P::setFlyGalvoY),
        layerKey("flySpacingCir", &P::flySpacingCir, &P::setFlySpacingCir),
        layerKey("name", &P::name, &P::setName),
    };
    return keys;
}

bool validLayer(int layer) { return layer >= 0 && layer < ov::kLayerCount; }

// The operator reads "确定" and "取消", not Qt's untranslated "OK" and "Cancel".
bool confirmed(const QString& text)
{
    KPrompt p;
    p.kind = KPrompt::Question;
    p.icon = KPrompt::Ask;
    p.text = text;
    p.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    p.defaultButton = QMessageBox::Ok;
    p.buttonTexts = {{QMessageBox::Ok, QCoreApplication::translate("KMarkParameter", "确定")},
                     {QMessageBox::Cancel, QCoreApplication::translate("KMarkParameter", "取消")}};
    // Any answer other than Ok counts as a refusal.
    return KPromptService::ins()->ask(p).button == QMessageBox::Ok;
}

// A missing member or one of another type counts as an empty object, so callers need no type check
// of their own.
QJsonObject asObject(const QJsonValue& v) { return v.isObject() ? v.toObject() : QJsonObject(); }

// The library file as it stands: missing (an empty library), readable, or there but not
// readable as a JSON object.
struct Library {
    // The callers treat the states differently: Missing is an empty library to all of them,
    // Unreadable stops each of them, and Damaged stops import and delete while export replaces the
    // file after keeping a copy.
    enum State { Missing, Read, Damaged, Unreadable } state = Missing;
    QJsonObject top;
    QJsonObject entries() const { return asObject(top.value(kLibrary)); }
};

Library readLibrary(const QString& path)
{
    Library lib;
    QFile f(path);
    if (!f.exists())
        return lib;
    if (!f.open(QIODevice::ReadOnly)) {
        lib.state = Library::Unreadable;
        return lib;
    }
    // A failed parse gives a null document, so isObject() also catches syntax errors and an empty
    // file, besides a top level that is an array.
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    if (!doc.isObject()) {
        lib.state = Library::Damaged;
        return lib;
    }
    lib.state = Library::Read;
    lib.top = doc.object();
    return lib;
}

// Writes the library whole: the carried members of the old file and the new entries.
bool writeLibrary(const QString& path, const QJsonObject& old, const QJsonObject& entries)
{
    QJsonObject top;
    // A carried member that the old file lacks is written as an empty object. With "markParameter"
    // and "other" in the old file, the new one holds "markParameter", an empty "markSetting" and
    // the entries.
    for (const QLatin1String& key : kCarried)
        top.insert(key, asObject(old.value(key)));
    top.insert(kLibrary, entries);
    if (ov::saveWhole(path, QJsonDocument(top).toJson(QJsonDocument::Indented)))
        return true;
    qWarning().noquote() << QStringLiteral("参数库保存失败: ") + path;
    return false;
}

// A damaged library is kept as "<name>.bad" before it is replaced.
bool keepDamaged(const QString& path)
{
    // An empty result counts as failure and makes the export stop before it overwrites the damaged
    // file.
    return !ov::keepAsBad(path, QStringLiteral("参数库文件已损坏，原文件已保存为 "),
                          QStringLiteral("参数库文件已损坏，无法保存副本 "))
                .isEmpty();
}

} // namespace

QJsonObject KMarkParameter::toLibraryJson(int layerIndex) const
{
    if (!validLayer(layerIndex))
        return QJsonObject();
    // The work settings go in first, so a layer value would replace a work setting stored under
    // the same key.
    QJsonObject entry = KWorkParamSettings::ins()->toJson();
    for (const LayerKey& k : layerKeys()) {
        if (k.written)
            entry.insert(k.key, k.read(*this, layerIndex));
    }
    return entry;
}

void KMarkParameter::fromLibraryJson(const QJsonObject& entry, int layerIndex)
{
    if (!validLayer(layerIndex))
        return;
    // The work settings are one shared object, not per layer: importing into one layer changes
    // them for all layers.
    KWorkParamSettings::ins()->fromLibraryEntry(entry);
    for (const LayerKey& k : layerKeys()) {
        // A key absent from the entry leaves the layer's value alone, so entries with fewer
        // members can still be applied.
        const auto it = entry.constFind(k.key);
        if (it != entry.constEnd())
            k.apply(*this, *it, layerIndex);
    }
}

// Runs in a fixed order: ask for the name, rename the layer, write the file, then extend the list
// of names. Cancelling or entering nothing ends it before anything changes.
void KMarkParameter::exportMarkParameter(QString name, int layerIndex)
{
    if (!validLayer(layerIndex))
        return;
    QString entered = name;
    if (!KPromptService::ins()->getText(tr("另存为"), tr("参数名称"), &entered) || entered.isEmpty())
        return;
    // Layer names are stored joined with "|": one inside a name would shift the later ones.
    if (entered.contains(QLatin1Char('|'))) {
        KPromptService::ins()->box(KPrompt::Warning, QString(), tr("参数名称不能包含字符\"|\""));
        return;
    }
    QStringList names = this->name();
    // Renamed before the entry is built, because toLibraryJson stores the layer's name inside it.
    // The index relies on the name list having an entry for every valid layer.
    names[layerIndex] = entered;
    setName(names);
    // "Default" turns the layer into the default row and returns before the file is touched, which
    // keeps that name out of the library.
    if (entered == kDefault) {
        setDefaultParameters(layerIndex);
        return;
    }

    const QString path = ov::dataFile(kLibraryFile);
    const Library lib = readLibrary(path);
    // A missing file passes both checks, so the first export creates it.
    if (lib.state == Library::Unreadable) {
        qWarning().noquote() << QStringLiteral("参数库文件无法读取，未保存: ") + path;
        return;
    }
    // After a damaged file lib.top is empty, so the new library holds just this one entry.
    if (lib.state == Library::Damaged && !keepDamaged(path))
        return;
    QJsonObject entries = lib.entries();
    // An entry already stored under this name is replaced without a question.
    entries.insert(entered, toLibraryJson(layerIndex));
    if (!writeLibrary(path, lib.top, entries))
        return;
    // Reached only after a successful write, so a failed export adds no name to the list.
    // Exporting again under a listed name adds no duplicate.
    KMarkDocument* doc = KMarkDocument::ins();
    QStringList listed = doc->libraryName();
    if (!listed.contains(entered)) {
        listed.append(entered);
        doc->setLibraryName(listed);
    }
}

void KMarkParameter::importMarkParameter(QString name, int layerIndex)
{
    if (!validLayer(layerIndex))
        return;
    // Only layer 0 needs consent, because its new values also spread to the layers that follow it.
    if (layerIndex == 0
        && !confirmed(QCoreApplication::translate("KMarkParameter", "您确定要应用当前参数为默认参数吗?")))
        return;
    // Returns before the loop at the end; for layer 0 this copies the row onto itself.
    if (name == kDefault) {
        useDefaultParameters(layerIndex);
        return;
    }

    const QString path = ov::dataFile(kLibraryFile);
    const Library lib = readLibrary(path);
    if (lib.state == Library::Damaged || lib.state == Library::Unreadable) {
        qWarning().noquote() << QStringLiteral("参数库文件已损坏或无法读取: ") + path;
    } else {
        // An unknown name yields an undefined value, which is not an object: the layer keeps its
        // values and a warning is logged. A missing file ends up here as well.
        const QJsonValue stored = lib.entries().value(name);
        if (stored.isObject())
            fromLibraryJson(stored.toObject(), layerIndex);
        else
            qWarning().noquote() << QStringLiteral("参数库中没有参数: ") + name;
    }

    // The flags are read after the import, and the loop starts at 1 because row 0 is the source.
    // If nothing was imported, the followers are just refreshed from the unchanged row.
    if (layerIndex == 0) {
        const QList<bool> follows = useDefaultParameter();
        for (int i = 1; i < ov::kLayerCount; ++i) {
            if (follows.value(i))
                useDefaultParameters(i);
        }
    }
}

void KMarkParameter::deleteMarkParameter(QString name)
{
    if (!confirmed(QCoreApplication::translate("KMarkParameter", "您确定要删除当前参数吗?")))
        return;
    // "Default" has no entry to remove, so the request ends here even after consent.
    if (name == kDefault)
        return;

    const QString path = ov::dataFile(kLibraryFile);
    const Library lib = readLibrary(path);
    if (lib.state == Library::Damaged || lib.state == Library::Unreadable) {
        qWarning().noquote() << QStringLiteral("参数库文件已损坏或无法读取，未删除参数: ") + name;
        return;
    }
    QJsonObject entries = lib.entries();
    // Removing an absent name does nothing, and the rest still runs, so a listed name without a
    // stored entry can be cleared from the list too.
    entries.remove(name);
    if (!writeLibrary(path, lib.top, entries))
        return;
    KMarkDocument* doc = KMarkDocument::ins();
    QStringList listed = doc->libraryName();
    // removeOne reports whether the name was there, so the list is set again only when it changed.
    if (listed.removeOne(name))
        doc->setLibraryName(listed);
}
