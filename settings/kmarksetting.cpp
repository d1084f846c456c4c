/*
 * Supplies the shared instance, the straight-line power table (0, 10, up to 100) and the decoding
 * of the placement index.
 */
#include "settings/kmarksetting.h"

KMarkSetting* KMarkSetting::ins()
{
    static KMarkSetting instance;
    return &instance;
}

KMarkSetting::KMarkSetting() = default;

QList<double> KMarkSetting::defaultPowerList()
{
    QList<double> list;
    for (int i = 0; i <= 10; ++i)
        list.append(10.0 * i);
    return list;
}

bool KMarkSetting::trsfMirrored(int trsfIndex) { return trsfIndex >= 4; }

double KMarkSetting::trsfQuarterAngle(int trsfIndex)
{
    const int quarters = trsfIndex >= 4 ? trsfIndex - 1 : trsfIndex;
    // The double remainder keeps negatives in range: -1 gives 3, thus 270.
    return 90.0 * (((quarters % 4) + 4) % 4);
}
