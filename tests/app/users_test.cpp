/*
 * Exercises user accounts from the first start to the password change, against a real database in
 * the test's data directory. A test first prepares the starting state (an installation file, an
 * older table or scripted prompt answers), then opens SQLiteList, which creates the user table if
 * it is missing, and then logs in through AdminLogin. The logged-in role carries over from one
 * call to the next, so the order of logins within a test matters. The last test checks the stored
 * password forms alone, without a database.
 */
#include "base/ovpassword.h"
#include "db_fixture.h"
#include "drilling/fly2dcutpara.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QSignalSpy>
#include <QTranslator>

namespace {

// Adds to the data directory fixture a direct look at stored passwords, a one-call login and a way
// to plant an older database.
class UsersTest : public DataDirTest {
protected:
    AdminLogin* login = AdminLogin::ins();

    // Gives an empty string when the query fails or finds no row, which looks the same as a row
    // whose password is empty.
    QString storedOf(int id)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("select password from user where id = ?"));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    }

    // num is the zero-based place of the role in users(), one below the row id: the technician is
    // row 2 but num 1. The name and password stay set on the shared login object after the call.
    bool tryLogin(const char* user, const QString& password, int num)
    {
        login->setAdminType(QLatin1String(user));
        login->setPassword(password);
        return login->userLogin(num);
    }

    // An older database: the user table with clear-text passwords.
    void legacyDatabase(const QList<QStringList>& rows)
    {
        {
            // Call this before SQLiteList opens, so that it finds the table already there. The
            // inner block destroys the query and the connection object first; removeDatabase()
            // would otherwise warn that the connection is still in use.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("legacy"));
            d.setDatabaseName(QStringLiteral("data.db"));
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(
                q.exec(QStringLiteral("create table user ( id int, username varchar(25), password varchar(50) )")));
            for (const QStringList& r : rows) {
                q.prepare(QStringLiteral("insert into user values (?, ?, ?)"));
                q.addBindValue(r[0].toInt());
                q.addBindValue(r[1]);
                q.addBindValue(r[2]);
                ASSERT_TRUE(q.exec());
            }
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("legacy"));
    }
};

} // namespace

TEST_F(UsersTest, InitialUsersComeFromTheInstallationFileHashedAndSalted)
{
    // All three roles get the same password so that the salt is the one thing that can make their
    // stored texts differ.
    writeUsersInit(R"({"admin":"same","technician":"same","operator":"same"})");
    SQLiteList::ins()->open();
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("select id, username from user")));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    EXPECT_EQ(rows, (QStringList{"1 admin", "2 technician", "3 operator"}));

    const QString admin = storedOf(1);
    // The stored form has four fields parted by "$": scheme, iteration count, base64 salt and
    // base64 digest.
    const QStringList parts = admin.split(QLatin1Char('$'));
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts[0], QStringLiteral("pbkdf2-sha256"));
    EXPECT_GE(parts[1].toInt(), 100000);
    EXPECT_EQ(QByteArray::fromBase64(parts[2].toLatin1()).size(), 16);
    EXPECT_NE(admin, storedOf(2)); // one password, two different stored texts
    EXPECT_TRUE(ov::checkPassword(QStringLiteral("same"), storedOf(2)));
    // The clear-text passwords must not stay on disk once they have been taken over.
    EXPECT_FALSE(QFile::exists(QStringLiteral("users.init")));
    EXPECT_TRUE(recorded().empty());
}

TEST_F(UsersTest, WithoutTheFileEachRoleIsAskedAndCancelAsksAgainNextStart)
{
    answer = [](const KPrompt&) { return KPromptAnswer(); }; // cancelled
    SQLiteList::ins()->open();
    // A cancelled prompt leaves no user table behind, and its absence is what makes the next open
    // ask again.
    EXPECT_FALSE(SQLiteList::ins()->hasUserTable());
    EXPECT_FALSE(tryLogin("admin", QStringLiteral("x"), 0));

    // Releasing lets the same process go through a first start a second time.
    SQLiteList::ins()->release();
    // Each password is typed twice. The first answer is empty and asked again; the technician's
    // second typing differs, which is refused and asked from the start.
    const QStringList typed = {"", "pw-a", "pw-a", "pw-t", "pw-x", "pw-t", "pw-t", "pw-o", "pw-o"};
    int asked = 0;
    answer = [&](const KPrompt& p) {
        KPromptAnswer a;
        // Message boxes get the default answer and use up none of the typed texts; otherwise the
        // warning about the differing pair would shift the sequence.
        if (p.kind != KPrompt::Text)
            return a;
        a.accepted = true;
        a.text = typed.value(asked++);
        EXPECT_TRUE(p.masked);
        return a;
    };
    SQLiteList::ins()->open();
    // Nine texts are used: one empty, two for the administrator, the failed pair "pw-t" and
    // "pw-x", then two each for the technician and the operator.
    EXPECT_EQ(asked, typed.size());
    ASSERT_TRUE(SQLiteList::ins()->hasUserTable());
    EXPECT_TRUE(tryLogin("admin", QStringLiteral("pw-a"), 0));
    EXPECT_TRUE(tryLogin("technician", QStringLiteral("pw-t"), 1));
    EXPECT_FALSE(tryLogin("technician", QStringLiteral("pw-x"), 1));
    EXPECT_TRUE(tryLogin("operator", QStringLiteral("pw-o"), 2));
    // The count covers both openings, so it also shows that neither the cancel nor the empty
    // answer raises a warning.
    int warned = 0;
    for (const KPrompt& p : recorded())
        warned += p.kind == KPrompt::Box && p.icon == KPrompt::Warning;
    EXPECT_EQ(warned, 1); // the differing pair, once
}

TEST_F(UsersTest, FirstStartPromptsFollowTheLanguage)
{
    const struct {
        const char* catalogue;
        QStringList labels;
    } cases[] = {
        {":/en_US.qm",
         {"Set the initial password of Administrator:", "Enter the initial password of Administrator again:",
          "Set the initial password of Technician:", "Enter the initial password of Technician again:",
          "Set the initial password of Operator:", "Enter the initial password of Operator again:"}},
        {":/zh_TW.qm",
         {"請設定管理員的初始密碼:", "請再次輸入管理員的初始密碼:", "請設定技術員的初始密碼:",
          "請再次輸入技術員的初始密碼:", "請設定操作員的初始密碼:", "請再次輸入操作員的初始密碼:"}},
    };
    for (const auto& c : cases) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QLatin1String(c.catalogue)));
        QCoreApplication::installTranslator(&translator);
        // Each language needs a first start of its own: the database is released before its file
        // is deleted, and the prompts of the previous pass are cleared so that they don't join
        // this pass's labels.
        SQLiteList::ins()->release();
        QFile::remove(QStringLiteral("data.db"));
        {
            std::lock_guard<std::mutex> l(mutex);
            prompts.clear();
        }
        // The same text for every prompt makes each pair agree, so each role is asked exactly
        // twice and six labels result.
        answer = [](const KPrompt&) {
            KPromptAnswer a;
            a.accepted = true;
            a.text = QStringLiteral("pw");
            return a;
        };
        SQLiteList::ins()->open();
        QCoreApplication::removeTranslator(&translator);
        QStringList labels;
        for (const KPrompt& p : recorded())
            labels << p.text;
        EXPECT_EQ(labels.join(QLatin1Char('|')), c.labels.join(QLatin1Char('|'))) << c.catalogue;
    }
}

TEST_F(UsersTest, LoginSetsTheRoleOfTheCheckedUserOnly)
{
    writeUsersInit();
    SQLiteList::ins()->open();
    QSignalSpy usersChanged(login, &AdminLogin::usersChanged);
    const QList<bool> none{false, false, false};

    // The operator's password is right in both of its rows, so the index alone causes the refusal:
    // 0 belongs to the administrator and 3 lies past the three roles.
    const struct {
        const char* name;
        const char* user;
        const char* password;
        int num;
    } refused[] = {
        {"wrong password", "technician", "nope", 1},
        {"role other than the user's", "operator", "o-pass", 0},
        {"index out of range", "operator", "o-pass", 3},
        {"unknown user", "root", "a-pass", 0},
        {"empty password", "admin", "", 0},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(tryLogin(c.user, QString::fromUtf8(c.password), c.num)) << c.name;
        EXPECT_EQ(login->users(), none) << c.name;
        // A refused login keeps the typed password, whereas a successful one clears it.
        EXPECT_EQ(login->password(), QString::fromUtf8(c.password)) << c.name;
    }
    EXPECT_EQ(usersChanged.size(), 0);

    EXPECT_TRUE(tryLogin("technician", QStringLiteral("t-pass"), 1));
    EXPECT_EQ(login->users(), (QList<bool>{false, true, false}));
    EXPECT_TRUE(login->password().isEmpty());
    EXPECT_EQ(usersChanged.size(), 1);
}

TEST_F(UsersTest, ClearTextRowLogsInAndIsRehashed)
{
    legacyDatabase({{"1", "admin", "a"}, {"2", "technician", "t"}, {"3", "operator", ""}});
    SQLiteList::ins()->open();
    EXPECT_TRUE(recorded().empty());                  // the table exists: nothing asked
    EXPECT_FALSE(tryLogin("operator", QString(), 2)); // an empty row matches nothing, not even nothing
    EXPECT_FALSE(tryLogin("admin", QStringLiteral("b"), 0));
    // A failed attempt leaves the clear text as it was; the successful login below is what
    // replaces it with a hash.
    EXPECT_EQ(storedOf(1), QStringLiteral("a"));
    EXPECT_TRUE(tryLogin("admin", QStringLiteral("a"), 0));
    EXPECT_TRUE(ov::isHashedPassword(storedOf(1)));
    EXPECT_TRUE(tryLogin("admin", QStringLiteral("a"), 0)); // still the same password
}

TEST_F(UsersTest, OfTwoRowsWithOneNameTheLastReadDecides)
{
    // The older table has no unique key, so two rows with id 3 can stand side by side.
    legacyDatabase({{"3", "operator", "first"}, {"3", "operator", "second"}});
    SQLiteList::ins()->open();
    EXPECT_FALSE(tryLogin("operator", QStringLiteral("first"), 2));
    EXPECT_TRUE(tryLogin("operator", QStringLiteral("second"), 2));
}

TEST_F(UsersTest, OnlyTheLoggedInUserChangesTheirOwnPassword)
{
    writeUsersInit();
    SQLiteList::ins()->open();
    EXPECT_FALSE(login->modifyPassword(2, QStringLiteral("technician"), QStringLiteral("new"))); // nobody logged in

    ASSERT_TRUE(tryLogin("technician", QStringLiteral("t-pass"), 1));
    const QString before = storedOf(1);
    // The technician is logged in and owns row 2. Id and name must both fit that user, so a right
    // name with id 1 is refused just like a foreign name.
    const struct {
        const char* name;
        int id;
        const char* user;
        const char* password;
    } refused[] = {
        {"another user's row", 1, "admin", "new"},
        {"own name on another row", 1, "technician", "new"},
        {"no such row", 9, "technician", "new"},
        {"empty password", 2, "technician", ""},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(login->modifyPassword(c.id, QLatin1String(c.user), QString::fromUtf8(c.password))) << c.name;
    EXPECT_EQ(storedOf(1), before);
    // Row 1 was compared directly; this login shows that the technician's own row also survived
    // the refusals.
    EXPECT_TRUE(tryLogin("technician", QStringLiteral("t-pass"), 1));

    // Characters outside ASCII show that storing and checking encode the password alike.
    EXPECT_TRUE(login->modifyPassword(2, QStringLiteral("technician"), QStringLiteral("新密码")));
    EXPECT_FALSE(tryLogin("technician", QStringLiteral("t-pass"), 1));
    EXPECT_TRUE(tryLogin("technician", QStringLiteral("新密码"), 1));
    EXPECT_EQ(scalar(QStringLiteral("select username from user where id = 2")).toString(),
              QStringLiteral("technician"));
}

TEST_F(UsersTest, OnlyTheAdministratorChangesTheEditorsAccessCode)
{
    writeUsersInit();
    SQLiteList::ins()->open();
    EXPECT_FALSE(login->modifyAccessCode(QStringLiteral("c0de"))); // nobody logged in
    ASSERT_TRUE(tryLogin("technician", QStringLiteral("t-pass"), 1));
    EXPECT_FALSE(login->modifyAccessCode(QStringLiteral("c0de")));
    // A refused change must not even create the file.
    EXPECT_FALSE(QFile::exists(app.file(QStringLiteral("data/FlyCutAccess.json"))));
    ASSERT_TRUE(tryLogin("admin", QStringLiteral("a-pass"), 0));
    EXPECT_FALSE(login->modifyAccessCode(QString()));
    EXPECT_TRUE(login->modifyAccessCode(QStringLiteral("c0de")));
    EXPECT_TRUE(FlyCutPara::ins()->unlock(QStringLiteral("c0de")));
    // The object is reached through ins() and shared, so its control flag is set back to false for
    // the tests that follow.
    FlyCutPara::ins()->setEnableBtnCtrl(false);
}

TEST(Password, DamagedOrForeignStoredFormsNeverMatch)
{
    const QString good = ov::hashPassword(QStringLiteral("pw"));
    // A form written before the hashing went through OpenSSL: Qt's PBKDF2 of the same kind.
    const QByteArray salt("0123456789abcdef");
    // With 1000 iterations instead of the 100000 in new hashes, a match shows that the count is
    // read from the stored text.
    const QString earlier =
        QStringLiteral("pbkdf2-sha256$1000$%1$%2")
            .arg(QString::fromLatin1(salt.toBase64()),
                 QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256,
                                                                        QByteArrayLiteral("pw"), salt, 1000, 32)
                                         .toBase64()));
    // The iteration cases edit a valid hash by replacing "$100000$", so they depend on
    // hashPassword() writing exactly that count; with another one the text would stay valid and
    // match. Zero and 999999999 must both be refused, not computed.
    const struct {
        const char* name;
        QString entered;
        QString stored;
        bool match;
    } cases[] = {
        {"own hash", "pw", good, true},
        {"own hash, other password", "pW", good, false},
        {"written by Qt's PBKDF2", "pw", earlier, true},
        {"written by Qt's PBKDF2, other password", "px", earlier, false},
        {"clear text", "pw", QStringLiteral("pw"), true},
        {"empty", "pw", QString(), false},
        {"empty entered for empty stored", "", QString(), false},
        {"cut hash", "pw", good.left(good.size() - 4), false},
        {"zero iterations", "pw", QString(good).replace(QStringLiteral("$100000$"), QStringLiteral("$0$")), false},
        {"huge iterations", "pw", QString(good).replace(QStringLiteral("$100000$"), QStringLiteral("$999999999$")),
         false},
        {"prefix only", "pw", QStringLiteral("pbkdf2-sha256$pw"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ov::checkPassword(c.entered, c.stored), c.match) << c.name;
}
