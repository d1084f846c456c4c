#pragma once
// The sections of the setup file, in their file order: "userSetting", "deviceConfig",
// "processParameter" and "laserDevice". The setup-file frame (open, parse, write whole)
// lives with the editing hub; it hands the parsed object here and takes the object to
// write from here. The laser device lives above settings/ and registers its own pair:
//
//   ov::SetupSections::ins().setLaserDevice(
//       [](const QJsonObject& o) { KLaserDevice::ins()->fromJson(o); },
//       [] { return KLaserDevice::ins()->toJson(); });
//
// Until it does, the "laserDevice" object the file held is written back unchanged.

#include <QJsonObject>

#include <functional>
#include <mutex>

namespace ov {

class SetupSections {
public:
    static SetupSections& ins();

    void setLaserDevice(std::function<void(const QJsonObject&)> read, std::function<QJsonObject()> write);
    void clearLaserDevice();
    bool hasLaserDevice() const;

    // Hands each section the file holds to its owner, in file order; a missing key calls
    // nothing (so a file without "userSetting" leaves "recentFiles.dat" unread).
    void read(const QJsonObject& root);
    // Every owner's current section, in file order ("userSetting" rewrites "recentFiles.dat").
    QJsonObject write();

private:
    SetupSections() = default;
    mutable std::mutex m_mutex;
    std::function<void(const QJsonObject&)> m_laserRead;
    std::function<QJsonObject()> m_laserWrite;
    QJsonObject m_laserCarried;
    bool m_hasLaserCarried = false;
};

} // namespace ov
