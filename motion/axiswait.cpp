/*
 * Waits until a card axis has finished its move and settled, either on the caller's thread or on
 * one background thread. Posted waits and work share one queue under m_mx, which run() empties
 * front to back, one job at a time. m_busy, changed under that lock, decides whether a post must
 * start the thread. requestStop() sets the flag that a wait under way polls and answers the queued
 * waits itself.
 */
#include "motion/axiswait.h"

#include "base/ovclock.h"
#include "motion/usercardcontrolmanager.h"

#include <QCoreApplication>

namespace ov {

int waitAxisDone(int card, int axis, const std::atomic<bool>* stop)
{
    const MccHandle c = UserCardControlManager::ins()->channel(card - 1);
    if (!c)
        return 1;
    sleepMs(20);
    {
        const Deadline done(60000);
        // A short pause per poll keeps the wait from spinning on the link.
        while (!c->isMoveDone(axis)) {
            if (done.expired() || (stop && *stop))
                return 1;
            sleepMs(5);
        }
    }
    const Deadline inPosition(5000);
    while (!c->isInPosition(axis)) {
        if (inPosition.expired() || (stop && *stop))
            return 2;
        sleepMs(20);
    }
    return 0;
}

AxisWaiter* AxisWaiter::ins()
{
    static AxisWaiter instance;
    return &instance;
}

AxisWaiter::~AxisWaiter()
{
    if (isRunning()) {
        // run() uses the queue and the mutex, so the thread must have ended before they are
        // destroyed.
        requestStop();
        wait();
    }
}

bool AxisWaiter::onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void AxisWaiter::post(int card, const QVector<int>& axes, std::function<void(int, int)> done)
{
    std::deque<Job> jobs;
    for (int axis : axes)
        jobs.push_back({card, axis, done, {}});
    enqueue(std::move(jobs));
}

void AxisWaiter::post(std::function<void()> work)
{
    std::deque<Job> jobs;
    jobs.push_back({0, 0, {}, std::move(work)});
    enqueue(std::move(jobs));
}

void AxisWaiter::enqueue(std::deque<Job> jobs)
{
    bool startNow = false;
    {
        std::lock_guard<std::mutex> g(m_mx);
        // Waits asked for after a stop start afresh.
        if (!m_busy)
            m_stop = false;
        for (Job& j : jobs)
            m_jobs.push_back(std::move(j));
        // An empty axis list starts nothing. A callback that posts from run() finds m_busy true,
        // so it never joins its own thread below.
        startNow = !m_busy && !m_jobs.empty();
        if (startNow)
            m_busy = true;
    }
    if (startNow) {
        // A run that has just emptied the queue may not have returned yet.
        wait();
        // start() does nothing on a thread still running, which would leave the new jobs stranded.
        start(QThread::InheritPriority);
    }
}

void AxisWaiter::requestStop()
{
    std::deque<Job> dropped;
    {
        std::lock_guard<std::mutex> g(m_mx);
        m_stop = true;
        // Swapped out so that the callbacks run without the lock and may post again.
        dropped.swap(m_jobs);
    }
    for (const Job& j : dropped)
        if (j.done)
            j.done(j.axis, 1);
}

bool AxisWaiter::idle() const
{
    std::lock_guard<std::mutex> g(m_mx);
    return !m_busy && m_jobs.empty();
}

void AxisWaiter::run()
{
    for (;;) {
        Job job;
        {
            std::lock_guard<std::mutex> g(m_mx);
            if (m_jobs.empty()) {
                // Cleared under the lock that saw the queue empty, so a later post starts a new
                // run.
                m_busy = false;
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (job.work) {
            if (!m_stop)
                job.work();
            continue;
        }
        const int result = m_stop ? 1 : waitAxisDone(job.card, job.axis, &m_stop);
        if (job.done)
            job.done(job.axis, result);
    }
}

} // namespace ov
