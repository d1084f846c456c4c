// The program reaches the flying-scan library through libVelFlyScan2D.so.
#include "flyscan/velflyscan2d.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(FlyScanLink, FacadeIsBuiltByTheSharedLibrary)
{
    NS_VEL_VDS2::TFlyPara para;
    para.scan.nWorkMode = 3;
    NS_VEL_VDS2::CVelFlyScan2D lib;
    lib.SetInitPara(para);
    const auto segments = lib.getAllSegmentInfo();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].fTime, 0);
    NS_VEL_VDS2::CErrInfoStack errors;
    errors.PushErr("here", "text");
    std::string text;
    errors.GetErrString(text);
    EXPECT_EQ(text, "[here]-[text]\n");

    // The constructor that ran is the shared library's.
    void* ctor = dlsym(RTLD_DEFAULT, "_ZN11NS_VEL_VDS213CVelFlyScan2DC1Ev");
    ASSERT_NE(ctor, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(ctor, &info), 0);
    const std::string file = info.dli_fname;
    EXPECT_EQ(file.substr(file.rfind('/') + 1), "libVelFlyScan2D.so");
}

} // namespace
