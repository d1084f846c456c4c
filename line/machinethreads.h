#pragma once
// The small worker threads of the line automation: the platform station moves the PLC orders
// and the Z lift of each galvo head.

#include "base/ovproperty.h"
#include "line/atomicproperty.h"

#include <QString>
#include <QThread>

class Plat_1_MoveAxis : public QThread {
    Q_OBJECT
    OV_PROPERTY(QString, DTValues, setDTValues) // the request code to serve
public:
    static Plat_1_MoveAxis* ins();

protected:
    void run() override;

private:
    Plat_1_MoveAxis() = default;
};

class Plat_2_MoveAxis : public QThread {
    Q_OBJECT
    OV_PROPERTY(QString, DTValues, setDTValues)
    OV_PROPERTY(QString, DTlist, setDTlist)
public:
    static Plat_2_MoveAxis* ins();

protected:
    void run() override;

private:
    Plat_2_MoveAxis() = default;
};

// The Z lift of one galvo head through the steps of one layer.
class AxisZThread : public QThread {
    Q_OBJECT
    OV_ATOMIC_PROPERTY(int, entIndex, setEntIndex, 0)
    OV_ATOMIC_PROPERTY(bool, running, setRunning, false)
public:
    // The lift of head 1-4; nullptr for any other number.
    static AxisZThread* of(int head);
    int head() const { return m_head; }

protected:
    explicit AxisZThread(int head) : m_head(head) {}
    // Every step of the layer entIndex: work speed, down to the base less the start height
    // (stop-aware), the step's Z speed, down to the base less the end height, the work speed
    // again; then the wait for the head's buffer to stop running.
    void run() override;

private:
    int m_head;
};

class axisZ1Thread : public AxisZThread {
    Q_OBJECT
public:
    static axisZ1Thread* ins();

private:
    axisZ1Thread() : AxisZThread(1) {}
};

class axisZ2Thread : public AxisZThread {
    Q_OBJECT
public:
    static axisZ2Thread* ins();

private:
    axisZ2Thread() : AxisZThread(2) {}
};

class axisZ3Thread : public AxisZThread {
    Q_OBJECT
public:
    static axisZ3Thread* ins();

private:
    axisZ3Thread() : AxisZThread(3) {}
};

class axisZ4Thread : public AxisZThread {
    Q_OBJECT
public:
    static axisZ4Thread* ins();

private:
    axisZ4Thread() : AxisZThread(4) {}
};
