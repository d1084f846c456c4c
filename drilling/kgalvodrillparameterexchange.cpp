/*
 * Keeps a working copy of the drilling table apart from the stored one, so edits stay provisional
 * until they are saved. Edits go in through the indexed setters; saveParam hands the whole copy to
 * KGalvoDrillParameterSettings and has it written, while loadParams overwrites the copy and
 * discards unsaved edits. Both tables share the settings object's mutex, which is why snapshot can
 * take the two as one consistent pair. The index is checked before the lock is taken.
 */
#include "drilling/kgalvodrillparameterexchange.h"

#include "drilling/kgalvodrillparametersettings.h"

#include <QDebug>

#include <mutex>

namespace {
// One mutex, owned by the settings, covers both tables. A separate mutex here would let a stored
// table change halfway through snapshot.
std::recursive_mutex& tableLock() { return KGalvoDrillParameterSettings::ins()->tableLock(); }
} // namespace

KGalvoDrillParameterExchange* KGalvoDrillParameterExchange::ins()
{
    static KGalvoDrillParameterExchange instance;
    return &instance;
}

// Calling the settings' ins() here completes that singleton first; static objects are destroyed in
// reverse order, so the settings and their mutex outlive this object.
KGalvoDrillParameterExchange::KGalvoDrillParameterExchange()
{
    m_table = KGalvoDrillParameterSettings::ins()->table();
    emit galvoDrillParamsChanged();
    qDebug() << "KGalvoDrillParameterExchange....loadParams speed:" << m_table[1].heads[0].LargeFaceSpeed;
}

// what is the accessor's name for the log line. Callers must return on false, since the following
// size_t cast would turn -1 into a huge array index.
bool KGalvoDrillParameterExchange::check(const char* what, int layer, int head)
{
    if (ov::validDrillIndex(layer, head))
        return true;
    qWarning().noquote() << QStringLiteral("钻孔参数索引无效: %1 %2 %3")
                                .arg(QString::fromUtf8(what), QString::number(layer), QString::number(head));
    return false;
}

// Returns a copy, so the caller can read it after the lock is gone without seeing later edits.
GalvoDrillTable KGalvoDrillParameterExchange::table() const
{
    std::lock_guard<std::recursive_mutex> g(tableLock());
    return m_table;
}

// Order of the pair: stored table first, editing copy second.
GalvoDrillTables KGalvoDrillParameterExchange::snapshot()
{
    // Fetched before locking, so a first call finishes building the singleton before the mutex is
    // held here.
    KGalvoDrillParameterExchange* x = ins();
    std::lock_guard<std::recursive_mutex> g(tableLock());
    // The settings' table() locks the same mutex again; this works only because the mutex is
    // recursive.
    return GalvoDrillTables{KGalvoDrillParameterSettings::ins()->table(), x->m_table};
}

// The inner block ends the lock before the signal, so directly connected slots do not run while
// other threads wait for the table.
void KGalvoDrillParameterExchange::loadParams()
{
    {
        std::lock_guard<std::recursive_mutex> g(tableLock());
        m_table = KGalvoDrillParameterSettings::ins()->table();
    }
    emit galvoDrillParamsChanged();
}

// The lock covers the copy only. The disk write follows without it, so threads reading parameters
// are not held up by file access.
void KGalvoDrillParameterExchange::saveParam()
{
    {
        std::lock_guard<std::recursive_mutex> g(tableLock());
        KGalvoDrillParameterSettings::ins()->setTable(m_table);
    }
    KGalvoDrillParameterSettings::ins()->saveSetup(QString());
}

// The pen switch belongs to the layer, not to a head: the second argument is ignored and head 0 is
// checked in its place, so penOn(5, 9) reads layer 5.
bool KGalvoDrillParameterExchange::penOn(int layerIdx, int) const
{
    if (!check("penOn", layerIdx, 0))
        return GalvoDrillLayer().penOn;
    std::lock_guard<std::recursive_mutex> g(tableLock());
    return m_table[size_t(layerIdx)].penOn;
}

void KGalvoDrillParameterExchange::setPenOn(int layerIdx, int, bool value)
{
    if (!check("setPenOn", layerIdx, 0))
        return;
    std::lock_guard<std::recursive_mutex> g(tableLock());
    m_table[size_t(layerIdx)].penOn = value;
}

QString KGalvoDrillParameterExchange::name(int layerIdx, int galvoIdx) const
{
    if (!check("name", layerIdx, galvoIdx))
        return QString();
    std::lock_guard<std::recursive_mutex> g(tableLock());
    return m_table[size_t(layerIdx)].heads[size_t(galvoIdx)].name;
}

// Written out by hand because the macro below passes T by value, while the name goes by const
// reference.
void KGalvoDrillParameterExchange::setName(int layerIdx, int galvoIdx, const QString& value)
{
    if (!check("setName", layerIdx, galvoIdx))
        return;
    std::lock_guard<std::recursive_mutex> g(tableLock());
    m_table[size_t(layerIdx)].heads[size_t(galvoIdx)].name = value;
}

// Generates one getter and one setter per row of the accessor list. #get and #set put the slot's
// own name into the refusal log; the default for a bad index comes from a fresh GalvoDrillParam,
// so it follows the record's initialisers.
#define OV_GALVO_DRILL_SLOT_DEF(T, get, set, member)                                                                   \
    T KGalvoDrillParameterExchange::get(int layerIdx, int galvoIdx) const                                              \
    {                                                                                                                  \
        if (!check(#get, layerIdx, galvoIdx))                                                                          \
            return GalvoDrillParam().member;                                                                           \
        std::lock_guard<std::recursive_mutex> g(tableLock());                                                          \
        return m_table[size_t(layerIdx)].heads[size_t(galvoIdx)].member;                                               \
    }                                                                                                                  \
    void KGalvoDrillParameterExchange::set(int layerIdx, int galvoIdx, T value)                                        \
    {                                                                                                                  \
        if (!check(#set, layerIdx, galvoIdx))                                                                          \
            return;                                                                                                    \
        std::lock_guard<std::recursive_mutex> g(tableLock());                                                          \
        m_table[size_t(layerIdx)].heads[size_t(galvoIdx)].member = value;                                              \
    }
OV_GALVO_DRILL_ACCESSORS(OV_GALVO_DRILL_SLOT_DEF)
#undef OV_GALVO_DRILL_SLOT_DEF

double KGalvoDrillParameterExchange::followTime() const { return m_followTime; }
// This and the two PSO values below are single numbers outside the table: they take no index and
// no lock, and loadParams and saveParam leave them alone.
void KGalvoDrillParameterExchange::setFollowTime(double value) { m_followTime = value; }
double KGalvoDrillParameterExchange::psoKa() const { return m_psoKa; }
void KGalvoDrillParameterExchange::setPSOKa(double value) { m_psoKa = value; }
double KGalvoDrillParameterExchange::psoKb() const { return m_psoKb; }
void KGalvoDrillParameterExchange::setPSOKb(double value) { m_psoKb = value; }
