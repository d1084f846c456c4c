#pragma once
// The card transport the library talks through. The program implements HIMCC and the
// library calls it through its table of virtual operations, so both deliverables compile
// this header: no operation may be inserted, removed or moved.

#include "flyscan/vds2api.h"

#include <cstdint>
#include <string>

namespace NS_VEL_VDS2 {

// Common base of every device object.
class CDevice {
public:
    CDevice() = default;
    virtual ~CDevice() = default;
    virtual const char* GetName() { return "DEV"; }
    virtual int Open() = 0;
    virtual int Init() = 0;
    virtual void Close() = 0;

    std::int32_t bOpened = 0;
    std::int32_t bInitialized = 0;
    std::int32_t bAutoOpen = 1; // the device may open and initialise itself on demand
};

// Parameter record of a transport; nType 2 is TTestMccPara.
class TMCCPara {
public:
    virtual ~TMCCPara() = default;
    std::int32_t nType = 0;
};

class IMccReplyMonitor {
public:
    virtual ~IMccReplyMonitor() = default;
    virtual void OnReply(const std::string& cmd, const std::string& reply) = 0;
};

class TTestMccPara : public TMCCPara {
public:
    TTestMccPara() { nType = 2; }

    IMccReplyMonitor* pMonitor = nullptr;
    std::int32_t nUnused1 = 0;
    std::int32_t nAxisMode = 0; // 0..3
    std::int32_t nUnused2[3] = {};
    std::int32_t nAxisNo[8] = {}; // card axis of logical axes 1..8
    double fPulsePerUnit[8] = {}; // of logical axes 1..8
    std::int32_t nReserved = 0;   // 1..255, or the record is refused
    std::int32_t nLinkType = 0;   // 1 TCP
    std::int32_t nPort = 0;
    char szIP[20] = {};
};

// Positions are in axis units (mm); a logical axis is 1..8 of TTestMccPara.
class HIMCC : public CDevice {
public:
    virtual int SetPara(const TMCCPara& para) = 0;
    virtual int OpenMotorBuffer() = 0; // 1 also when already open
    virtual void CloseMotorBuffer() = 0;
    virtual int IsMotorBufferOpen() = 0;
    virtual int GetPulsePerUnitX() = 0;
    virtual int GetPulsePerUnitY() = 0;
    virtual int GetPulsePerUnitZ() = 0;
    // The reply, NUL-terminated, in at most len bytes (cleared first); 1 when the exchange completed.
    virtual int GetResponse(char* reply, int len, const std::string& cmd) = 0;
    virtual int SendCmd(const std::string& cmd) = 0;  // 1 when the exchange completed
    virtual int SendLine(const std::string& cmd) = 0; // 1 when the card accepted the line ("[CNC]")
    virtual int GetBufferCount() = 0;
    virtual int IsBufferFull() = 0;
    // True only for a buffer count read as 0: a card that cannot be reached is not empty.
    virtual int IsBufferEmpty() = 0;
    virtual int GetAxisPos(int axis, double* pos) = 0;
    virtual int GetPos(double* x, double* y, double* z, double* w) = 0;
    virtual int GetPos2(double*, double*, double*, double*) { return 0; }
    virtual int MoveXY(double x, double y) = 0;
    virtual int MoveAxis(int axis, double pos) = 0;
    virtual int MoveXY2(double, double) { return 0; }
    virtual int JogAxis(int axis, int positive) = 0;
    virtual int MoveAxisRel(int axis, double dist) = 0;
    virtual void KillAxis(int axis) = 0;
    virtual void Activate() = 0;
    virtual void StopAxis(int axis) = 0;
    virtual int ReadVar(char type, int number) = 0; // -1 on failure
    virtual void CaptureZeroPos(double* x, double* y) = 0;
    virtual void CaptureZeroPos2(double*, double*) {}
    virtual double ToMachineX(double x) = 0;
    virtual double ToMachineY(double y) = 0;
    virtual double ToWorkX(double x) = 0;
    virtual double ToWorkY(double y) = 0;
    virtual void SetZeroPos(double, double) {}
    virtual void SetZeroPos2(double, double) {}
    virtual void GetZeroPos(double* x, double* y) = 0;
    virtual void GetZeroPos2(double*, double*) {}
    virtual int Reserved() { return 0; }
    virtual void StopAxisWait(int, int) {}
    virtual int LoadCorFile(const char* file, int table) = 0; // table 1 or 2
};

} // namespace NS_VEL_VDS2
