#pragma once
// Owners of configuration sections that live above settings/ (motion, drilling, calibration,
// vision, line) plug into the configuration hub here, so the hub never includes them.
// The hub asks for the sections by their fixed names and in its own order; a name with no
// owner keeps the value the file held.
//
//   ov::ConfigSections::ins().addObject("ioListen",
//       [](const QJsonObject& o) { IOListen::ins()->fromJson(o); },
//       [] { return IOListen::ins()->toJson(); });
//   ov::ConfigSections::ins().addInt("galvoDrillMode",
//       [](int m) { KGalvoDrillMode::ins()->setMode(m); },
//       [] { return KGalvoDrillMode::ins()->mode(); });
//   ov::ConfigSections::ins().setInitHook([] { KCameraOperat::ins()->loadOffset8(); });

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <map>
#include <mutex>

namespace ov {

class ConfigSections {
public:
    static ConfigSections& ins();

    // An object section: the reader gets {} when the stored value is not an object.
    void addObject(const QString& name, std::function<void(const QJsonObject&)> read,
                   std::function<QJsonObject()> write);
    // An integer member: the reader gets 0 when the stored value is not a whole number.
    void addInt(const QString& name, std::function<void(int)> read, std::function<int()> write);
    void remove(const QString& name);
    bool has(const QString& name) const;

    // Hands the stored value to the owner; false when no owner is registered.
    bool read(const QString& name, const QJsonValue& value) const;
    // The owner's current value; `fallback` when no owner is registered.
    QJsonValue write(const QString& name, const QJsonValue& fallback) const;

    // Runs after the configuration has been loaded at start-up (station offsets).
    void setInitHook(std::function<void()> hook);
    bool hasInitHook() const;
    void runInitHook() const;

private:
    ConfigSections() = default;
    struct Entry {
        std::function<void(const QJsonValue&)> read;
        std::function<QJsonValue()> write;
    };
    mutable std::mutex m_mutex;
    std::map<QString, Entry> m_entries;
    std::function<void()> m_initHook;
};

} // namespace ov
