#include "motion/usercardcontrolmanager.h"
#include "base/kcallrecorder.h"
#include "motion/cardcommand.h"
#include "motion/lasercommand.h"
#include "motion/motorcommand.h"
#include "settings/systemparameter.h"

#include <QDebug>
#include <QMutexLocker>
#include <cmath>
#include <limits>

namespace {

template <typename T>
QList<QList<T>> table(T value)
{
    QList<T> axes;
    for (int a = 0; a < UserCardControlManager::kAxes; ++a)
        axes.append(value);
    QList<QList<T>> cards;
    for (int c = 0; c < UserCardControlManager::kCards; ++c)
        cards.append(axes);
    return cards;
}

// The table keeps its two-by-four shape: entries are overwritten, never added or removed.
template <typename T>
void overwrite(QList<QList<T>>& into, const QList<QList<T>>& from)
{
    for (int c = 0; c < into.size() && c < from.size(); ++c)
        for (int a = 0; a < into[c].size() && a < from[c].size(); ++a)
            into[c][a] = from[c][a];
}

// (int)(s * mm), toward zero; false when the product is no 32-bit count.
bool toPulses(int subdivide, double mm, int* pulses)
{
    const double p = double(subdivide) * mm;
    if (!std::isfinite(p) || std::fabs(p) >= double(std::numeric_limits<int>::max()))
        return false;
    *pulses = int(p);
    return true;
}

bool lineTaken(const QString& reply)
{
    return !reply.trimmed().isEmpty() && !reply.startsWith(QLatin1String("[ERR]"));
}

} // namespace

UserCardControlManager* UserCardControlManager::ins()
{
    static UserCardControlManager instance;
    return &instance;
}

UserCardControlManager::UserCardControlManager()
    : m_axisConfig(table(0)), m_operatSpeed(table(50.0)), m_subdivide(table(1000))
{
    // The version query of the system parameters reaches the cards through this table.
    SystemParameter::ins()->setCardCommandHook([this](int channel, const QString& command) {
        const QList<MccHandle> list = channels();
        if (channel < 0 || channel >= list.size() || !list.at(channel))
            return QStringLiteral(" ");
        return list.at(channel)->sendCardCommand(command);
    });
}

int UserCardControlManager::cardNum() const
{
    QMutexLocker l(&m_lock);
    return m_cardNum;
}

void UserCardControlManager::setCardNum(int value)
{
    {
        QMutexLocker l(&m_lock);
        if (m_cardNum == value)
            return;
        m_cardNum = value;
    }
    emit cardNumChanged();
}

QVariantList UserCardControlManager::cardConnect() const
{
    QVariantList list;
    for (const MccHandle& c : channels())
        list.append(c && c->isOpen());
    return list;
}

QList<MccHandle> UserCardControlManager::channels() const
{
    QMutexLocker l(&m_lock);
    return m_channels;
}

MccHandle UserCardControlManager::channel(int cardIndex) const
{
    QMutexLocker l(&m_lock);
    return cardIndex >= 0 && cardIndex < m_channels.size() ? m_channels.at(cardIndex) : MccHandle();
}

void UserCardControlManager::ensureChannels()
{
    for (int card = m_channels.size() + 1; card <= kCards; ++card)
        m_channels.append(MccHandle::create(card));
}

void UserCardControlManager::setChannel(int cardIndex, const MccHandle& channel)
{
    if (cardIndex < 0 || cardIndex >= kCards)
        return;
    {
        QMutexLocker l(&m_lock);
        ensureChannels();
        m_channels[cardIndex] = channel ? channel : MccHandle::create(cardIndex + 1);
    }
    emit cardConnectChanged();
}

QList<QList<int>> UserCardControlManager::cardAxisConfig() const
{
    QMutexLocker l(&m_lock);
    return m_axisConfig;
}

void UserCardControlManager::setCardAxisConfig(const QList<QList<int>>& value)
{
    QMutexLocker l(&m_lock);
    overwrite(m_axisConfig, value);
}

QList<QList<double>> UserCardControlManager::cardAxisOperatSpeed() const
{
    QMutexLocker l(&m_lock);
    return m_operatSpeed;
}

void UserCardControlManager::setCardAxisOperatSpeed(const QList<QList<double>>& value)
{
    QMutexLocker l(&m_lock);
    overwrite(m_operatSpeed, value);
}

QList<QList<int>> UserCardControlManager::cardAxisCoordinateSubdivide() const
{
    QMutexLocker l(&m_lock);
    return m_subdivide;
}

void UserCardControlManager::setCardAxisCoordinateSubdivide(const QList<QList<int>>& value)
{
    QMutexLocker l(&m_lock);
    overwrite(m_subdivide, value);
}

bool UserCardControlManager::mappedAxis(int role, int n, Axis* out) const
{
    for (int c = 0; c < kCards && c <= m_cardNum; ++c) {
        for (int a = 0; a < kAxes; ++a) {
            if (m_axisConfig[c][a] != role)
                continue;
            if (n-- == 0) {
                out->card = c;
                out->axis = a + 1;
                return true;
            }
        }
    }
    return false;
}

bool UserCardControlManager::platformOpen(int plat) const
{
    if (plat != 0 && plat != 1)
        return false;
    QMutexLocker l(&m_lock);
    Axis x, y;
    if (!mappedAxis(1, plat, &x) || !mappedAxis(2, plat, &y))
        return false;
    const auto open = [this](int card) {
        return card < m_channels.size() && m_channels.at(card) && m_channels.at(card)->isOpen();
    };
    return open(x.card) && open(y.card);
}

bool UserCardControlManager::moveXY(const QPointF& xy, int plat)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveXY(%1,%2,%3)")
                                     .arg(QString::number(xy.x(), 'g', 10), QString::number(xy.y(), 'g', 10))
                                     .arg(plat));
    if (plat != 0 && plat != 1)
        return false;
    Axis x, y;
    MccHandle cx, cy;
    int px = 0, py = 0;
    {
        QMutexLocker l(&m_lock);
        // Without its own axis a coordinate would drive another one: nothing moves then.
        if (!mappedAxis(1, plat, &x) || !mappedAxis(2, plat, &y)) {
            qWarning("平台%d未配置X/Y轴, 不能移动", plat + 1);
            return false;
        }
        if (x.card < m_channels.size())
            cx = m_channels.at(x.card);
        if (y.card < m_channels.size())
            cy = m_channels.at(y.card);
        if (!toPulses(m_subdivide[x.card][x.axis - 1], xy.x(), &px)
            || !toPulses(m_subdivide[y.card][y.axis - 1], xy.y(), &py)) {
            qWarning("平台%d目标位置超出范围: %f, %f", plat + 1, xy.x(), xy.y());
            return false;
        }
    }
    if (!cx || !cy || !cx->isOpen() || !cy->isOpen()) {
        qWarning("平台%d的板卡未连接, 不能移动", plat + 1);
        return false;
    }
    const QString lineX = MotorCommand::moveTo(x.axis, px);
    const QString lineY = MotorCommand::moveTo(y.axis, py);
    const bool first = lineTaken(cx->sendCardCommand(lineX));
    const bool second = lineTaken(cy->sendCardCommand(lineY));
    if (!first)
        qWarning("板卡%d未执行: %s", x.card + 1, qUtf8Printable(lineX));
    if (!second)
        qWarning("板卡%d未执行: %s", y.card + 1, qUtf8Printable(lineY));
    return first && second;
}

void UserCardControlManager::initCards()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::initCards"));
    {
        QMutexLocker l(&m_lock);
        ensureChannels();
    }
    for (const MccHandle& c : channels()) {
        if (c->open())
            c->sendCardCommand(CardCommand::activate());
    }
    emit cardConnectChanged();
}

void UserCardControlManager::shutdown()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::shutdown"));
    for (const MccHandle& c : channels()) {
        if (!c->isOpen())
            continue;
        c->sendCardCommand(LaserCommand::pwmClose(1));
        c->sendCardCommand(LaserCommand::pwmClose(2));
        c->close();
    }
    emit cardConnectChanged();
}

namespace {
QString num(double v) { return QString::number(v, 'g', 10); }
}

void UserCardControlManager::moveStep(int nXYZ, int nIndex, double step)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveStep(%1,%2,%3)").arg(nXYZ).arg(nIndex).arg(num(step)));
}

void UserCardControlManager::moveToPositivelimit(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveToPositivelimit(%1,%2)").arg(nXYZ).arg(nIndex));
}

void UserCardControlManager::moveToNegativelimit(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveToNegativelimit(%1,%2)").arg(nXYZ).arg(nIndex));
}

void UserCardControlManager::stopCurSelAxis(int nXYZ, int nIndex)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::stopCurSelAxis(%1,%2)").arg(nXYZ).arg(nIndex));
}

void UserCardControlManager::qmlMoveTo(int nXYZ, double pt, int index)
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::qmlMoveTo(%1,%2,%3)").arg(nXYZ).arg(num(pt)).arg(index));
}

bool UserCardControlManager::onBtnSetZero()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::onBtnSetZero"));
    return false;
}

void UserCardControlManager::moveToZero()
{
    KCallRecorder::ins()->record(QStringLiteral("UserCardControlManager::moveToZero"));
}
