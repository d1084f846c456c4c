#pragma once
// A temporary data directory for the settings that keep files there ("recentFiles.dat"),
// and a way to put a process-wide settings object back to its defaults between tests.

#include "common/testsupport.h"

#include <QDir>
#include <QMetaProperty>
#include <QObject>

#include <gtest/gtest.h>
#include <memory>

namespace ov::test {

// Copies every property of a freshly made object onto the process-wide one.
inline void resetLike(QObject* target, const QObject& fresh)
{
    const QMetaObject* mo = fresh.metaObject();
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        target->setProperty(p.name(), p.read(&fresh));
    }
}

class DataDirFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::make_unique<TempAppDir>();
        ASSERT_TRUE(QDir().mkpath(m_dir->dataDir()));
    }
    void TearDown() override { m_dir.reset(); }

    QString dataFile(const QString& name) const { return m_dir->dataDir() + QLatin1Char('/') + name; }
    bool writeData(const QString& name, const QByteArray& bytes) const
    {
        return m_dir->writeFile(QStringLiteral("data/") + name, bytes);
    }
    QByteArray readData(const QString& name) const { return m_dir->readFile(QStringLiteral("data/") + name); }

    std::unique_ptr<TempAppDir> m_dir;
};

} // namespace ov::test
