#include "settings/systemparameter.h"

#include <QDebug>
#include <QJsonValue>
#include <cmath>
#include <limits>

namespace {

const QLatin1String kFirmwareTag("MCC:");

// The stored vision type is truncated toward zero; anything outside the int range reads as 0.
int truncatedInt(const QJsonValue& v)
{
    if (!v.isDouble())
        return 0;
    const double t = std::trunc(v.toDouble());
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
        return 0;
    return int(t);
}

} // namespace

SystemParameter* SystemParameter::ins()
{
    static SystemParameter instance;
    return &instance;
}

SystemParameter::SystemParameter() = default;

void SystemParameter::fromJson(const QJsonObject& section)
{
    QJsonObject rest = section;
    const QString vision = QStringLiteral("visionType");
    rest.remove(vision);
    KSettingsObject::fromJson(rest);
    const auto it = section.constFind(vision);
    if (it != section.constEnd())
        setVisionType(truncatedInt(*it));
}

void SystemParameter::setCardCommandHook(CardCommandHook hook)
{
    std::lock_guard<std::recursive_mutex> l(settingsLock());
    m_cardHook = std::move(hook);
}

QString SystemParameter::askCard(int channel, const QString& command) const
{
    CardCommandHook hook;
    {
        std::lock_guard<std::recursive_mutex> l(settingsLock());
        hook = m_cardHook;
    }
    // No card table reachable: the same answer as a channel that is not open.
    if (!hook)
        return QStringLiteral(" ");
    return hook(channel, command);
}

int SystemParameter::cardProgramNumber(int mcc) { return mcc > 20230919 ? 3 : 2; }

QString SystemParameter::versionText(const QString& reply)
{
    QString text = reply;
    const int at = text.lastIndexOf(kFirmwareTag);
    if (at >= 0)
        text.insert(at, QLatin1Char('\n'));
    return text;
}

int SystemParameter::firmwareDate(const QString& text)
{
    const int at = text.lastIndexOf(kFirmwareTag);
    const QString tail = at >= 0 ? text.mid(at) : text;
    const int colon = tail.indexOf(QLatin1Char(':'));
    const int start = colon >= 0 ? colon + 1 : 0;
    const int dash = tail.indexOf(QLatin1Char('-'), start);
    const QString field = tail.mid(start, dash >= 0 ? dash - start : -1).trimmed();
    bool ok = false;
    const int date = field.toInt(&ok, 10);
    return ok ? date : 0;
}

void SystemParameter::getVersion2()
{
    const QString first = versionText(askCard(0, QStringLiteral("ver")));
    setNCard1VisionType(first);
    setNCard2VisionType(versionText(askCard(1, QStringLiteral("ver"))));
    const int date = firmwareDate(first);
    setMcc(date);
    qDebug().noquote() << QStringLiteral("mcc info:") << date;
}
