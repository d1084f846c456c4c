/*
 * Fills the galvo part of a job from five settings singletons, as the last step of the capture
 * while the job can still be written. Nothing is checked here, so lists may be shorter than the
 * layer count and readers must use bounds-tolerant access.
 */
#include "drilling/drilljob.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/kworkparamsettings.h"
#include "settings/systemparameter.h"

void DrillJob::captureGalvo(DrillJob& job)
{
    Galvo& g = job.galvo;
    ExtendedParameter* e = ExtendedParameter::ins();
    // Qt lists share their data until one side changes it, so these copies are cheap and a later
    // edit in the settings leaves the job's values alone.
    g.processIndex = e->processIndex();
    g.freq = e->freq();
    g.power = e->power();
    g.pulseWidth = e->pulseWidth();
    g.stratHeight = e->stratHeight();
    g.endHeight = e->endHeight();
    g.zAxisSpeed = e->zAxisSpeed();
    g.returnPointStrat = e->returnPointStrat();
    g.useZAxisMark2 = e->useZAxisMark2();
    g.marks2 = e->marks2();
    g.cncLaserOnNum = e->cncLaserOnNum();

    KMarkParameter* m = KMarkParameter::ins();
    g.laserOffDelay = m->laserOffDelay();
    g.markDelay = m->markDelay();
    g.fHeightList = m->fHeightList();
    g.fFocusPosList = m->fFocusPosList();
    g.nWorkTimesList = m->nWorkTimesList();
    g.repeatCnt = m->repeatCnt();
    g.largeLineAcceleration = m->fLargeFaceLineAccelerationList();
    g.largeTurnAcceleration = m->fLargeFaceTurnAccelerationList();
    g.largeTargetSpeed = m->fLargeFaceTargetSpeedList();

    g.nLaserType = KMarkSetting::ins()->nLaserType();
    g.mcc = SystemParameter::ins()->mcc();
    g.relZeroX = KWorkParamSettings::ins()->fRelZeroX();
    g.relZeroY = KWorkParamSettings::ins()->fRelZeroY();
}
