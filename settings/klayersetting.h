#pragma once
// A per-layer list: always exactly ov::kLayerCount entries. Whatever is assigned (a short or
// long copy from QML, say) is cut to the layer count or filled up with `fill`, so code that
// indexes by layer never reads past the end.
//
//   K_LAYER_SETTING(QList<double>, markSpeed, setMarkSpeed, 1000.0, 1000.0)
//                   type           name       setter        initial fill

#include "settings/ksettingsobject.h"
#include "settings/layers.h"

namespace ov {

// `in` cut to `n` entries or filled up with `fill`.
template <class L, class E>
L layerShaped(const L& in, const E& fill, int n = kLayerCount)
{
    L out = in.mid(0, n);
    while (out.size() < n)
        out.append(fill);
    return out;
}

} // namespace ov

#define K_LAYER_SETTING_EX(flags, Type, name, setter, init, fill)                                                      \
    Q_PROPERTY(Type name READ name WRITE setter NOTIFY name##Changed)                                                  \
    K_SETTING_MEMBER(flags, Type, name, setter, m_##name.set(::ov::layerShaped(value, fill)),                          \
                     ::ov::filledList(::ov::kLayerCount, init))

#define K_LAYER_SETTING(Type, name, setter, init, fill) K_LAYER_SETTING_EX(0u, Type, name, setter, init, fill)
