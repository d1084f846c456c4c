#pragma once
// The per-layer speed curves as the document file carries them. The curve manager lives
// above this folder and registers itself here.

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class KCurveStore {
public:
    virtual ~KCurveStore() = default;
    // Appends one object per curve layer, in layer order.
    virtual void encode(QJsonArray& root) const = 0;
    // Element i goes to layer i.
    virtual void decode(const QJsonArray& root) = 0;
    // One layer's object, as a one-layer curve file holds it.
    virtual void encodeOne(int layerIndex, QJsonObject& root) const;
    virtual void decodeOne(int layerIndex, const QJsonObject& root);
    // The curve editor: its points back into the curves, and the curve on show reloaded and
    // repainted.
    virtual void uploadEditor() {}
    virtual void reloadEditor() {}

    // The registered store, or nullptr when none is.
    static KCurveStore* current();
    // The provider is called on each use, so the store can be created lazily.
    static void setProvider(std::function<KCurveStore*()> provider);
};
