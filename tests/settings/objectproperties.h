#pragma once
// The properties an object declares above QObject: their names, and a spy on each one's signal.

#include <QByteArray>
#include <QMetaProperty>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>

#include <map>
#include <memory>

inline QStringList propertyNames(const QObject& o)
{
    QStringList out;
    const QMetaObject* mo = o.metaObject();
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i)
        out << QString::fromLatin1(mo->property(i).name());
    return out;
}

// One spy per notify signal of the object, keyed by property name.
struct AllSpies {
    explicit AllSpies(QObject* o)
    {
        const QMetaObject* mo = o->metaObject();
        for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            spies[p.name()] = std::make_unique<QSignalSpy>(o, QByteArray("2") + p.notifySignal().methodSignature());
        }
    }
    int count(const char* name) const { return spies.at(name)->count(); }
    QStringList fired() const
    {
        QStringList out;
        for (const auto& s : spies)
            if (s.second->count())
                out << QString::fromLatin1(s.first);
        return out;
    }
    std::map<QByteArray, std::unique_ptr<QSignalSpy>> spies;
};
