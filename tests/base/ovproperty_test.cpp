// The notifying-property macro of plain objects: moc sees what it declares, the setter
// compares before it stores, and the hook runs between the store and the signal.
#include "propertysample.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(OvProperty, MocSeesTheDeclaredPropertiesWithTheirInitialValues)
{
    TPropertySample s;
    const QMetaObject* mo = s.metaObject();
    for (const char* name : {"speed", "label", "counts", "origin"}) {
        // indexOfProperty() gives -1 for a name moc did not register.
        const int i = mo->indexOfProperty(name);
        ASSERT_GE(i, 0) << name;
        const QMetaProperty p = mo->property(i);
        EXPECT_TRUE(p.isReadable() && p.isWritable()) << name;
        ASSERT_TRUE(p.hasNotifySignal()) << name;
        // The signal's name follows from the property's: speed has to notify through speedChanged,
        // as bindings by name rely on it.
        EXPECT_EQ(QByteArray(p.notifySignal().name()), QByteArray(name) + "Changed");
    }
    EXPECT_EQ(s.speed(), 800.0);
    EXPECT_EQ(s.label(), QString());
    EXPECT_EQ(s.counts(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(s.origin(), QPointF(1.5, -2));
    // Read by name, the list arrives in a QVariant and must keep its type to be unpacked again.
    EXPECT_EQ(s.property("counts").value<QList<int>>(), (QList<int>{1, 2, 3}));
}

TEST(OvProperty, SetterNotifiesOnlyOnChangeByNameAndDirectly)
{
    TPropertySample s;
    QSignalSpy speed(&s, &TPropertySample::speedChanged);
    QSignalSpy label(&s, &TPropertySample::labelChanged);

    EXPECT_TRUE(s.setProperty("speed", 12.5));
    // setProperty() also returns true when the value is unchanged; the single signal counted below
    // is what shows the comparison.
    EXPECT_TRUE(s.setProperty("speed", 12.5));
    EXPECT_EQ(s.speed(), 12.5);
    EXPECT_EQ(speed.count(), 1);

    // Equal to the initial label, so even the first call of the setter stays silent.
    s.setLabel(QString());
    EXPECT_EQ(label.count(), 0);
    s.setLabel(QStringLiteral("a"));
    s.setLabel(QStringLiteral("a"));
    EXPECT_EQ(label.count(), 1);
}

TEST(OvProperty, HookRunsAfterTheStoreAndBeforeTheSignal)
{
    TPropertySample s;
    // Sender and receiver share a thread, so the lambda runs inside setOrigin() and its entry
    // falls in true order with the hook's.
    QObject::connect(&s, &TPropertySample::originChanged, [&s] { s.trace << QStringLiteral("signal"); });
    s.setOrigin(QPointF(3, 4));
    s.setOrigin(QPointF(3, 4));
    // "touched 3" and not 1.5 shows that the hook already read the stored value; the second, equal
    // call adds neither entry.
    EXPECT_EQ(s.trace, (QStringList{QStringLiteral("touched 3"), QStringLiteral("signal")}));
}
