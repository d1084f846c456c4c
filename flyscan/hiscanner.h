#pragma once
// The galvo scanner device and its parameter records. The library implements the scanner;
// callers reach it through CVelFlyScan2D::GetScanner. Galvo field coordinates are in mm.

#include "flyscan/himcc.h"
#include "flyscan/vds2api.h"

#include <cstdint>
#include <string>

namespace NS_VEL_VDS2 {

class VDS2_API TScannerPara {
public:
    virtual ~TScannerPara();
    std::int32_t nType = 0; // 2: TVelScanPara
};

class VDS2_API TVelScanPara : public TScannerPara {
public:
    TVelScanPara();

    HIMCC* pMcc = nullptr;
    std::int32_t bFrameMode = 0; // 1: commands packed into batch frames
    std::int32_t nLaserCtrl = 0; // 0 output M43, 1 output M40, 2 laser channel "FLC PA"
    std::int32_t nKept[3] = {};
    std::int16_t nLaserOnValue = 0;
    std::int16_t nLaserOffValue = 0;
    std::uint16_t nLaserOffDelay = 0; // the delays are taken x 10
    std::uint16_t nJumpDelay = 0;
    std::uint16_t nJumpDelayDist = 0; // galvo counts; 0: not scaled by distance
    std::uint16_t nMinJumpDelay = 0;
    std::uint16_t nMarkDelay = 0;
    std::int32_t nKept2[2] = {};
    double fJumpSpeed = 0;
    double fTrans1[6] = {1, 0, 0, 1, 0, 0}; // M11, M12, M21, M22, XO, YO of head 1
    double fTrans2[6] = {1, 0, 0, 1, 0, 0};
    std::int32_t nCountsPerMM = 0;
    std::string szCorFile;
    std::string szCorFile2;
};

struct TScanLayerPara {
    double fMarkSpeed = 0;
    double fJumpSpeed = 0;
    std::int32_t nJumpDelay = 0;
    std::int32_t nLaserOnValue = 0; // low 16 bits, signed
    std::int32_t nLaserOffValue = 0;
    std::int32_t nLaserOffDelay = 0;
    std::int32_t nMarkDelay = 0;
};

class HIScanner : public CDevice {
public:
    virtual int SetPara(const TScannerPara& para) = 0;
    virtual int SetLayerPara(const TScanLayerPara& para) = 0;
    virtual int BeginScan() = 0;
    virtual void EndScan() = 0;
    virtual int LaserOffCmd() = 0;
    virtual void FlushFrame() = 0;
    virtual int JumpTo(double x, double y) = 0;
    virtual int MarkTo(double x, double y) = 0;
    virtual int MoveTo(double x, double y) = 0;
    virtual int ArcTo(double cx, double cy, double sweepDeg) = 0; // clockwise for a positive sweep
    virtual int SetAuxPara(int a, int b) = 0;
    virtual void SetBracketMode(int on) = 0;
    virtual void Reserved1() = 0;
    virtual int AddCmd(const char* cmd) = 0;
    virtual void Reserved2() = 0;
    virtual void CloseScan() = 0;
    virtual int IsScanBusy(int* a, int* overflow, int* running) = 0;
    virtual double GetScanTime() = 0;
    virtual int GetCmdCount() = 0;
    virtual int GetMaxCmdCount() = 0;
    virtual void Reserved3() = 0;
    virtual void Reserved4() = 0;
    virtual int LaserPulse(unsigned dwell) = 0;
    virtual int LaserOn() = 0;
    virtual int LaserOff() = 0;
    virtual void SetOutputWord(unsigned short value) = 0;
    virtual unsigned short GetOutputWord() = 0;
    virtual int ReadInputWord() = 0;
    virtual int SetUserValue(int index, double value) = 0;
    virtual double GetUserValue(int index) = 0;
    virtual int SetPwm(double freq, double dutyPercent, int emit) = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int SetCoordTransMatrix1(double m11, double m12, double m21, double m22) = 0;
    virtual int SetCoordTransOffset1(double xo, double yo) = 0;
    virtual int SetCoordTransMatrix2(double m11, double m12, double m21, double m22) = 0;
    virtual int SetCoordTransOffset2(double xo, double yo) = 0;
    virtual int Reserved7() = 0;
    virtual int IsInRange(double v) = 0;
    virtual int ArcByLines(double cx, double cy, double sx, double sy, double sweepRad, double tol) = 0;
};

} // namespace NS_VEL_VDS2
