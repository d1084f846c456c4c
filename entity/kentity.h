#pragma once
// Base of every drawing entity: box, flags word, order index, process map and the
// cached cutting path. Entities are shared through KEntityHandle; transforms return
// new entities and leave the source as it was.

#include "geometry/kcutpath.h"
#include "geometry/manualmicrojoint.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSharedPointer>
#include <QStringList>
#include <QVariantMap>

#include <vector>

class QPainter;
class KEntity;
class KLeadNeighbourIndex;
struct KCuttingSettings;

// Always created for the concrete class, so the concrete destructor runs.
using KEntityHandle = QSharedPointer<KEntity>;

// What may change in an entity while its geometry stays: the flags word, the order index and
// the process map. An edit that keeps an entity in the drawing hands it another state and
// keeps the one it held for its undo, in place of a copy of the whole entity.
struct KEntityState {
    quint16 flags = 0;
    int orderIndex = 0;
    QVariantMap process;
};

class KEntity {
public:
    enum Type {
        POINT = 0,
        LINE = 1,
        POLYLINE = 2,
        SPLINE = 3,
        ARC = 4,
        CIRCLE = 5,
        ELLIPSE = 6,
        GROUP = 7,
        IMAGE = 8,
        TEXT = 9,
        BARCODE = 10,
        HATCH = 11,
        RECTANGLE = 12,
    };

    // The flags word.
    enum Flag : quint16 {
        LayerMask = 0x003F,
        Negative = 0x0040,
        Marker = 0x0080,
        Selected = 0x0100,
        Cut = 0x0200,
        Closed = 0x0400,
        Clockwise = 0x0800,
        PathDirty = 0x1000,
        OrderingMark = 0x4000,
        Reserved15 = 0x8000,
    };
    // The bits that survive a transform.
    static constexpr quint16 kCarriedFlags = Selected | Negative | LayerMask | Marker | Reserved15;

    KEntity();
    virtual ~KEntity();

    virtual int type() const = 0;
    virtual KEntityHandle translated(double dx, double dy) const = 0;
    virtual KEntityHandle clone() const = 0;
    virtual KEntityHandle reversed() const = 0;
    virtual KEntityHandle scaled(const QPointF& pivot, double sx, double sy) const = 0;
    virtual KEntityHandle rotated(const QPointF& pivot, double angle) const = 0; // degrees
    virtual KEntityHandle sheared(const QPointF& pivot, double sh, double sv) const = 0;
    virtual std::vector<QPointF> toPoints(double tolerance) const = 0;
    virtual QPointF nearestPoint(const QPointF& q) const = 0;
    virtual QList<double> params() const = 0;
    virtual QList<QPointF> innerPoints() const;
    virtual void draw(QPainter* painter);
    virtual QJsonObject properties() const;
    virtual void setLayer(int layer);
    virtual QPointF startPoint();
    virtual QPointF endPoint();
    virtual void fromJson(const QJsonObject& object);

    // Flags.
    quint16 flags() const { return m_flags; }
    void setFlag(quint16 mask, bool on) { m_flags = on ? (m_flags | mask) : (m_flags & ~mask); }
    int layer() const { return m_flags & LayerMask; }
    bool isClosed() const { return m_flags & Closed; }
    bool isClockwise() const { return m_flags & Clockwise; }
    bool isNegative() const { return m_flags & Negative; }
    bool isMarker() const { return m_flags & Marker; }
    bool isCut() const { return m_flags & Cut; }
    bool isPathDirty() const { return m_flags & PathDirty; }
    bool isSelected() const;
    bool isLayerVisible() const;
    QColor color() const;

    // Box.
    double minX() const { return m_minX; }
    double minY() const { return m_minY; }
    double maxX() const { return m_maxX; }
    double maxY() const { return m_maxY; }
    QRectF boundingRect() const { return QRectF(m_minX, m_minY, m_maxX - m_minX, m_maxY - m_minY); }

    // 0 until the document numbers the entity (it numbers from 1).
    int orderIndex() const { return m_orderIndex; }
    void setOrderIndex(int index) { m_orderIndex = index; }

    void copyAttributesTo(const KEntityHandle& target) const;

    KEntityState state() const { return KEntityState{m_flags, m_orderIndex, m_process}; }
    // The state a clone made now would hold: the carried flags, the shape flags and whether
    // the path is built, the order index and the process keys only.
    KEntityState cloneState() const;
    // Gives the entity s and s what the entity held. The kept cutting path is rebuilt for a
    // clean incoming state unless it is that state's already: the outgoing one was clean with
    // an equal map, or pathFits (the caller built the path for the incoming state).
    void exchangeState(KEntityState& s, bool pathFits = false);

    // Process map.
    static const QStringList& processKeys();
    QVariantMap processMap() const;
    const QVariantMap& processData() const { return m_process; }
    QVariant processValue(const QString& key) const { return m_process.value(key); }
    bool hasProcessValue(const QString& key) const { return m_process.contains(key); }
    void setProcessValue(const QString& key, const QVariant& value) { m_process.insert(key, value); }
    void removeProcessValue(const QString& key) { m_process.remove(key); }
    void setUserExtension(const QVariantMap& data);
    QVariantMap userExtension() const;

    // JSON: "s" then the process keys.
    void writeJson(QJsonObject& object) const;
    void readProcessJson(const QJsonObject& object);

    // Cutting paths. The tolerance of every path the entity builds for itself.
    static constexpr double kPathTolerance = 0.05;
    // The raw path from the geometry.
    KCutPath cutPath(double tolerance) const;
    // Raw path with every decoration, built on a copy of the map; the entity is unchanged.
    KCutPath processedCutPath() const;
    // Raw path with only the compensation (closed entities with "cs").
    KCutPath compensatedCutPath() const;
    // Rebuilds first when dirty, with the entity's own map (a failed compensation removes
    // "cs", the merged joints are written back). It writes the entity: one thread at a
    // time, and runs build the caches before they start or work on clones.
    KCutPath& cachedCutPath();

    // Process setters, from the user's cutting settings as the caller took them. Only
    // setLeads, addManualMicroJoint and setStartPoint mark the path dirty.
    void setLeads(bool on, const KCuttingSettings& settings);
    void setRingCut(bool on, const KCuttingSettings& settings);
    void setMicroJoints(bool on, const KCuttingSettings& settings);
    void addManualMicroJoint(double position, double jointLength, const KCuttingSettings& settings);
    void setCompensation(bool on, const KCuttingSettings& settings);
    void setOverCut(bool isGap, bool isAdd, const KCuttingSettings& settings);
    void setStartPoint(double position);

    // Lead check: the leads of the cached path that cross a neighbour's compensated
    // path (or the own contour away from the joining point), in path order.
    QList<KLeadSegment> findInvalidLeadIns(const KLeadNeighbourIndex& tree);
    QList<KLeadSegment> findInvalidLeadInsByOutline(const KLeadNeighbourIndex& tree);
    // Moves the start point or shortens leads; returns the leads still colliding.
    QList<KLeadSegment> repairLeadIns(bool changePosition, bool changeSize, const QList<KLeadSegment>& invalid,
                                      const KLeadNeighbourIndex& tree);
    QList<KLeadSegment> repairLeadInsByOutline(bool changePosition, bool changeSize, const QList<KLeadSegment>& invalid,
                                               const KLeadNeighbourIndex& tree);
    // Stores the indexes as "invLead" (or removes it) and marks the path dirty.
    void setInvalidLeads(const QList<KLeadSegment>& leads);

    // The kept cutting path, as it is (no rebuild).
    const KCutPath& storedCutPath() const { return m_cachedCutPath; }

protected:
    struct DrawPass;
    void drawSegment(DrawPass& pass, const KCutSegment& segment) const;
    void setBox(double minX, double minY, double maxX, double maxY);
    // Closed and orientation belong to the concrete constructors.
    void setShapeFlags(bool closed, bool clockwise);
    // Gives a transformed or cloned result this entity's attributes.
    KEntityHandle carryAttributes(const KEntityHandle& target) const;

    KCutPath m_cachedCutPath;

private:
    double m_minX = 0;
    double m_minY = 0;
    double m_maxX = 0;
    double m_maxY = 0;
    quint16 m_flags;
    int m_orderIndex = 0;
    QVariantMap m_process;
};

// Union of the boxes; (0, 0, 400, 400) for no entities.
QRectF entitiesBoundingRect(const QList<KEntityHandle>& entities);

// Registers KEntityHandle, QList<KEntityHandle> and ManualMicroJointMap; repeatable.
void registerEntityMetaTypes();

Q_DECLARE_METATYPE(KEntityHandle)
Q_DECLARE_METATYPE(QList<KEntityHandle>)
