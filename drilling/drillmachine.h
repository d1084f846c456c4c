#pragma once
// What drilling asks of the machine beyond the card channels: the PLC master's platform and
// Z moves, axis waits, mark capture and station flags, the measured placement, the job timer,
// operator warnings and the running-job dialog. Those owners live above this floor; they
// install their implementation here. Until then the base forms below act: moves, speeds and
// waits go to the cards through their channels, the rest keeps its values here.

#include "geometry/dstpolygoninfo.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <atomic>
#include <mutex>

class DrillMachine {
public:
    virtual ~DrillMachine() = default;

    // The installed implementation, or the base form.
    static DrillMachine* ins();
    // nullptr puts the base form back.
    static void install(DrillMachine* machine);
    static bool installed();

    // Axis speed "i%d24=%f" on card 1 or 2; any other card sends nothing (false).
    virtual bool setAxisSpeed(int axis, double value, int card);
    // Z axis of head 1-4 to the position (mm); with wait, the result of waitAxisDone, else 0.
    // -1 when the head has no Z axis or the card did not take the move.
    virtual int zMoveTo(int head, double position, bool relative, bool wait, const std::atomic<bool>* stop);
    // The first X and Y axes to (x, y); with wait, until both are in position (bounded), ending
    // early on the stop flag. False when a move was not sent.
    virtual bool moveToXY(double x, double y, bool relative, bool wait, const std::atomic<bool>* stop);
    virtual void stopXY();
    virtual void stopZ(int head);
    // Move done ("M%d07", up to 60000 ms), then in position ("M%d05", up to 5000 ms), polled
    // every 20 ms: 0 when both came, 1 or 2 on the first or second time-out, 3 when the stop
    // flag ended the wait.
    virtual int waitAxisDone(int card, int axis, const std::atomic<bool>* stop = nullptr);

    // The current platform's zero point.
    virtual void setCutZero(double x, double y);
    QPointF cutZero() const;
    // The recognition stop of the PLC master, under its lock.
    virtual void setRecogStop(bool stop);
    bool recogStop() const { return m_recogStop; }
    // Refreshes both platforms' station flags, then the no-work flags of platform 1 or 2.
    virtual void refreshWorkingInfo();
    virtual QList<bool> noWorkFlags(int platform) const;
    void setNoWorkFlags(int platform, const QList<bool>& flags);
    // Captures the marks of one station of platform 1 or 2; false when it failed. The base
    // form has no camera: it fails.
    virtual bool seekTarget(int platform, int station, double x, double y);
    // The mark locator's last offset and the vision view's first offset pair.
    virtual QPointF lastMarkOffset() const;
    virtual QPointF visionViewOffset() const;
    // The placement measured for head index 0-3 on platform 1 or 2.
    virtual DstPolygonInfo dstPolygonInfo(int headIndex, int platform) const;

    // The marking controller's coordinate definition, warning and dialog closing.
    virtual void coorDefinition();
    virtual void showMessage(const QString& text);
    virtual void closeQML();
    // Job timer: start, end, and the elapsed text published to the interface.
    virtual void jobStarted();
    virtual QString jobEnded();

protected:
    mutable std::mutex m_mx;
    QPointF m_cutZero;
    std::atomic<bool> m_recogStop{false};
    QList<bool> m_noWork[2] = {{false, false, false, false}, {false, false, false, false}};
    qint64 m_jobStartMs = 0;
};
