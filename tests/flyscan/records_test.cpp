// Parameter records: layout, defaults, byte copies; the error stack; stop requests.
#include "flyscan/flyscan2d.h"
#include "flyscan/velflyscan2d.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;

namespace {

// Pins down the byte image of the parameter records, then the text of the error stack and the
// effect of a stop request. FieldAt rows pair a measured offset with the expected one, and the
// record tests build on that layout: they read padding as raw bytes, check defaults and compare
// whole copies with memcmp. The later tests check how errors are cut and listed, and that a stop
// request reaches the caller's own CThread through the pointer in TFlyPara.
struct FieldAt {
    const char* name;
    std::size_t offset;
    std::size_t expected;
};

// Builds one row from a type and a member. The stringized pair, such as TFlyScanPara::nWorkMode,
// becomes the failure message, and f may also be an array element such as layer[1].
#define OV_FIELD(T, f, at)                                                                                             \
    FieldAt { #T "::" #f, offsetof(T, f), at }

TEST(FlyRecords, FieldsSitAtTheirByteOffsets)
{
    // The gaps in the expected offsets are alignment padding: nWorkMode takes bytes 0 to 3, so the
    // double after it starts at 8. szCorFile2 starts 261 bytes after szCorFile, at the odd offset
    // 409, because byte arrays need no alignment.
    const FieldAt fields[] = {
        OV_FIELD(TFlyScanPara, nWorkMode, 0),
        OV_FIELD(TFlyScanPara, fBlockSizeX, 8),
        OV_FIELD(TFlyScanPara, fBlockSizeY, 16),
        OV_FIELD(TFlyScanPara, fScannerSizeX, 24),
        OV_FIELD(TFlyScanPara, fScannerSizeY, 32),
        OV_FIELD(TFlyScanPara, fFlyJumpDesVel, 40),
        OV_FIELD(TFlyScanPara, fFlyProcDesVel, 48),
        OV_FIELD(TFlyScanPara, fFlyMaxInterpAcc, 56),
        OV_FIELD(TFlyScanPara, fFillDist, 64),
        OV_FIELD(TFlyScanPara, fFillAngle, 72),
        OV_FIELD(TFlyScanPara, nFillAngleType, 80),
        OV_FIELD(TFlyScanPara, fFillLength, 88),
        OV_FIELD(TFlyScanPara, fCompensate, 96),
        OV_FIELD(TFlyScanPara, nLaserType, 104),
        OV_FIELD(TFlyScanPara, fFlyStartPosX, 112),
        OV_FIELD(TFlyScanPara, fFlyStartPosY, 120),
        OV_FIELD(TFlyScanPara, nGalvoFollowTimeUs, 128),
        OV_FIELD(TFlyScanPara, bWriteDebugData, 132),
        OV_FIELD(TFlyScanPara, fXYRatio, 136),
        OV_FIELD(TFlyScanPara, fClusterDistance, 144),
        OV_FIELD(TFlyScanPara, bKeepPathOrder, 152),
        OV_FIELD(TFlyScanPara, bSpiralFill, 153),
        OV_FIELD(TFlyScanPara, bOutlineFill, 154),
        OV_FIELD(TFlyScanPara, nPathOrderType, 156),
        OV_FIELD(TDevicePara, fMaxBlockWidth, 0),
        OV_FIELD(TDevicePara, fMaxBlockHeight, 8),
        OV_FIELD(TDevicePara, fAxisScaleX, 16),
        OV_FIELD(TDevicePara, fAxisScaleY, 24),
        OV_FIELD(TDevicePara, fAxisScaleZ, 32),
        OV_FIELD(TDevicePara, fHeadHeight, 40),
        OV_FIELD(TDevicePara, fLinearTransM11, 48),
        OV_FIELD(TDevicePara, fLinearTransM12, 56),
        OV_FIELD(TDevicePara, fLinearTransM21, 64),
        OV_FIELD(TDevicePara, fLinearTransM22, 72),
        OV_FIELD(TDevicePara, fLinearTransXO, 80),
        OV_FIELD(TDevicePara, fLinearTransYO, 88),
        OV_FIELD(TDevicePara, f2LinearTransM11, 96),
        OV_FIELD(TDevicePara, f2LinearTransM12, 104),
        OV_FIELD(TDevicePara, f2LinearTransM21, 112),
        OV_FIELD(TDevicePara, f2LinearTransM22, 120),
        OV_FIELD(TDevicePara, f2LinearTransXO, 128),
        OV_FIELD(TDevicePara, f2LinearTransYO, 136),
        OV_FIELD(TDevicePara, nCaliFactor, 144),
        OV_FIELD(TDevicePara, szCorFile, 148),
        OV_FIELD(TDevicePara, szCorFile2, 409),
        OV_FIELD(TDevicePara, fInPosTol, 672),
        OV_FIELD(TLayerPara, fPower, 0),
        OV_FIELD(TLayerPara, nFreq, 8),
        OV_FIELD(TLayerPara, fMarkSpeed, 16),
        OV_FIELD(TLayerPara, nRepeatCnt, 24),
        OV_FIELD(TLayerPara, nTurnCnt, 28),
        OV_FIELD(TLayerPara, nMarkDelay, 32),
        OV_FIELD(TLayerPara, fJumpSpeed, 40),
        OV_FIELD(TLayerPara, nJumpDelay, 48),
        OV_FIELD(TLayerPara, nPolygonDelay, 52),
        OV_FIELD(TLayerPara, nLaserOnDelay, 56),
        OV_FIELD(TLayerPara, nLaserOffDelay, 60),
        OV_FIELD(TLayerPara, fPower2, 64),
        OV_FIELD(TLayerPara, nFreq2, 72),
        OV_FIELD(TLayersPara, layer[1], 80),
        OV_FIELD(TLayersPara, layer[12], 960),
        OV_FIELD(TFlyPara, scan, 0),
        OV_FIELD(TFlyPara, device, 160),
        OV_FIELD(TFlyPara, layers, 840),
        OV_FIELD(TFlyPara, thread, 1880),
        OV_FIELD(TFlyPara, progress, 1888),
        OV_FIELD(TFlyPara, transport, 1896),
    };
    for (const FieldAt& f : fields)
        EXPECT_EQ(f.offset, f.expected) << f.name;
    // The sizes catch tail padding and added members that offsets alone miss. TLayersPara is 13
    // layers of 80 bytes, 1040 in all. TFlyPara is 160 + 680 + 1040 = 1880 plus three pointers, so
    // 1904 holds only where a pointer takes 8 bytes.
    EXPECT_EQ(sizeof(TFlyScanPara), 160u);
    EXPECT_EQ(sizeof(TDevicePara), 680u);
    EXPECT_EQ(sizeof(TLayerPara), 80u);
    EXPECT_EQ(sizeof(TLayersPara), 1040u);
    EXPECT_EQ(sizeof(TFlyPara), 1904u);
}

// Looks at raw bytes, so padding counts as well as members, and a double of -0.0 would not pass.
// An empty range counts as zero.
bool allZero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i])
            return false;
    return true;
}

TEST(FlyRecords, NewRecordsHoldTheDefaultsAndInitRestoresThem)
{
    TFlyPara p;
    EXPECT_EQ(p.scan.nWorkMode, 0);
    EXPECT_EQ(p.scan.fBlockSizeX, 255);
    EXPECT_EQ(p.scan.fBlockSizeY, 255);
    EXPECT_EQ(p.scan.fScannerSizeX, 30);
    EXPECT_EQ(p.scan.fScannerSizeY, 30);
    EXPECT_EQ(p.scan.fFlyJumpDesVel, 300);
    EXPECT_EQ(p.scan.fFlyProcDesVel, 150);
    EXPECT_EQ(p.scan.fFlyMaxInterpAcc, 2000);
    EXPECT_EQ(p.scan.fFillDist, 1.0);
    EXPECT_EQ(p.scan.nGalvoFollowTimeUs, 120);
    // EXPECT_EQ compares doubles exactly, so a default written as 0.95 would fail here.
    EXPECT_EQ(p.scan.fXYRatio, 0.949999988079071);
    EXPECT_EQ(p.scan.fClusterDistance, 2.5);
    EXPECT_EQ(p.scan.bOutlineFill, 1);
    EXPECT_EQ(p.scan.bKeepPathOrder, 0);
    EXPECT_EQ(p.scan.nPathOrderType, 0);
    // Padding is zero too, so the raw form of a default record is always the same bytes.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&p.scan);
    // Bytes 4 to 7 lie between nWorkMode and fBlockSizeX; byte 155 lies between bOutlineFill at
    // 154 and nPathOrderType at 156.
    EXPECT_TRUE(allZero(bytes + 4, 4));
    EXPECT_TRUE(allZero(bytes + 155, 1));
    // The device and layer defaults are zero throughout, axis scales and speeds included, so a
    // caller has to fill them in.
    EXPECT_TRUE(allZero(&p.device, sizeof p.device));
    EXPECT_TRUE(allZero(&p.layers, sizeof p.layers));
    EXPECT_EQ(p.thread, nullptr);
    EXPECT_EQ(p.progress, nullptr);
    EXPECT_EQ(p.transport, nullptr);

    // One changed value in each part shows whether Init on the outer record reaches into it.
    p.scan.fBlockSizeX = 10;
    p.device.nCaliFactor = 7;
    p.layers.layer[3].nFreq = 9;
    CThread t;
    p.thread = &t;
    p.Init(); // only the pointers
    EXPECT_EQ(p.scan.fBlockSizeX, 10);
    EXPECT_EQ(p.device.nCaliFactor, 7);
    EXPECT_EQ(p.layers.layer[3].nFreq, 9);
    EXPECT_EQ(p.thread, nullptr);

    // The outer Init does not cascade, so going back to full defaults takes a separate call on
    // each part.
    p.scan.Init();
    p.device.Init();
    p.layers.Init();
    EXPECT_EQ(p.scan.fBlockSizeX, 255);
    EXPECT_TRUE(allZero(&p.device, sizeof p.device));
    EXPECT_TRUE(allZero(&p.layers, sizeof p.layers));
}

TEST(FlyRecords, CopyAndMoveCarryEveryByte)
{
    TFlyPara a;
    // Fill every byte, padding included, with a pattern.
    auto* raw = reinterpret_cast<unsigned char*>(&a);
    // The factor 7 is odd, so the pattern runs through all 256 byte values before it repeats, and
    // a skipped or shifted range shows up. It also leaves garbage in the three pointers, so
    // copying and destroying a TFlyPara must never follow them.
    for (std::size_t i = 0; i < sizeof a; ++i)
        raw[i] = static_cast<unsigned char>(i * 7 + 1);
    TFlyPara b(a);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    TFlyPara c;
    c = a;
    EXPECT_EQ(std::memcmp(&a, &c, sizeof a), 0);
    TFlyPara d(std::move(c));
    EXPECT_EQ(std::memcmp(&a, &d, sizeof a), 0);
    TFlyPara e;
    e = std::move(d);
    // The bytes have now gone from a through c and d to e, by copy assignment, move construction
    // and move assignment.
    EXPECT_EQ(std::memcmp(&a, &e, sizeof a), 0);

    TDevicePara dev;
    // Assignment of a single part must carry padding too: dev2 starts out all zero, so any byte
    // left behind would differ from 0x5A.
    std::memset(static_cast<void*>(&dev), 0x5A, sizeof dev);
    TDevicePara dev2;
    dev2 = dev;
    EXPECT_EQ(std::memcmp(&dev, &dev2, sizeof dev), 0);
}

TEST(FlyErrors, NewestFirstAppendedBehindWhatTheStringHeld)
{
    CErrInfoStack s;
    s.PushErr("A", "x");
    s.PushErr("B", "y");
    std::string out = "before\n";
    s.GetErrString(out);
    EXPECT_EQ(out, "before\n[B]-[y]\n[A]-[x]\n");

    CErrInfoStack copy(s);
    // The copy is taken before the move, and s is not read again; nothing here fixes what a
    // moved-from stack holds.
    CErrInfoStack moved(std::move(s));
    std::string a, b;
    copy.GetErrString(a);
    moved.GetErrString(b);
    EXPECT_EQ(a, "[B]-[y]\n[A]-[x]\n");
    EXPECT_EQ(b, a);

    copy.Clear();
    std::string none;
    copy.GetErrString(none);
    // A cleared stack adds no text at all, unlike a record with empty strings, which still prints
    // a line.
    EXPECT_EQ(none, "");
}

TEST(FlyErrors, LongTextsAreCutWholeAtACharacterBoundary)
{
    // 1023 bytes of text would end inside the last three-byte character.
    std::string text(1021, 'a');
    text += "错误";
    std::string place(48, 'p');
    place += "位";
    CErrInfoStack s;
    // The text is 1021 + 6 = 1027 bytes. Keeping the first character would need 1024, one more
    // than fits, so both characters go and 1021 bytes stay. The place is 48 + 3 = 51 bytes and
    // falls back to 48. The counts rely on the literals being UTF-8.
    s.PushErr(place.c_str(), text.c_str());
    // Null pointers are taken as empty strings, and the record is still pushed.
    s.PushErr(nullptr, nullptr);
    std::string out;
    s.GetErrString(out);
    // The line is longer than any 1024-byte line buffer and comes out whole.
    EXPECT_EQ(out, "[]-[]\n[" + std::string(48, 'p') + "]-[" + std::string(1021, 'a') + "]\n");

    // The other side of the limit: 1020 + 3 = 1023 bytes fit exactly, so the last character is
    // kept.
    std::string fits(1020, 'b');
    fits += "错";
    CErrInfoStack t;
    t.PushErr("P", fits.c_str());
    std::string line;
    t.GetErrString(line);
    EXPECT_EQ(line, "[P]-[" + fits + "]\n");
}

TEST(FlyStop, WritesTheCallersThreadRecord)
{
    struct Case {
        EStopWay way;
        int now;
    };
    // Only eStopNow sets nStopNow to 1. A value outside the enumeration, here 5, acts like
    // eStopAfterItem: the stop is requested but is not immediate.
    for (const Case c : {Case{eStopNow, 1}, Case{eStopAfterItem, 0}, Case{static_cast<EStopWay>(5), 0}}) {
        CThread t;
        // Starts at a value that Stop never writes, so the expected 0 proves a write and not an
        // untouched field.
        t.nStopNow = 7;
        TFlyPara p;
        p.thread = &t;
        CVelFlyScan2D lib;
        // The record passes on only the address of t, and Stop writes through it, so t has to live
        // as long as lib may be stopped.
        lib.SetInitPara(p);
        lib.Stop(c.way);
        EXPECT_EQ(t.nStopRequest.load(), 1) << c.way;
        EXPECT_EQ(t.nStopNow.load(), c.now) << c.way;
    }
    CVelFlyScan2D lib;
    lib.Stop(eStopNow); // no thread record: nothing to write

    CThread fresh;
    EXPECT_EQ(fresh.callback, nullptr);
    EXPECT_EQ(fresh.hThread, nullptr);
    EXPECT_EQ(fresh.nThreadId, 0u);
    EXPECT_EQ(fresh.nState, 0);
    EXPECT_EQ(fresh.nStopRequest.load() + fresh.nSuspended.load() + fresh.nStopNow.load(), 0);
}

} // namespace
