/*
 * Holds the layer tables, the view transform and the display switches behind one read-write lock:
 * getters return copies taken under the read lock, setters change the fields in place under the
 * write lock. The frozen and visible tables get kLayerCount entries in the constructor and keep
 * that size, which lets the setters index them by layer number. The dashed-selection switch is
 * passed through from the user settings without this lock.
 */
#include "document/kdocumentenvironment.h"

#include "settings/kusersetting.h"

KDocumentEnvironment* KDocumentEnvironment::ins()
{
    static KDocumentEnvironment instance;
    return &instance;
}

void KDocumentEnvironment::install() { KEntityEnvironment::install(ins()); }

KDocumentEnvironment::KDocumentEnvironment()
    : m_colors(defaultLayerColors()), m_frozen(kLayerCount, false), m_visible(kLayerCount, true)
{}

QVector<QColor> KDocumentEnvironment::layerColor() const
{
    QReadLocker l(&m_lock);
    return m_colors;
}

// The caller gets a snapshot: QVector is implicitly shared, so a later setFrozen detaches the
// member and leaves the returned table as it was.
QVector<bool> KDocumentEnvironment::layerFrozen() const
{
    QReadLocker l(&m_lock);
    return m_frozen;
}

QVector<bool> KDocumentEnvironment::layerVisible() const
{
    QReadLocker l(&m_lock);
    return m_visible;
}

double KDocumentEnvironment::factor() const
{
    QReadLocker l(&m_lock);
    return m_viewFactor;
}

QPointF KDocumentEnvironment::offset() const
{
    QReadLocker l(&m_lock);
    return m_viewOffset;
}

bool KDocumentEnvironment::arrowVisible() const
{
    QReadLocker l(&m_lock);
    return m_arrow;
}

bool KDocumentEnvironment::notClosedRectVisible() const
{
    QReadLocker l(&m_lock);
    return m_notClosedRect;
}

bool KDocumentEnvironment::notClosedRedVisible() const
{
    QReadLocker l(&m_lock);
    return m_notClosedRed;
}

bool KDocumentEnvironment::selectEntityDashShow() const { return KUserSetting::ins()->selectEntityDashShow(); }

void KDocumentEnvironment::setFrozen(int layer, bool frozen)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    QWriteLocker l(&m_lock);
    m_frozen[layer] = frozen;
}

void KDocumentEnvironment::setVisible(int layer, bool visible)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    QWriteLocker l(&m_lock);
    m_visible[layer] = visible;
}

void KDocumentEnvironment::setFrozenTable(const QVector<bool>& frozen)
{
    QWriteLocker l(&m_lock);
    // Layers past the end of a short table become unfrozen; surplus entries are ignored.
    for (int i = 0; i < kLayerCount; ++i)
        m_frozen[i] = i < frozen.size() && frozen[i];
}

void KDocumentEnvironment::setVisibleTable(const QVector<bool>& visible)
{
    QWriteLocker l(&m_lock);
    // Missing entries count as visible, the opposite default to setFrozenTable's, so an empty
    // table shows every layer.
    for (int i = 0; i < kLayerCount; ++i)
        m_visible[i] = i >= visible.size() || visible[i];
}

void KDocumentEnvironment::setView(double factor, const QPointF& offset)
{
    QWriteLocker l(&m_lock);
    m_viewFactor = factor;
    m_viewOffset = offset;
}

void KDocumentEnvironment::setSwitches(bool arrow, bool notClosedRect, bool notClosedRed)
{
    QWriteLocker l(&m_lock);
    m_arrow = arrow;
    m_notClosedRect = notClosedRect;
    m_notClosedRed = notClosedRed;
}
