#pragma once
// Puts the process-wide user settings back to their defaults around each test, and the
// layer/view environment with them.

#include "entityfixtures.h"
#include "settings/kusersetting.h"

namespace decotest {

class UserSettingTest : public enttest::EnvironmentTest {
protected:
    void SetUp() override
    {
        enttest::EnvironmentTest::SetUp();
        resetUserSetting();
    }
    void TearDown() override
    {
        resetUserSetting();
        enttest::EnvironmentTest::TearDown();
    }
    static void resetUserSetting()
    {
        const KUserSetting defaults;
        const QVariantMap values = defaults.snapshot();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            KUserSetting::ins()->setProperty(it.key().toUtf8().constData(), it.value());
    }
    static KUserSetting* user() { return KUserSetting::ins(); }
};

} // namespace decotest
