#pragma once
// Calibration point table of the automatic calibration: number, theory, actual and offset of
// every point with the row's colour. Fed by the calibration thread through queued signals only.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

class KGalvoCaliDataModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { No = 257, Theory, Actual, Offset, StrColor };
    static KGalvoCaliDataModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The calibration thread's table signals, queued.
    void connectAutoGalvoCali();

private slots:
    void onInit();
    void onAppend(QString No, QString theory, QString actual, QString offset);
    void onClear();
    void onSetData(int index, QString str, int role);

public:
    Q_INVOKABLE void append(QString No, QString theory, QString actual, QString offset);
    Q_INVOKABLE void clear();
    // Role 2 is no role of the table: a call that leaves the role out changes nothing.
    Q_INVOKABLE void setGalvoTableData(int idx, QVariant value, int role = 2);

private:
    KGalvoCaliDataModel();
    struct Row {
        QString fields[5];
    };
    QList<Row> m_rows;
};
