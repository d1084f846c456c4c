/*
 * Gives each database test its own data folder and puts the process-wide singletons back
 * afterwards. Prompts go through a responder that records them and asks the test's answer
 * function; tests then read recorded() and look into the tables with scalar().
 */
#pragma once
// A temporary application directory whose data folder is the current directory (the
// databases use relative names, as start-up makes the data directory current), with every
// prompt answered by the test and recorded.

#include "app/adminlogin.h"
#include "app/klogrecord.h"
#include "app/sqlitelist.h"
#include "base/klogthread.h"
#include "base/kpromptservice.h"
#include "base/ovclock.h"
#include "common/testsupport.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>
#include <vector>

// GoogleTest finds this overload by argument type and so prints a QString as readable text in
// failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class DataDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(app.dataDir());
        m_oldCwd = QDir::currentPath();
        QDir::setCurrent(app.dataDir());
        KPromptService::ins()->setGuiEnded(false);
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            std::function<KPromptAnswer(const KPrompt&)> a;
            {
                std::lock_guard<std::mutex> l(mutex);
                prompts.push_back(p);
                // Copied under the lock but called after it is released, so an answer function may
                // itself call recorded() without a deadlock. With no function set, the default
                // answer is returned.
                a = answer;
            }
            return a ? a(p) : KPromptAnswer();
        });
    }

    void TearDown() override
    {
        KLogRecord::restoreDefaultHandler();
        KLogThread::ins()->stopAndWait(2000);
        SQLiteList::ins()->release();
        KLogRecord::ins()->release();
        AdminLogin::ins()->reset();
        // The responder captures this fixture, while the prompt service outlives it, so it has to
        // go before the fixture is destroyed.
        KPromptService::ins()->clearResponder();
        ov::Clock::ins().setReal();
        QDir::setCurrent(m_oldCwd);
    }

    // Writes the installation's initial passwords.
    void writeUsersInit(const QByteArray& json = R"({"admin":"a-pass","technician":"t-pass","operator":"o-pass"})")
    {
        ASSERT_TRUE(app.writeFile(QStringLiteral("data/users.init"), json));
    }

    std::vector<KPrompt> recorded()
    {
        std::lock_guard<std::mutex> l(mutex);
        return prompts;
    }

    static QSqlDatabase db(const char* connection = "data")
    {
        // The false keeps Qt from opening a closed connection as a side effect of looking at it.
        return QSqlDatabase::database(QLatin1String(connection), false);
    }

    // First column of the first row; a failed query and an empty result both give an invalid
    // QVariant.
    static QVariant scalar(const QString& sql, const char* connection = "data")
    {
        QSqlQuery q(db(connection));
        if (!q.exec(sql) || !q.next())
            return QVariant();
        return q.value(0);
    }

    ov::test::TempAppDir app;
    std::mutex mutex;
    std::vector<KPrompt> prompts;
    std::function<KPromptAnswer(const KPrompt&)> answer;

private:
    QString m_oldCwd;
};
