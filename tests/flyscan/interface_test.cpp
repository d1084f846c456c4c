// The transport and scanner interfaces: their tables of virtual operations and base bodies.
#include "fakemcc.h"
#include "flyscan/hiscanner.h"
#include "flyscan/scansdg.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;

namespace {

// The slot of a virtual operation in its class's table (Itanium ABI: the pointer holds
// 1 + the slot's byte offset; the destructor takes slots 0 and 1).
template <class M>
long slotOf(M m)
{
    // In the Itanium ABI a pointer to member function is two words: the function part and an
    // adjustment of the object pointer. A cast can't expose them, so the bytes are copied into
    // this pair; the adjustment is not used in the result.
    struct {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    } raw;
    // If the compiler laid member pointers out with another size, the copy below would read the
    // wrong bytes, so the build stops here instead.
    static_assert(sizeof(M) == sizeof raw, "member pointer layout");
    std::memcpy(&raw, &m, sizeof raw);
    // With 8-byte pointers the third entry of a table is stored as 1 + 16 = 17, and (17 - 1) / 8
    // gives slot 2. This holds for virtual functions; for a non-virtual one the word is a code
    // address and the number means nothing.
    return static_cast<long>((raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// Pairs the measured slot with the operation's spelling, so that a failed comparison can say which
// operation moved.
struct Slot {
    const char* name;
    long slot;
};

// The name is both turned into text and used to form a member pointer. An overloaded operation
// can't go through this macro, because the template could not deduce which overload's type to
// take.
#define OV_OP(C, f)                                                                                                    \
    Slot { #f, slotOf(&C::f) }

// Callers reach a virtual operation by its position in the table, so code already built against
// the interface calls the wrong function if one is inserted, removed or moved. The rows below are
// the expected order, and their position in the array is what gets compared.
TEST(FlyInterfaces, TransportOperationsKeepTheirOrder)
{
    const Slot ops[] = {OV_OP(HIMCC, GetName),
                        OV_OP(HIMCC, Open),
                        OV_OP(HIMCC, Init),
                        OV_OP(HIMCC, Close),
                        OV_OP(HIMCC, SetPara),
                        OV_OP(HIMCC, OpenMotorBuffer),
                        OV_OP(HIMCC, CloseMotorBuffer),
                        OV_OP(HIMCC, IsMotorBufferOpen),
                        OV_OP(HIMCC, GetPulsePerUnitX),
                        OV_OP(HIMCC, GetPulsePerUnitY),
                        OV_OP(HIMCC, GetPulsePerUnitZ),
                        OV_OP(HIMCC, GetResponse),
                        OV_OP(HIMCC, SendCmd),
                        OV_OP(HIMCC, SendLine),
                        OV_OP(HIMCC, GetBufferCount),
                        OV_OP(HIMCC, IsBufferFull),
                        OV_OP(HIMCC, IsBufferEmpty),
                        OV_OP(HIMCC, GetAxisPos),
                        OV_OP(HIMCC, GetPos),
                        OV_OP(HIMCC, GetPos2),
                        OV_OP(HIMCC, MoveXY),
                        OV_OP(HIMCC, MoveAxis),
                        OV_OP(HIMCC, MoveXY2),
                        OV_OP(HIMCC, JogAxis),
                        OV_OP(HIMCC, MoveAxisRel),
                        OV_OP(HIMCC, KillAxis),
                        OV_OP(HIMCC, Activate),
                        OV_OP(HIMCC, StopAxis),
                        OV_OP(HIMCC, ReadVar),
                        OV_OP(HIMCC, CaptureZeroPos),
                        OV_OP(HIMCC, CaptureZeroPos2),
                        OV_OP(HIMCC, ToMachineX),
                        OV_OP(HIMCC, ToMachineY),
                        OV_OP(HIMCC, ToWorkX),
                        OV_OP(HIMCC, ToWorkY),
                        OV_OP(HIMCC, SetZeroPos),
                        OV_OP(HIMCC, SetZeroPos2),
                        OV_OP(HIMCC, GetZeroPos),
                        OV_OP(HIMCC, GetZeroPos2),
                        OV_OP(HIMCC, Reserved),
                        OV_OP(HIMCC, StopAxisWait),
                        OV_OP(HIMCC, LoadCorFile)};
    // A new operation needs its own row at the matching place and a higher count here; the loop
    // sees just the operations that are listed.
    ASSERT_EQ(std::size(ops), 42u); // and the destructor: 43
    // Row i must sit in slot i + 2, since the destructor's two entries come first: GetName, row 0,
    // in slot 2 and LoadCorFile, row 41, in slot 43.
    for (std::size_t i = 0; i < std::size(ops); ++i)
        EXPECT_EQ(ops[i].slot, static_cast<long>(i) + 2) << ops[i].name;
}

// The same order check for the scanner. The reserved operations are listed because they hold
// places: without Reserved1 in slot 18, AddCmd would slip from slot 19 to 18, and so would each
// operation after it.
TEST(FlyInterfaces, ScannerOperationsKeepTheirOrder)
{
    const Slot ops[] = {OV_OP(HIScanner, GetName),
                        OV_OP(HIScanner, Open),
                        OV_OP(HIScanner, Init),
                        OV_OP(HIScanner, Close),
                        OV_OP(HIScanner, SetPara),
                        OV_OP(HIScanner, SetLayerPara),
                        OV_OP(HIScanner, BeginScan),
                        OV_OP(HIScanner, EndScan),
                        OV_OP(HIScanner, LaserOffCmd),
                        OV_OP(HIScanner, FlushFrame),
                        OV_OP(HIScanner, JumpTo),
                        OV_OP(HIScanner, MarkTo),
                        OV_OP(HIScanner, MoveTo),
                        OV_OP(HIScanner, ArcTo),
                        OV_OP(HIScanner, SetAuxPara),
                        OV_OP(HIScanner, SetBracketMode),
                        OV_OP(HIScanner, Reserved1),
                        OV_OP(HIScanner, AddCmd),
                        OV_OP(HIScanner, Reserved2),
                        OV_OP(HIScanner, CloseScan),
                        OV_OP(HIScanner, IsScanBusy),
                        OV_OP(HIScanner, GetScanTime),
                        OV_OP(HIScanner, GetCmdCount),
                        OV_OP(HIScanner, GetMaxCmdCount),
                        OV_OP(HIScanner, Reserved3),
                        OV_OP(HIScanner, Reserved4),
                        OV_OP(HIScanner, LaserPulse),
                        OV_OP(HIScanner, LaserOn),
                        OV_OP(HIScanner, LaserOff),
                        OV_OP(HIScanner, SetOutputWord),
                        OV_OP(HIScanner, GetOutputWord),
                        OV_OP(HIScanner, ReadInputWord),
                        OV_OP(HIScanner, SetUserValue),
                        OV_OP(HIScanner, GetUserValue),
                        OV_OP(HIScanner, SetPwm),
                        OV_OP(HIScanner, Reserved5),
                        OV_OP(HIScanner, Reserved6),
                        OV_OP(HIScanner, SetCoordTransMatrix1),
                        OV_OP(HIScanner, SetCoordTransOffset1),
                        OV_OP(HIScanner, SetCoordTransMatrix2),
                        OV_OP(HIScanner, SetCoordTransOffset2),
                        OV_OP(HIScanner, Reserved7),
                        OV_OP(HIScanner, IsInRange),
                        OV_OP(HIScanner, ArcByLines)};
    // Stops the test when a row is lost or added without this count being changed along with it.
    ASSERT_EQ(std::size(ops), 44u); // and the destructor: 45
    // The same shift by two applies: ArcByLines, row 43, is expected in slot 45.
    for (std::size_t i = 0; i < std::size(ops); ++i)
        EXPECT_EQ(ops[i].slot, static_cast<long>(i) + 2) << ops[i].name;
}

TEST(FlyInterfaces, DeviceFlagsAndBaseBodies)
{
    // A new device is neither opened nor initialized, yet has automatic opening switched on.
    flytest::FakeMcc mcc;
    EXPECT_EQ(mcc.bOpened, 0);
    EXPECT_EQ(mcc.bInitialized, 0);
    EXPECT_EQ(mcc.bAutoOpen, 1);
    // The qualified call skips virtual dispatch and runs the base body, whatever name a derived
    // class returns.
    EXPECT_STREQ(mcc.CDevice::GetName(), "DEV");
    // Going through the interface type makes name lookup start in HIMCC, so declarations in the
    // fake can't hide these operations. Dispatch is still virtual.
    HIMCC& t = mcc;
    // Values other than zero, so that a body which cleared its outputs would be noticed at the
    // end.
    double x = 7, y = 8;
    EXPECT_EQ(t.GetPos2(&x, &y, nullptr, nullptr), 0);
    EXPECT_EQ(t.MoveXY2(1, 2), 0);
    EXPECT_EQ(t.Reserved(), 0);
    // These operations are called for their lack of effect: x and y must keep 7 and 8, and the
    // fake's list of calls must stay empty.
    t.CaptureZeroPos2(&x, &y);
    t.SetZeroPos(1, 2);
    t.SetZeroPos2(1, 2);
    t.GetZeroPos2(&x, &y);
    t.StopAxisWait(1, 10);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_TRUE(mcc.calls.empty());

    // The scanner is checked as constructed, before any other operation has been called on it.
    MCC_VEL_SCANSDG scanner;
    EXPECT_STREQ(scanner.GetName(), "MCC_VEL_SCAN");
    EXPECT_EQ(scanner.bAutoOpen, 1);

    // A const object without an initializer compiles only if its type supplies its own defaults,
    // so the values checked here come from the record itself.
    const TTestMccPara rec;
    EXPECT_EQ(rec.nType, 2);
    EXPECT_EQ(rec.pMonitor, nullptr);
    // The size is that of an array held inside the record; a pointer would give 8 on a 64-bit
    // platform.
    EXPECT_EQ(sizeof rec.szIP, 20u);
    const TVelScanPara scan;
    EXPECT_EQ(scan.nType, 2);
    // A record that was merely zero-filled would fail here, as this element starts at 1.
    EXPECT_EQ(scan.fTrans2[3], 1);
}

} // namespace
