/*
 * Runs the flying-scan library's preparation and flight on a thread of their own and connects the
 * library to the card, the prompts and the program's clock. init comes first: it sets up the
 * transport and hands the library its parameters; then drills are added, and start runs mode 0 to
 * prepare or mode 1 to fly. In the runner, one mutex keeps starts and terminate apart, and a
 * second guards the end of the body. Stopping is by request only, so a driver is given up through
 * retire, which waits a bounded time and keeps it if its thread goes on.
 */
#include "drilling/cflyscan2dmgr.h"

#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "base/ovpaths.h"
#include "base/tmessagebox.h"
#include "drilling/fly2dcutpara.h"
#include "flyscan/vds2clock.h"
#include "flyscan/vds2message.h"
#include "motion/usercardcontrolmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<int> g_currentManager{0};

// Drivers whose thread outlived retire's bound: never freed, so the thread never runs on
// freed memory.
std::mutex g_keptMutex;
// Allocated and never freed, so the list stays valid while the program shuts down. Callers hold
// g_keptMutex.
std::vector<CFlyScan2DMgr*>& keptDrivers()
{
    static auto* kept = new std::vector<CFlyScan2DMgr*>;
    return *kept;
}

QString tr(const char* text) { return QCoreApplication::translate("CFlyScan2DMgr", text); }

} // namespace

CThreadRunner::~CThreadRunner()
{
    // The bounded wait comes first; the join without limit follows only when it ran out. retire
    // avoids that join by not deleting such a driver.
    if (terminate())
        return;
    // Freeing the record under a running body is worse than waiting for it.
    qCritical().noquote() << QStringLiteral("飞行线程未结束,等待其结束后再释放");
    m_thread.join();
}

int CThreadRunner::start()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    return startLocked();
}

// The caller holds m_controlMutex. Gives 1 when a thread was started, and 0 without a callback,
// while a body runs or when the system refuses a thread.
int CThreadRunner::startLocked()
{
    if (!m_record.callback || m_record.nState == 1)
        return 0;
    if (m_thread.joinable()) {
        // A body that outlived terminate still runs: no second thread on the same record.
        {
            std::lock_guard<std::mutex> l(m_doneMutex);
            if (!m_done)
                return 0;
        }
        // A finished thread stays joinable until joined, and assigning a new std::thread over a
        // joinable one would end the program.
        m_thread.join();
    }
    m_record.nThreadId = 0;
    m_record.nStopRequest = 0;
    m_record.nStopNow = 0;
    // The id is stored under the lock the body's end takes, so a body that ends at once
    // still leaves the id at 0.
    std::lock_guard<std::mutex> l(m_doneMutex);
    m_done = false;
    m_lastOk = false;
    m_record.nState = 1;
    try {
        m_thread = std::thread([this] {
            const int r = m_record.callback->run();
            std::lock_guard<std::mutex> done(m_doneMutex);
            m_exitCode = r != 0 ? 0 : -1;
            m_lastOk = r != 0;
            m_record.nThreadId = 0;
            m_record.nState = 3;
            m_done = true;
        });
    } catch (const std::system_error&) {
        // With no thread there is nothing to wait for, so m_done goes back to true.
        m_record.nState = 2;
        m_done = true;
        return 0;
    }
    m_record.nThreadId = std::uint32_t(std::hash<std::thread::id>()(m_thread.get_id()));
    if (const int processor = m_affinity; processor >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        // The mask covers processors 0 to 31, so 33 wraps to 1. A negative affinity skips this
        // block.
        CPU_SET(processor % 32, &set);
        pthread_setaffinity_np(m_thread.native_handle(), sizeof set, &set);
    }
    return 1;
}

int CThreadRunner::startWithError(int* lastError)
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (!m_record.callback)
        return -2;
    if (m_record.nState == 1)
        return -1;
    errno = 0;
    const int r = startLocked();
    if (lastError)
        *lastError = errno;
    return r;
}

// Only sets a flag for the body to look at; the thread itself is not halted here. The exchange
// changes 0 to 1 and leaves other values alone.
void CThreadRunner::suspend()
{
    if (!isRunning()) {
        m_record.nSuspended = 0;
        return;
    }
    std::int32_t expected = 0;
    m_record.nSuspended.compare_exchange_strong(expected, 1);
}

void CThreadRunner::resume()
{
    std::int32_t expected = 1;
    if (isRunning())
        m_record.nSuspended.compare_exchange_strong(expected, 0);
}

// Asks the body to stop and waits up to kJoinMs; false means it still runs, and a later call may
// yet join it. Called from the body itself it could only time out, as m_done is set after run
// returns.
bool CThreadRunner::terminate()
{
    std::lock_guard<std::mutex> control(m_controlMutex);
    if (!m_thread.joinable())
        return true;
    if (isRunning()) {
        m_record.nStopRequest = 1;
        m_record.nStopNow = 1;
    }
    const ov::Deadline deadline(kJoinMs);
    for (;;) {
        {
            // The lock is let go before the sleep, because the body needs it to set m_done.
            std::lock_guard<std::mutex> l(m_doneMutex);
            if (m_done)
                break;
        }
        if (deadline.expired()) {
            qWarning().noquote() << QStringLiteral("%1 failed with error %2: %3")
                                        .arg(QString())
                                        .arg(ETIMEDOUT)
                                        .arg(QString::fromLocal8Bit(std::strerror(ETIMEDOUT)));
            m_record.nState = 5;
            // The body still runs on this record and its callback: the thread stays ours.
            return false;
        }
        ov::sleepMs(10);
    }
    m_thread.join();
    if (m_record.nState == 1)
        m_record.nState = 4;
    return true;
}

void CFlyScan2DMgr::setCurrentManager(int index) { g_currentManager = index; }
int CFlyScan2DMgr::currentManager() { return g_currentManager.load(); }

CFlyScan2DMgr::CFlyScan2DMgr()
{
    m_thread.callback = this;
    m_progress.nCur1 = m_progress.nCur2 = m_progress.nCur3 = 1;
}

// The runner, the last member, goes first: it stops and joins the thread before any other
// member is freed.
CFlyScan2DMgr::~CFlyScan2DMgr() = default;

// Takes the driver over: true means it was freed, false that it was kept, and in both cases the
// caller should let go of the pointer. After a successful terminate the destructor finds no thread
// left to wait for.
bool CFlyScan2DMgr::retire(CFlyScan2DMgr* driver)
{
    if (!driver)
        return true;
    if (driver->m_runner.terminate()) {
        delete driver;
        return true;
    }
    qCritical().noquote() << QStringLiteral("飞行线程未能停止,驱动保留至程序结束");
    std::lock_guard<std::mutex> l(g_keptMutex);
    keptDrivers().push_back(driver);
    return false;
}

int CFlyScan2DMgr::keptCount()
{
    std::lock_guard<std::mutex> l(g_keptMutex);
    return int(keptDrivers().size());
}

bool CFlyScan2DMgr::init(const NS_VEL_VDS2::TFlyScanPara& scan, const NS_VEL_VDS2::TLayersPara& layers,
                         const NS_VEL_VDS2::TDevicePara& device, std::uint64_t user)
{
    NS_VEL_VDS2::TTestMccPara para;
    // The transport's SetPara accepts only type 2, and nReserved, set to 15 below, must lie within
    // 1 to 255.
    para.nType = 2;
    para.pMonitor = nullptr;
    para.nUnused1 = 0;
    para.nAxisMode = 0;
    para.nUnused2[0] = 3;
    para.nUnused2[1] = 0;
    para.nUnused2[2] = 1;
    // Logical axes 1 to 8 map to the same card axes. Only the first three get a scale, so
    // positions of axes 4 to 8 read as 0.
    for (int i = 0; i < 8; ++i) {
        para.nAxisNo[i] = i + 1;
        para.fPulsePerUnit[i] = 0;
    }
    para.fPulsePerUnit[0] = device.fAxisScaleX;
    para.fPulsePerUnit[1] = device.fAxisScaleY;
    para.fPulsePerUnit[2] = device.fAxisScaleZ;
    para.nReserved = 15;
    para.nLinkType = 1;
    // Card 1's own address: slot 1 must stay where the card table put it.
    UserCardControlManager* cards = UserCardControlManager::ins();
    para.nPort = cards->cardCommPort().value(0, 5000);
    const QByteArray ip = cards->cardCommPara().value(0).toLatin1();
    std::snprintf(para.szIP, sizeof para.szIP, "%.19s", ip.constData());
    m_transport.SetPara(para);
    if (m_transport.bAutoOpen) {
        if (!m_transport.bOpened)
            m_transport.bOpened = m_transport.Open();
        if (m_transport.bOpened && !m_transport.bInitialized)
            m_transport.bInitialized = m_transport.Init();
    }
    // Has no effect unless Init has succeeded, because SendCmd returns early otherwise.
    m_transport.SendCmd("a");
    m_flyPara.scan = scan;
    m_flyPara.device = device;
    m_flyPara.layers = layers;
    // The library is given addresses of this object's own members, so the object must stay in
    // place while the library works with them.
    m_flyPara.thread = &m_thread;
    m_progress.pUser = user;
    m_flyPara.progress = &m_progress;
    m_flyPara.transport = &m_transport;
    m_scanLib.SetInitPara(m_flyPara);
    return true;
}

// Renews the three parameter blocks only; the thread, progress and transport pointers are those
// init stored, so init has to run first.
void CFlyScan2DMgr::SetInitPara(const NS_VEL_VDS2::TFlyScanPara& scan, const NS_VEL_VDS2::TLayersPara& layers,
                                const NS_VEL_VDS2::TDevicePara& device)
{
    m_flyPara.scan = scan;
    m_flyPara.layers = layers;
    m_flyPara.device = device;
    m_scanLib.SetInitPara(m_flyPara);
}

void CFlyScan2DMgr::setDebugDumpPlace(int index)
{
    const QString dir = ov::dataDir();
    QDir().mkpath(dir);
    m_scanLib.SetDebugDumpPlace(QFile::encodeName(dir).constData(), std::to_string(index).c_str());
}

void CFlyScan2DMgr::ClearDrills() { m_scanLib.ClearDrills(); }

void CFlyScan2DMgr::AddDrill(const NS_VEL_VDS2::shared_ptr<NS_VEL_VDS2::CDrill>& drill) { m_scanLib.AddDrill(drill); }

// Takes ownership: the shared pointer deletes the drill when its last holder lets go, so the
// caller must neither delete it nor pass it in twice.
void CFlyScan2DMgr::AddDrillObject(NS_VEL_VDS2::CDrill* drill)
{
    const NS_VEL_VDS2::shared_ptr<NS_VEL_VDS2::CDrill> p(drill);
    AddDrill(p);
}

void CFlyScan2DMgr::EnableUserCoordTrans(bool on) { m_scanLib.EnableUserCoordTrans(on); }

void CFlyScan2DMgr::SetZeroPos(double x, double y) { m_transport.SetZeroPos(x, y); }

int CFlyScan2DMgr::start(int mode)
{
    if (m_runner.isRunning()) {
        TMessageBox::warning(QString(), tr("Failed to initiate 2D Fly cutting"));
        return 0;
    }
    // Set after the running check and before the thread starts, so run sees the mode meant for it.
    // A return of 1 below says that the thread started, not that the job succeeded.
    m_runMode = mode;
    if (m_runner.start() == 1) {
        qInfo().noquote() << QStringLiteral("启动线程成功");
        return 1;
    }
    TMessageBox::warning(QString(), tr("Failed to initiate 2D Fly cutting"));
    return 0;
}

int CFlyScan2DMgr::run()
{
    if (m_runMode == 1) {
        m_errors.Clear();
        const int r = m_scanLib.Fly(m_errors);
        // A failed flight without an error text shows no message; only the result tells of it.
        if (r == 0) {
            std::string text;
            m_errors.GetErrString(text);
            if (!text.empty()) {
                const QString message = QString::fromUtf8(text.c_str());
                TMessageBox::warning(QString(), message);
                qInfo().noquote() << message;
            }
        }
        return r;
    }
    if (m_runMode == 0)
        return prepare(currentManager());
    return 0;
}

int CFlyScan2DMgr::prepare(int index)
{
    m_errors.Clear();
    const int r = m_scanLib.Prepare(m_errors);
    if (r != 0) {
        // Both flags are set before the message appears. The index counts from 0, so index 0 is
        // shown as layer 1.
        m_prepared = true;
        Fly2DCutPara::ins()->setPrepareSuccess(true);
        TMessageBox::warning(QString(), tr("Layer:%1 Data preparation successful").arg(index + 1));
    } else {
        m_prepared = false;
        Fly2DCutPara::ins()->setPrepareSuccess(false);
        TMessageBox::warning(QString(), tr("Data planning failed, please check the parameters"));
        qInfo().noquote() << QStringLiteral("数据规划失败,请检查参数");
    }
    return r;
}

// Passes the request to the library only; the runner's thread is not joined here.
void CFlyScan2DMgr::Stop(NS_VEL_VDS2::EStopWay way) { m_scanLib.Stop(way); }

std::vector<NS_VEL_VDS2::CVelFlyScan2D::SegmentInfo> CFlyScan2DMgr::getAllSegmentInfo()
{
    return m_scanLib.getAllSegmentInfo();
}

// Takes effect at the next start, which reads the stored number. With more than 32 processors the
// setting stays as it was.
void CFlyScan2DMgr::setThreadAffinity(int processor)
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    if (count > 32)
        return;
    qInfo().noquote() << QStringLiteral("processors: %1").arg(count);
    m_runner.setAffinity(processor);
}

namespace {

class PromptHook : public NS_VEL_VDS2::IMessageHook {
public:
    void ShowMessage(const char* caption, const char* text, int icon) override
    {
        // The debug dumps' messages never hold a preparation or a flight: nobody waits for
        // them.
        const QString t = QString::fromUtf8(text ? text : "");
        // Matched by the opening words, so a change to the wording of these messages would turn
        // them into boxes.
        if (t.startsWith(QStringLiteral("记录调试数据")) || t.startsWith(QStringLiteral("开始写调试数据"))) {
            qWarning().noquote() << t;
            KPromptService::ins()->showNotice(Fly2DCutPara::ins(), t);
            return;
        }
        const KPrompt::Icon i = icon == NS_VEL_VDS2::eMsgError ? KPrompt::Critical
            : icon == NS_VEL_VDS2::eMsgWarning                 ? KPrompt::Warning
                                                               : KPrompt::Information;
        KPromptService::ins()->box(i, QString::fromUtf8(caption ? caption : ""), QString::fromUtf8(text ? text : ""));
    }
};

// The tick count is cut to 32 bits and wraps after about 49.7 days. Unsigned differences stay
// right across the wrap: from 4294967290 to 5 is 11 ms.
class ProgramClock : public NS_VEL_VDS2::IClock {
public:
    std::uint32_t TickCount() override { return std::uint32_t(ov::steadyMs()); }
    void Sleep(unsigned ms) override { ov::sleepMs(ms); }
};

} // namespace

// The hook is static and lives to the end of the program; callers must not delete it.
NS_VEL_VDS2::IMessageHook* flyScanMessageHook()
{
    static PromptHook hook;
    return &hook;
}

NS_VEL_VDS2::IClock* flyScanClock()
{
    static ProgramClock clock;
    return &clock;
}

void installFlyScanHooks()
{
    NS_VEL_VDS2::SetMessageHook(flyScanMessageHook());
    NS_VEL_VDS2::SetLibraryClock(flyScanClock());
}
