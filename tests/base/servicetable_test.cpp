/*
 * Enters small recording services in a service table and checks the order in which it runs their
 * start and stop steps, arms their crash calls, lists their context properties and joins their
 * threads. A test describes services, runs phases and then compares the shared call list with the
 * expected order. The table belongs to one test, but the singletons, the crash slots, the call
 * recorder and the message handler belong to the process, so they are reset or restored around
 * their use.
 */
#include "base/kcallrecorder.h"
#include "base/servicetable.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

namespace {

// A local static, so the list exists at its first use, whichever service or step writes to it
// first.
QStringList& calls()
{
    static QStringList c;
    return c;
}

// A stand-in service: counts its constructions, records its calls.
template <int N>
struct Svc : QObject {
    // The object is made at the first call; this is what lets a test see whether the table touched
    // it too early.
    static Svc* ins()
    {
        static Svc s;
        return &s;
    }
    // Kept outside the object, so that reading the count does not itself construct the service.
    static int& made()
    {
        static int n = 0;
        return n;
    }
    Svc() { ++made(); }
    void call(const char* what) { calls() << QStringLiteral("%1:%2").arg(N).arg(QLatin1String(what)); }
    // crashMember() takes a member function without arguments, which call() is not.
    void crashCall() { call("crash"); }
};

using A = Svc<1>;
using B = Svc<2>;
using C = Svc<3>;

ov::Service::Step step(int n, const char* what)
{
    return [n, what] { calls() << QStringLiteral("%1:%2").arg(n).arg(QLatin1String(what)); };
}

// Crash slots and the recorder are process-wide: a call left armed by one test would show up in
// the next, so each slot up to Count is emptied afterwards.
class ServiceTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls().clear();
        KCallRecorder::ins()->clear();
        KCallRecorder::ins()->setEnabled(true);
    }
    void TearDown() override
    {
        KCallRecorder::ins()->setEnabled(false);
        for (int s = 0; s < int(ov::CrashStep::Count); ++s)
            ov::setCrashStep(ov::CrashStep(s), nullptr, nullptr);
    }
    ov::ServiceTable table;
};

} // namespace

TEST_F(ServiceTableTest, StepsRunByPhaseThenRankAcrossServices)
{
    using ov::StartPhase;
    using ov::StopPhase;
    // Other tests may already have made these singletons, so the difference is compared and not
    // the count itself.
    const int madeBefore = A::made() + B::made();
    table.add(ov::Service::of<A>("A")
                  .start(StartPhase::Services, 30, "A::init", step(1, "init"))
                  .start(StartPhase::WindowLoaded, 10, step(1, "late"))
                  .stop(StopPhase::Save, 20, step(1, "save")));
    table.add(ov::Service::of<B>("B")
                  .start(StartPhase::Services, 10, step(2, "first"))
                  .start(StartPhase::Services, 30, "B::tie", step(2, "tie"))
                  .start(StartPhase::Prepare, 90, step(2, "prepare"))
                  .stop(StopPhase::Halt, 50, step(2, "halt"))
                  .stop(StopPhase::Save, 10, "B::save", step(2, "save")));
    // Entering creates no object; the steps reach them when they run.
    EXPECT_EQ(A::made() + B::made(), madeBefore);

    table.runStart(StartPhase::Prepare);
    table.runStart(StartPhase::Services);
    // B's rank 90 in Prepare runs before rank 10 in Services, as the phase counts before the rank.
    // In Services, B's 10 comes first, then the two steps of rank 30, A's before B's.
    EXPECT_EQ(calls(), (QStringList{"2:prepare", "2:first", "1:init", "2:tie"})); // ties keep the order of entry
    table.runStart(StartPhase::Localised);                                        // nobody's phase
    table.runStart(StartPhase::WindowLoaded);
    table.runStop(StopPhase::Halt);
    table.runStop(StopPhase::Save);
    // The first four entries were checked above. Halt's rank 50 precedes both Save steps, which
    // then run by rank: B's 10 before A's 20, though A was entered first.
    EXPECT_EQ(calls().mid(4), (QStringList{"1:late", "2:halt", "2:save", "1:save"}));
    // Only named steps are recorded; the others record themselves.
    EXPECT_EQ(KCallRecorder::ins()->calls(), (QStringList{"A::init", "B::tie", "B::save"}));
}

TEST_F(ServiceTableTest, CrashCallsAreArmedWhenTheirServiceIsUpAndClearedAtTheEnd)
{
    using ov::CrashStep;
    using ov::StartPhase;
    // Two start phases, so that finishing the first does not yet count as being up; a crash call
    // made then could meet a half-started object.
    table.add(ov::Service::of<A>("A")
                  .start(StartPhase::Services, 10, step(1, "init"))
                  .start(StartPhase::Localised, 10, step(1, "open"))
                  .crashMember<A, &A::crashCall>(CrashStep::DrillStop));
    // B has no start step that could arm its call, so it waits for armCrashSteps().
    table.add(ov::Service::of<B>("B").crashMember<B, &B::crashCall>(CrashStep::CutterDeInit));
    table.add(ov::Service("C").crashAnyTime(CrashStep::LogRecordClose, [](void*) { calls() << "3:crash"; }));

    // The call that finds its own object is there at once; the others wait for their service.
    EXPECT_TRUE(ov::crashStepSet(CrashStep::LogRecordClose));
    EXPECT_FALSE(ov::crashStepSet(CrashStep::DrillStop));
    table.runStart(StartPhase::Services);
    EXPECT_FALSE(ov::crashStepSet(CrashStep::DrillStop)); // a start step of A is still to come
    table.runStart(StartPhase::Localised);
    EXPECT_TRUE(ov::crashStepSet(CrashStep::DrillStop));
    EXPECT_FALSE(ov::crashStepSet(CrashStep::CutterDeInit));
    table.armCrashSteps();
    EXPECT_TRUE(ov::crashStepSet(CrashStep::CutterDeInit));

    // In slot order, each with its own object.
    calls().clear();
    ov::runCrashSteps();
    // The slots decide, not the order of entry, which was A, B, C: CutterDeInit is slot 0,
    // DrillStop slot 2 and LogRecordClose slot 6.
    EXPECT_EQ(calls(), (QStringList{"2:crash", "1:crash", "3:crash"}));
    EXPECT_EQ(table.crashSlots(), (QStringList{"B", "", "A", "", "", "", "C"}));

    table.disarmCrashSteps();
    EXPECT_FALSE(ov::crashStepSet(CrashStep::DrillStop));
    EXPECT_FALSE(ov::crashStepSet(CrashStep::CutterDeInit));
    // The call entered for any time is not tied to a service being up, so disarming leaves it in
    // place.
    EXPECT_TRUE(ov::crashStepSet(CrashStep::LogRecordClose));
}

TEST_F(ServiceTableTest, ContextPropertiesByRankAndOneEntryPerName)
{
    table.add(ov::Service::of<A>("A").context("a", 3).context("aToo", 1));
    table.add(ov::Service::of<B>("B").context("b", 2));
    table.add(ov::Service::of<C>("C").context("old", 9));
    table.add(ov::Service::of<C>("C").context("c", 4)); // entered again: replaces
    // Rank 0 would put this name first; without an object there is nothing to hand to the context,
    // so it is left out.
    table.add(ov::Service("NoObject").context("none", 0));

    QStringList names;
    QList<QObject*> objects;
    for (const auto& [name, object] : table.contextProperties()) {
        names << name;
        objects << object;
    }
    // The ranks 1, 2, 3 and 4 run across the services, so A's two names end up on either side of
    // B's. "old" went with the entry that was replaced.
    EXPECT_EQ(names, (QStringList{"aToo", "b", "a", "c"}));
    EXPECT_EQ(objects, (QList<QObject*>{A::ins(), B::ins(), A::ins(), C::ins()}));
    EXPECT_EQ(table.names(), (QStringList{"A", "B", "C", "NoObject"}));
}

namespace {

// QThread's default run() is an event loop, so quit() is enough to end it.
struct LoopThread : QThread {
    static LoopThread* ins()
    {
        static LoopThread t;
        return &t;
    }
};

// Ignores quit: only its flag ends it.
struct StuckThread : QThread {
    static StuckThread* ins()
    {
        static StuckThread t;
        return &t;
    }
    void run() override
    {
        while (!release)
            msleep(2);
    }
    // Written by the test and read by the running thread, hence atomic. A test has to set it and
    // wait before it ends, because a QThread must not be destroyed while it runs.
    std::atomic<bool> release{false};
};

// Outside the function below because the handler is a lambda converted to a plain function pointer
// and cannot capture.
QStringList& warnings()
{
    static QStringList w;
    return w;
}

// The warnings said while the table joins its threads.
QStringList joinWarnings(const ov::ServiceTable& table, int ms, bool teardownFollows)
{
    warnings().clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg)
                warnings() << m;
        });
    table.joinThreads(ms, teardownFollows);
    qInstallMessageHandler(previous);
    return warnings();
}

} // namespace

TEST_F(ServiceTableTest, JoinsRunningThreadsInJoinOrderEachBounded)
{
    table.add(ov::Service::of<StuckThread>("Stuck").joins(20));
    table.add(ov::Service::of<LoopThread>("Loop").joins(10));
    table.add(ov::Service::of<A>("NotAThread").joins(5));
    // By join rank 5, 10, 20 and not by entry. A service that is no thread has a place in the
    // order, but joining it does nothing.
    EXPECT_EQ(table.joinOrder(), (QStringList{"NotAThread", "Loop", "Stuck"}));

    // The thread object is shared with the next test, so the flag may still be set from an earlier
    // run and would end the thread at once.
    StuckThread::ins()->release = false;
    LoopThread::ins()->start();
    StuckThread::ins()->start();
    // The 50 ms bound each wait: Loop ends on quit, while Stuck uses up its time and gives the one
    // warning.
    const QStringList said = joinWarnings(table, 50, true);

    EXPECT_FALSE(LoopThread::ins()->isRunning());
    EXPECT_TRUE(StuckThread::ins()->isRunning()); // left behind after its bounded wait, and said so
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("线程未能按时结束："))) << said[0].toStdString();
    StuckThread::ins()->release = true;
    EXPECT_TRUE(StuckThread::ins()->wait(5000));
}

TEST_F(ServiceTableTest, AnExitThatKeepsTheTreeLeavesTheThreadsJoinedOnlyBeforeTeardown)
{
    // The second argument marks threads whose join is needed only when the object tree is torn
    // down afterwards.
    table.add(ov::Service::of<StuckThread>("Stuck").joins(10, true));
    table.add(ov::Service::of<LoopThread>("Loop").joins(20, true));
    StuckThread::ins()->release = false;
    StuckThread::ins()->start();
    LoopThread::ins()->start();
    // With a bound of a minute, a wait for the stuck thread by mistake would show as a long delay
    // and a warning.
    const QStringList said = joinWarnings(table, 60000, false);
    // Told to quit, not waited for: the stuck one still runs and nothing was said of it.
    EXPECT_TRUE(StuckThread::ins()->isRunning());
    EXPECT_TRUE(said.isEmpty());
    // Loop ends without having been joined, which shows that it was still told to quit.
    EXPECT_TRUE(LoopThread::ins()->wait(5000));
    StuckThread::ins()->release = true;
    EXPECT_TRUE(StuckThread::ins()->wait(5000));
}

namespace {

QStringList& timingLines()
{
    static QStringList l;
    return l;
}

// Other messages may pass while the handler is installed, so the category is checked; it can be
// null in a message context.
void keepTimingLine(QtMsgType, const QMessageLogContext& ctx, const QString& text)
{
    if (ctx.category && QByteArray(ctx.category) == "ov.startup")
        timingLines() << text;
}

} // namespace

// The start-up bench reads one line per step that runs, named by phase and by its recorded name
// or its service; with the category off (as in production) nothing is written.
TEST_F(ServiceTableTest, StepTimingLinesOnlyWhenAskedFor)
{
    table.add(ov::Service::of<A>("A")
                  .start(ov::StartPhase::Services, 10, "A::init", step(1, "init"))
                  .stop(ov::StopPhase::Save, 10, step(1, "save")));
    timingLines().clear();
    const QtMessageHandler old = qInstallMessageHandler(keepTimingLine);
    // Of the four runs in this test, the first and the last have the category off, so two lines
    // are expected.
    table.runStart(ov::StartPhase::Services);
    QLoggingCategory::setFilterRules(QStringLiteral("ov.startup.debug=true"));
    table.runStart(ov::StartPhase::Services);
    table.runStop(ov::StopPhase::Save);
    QLoggingCategory::setFilterRules(QString());
    table.runStop(ov::StopPhase::Save);
    qInstallMessageHandler(old);

    ASSERT_EQ(timingLines().size(), 2) << timingLines().join(QLatin1Char('\n')).toStdString();
    // The groups take the direction and then phase/name; the times around them vary, so just their
    // form with three decimals is checked.
    const QRegularExpression line(QStringLiteral(R"(^ov\.startup \d+\.\d{3} (\S+) (\S+) \d+\.\d{3}$)"));
    const auto start = line.match(timingLines()[0]);
    const auto stop = line.match(timingLines()[1]);
    ASSERT_TRUE(start.hasMatch() && stop.hasMatch());
    EXPECT_EQ(start.captured(1), QStringLiteral("start"));
    EXPECT_EQ(start.captured(2), QStringLiteral("Services/A::init"));
    EXPECT_EQ(stop.captured(1), QStringLiteral("stop"));
    // The stop step was given no recorded name, so its service's name stands in, where the start
    // step shows A::init.
    EXPECT_EQ(stop.captured(2), QStringLiteral("Save/A"));
}
