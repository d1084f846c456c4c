#pragma once
// Automatic mark-offset test: per station, the station's galvo marks a test cross at each mark
// position, the platform brings the station's camera position over the same point, and the
// recognised offset of the cross goes into the station's mark-offset table ("workOffset.ini").
// With the external vision program it runs the external four-corner calibration instead.
// The mark positions and settings are taken on the GUI thread when the test starts.

#include "base/ovproperty.h"

#include <QList>
#include <QPointF>
#include <QThread>

#include <atomic>

// The stop-aware moves of the production line, which line/ installs: Z of a head and the
// platform's XY stage, each absolute and waiting.
class MarkOffsetMovePort {
public:
    virtual ~MarkOffsetMovePort() = default;
    // Head 1-4; false when the move was not sent or did not end in position.
    virtual bool zMoveTo(int head, double z) = 0;
    // X and platform plat's (1, 2) Y; a set stop flag ends the wait with false.
    virtual bool moveToXY(int plat, const QPointF& p, const std::atomic<bool>* stop) = 0;
};

class KAutoMarkPointRecong : public QThread {
    Q_OBJECT
    Q_PROPERTY(bool stopAutoRecong READ stopAutoRecong WRITE setStopAutoRecong NOTIFY stopAutoRecongChanged)
    OV_PROPERTY(int, platNum, setPlatNum, 1)
    OV_PROPERTY(int, skipRecog, setSkipRecog, 0)
    OV_PROPERTY(int, skipProc, setSkipProc, 0)
    OV_PROPERTY(int, skipType, setSkipType, 1)
    OV_PROPERTY(int, useOffsetCCD, setUseOffsetCCD, 0)
public:
    static KAutoMarkPointRecong* ins();
    ~KAutoMarkPointRecong() override;

    static constexpr int kMarks = 9;
    // The test marking of one shape gets this long to report its end.
    static constexpr qint64 kTestMarkTimeoutMs = 120000;
    static constexpr int kTestMarkPollMs = 50;
    static constexpr int kExternalMarkPollMs = 300;
    // An axis that does not report in position within this ends the move with false.
    static constexpr qint64 kMoveTimeoutMs = 60000;
    static constexpr int kMovePollMs = 10;
    static constexpr int kCornerPauseMs = 100;

    // Set from the GUI thread to end the test; its waits read it.
    bool stopAutoRecong() const { return m_stopAutoRecong; }
    void setStopAutoRecong(bool stop)
    {
        if (m_stopAutoRecong.exchange(stop) != stop)
            emit stopAutoRecongChanged();
    }

    // nullptr: the test moves the axes through the card channels itself.
    static void setMovePort(MarkOffsetMovePort* port);
    static MarkOffsetMovePort* movePort();

    // Takes the mark positions and the settings, then starts the thread; false while it runs.
    bool startTest();
    // Four corners of a 6 mm square around the start point plus the camera offset, each
    // recognised by the external vision program (platform 1 or 2; no move for others). False
    // when a move failed or a stop came: the corners after it are not asked.
    bool fourCorners(int nPlatNo, double startX, double startY, double offsetX, double offsetY);

    QList<double> markTheoryX() const { return m_markTheoryX; }
    QList<double> markTheoryY() const { return m_markTheoryY; }

signals:
    void stopAutoRecongChanged();

protected:
    void run() override;

private:
    KAutoMarkPointRecong();
    using Table = QList<QList<double>>;
    struct Settings {
        int platNum = 1, skipRecog = 0, skipProc = 0, skipType = 1, useOffsetCCD = 0;
        int firstStation = 0, lastStation = 0;
        bool external = false, noSelection = false;
        int stableMs = 0, recogMs = 0;
        QList<QPointF> marks;
        int locatorMarks = 0;
    };
    void runExternal();
    void runInProcess();
    void loadStationTables();
    bool capturePlat1(int s, const QPointF& offset, const QPointF& base);
    bool capturePlat2(int s, const QPointF& offset, const QPointF& base);
    // Platform plat's X and Y to p, waiting (bounded, stop-aware).
    bool moveStage(int plat, const QPointF& p);
    bool moveZ(int station, double z);
    // Test marking of shape (0 circle, 2 cross) on the GUI thread's calibration object, then
    // a bounded wait for its end; false on a stop or time-out.
    bool markTestShape(int shape, double diameter, int pollMs);
    bool sleepUnlessStopped(qint64 ms) const;
    bool recognise(QPointF& offset);

    std::atomic<bool> m_stopAutoRecong{false};
    // Set by startTest once the settings are taken; a thread started otherwise does nothing.
    std::atomic<bool> m_armed{false};
    Settings m_set;
    QList<double> m_markTheoryX, m_markTheoryY;
    int m_nMarkCount = 1;
    Table m_w1x, m_w1y, m_w2x, m_w2y, m_cutX, m_cutY;
};
