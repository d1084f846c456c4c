/*
 * Holds the mark table as rows of four strings and serves them to a view by role. After init, cell
 * texts come from the mark locator's setTableData signal through a queued connection, so one sent
 * by a worker thread is written later on this model's thread. Cell writes reach existing rows
 * only, so onInit or append has to create the rows first.
 */
#include "vision/kmarklocationmodel.h"

#include "base/kcallrecorder.h"
#include "vision/kmarklocatoraction.h"

KMarkLocationModel* KMarkLocationModel::ins()
{
    static KMarkLocationModel instance;
    return &instance;
}

KMarkLocationModel::KMarkLocationModel() = default;

int KMarkLocationModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }

QVariant KMarkLocationModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size() || role < Index || role > formwork)
        return QVariant();
    // The roles are consecutive from Index = 257, so the difference is the column: Theory, 258,
    // gives 1.
    return m_rows[index.row()][size_t(role - Index)];
}

QHash<int, QByteArray> KMarkLocationModel::roleNames() const
{
    return {{Index, "Index"}, {Theory, "Theory"}, {Actual, "Actual"}, {formwork, "formwork"}};
}

void KMarkLocationModel::init()
{
    KCallRecorder::ins()->record(QStringLiteral("KMarkLocationModel::init"));
    // The unique connection keeps a repeated init from delivering each cell twice; Qt can check
    // this because the slot is a member function, not a lambda.
    connect(KMarkLocatorAction::ins(), &KMarkLocatorAction::setTableData, this, &KMarkLocationModel::onSetData,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void KMarkLocationModel::onInit()
{
    ++m_initCount;
    // Clearing first leaves exactly kStartRows blank rows, however often the table is refilled.
    clear();
    for (int i = 0; i < kStartRows; ++i)
        append(QString(), QString(), QString());
}

void KMarkLocationModel::append(const QString& strIndex, const QString& strTheory, const QString& strActual,
                                const QString& formwork)
{
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append({strIndex, strTheory, strActual, formwork});
    endInsertRows();
}

void KMarkLocationModel::onAppend(const QString& strIndex, const QString& strTheory, const QString& strActual,
                                  const QString& formwork)
{
    append(strIndex, strTheory, strActual, formwork);
}

void KMarkLocationModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void KMarkLocationModel::onClear() { clear(); }

void KMarkLocationModel::onSetData(int index, const QString& str, int role) { setMarkLocationData(index, str, role); }

void KMarkLocationModel::setMarkLocationData(int idx, const QVariant& value, int role)
{
    if (idx < 0 || idx >= m_rows.size() || role < Index || role > formwork)
        return;
    m_rows[idx][size_t(role - Index)] = value.toString();
    emit dataChanged(this->index(0), this->index(idx), {role});
}
