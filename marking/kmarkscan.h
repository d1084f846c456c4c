#pragma once
// The galvo command batcher: builds galvo lines from marking geometry and laser values,
// gathers them into galvo packets and sends each packet to both cards, waiting while a
// card's galvo buffer is full. Used by one marking thread at a time; the stop flag is set
// from the interface.

#include "marking/kmarkrun.h"
#include "motion/galvocommand.h"
#include "motion/useraxiscontrolmanager.h"

#include <QObject>
#include <QStringList>

#include <atomic>

class KMarkScan : public QObject {
    Q_OBJECT
public:
    // A packet is closed before a line would make it longer than this (length field and
    // payload). The card link carries at most 4095 characters per request, and 3 fewer
    // under its sequence-numbered framing; a packet also travels behind a 4-character head
    // prefix, so 4088 is the longest packet every send of it fits.
    static constexpr int kMaxPacket = 4088;
    // Packets wait until the target galvo buffer reports less than this.
    static constexpr int kBufferLimit = 180000;
    static constexpr int kPollMs = 100;
    // A card whose buffer stays full this long ends the run.
    static constexpr int kBufferWaitMs = 120000;

    static KMarkScan* ins();

    // Queue and send. False when a packet could not be sent: a card that took no packet,
    // a buffer that stayed full (logged) or a stop request during the wait; the batcher then
    // stays failed until the next reset.
    bool append(const QString& line);
    bool appendToCard(const QString& line, int card);
    bool addLine(const QString& line);
    bool addLineCard2(const QString& line);
    bool flush();
    bool flushPlain();
    bool flushPlainAtCentre();
    // Reset with the run latched, then the galvo buffers of both cards opened, selected and
    // started; false when an open card refused a command.
    bool start(const KMarkRun& run);
    void reset(const KMarkRun& run);
    void clearQueue();
    void init();
    void stop();
    // All four galvo buffers of both cards report empty.
    bool isGalvoBufferEmpty();
    void setLayerParams(int layer);
    void setSpeed(double v);

    // Line builders; coordinates in mm of the drawing.
    bool addPoint(double x, double y);
    bool addArc(bool clockwise, double i, double j, double x, double y);
    bool addJump(double x, double y);
    bool addLaserOn();
    bool addLaserOff();
    bool addPulse(bool on);
    bool addMarkDelay();
    bool addSpeed(double v);
    // False (nothing written, logged) for a frequency <= 0: the caller refuses the layer.
    bool addLaser(double freq, double power);
    bool addLayerLaser(int layer);
    bool addLayerLaserCard2(int layer);

    static double limitFreq(double f);
    static double mapPower(double p);

    // State.
    const KMarkRun& run() const { return m_run; }
    bool dryRun() const { return m_run.nullCut; }
    bool failed() const { return m_failed; }
    // A conversion stops at the next point when this is true.
    bool interrupted() const { return m_stopFlag || m_failed; }
    bool stopFlag() const { return m_stopFlag; }
    void setStopFlag(bool on) { m_stopFlag = on; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool laserOn() const { return m_laserOn; }
    bool pulseOn() const { return m_pulseOn; }
    double lastX() const { return m_lastX; }
    double lastY() const { return m_lastY; }
    QStringList lines() const { return m_lines; }
    int lineCount() const { return m_lineCount; }
    int runningLength() const { return m_runningLength; }

    double jumpSpeed = 0;
    double markSpeed = 0;
    double laserOnDelay = 0;
    double laserOffDelay = 0;
    double markDelay = 0;
    double jumpLengthLimit = 0;
    double minJumpDelay = 0;
    double maxJumpDelay = 0;

private:
    KMarkScan();
    // Card 1 or 2 of the card table; null when the table has none.
    static MccHandle card(int card);
    double toX(double x) const { return x * m_scaleX; }
    double toY(double y) const { return y * m_scaleY; }
    QString takePacket();
    // Waits for the card's galvo buffer of head 1 or 2 to fall below the limit, then sends
    // text; a card that is not open is passed over.
    bool sendTo(int card, int head, const QString& text);
    bool waitBuffer(const MccHandle& channel, int card, int head);
    bool fail();
    bool builderLine(const QString& line);
    bool builderLines(const QStringList& lines);

    KMarkRun m_run;
    bool m_enabled = true;
    bool m_laserOn = false;
    std::atomic<bool> m_stopFlag{false};
    std::atomic<bool> m_failed{false};
    bool m_pulseOn = false;
    double m_lastX = 0;
    double m_lastY = 0;
    QStringList m_lines;
    int m_lineCount = 0;
    int m_runningLength = GalvoCommand::kFieldLength;
    double m_scaleX = 1;
    double m_scaleY = 1;
};
