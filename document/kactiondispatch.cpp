#include "document/kactiondispatch.h"
#include "base/kcallrecorder.h"
#include "document/kdrawingdocument.h"
#include "settings/kusersetting.h"
#include "settings/layers.h"
#include "base/ovfiles.h"
#include "settings/setupsections.h"

#include <QColor>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

KActionDispatch* KActionDispatch::ins()
{
    static KActionDispatch instance;
    return &instance;
}

KActionDispatch::KActionDispatch() = default;

void KActionDispatch::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::init"));
    if (!loadSetup())
        saveSetup();
}

bool KActionDispatch::deInit()
{
    KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::deInit"));
    return saveSetup();
}

QString KActionDispatch::setupFileName()
{
    return QCoreApplication::applicationName() + QStringLiteral(".json");
}

bool KActionDispatch::loadSetup()
{
    QFile file(setupFileName());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if ((error.error != QJsonParseError::NoError || !doc.isObject()) && !bytes.trimmed().isEmpty()) {
        // Keep what the user had before the next save replaces it.
        ov::keepAsBad(setupFileName(), QStringLiteral("设置文件损坏，已另存为 "), QStringLiteral("设置文件损坏，无法另存为 "));
    }
    ov::SetupSections::ins().read(doc.object());
    return true;
}

bool KActionDispatch::saveSetup()
{
    QString error;
    if (ov::saveWholeFrom(setupFileName(), [] {
            return QJsonDocument(ov::SetupSections::ins().write()).toJson(QJsonDocument::Indented);
        }, &error))
        return true;
    qWarning().noquote() << QStringLiteral("设置文件无法写入: %1 (%2)").arg(setupFileName(), error);
    return false;
}

void KActionDispatch::setRelativeDocked(int type)
{
    // Least form until the entity store lands: records the call and keeps the anchor.
    KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::setRelativeDocked(%1)").arg(type));
    KUserSetting::ins()->setDockedType(type);
}

QVariantList KActionDispatch::layerColor() const
{
    // The drawing's own layer colours, so the pen buttons match what the view paints.
    QVariantList colors;
    for (const QColor& c : KDrawingDocument::layerColor())
        colors.append(c);
    return colors;
}

void KActionDispatch::selectAll() { KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::selectAll")); }

void KActionDispatch::reset() { KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::reset")); }

void KActionDispatch::eraseSelected() { KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::eraseSelected")); }

void KActionDispatch::setLayerIndex(int value)
{
    KCallRecorder::ins()->record(QStringLiteral("KActionDispatch::setLayerIndex(%1)").arg(value));
}

QVariantList KActionDispatch::countByLayerIndex() const
{
    QVariantList counts;
    for (int i = 0; i < ov::kLayerCount; ++i)
        counts.append(i < m_layerCounts.size() ? m_layerCounts.at(i) : 0);
    return counts;
}
