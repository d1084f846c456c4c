/*
 * Turns a soft limit switch into card lines: switched on, it scales the cutting range to counts;
 * switched off, it writes zeros to the same parameters. The lines are collected first and then
 * sent one by one through KMotionManager, whose answers are not looked at here.
 */
#include "motion/machineport.h"

#include "document/kmachineport.h"
#include "motion/kmotionmanager.h"
#include "motion/variablecommand.h"
#include "settings/kdeviceconfig.h"

namespace {

class CardMachinePort final : public KMachinePort {
public:
    void setSoftLimit(bool on) override
    {
        QStringList lines;
        if (on) {
            // The lower limit in counts goes to I113 and I213, the upper to I114 and I214,
            // whatever the sign of the count factor.
            const KDeviceConfig* dc = KDeviceConfig::ins();
            const double kx = dc->countPerUnit().value(1), ky = dc->countPerUnit().value(2);
            const double left = dc->cutRangeLeft(), right = dc->cutRangeRight();
            const double top = dc->cutRangeTop(), bottom = dc->cutRangeBottom();
            // With kx = -1000, left 0 and right 500, the lower value is 500 * -1000 = -500000 and
            // the upper is 0, so a negative factor must swap the edges.
            lines << VariableCommand::softLimitPositive(1, (kx < 0 ? right : left) * kx)
                  << VariableCommand::softLimitNegative(1, (kx < 0 ? left : right) * kx)
                  << VariableCommand::softLimitPositive(2, (ky < 0 ? top : bottom) * ky)
                  << VariableCommand::softLimitNegative(2, (ky < 0 ? bottom : top) * ky);
        } else {
            for (int motor = 1; motor <= 2; ++motor)
                lines << VariableCommand::setMotorParam(motor, 13, 0) << VariableCommand::setMotorParam(motor, 14, 0);
        }
        for (const QString& line : lines)
            KMotionManager::ins()->getResponse(line);
    }
};

} // namespace

void installMachinePort()
{
    // Static, because install receives a pointer and the object must outlive this call.
    static CardMachinePort port;
    KMachinePort::install(&port);
}
