#pragma once
// The service table: every process-wide service is entered once, by its own folder, with
// what start-up and shutdown do with it: its accessor, its context properties for QML, its
// start and stop steps, the worker thread shutdown joins, and its emergency call on a crash.
// The shell walks the table; it keeps no list of services of its own.
//
//   table.add(ov::Service::of<KCutter>("KCutter")
//                 .context("cutter", 4)
//                 .start(ov::StartPhase::Services, 30, [] { KCutter::ins()->init(); })
//                 .stop(ov::StopPhase::Halt, 10, "KCutter::requestStop", [] { KCutter::ins()->requestStop(); })
//                 .crashMember<KCutter, &KCutter::deInit>(ov::CrashStep::CutterDeInit));
//
// Order. Steps run by phase (the shell does its own work between phases: splash, translators,
// QML engine, main window, camera view), and within a phase by rank, lowest first; ties keep
// the order of entry. Ranks are spaced so that a new step fits between two. Context properties
// are set by their rank, threads joined by theirs; crash calls run in slot order.
//
// Creation. Entering a service creates nothing: the accessor is called when a step, a context
// property, a join or the arming of a crash call first needs the object, so the objects come
// into being in the order of their first use, as before.
//
// Crash calls. A service's crash call is armed right after its last start step has run; one
// without start steps is armed by armCrashSteps(), which start-up calls once every object
// exists (after the context properties). disarmCrashSteps() clears them at the end of shutdown.
// A call entered with crashAnyTime() is armed as soon as it is entered and never cleared; it
// finds its object itself.
//
// Seams. A port, source, sink, provider or hook that a folder declares for another one to plug
// (mostly an upper floor, from its services file) is entered with addSeam by the folder that
// declares it, with a check of whether an object of the program holds it now. Every seam is
// plugged by the program's own start-up, none only by a test's stand-in: a test starts the
// program as main does and finds none of them empty.
//
// Threads. add() and the queries may be called from any thread (one lock); the table is meant
// to be filled once, before the first start-up. runStart(), runStop(), contextProperties(),
// the arming and joinThreads() run on the GUI thread; the steps run outside the lock, so a
// step may read the table. The crash path never reads the table: it runs only the slots of
// base/crashsteps.h, which arming writes with atomic stores.

#include "base/crashsteps.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace ov {

// Moments of start-up at which services take their steps, in order.
enum class StartPhase {
    Prepare,      // the data directory is current; before the splash
    Services,     // behind the splash; the main configuration is read here
    Localised,    // translators installed, application name set
    WindowLoaded, // the main window is loaded and the splash gone
    Ready,        // the camera picture item exists; last steps before the event loop
};

// Moments of shutdown, in order.
enum class StopPhase {
    Halt,      // running work is told to stop, before anything else reaches the cards
    SafeState, // motors and lights off
    Save,      // threads told to stop, cards closed, everything saved and closed
    Release,   // after the worker threads are joined: connections and widgets let go
};

class Service {
public:
    using Step = std::function<void()>;

    explicit Service(const char* name) : m_name(QString::fromLatin1(name)) {}

    // A service reached through T::ins(); its object is known to the table when T is a QObject.
    template <typename T>
    static Service of(const char* name)
    {
        Service s(name);
        if constexpr (std::is_base_of_v<QObject, T>)
            s.m_object = [] { return static_cast<QObject*>(T::ins()); };
        s.m_crashObject = [] { return static_cast<void*>(T::ins()); };
        return s;
    }

    // A root-context property naming the object; a service may have several.
    Service& context(const char* property, int rank);
    // `record` names the step in the call recorder; without it the call records itself (or
    // belongs to the step recorded before it).
    Service& start(StartPhase phase, int rank, Step step) { return start(phase, rank, nullptr, std::move(step)); }
    Service& start(StartPhase phase, int rank, const char* record, Step step);
    Service& stop(StopPhase phase, int rank, Step step) { return stop(phase, rank, nullptr, std::move(step)); }
    Service& stop(StopPhase phase, int rank, const char* record, Step step);
    // The object is a thread that shutdown joins (bounded) before anything is torn down.
    // onlyBeforeTeardown: a thread that touches nothing the shutdown releases short of the
    // whole object tree (card exchanges and their in-memory state); an exit that keeps the
    // tree does not wait for it, which may be held in a silent card's exchange.
    Service& joins(int rank, bool onlyBeforeTeardown = false);
    // The emergency call, with the object that T::ins() returns (see "Crash calls").
    Service& crash(CrashStep slot, CrashCall call);
    template <typename T, void (T::*Member)()>
    Service& crashMember(CrashStep slot)
    {
        return crash(slot, [](void* o) { (static_cast<T*>(o)->*Member)(); });
    }
    Service& crashAnyTime(CrashStep slot, CrashCall call);

    const QString& name() const { return m_name; }

private:
    friend class ServiceTable;
    struct PhaseStep {
        int phase;
        int rank;
        const char* record;
        Step run;
    };

    QString m_name;
    QObject* (*m_object)() = nullptr;
    void* (*m_crashObject)() = nullptr;
    std::vector<std::pair<QString, int>> m_context;
    std::vector<PhaseStep> m_start;
    std::vector<PhaseStep> m_stop;
    std::optional<int> m_joinRank;
    bool m_joinOnlyBeforeTeardown = false;
    std::optional<CrashStep> m_crashSlot;
    CrashCall m_crash = nullptr;
    bool m_crashAnyTime = false;
};

class ServiceTable {
public:
    // The process's table; other instances serve tests.
    static ServiceTable& ins();
    ServiceTable() = default;

    // Enters a service; one already entered under the same name is replaced.
    void add(Service service);
    bool has(const QString& name) const;
    QStringList names() const;

    void runStart(StartPhase phase);
    void runStop(StopPhase phase);
    // Name and object of every context property, by rank (creates the objects in that order).
    QVector<QPair<QString, QObject*>> contextProperties() const;
    void armCrashSteps();
    void disarmCrashSteps();
    // Quits and waits for every running service thread in join order, each at most `ms`;
    // without a teardown to follow, the threads joined only before one are told to quit and
    // left.
    void joinThreads(int ms, bool teardownFollows = true) const;

    // Enters a seam (see "Seams"); one already entered under the same name is replaced.
    void addSeam(const QString& name, std::function<bool()> held);
    QStringList seams() const;
    // The seams that nothing holds now.
    QStringList emptySeams() const;

    // For checks of the table itself.
    QStringList joinOrder() const;
    // The service that fills each crash slot, empty where none does.
    QStringList crashSlots() const;

private:
    struct Entry {
        Service service;
        bool armed = false;
    };
    using EntryPtr = std::shared_ptr<Entry>;
    std::vector<EntryPtr> snapshot() const;
    static std::vector<const Entry*> joined(const std::vector<EntryPtr>& entries);
    void arm(Entry& e);
    void run(bool start, int phase);

    mutable std::mutex m_mutex;
    std::vector<EntryPtr> m_entries;
    std::vector<std::pair<QString, std::function<bool()>>> m_seams;
};

} // namespace ov
