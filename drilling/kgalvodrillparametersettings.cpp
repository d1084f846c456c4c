/*
 * Holds the stored drilling table in memory and moves it to and from a JSON file. The constructor
 * loads the default file, so the table is filled before the first caller gets the instance.
 * Reading merges: keys found in the file overwrite fields, the others keep their value. Saving
 * works on a copy of the table, sets an unreadable old file aside, and then writes the new one.
 * The field list macro drives comparison, writing and reading alike, so a field added there takes
 * part in all three.
 */
#include "drilling/kgalvodrillparametersettings.h"

#include "base/kpromptservice.h"
#include "base/ovfiles.h"
#include "base/ovpaths.h"
#include "settings/jsoncodec.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

// Doubles are compared exactly, with no tolerance.
bool GalvoDrillParam::operator==(const GalvoDrillParam& o) const
{
// Each field adds "&& member == o.member" to the leading true. The two top chamfer members are
// compared by name after the list; writing and reading walk the list alone, so a member outside it
// does not reach the file.
#define OV_GALVO_DRILL_EQ(T, member, key, def) &&member == o.member
    return true OV_GALVO_DRILL_FIELDS(OV_GALVO_DRILL_EQ) && chamferDiameterTop == o.chamferDiameterTop
        && chamferHeightTop == o.chamferHeightTop;
#undef OV_GALVO_DRILL_EQ
}

namespace {

// Overloads let the field macros call one name and have the member's type choose the conversion.
QJsonValue toValue(const QString& v) { return QJsonValue(v); }
QJsonValue toValue(int v) { return QJsonValue(v); }
QJsonValue toValue(double v) { return QJsonValue(v); }
QJsonValue toValue(bool v) { return QJsonValue(v); }

// The counterparts for reading: the type of the out argument picks the conversion.
void read(const QJsonValue& v, QString& out) { out = ov::jsonString(v); }
void read(const QJsonValue& v, int& out) { out = ov::jsonInt(v); }
void read(const QJsonValue& v, double& out) { out = ov::jsonDouble(v); }
// The two switches of a record were also written as numbers: any number but 0 is true.
void read(const QJsonValue& v, bool& out) { out = v.isDouble() ? v.toDouble() != 0 : ov::jsonBool(v); }

QJsonObject headToJson(const GalvoDrillParam& p)
{
    QJsonObject o;
#define OV_GALVO_DRILL_WRITE(T, member, key, def) o.insert(QStringLiteral(key), toValue(p.member));
    OV_GALVO_DRILL_FIELDS(OV_GALVO_DRILL_WRITE)
#undef OV_GALVO_DRILL_WRITE
    return o;
}

// Testing for the key first is what makes a partial record harmless: without it an absent key
// would be converted from an undefined value and overwrite the field.
void headFromJson(const QJsonObject& o, GalvoDrillParam& p)
{
#define OV_GALVO_DRILL_READ(T, member, key, def)                                                                       \
    if (o.contains(QStringLiteral(key)))                                                                               \
        read(o.value(QStringLiteral(key)), p.member);
    OV_GALVO_DRILL_FIELDS(OV_GALVO_DRILL_READ)
#undef OV_GALVO_DRILL_READ
}

// Keys count from 0, as the array does: the first record is "Layer0" / "Galvo0". Changing these
// texts makes existing files unreadable, as their layers would be skipped.
QString layerKey(int i) { return QStringLiteral("Layer%1").arg(i); }
QString headKey(int j) { return QStringLiteral("Galvo%1").arg(j); }

} // namespace

KGalvoDrillParameterSettings* KGalvoDrillParameterSettings::ins()
{
    static KGalvoDrillParameterSettings instance;
    return &instance;
}

// A missing file is no error: the table then keeps the defaults of its records.
KGalvoDrillParameterSettings::KGalvoDrillParameterSettings() { loadSetup(QString()); }

QString KGalvoDrillParameterSettings::defaultPath()
{
    return ov::appDir() + QStringLiteral("/data/galvoDrillParams.json");
}

// Writes every layer and head, including those at their defaults, so a saved file is complete.
QJsonObject KGalvoDrillParameterSettings::toJson(const GalvoDrillTable& table)
{
    QJsonObject top;
    for (int i = 0; i < kGalvoDrillLayers; ++i) {
        QJsonObject layer;
        layer.insert(QStringLiteral("penOn"), table[size_t(i)].penOn);
        for (int j = 0; j < GalvoDrillLayer::kHeads; ++j)
            layer.insert(headKey(j), headToJson(table[size_t(i)].heads[size_t(j)]));
        top.insert(layerKey(i), layer);
    }
    return top;
}

// Merges into the table given. A layer or head that is absent, or is not an object, is skipped as
// a unit; a file holding only "Layer3" with "Galvo1" changes that one head and leaves the rest.
void KGalvoDrillParameterSettings::fromJson(const QJsonObject& top, GalvoDrillTable& table)
{
    for (int i = 0; i < kGalvoDrillLayers; ++i) {
        const QJsonValue lv = top.value(layerKey(i));
        if (!lv.isObject())
            continue;
        const QJsonObject layer = lv.toObject();
        GalvoDrillLayer& out = table[size_t(i)];
        if (layer.contains(QStringLiteral("penOn")))
            out.penOn = ov::jsonBool(layer.value(QStringLiteral("penOn")));
        for (int j = 0; j < GalvoDrillLayer::kHeads; ++j) {
            const QJsonValue hv = layer.value(headKey(j));
            if (hv.isObject())
                headFromJson(hv.toObject(), out.heads[size_t(j)]);
        }
    }
}

// Loading a second file does not reset the table first, so fields absent from it keep their values
// from before.
void KGalvoDrillParameterSettings::loadSetup(const QString& path)
{
    QFile f(path.isEmpty() ? defaultPath() : path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    qDebug("KGalvoDrillParameterSettings::loadSetup...");
    // Parsed before the lock is taken, so readers wait only for the merge. Text that does not
    // parse gives an empty object, and the merge then changes nothing.
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    std::lock_guard<std::recursive_mutex> g(m_lock);
    fromJson(doc.object(), m_table);
}

bool KGalvoDrillParameterSettings::saveSetup(const QString& path)
{
    const QString file = path.isEmpty() ? defaultPath() : path;
    // The directory may not exist at the first save.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A file that is there but does not parse is kept before it is replaced.
    {
        QFile old(file);
        if (old.exists() && old.open(QIODevice::ReadOnly)) {
            QJsonParseError err;
            const QJsonDocument doc = QJsonDocument::fromJson(old.readAll(), &err);
            old.close();
            // Valid JSON with an array at the top counts as damaged too, because loading needs an
            // object.
            if (err.error != QJsonParseError::NoError || !doc.isObject())
                ov::keepAsBad(file, tr("钻孔参数文件已损坏，原文件已保存为 "), tr("钻孔参数文件已损坏，无法保存副本 "));
        }
    }
    // table() copies under the lock and releases it; formatting and writing then work on that copy
    // while other threads go on reading.
    const QByteArray bytes = QJsonDocument(toJson(table())).toJson(QJsonDocument::Indented);
    QString error;
    if (!ov::saveWhole(file, bytes, &error)) {
        qWarning().noquote() << QStringLiteral("钻孔参数保存失败: %1 %2").arg(file, error);
        KPromptService::ins()->showNotice(this, tr("钻孔参数保存失败: ") + file);
        return false;
    }
    qInfo("参数保存成功");
    return true;
}

GalvoDrillTable KGalvoDrillParameterSettings::table() const
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_table;
}

// Replaces all layers in one step under the lock, so no reader sees a mixture of old and new. The
// file is untouched until saveSetup.
void KGalvoDrillParameterSettings::setTable(const GalvoDrillTable& table)
{
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_table = table;
}

// Copies one head's record whole, so its fields belong together even if the table is replaced
// right after.
GalvoDrillParam KGalvoDrillParameterSettings::param(int layer, int head) const
{
    if (!ov::validDrillIndex(layer, head))
        return GalvoDrillParam();
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_table[size_t(layer)].heads[size_t(head)];
}

// Out of range gives false here, whereas the editing copy returns the record's default and logs
// the refusal.
bool KGalvoDrillParameterSettings::penOn(int layer) const
{
    if (layer < 0 || layer >= kGalvoDrillLayers)
        return false;
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_table[size_t(layer)].penOn;
}
