/*
 * Reads the system section and asks the two cards for their versions through an installable hook.
 * getVersion2() sends "ver" to channels 0 and 1, stores both replies as display text and takes the
 * firmware date from the first one alone. The hook is guarded by the settings lock.
 */
#include "settings/systemparameter.h"

#include <QDebug>
#include <QJsonValue>

namespace {

const QLatin1String kFirmwareTag("MCC:");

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
    // Taken out of the copy so that the truncating conversion below is what sets it: 2.9 becomes 2
    // and -2.9 becomes -2.
    rest.remove(vision);
    KSettingsObject::fromJson(rest);
    // The stored vision type is truncated toward zero.
    const auto it = section.constFind(vision);
    if (it != section.constEnd())
        setVisionType(ov::jsonInt(*it, ov::IntRule::Truncate));
}

bool SystemParameter::hasCardCommandHook() const
{
    std::lock_guard<std::recursive_mutex> l(settingsLock());
    return bool(m_cardHook);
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
        // Copied so the card is asked without holding the settings lock, which would block other
        // users of the settings during the exchange.
        hook = m_cardHook;
    }
    // No card table reachable: the same answer as a channel that is not open.
    if (!hook)
        return QStringLiteral(" ");
    return hook(channel, command);
}

// The limit itself still gives 2: 20230919 gives 2, 20230920 gives 3, and the 0 of an unreadable
// date gives 2.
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
    // Starting at the last tag skips earlier colons and dashes: "A-1:2 MCC:20230920-5" leaves
    // "MCC:20230920-5", and the text between colon and dash gives 20230920. Without a dash the
    // rest of the text is taken, and anything that is not a whole number gives 0.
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
