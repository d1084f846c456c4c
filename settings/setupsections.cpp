/*
 * Splits the setup file's root object among the settings objects that own its sections, and
 * gathers it again for saving. Three sections go straight to their singletons. The laser section
 * goes through a registered pair of functions, or is carried along as raw JSON while there is
 * none. One mutex guards the pair and the carried object, and the registered functions are called
 * after it is released.
 */
#include "settings/setupsections.h"

#include "settings/kdeviceconfig.h"
#include "settings/kprocessparameter.h"
#include "settings/kusersetting.h"

namespace ov {

namespace {
const QLatin1String kUserSetting("userSetting");
const QLatin1String kDeviceConfig("deviceConfig");
const QLatin1String kProcessParameter("processParameter");
const QLatin1String kLaserDevice("laserDevice");
} // namespace

SetupSections& SetupSections::ins()
{
    static SetupSections instance;
    return instance;
}

void SetupSections::setLaserDevice(std::function<void(const QJsonObject&)> read, std::function<QJsonObject()> write)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_laserRead = std::move(read);
    m_laserWrite = std::move(write);
}

bool SetupSections::hasLaserDevice() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    // Half a pair does not count as a device.
    return m_laserRead && m_laserWrite;
}

void SetupSections::clearLaserDevice()
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_laserRead = nullptr;
    m_laserWrite = nullptr;
    // The carried section goes too, so a write() straight after this has no "laserDevice" key.
    m_laserCarried = QJsonObject();
    m_hasLaserCarried = false;
}

void SetupSections::read(const QJsonObject& root)
{
    if (root.contains(kUserSetting))
        KUserSetting::ins()->fromJson(root.value(kUserSetting).toObject());
    if (root.contains(kDeviceConfig))
        KDeviceConfig::ins()->fromJson(root.value(kDeviceConfig).toObject());
    if (root.contains(kProcessParameter))
        KProcessParameter::ins()->fromJson(root.value(kProcessParameter).toObject());
    if (!root.contains(kLaserDevice))
        return;
    const QJsonObject laser = root.value(kLaserDevice).toObject();
    std::function<void(const QJsonObject&)> reader;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // Copied out and called after the lock ends. The mutex is not recursive, so a reader that
        // called back into hasLaserDevice() under it would deadlock.
        reader = m_laserRead;
        if (!reader) {
            m_laserCarried = laser;
            m_hasLaserCarried = true;
        }
    }
    if (reader)
        reader(laser);
}

QJsonObject SetupSections::write()
{
    QJsonObject root;
    root.insert(kUserSetting, KUserSetting::ins()->toJson());
    root.insert(kDeviceConfig, KDeviceConfig::ins()->toJson());
    root.insert(kProcessParameter, KProcessParameter::ins()->toJson());
    std::function<QJsonObject()> writer;
    QJsonObject carried;
    bool hasCarried = false;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        writer = m_laserWrite;
        carried = m_laserCarried;
        // The flag tells an empty section from an absent one: a file with an empty "laserDevice"
        // object gets it back, a file without the key gains none.
        hasCarried = m_hasLaserCarried;
    }
    // A registered writer wins over the carried object.
    if (writer)
        root.insert(kLaserDevice, writer());
    else if (hasCarried)
        root.insert(kLaserDevice, carried);
    return root;
}

} // namespace ov
