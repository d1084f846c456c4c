// The built program, run as a process in a temporary application directory.
#include "common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCodec>

#include <gtest/gtest.h>
#include <memory>
#include <signal.h>

namespace {

// How long a start or a shutdown of the program may take before the test calls it hung: only
// a bound for failing, well inside the test's time-out, as a loaded machine may take long.
constexpr int kExitWaitMs = 90000;

// Whether the window tree of the display in `xe` holds `text` (window names stand quoted).
bool windowListed(const QProcessEnvironment& xe, const char* text)
{
    QProcess info;
    info.setProcessEnvironment(xe);
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    info.waitForFinished(30000);
    return info.readAllStandardOutput().contains(text);
}

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        // "log" reads the first users from here.
        ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/users.init"),
                                    R"({"admin":"admin-pw","technician":"tech-pw","operator":"op-pw"})"));
        // Installed as the program is: the card link library beside it, the cards on a closed
        // local port, so start-up neither asks about the library nor waits for a card.
        ASSERT_TRUE(QFile::copy(ov::test::binDir() + QStringLiteral("/libcardlink.so"),
                                m_dir.file(QStringLiteral("libcardlink.so"))));
        ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/CardConfig.json"),
                                    R"({"cardCommPara": "127.0.0.1|127.0.0.1", "cardCommPort": [1, 1]})"));
    }
    void TearDown() override
    {
        for (auto& p : m_procs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QProcessEnvironment env(const QString& platform) const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("OVMARK_APP_DIR"), m_dir.path());
        e.insert(QStringLiteral("TMPDIR"), m_tmp.path()); // the instance lock lives here
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_tmp.path());
        e.insert(QStringLiteral("CARDLINK_LOCK_FILE"), m_tmp.filePath(QStringLiteral("MCC_PIPE.lock")));
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (platform == QLatin1String("offscreen"))
            e.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        return e;
    }

    QProcess* start(const QProcessEnvironment& e)
    {
        m_procs.push_back(std::make_unique<QProcess>());
        QProcess* p = m_procs.back().get();
        p->setProcessEnvironment(e);
        p->start(ov::test::binDir() + QStringLiteral("/OVMark"), QStringList());
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }

    // The setup file is written late in start-up.
    bool waitForStartUp() const
    {
        return ov::test::waitUntil([&] { return QFileInfo::exists(m_dir.file(QStringLiteral("data/OVMark.json"))); },
                                   20000);
    }

    static void terminate(QProcess* p) { ::kill(static_cast<pid_t>(p->processId()), SIGTERM); }

    // An X server of the test's own; Xvfb picks a free display itself and reports it on
    // standard output. Returns the display name, empty when it did not start.
    static QString startXvfb(QProcess& xvfb)
    {
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(10000))
            return QString();
        QByteArray number;
        if (!ov::test::waitUntil(
                [&] {
                    number += xvfb.readAllStandardOutput();
                    return number.contains('\n');
                },
                20000))
            return QString();
        return QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }

    ov::test::TempAppDir m_dir;
    QTemporaryDir m_tmp;
    std::vector<std::unique_ptr<QProcess>> m_procs;
};

} // namespace

TEST_F(ProgramRun, SecondStartIsRefusedAndTheFirstEndsNormallyOnSigterm)
{
    QProcess* first = start(env(QStringLiteral("offscreen")));
    ASSERT_TRUE(waitForStartUp()) << first->readAllStandardError().toStdString();

    QProcess* second = start(env(QStringLiteral("offscreen")));
    ASSERT_TRUE(second->waitForFinished(kExitWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 255);
    EXPECT_TRUE(QString::fromUtf8(second->readAllStandardError())
                    .contains(QStringLiteral("ERROE: 您已开启VTRMarking，请勿重复开启 ")));

    EXPECT_EQ(first->state(), QProcess::Running);
    terminate(first);
    ASSERT_TRUE(first->waitForFinished(kExitWaitMs));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
    // The shutdown sequence ran to its end.
    EXPECT_TRUE(QString::fromUtf8(first->readAllStandardError()).contains(QStringLiteral("exit...11111")));

    // The lock went with the process: a new start runs.
    QProcess* third = start(env(QStringLiteral("offscreen")));
    QFile::remove(m_dir.file(QStringLiteral("data/OVMark.json")));
    ASSERT_TRUE(waitForStartUp());
    ::kill(static_cast<pid_t>(third->processId()), SIGINT);
    ASSERT_TRUE(third->waitForFinished(kExitWaitMs));
    EXPECT_EQ(third->exitCode(), 0);
}

TEST_F(ProgramRun, ShowsItsWindowUnderXvfbAndEndsCleanly)
{
    for (const char* tool : {"Xvfb", "import", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " missing";
    }

    QProcess xvfb;
    const QString display = startXvfb(xvfb);
    ASSERT_FALSE(display.isEmpty());

    QProcessEnvironment e = env(QStringLiteral("xcb"));
    e.insert(QStringLiteral("DISPLAY"), display);
    QProcess* program = start(e);

    // Wait for the main window: no drawing is named yet, so its title is empty and the window
    // goes by the program's name (the splash goes by the display name).
    QProcessEnvironment xe = QProcessEnvironment::systemEnvironment();
    xe.insert(QStringLiteral("DISPLAY"), display);
    const bool shown = ov::test::waitUntil([&] { return windowListed(xe, "\"OVMark\": (\"OVMark\""); }, 30000);
    ASSERT_TRUE(shown) << program->readAllStandardError().toStdString();

    // A second start on this display shows the duplicate-start box and leaves the first alone.
    QProcess* second = start(e);
    const bool boxShown = ov::test::waitUntil([&] { return windowListed(xe, "\"ERROE\""); }, 30000);
    EXPECT_TRUE(boxShown);
    second->kill();
    second->waitForFinished(5000);
    EXPECT_EQ(program->state(), QProcess::Running);

    // The window is painted: the screen holds more than the black root window.
    const QString shot = m_tmp.path() + QStringLiteral("/shot.png");
    QImage image;
    const bool painted = ov::test::waitUntil(
        [&] {
            QProcess grab;
            grab.setProcessEnvironment(xe);
            grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot});
            grab.waitForFinished(10000);
            if (!image.load(shot))
                return false;
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); y += 10)
                for (int x = 0; x < image.width(); x += 10)
                    colours.insert(image.pixel(x, y));
            return colours.size() > 1;
        },
        20000);
    EXPECT_TRUE(painted);

    terminate(program);
    ASSERT_TRUE(program->waitForFinished(kExitWaitMs));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0) << program->readAllStandardError().toStdString();
    EXPECT_TRUE(QFileInfo(m_dir.file(QStringLiteral("data"))).isDir());
    EXPECT_TRUE(QFileInfo(m_dir.file(QStringLiteral("data/galvo"))).isDir());
    EXPECT_TRUE(QFileInfo::exists(m_dir.file(QStringLiteral("data/OVMark.json"))));

    xvfb.terminate();
    xvfb.waitForFinished(5000);
}

TEST_F(ProgramRun, LostDisplayEndsLikeAStopWithStatusOne)
{
    for (const char* tool : {"Xvfb", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " missing";
    }
    QProcess xvfb;
    const QString display = startXvfb(xvfb);
    ASSERT_FALSE(display.isEmpty());
    QProcessEnvironment e = env(QStringLiteral("xcb"));
    e.insert(QStringLiteral("DISPLAY"), display);
    QProcess* program = start(e);
    QProcessEnvironment xe = QProcessEnvironment::systemEnvironment();
    xe.insert(QStringLiteral("DISPLAY"), display);
    ASSERT_TRUE(ov::test::waitUntil([&] { return windowListed(xe, "\"OVMark\": (\"OVMark\""); }, kExitWaitMs))
        << program->readAllStandardError().toStdString();
    ASSERT_TRUE(waitForStartUp());

    // The display goes away without a word.
    ::kill(static_cast<pid_t>(xvfb.processId()), SIGKILL);
    xvfb.waitForFinished(5000);

    ASSERT_TRUE(program->waitForFinished(kExitWaitMs));
    const QString err = QString::fromUtf8(program->readAllStandardError());
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program->exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("exit...11111"))) << err.toStdString();

    // Configuration and setup saved whole, no crash dump, nothing kept as broken.
    const QDir data(m_dir.file(QStringLiteral("data")));
    const QStringList files = data.entryList(QDir::Files);
    for (const char* name : {"OVMarkConfig.json", "OVMark.json", "data.db", "OVLogRecord.db"})
        EXPECT_TRUE(files.contains(QLatin1String(name))) << name << " in " << files.join(' ').toStdString();
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_FALSE(f.startsWith(QLatin1String("application_")) || f.endsWith(QLatin1String(".bad")));
        QFile file(data.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (f.endsWith(QLatin1String(".json"))) {
            QJsonParseError pe;
            EXPECT_TRUE(QJsonDocument::fromJson(bytes, &pe).isObject()) << pe.errorString().toStdString();
        } else if (f.endsWith(QLatin1String(".db"))) {
            const QString conn = QStringLiteral("check_") + f;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
                db.setDatabaseName(data.filePath(f));
                ASSERT_TRUE(db.open());
                QSqlQuery q(db);
                ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
                EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
            }
            QSqlDatabase::removeDatabase(conn);
        } else {
            // Text files (the recent-file list) hold whole UTF-8 text.
            QTextCodec::ConverterState state;
            QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
            EXPECT_EQ(state.invalidChars, 0);
        }
    }
}

TEST_F(ProgramRun, MainWindowThatCannotBeCreatedEndsWith255AfterFullShutdown)
{
    // The program's own QML import folder comes first, so a broken module there breaks the
    // main window's import of the controls.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("qml/QtQuick/Controls.2/qmldir"),
                                "module QtQuick.Controls\nApplicationWindow 2.15 Broken.qml\nLabel 2.15 Broken.qml\n"));
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("qml/QtQuick/Controls.2/Broken.qml"),
                                "import QtQuick 2.15\nItem { broken: }\n"));
    QProcess* p = start(env(QStringLiteral("offscreen")));
    ASSERT_TRUE(p->waitForFinished(30000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 255);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("exit...11111"))) << err.toStdString();
}
