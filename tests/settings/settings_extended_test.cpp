// The extended process parameters: defaults and shapes, the configuration section, slots.
#include "settings/extendedparameter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(ExtendedParameter, SectionHasTheStoredMembersOnly)
{
    ExtendedParameter p;
    const QJsonObject o = p.toJson();
    EXPECT_EQ(o.size(), 132);
    for (const char* excluded : {"fWork1_OffsetX_Eight", "fWork1_OffsetY_Eight", "fWork1_OffsetX_Throry",
                                 "fWork1_OffsetY_Throry", "fWork1_OffsetX_Cut", "fWork1_OffsetY_Cut",
                                 "fWork2_OffsetX_Eight", "fWork2_OffsetY_Eight", "currentPlatform", "curAxisY",
                                 "curAxisX", "minLen", "maxLineSpacing", "markDeviationX1"})
        EXPECT_FALSE(o.contains(QLatin1String(excluded))) << excluded;
}
