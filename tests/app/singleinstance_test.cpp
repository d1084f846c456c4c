/*
 * Checks that one lock name has a single holder at a time, that a different name can be held
 * beside it, and that the name is free again once its holder is destroyed.
 */
#include "app/singleinstance.h"
#include "common/testsupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The lock lives in the temp directory; each test uses its own.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_old = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
    }
    void TearDown() override { qputenv("TMPDIR", m_old); }
    QTemporaryDir m_tmp;
    QByteArray m_old;
};

TEST_F(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    const QString name = QStringLiteral("Orvantis SingleInstance VTRMarking Mutex");
    // Spaces in the name become underscores in the file name, and ".lock" is appended.
    EXPECT_EQ(SingleInstanceLock::lockFilePath(name),
              m_tmp.path() + QStringLiteral("/Orvantis_SingleInstance_VTRMarking_Mutex.lock"));
    {
        // The inner block bounds the holder's life: "again" can acquire the name because the
        // closing brace has destroyed "first".
        SingleInstanceLock first(name);
        EXPECT_EQ(first.state(), SingleInstanceLock::Acquired);
        SingleInstanceLock second(name);
        EXPECT_EQ(second.state(), SingleInstanceLock::AlreadyRunning);
        SingleInstanceLock other(QStringLiteral("another name"));
        EXPECT_EQ(other.state(), SingleInstanceLock::Acquired);
    }
    SingleInstanceLock again(name);
    EXPECT_EQ(again.state(), SingleInstanceLock::Acquired);
}
