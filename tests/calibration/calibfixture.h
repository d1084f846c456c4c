#pragma once
// A temporary data directory as the current directory, with its "galvo" folder, captured log
// lines and scripted prompts; KGalvoCali is put back to its start state around each test.

#include "base/kpromptservice.h"
#include "common/testsupport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using LogCapture = ov::test::MessageCapture;

class GalvoFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString galvo(const QString& name) const { return m_app.dataDir() + QStringLiteral("/galvo/") + name; }
    bool write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    static QByteArray golden(const QString& name);

    ov::test::TempAppDir m_app;
    QString m_previousDir;
    QList<KPrompt> m_prompts;
    QList<KPromptAnswer> m_answers; // taken in order, then empty answers
};
