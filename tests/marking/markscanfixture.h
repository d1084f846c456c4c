#pragma once
// Fixtures of the batcher and conversion tests: recording card channels with scripted
// galvo buffer levels in place of the card table's two channels, a driven clock, captured
// log lines, and the settings the batcher reads put back after each test.

#include "common/testsupport.h"
#include "marking/kmarkscan.h"
#include "motion/useraxiscontrolmanager.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <deque>
#include <gtest/gtest.h>
#include <map>

namespace marktest {

// What both recording channels saw, in order: "1>text" a line or packet sent to card 1,
// "2?G1" a level query of card 2's first galvo buffer, "1!cmd" a command.
struct Record {
    QStringList events;
    QStringList sent(int card) const; // the lines and packets one card received
    QStringList all() const { return events; }
};

class RecordingChannel : public UserAxisControlManager {
public:
    RecordingChannel(int card, Record* record) : UserAxisControlManager(card), m_card(card), m_record(record) {}
    bool isOpen() const override { return open; }
    bool sendLine(const QString& line) override;
    int getGalvoBufferCount1() override { return level(1); }
    int getGalvoBufferCount2() override { return level(2); }
    bool GetResponse(const QString& command, QString& reply, QString& error) override;

    bool open = true;
    bool acceptLines = true;
    QString replyText = QStringLiteral("[CNC]");
    // Levels a buffer reports, one per query; 0 once they are used up.
    std::map<int, std::deque<int>> levels;
    int steadyLevel[3] = {0, 0, 0};

private:
    int level(int head);
    int m_card;
    Record* m_record;
};

// Log lines of the test.
using LogCapture = ov::test::MessageCapture;

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The lines the batcher queued, without their "|".
    static QStringList queued();

    Record record;
    QSharedPointer<RecordingChannel> card1, card2;
    KMarkScan* scan = nullptr;
};

} // namespace marktest
