#pragma once
// The flying-scan library's card transport on this machine: every operation turns into card
// link calls on slot 1 (card 1's connection, which the card table opens) and into card command
// texts of motion's builders. No lock of its own: the link serialises the exchanges.

#include "flyscan/himcc.h"

#include <string>

class CFly2DMcc : public NS_VEL_VDS2::HIMCC {
public:
    CFly2DMcc();
    ~CFly2DMcc() override;

    const char* GetName() override { return "CFly2DMcc"; }
    int Open() override;
    int Init() override;
    void Close() override {}

    int SetPara(const NS_VEL_VDS2::TMCCPara& para) override;
    int OpenMotorBuffer() override;
    void CloseMotorBuffer() override;
    int IsMotorBufferOpen() override { return m_motorBufferOpen; }
    int GetPulsePerUnitX() override { return pulsesPerUnit(1); }
    int GetPulsePerUnitY() override { return pulsesPerUnit(2); }
    int GetPulsePerUnitZ() override { return pulsesPerUnit(3); }
    int GetResponse(char* reply, int len, const std::string& cmd) override;
    int SendCmd(const std::string& cmd) override;
    int SendLine(const std::string& cmd) override;
    // -1 when the exchange failed or the reply holds no number: an unreachable card is neither
    // empty nor has room.
    int GetBufferCount() override;
    int IsBufferFull() override;
    int IsBufferEmpty() override;
    int GetAxisPos(int axis, double* pos) override;
    int GetPos(double* x, double* y, double* z, double* w) override;
    int GetPos2(double* x, double* y, double* z, double* w) override;
    int MoveXY(double x, double y) override;
    int MoveAxis(int axis, double pos) override;
    int MoveXY2(double x, double y) override;
    int JogAxis(int axis, int positive) override;
    int MoveAxisRel(int axis, double dist) override;
    void KillAxis(int axis) override;
    void Activate() override;
    void StopAxis(int axis) override;
    int ReadVar(char type, int number) override;
    void CaptureZeroPos(double* x, double* y) override;
    void CaptureZeroPos2(double* x, double* y) override;
    double ToMachineX(double x) override { return x + m_p110; }
    double ToMachineY(double y) override { return y + m_p210; }
    double ToWorkX(double x) override { return x - m_p110; }
    double ToWorkY(double y) override { return y - m_p210; }
    void SetZeroPos(double x, double y) override;
    void SetZeroPos2(double x, double y) override;
    void GetZeroPos(double* x, double* y) override;
    void GetZeroPos2(double* x, double* y) override;
    int Reserved() override { return 0; }
    void StopAxisWait(int axis, int ms) override;
    int LoadCorFile(const char* file, int table) override;

    int GetPulsePerUnit4() { return pulsesPerUnit(4); }
    int GetPulsePerUnit5() { return pulsesPerUnit(5); }
    int GetPulsePerUnit6() { return pulsesPerUnit(6); }
    int GetPulsePerUnit7() { return pulsesPerUnit(7); }
    int GetPulsePerUnit8() { return pulsesPerUnit(8); }
    int GpinRead(short* word, int port);
    int GpoutRead(short* word, int port);
    int GpoutWrite(int word, int port);
    int L32exinRead(int* word, int port);
    int L32exoutWrite(int word, int port);
    int L32exoutRead(int* word, int port);
    int H24exinRead(int* word, int port);
    int H24exoutWrite(int word, int port);
    int GetGalvoPos(double* x, double* y);

    // What a test looks at.
    int cardAxis(int axis) const { return axis >= 1 && axis <= 8 ? m_axes[axis] : 0; }
    int port() const { return m_port; }
    const char* ip() const { return m_ip; }
    int axisMode() const { return m_axisMode; }

private:
    int pulsesPerUnit(int axis) const { return axis >= 1 && axis <= 8 ? m_axes[9 + axis] : 0; }
    // One exchange on slot 1: 0 on success, as the link returns it.
    int exchange(const std::string& text, char* reply, int size);
    // The reply to a text, empty when the exchange failed.
    std::string ask(const std::string& text, int size = 255);
    void report(const std::string& cmd, const char* reply);
    double pos(int axis);
    // Card axis and soft limits in pulses; false when the limits are not set.
    bool softLimits(int cardAxis, long long& low, long long& high);
    int mapMode1(int axis) const;

    int m_motorBufferOpen = 0;
    int m_axes[18] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    double m_scale3 = 0;
    double m_scale4 = 0;
    int m_axisMode = 0;
    int m_bufferFullLimit = 13;
    NS_VEL_VDS2::IMccReplyMonitor* m_monitor = nullptr;
    double m_p110 = 0;
    double m_p210 = 0;
    double m_p120 = 0;
    double m_p220 = 0;
    int m_linkType = 0;
    int m_port = 0;
    char m_ip[20] = {};
};
