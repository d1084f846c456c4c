/*
 * Keeps log rows and login users in one SQLite database, and shows or exports the log. New rows
 * collect in memory and are written in one transaction per flush; the log queries, the export,
 * clear() and close() flush first so that waiting rows are covered too. The log queries meet in
 * showQuery(), which fills the shared table model and the viewer window. open() has to come first,
 * as it makes the connection and the missing tables; release() lets go of window, model and
 * connection in that order.
 */
#include "app/sqlitelist.h"

#include "app/tableviewmodel.h"
#include "base/kpromptservice.h"
#include "base/ovfiles.h"
#include "base/ovpassword.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVariant>

#include <future>
#include <vector>

namespace {
const QString kConnection = QStringLiteral("data");
const QString kDbFile = QStringLiteral("data.db");
const QString kUsersInit = QStringLiteral("users.init");
const char* const kCreateLog =
    "create table OVScanLog ( dateTime varchar(25), level varchar(50), category varchar(12), message varchar(100) )";
const char* const kCreateUser = "create table user ( id int, username varchar(25), password varchar(50) )";
const char* const kColumns = "dateTime, level, category, message";

struct InitialUser {
    int id;
    const char* name;
    const char* role;
};
// The order matters: passwords and hashes are matched to these entries by index. The name is both
// the username stored in the table and the key looked up in users.init; the role is only marked
// for translation here and translated when a prompt needs it.
const InitialUser kInitialUsers[] = {
    {1, "admin", QT_TRANSLATE_NOOP("SQLiteList", "管理员")},
    {2, "technician", QT_TRANSLATE_NOOP("SQLiteList", "技术员")},
    {3, "operator", QT_TRANSLATE_NOOP("SQLiteList", "操作员")},
};

QString tr(const char* text) { return QCoreApplication::translate("SQLiteList", text); }

QStringList columnTitles() { return {tr("产生时间"), tr("信息级别"), tr("信息类别"), tr("信息内容")}; }

// The false keeps the lookup from opening a closed connection, so the isOpen() checks of the
// callers show its real state.
QSqlDatabase database() { return QSqlDatabase::database(kConnection, false); }

// Runs after setQuery(), because the model refuses a title for a column it does not have.
void setTitles(QSqlQueryModel* model)
{
    const QStringList titles = columnTitles();
    for (int i = 0; i < titles.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, titles[i]);
}
} // namespace

const QString SQLiteList::kLogTable = QStringLiteral("OVScanLog");
const QString SQLiteList::kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

SQLiteList* SQLiteList::ins()
{
    // Built on the first call and destroyed at program exit, possibly after the application
    // object; the destructor allows for that.
    static SQLiteList list;
    return &list;
}

SQLiteList::SQLiteList() = default;

SQLiteList::~SQLiteList()
{
    // Teardown calls release() while the application object exists; a widget left over
    // after it is gone cannot be deleted safely any more.
    if (QCoreApplication::instance())
        delete m_viewer;
    m_viewer = nullptr;
}

QTableView* SQLiteList::viewer()
{
    if (!m_viewer)
        m_viewer = new QTableView;
    return m_viewer;
}

void SQLiteList::open()
{
    if (m_opened)
        return;
    // Set before the attempt, so a failed open is not repeated, with its warning box, until
    // close() resets the flag. isOpened() therefore tells that open() ran, not that the database
    // is usable.
    m_opened = true;

    // close() leaves the connection registered, so a later open() finds it and uses it again.
    QSqlDatabase db = QSqlDatabase::contains(kConnection)
        ? database()
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
    db.setDatabaseName(kDbFile);
    if (!db.open()) {
        KPromptService::ins()->box(KPrompt::Warning, QString(), tr("OVScan日志数据库打开失败."));
        return;
    }
    const QStringList tables = db.tables();
    if (!tables.contains(kLogTable)) {
        QSqlQuery q(db);
        q.exec(QString::fromLatin1(kCreateLog));
    }
    if (!tables.contains(QStringLiteral("user")))
        createUserTable();
}

bool SQLiteList::hasUserTable()
{
    QSqlDatabase db = database();
    return db.isOpen() && db.tables().contains(QStringLiteral("user"));
}

// Initial passwords: from "users.init" of the installation when it is there and complete,
// otherwise asked for, masked and twice (nobody sees what was typed), for each role. False
// when the operator cancelled.
bool SQLiteList::initialPasswords(QStringList* passwords)
{
    passwords->clear();
    QFile init(kUsersInit);
    if (init.exists()) {
        if (init.open(QIODevice::ReadOnly)) {
            const QJsonObject o = QJsonDocument::fromJson(init.readAll()).object();
            QStringList fromFile;
            // Walking the fixed list gives the passwords in its order, whatever the order of the
            // keys in the JSON.
            for (const InitialUser& u : kInitialUsers) {
                const QString pw = o.value(QLatin1String(u.name)).toString();
                if (!pw.isEmpty())
                    fromFile << pw;
            }
            // A missing, empty or non-text entry adds nothing to the list. With two good entries
            // out of three the size is 2, and the whole file is passed over in favour of the
            // prompts.
            if (fromFile.size() == int(std::size(kInitialUsers))) {
                *passwords = fromFile;
                return true;
            }
        }
        qWarning("users.init 不完整，改为输入初始密码");
    }
    KPromptService* prompts = KPromptService::ins();
    for (const InitialUser& u : kInitialUsers) {
        const QString role = tr(u.role);
        QString pw;
        // An empty entry or a mismatch asks for the same role again, and a matching repeat leaves
        // pw filled. Cancelling the repeat clears pw, so that the check after the loop takes it as
        // a cancel.
        for (;;) {
            pw.clear();
            if (!prompts->getText(tr("初始密码"), tr("请设置%1的初始密码:").arg(role), &pw, true))
                break;
            if (pw.isEmpty())
                continue;
            QString again;
            if (!prompts->getText(tr("初始密码"), tr("请再次输入%1的初始密码:").arg(role), &again, true)) {
                pw.clear();
                break;
            }
            if (again == pw)
                break;
            prompts->box(KPrompt::Warning, tr("初始密码"), tr("两次输入的密码不一致，请重新输入。"));
        }
        if (pw.isEmpty()) {
            // One cancelled role gives up the passwords already entered, so the caller never gets
            // a partial list.
            passwords->clear();
            return false;
        }
        *passwords << pw;
    }
    return true;
}

void SQLiteList::createUserTable()
{
    qDebug("create user");
    QStringList passwords;
    if (!initialPasswords(&passwords)) {
        qWarning("未设置初始密码，用户表未创建");
        return; // asked again at the next start
    }
    // Each hash is slow on purpose and the first start waits for all of them: they are
    // derived side by side.
    std::vector<std::future<QString>> hashes;
    // Each task works on its own copy of the password. The futures wait in their destructors, so
    // even an early failure below does not leave this function before all hashes are finished.
    for (const QString& pw : passwords)
        hashes.push_back(std::async(std::launch::async, [pw] { return ov::hashPassword(pw); }));
    QSqlDatabase db = database();
    // SQLite can roll back a create table as well. Table and users therefore appear together or
    // not at all, and after a failure the next open() finds no user table and starts over.
    db.transaction();
    QSqlQuery q(db);
    bool ok = q.exec(QString::fromLatin1(kCreateUser));
    for (int i = 0; ok && i < int(std::size(kInitialUsers)); ++i) {
        // Waits for this user's hash; an empty one counts as a failure and ends the loop.
        const QString hashed = hashes[size_t(i)].get();
        ok = !hashed.isEmpty() && insertUser(kInitialUsers[i].id, QLatin1String(kInitialUsers[i].name), hashed);
    }
    if (ok && db.commit()) {
        QFile::remove(kUsersInit); // the clear texts do not stay on disk
    } else {
        db.rollback();
        qWarning("用户表创建失败");
    }
}

void SQLiteList::flush()
{
    QList<KScanLogRow> rows;
    // The list is emptied before the checks, so rows waiting while the database is closed are
    // discarded and do not pile up.
    rows.swap(m_pending);
    QSqlDatabase db = database();
    if (rows.isEmpty() || !db.isOpen())
        return;
    // One transaction for the batch spares SQLite a separate commit to disk for each row.
    db.transaction();
    QSqlQuery q(db);
    if (q.prepare(QStringLiteral("insert into OVScanLog (%1) values (?, ?, ?, ?)").arg(QLatin1String(kColumns)))) {
        for (const KScanLogRow& r : rows) {
            // Binding starts again at the first place after each exec(), so these four calls must
            // keep the column order of kColumns.
            q.addBindValue(r.dateTime.toString(kTimeFormat));
            q.addBindValue(r.level);
            q.addBindValue(r.category);
            q.addBindValue(r.message);
            q.exec();
        }
    }
    db.commit();
}

void SQLiteList::addLog(const KScanLogRow& row)
{
    m_pending.append(row);
    // The 1000th waiting row triggers the write; fewer stay in memory until something else
    // flushes.
    if (m_pending.size() >= kPendingLimit)
        flush();
}

void SQLiteList::close()
{
    if (!m_opened)
        return;
    // Has to come before the connection closes, since flush() discards rows when the database is
    // not open.
    flush();
    if (QSqlDatabase::contains(kConnection))
        database().close();
    m_opened = false;
}

void SQLiteList::release()
{
    if (m_viewer) {
        m_viewer->hide();
        // The view lets go of the shared model before that model is reset and the view deleted.
        m_viewer->setModel(nullptr);
    }
    // A query of its own would outlive the connection removed below.
    TableViewModel::ins()->setQuery(QSqlQuery());
    delete m_viewer;
    // With the pointer cleared, the destructor has nothing left to delete and viewer() would build
    // a new window.
    m_viewer = nullptr;
    close();
    // Qt expects no query or database handle to be in use here, which is why the model was reset
    // and close() keeps its handle only for one statement.
    if (QSqlDatabase::contains(kConnection))
        QSqlDatabase::removeDatabase(kConnection);
}

void SQLiteList::setCount(int count)
{
    if (m_count == count)
        return;
    m_count = count;
    emit countChanged();
}

void SQLiteList::showQuery(QSqlQuery& query)
{
    TableViewModel* model = TableViewModel::ins();
    if (query.isActive())
        model->setQuery(query);
    else
        model->setQuery(QSqlQuery()); // a failing query shows an empty result
    setTitles(model);
    // The model loads SQLite results in blocks of 256 rows, so without this loop a log of 1000
    // rows would be counted as 256.
    while (model->canFetchMore())
        model->fetchMore();
    setCount(query.isActive() ? model->rowCount() : 0);

    QTableView* view = viewer();
    view->setModel(model);
    view->resize(800, 500);
    view->resizeColumnToContents(0);
    // Columns 0 and 3 are the time and the message; the other two keep their default width.
    view->resizeColumnToContents(3);
    view->activateWindow();
    view->show();
}

void SQLiteList::showLog(const QString& tableName)
{
    if (tableName != kLogTable)
        return;
    // Brings the waiting rows into the table, so the window also shows the newest entries.
    flush();
    QSqlQuery q(database());
    q.exec(QStringLiteral("select %1 from OVScanLog").arg(QLatin1String(kColumns)));
    showQuery(q);
}

void SQLiteList::showSelect(const QString& condition, const QStringList& values)
{
    flush();
    QSqlQuery q(database());
    // The condition becomes part of the SQL text, so it must be fixed text from the code; anything
    // variable goes through values. It needs one ? for each value, in the same order.
    q.prepare(QStringLiteral("select %1 from OVScanLog where %2").arg(QLatin1String(kColumns), condition));
    for (const QString& v : values)
        q.addBindValue(v);
    q.exec();
    showQuery(q);
}

void SQLiteList::queryAll(const QString& start, const QString& stop, const QString& tableName)
{
    if (tableName != kLogTable)
        return;
    // The times are compared as text. This works because kTimeFormat has a fixed width and runs
    // from year to millisecond, so text order is time order. Both ends are included, but a stop
    // that holds a day alone leaves out that day's rows, since a longer text sorts after its own
    // beginning.
    showSelect(QStringLiteral("dateTime >= ? and dateTime <= ?"), {start, stop});
}

void SQLiteList::byMsgTypeQuery(const QString& start, const QString& stop, const QString& level,
                                const QString& tableName)
{
    if (tableName != kLogTable)
        return;
    showSelect(QStringLiteral("dateTime >= ? and dateTime <= ? and level = ?"), {start, stop, level});
}

void SQLiteList::byCategoryQuery(const QString& category, const QString& tableName)
{
    if (tableName != kLogTable)
        return;
    showSelect(QStringLiteral("category = ?"), {category});
}

void SQLiteList::clear(const QString& tableName)
{
    if (tableName != kLogTable)
        return;
    // Waiting rows are written first so that the delete removes them too; otherwise they would
    // turn up in the cleared log at the next flush.
    flush();
    QSqlQuery q(database());
    q.exec(QStringLiteral("delete from OVScanLog"));
    TableViewModel::ins()->setQuery(QSqlQuery());
    if (m_viewer)
        m_viewer->hide();
    setCount(0);
}

void SQLiteList::closeLog()
{
    if (m_viewer)
        m_viewer->hide();
}

QString SQLiteList::csvField(const QString& value)
{
    if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    QString quoted = value;
    // Inner quotes are doubled before the outer pair is added: a"b becomes "a""b".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void SQLiteList::expotr(const QString& tableName)
{
    if (tableName != kLogTable)
        return;
    flush();
    QSqlQueryModel model;
    {
        QSqlQuery q(database());
        q.exec(QStringLiteral("select %1 from OVScanLog").arg(QLatin1String(kColumns)));
        model.setQuery(q);
    }
    setTitles(&model);
    while (model.canFetchMore())
        model.fetchMore();

    // The rows are already loaded at this point, so entries logged while the dialog is open are
    // not in the file. An empty name means that nothing is written.
    const QString target = KPromptService::ins()->getSaveFileName(tr("保存表格"), QString(), tr("csv File(*.csv)"));
    if (target.isEmpty())
        return;

    QByteArray out("\xEF\xBB\xBF"); // UTF-8 byte order mark, for spreadsheet programs
    const int columns = columnTitles().size();
    // Each field brings its own comma, so a line of four fields also ends with one: a,b,c,d,
    for (int c = 0; c < columns; ++c)
        out += (csvField(model.headerData(c, Qt::Horizontal).toString()) + QLatin1Char(',')).toUtf8();
    out += '\n';
    for (int r = 0; r < model.rowCount(); ++r) {
        for (int c = 0; c < columns; ++c)
            out += (csvField(model.data(model.index(r, c)).toString()) + QLatin1Char(',')).toUtf8();
        out += '\n';
    }

    if (!ov::saveWhole(target, out))
        KPromptService::ins()->box(KPrompt::Warning, QStringLiteral("OVScan"), tr("数据库文件导出失败！"));
}

bool SQLiteList::insertUser(int id, const QString& name, const QString& storedPassword)
{
    // The mutex is not recursive, so a caller must not hold it already; createUserTable() calls
    // this without it.
    std::lock_guard<std::mutex> l(m_userMutex);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("insert into user (id, username, password) values (?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(name);
    q.addBindValue(storedPassword);
    return q.exec();
}

bool SQLiteList::updateUser(int id, const QString& name, const QString& storedPassword)
{
    QSqlDatabase db = database();
    if (!db.isOpen())
        return false;
    // The transaction allows the change to be undone when several rows share the id and name.
    // SQLite counts a matched row even if its value stays the same, so setting the same password
    // again still returns true.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("update user set password = ? where id = ? and username = ?"));
    q.addBindValue(storedPassword);
    q.addBindValue(id);
    q.addBindValue(name);
    // Exactly one row, or nothing changes.
    if (q.exec() && q.numRowsAffected() == 1)
        return db.commit();
    db.rollback();
    return false;
}

bool SQLiteList::rehashUser(const QString& name, const QString& clearText, const QString& storedPassword)
{
    QSqlQuery q(database());
    // Matching the old clear text as well means that a password changed in the meantime is not
    // overwritten. A second call finds no row and returns false.
    q.prepare(QStringLiteral("update user set password = ? where username = ? and password = ?"));
    q.addBindValue(storedPassword);
    q.addBindValue(name);
    q.addBindValue(clearText);
    return q.exec() && q.numRowsAffected() > 0;
}

QString SQLiteList::queryUserPassword(const QString& name, bool* found)
{
    // Cleared first, so a failed query reports no user; it also lets the caller tell an unknown
    // name from an empty stored password.
    if (found)
        *found = false;
    QString stored;
    QSqlQuery q(database());
    q.prepare(QStringLiteral("select password from user where username = ?"));
    q.addBindValue(name);
    if (!q.exec())
        return stored;
    while (q.next()) { // the last row read wins
        stored = q.value(0).toString();
        if (found)
            *found = true;
    }
    return stored;
}
