// The program reaches the flying-scan library through libVelFlyScan2D.so.
#include "flyscan/vds2message.h"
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

    // The library's boxes reach the hook the program sets.
    struct Hook : NS_VEL_VDS2::IMessageHook {
        void ShowMessage(const char* caption, const char* text, int) override { shown = std::string(caption) + text; }
        std::string shown;
    } hook;
    // The library gets a raw pointer to a local object, so the hook must be taken out again before
    // the test ends, or later messages would go to a dead object.
    NS_VEL_VDS2::SetMessageHook(&hook);
    para.scan.nWorkMode = 13;
    lib.SetInitPara(para);
    EXPECT_EQ(lib.Prepare(errors), 0);
    NS_VEL_VDS2::SetMessageHook(nullptr);
    EXPECT_EQ(hook.shown, "FlyScan2D规划错误：无效的二维飞行加工模式");

    // The constructor that ran is the shared library's.
    void* ctor = dlsym(RTLD_DEFAULT, "_ZN11NS_VEL_VDS213CVelFlyScan2DC1Ev");
    ASSERT_NE(ctor, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(ctor, &info), 0);
    const std::string file = info.dli_fname;
    // If the path has no slash, rfind gives npos and npos + 1 wraps to 0, so the whole name is
    // compared.
    EXPECT_EQ(file.substr(file.rfind('/') + 1), "libVelFlyScan2D.so");
}

} // namespace
