/*
 * Keeps the calibration's messages as rows of text, colour and status for a view. KAutoGalvoCali's
 * signals come in through queued connections to the private slots, and these call the public
 * methods that the interface can also invoke. Rows are addressed by position, so a removal shifts
 * the ones after it. The connections deliver in the order of emission, which keeps the positions
 * sent by the calibration thread in step with the list.
 */
#include "calibration/kgalvocalilistdatamodel.h"

#include "base/kcallrecorder.h"
#include "calibration/kautogalvocali.h"

KGalvoCaliListDataModel* KGalvoCaliListDataModel::ins()
{
    static KGalvoCaliListDataModel instance;
    return &instance;
}

KGalvoCaliListDataModel::KGalvoCaliListDataModel() = default;

int KGalvoCaliListDataModel::rowCount(const QModelIndex&) const { return m_rows.size(); }

QVariant KGalvoCaliListDataModel::data(const QModelIndex& index, int role) const
{
    const int r = index.row();
    // The first role is StrInfo, 257, so StrStart at 259 reads fields[2]. Other roles, Qt's own
    // included, yield an empty QVariant.
    if (r < 0 || r >= m_rows.size() || role < StrInfo || role > StrStart)
        return QVariant();
    return m_rows[r].fields[role - StrInfo];
}

QHash<int, QByteArray> KGalvoCaliListDataModel::roleNames() const
{
    return {{StrInfo, "strInfo"}, {StrColor, "strColor"}, {StrStart, "strStart"}};
}

void KGalvoCaliListDataModel::connectAutoGalvoCali()
{
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCaliListDataModel::connectAutoGalvoCali"));
    KAutoGalvoCali* a = KAutoGalvoCali::ins();
    // One type for all four connections, since appends, removals and changes must stay in one
    // queue. Unique keeps a second call from doubling the messages.
    const auto type = Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection);
    connect(a, &KAutoGalvoCali::showStrInfo, this, &KGalvoCaliListDataModel::onAppend, type);
    connect(a, &KAutoGalvoCali::clearStrInfo, this, &KGalvoCaliListDataModel::onClear, type);
    connect(a, &KAutoGalvoCali::setListData, this, &KGalvoCaliListDataModel::onSetData, type);
    connect(a, &KAutoGalvoCali::removeStrInfo, this, &KGalvoCaliListDataModel::onRemoveAt, type);
}

void KGalvoCaliListDataModel::onAppend(QString strInfo, QString color, QString start) { append(strInfo, color, start); }

void KGalvoCaliListDataModel::onRemoveAt(int index) { removeAt(index); }

void KGalvoCaliListDataModel::onClear() { clear(); }

void KGalvoCaliListDataModel::onSetData(int index, QString str, int role) { setGalvoListData(index, str, role); }

void KGalvoCaliListDataModel::append(QString strInfo, QString color, QString start)
{
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(Row{{strInfo, color, start}});
    endInsertRows();
}

void KGalvoCaliListDataModel::removeAt(int index)
{
    // Checked before beginRemoveRows: once a removal is announced, the row must really go.
    if (index < 0 || index >= m_rows.size())
        return;
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    endRemoveRows();
}

void KGalvoCaliListDataModel::clear()
{
    // Without rows there is no valid range to announce, as the last index would be -1.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    endRemoveRows();
}

void KGalvoCaliListDataModel::setGalvoListData(int idx, QVariant value, int role)
{
    if (idx < 0 || idx >= m_rows.size() || role < StrInfo || role > StrStart)
        return;
    // The value is stored as text whatever type the caller passes, because data() hands out the
    // fields as strings.
    m_rows[idx].fields[role - StrInfo] = value.toString();
    emit dataChanged(index(0), index(idx), {role});
}
