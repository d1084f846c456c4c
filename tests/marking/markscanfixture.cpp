/*
 * Stands in for two cards by writing what is sent, asked or queried into one shared list, so a
 * test can check the order across both. SetUp puts the channels into the manager's slots 0 and 1
 * and resets the batcher; TearDown takes them out and restores the settings. Both channels point
 * at the fixture's own record, so they must not stay installed after a test.
 */
#include "markscanfixture.h"

#include "base/ovclock.h"
#include "marking/kvarpolydelay.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kusersetting.h"

#include <QDateTime>
#include <QList>
#include <QPair>

namespace marktest {

QStringList Record::sent(int card) const
{
    QStringList out;
    const QString tag = QString::number(card) + QLatin1Char('>');
    // Cutting two characters fits one-digit card numbers: "1>abc" gives "abc", while "1?G2" and
    // "1!cmd" fail the prefix test.
    for (const QString& e : events)
        if (e.startsWith(tag))
            out << e.mid(2);
    return out;
}

bool RecordingChannel::sendLine(const QString& line)
{
    m_record->events << QString::number(m_card) + QLatin1Char('>') + line;
    return acceptLines;
}

bool RecordingChannel::GetResponse(const QString& command, QString& reply, QString& error)
{
    m_record->events << QString::number(m_card) + QLatin1Char('!') + command;
    reply = replyText;
    error.clear();
    return !replyText.isEmpty();
}

int RecordingChannel::level(int head)
{
    m_record->events << QStringLiteral("%1?G%2").arg(m_card).arg(head);
    // Scripted levels go first: {5, 0} answers 5, then 0, then steadyLevel, which head 1 or 2
    // indexes directly.
    std::deque<int>& q = levels[head];
    if (q.empty())
        return steadyLevel[head];
    const int v = q.front();
    q.pop_front();
    return v;
}

void ScanTest::SetUp()
{
    ov::Clock::ins().setDriven(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    card1 = QSharedPointer<RecordingChannel>::create(1, &record);
    card2 = QSharedPointer<RecordingChannel>::create(2, &record);
    UserCardControlManager::ins()->setChannel(0, card1);
    UserCardControlManager::ins()->setChannel(1, card2);
    scan = KMarkScan::ins();
    scan->reset(KMarkRun());
}

void ScanTest::TearDown()
{
    UserCardControlManager::ins()->setChannel(0, MccHandle());
    UserCardControlManager::ins()->setChannel(1, MccHandle());
    KMarkSetting::ins()->restoreDefaults();
    KMarkParameter::ins()->restoreDefaults();
    KDeviceConfig::ins()->restoreDefaults();
    KUserSetting::ins()->restoreDefaults();
    scan->reset(KMarkRun());
    ov::Clock::ins().setReal();
}

QStringList ScanTest::queued()
{
    QStringList out;
    for (const QString& l : KMarkScan::ins()->lines())
        out << l.left(l.size() - 1);
    return out;
}

} // namespace marktest
