#pragma once
// MCC_VEL_SCANSDG: the galvo side of the card. Scanner operations become card text, sent
// through the caller's transport one command per exchange or packed into batch frames.

#include "flyscan/hiscanner.h"

#include <string>

namespace NS_VEL_VDS2 {

class MCC_VEL_SCANSDG : public HIScanner {
public:
    static constexpr int kFrameSize = 1460;
    static constexpr int kMaxCmdCount = 180000;

    MCC_VEL_SCANSDG();

    const char* GetName() override { return "MCC_VEL_SCAN"; }
    int Open() override { return 1; }
    int Init() override;
    void Close() override { LaserOff(); }
    int SetPara(const TScannerPara& para) override;
    int SetLayerPara(const TScanLayerPara& para) override;
    int BeginScan() override;
    void EndScan() override;
    int LaserOffCmd() override;
    void FlushFrame() override;
    int JumpTo(double x, double y) override;
    int MarkTo(double x, double y) override;
    int MoveTo(double x, double y) override;
    int ArcTo(double cx, double cy, double sweepDeg) override;
    int SetAuxPara(int a, int b) override;
    void SetBracketMode(int on) override { m_nBracket = on; }
    void Reserved1() override {}
    int AddCmd(const char* cmd) override;
    void Reserved2() override {}
    void CloseScan() override;
    int IsScanBusy(int* a, int* overflow, int* running) override;
    double GetScanTime() override { return (m_nScanEndTick - m_nScanStartTick) / 1000.0; }
    int GetCmdCount() override { return m_nCmdCount; }
    int GetMaxCmdCount() override { return kMaxCmdCount; }
    void Reserved3() override {}
    void Reserved4() override {}
    int LaserPulse(unsigned dwell) override;
    int LaserOn() override;
    int LaserOff() override;
    void SetOutputWord(unsigned short value) override;
    unsigned short GetOutputWord() override { return m_nOutputWord; }
    int ReadInputWord() override;
    int SetUserValue(int index, double value) override;
    double GetUserValue(int index) override;
    int SetPwm(double freq, double dutyPercent, int emit) override;
    int Reserved5() override { return 0; }
    int Reserved6() override { return 0; }
    int SetCoordTransMatrix1(double m11, double m12, double m21, double m22) override;
    int SetCoordTransOffset1(double xo, double yo) override;
    int SetCoordTransMatrix2(double m11, double m12, double m21, double m22) override;
    int SetCoordTransOffset2(double xo, double yo) override;
    int Reserved7() override { return 0; }
    int IsInRange(double v) override;
    int ArcByLines(double cx, double cy, double sx, double sy, double sweepRad, double tol) override;

    // Latched until the next BeginScan: a batch frame the card did not take, and a link
    // that could not be read. A flight with either set has not succeeded.
    bool FrameLost() const { return m_bFrameLost; }
    bool LinkFailed() const { return m_bLinkFailed; }
    // The first field of the last "PR" reply: the commands still queued on the card.
    int LastBufferCount() const { return m_nLastBufferCount; }

    // Queues one command: alone outside frame mode, else into the batch frame.
    int SendCmd(const std::string& cmd);
    std::string Frame() const { return std::string(m_szFrame, static_cast<std::size_t>(m_nFrameLen)); }

private:
    long long ToCounts(double v) const;
    float ToMM(long long counts) const;
    int Queue(const std::string& cmd);
    static bool FitsFrame(const std::string& cmd);
    int Send(const std::string& cmd);
    int SendFrameForReply();
    void ClearFrame();
    void StampFrameLength();
    int SendTransform(int head);

    HIMCC* m_pMcc = nullptr;
    int m_nFrameMode = 0;
    int m_nLaserCtrl = 0;
    int m_nJumped = 0;
    int m_nKept[3] = {};
    short m_nLaserOnValue = 0;
    short m_nLaserOffValue = 0;
    int m_nLaserOffDelay = 0;
    int m_nJumpDelay = 0;
    unsigned short m_nJumpDelayDist = 0;
    int m_nMinJumpDelay = 0;
    int m_nMarkDelay = 0;
    int m_nKept2[2] = {};
    double m_fJumpSpeed = 0;
    double m_fTrans1[6] = {1, 0, 0, 1, 0, 0};
    double m_fTrans2[6] = {1, 0, 0, 1, 0, 0};
    double m_fMarkSpeed = 0;
    int m_nCountsPerMM = 0;
    std::string m_strCorFile1;
    std::string m_strCorFile2;
    int m_nLastX = 0;
    int m_nLastY = 0;
    int m_nBracket = 0;
    int m_nCmdCount = 0;
    char m_szFrame[kFrameSize];
    int m_nFrameLen = 6;
    unsigned short m_nOutputWord = 0;
    double m_fUserValue[2] = {};
    double m_fPwmFreq = 50000;
    double m_fPulseOnTime = 0;
    int m_nLaserLevel = 1;
    std::uint32_t m_nScanStartTick = 0;
    std::uint32_t m_nScanEndTick = 0;
    int m_nFirstJump = 0;
    bool m_bFrameLost = false;
    bool m_bLinkFailed = false;
    int m_nLastBufferCount = -1;
};

} // namespace NS_VEL_VDS2
