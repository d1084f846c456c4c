// Whole-file writes never put a truncated file in place of a good one.
#include "base/ovfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Lowers the soft file size limit for the scope (as a full disk would cut a write short).
class FileSizeLimit {
public:
    // Going over the limit raises SIGXFSZ, which by default ends the process. It is ignored before
    // the limit is lowered, so that a write fails with an error instead.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = m_old;
        // The hard limit stays as it was; without it, an ordinary process could not raise the soft
        // limit again.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    // The limit goes back first, so no write can meet the low limit with the default signal action
    // in force.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

TEST(OvFiles, ShortWriteLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    ASSERT_TRUE(ov::saveWhole(path, "old"));
    EXPECT_EQ(contents(path), QByteArray("old"));

    // Small enough for QSaveFile's buffer: a buffered write would report it all and commit.
    for (int size : {5000, 100000}) {
        QString error;
        {
            // The inner scope lifts the limit before the results are read and before the next size
            // is tried.
            FileSizeLimit limit(1000);
            EXPECT_FALSE(ov::saveWhole(path, QByteArray(size, 'x'), &error)) << size;
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(contents(path), QByteArray("old")) << size;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.json")}) << "no temporary left";

    QString error;
    // A missing folder is reported as an error, not created.
    EXPECT_FALSE(ov::saveWhole(dir.filePath(QStringLiteral("no/such/dir/a.json")), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(OvFiles, DamagedFileIsKeptBesideIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    // An earlier copy under the same name is in the way; the newer damaged file has to replace it.
    ASSERT_TRUE(ov::saveWhole(path + QStringLiteral(".bad"), "older copy"));
    ASSERT_TRUE(ov::saveWhole(path, "{broken"));
    EXPECT_EQ(ov::keepAsBad(path), path + QStringLiteral(".bad"));
    EXPECT_EQ(contents(path + QStringLiteral(".bad")), QByteArray("{broken"));
    // The damaged file is copied, not moved: it is still there under its own name.
    EXPECT_EQ(contents(path), QByteArray("{broken"));
    // With nothing to keep, the returned path is empty, which is how a caller tells failure from
    // success.
    EXPECT_EQ(ov::keepAsBad(dir.filePath(QStringLiteral("missing.json"))), QString());
}

namespace {

// Global because a Qt message handler is a plain function and cannot capture a local list.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings << text;
}

} // namespace

TEST(OvFiles, KeepingTellsOnceWhatBecameOfTheCopy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    ASSERT_TRUE(ov::saveWhole(path, "{broken"));
    g_warnings.clear();
    const QtMessageHandler old = qInstallMessageHandler(collectWarnings);
    const QString kept = ov::keepAsBad(path, QStringLiteral("kept as "), QStringLiteral("not kept: "));
    // A directory where the copy would go makes the copy fail.
    const QString blocked = dir.filePath(QStringLiteral("b.json"));
    ASSERT_TRUE(ov::saveWhole(blocked, "{broken"));
    // The folder holds another one, so it cannot simply be removed to make room for the copy.
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral(".bad/inside")));
    const QString failed = ov::keepAsBad(blocked, QStringLiteral("kept as "), QStringLiteral("not kept: "));
    qInstallMessageHandler(old);

    EXPECT_EQ(kept, path + QStringLiteral(".bad"));
    EXPECT_EQ(failed, QString());
    // One warning per call, each ending in the path of the copy, even where that copy could not be
    // made.
    EXPECT_EQ(g_warnings,
              (QStringList{QStringLiteral("kept as ") + path + QStringLiteral(".bad"),
                           QStringLiteral("not kept: ") + blocked + QStringLiteral(".bad")}));
}
