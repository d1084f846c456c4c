#pragma once
// The local database "data.db" (connection "data"): the log table OVScanLog with its
// viewer window and CSV export, and the user table of the login.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <mutex>

class QSqlQuery;
class QTableView;

struct KScanLogRow {
    QDateTime dateTime; // stored as "yyyy-MM-dd hh:mm:ss.zzz"
    QString level;
    QString category;
    QString message;
};

class SQLiteList : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    static constexpr int kPendingLimit = 1000;
    static const QString kLogTable;   // "OVScanLog"
    static const QString kTimeFormat; // "yyyy-MM-dd hh:mm:ss.zzz"

    static SQLiteList* ins();

    void open();
    void flush();
    void close();
    // Teardown: hide and delete the viewer, clear the model, close and drop the connection.
    void release();
    bool isOpened() const { return m_opened; }

    int count() const { return m_count; }

    // Rows for the log table; written by the next flush.
    void addLog(const KScanLogRow& row);

    Q_INVOKABLE void showLog(const QString& tableName = QStringLiteral("OVScanLog"));
    Q_INVOKABLE void queryAll(const QString& start, const QString& stop,
                              const QString& tableName = QStringLiteral("OVScanLog"));
    Q_INVOKABLE void byMsgTypeQuery(const QString& start, const QString& stop, const QString& level,
                                    const QString& tableName = QStringLiteral("OVScanLog"));
    Q_INVOKABLE void byCategoryQuery(const QString& category, const QString& tableName = QStringLiteral("OVScanLog"));
    Q_INVOKABLE void clear(const QString& tableName = QStringLiteral("OVScanLog"));
    Q_INVOKABLE void expotr(const QString& tableName = QStringLiteral("OVScanLog"));
    Q_INVOKABLE void closeLog();

    // User table; every value is bound.
    bool insertUser(int id, const QString& name, const QString& storedPassword);
    // Sets the stored password of the row with this id and name; true when exactly one
    // row changed.
    bool updateUser(int id, const QString& name, const QString& storedPassword);
    // Replaces a clear-text password of that user by its stored form.
    bool rehashUser(const QString& name, const QString& clearText, const QString& storedPassword);
    // The stored password of the last row read with that name.
    QString queryUserPassword(const QString& name, bool* found = nullptr);
    bool hasUserTable();

    // The viewer window (created on first use).
    QTableView* viewer();

    // One CSV field: quoted when it holds a comma, a quote or a line break.
    static QString csvField(const QString& value);

signals:
    void countChanged();

private:
    SQLiteList();
    ~SQLiteList() override;
    void showQuery(QSqlQuery& query);
    // The log rows meeting `condition` (fixed text), its ? places bound to `values` in order.
    void showSelect(const QString& condition, const QStringList& values);
    void setCount(int count);
    void createUserTable();
    bool initialPasswords(QStringList* passwords);

    bool m_opened = false;
    int m_count = 0;
    QTableView* m_viewer = nullptr;
    QList<KScanLogRow> m_pending;
    std::mutex m_userMutex;
};
