#pragma once
// One instance of the flying-scan library for the program: the library object, its card
// transport, parameter record, error stack and progress block, and the worker thread on which
// its preparation or flight runs. Drivers are made once and never copied or moved: the record's
// pointers point into the driver.

#include "drilling/cfly2dmcc.h"
#include "flyscan/vds2clock.h"
#include "flyscan/vds2message.h"
#include "flyscan/velflyscan2d.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// Runs a thread record's callback on a std::thread. The library writes the record's stop
// fields; a thread is never killed nor detached: stopping sets those fields and joins within
// a bound, and a body that outlives the bound keeps its objects (see CFlyScan2DMgr::retire).
class CThreadRunner {
public:
    // The library looks at the stop fields once per line and per 50 ms wait poll; a body
    // that has not ended after this long does not react to them.
    static constexpr qint64 kJoinMs = 30000;

    explicit CThreadRunner(NS_VEL_VDS2::CThread& record) : m_record(record) {}
    ~CThreadRunner();
    CThreadRunner(const CThreadRunner&) = delete;
    CThreadRunner& operator=(const CThreadRunner&) = delete;

    // 1 when a thread was started; 0 without callback or while running (the state is left).
    int start();
    // -2 without callback, -1 while running, else as start; the error code goes to lastError.
    int startWithError(int* lastError);
    bool isRunning() const { return m_record.nState == 1; }
    // Linux threads cannot be suspended: the flag changes, and the library's flight holds
    // on it where it looks for a stop.
    void suspend();
    void resume();
    // Sets both stop fields and waits for the body (bounded), then joins it: true when no
    // thread is left. A body that does not end leaves state 5, a log line and the thread
    // still joinable: the caller must keep the record and the callback alive.
    bool terminate();
    // A thread exists that has not been joined yet.
    bool hasThread() const
    {
        std::lock_guard<std::mutex> control(m_controlMutex);
        return m_thread.joinable();
    }
    // The body's result as the thread's exit code: 0 for a non-zero result, else -1.
    int exitCode() const { return m_exitCode.load(); }
    // The last body returned non-zero; false from a start until the body returns.
    bool lastRunSucceeded() const { return m_lastOk.load(); }
    // The processor the next thread is bound to (-1: any).
    void setAffinity(int processor) { m_affinity = processor; }

private:
    int startLocked();

    NS_VEL_VDS2::CThread& m_record;
    // Held by start and terminate: one of them at a time touches the thread object.
    mutable std::mutex m_controlMutex;
    std::thread m_thread;
    // The body's end: its result, the record's id and state, and m_done change together.
    std::mutex m_doneMutex;
    bool m_done = true;
    std::atomic<int> m_exitCode{0};
    std::atomic<bool> m_lastOk{false};
    std::atomic<int> m_affinity{-1};
};

class CFlyScan2DMgr final : public NS_VEL_VDS2::IThreadCallback {
public:
    CFlyScan2DMgr();
    // Stops and joins the thread; a body that outlives the bound is waited for without one
    // (owners go through retire, which never waits without a bound).
    ~CFlyScan2DMgr();

    // How owners let a driver go: its thread is stopped and joined (bounded) and the driver
    // freed; when the thread does not end, the driver is kept alive until the program ends
    // instead of being freed under it. True when it was freed.
    static bool retire(CFlyScan2DMgr* driver);
    // Drivers kept alive by retire.
    static int keptCount();

    CFlyScan2DMgr(const CFlyScan2DMgr&) = delete;
    CFlyScan2DMgr& operator=(const CFlyScan2DMgr&) = delete;

    bool init(const NS_VEL_VDS2::TFlyScanPara& scan, const NS_VEL_VDS2::TLayersPara& layers,
              const NS_VEL_VDS2::TDevicePara& device, std::uint64_t user);
    void SetInitPara(const NS_VEL_VDS2::TFlyScanPara& scan, const NS_VEL_VDS2::TLayersPara& layers,
                     const NS_VEL_VDS2::TDevicePara& device);
    void ClearDrills();
    void AddDrill(const NS_VEL_VDS2::shared_ptr<NS_VEL_VDS2::CDrill>& drill);
    // The library's copy keeps the drill alive; the caller must not free it.
    void AddDrillObject(NS_VEL_VDS2::CDrill* drill);
    void EnableUserCoordTrans(bool on);
    void SetZeroPos(double x, double y);
    // Forwards to the library with its arguments and results; nothing in the program calls
    // them. Not while the driver's thread runs, except Pause and Resume, which hold and
    // release a running flight.
    int AddDrillsFromFile(const char* path) { return m_scanLib.AddDrillsFromFile(path); }
    int LoadParasFromFile(const char* path) { return m_scanLib.LoadParasFromFile(path); }
    int SaveDrillsToFile(const char* path) { return m_scanLib.SaveDrillsToFile(path); }
    int SaveParasToFile(const char* path) { return m_scanLib.SaveParasToFile(path); }
    int SetCsltCallback(NS_VEL_VDS2::ICoordTrans* trans) { return m_scanLib.SetCsltCallback(trans); }
    // The library's debug dumps go into the data directory with the driver's index in their
    // names, so that drivers do not write into each other's files.
    void setDebugDumpPlace(int index);
    void Pause() { m_scanLib.Pause(); }
    void Resume() { m_scanLib.Resume(); }
    // 0 prepare, 1 fly.
    int start(int mode);
    int run() override;
    void Stop(NS_VEL_VDS2::EStopWay way);
    std::vector<NS_VEL_VDS2::CVelFlyScan2D::SegmentInfo> getAllSegmentInfo();
    bool isRunning() const { return m_runner.isRunning(); }
    // The last preparation or flight on the driver's thread returned success. A flight that
    // was stopped, failed or never started is no success.
    bool lastRunSucceeded() const { return m_runner.lastRunSucceeded(); }
    void setThreadAffinity(int processor);
    bool prepared() const { return m_prepared; }
    // Hands every drill the library holds to the drawing callback.
    void showDrills(NS_VEL_VDS2::ICadDraw* draw) { m_scanLib.ShowDrills(draw); }

    // The index the controller handles now (Part of the preparation's message).
    static void setCurrentManager(int index);
    static int currentManager();

    CFly2DMcc& transport() { return m_transport; }
    NS_VEL_VDS2::TFlyPara& flyPara() { return m_flyPara; }
    NS_VEL_VDS2::CThread& threadRecord() { return m_thread; }
    NS_VEL_VDS2::TFlyProgress& progress() { return m_progress; }
    CThreadRunner& runner() { return m_runner; }

private:
    int prepare(int index);

    NS_VEL_VDS2::CThread m_thread;
    NS_VEL_VDS2::TFlyProgress m_progress;
    NS_VEL_VDS2::CErrInfoStack m_errors;
    CFly2DMcc m_transport;
    NS_VEL_VDS2::CVelFlyScan2D m_scanLib;
    NS_VEL_VDS2::TFlyPara m_flyPara;
    std::atomic<bool> m_prepared{false};
    int m_runMode = 0;
    CThreadRunner m_runner{m_thread};
};

// The library's message boxes through the prompt service and its clock through the program's
// clock; start-up installs both.
void installFlyScanHooks();
NS_VEL_VDS2::IMessageHook* flyScanMessageHook();
NS_VEL_VDS2::IClock* flyScanClock();
