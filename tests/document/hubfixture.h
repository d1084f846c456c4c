#pragma once
// The edit hub over an empty store: an empty history, the hub's properties as the test
// found them afterwards, and a record of what the hub and the view announce.

#include "docfixture.h"
#include "document/kactiondispatch.h"

#include <QMetaProperty>
#include <QVariant>
#include <QVector>

namespace doctest {

// Every announcement of the hub and the drawing view, in order: "update", "reset",
// "info:<text>".
class Announcements {
public:
    Announcements()
    {
        m_connections << QObject::connect(KDrawingView::ins(), &KDrawingView::notifyUpdate, [this] {
            m_seen << "update";
        }) << QObject::connect(KDrawingView::ins(), &KDrawingView::notifyDrawInfo, [this](const QString& t) {
            m_seen << "info:" + t;
        }) << QObject::connect(KActionDispatch::ins(), &KActionDispatch::notifyReset, [this] { m_seen << "reset"; });
    }
    ~Announcements()
    {
        for (const QMetaObject::Connection& c : m_connections)
            QObject::disconnect(c);
    }
    QStringList seen() const { return m_seen; }
    void clear() { m_seen.clear(); }

private:
    QStringList m_seen;
    QVector<QMetaObject::Connection> m_connections;
};

class HubTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        const QMetaObject* mo = hub()->metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            m_found << mo->property(i).read(hub());
        hub()->clear();
    }
    void TearDown() override
    {
        hub()->clear();
        const QMetaObject* mo = hub()->metaObject();
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            mo->property(i).write(hub(), m_found.at(i - mo->propertyOffset()));
        StoreTest::TearDown();
    }
    static KActionDispatch* hub() { return KActionDispatch::ins(); }

    // Entities with a box of w × h at (x, y): a line along the diagonal.
    static KEntityHandle box(double x, double y, double w, double h, int layer = 1)
    {
        return line(x, y, x + w, y + h, layer);
    }
    static KEntityHandle added(const KEntityHandle& e)
    {
        doc()->addEntity(e);
        return e;
    }
    static bool selectedBit(const KEntityHandle& e) { return e->flags() & KEntity::Selected; }

private:
    QVariantList m_found;
};

} // namespace doctest
