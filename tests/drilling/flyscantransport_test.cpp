// A transport of the program's own, handed to the library: each call of the library lands on
// the operation it names, so both sides compile one table of operations.
#include "flyscan/himcc.h"
#include "flyscan/hiscanner.h"
#include "flyscan/velflyscan2d.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using NS_VEL_VDS2::HIMCC;

// Each override records its own name. If the library and the program disagreed on the order of the
// virtual functions, a call would land in another override and a different name would appear in
// ops.
class ProgramMcc : public HIMCC {
public:
    std::vector<std::string> ops;

// Used on the left of a comma operator: the name is recorded first and the value after the comma
// is returned. Being a macro, it lets __func__ give the name of the override it stands in.
#define OV_REC ops.push_back(__func__)
    const char* GetName() override { return OV_REC, "ProgramMcc"; }
    int Open() override { return OV_REC, 1; }
    int Init() override { return OV_REC, 1; }
    void Close() override { OV_REC; }
    int SetPara(const NS_VEL_VDS2::TMCCPara&) override { return OV_REC, 1; }
    int OpenMotorBuffer() override { return OV_REC, 1; }
    void CloseMotorBuffer() override { OV_REC; }
    int IsMotorBufferOpen() override { return OV_REC, 1; }
    int GetPulsePerUnitX() override { return OV_REC, 1; }
    int GetPulsePerUnitY() override { return OV_REC, 1; }
    int GetPulsePerUnitZ() override { return OV_REC, 1; }
    int GetResponse(char* reply, int len, const std::string& cmd) override
    {
        OV_REC;
        // Clearing the whole buffer and copying at most len - 1 characters keeps the reply
        // terminated; len must be at least 1. The answer depends on the command text, with "[CNC]"
        // for whatever is not listed.
        std::memset(reply, 0, static_cast<std::size_t>(len));
        std::strncpy(reply,
                     cmd == "PR"               ? "0,I,0,0,S"
                         : cmd == "open gmbuf" ? "G"
                                               : "[CNC]",
                     static_cast<std::size_t>(len - 1));
        return 1;
    }
    int SendCmd(const std::string&) override { return OV_REC, 1; }
    int SendLine(const std::string&) override { return OV_REC, 1; }
    int GetBufferCount() override { return OV_REC, 0; }
    int IsBufferFull() override { return OV_REC, 0; }
    int IsBufferEmpty() override { return OV_REC, 1; }
    int GetAxisPos(int, double*) override { return OV_REC, 1; }
    int GetPos(double*, double*, double*, double*) override { return OV_REC, 1; }
    int MoveXY(double, double) override { return OV_REC, 1; }
    int MoveAxis(int, double) override { return OV_REC, 1; }
    int JogAxis(int, int) override { return OV_REC, 1; }
    int MoveAxisRel(int, double) override { return OV_REC, 1; }
    void KillAxis(int) override { OV_REC; }
    void Activate() override { OV_REC; }
    void StopAxis(int) override { OV_REC; }
    int ReadVar(char, int) override { return OV_REC, 0; }
    void CaptureZeroPos(double*, double*) override { OV_REC; }
    double ToMachineX(double x) override { return OV_REC, x; }
    double ToMachineY(double y) override { return OV_REC, y; }
    double ToWorkX(double x) override { return OV_REC, x; }
    double ToWorkY(double y) override { return OV_REC, y; }
    void GetZeroPos(double*, double*) override { OV_REC; }
    int LoadCorFile(const char*, int) override { return OV_REC, 1; }
#undef OV_REC
};

TEST(FlyScanTransport, LibraryCallsLandOnTheOperationsTheyName)
{
    // Declared before the library object and therefore destroyed after it, so the pointer handed
    // over in pMcc stays valid for as long as the library can use it.
    ProgramMcc mcc;
    NS_VEL_VDS2::CVelFlyScan2D lib;
    NS_VEL_VDS2::HIScanner* scanner = lib.GetScanner();
    ASSERT_NE(scanner, nullptr);
    EXPECT_STREQ(scanner->GetName(), "MCC_VEL_SCAN");

    NS_VEL_VDS2::TVelScanPara para;
    para.pMcc = &mcc;
    para.nCountsPerMM = 100;
    ASSERT_EQ(scanner->SetPara(para), 1);
    using Ops = std::vector<std::string>;
    // The lambdas capture nothing and so convert to plain function pointers. Each one shapes its
    // result to 1 on success: an idle scanner returns 0 and gives 1 - 0, an input word of 0 gives
    // 1 + 0.
    struct Case {
        const char* what;
        int (*call)(NS_VEL_VDS2::HIScanner&);
        Ops ops;
    };
    const Case cases[] = {
        {"correction files and set-up",
         [](NS_VEL_VDS2::HIScanner& s) { return s.Init(); },
         {"LoadCorFile", "LoadCorFile", "SendCmd", "SendCmd", "SendCmd", "SendCmd", "SendCmd", "SendCmd", "GetResponse",
          "SendCmd"}},
        {"a line outside frame mode", [](NS_VEL_VDS2::HIScanner& s) { return s.AddCmd("G04D1"); }, {"SendLine"}},
        {"busy state, then idle: closed",
         [](NS_VEL_VDS2::HIScanner& s) { return 1 - s.IsScanBusy(0, 0, 0); },
         {"GetResponse", "SendCmd", "SendCmd"}},
        {"input word", [](NS_VEL_VDS2::HIScanner& s) { return 1 + s.ReadInputWord(); }, {"GetResponse"}},
    };
    for (const Case& c : cases) {
        // The transport is shared by the cases, so the record is emptied to leave just the
        // operations of the call under test.
        mcc.ops.clear();
        EXPECT_EQ(c.call(*scanner), 1) << c.what;
        EXPECT_EQ(mcc.ops, c.ops) << c.what;
    }

    para.bFrameMode = 1;
    scanner->SetPara(para);
    // Cleared after SetPara so that the list starts with BeginScan.
    mcc.ops.clear();
    EXPECT_EQ(scanner->BeginScan(), 1);
    // In frame mode the line is held back: it leaves with FlushFrame as one SendCmd, whereas the
    // same call outside frame mode went straight to SendLine.
    scanner->AddCmd("G04D1");
    scanner->FlushFrame();
    scanner->EndScan();
    // The expected list has 19 operations: 11 commands, one response, 5 + 1 commands and one line.
    // Names alone are compared, so a change in the command texts would not show here.
    Ops want(11, "SendCmd"); // close gmbuf and the axis definitions
    want.push_back("GetResponse");
    want.insert(want.end(), 5, "SendCmd"); // two transforms, pulse timing, RL, R
    want.push_back("SendCmd");             // the flushed frame
    want.push_back("SendLine");            // the last frame
    EXPECT_EQ(mcc.ops, want);
}

} // namespace
