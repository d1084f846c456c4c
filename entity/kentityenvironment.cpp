/*
 * Keeps one process-wide pointer to the environment that entities read their display settings
 * from, and answers with a built-in default while none is installed. The layer queries fetch a
 * table through the virtual getters and check the index, so they work for any implementation
 * whatever its table length. The default implementation keeps its own tables at full length by
 * passing what it is given through sized().
 */
#include "entity/kentityenvironment.h"

#include <atomic>

namespace {

std::atomic<KEntityEnvironment*>& installed()
{
    static std::atomic<KEntityEnvironment*> current{nullptr};
    return current;
}

// Tables always hold 64 entries, whatever a caller hands in.
template <class T>
QVector<T> sized(QVector<T> v, const T& fill)
{
    // Taken before the resize, which would add default values: 3 entries leave 3 to 63 to be
    // filled here. A longer table is cut and the loop does not run.
    const int had = v.size();
    v.resize(KEntityEnvironment::kLayerCount);
    for (int i = had; i < KEntityEnvironment::kLayerCount; ++i)
        v[i] = fill;
    return v;
}

} // namespace

KEntityEnvironment::~KEntityEnvironment()
{
    // Clears the pointer if this object is the installed one and leaves another's installation
    // alone. A failed exchange writes to its first argument, hence the local copy.
    KEntityEnvironment* self = this;
    installed().compare_exchange_strong(self, nullptr);
}

KDefaultEntityEnvironment* KEntityEnvironment::defaultInstance()
{
    static KDefaultEntityEnvironment instance;
    return &instance;
}

KEntityEnvironment* KEntityEnvironment::ins()
{
    KEntityEnvironment* c = installed().load();
    // Never null, so callers use the result without a test.
    return c ? c : defaultInstance();
}

void KEntityEnvironment::install(KEntityEnvironment* environment) { installed().store(environment); }

QVector<QColor> KEntityEnvironment::defaultLayerColors()
{
    static const char* const named[] = {
        "#FF0000", "#00FF00", "#FFCC80", "#3F51B5", "#03A9F4", "#009688", "#8BC34A", "#FFEB3B", "#FF9800", "#795548",
        "#607D8B", "#EF9A9A", "#CE93D8", "#9FA8DA", "#81D4FA", "#80CBC4", "#C5E1A5", "#FFF59D", "#FFCC80", "#BCAAA4",
        "#7E735F", "#477E4D", "#477D7E", "#58567E", "#7E5162", "#7E0934", "#7A657E", "#317A7E", "#12537E", "#3D7E66",
        "#616A7E", "#5F397E", "#25157E", "#16487E", "#71487E", "#5B597E", "#247E72", "#137E30", "#22087E", "#7E0927",
    };
    QVector<QColor> colors;
    for (const char* n : named)
        colors << QColor(QLatin1String(n));
    // The 40 named colours are followed by 24 copies of this one.
    while (colors.size() < kLayerCount)
        colors << QColor(QStringLiteral("#000001"));
    return colors;
}

KDefaultEntityEnvironment::KDefaultEntityEnvironment() { reset(); }

void KDefaultEntityEnvironment::reset()
{
    m_layerColor = defaultLayerColors();
    m_layerFrozen = QVector<bool>(kLayerCount, false);
    m_layerVisible = QVector<bool>(kLayerCount, true);
    m_factor = 1;
    m_arrowVisible = true;
    m_notClosedRectVisible = false;
    m_notClosedRedVisible = false;
    m_selectEntityDashShow = false;
}

QColor KEntityEnvironment::colorOfLayer(int layer) const
{
    // Fetched once, so the bounds check and the read see the same table.
    const QVector<QColor> t = layerColor();
    return layer >= 0 && layer < t.size() ? t[layer] : QColor(Qt::red);
}

bool KEntityEnvironment::isLayerFrozen(int layer) const
{
    const QVector<bool> t = layerFrozen();
    return layer >= 0 && layer < t.size() && t[layer];
}

bool KEntityEnvironment::isLayerVisible(int layer) const
{
    const QVector<bool> t = layerVisible();
    return layer < 0 || layer >= t.size() || t[layer];
}

void KDefaultEntityEnvironment::setLayerColor(const QVector<QColor>& colors)
{
    m_layerColor = sized(colors, QColor(QStringLiteral("#000001")));
}

void KDefaultEntityEnvironment::setLayerFrozen(const QVector<bool>& frozen) { m_layerFrozen = sized(frozen, false); }

void KDefaultEntityEnvironment::setLayerVisible(const QVector<bool>& visible) { m_layerVisible = sized(visible, true); }
