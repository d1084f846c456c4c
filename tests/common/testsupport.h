#pragma once
// Fixtures shared by the tests of every folder.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace ovtest {

// A temporary application directory, set as OVMARK_APP_DIR for the test's lifetime.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString dataDir() const { return file(QStringLiteral("data")); }
    bool writeFile(const QString& name, const QByteArray& bytes) const;
    QByteArray readFile(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};

// Processes events until pred() holds or timeoutMs passes (real time).
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Directory of the built programs and libraries, and the source tree.
QString binDir();
QString sourceDir();

} // namespace ovtest
