#pragma once
// What the per-entity processing, the Z lifts and the runs need of a head's cutting thread
// beside its own properties: the head number, its platform, its stop, the laser flags and the
// entity in work. Each of the four thread classes carries one.

#include "entity/kentity.h"

#include <QMutex>

#include <atomic>

class PlcHead {
public:
    virtual ~PlcHead() = default;
    PlcHead(const PlcHead&) = delete;
    PlcHead& operator=(const PlcHead&) = delete;

    // The thread of head 1-4; nullptr for any other number.
    static PlcHead* of(int head);

    int headNumber() const { return m_head; }
    // The head's stop property, or its thread being shut down.
    virtual bool stopping() const = 0;
    // The stop property itself, for the waits that take a flag.
    virtual const std::atomic<bool>* stopFlag() const = 0;
    virtual void setLaserOn(bool on) = 0;
    // Writes the stop property, with or without its change signal.
    virtual void storeStop(bool stop, bool notify) = 0;

    int platform() const { return m_currentPlat; }
    void setPlatform(int platform) { m_currentPlat = platform; }
    bool laserStarted() const { return m_laserStarted; }
    void setLaserStarted(bool started) { m_laserStarted = started; }
    KEntityHandle currentEntity() const
    {
        QMutexLocker l(&m_entLock);
        return m_currentEnt;
    }
    void setCurrentEntity(const KEntityHandle& entity)
    {
        QMutexLocker l(&m_entLock);
        m_currentEnt = entity;
    }

    // Figures the head has finished in its run; the heads meet on it after every figure.
    int finishedFigures() const { return m_finished; }
    void setFinishedFigures(int count) { m_finished = count; }

protected:
    explicit PlcHead(int head) : m_head(head) {}

    const int m_head;
    std::atomic<int> m_currentPlat{1};
    std::atomic<bool> m_laserStarted{false};
    std::atomic<int> m_finished{0};

private:
    mutable QMutex m_entLock;
    KEntityHandle m_currentEnt;
};
