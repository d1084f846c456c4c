/*
 * Holds the table of motion cards: one channel per card, the per-axis settings kept in a JSON
 * file, and the maps from a machine axis (X, Y or Z with an index) to a card and an axis number.
 * initCards loads the settings, builds the maps, opens the channels and then starts the polling
 * thread. A motion call looks up its axis in the maps, converts units to pulses where the command
 * needs them and sends a line on that card's channel. One mutex guards the table; it is held to
 * copy or swap values and is released before anything is sent to a card. shutdown zeroes the
 * outputs, asks the poll to stop, saves the settings and closes the channels.
 */
#include "motion/usercardcontrolmanager.h"

#include "base/kcallrecorder.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovfiles.h"
#include "base/ovpaths.h"
#include "motion/cardcommand.h"
#include "motion/cardfanout.h"
#include "motion/kjogmotion.h"
#include "motion/kmotionstate.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "settings/jsoncodec.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <limits>

namespace {

const char kFileName[] = "CardConfig.json";

QString configPath() { return ov::dataFile(QString::fromLatin1(kFileName)); }

// (int)(s * units), toward zero; false when the product is no 32-bit count.
bool toPulses(int subdivide, double units, int* pulses)
{
    // The range is tested before the cast, because converting an out-of-range double to int is
    // undefined in C++. With 1000 pulses per unit, 12.3456 units become 12345 pulses and -12.3456
    // become -12345; NaN and infinity fail the first test.
    const double p = double(subdivide) * units;
    if (!std::isfinite(p) || std::fabs(p) >= double(std::numeric_limits<int>::max()))
        return false;
    *pulses = int(p);
    return true;
}

// sendCardCommand answers " " for a closed channel and "" for a failed exchange; trimming makes
// both empty, so neither counts as taken. A reply that begins with [ERR] is a refusal by the card.
bool lineTaken(const QString& reply) { return !reply.trimmed().isEmpty() && !reply.startsWith(QLatin1String("[ERR]")); }

bool dottedIpv4(const QString& text)
{
    // inet_pton takes only the numeric dotted form, so a host name is refused here and no name
    // lookup can delay the connection.
    in_addr a{};
    return !text.isEmpty() && inet_pton(AF_INET, text.toLatin1().constData(), &a) == 1;
}

const char* kindName(int kind) { return kind == 0 ? "X" : kind == 1 ? "Y" : kind == 2 ? "Z" : "?"; }

// Lists of the table written as variants (QML values, QObject::setProperty) become the
// table's own list types.
template <typename E>
QList<E> toList(const QVariantList& l)
{
    // An element that cannot be converted becomes the default value of E instead of being dropped,
    // so the later entries keep their index.
    QList<E> out;
    for (const QVariant& v : l)
        out.append(v.value<E>());
    return out;
}

template <typename E>
QList<QList<E>> toTable(const QVariantList& l)
{
    // An element that is no list gives an empty row, so the rows still line up with the card
    // indices.
    QList<QList<E>> out;
    for (const QVariant& v : l)
        out.append(toList<E>(v.toList()));
    return out;
}

// T is deduced from the return type of the function handed in: &toList<int> registers the
// conversion from QVariantList to QList<int>. Qt accepts one converter per pair of types, hence
// the test before registering.
template <typename T>
void convertFromVariants(T (*convert)(const QVariantList&))
{
    qRegisterMetaType<T>();
    // The settings' JSON machinery may have entered some of them already.
    if (!QMetaType::hasRegisteredConverterFunction<QVariantList, T>())
        QMetaType::registerConverter<QVariantList, T>(convert);
}

QList<QStringList> toNames(const QVariantList& l)
{
    QList<QStringList> out;
    for (const QVariant& v : l)
        out.append(v.toStringList());
    return out;
}

void registerListTypes()
{
    convertFromVariants(&toList<int>);
    convertFromVariants(&toList<double>);
    convertFromVariants(&toList<bool>);
    convertFromVariants(&toTable<int>);
    convertFromVariants(&toTable<double>);
    convertFromVariants(&toTable<bool>);
    convertFromVariants(&toNames);
}

// ---- "CardConfig.json" ----

int fileInt(const QJsonValue& v) { return ov::jsonInt(v, ov::IntRule::Truncate); }

// Declared without a body on purpose of the specialisations below: a table of another element type
// fails to link instead of being converted in some unintended way.
template <typename T>
T fromJson(const QJsonValue& v);
template <>
int fromJson<int>(const QJsonValue& v)
{
    return fileInt(v);
}
template <>
double fromJson<double>(const QJsonValue& v)
{
    return ov::jsonDouble(v);
}
template <>
bool fromJson<bool>(const QJsonValue& v)
{
    return ov::jsonBool(v);
}

// Element i overwrites entry i; elements beyond the table are never stored.
template <typename T>
QList<T> readRow(const QJsonValue& v, QList<T> into)
{
    // A value that is no array reads as an empty one and leaves the row as it was. A short array
    // changes just its leading entries: {10, 20} read with [7] becomes {7, 20}.
    const QJsonArray a = v.toArray();
    for (int i = 0; i < into.size() && i < a.size(); ++i)
        into[i] = fromJson<T>(a.at(i));
    return into;
}

template <typename T>
QList<QList<T>> readTable(const QJsonValue& v, QList<QList<T>> into)
{
    const QJsonArray a = v.toArray();
    for (int c = 0; c < into.size() && c < a.size(); ++c) {
        // A row that is no array is skipped while the index still advances, so a damaged row keeps
        // the current values of its card and does not shift the rows after it.
        if (a.at(c).isArray())
            into[c] = readRow(a.at(c), into[c]);
    }
    return into;
}

template <typename T>
QJsonArray rowJson(const QList<T>& row)
{
    // The position in the array is the only key: readRow assigns element i back to entry i, so the
    // order written here must stay that of the table.
    QJsonArray a;
    for (const T& v : row)
        a.append(v);
    return a;
}

template <typename T>
QJsonArray tableJson(const QList<QList<T>>& table)
{
    QJsonArray a;
    for (const QList<T>& row : table)
        a.append(rowJson(row));
    return a;
}

} // namespace

UserCardControlManager* UserCardControlManager::ins()
{
    // Built on the first call, which C++ makes safe against concurrent callers. The destructor
    // runs at program exit and waits there for the polling thread.
    static UserCardControlManager instance;
    return &instance;
}

QStringList UserCardControlManager::defaultAddresses()
{
    // One entry per card, in card order. loadPara pads a short list from here by index, so there
    // must be at least kCards entries.
    return {QString::asprintf("192.6.%d.6", 7), QString::asprintf("192.6.%d.6", 8)};
}

UserCardControlManager::UserCardControlManager()
{
    registerListTypes();
    // Card numbers start at 1 and list indices at 0, so entry 0 is card 1. Filling the list with
    // unconnected channels lets callers ask isOpen before initCards has run.
    for (int c = 1; c <= kCards; ++c)
        m_channels.append(MccHandle::create(c));
    m_state = std::make_unique<KMotionState>(this);
    // The version query of the system parameters reaches the cards through this table.
    SystemParameter::ins()->setCardCommandHook([this](int channel, const QString& command) {
        // The parameter hides the method of the same name, hence this->. An index outside the list
        // gives " ", the same answer sendCardCommand gives for a closed channel, so the caller has
        // one case to handle.
        const MccHandle c = this->channel(channel);
        if (!c)
            return QStringLiteral(" ");
        return c->sendCardCommand(command);
    });
}

UserCardControlManager::~UserCardControlManager()
{
    // The poll uses the channels and the lists: it ends before they go. Its exchanges are
    // bounded by the link's receive time-out.
    m_state->requestStop();
    m_state->wait();
}

QList<MccHandle> UserCardControlManager::channels() const
{
    // The caller gets its own list of shared handles. A channel it is using therefore stays alive
    // even when setChannel replaces it in the table meanwhile.
    QMutexLocker l(&m_lock);
    return m_channels;
}

MccHandle UserCardControlManager::channel(int cardIndex) const
{
    QMutexLocker l(&m_lock);
    // An index outside the list gives a null handle, which callers with an unchecked index must
    // test for.
    return cardIndex >= 0 && cardIndex < m_channels.size() ? m_channels.at(cardIndex) : MccHandle();
}

void UserCardControlManager::setChannel(int cardIndex, const MccHandle& channel)
{
    if (cardIndex < 0 || cardIndex >= kCards)
        return;
    // A null handle is replaced by an unconnected channel, so the list never holds a null entry
    // and channel() returns null only for a bad index.
    const MccHandle c = channel ? channel : MccHandle::create(cardIndex + 1);
    QMutexLocker l(&m_lock);
    QList<MccHandle> next = m_channels;
    next[cardIndex] = c;
    m_channels = next;
}

bool UserCardControlManager::connected(int cardIndex) const
{
    // This is the flag stored by the connect and disconnect calls, not the state of the link
    // itself; target therefore asks for both this and isOpen.
    QMutexLocker l(&m_lock);
    return cardIndex >= 0 && cardIndex < m_cardConnect.size() && m_cardConnect.at(cardIndex);
}

bool UserCardControlManager::axisPosStale(int cardIndex, int axis) const
{
    // Cards count from 0 and axes from 1. An unknown axis is reported as stale, so that nobody
    // relies on a position that does not exist.
    if (cardIndex < 0 || cardIndex >= kCards || axis < 1 || axis > kAxes)
        return true;
    QMutexLocker l(&m_lock);
    return m_posStale[cardIndex][axis - 1];
}

void UserCardControlManager::setAxisPosStale(int cardIndex, int axis, bool stale)
{
    if (cardIndex < 0 || cardIndex >= kCards || axis < 1 || axis > kAxes)
        return;
    QMutexLocker l(&m_lock);
    m_posStale[cardIndex][axis - 1] = stale;
}

UserCardControlManager::AxisMap UserCardControlManager::axisMap(AxisMotor kind) const
{
    // Entry n of the map is the card index (from 0) and axis number (from 1) of the axis with
    // index n of this kind. An unknown kind gives an empty map.
    if (kind < AxisX || kind > AxisZ)
        return {};
    QMutexLocker l(&m_lock);
    return m_maps[kind];
}

bool UserCardControlManager::getCardAxis(int& nCard, int& nAxis, AxisMotor nXYZ, int nIndex) const
{
    // The outputs get defined values even on failure, but 0 and 1 also name a real axis, so the
    // caller must look at the result and not at the numbers.
    nCard = 0;
    nAxis = 1;
    if (nXYZ < AxisX || nXYZ > AxisZ)
        return false;
    // The size test and both reads use one copy, so a concurrent updateAxisConfig cannot shorten
    // the map between them.
    const AxisMap map = axisMap(nXYZ);
    if (nIndex < 0 || nIndex >= map.size())
        return false;
    nCard = map.at(nIndex).first;
    nAxis = map.at(nIndex).second;
    return true;
}

QString UserCardControlManager::fitWarning(const QString& text)
{
    // A text of 20 characters stays whole; one of 21 is cut to 20 and gets the dots, 23 in all.
    return text.size() > 20 ? text.left(20) + QStringLiteral("...") : text;
}

QString UserCardControlManager::missingAxisText(AxisMotor kind, int index)
{
    // An empty axis list hands in -1: it is the first axis that is missing.
    return QString::asprintf("没有电机配置为%s%d轴", kindName(kind), std::max(index, 0) + 1);
}

bool UserCardControlManager::roleAxis(AxisMotor kind, int index, int* card, int* axis, const char* who) const
{
    // Unlike getCardAxis, this writes the caller's variables only on success and logs the missing
    // axis, with who at the start of the line.
    int c = 0, a = 1;
    if (!getCardAxis(c, a, kind, index)) {
        qWarning("%s: %s", who, qUtf8Printable(missingAxisText(kind, index)));
        return false;
    }
    *card = c;
    *axis = a;
    return true;
}

MccHandle UserCardControlManager::getMccFormGalvo(int nGalvo) const
{
    // Galvos 0 and 1 belong to the first card, 2 and 3 to the second. Every other number also ends
    // at the first card, so callers that write outputs must check the range themselves.
    return channel(nGalvo == 2 || nGalvo == 3 ? 1 : 0);
}

MccHandle UserCardControlManager::getMccByGalvo(int nGalvo) const
{
    if (nGalvo < 0 || nGalvo > 3)
        qInfo("轴号选择错误!");
    return getMccFormGalvo(nGalvo);
}

QString UserCardControlManager::address(int cardIndex) const
{
    // The index must not be negative. A list shorter than the card index falls back to the default
    // of that card.
    const QStringList list = cardCommPara();
    if (cardIndex < list.size())
        return list.at(cardIndex);
    return defaultAddresses().value(cardIndex);
}

int UserCardControlManager::port(int cardIndex) const { return cardCommPort().value(cardIndex, 5000); }

MccHandle UserCardControlManager::openChannel(int cardIndex)
{
    const QString ip = address(cardIndex);
    const int p = port(cardIndex);
    // Bad settings give an unconnected channel rather than a null handle, so the callers can ask
    // isOpen directly and treat this like a failed connection.
    if (!dottedIpv4(ip) || p <= 0 || p > 65535) {
        qWarning("卡%d的通讯地址无效, 不连接: %s:%d", cardIndex + 1, qUtf8Printable(ip), p);
        return MccHandle::create(cardIndex + 1);
    }
    // The constructor configures the card's link slot and opens it.
    return MccHandle::create(cardIndex + 1, 1, ip.toLatin1().constData(), p);
}

void UserCardControlManager::initCards()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::initCards"));
    // The order matters: updateAxisConfig builds the maps from the roles just loaded, and
    // openChannel below takes its address and port from the same settings.
    loadPara();
    updateAxisConfig();
    // The flags are gathered locally and stored once after the loop, so until then connected()
    // keeps giving the earlier state for all cards.
    QList<bool> flags = perCard(false);
    for (int i = 0; i < kCards; ++i) {
        const QString ip = address(i);
        qDebug() << "构造板卡类" << i + 1 << i << ip;
        const MccHandle c = openChannel(i);
        qDebug() << "ip:" << ip;
        setChannel(i, c);
        if (c->isOpen()) {
            c->sendCardCommand(CardCommand::activate());
            flags[i] = true;
            qInfo("成功");
        } else {
            qInfo("失败");
        }
    }
    setCardConnect(flags);
    // initCards may run again while the poll is active; the thread is then left running and finds
    // the new channels in the table.
    if (!m_state->isRunning()) {
        // Cleared here rather than in the thread, so a stop asked for right after the start
        // is not lost.
        m_state->clearStop();
        m_state->start(QThread::LowPriority);
    }
}

void UserCardControlManager::connectCard(int nCard)
{
    if (nCard < 0 || nCard >= kCards)
        return;
    // The old channel is closed before the new one opens, because both use the link slot of the
    // same card number.
    const MccHandle old = channel(nCard);
    if (old && old->isOpen())
        old->saveAndClose();
    const MccHandle c = openChannel(nCard);
    setChannel(nCard, c);
    const bool ok = c->isOpen();
    if (ok)
        c->sendCardCommand(CardCommand::activate());
    else
        KPromptService::ins()->box(KPrompt::NoIcon, QString(), tr("connect failed!"), QMessageBox::Ok);
    QList<bool> flags = cardConnect();
    flags[nCard] = ok;
    setCardConnect(flags);
    // A new link: lost only once the poll finds it so.
    QList<bool> lost = cardLinkLost();
    lost[nCard] = ok && c->linkLost();
    setCardLinkLost(lost);
    if (ok) {
        qInfo().noquote() << QStringLiteral("板卡%1已连接").arg(nCard + 1);
        // Emitted after the flags are stored, so a directly connected slot that asks connected()
        // already sees the new state.
        emit cardConnected(nCard);
    }
}

void UserCardControlManager::reportUnconnectedCards() const
{
    const QList<bool> flags = cardConnect();
    // cardNum acts as the highest card index in use, not as a count: 0 means the first card alone,
    // 1 means indices 0 and 1. The loop starts at 1, so the first card is not reported here.
    for (int i = 1; i < kCards && i <= cardNum(); ++i) {
        if (!flags.value(i))
            qWarning().noquote() << QStringLiteral("板卡%1未连接").arg(i + 1);
    }
}

void UserCardControlManager::disconnectCard(int nCard)
{
    // The channel is null only for an index outside the table, so this test also protects the
    // writes to flags and lost below.
    const MccHandle c = channel(nCard);
    if (!c)
        return;
    if (c->isOpen()) {
        // These lines must go out before saveAndClose, since nothing can be sent on a closed
        // channel.
        c->sendCardCommand(LaserCommand::pwmClose(1));
        c->sendCardCommand(LaserCommand::pwmClose(2));
        c->saveAndClose();
    }
    QList<bool> flags = cardConnect();
    flags[nCard] = false;
    setCardConnect(flags);
    // The lost flag is cleared too, so a card closed on request is not still shown as one whose
    // link broke.
    QList<bool> lost = cardLinkLost();
    lost[nCard] = false;
    setCardLinkLost(lost);
}

void UserCardControlManager::updateAxisConfig()
{
    const int cards = cardNum();
    const QList<QList<int>> roles = cardAxisConfig();
    QList<QStringList> names = cardAxisName();
    // The maps are built locally and swapped in together under the lock, so a reader never meets a
    // half-filled map.
    AxisMap maps[3];
    for (int i = 0; i < kCards && i <= cards; ++i) {
        for (int j = 0; j < kAxes; ++j) {
            // Role 0 is an unused axis and 1 to 3 are X, Y and Z. Another value gives no map entry
            // and leaves the stored name as it was.
            const int role = roles[i][j];
            if (role == 0) {
                names[i][j] = QString();
            } else if (role >= 1 && role <= 3) {
                // Indices follow from walking the cards and then their axes. If card 0 has roles 1
                // and 2 on axes 1 and 2, and card 1 has role 1 on axis 1, the X map is (0,1),
                // (1,1) and the names are X1, Y1 and X2. Changing a role can therefore renumber
                // later axes.
                AxisMap& m = maps[role - 1];
                m.append({i, j + 1});
                names[i][j] = QString::asprintf("%s%d", kindName(role - 1), int(m.size()));
            }
        }
    }
    {
        QMutexLocker l(&m_lock);
        for (int k = 0; k < 3; ++k)
            m_maps[k] = maps[k];
    }
    setCardAxisName(names);
    setXAxisNum(maps[0].size());
    setYAxisNum(maps[1].size());
    setZAxisNum(maps[2].size());
}

void UserCardControlManager::loadPara()
{
    const QString path = configPath();
    QFile f(path);
    // Without a file the current values stay in force.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    f.close();
    if (!doc.isObject()) {
        // Saving would overwrite it with the defaults: the operator's file is kept first.
        ov::keepAsBad(path, QStringLiteral("板卡配置文件已损坏，原文件已保存为 "),
                      QStringLiteral("板卡配置文件已损坏，无法保存副本 "));
        return;
    }
    const QJsonObject o = doc.object();
    // Each key is tested before it is read, so a file that lacks some keys changes only the
    // settings it contains.
    const auto has = [&o](const char* key) { return o.contains(QLatin1String(key)); };
    const auto at = [&o](const char* key) { return o.value(QLatin1String(key)); };
    if (has("cardNum"))
        setCardNum(fileInt(at("cardNum")));
    if (has("cardCuttingMode"))
        setCardCuttingMode(fileInt(at("cardCuttingMode")));
    if (has("cardOverMoveMode"))
        setCardOverMoveMode(fileInt(at("cardOverMoveMode")));
    if (has("cardCommPara") && at("cardCommPara").isString()) {
        // Empty parts are kept because the position names the card: dropping one would hand the
        // next card's address to this card. An empty address is refused later by openChannel.
        QStringList list = at("cardCommPara").toString().split(QLatin1Char('|'), Qt::KeepEmptyParts);
        // Each card needs an address: missing ones are the defaults.
        const QStringList defaults = defaultAddresses();
        // With one address in the file the size is 1, so the default at index 1 is added next: the
        // padding always takes the entry of the card it fills.
        while (list.size() < kCards)
            list.append(defaults.at(list.size()));
        QMutexLocker l(&m_lock);
        m_cardCommPara = list;
    }
    // The current row goes in as the base, so the file can replace values but cannot change the
    // number of entries. The tables below work the same way.
    if (has("cardCommPort"))
        setCardCommPort(readRow(at("cardCommPort"), cardCommPort()));
    if (has("cardDoubleGalvo"))
        setCardDoubleGalvo(readRow(at("cardDoubleGalvo"), cardDoubleGalvo()));
    if (has("cardAxisConfig"))
        setCardAxisConfig(readTable(at("cardAxisConfig"), cardAxisConfig()));
    if (has("cardAxisWorkSpeed"))
        setCardAxisWorkSpeed(readTable(at("cardAxisWorkSpeed"), cardAxisWorkSpeed()));
    if (has("cardAxisGoLimitSpeed"))
        setCardAxisGoLimitSpeed(readTable(at("cardAxisGoLimitSpeed"), cardAxisGoLimitSpeed()));
    if (has("cardAxisGoHomeSpeed"))
        setCardAxisGoHomeSpeed(readTable(at("cardAxisGoHomeSpeed"), cardAxisGoHomeSpeed()));
    if (has("cardAxisOperatSpeed"))
        setCardAxisOperatSpeed(readTable(at("cardAxisOperatSpeed"), cardAxisOperatSpeed()));
    if (has("cardAxisCoordinateSubdivide"))
        setCardAxisCoordinateSubdivide(readTable(at("cardAxisCoordinateSubdivide"), cardAxisCoordinateSubdivide()));
    if (has("cardAxisVaSpeefTime"))
        setCardAxisVaSpeefTime(readTable(at("cardAxisVaSpeefTime"), cardAxisVaSpeefTime()));
    if (has("cardAxisOpposition"))
        setCardAxisOpposition(readTable(at("cardAxisOpposition"), cardAxisOpposition()));
}

bool UserCardControlManager::savePara()
{
    QJsonObject o;
    {
        // The lock covers only the building of the object, which gives one consistent state; the
        // slower disk write follows without it, so the poll is not held up.
        QMutexLocker l(&m_lock);
        o.insert(QStringLiteral("cardNum"), m_cardNum);
        o.insert(QStringLiteral("cardCuttingMode"), m_cardCuttingMode);
        o.insert(QStringLiteral("cardOverMoveMode"), m_cardOverMoveMode);
        // The separator must match the split in loadPara, and an address must not contain it.
        o.insert(QStringLiteral("cardCommPara"), m_cardCommPara.join(QLatin1Char('|')));
        o.insert(QStringLiteral("cardCommPort"), rowJson(m_cardCommPort));
        o.insert(QStringLiteral("cardDoubleGalvo"), rowJson(m_cardDoubleGalvo));
        o.insert(QStringLiteral("cardAxisConfig"), tableJson(m_cardAxisConfig));
        o.insert(QStringLiteral("cardAxisWorkSpeed"), tableJson(m_cardAxisWorkSpeed));
        o.insert(QStringLiteral("cardAxisGoLimitSpeed"), tableJson(m_cardAxisGoLimitSpeed));
        o.insert(QStringLiteral("cardAxisGoHomeSpeed"), tableJson(m_cardAxisGoHomeSpeed));
        o.insert(QStringLiteral("cardAxisOperatSpeed"), tableJson(m_cardAxisOperatSpeed));
        o.insert(QStringLiteral("cardAxisCoordinateSubdivide"), tableJson(m_cardAxisCoordinateSubdivide));
        o.insert(QStringLiteral("cardAxisVaSpeefTime"), tableJson(m_cardAxisVaSpeefTime));
        o.insert(QStringLiteral("cardAxisOpposition"), tableJson(m_cardAxisOpposition));
    }
    QString error;
    if (!ov::saveWhole(configPath(), QJsonDocument(o).toJson(QJsonDocument::Indented), &error)) {
        qWarning("%s 保存失败: %s", kFileName, qUtf8Printable(error));
        return false;
    }
    qInfo("参数保存成功");
    return true;
}

bool UserCardControlManager::target(AxisMotor kind, int index, double units, const char* what, Target* out) const
{
    // The common check before an absolute move: the axis is mapped, its card is connected and the
    // distance fits a pulse count. Nothing is sent here, and *out is written only when everything
    // holds.
    int card = 0, axis = 1;
    if (!roleAxis(kind, index, &card, &axis, what))
        return false;
    const MccHandle c = channel(card);
    if (!c || !c->isOpen() || !connected(card)) {
        qWarning("%s: 板卡%d未连接, 不移动", what, card + 1);
        return false;
    }
    int pulses = 0;
    // The factor is stored per card index and axis number minus 1, and its sign carries through:
    // 2.5 units at -1000 pulses per unit give -2500.
    if (!toPulses(cardAxisCoordinateSubdivide()[card][axis - 1], units, &pulses)) {
        qWarning("%s: 目标位置超出范围: %f", what, units);
        return false;
    }
    *out = Target{c, card, axis, pulses};
    return true;
}

bool UserCardControlManager::moveTo(AxisMotor nXYZ, double pt, int index)
{
    Target t;
    if (!target(nXYZ, index, pt, "moveTo", &t))
        return false;
    const QString command = MotorCommand::moveTo(t.axis, t.pulses);
    // True means that the card answered without an error; whether the axis has arrived is not
    // checked here.
    const bool ok = lineTaken(t.channel->sendCardCommand(command));
    qInfo("%s %d", qUtf8Printable(command), t.card);
    return ok;
}

void UserCardControlManager::qmlMoveTo(int nXYZ, double pt, int index)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::qmlMoveTo(%1,%2,%3)")
                                     .arg(nXYZ)
                                     .arg(QString::number(pt, 'g', 10))
                                     .arg(index));
    // The number is tested before the cast to the enum, and other values are ignored. The result
    // is dropped, so a refused move shows only in the log.
    if (nXYZ >= AxisX && nXYZ <= AxisZ)
        moveTo(AxisMotor(nXYZ), pt, index);
}

bool UserCardControlManager::platformOpen(int plat) const
{
    // The platform number serves as the index into both maps: platform 0 is X1 with Y1, platform 1
    // is X2 with Y2. The two axes may sit on different cards, so both cards are tested.
    if (plat != 0 && plat != 1)
        return false;
    int xc = 0, xa = 1, yc = 0, ya = 1;
    if (!getCardAxis(xc, xa, AxisX, plat) || !getCardAxis(yc, ya, AxisY, plat))
        return false;
    const auto open = [this](int card) {
        const MccHandle c = channel(card);
        return c && c->isOpen() && connected(card);
    };
    return open(xc) && open(yc);
}

bool UserCardControlManager::moveXY(const QPointF& xy, int plat)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveXY(%1,%2,%3)")
                                     .arg(QString::number(xy.x(), 'g', 10), QString::number(xy.y(), 'g', 10))
                                     .arg(plat));
    if (plat != 0 && plat != 1)
        return false;
    // Kept in a variable because target takes a plain char pointer, which must stay valid through
    // both calls.
    const QByteArray what = QStringLiteral("平台%1").arg(plat + 1).toUtf8();
    // Both targets are checked before either axis moves.
    Target x, y;
    if (!target(AxisX, plat, xy.x(), what.constData(), &x) || !target(AxisY, plat, xy.y(), what.constData(), &y))
        return false;
    const QString lineX = MotorCommand::moveTo(x.axis, x.pulses);
    const QString lineY = MotorCommand::moveTo(y.axis, y.pulses);
    // The axes get separate commands, one after the other, and Y is sent even when X was refused.
    // A false result can thus mean that one axis is already moving.
    const bool first = lineTaken(x.channel->sendCardCommand(lineX));
    const bool second = lineTaken(y.channel->sendCardCommand(lineY));
    if (!first)
        qWarning("板卡%d未执行: %s", x.card + 1, qUtf8Printable(lineX));
    if (!second)
        qWarning("板卡%d未执行: %s", y.card + 1, qUtf8Printable(lineY));
    return first && second;
}

bool UserCardControlManager::removeZ(bool remove, int index)
{
    int card = 0, axis = 1;
    if (!getCardAxis(card, axis, AxisZ, index)) {
        qWarning("removeZ: 未配置Z轴(序号%d), 不发送", index);
        return false;
    }
    const MccHandle c = channel(card);
    if (!c || !connected(card)) {
        qWarning("removeZ: 板卡%d未连接", card + 1);
        return false;
    }
    // Zero in place of the axis number releases the binding. A channel that is closed needs no
    // test of its own: its reply is " ", which lineTaken turns into false.
    const int s = cardAxisCoordinateSubdivide()[card][axis - 1];
    return lineTaken(c->sendCardCommand(MotorCommand::zBinding(s, remove ? 0 : axis)));
}

void UserCardControlManager::moveToZero()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveToZero"));
    // Both kinds must be configured, otherwise neither axis moves. After that the moves are
    // independent, and a refused X does not hold back Y.
    if (axisMap(AxisX).isEmpty() || axisMap(AxisY).isEmpty())
        return;
    const KWorkParamSettings* w = KWorkParamSettings::ins();
    const QPair<AxisMotor, double> moves[] = {{AxisX, w->fRelZeroX()}, {AxisY, w->fRelZeroY()}};
    for (const auto& m : moves)
        moveTo(m.first, m.second, 0);
}

bool UserCardControlManager::onBtnSetZero()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::onBtnSetZero"));
    // The positions are taken before the question is shown, so the zero is where the axes stood
    // when the call began, not when the operator answered.
    const QList<double> xs = xPos();
    const QList<double> ys = yPos();
    if (xs.isEmpty() || ys.isEmpty())
        return false;
    // Only the first axis of each kind is tested, as only its position becomes the zero.
    const auto stale = [this](AxisMotor kind) {
        const AxisMap map = axisMap(kind);
        return !map.isEmpty() && axisPosStale(map.first().first, map.first().second);
    };
    if (stale(AxisX) || stale(AxisY)) {
        qWarning(QT_TRANSLATE_NOOP("Messages", "轴位置读取失败, 不设置零点"));
        return false;
    }
    if (KPromptService::ins()->question(QString(), tr("确定是否设置零点"), QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    qInfo("设置零点");
    const QPointF p(xs.first(), ys.first());
    // The pointer is copied under the lock but called without it, so the port may call back into
    // this class without blocking itself.
    ZeroDockPort* port = nullptr;
    {
        QMutexLocker l(&m_lock);
        port = m_dockPort;
    }
    if (port)
        port->setAbsoluteDocked(p);
    KWorkParamSettings::ins()->setFRelZeroX(p.x());
    KWorkParamSettings::ins()->setFRelZeroY(p.y());
    KJOGMotion::ins()->setWorkRange();
    return true;
}

// The table does not own the port: whoever sets it must keep it alive and pass null before
// destroying it.
void UserCardControlManager::setDockPort(ZeroDockPort* port)
{
    QMutexLocker l(&m_lock);
    m_dockPort = port;
}

bool UserCardControlManager::hasDockPort() const
{
    QMutexLocker l(&m_lock);
    return m_dockPort != nullptr;
}

bool UserCardControlManager::jogAxis(int nXYZ, int nIndex, MccHandle* channel, int* axis, bool* reversed,
                                     int* subdivide) const
{
    // Any number other than 0 and 1 is treated as Z, so callers get no error for an unknown kind,
    // only for an axis that is not mapped.
    const AxisMotor kind = nXYZ == 0 ? AxisX : nXYZ == 1 ? AxisY : AxisZ;
    int card = 0;
    if (!roleAxis(kind, nIndex, &card, axis, "点动"))
        return false;
    *channel = this->channel(card);
    // Both values are read under one lock and so belong to the same state of the table. The
    // channel may still be closed; only its presence is checked.
    QMutexLocker l(&m_lock);
    *reversed = m_cardAxisOpposition[card][*axis - 1];
    *subdivide = m_cardAxisCoordinateSubdivide[card][*axis - 1];
    return bool(*channel);
}

void UserCardControlManager::moveStep(int nXYZ, int nIndex, double step)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveStep(%1,%2,%3)")
                                     .arg(nXYZ)
                                     .arg(nIndex)
                                     .arg(QString::number(step, 'g', 10)));
    MccHandle c;
    int axis = 1, subdivide = 0;
    bool reversed = false;
    if (!jogAxis(nXYZ, nIndex, &c, &axis, &reversed, &subdivide))
        return;
    // A negative factor reverses the axis once more, so two reversals cancel: a reversed axis at
    // -1000 gets step 2 as 2, while at 1000 it gets -2.
    if (subdivide < 0)
        reversed = !reversed;
    c->moveStep(axis, reversed ? -step : step);
}

void UserCardControlManager::moveToNegativelimit(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(
        QStringLiteral("UserCardControlManager::moveToNegativelimit(%1,%2)").arg(nXYZ).arg(nIndex));
    MccHandle c;
    int axis = 1, subdivide = 0;
    bool reversed = false;
    // The second argument is a direction and no distance. An unreversed axis gets false here and
    // true in moveToPositivelimit; the sign of the factor is not used.
    if (jogAxis(nXYZ, nIndex, &c, &axis, &reversed, &subdivide))
        c->jog(axis, reversed);
}

void UserCardControlManager::moveToPositivelimit(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(
        QStringLiteral("UserCardControlManager::moveToPositivelimit(%1,%2)").arg(nXYZ).arg(nIndex));
    MccHandle c;
    int axis = 1, subdivide = 0;
    bool reversed = false;
    if (jogAxis(nXYZ, nIndex, &c, &axis, &reversed, &subdivide))
        c->jog(axis, !reversed);
}

void UserCardControlManager::stopCurSelAxis(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::stopCurSelAxis(%1,%2)").arg(nXYZ).arg(nIndex));
    MccHandle c;
    int axis = 1, subdivide = 0;
    bool reversed = false;
    if (jogAxis(nXYZ, nIndex, &c, &axis, &reversed, &subdivide))
        c->stopAxis(axis);
}

void UserCardControlManager::getResponseCard(const QString& strCmd, int nCard)
{
    const MccHandle c = channel(nCard);
    // For an unknown card both texts stay empty, so the error line is still emitted, but without a
    // reason after the arrow.
    QString reply, error;
    if (c && c->GetResponse(strCmd, reply, error)) {
        emit notifyCardInfo(QString::asprintf("card %d cmd <=: %s", nCard + 1, qUtf8Printable(strCmd)));
        emit notifyCardInfo(QString::asprintf("card%d respond =>: %s", nCard + 1, qUtf8Printable(reply)));
    } else {
        emit notifyCardInfo(QString::asprintf("card%d err =>: %s", nCard + 1, qUtf8Printable(error)));
    }
}

void UserCardControlManager::getResponseA()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::getResponseA"));
    const int cards = cardNum();
    for (int i = 0; i < kCards && i <= cards; ++i) {
        if (connected(i))
            channel(i)->sendCardCommand(CardCommand::activate());
    }
}

void UserCardControlManager::test()
{
    const int word = cardOutputState().value(0);
    qInfo("得到的状态: %d", word);
    // The OR sets bit 15 and keeps the others: 0x0003 becomes 0x8003, logged as 32771.
    const int value = word | 0x8000;
    qInfo("设置的输出信号: %d", value);
    channel(0)->setOutputState(value);
}

void UserCardControlManager::setcardOutputState(int selectGalvoNumber, int state)
{
    KCallRecorder::ins()->record(
        QStringLiteral("UserCardControlManager::setcardOutputState(%1,%2)").arg(selectGalvoNumber).arg(state));
    // Checked here because getMccFormGalvo maps an unknown number to the first card, whose outputs
    // would then be written.
    if (selectGalvoNumber < 0 || selectGalvoNumber > 3) {
        qInfo("轴号选择错误!");
        return;
    }
    getMccFormGalvo(selectGalvoNumber)->setOutputState(state);
}

void UserCardControlManager::killAllMotor()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::killAllMotor"));
    const int cards = cardNum();
    // The handles are collected first, so the work below does not depend on the table, even if a
    // card is replaced meanwhile.
    QList<MccHandle> reached;
    for (int i = 0; i < kCards && i <= cards; ++i)
        if (connected(i))
            reached << channel(i);
    // Each card on its own: a card that does not answer holds only its own kills.
    ov::toEachCard(reached, [](const MccHandle& c) {
        // On each card all axes are killed in turn before activate is called once.
        for (int axis = 1; axis <= kAxes; ++axis)
            c->killAxis(axis);
        c->activate();
    });
}

void UserCardControlManager::shutdown()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::shutdown"));
    // One snapshot serves the whole shutdown, so the channels closed at the end are the ones whose
    // outputs are zeroed here. The outputs come first, before the wait for the poll can take time.
    const QList<MccHandle> list = channels();
    for (const MccHandle& c : list)
        c->setOutputState(0);

    m_state->requestStop();
    qDebug("wait for m_pMotionState thread finish");
    // No events are processed meanwhile: the display may be gone already at this point. A
    // card the shutdown gave up may hold the poll in its exchange until the link's repairs
    // end; nothing below goes to that card, so the poll is not waited for then.
    const bool givenUp = std::any_of(list.begin(), list.end(), [](const MccHandle& c) { return c && c->givenUp(); });
    const ov::Deadline deadline(5000);
    // Waits in steps of 5 ms for at most about 5 seconds, and not at all when a card was given up.
    while (m_state->isRunning() && !givenUp && !deadline.expired())
        m_state->wait(5);
    // A thread that is still running is only logged here; it is the destructor that waits for its
    // end.
    if (m_state->isRunning())
        qDebug("状态查询线程强制退出");

    savePara();
    for (const MccHandle& c : list) {
        if (!c->isOpen())
            continue;
        // As in disconnectCard, these lines need the open channel and so precede the closing.
        c->sendCardCommand(LaserCommand::pwmClose(1));
        c->sendCardCommand(LaserCommand::pwmClose(2));
        c->saveAndClose();
    }
}
