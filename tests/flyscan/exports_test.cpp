// What the shared library exports: the facade and the records, nothing of the engine.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FlyExports, FacadeAndRecordsLeaveTheLibraryAndTheEngineStaysInside)
{
    const std::string path = std::string(OV_BIN_DIR) + "/libVelFlyScan2D.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const char* exported[] = {
        "_ZN11NS_VEL_VDS213CVelFlyScan2DC1Ev",                          // the facade's constructor
        "_ZN11NS_VEL_VDS213CVelFlyScan2D11SetInitParaERKNS_8TFlyParaE", // SetInitPara
        "_ZN11NS_VEL_VDS28TFlyParaC1Ev",                                // records
        "_ZN11NS_VEL_VDS212TFlyScanPara4InitEv",
        "_ZN11NS_VEL_VDS213CErrInfoStack7PushErrEPKcS2_", // the error stack
        "_ZN11NS_VEL_VDS213CVelFlyScan2D10GetScannerEv",
        "_ZN11NS_VEL_VDS215SetLibraryClockEPNS_6IClockE",       // the clock hook
        "_ZN11NS_VEL_VDS214SetMessageHookEPNS_12IMessageHookE", // the message hook
        "_ZN11NS_VEL_VDS213CVelFlyScan2D7PrepareERNS_13CErrInfoStackE",
        "_ZN11NS_VEL_VDS213CVelFlyScan2D3FlyERNS_13CErrInfoStackE",
        "_ZTIN11NS_VEL_VDS212TVelScanParaE", // the scanner record's type, for SetPara
        "_ZN11NS_VEL_VDS213CVelFlyScan2D10GetScannerEv",
        "_ZN11NS_VEL_VDS215SetLibraryClockEPNS_6IClockE",       // the clock hook
        "_ZN11NS_VEL_VDS214SetMessageHookEPNS_12IMessageHookE", // the message hook
        "_ZN11NS_VEL_VDS213CVelFlyScan2D7PrepareERNS_13CErrInfoStackE",
        "_ZN11NS_VEL_VDS213CVelFlyScan2D3FlyERNS_13CErrInfoStackE",
        "_ZTIN11NS_VEL_VDS212TVelScanParaE", // the scanner record's type, for SetPara
    };
    for (const char* name : exported)
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    const char* hidden[] = {
        "_ZN11NS_VEL_VDS29FlyScan2DC1Ev",                           // the engine
        "_ZN11NS_VEL_VDS215MCC_VEL_SCANSDGC1Ev",                    // the scanner device
        "_ZN11NS_VEL_VDS29CDrillSet11OrderDrillsEddf",              // the ordering
        "_ZN11NS_VEL_VDS24CArcC1ERKNS_6TPointES3_RKNS_9TDrillSegE", // the arc kit
        "_ZN11NS_VEL_VDS29CDrillSet8AddDrillERKNS_10shared_ptrINS_6CDrillEEE",
    };
    for (const char* name : hidden)
        EXPECT_EQ(dlsym(lib, name), nullptr) << name;
    dlclose(lib);
}

} // namespace
