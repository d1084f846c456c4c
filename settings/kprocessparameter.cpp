/*
 * Moves process parameters between memory and JSON in two shapes: a section with whole lists, and
 * a flat object with one layer's value per list. fromJson and toJson handle the section through
 * the base class, with their own rules for airType and layerCurrentIndex. layerToJson and
 * layerFromJson walk fields() with the same filter, so both sides agree on the keys. Export and
 * import wrap these two in a file dialog, file access and error messages.
 */
#include "settings/kprocessparameter.h"

#include "base/kpromptservice.h"
#include "base/ovfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QMetaProperty>

namespace {

const QLatin1String kAirType("airType");
const QLatin1String kLayerCurrentIndex("layerCurrentIndex");

// Speed set 1's accelerations travel with the setup file and documents, not with a layer.
bool inStoreFile(const char* name)
{
    return qstrcmp(name, "lineAccelerate1") != 0 && qstrcmp(name, "arcAccelerate1") != 0;
}

QString storeFilter() { return QStringLiteral("OVCut Store (*.opp)"); }

} // namespace

KProcessParameter* KProcessParameter::ins()
{
    static KProcessParameter instance;
    return &instance;
}

KProcessParameter::KProcessParameter(QObject* parent) : KSettingsObject(parent) { setLayerCurrentIndex(1); }

void KProcessParameter::fromJson(const QJsonObject& section)
{
    // airType truncates its numbers where every other integer list takes whole numbers only.
    QJsonObject rest = section;
    rest.remove(kAirType);
    KSettingsObject::fromJson(rest);

    // A missing key or a value that is not an array leaves airType as it is.
    const auto it = section.constFind(kAirType);
    if (it == section.constEnd() || !it->isArray())
        return;
    const QJsonArray a = it->toArray();
    const int written = m_airType.edit([&a](QList<int>& list) {
        // The shorter side sets the limit: three stored values rewrite entries 0 to 2 and the rest
        // stay, while surplus stored values are ignored.
        const int n = qMin(int(list.size()), int(a.size()));
        for (int i = 0; i < n; ++i)
            list[i] = ov::jsonInt(a.at(i), ov::IntRule::Truncate);
        return n;
    });
    // One signal per element written, raised after the edit has finished and even when the values
    // are equal.
    for (int i = 0; i < written; ++i)
        ov::notifyOn(this, [this] { emit airTypeChanged(); });
}

QJsonObject KProcessParameter::toJson() const
{
    QJsonObject out = KSettingsObject::toJson();
    // A single integer has no list form: the section keeps the key with nothing in it.
    out.insert(kLayerCurrentIndex, QJsonArray());
    return out;
}

// A layer outside the range gives an empty object.
QJsonObject KProcessParameter::layerToJson(int layerIndex) const
{
    QJsonObject out;
    if (layerIndex < 0 || layerIndex >= ov::kLayerCount)
        return out;
    for (const ov::FieldBase* f : fields()) {
        if (!f->isList() || !inStoreFile(f->name()))
            continue;
        // Past the end of a list at() yields an undefined value, and inserting that leaves the key
        // out.
        out.insert(QLatin1String(f->name()), f->json().toArray().at(layerIndex));
    }
    return out;
}

// Keys missing from the object leave the layer's values alone, but a present value of the wrong
// type is replaced by zero, false or an empty string.
void KProcessParameter::layerFromJson(const QJsonObject& object, int layerIndex)
{
    if (layerIndex < 0 || layerIndex >= ov::kLayerCount)
        return;
    const QMetaObject* mo = metaObject();
    for (ov::FieldBase* f : fields()) {
        if (!f->isList() || !inStoreFile(f->name()))
            continue;
        const auto it = object.constFind(QLatin1String(f->name()));
        if (it == object.constEnd())
            continue;
        // The field itself does not tell its element type here, so it is taken from the Qt
        // property; this needs both to have the same name.
        const QMetaProperty p = mo->property(mo->indexOfProperty(f->name()));
        const int type = p.userType();
        QJsonValue value;
        // Text "5" for a double list becomes 0, and 2.9 for an int list becomes 2. List types not
        // tested for are treated as strings.
        if (type == qMetaTypeId<QList<double>>())
            value = it->isDouble() ? it->toDouble() : 0.0;
        else if (type == qMetaTypeId<QList<int>>())
            value = ov::jsonInt(*it, ov::IntRule::Truncate);
        else if (type == qMetaTypeId<QList<bool>>())
            value = it->isBool() ? it->toBool() : false;
        else
            value = it->isString() ? it->toString() : QString();

        // The whole list with this layer's entry replaced, stored only when it differs.
        QJsonArray list = f->json().toArray();
        list[layerIndex] = value;
        // The signal is looked up by index because one loop serves every list; an unchanged list
        // raises none.
        if (f->readAssign(list))
            ov::notifyOn(this, p.notifySignalIndex());
    }
}

void KProcessParameter::exportProcessParameter(int layerIndex)
{
    const QString name = KPromptService::ins()->getSaveFileName(tr("导出工艺参数"), QString(), storeFilter());
    // An empty name means the dialog was cancelled.
    if (name.isEmpty())
        return;
    const QByteArray bytes = QJsonDocument(layerToJson(layerIndex)).toJson(QJsonDocument::Indented);
    QString error;
    if (!ov::saveWhole(name, bytes, &error)) {
        const QString text = tr("工艺参数导出失败: %1 (%2)").arg(name, error);
        qWarning().noquote() << text;
        KPromptService::ins()->box(KPrompt::Warning, QString(), text);
    }
}

void KProcessParameter::importProcessParameter(int layerIndex)
{
    const QString name = KPromptService::ins()->getOpenFileName(tr("导入工艺参数"), QString(), storeFilter());
    if (name.isEmpty())
        return;
    QFile file(name);
    // Each failure fills this text, so reporting happens in one place and the layer is touched
    // only when it stays empty.
    QString problem;
    QJsonObject object;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = tr("工艺参数文件无法打开: %1 (%2)").arg(name, file.errorString());
    } else {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        // Valid JSON with an array at the top is refused too, since values are found by key.
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            problem = tr("不是有效的工艺参数文件: %1").arg(name);
        else
            object = doc.object();
    }
    if (!problem.isEmpty()) {
        qWarning().noquote() << problem;
        KPromptService::ins()->box(KPrompt::Warning, QString(), problem);
        return;
    }
    layerFromJson(object, layerIndex);
}
