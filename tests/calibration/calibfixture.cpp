/*
 * Brings the process-wide services that a calibration test touches into a known state and gives
 * access to files in the test's galvo folder. SetUp changes the current directory and installs a
 * prompt responder that refers to the fixture, so TearDown has to undo both before the fixture is
 * destroyed.
 */
#include "calibfixture.h"

#include "base/kcallrecorder.h"
#include "calibration/kgalvocali.h"
#include "marking/kcutter.h"

#include <QDir>
#include <QFile>
#include <QMutex>

void GalvoFixture::SetUp()
{
    ASSERT_TRUE(QDir().mkpath(m_app.dataDir() + QStringLiteral("/galvo")));
    m_previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_app.dataDir()));
    KPromptService::ins()->setResponder([this](const KPrompt& p) {
        m_prompts.append(p);
        // With no scripted answer left, a prompt gets a default answer, so a test does not wait
        // for an operator.
        return m_answers.isEmpty() ? KPromptAnswer() : m_answers.takeFirst();
    });
    KGalvoCali* g = KGalvoCali::ins();
    g->setGalvoCaliList({});
    g->setSelectGalvoNumber(0);
    g->resetParameters();
    g->setTestRunning(false);
    g->m_testEntities.clear();
    g->m_curData = CorGridData();
    KCutter::ins()->setMarkMode(QStringLiteral("idle"));
    KCallRecorder::ins()->clear();
    KCallRecorder::ins()->setEnabled(true);
}

void GalvoFixture::TearDown()
{
    KCallRecorder::ins()->setEnabled(false);
    KCallRecorder::ins()->clear();
    KPromptService::ins()->clearResponder();
    QDir::setCurrent(m_previousDir);
}

bool GalvoFixture::write(const QString& name, const QByteArray& bytes) const
{
    QFile f(galvo(name));
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray GalvoFixture::read(const QString& name) const
{
    QFile f(galvo(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray GalvoFixture::golden(const QString& name)
{
    QFile f(ov::test::sourceDir() + QStringLiteral("/tests/calibration/golden/") + name);
    // The text keeps a missing golden file from matching the empty bytes that read() returns on
    // failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing golden file");
}
