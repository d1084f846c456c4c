/*
 * Runs two polling threads around the card's inputs and outputs, and loads and saves their
 * settings. The main loop reads the input word every 50 ms, stops a running job when a chosen port
 * becomes active, then sets the lamps and buzzer. The output thread pulses its outputs from a plan
 * copied at its start. Job state and the stop action come from callbacks installed from outside;
 * these and the stop-port settings are copied under a lock before use, so the loops hold no lock
 * while calling out.
 */
#include "motion/iolisten.h"

#include "base/ovclock.h"
#include "motion/iosignal.h"
#include "motion/kmotionmanager.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/systemparameter.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QMutexLocker>

#include <memory>
#include <mutex>

namespace {

constexpr int kLampRoundMs = 50;
constexpr int kPulseRoundMs = 10;

// Guards the three callbacks below, which may be replaced while the loop runs.
std::mutex g_probeLock;
std::function<bool()> g_drilling;
std::function<bool()> g_jobRuns;
std::function<void()> g_stopJob;

bool drillingRuns()
{
    std::function<bool()> probe;
    {
        std::lock_guard<std::mutex> g(g_probeLock);
        probe = g_drilling;
    }
    // Called on the copy after the lock is released, so a slow probe blocks no one and may itself
    // use the setters. Without a probe the answer is false.
    return probe && probe();
}

const char kPortMessage[] = QT_TRANSLATE_NOOP("IOListen", "该端口接收到信号，启动急停.");
const char kPortMessageEnglish[] = QT_TRANSLATE_NOOP("IOListen", "Port Receives Signal, enable stop.");

template <typename T>
QList<T> readList(const QJsonValue& v, QList<T> into, T (*convert)(const QJsonValue&))
{
    const QJsonArray a = v.toArray();
    // The current list fixes the length: a shorter array leaves the tail as it was, and extra
    // elements are ignored.
    for (int i = 0; i < into.size() && i < a.size(); ++i)
        into[i] = convert(a.at(i));
    return into;
}

bool toBool(const QJsonValue& v) { return v.toBool(); }
int toInt(const QJsonValue& v) { return v.toInt(); }
double toDouble(const QJsonValue& v) { return v.toDouble(); }
QString toText(const QJsonValue& v) { return v.toString(); }

template <typename T>
QJsonArray listJson(const QList<T>& list)
{
    QJsonArray a;
    for (const T& v : list)
        a.append(v);
    return a;
}

} // namespace

// ---- pulse loop ----

OutPutIOThread::Step OutPutIOThread::pulseStep(double cycleS, double sustainS, qint64 t)
{
    // Each cycle starts with the off part. With a cycle of 2 s and a sustain of 0.5 s, the output
    // is off up to 1500 ms, on from 1501 to 1999, and the count restarts after 2000.
    const double cycle = cycleS * 1000;
    const double on = sustainS * 1000;
    if (cycle - on < t && t < cycle)
        return Step::On;
    if (t > cycle)
        return Step::Restart;
    return Step::Off;
}

void OutPutIOThread::setPlan(const Plan& plan)
{
    QMutexLocker l(&m_lock);
    m_plan = plan;
}

void OutPutIOThread::run()
{
    KMotionManager::ins()->setOutputPinState(IOListen::GreenLamp, true);
    Plan plan;
    {
        QMutexLocker l(&m_lock);
        plan = m_plan;
    }
    // The shortest list sets the limit, so the at() calls below stay in range even when the lists
    // differ in length.
    const int n =
        std::min({int(plan.enabled.size()), int(plan.cycle.size()), int(plan.sustain.size()), int(IOListen::kOutputs)});
    QList<qint64> started;
    QList<int> shown; // -1 unknown, else the flag last posted
    for (int i = 0; i < n; ++i) {
        started.append(ov::steadyMs());
        shown.append(-1);
    }
    IOSignal* flags = IOSignal::ins();
    IOListen* io = IOListen::ins();
    while (io->outPortRunning()) {
        for (int i = 0; i < n; ++i) {
            if (!plan.enabled.at(i))
                continue;
            const qint64 t = ov::steadyMs() - started.at(i);
            const Step step = pulseStep(plan.cycle.at(i), plan.sustain.at(i), t);
            if (step == Step::Restart) {
                // Nothing is posted on a restart; the next round, 10 ms later, works out the state
                // from the new start time.
                started[i] = ov::steadyMs();
                continue;
            }
            const int on = step == Step::On ? 1 : 0;
            // Only changes are posted, not one message every 10 ms. The initial -1 matches neither
            // state, so the first round that yields a state posts it.
            if (shown.at(i) != on) {
                shown[i] = on;
                flags->postOutPin(i, on != 0);
            }
        }
        ov::sleepMs(kPulseRoundMs);
    }
    // Goes through all pins of the plan, the disabled ones too, so none is left on when the loop
    // ends.
    for (int pin : plan.pins)
        KMotionManager::ins()->setOutputPinState(pin, false);
}

// ---- IOListen ----

IOListen* IOListen::ins()
{
    static IOListen instance;
    return &instance;
}

IOListen::IOListen() { keepStopPorts(); }

IOListen::~IOListen()
{
    // Both threads are told to end and waited for here, because a QThread must not be destroyed
    // while it runs.
    m_outRunning = false;
    m_outThread.wait();
    m_stop = true;
    wait();
}

QList<QString> IOListen::defaultPortInfo()
{
    QList<QString> out;
    for (int i = 0; i < kPorts; ++i)
        out.append(QCoreApplication::translate("IOListen", kPortMessage));
    return out;
}

void IOListen::setDrillingProbe(std::function<bool()> probe)
{
    std::lock_guard<std::mutex> g(g_probeLock);
    g_drilling = std::move(probe);
}

bool IOListen::hasDrillingProbe()
{
    std::lock_guard<std::mutex> g(g_probeLock);
    return bool(g_drilling);
}

bool IOListen::hasJobStop()
{
    std::lock_guard<std::mutex> g(g_probeLock);
    return g_jobRuns && g_stopJob;
}

void IOListen::setJobStop(std::function<bool()> jobRuns, std::function<void()> stopJob)
{
    std::lock_guard<std::mutex> g(g_probeLock);
    g_jobRuns = std::move(jobRuns);
    g_stopJob = std::move(stopJob);
}

void IOListen::keepStopPorts()
{
    // Packs the port flags into bits: ports 0 and 2 give 5. stopInputRound works from this copy
    // rather than from the settings, so a changed port takes effect there once this has run.
    int mask = 0;
    const QList<bool> ports = IOPort();
    for (int i = 0; i < ports.size() && i < kPorts; ++i)
        mask |= ports.at(i) ? 1 << i : 0;
    QMutexLocker l(&m_stopPortsLock);
    m_stopMask = useIOListen() ? mask : 0;
    m_stopInfo = portInfo();
}

void IOListen::stopInputRound(int inputWord)
{
    int mask = 0;
    QList<QString> info;
    {
        QMutexLocker l(&m_stopPortsLock);
        mask = m_stopMask;
        info = m_stopInfo;
    }
    std::function<bool()> jobRuns;
    std::function<void()> stopJob;
    {
        std::lock_guard<std::mutex> g(g_probeLock);
        jobRuns = g_jobRuns;
        stopJob = g_stopJob;
    }
    // The shift brings the first stop input down to bit 0, in line with the mask.
    const int active = (inputWord >> kFirstStopInput) & mask;
    // Without a running job the memory of sent stops is cleared, so an input still active when the
    // next job starts stops that job too.
    if (!jobRuns || !jobRuns()) {
        m_stopsSent = 0;
        return;
    }
    // A port that went inactive may stop the job again.
    m_stopsSent &= active;
    // A port held active stops the job once, not every round: with active 5 and 1 already sent,
    // only 4 is fresh.
    const int fresh = active & ~m_stopsSent;
    if (fresh == 0)
        return;
    m_stopsSent |= fresh;
    for (int i = 0; i < kPorts; ++i) {
        if (fresh & (1 << i))
            qWarning().noquote() << QStringLiteral("输入端口%1: %2").arg(kFirstStopInput + i).arg(info.value(i));
    }
    // One call covers all fresh ports. It runs on the caller's thread with both locks released.
    if (stopJob)
        stopJob();
}

bool IOListen::stopOutput(unsigned long ms)
{
    m_outRunning = false;
    // False means the thread was still running when the time ran out.
    return m_outThread.wait(ms);
}

void IOListen::handleQuit()
{
    qDebug("exit run,,,");
    m_stop = true;
}

void IOListen::satrtOutPutProcc()
{
    // The lists are the thread's from its start; later edits reach it at its next start.
    m_outThread.setPlan({outPort(), outPort2(), outCycleTime(), outSustainTime()});
    if (!m_outThread.isRunning())
        m_outThread.start(QThread::InheritPriority);
}

void IOListen::handleQuitOutPut()
{
    // The loop ends with useOutPort cleared, which the dialog does before it calls this.
    m_outThread.quit();
}

void IOListen::start(QThread::Priority priority)
{
    if (isRunning())
        return;
    // Cleared only when no loop is running; otherwise a loop that has just been told to quit could
    // carry on.
    m_stop = false;
    QThread::start(priority);
}

void IOListen::run()
{
    if (const MccHandle c = UserCardControlManager::ins()->channel(0))
        c->setOutputPinState(YellowLamp, true);
    while (!m_stop) {
        ov::sleepMs(kLampRoundMs);
        // Tested again after the sleep, so a quit that arrived meanwhile leads to no further card
        // access in this round.
        if (m_stop)
            break;
        // A missing card reads as 0, which means no active input.
        stopInputRound(UserCardControlManager::ins()->cardInputState().value(0));
        lampRound();
    }
}

void IOListen::lampRound()
{
    const UserCardControlManager* table = UserCardControlManager::ins();
    const MccHandle c = table->channel(0);
    if (!c)
        return;
    // Both words are read once, so every lamp decision of the round rests on the same snapshot,
    // and a pin is written only when it differs from it.
    const int out = table->cardOutputState().value(0);
    const int in = table->cardInputState().value(0);
    const auto lit = [out](int pin) { return (out >> pin) & 1; };
    // Each change is one guarded read-modify-write of the output word.
    const auto set = [&c, &lit](int pin, bool on) {
        if (bool(lit(pin)) != on)
            c->setOutputPinState(pin, on);
    };
    const bool drilling = drillingRuns();
    set(GreenLamp, drilling);
    set(YellowLamp, !drilling);
    // A device warning or the emergency stop input is enough; the alarm clears by itself once both
    // are gone.
    const bool alarm = !table->deviceWarningString().isEmpty() || ((in >> EmergencyStopInput) & 1);
    set(RedLamp, alarm);
    set(Buzzer, alarm);
}

void IOListen::fromJson(const QJsonObject& o)
{
    // Keys that are absent leave their settings as they are, so a partial object is accepted.
    const auto has = [&o](const char* key) { return o.contains(QLatin1String(key)); };
    const auto at = [&o](const char* key) { return o.value(QLatin1String(key)); };
    if (has("useIOListen"))
        setUseIOListen(at("useIOListen").toBool());
    if (has("IOPort"))
        setIOPort(readList(at("IOPort"), IOPort(), &toBool));
    if (has("portInfo"))
        setPortInfo(readList(at("portInfo"), portInfo(), &toText));
    if (has("useOutPort"))
        setUseOutPort(at("useOutPort").toBool());
    if (has("outPort"))
        setOutPort(readList(at("outPort"), outPort(), &toBool));
    if (has("outPort2"))
        setOutPort2(readList(at("outPort2"), outPort2(), &toInt));
    if (has("outCycleTime"))
        setOutCycleTime(readList(at("outCycleTime"), outCycleTime(), &toDouble));
    if (has("outSustainTime"))
        setOutSustainTime(readList(at("outSustainTime"), outSustainTime(), &toDouble));

    QList<QString> info = portInfo();
    const bool chinese = SystemParameter::ins()->languageIndex() == 0;
    for (QString& message : info) {
        // In a language other than the first, any message containing this phrase is replaced
        // whole, including text the user added to it.
        if (!chinese && message.contains(QStringLiteral("该端口"))) {
            message = QCoreApplication::translate("IOListen", kPortMessageEnglish);
            qDebug("update load....");
        } else {
            qDebug() << "update load...." << info;
        }
    }
    setPortInfo(info);
}

QJsonObject IOListen::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("useIOListen"), QJsonArray());
    o.insert(QStringLiteral("IOPort"), listJson(IOPort()));
    o.insert(QStringLiteral("portInfo"), listJson(portInfo()));
    o.insert(QStringLiteral("useOutPort"), QJsonArray());
    o.insert(QStringLiteral("outPort"), listJson(outPort()));
    o.insert(QStringLiteral("outPort2"), listJson(outPort2()));
    o.insert(QStringLiteral("outCycleTime"), listJson(outCycleTime()));
    o.insert(QStringLiteral("outSustainTime"), listJson(outSustainTime()));
    // Not a list: it comes out as an empty array, which the reader leaves alone.
    o.insert(QStringLiteral("bUseGasSignal"), QJsonArray());
    // insert replaces the value of an existing key, so the booleans take the place of the empty
    // arrays entered above, and fromJson reads them back with toBool.
    o.insert(QStringLiteral("useIOListen"), useIOListen());
    o.insert(QStringLiteral("useOutPort"), useOutPort());
    return o;
}
