/*
 * Keeps the calibration points as text rows and shows them to a view through Qt's list model
 * interface. Signals of KAutoGalvoCali arrive at the private slots, which hand on to the same
 * public methods the interface can invoke. These methods change m_rows and announce the change to
 * the view. Roles become field positions by subtracting No, so the enum and the fields of Row must
 * keep the same order. Nothing arrives from the calibration until connectAutoGalvoCali has been
 * called.
 */
#include "calibration/kgalvocalidatamodel.h"

#include "base/kcallrecorder.h"
#include "calibration/kautogalvocali.h"

namespace {
constexpr int kEmptyRows = 6;
}

KGalvoCaliDataModel* KGalvoCaliDataModel::ins()
{
    static KGalvoCaliDataModel instance;
    return &instance;
}

KGalvoCaliDataModel::KGalvoCaliDataModel() = default;

int KGalvoCaliDataModel::rowCount(const QModelIndex&) const { return m_rows.size(); }

QVariant KGalvoCaliDataModel::data(const QModelIndex& index, int role) const
{
    const int r = index.row();
    // Theory is 258 and reads fields[1]. Qt's built-in roles lie below No and get an empty
    // QVariant.
    if (r < 0 || r >= m_rows.size() || role < No || role > StrColor)
        return QVariant();
    return m_rows[r].fields[role - No];
}

QHash<int, QByteArray> KGalvoCaliDataModel::roleNames() const
{
    return {{No, "No"}, {Theory, "theory"}, {Actual, "actual"}, {Offset, "offset"}, {StrColor, "strColor"}};
}

void KGalvoCaliDataModel::connectAutoGalvoCali()
{
    KCallRecorder::ins()->record(QStringLiteral("KGalvoCaliDataModel::connectAutoGalvoCali"));
    KAutoGalvoCali* a = KAutoGalvoCali::ins();
    // Unique makes a repeated call harmless: with a second connection every point would appear
    // twice. Queued runs the slot in the model's own thread, the only one that may touch m_rows.
    connect(a, &KAutoGalvoCali::initTableData, this, &KGalvoCaliDataModel::onInit,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(a, &KAutoGalvoCali::showTableData, this, &KGalvoCaliDataModel::onAppend,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(a, &KAutoGalvoCali::clearTableData, this, &KGalvoCaliDataModel::onClear,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(a, &KAutoGalvoCali::setTableData, this, &KGalvoCaliDataModel::onSetData,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
}

void KGalvoCaliDataModel::onInit()
{
    // The rows below are announced as 0 to 5, which holds only for an empty list.
    clear();
    beginInsertRows(QModelIndex(), 0, kEmptyRows - 1);
    for (int i = 0; i < kEmptyRows; ++i) {
        Row r;
        r.fields[StrColor - No] = QStringLiteral("black");
        m_rows.append(r);
    }
    endInsertRows();
}

void KGalvoCaliDataModel::onAppend(QString No, QString theory, QString actual, QString offset)
{
    append(No, theory, actual, offset);
}

void KGalvoCaliDataModel::onClear() { clear(); }

void KGalvoCaliDataModel::onSetData(int index, QString str, int role) { setGalvoTableData(index, str, role); }

void KGalvoCaliDataModel::append(QString No, QString theory, QString actual, QString offset)
{
    // The new row's position is the size before the append, so the announcement has to come first.
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size());
    m_rows.append(Row{{No, theory, actual, offset, QStringLiteral("black")}});
    endInsertRows();
}

void KGalvoCaliDataModel::clear()
{
    // An empty list would announce the removal of rows 0 to -1, a range Qt does not accept.
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    endRemoveRows();
}

void KGalvoCaliDataModel::setGalvoTableData(int idx, QVariant value, int role)
{
    // Refuses a row that is gone by the time a queued change arrives, as well as a foreign role.
    if (idx < 0 || idx >= m_rows.size() || role < No || role > StrColor)
        return;
    m_rows[idx].fields[role - No] = value.toString();
    emit dataChanged(index(0), index(idx), {role});
}
