/*
 * Holds a table of named services, each describing through chained calls its start and stop steps,
 * context properties, thread join rank and crash call. For one phase, run() gathers the matching
 * steps of all services and runs them by rank, with ties in table order. The mutex guards the
 * lists only: work is done on a snapshot of shared entries, so a step may call the table again,
 * and an entry replaced meanwhile stays alive. A crash call registered with crash() is armed after
 * its service's last start step, or by armCrashSteps() when there are no start steps, until
 * disarmCrashSteps() clears it.
 */
#include "base/servicetable.h"

#include "base/kcallrecorder.h"
#include "base/steptiming.h"

#include <QDeadlineTimer>
#include <QDebug>

#include <algorithm>
#include <iterator>

namespace ov {

namespace {

// The object of a crash call that finds its own object: the slot only needs it non-null.
char g_anyTimeTag;

// The step's name in the timing lines: its phase, then its recorded name or its service's.
QString timedName(bool start, int phase, const char* record, const QString& service)
{
    // The position in each list is the phase's number, so the order matters. Start phase 1 of a
    // service "log" with no recorded name gives "Services/log"; a phase outside the list is shown
    // as its number.
    static const char* const starts[] = {"Prepare", "Services", "Localised", "WindowLoaded", "Ready"};
    static const char* const stops[] = {"Halt", "SafeState", "Save", "Release"};
    const char* const* names = start ? starts : stops;
    const int count = start ? int(std::size(starts)) : int(std::size(stops));
    const QString p = phase >= 0 && phase < count ? QString::fromLatin1(names[phase]) : QString::number(phase);
    return p + QLatin1Char('/') + (record ? QString::fromLatin1(record) : service);
}

} // namespace

// May be called several times, one property each. The rank orders properties across all services,
// not just within this one.
Service& Service::context(const char* property, int rank)
{
    m_context.emplace_back(QString::fromLatin1(property), rank);
    return *this;
}

// Each call adds a step, so a service can have several in one phase; equal ranks then run in the
// order they were added.
Service& Service::start(StartPhase phase, int rank, const char* record, Step step)
{
    m_start.push_back({int(phase), rank, record, std::move(step)});
    return *this;
}

Service& Service::stop(StopPhase phase, int rank, const char* record, Step step)
{
    m_stop.push_back({int(phase), rank, record, std::move(step)});
    return *this;
}

// Only services that call this take part in joinThreads(). A second call replaces the first.
Service& Service::joins(int rank, bool onlyBeforeTeardown)
{
    m_joinRank = rank;
    m_joinOnlyBeforeTeardown = onlyBeforeTeardown;
    return *this;
}

// A service holds one crash call: a later crash() or crashAnyTime() replaces it. This form waits
// for arm(), while the any-time form is set as soon as the service is added.
Service& Service::crash(CrashStep slot, CrashCall call)
{
    m_crashSlot = slot;
    m_crash = call;
    m_crashAnyTime = false;
    return *this;
}

Service& Service::crashAnyTime(CrashStep slot, CrashCall call)
{
    m_crashSlot = slot;
    m_crash = call;
    m_crashAnyTime = true;
    return *this;
}

ServiceTable& ServiceTable::ins()
{
    static ServiceTable instance;
    return instance;
}

void ServiceTable::add(Service service)
{
    auto e = std::make_shared<Entry>(Entry{std::move(service)});
    const Service& s = e->service;
    // Needs no object of the service, so it is set here without waiting for any start step.
    if (s.m_crashSlot && s.m_crashAnyTime && s.m_crash)
        setCrashStep(*s.m_crashSlot, &g_anyTimeTag, s.m_crash);
    std::lock_guard<std::mutex> l(m_mutex);
    const auto same = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const EntryPtr& p) { return p->service.name() == s.name(); });
    // A service of the same name takes over the old one's place, which keeps the order among equal
    // ranks.
    if (same != m_entries.end())
        *same = std::move(e);
    else
        m_entries.push_back(std::move(e));
}

bool ServiceTable::has(const QString& name) const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const EntryPtr& p) { return p->service.name() == name; });
}

QStringList ServiceTable::names() const
{
    QStringList out;
    for (const EntryPtr& e : snapshot())
        out << e->service.name();
    return out;
}

// A name already known gets the new check and keeps its place in the list.
void ServiceTable::addSeam(const QString& name, std::function<bool()> held)
{
    std::lock_guard<std::mutex> l(m_mutex);
    for (auto& seam : m_seams)
        if (seam.first == name) {
            seam.second = std::move(held);
            return;
        }
    m_seams.emplace_back(name, std::move(held));
}

QStringList ServiceTable::seams() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    QStringList out;
    for (const auto& seam : m_seams)
        out << seam.first;
    return out;
}

QStringList ServiceTable::emptySeams() const
{
    decltype(m_seams) seams;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        seams = m_seams;
    }
    // The checks run outside the lock: they may create the objects they ask.
    QStringList out;
    // A seam without a check function counts as empty too.
    for (const auto& [name, held] : seams)
        if (!held || !held())
            out << name;
    return out;
}

// Copies the pointers, not the entries, so an armed flag set through one snapshot is seen through
// the next.
std::vector<ServiceTable::EntryPtr> ServiceTable::snapshot() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_entries;
}

void ServiceTable::arm(Entry& e)
{
    const Service& s = e.service;
    if (!s.m_crashSlot || s.m_crashAnyTime || !s.m_crash || !s.m_crashObject)
        return;
    // The object is asked for only at this point, once the service's start steps have run.
    setCrashStep(*s.m_crashSlot, s.m_crashObject(), s.m_crash);
    // Lets disarmCrashSteps() clear just the slots filled here, so any-time calls stay set.
    e.armed = true;
}

void ServiceTable::run(bool start, int phase)
{
    // The pointers lead into the entries, which the snapshot below keeps alive until the loop
    // ends.
    struct Item {
        Entry* entry;
        const Service::PhaseStep* step;
        size_t index; // within the entry's steps
    };
    const std::vector<EntryPtr> entries = snapshot();
    std::vector<Item> items;
    for (const EntryPtr& e : entries) {
        const auto& steps = start ? e->service.m_start : e->service.m_stop;
        for (size_t i = 0; i < steps.size(); ++i) {
            if (steps[i].phase == phase)
                items.push_back({e.get(), &steps[i], i});
        }
    }
    // Ranks 20, 10, 10 run as 10, 10, 20, and the stable sort keeps the two tens in table order.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.step->rank < b.step->rank; });

    for (const Item& it : items) {
        // Recorded before the step runs, and also for a step that has a name but no function.
        if (it.step->record)
            KCallRecorder::ins()->record(QString::fromLatin1(it.step->record));
        if (it.step->run) {
            // The timer's scope ends with the step, so arming is not counted. The name is built
            // only when the startup log is on.
            const StepTimer timer(start ? "start" : "stop",
                                  lcStartup().isDebugEnabled()
                                      ? timedName(start, phase, it.step->record, it.entry->service.name())
                                      : QString());
            it.step->run();
        }
        if (!start)
            continue;
        // Armed once nothing of the service's start-up is left.
        const auto& steps = it.entry->service.m_start;
        // True when no step of this service comes later by phase, then rank, then position. With
        // two steps of rank 10 in the last phase, the first still finds the second after it, and
        // only the second arms the crash call.
        const bool last = std::none_of(steps.begin(), steps.end(), [&](const Service::PhaseStep& o) {
            // The vector is contiguous, so the address gives the step's position, which separates
            // steps of equal rank.
            const size_t i = size_t(&o - steps.data());
            if (o.phase != phase)
                return o.phase > phase;
            return o.rank > it.step->rank || (o.rank == it.step->rank && i > it.index);
        });
        if (last)
            arm(*it.entry);
    }
}

void ServiceTable::runStart(StartPhase phase) { run(true, int(phase)); }

void ServiceTable::runStop(StopPhase phase) { run(false, int(phase)); }

QVector<QPair<QString, QObject*>> ServiceTable::contextProperties() const
{
    struct Item {
        const Service* service;
        QString name;
        int rank;
    };
    const std::vector<EntryPtr> entries = snapshot();
    std::vector<Item> items;
    for (const EntryPtr& e : entries) {
        for (const auto& [name, rank] : e->service.m_context)
            items.push_back({&e->service, name, rank});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.rank < b.rank; });
    QVector<QPair<QString, QObject*>> out;
    // Objects are fetched in rank order, once per property, so a service with two properties is
    // asked twice. A service without an object function adds nothing.
    for (const Item& it : items) {
        if (it.service->m_object)
            out.append({it.name, it.service->m_object()});
    }
    return out;
}

void ServiceTable::armCrashSteps()
{
    for (const EntryPtr& e : snapshot()) {
        // run() never reaches these services at start, so without this call their crash slots
        // would stay unset.
        if (e->service.m_start.empty())
            arm(*e);
    }
}

void ServiceTable::disarmCrashSteps()
{
    for (const EntryPtr& e : snapshot()) {
        if (!e->armed)
            continue;
        setCrashStep(*e->service.m_crashSlot, nullptr, nullptr);
        e->armed = false;
    }
}

// The result points into the given entries, so the caller must keep that vector for as long as it
// uses the result.
std::vector<const ServiceTable::Entry*> ServiceTable::joined(const std::vector<EntryPtr>& entries)
{
    std::vector<const Entry*> out;
    for (const EntryPtr& e : entries) {
        if (e->service.m_joinRank)
            out.push_back(e.get());
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Entry* a, const Entry* b) { return *a->service.m_joinRank < *b->service.m_joinRank; });
    return out;
}

QStringList ServiceTable::joinOrder() const
{
    QStringList out;
    const std::vector<EntryPtr> entries = snapshot();
    for (const Entry* e : joined(entries))
        out << e->service.name();
    return out;
}

// Threads are stopped one after another: each is asked to end and waited for before the next is
// asked, so those of higher rank still run meanwhile. The limit counts per thread: three slow
// threads with 500 ms can take 1500 ms.
void ServiceTable::joinThreads(int ms, bool teardownFollows) const
{
    const std::vector<EntryPtr> entries = snapshot();
    for (const Entry* e : joined(entries)) {
        // Services whose object is missing or is no QThread are passed over.
        QThread* t = e->service.m_object ? qobject_cast<QThread*>(e->service.m_object()) : nullptr;
        if (!t || !t->isRunning())
            continue;
        const StepTimer timer("join", e->service.name());
        t->requestInterruption(); // loops without an event loop look at this
        t->quit();
        // Such a thread has been asked to end, but without a teardown to follow nobody waits for
        // it.
        if (!teardownFollows && e->service.m_joinOnlyBeforeTeardown)
            continue;
        // A time-out only logs a warning, and the loop goes on to the next thread.
        if (!t->wait(QDeadlineTimer(ms)))
            qWarning().noquote() << QStringLiteral("线程未能按时结束：") << t->metaObject()->className();
    }
}

// Gives one text per slot, indexed by the slot's number and empty where no service claims it. It
// shows what was registered, armed or not; of two services on one slot the later in the table is
// named.
QStringList ServiceTable::crashSlots() const
{
    QStringList out;
    for (int i = 0; i < int(CrashStep::Count); ++i)
        out << QString();
    for (const EntryPtr& e : snapshot()) {
        if (e->service.m_crashSlot && e->service.m_crash)
            out[int(*e->service.m_crashSlot)] = e->service.name();
    }
    return out;
}

} // namespace ov
