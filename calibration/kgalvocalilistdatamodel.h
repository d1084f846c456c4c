#pragma once
// Message list of the automatic calibration: one line per step with its colour and a status
// column. Fed by the calibration thread through queued signals only.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class KGalvoCaliListDataModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { StrInfo = 257, StrColor, StrStart };
    static KGalvoCaliListDataModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The calibration thread's list signals, queued.
    void connectAutoGalvoCali();

private slots:
    void onAppend(QString strInfo, QString color, QString start = QString());
    void onRemoveAt(int index);
    void onClear();
    void onSetData(int index, QString str, int role);

public:
    Q_INVOKABLE void append(QString strInfo, QString color, QString start);
    Q_INVOKABLE void removeAt(int index);
    Q_INVOKABLE void clear();
    // Role 2 is no role of the list: a call that leaves the role out changes nothing.
    Q_INVOKABLE void setGalvoListData(int idx, QVariant value, int role = 2);

private:
    KGalvoCaliListDataModel();
    struct Row {
        QString fields[3];
    };
    QList<Row> m_rows;
};
