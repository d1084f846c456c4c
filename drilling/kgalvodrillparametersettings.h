#pragma once
// The stored drilling table and its file "/data/galvoDrillParams.json" beside the program.
// The drilling threads read it while a job runs: a job takes a snapshot at its start, and
// every access goes through the table lock, which the editing copy shares.

#include "drilling/galvodrillparam.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <mutex>

class KGalvoDrillParameterSettings : public QObject {
    Q_OBJECT
public:
    static KGalvoDrillParameterSettings* ins();

    // The default file: the application directory followed by "/data/galvoDrillParams.json".
    static QString defaultPath();
    // An empty path means the default file. Only the keys present change.
    void loadSetup(const QString& path = QString());
    // Written whole; true when the file was committed ("参数保存成功" is logged then). On a
    // failure the operator is told and the old file stays.
    bool saveSetup(const QString& path = QString());

    GalvoDrillTable table() const;
    void setTable(const GalvoDrillTable& table);
    GalvoDrillParam param(int layer, int head) const; // defaults for an index out of range
    bool penOn(int layer) const;

    // The file's form of a table, and the reading of it into a table.
    static QJsonObject toJson(const GalvoDrillTable& table);
    static void fromJson(const QJsonObject& top, GalvoDrillTable& table);

    // The lock of both copies (recursive, so a holder may call the accessors).
    std::recursive_mutex& tableLock() const { return m_lock; }

private:
    KGalvoDrillParameterSettings();

    mutable std::recursive_mutex m_lock;
    GalvoDrillTable m_table;
};
