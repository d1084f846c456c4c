/*
 * Builds the frozen set of values a drilling job runs on and answers lookups in it. The capture
 * copies both tables and the settings singletons into a new job, has the galvo part filled last,
 * and hands it out as const.
 */
#include "drilling/drilljob.h"

#include "drilling/kgalvodrillmode.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"

const GalvoDrillParam& DrillJob::stored(int layer, int headIndex) const
{
    // Static, so the returned reference outlives the call. For valid indices the reference points
    // into this job and lives as long as it does.
    static const GalvoDrillParam defaults;
    if (!ov::validDrillIndex(layer, headIndex))
        return defaults;
    return tables.stored[size_t(layer)].heads[size_t(headIndex)];
}

int DrillJob::workMode(int layer) const
{
    // An invalid layer reads as kind 0.
    if (!ov::validDrillIndex(layer, 0))
        return 0;
    return tables.editing[size_t(layer)].heads[0].workMode;
}

std::shared_ptr<const DrillJob> DrillJob::capture(bool dryRun)
{
    auto job = std::make_shared<DrillJob>();
    job->tables = KGalvoDrillParameterExchange::snapshot();
    job->drillMode = KGalvoDrillMode::ins()->mode();
    job->dryRun = dryRun;

    KMarkParameter* mp = KMarkParameter::ins();
    job->jumpSpeed = mp->jumpSpeed();
    job->maxJumpDelay = mp->maxJumpDelay();
    job->laserOnDelay = mp->laserOnDelay();
    job->stratAngle = mp->stratAngle();
    job->stepAngle = mp->stepAngle();

    const QVariantMap ext = ExtendedParameter::ins()->snapshot();
    job->stepSpeed = ExtendedParameter::ins()->speed();
    // Keys count from 1: i = 0 reads "z1OriginalPoint". A missing key gives 0.
    for (int i = 0; i < 8; ++i)
        job->zOrigin[i] = ext.value(QStringLiteral("z%1OriginalPoint").arg(i + 1)).toDouble();

    const QVariantMap ms = KMarkSetting::ins()->snapshot();
    for (int p = 0; p < 2; ++p) {
        for (int h = 0; h < 4; ++h) {
            // For p = 1 and h = 2 the suffix is "2_3", so the X offset comes from "xOffset2_3".
            const QString suffix = QStringLiteral("%1_%2").arg(p + 1).arg(h + 1);
            job->stationX[p][h] = ms.value(QStringLiteral("xOffset") + suffix).toDouble();
            job->stationY[p][h] = ms.value(QStringLiteral("yOffset") + suffix).toDouble();
            job->stationAngle[p][h] = ms.value(QStringLiteral("rotateAngle") + suffix).toDouble();
        }
    }
    job->nCyLineCount = KWorkParamSettings::ins()->nCyLineCount();
    job->hatchDir = KWorkParamSettings::ins()->hatchDir();
    captureGalvo(*job);
    return job;
}
