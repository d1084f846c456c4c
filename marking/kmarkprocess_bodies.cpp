// Stand-ins of the work-model bodies until the galvo-mode, motor-galvo and two-buffer
// marking take their place: each records its call and marks nothing.
#include "base/kcallrecorder.h"
#include "entity/kscanfieldsplitter.h"
#include "marking/kmarkprocess.h"

int KMarkProcess::markGalvoMode(const KEntityHandle& ent)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkProcess::markGalvoMode %1").arg(ent ? ent->orderIndex() : -1));
    return 0;
}

int KMarkProcess::markMotorGalvoMode(const KEntityHandle& ent)
{
    KCallRecorder::ins()->record(
        QStringLiteral("KMarkProcess::markMotorGalvoMode %1").arg(ent ? ent->orderIndex() : -1));
    return 0;
}

void KMarkProcess::markSplitCell(const QSharedPointer<KScanFieldCell>& cell)
{
    KCallRecorder::ins()->record(
        QStringLiteral("KMarkProcess::markSplitCell %1,%2").arg(cell ? cell->row : 0).arg(cell ? cell->col : 0));
}

void KMarkProcess::markXyzMove2_2(const KEntityHandle& ent)
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkProcess::markXyzMove2_2 %1").arg(ent ? ent->orderIndex() : -1));
}
