#pragma once
// The mark table beside the drawing: rows of four texts (number, theory, actual, template).

#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>

class KMarkLocationModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Roles { Index = Qt::UserRole + 1, Theory, Actual, formwork };
    static constexpr int kStartRows = 16;

    static KMarkLocationModel* ins();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Creates the mark locator and takes its table cells, queued.
    void init();
    // How often the table was refilled (the mark table asks once it is built).
    int initCount() const { return m_initCount; }

    Q_INVOKABLE void append(const QString& strIndex, const QString& strTheory, const QString& strActual,
                            const QString& formwork = QString());
    Q_INVOKABLE void clear();
    // Cells of roles 257-260 of an existing row only; dataChanged runs from row 0 to idx.
    Q_INVOKABLE void setMarkLocationData(int idx, const QVariant& value, int role = 2);

public slots:
    void onInit();
    void onAppend(const QString& strIndex, const QString& strTheory, const QString& strActual,
                  const QString& formwork = QString());
    void onClear();
    void onSetData(int index, const QString& str, int role);

private:
    KMarkLocationModel();
    QVector<std::array<QString, 4>> m_rows;
    int m_initCount = 0;
};
