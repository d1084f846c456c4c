/*
 * Keeps a table from section name to a read and a write function and passes configuration values
 * through them. Registration wraps the typed functions so that the table deals in QJsonValue
 * alone. Lookups copy the function while m_mutex is held and call it after release, because the
 * mutex is not recursive and a callback that came back here could deadlock. The start-up hook
 * follows the same pattern.
 */
#include "settings/configsections.h"

#include "settings/jsoncodec.h"

namespace ov {

ConfigSections& ConfigSections::ins()
{
    static ConfigSections instance;
    return instance;
}

void ConfigSections::addObject(const QString& name, std::function<void(const QJsonObject&)> read,
                               std::function<QJsonObject()> write)
{
    Entry e;
    e.read = [read](const QJsonValue& v) { read(v.isObject() ? v.toObject() : QJsonObject()); };
    e.write = [write] { return QJsonValue(write()); };
    std::lock_guard<std::mutex> l(m_mutex);
    // A name registered twice keeps the later pair, even if the first was an object and the second
    // an integer.
    m_entries[name] = std::move(e);
}

void ConfigSections::addInt(const QString& name, std::function<void(int)> read, std::function<int()> write)
{
    Entry e;
    e.read = [read](const QJsonValue& v) { read(jsonInt(v)); };
    e.write = [write] { return QJsonValue(write()); };
    std::lock_guard<std::mutex> l(m_mutex);
    m_entries[name] = std::move(e);
}

void ConfigSections::remove(const QString& name)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_entries.erase(name);
}

bool ConfigSections::has(const QString& name) const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_entries.count(name) != 0;
}

bool ConfigSections::read(const QString& name, const QJsonValue& value) const
{
    std::function<void(const QJsonValue&)> fn;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        const auto it = m_entries.find(name);
        if (it == m_entries.end())
            return false;
        // The copy stays callable if the entry is removed meanwhile, so what the owner captured
        // must outlive a call in progress.
        fn = it->second.read;
    }
    fn(value); // outside the lock: owners may register or read others
    return true;
}

QJsonValue ConfigSections::write(const QString& name, const QJsonValue& fallback) const
{
    std::function<QJsonValue()> fn;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        const auto it = m_entries.find(name);
        if (it == m_entries.end())
            return fallback;
        fn = it->second.write;
    }
    return fn();
}

void ConfigSections::setInitHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_initHook = std::move(hook);
}

bool ConfigSections::hasInitHook() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return bool(m_initHook);
}

void ConfigSections::runInitHook() const
{
    std::function<void()> fn;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        fn = m_initHook;
    }
    // With no hook set this does nothing.
    if (fn)
        fn();
}

} // namespace ov
