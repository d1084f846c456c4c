#include "motion/klaserdevice.h"

#include "settings/jsoncodec.h"
#include "settings/setupsections.h"

namespace {
const QLatin1String kFreq("freq");
const QLatin1String kDuty("duty");
const QLatin1String kPower("power");
} // namespace

KLaserDevice* KLaserDevice::ins()
{
    static KLaserDevice instance;
    return &instance;
}

KLaserDevice::KLaserDevice() = default;

void KLaserDevice::fromJson(const QJsonObject& object)
{
    if (object.contains(kFreq))
        setFreq(ov::jsonDouble(object.value(kFreq)));
    if (object.contains(kDuty))
        setDuty(ov::jsonDouble(object.value(kDuty)));
    if (object.contains(kPower))
        setPower(ov::jsonDouble(object.value(kPower)));
}

QJsonObject KLaserDevice::toJson() const { return QJsonObject{{kFreq, m_freq}, {kDuty, m_duty}, {kPower, m_power}}; }

void KLaserDevice::installSetupSection()
{
    // The device comes into being at the first load or save of the setup.
    ov::SetupSections::ins().setLaserDevice([](const QJsonObject& o) { KLaserDevice::ins()->fromJson(o); },
                                            [] { return KLaserDevice::ins()->toJson(); });
}
