#pragma once
// Overlay laid over the drawing view: the live preview of a handle drag, the hit test of the
// selection's handles, the clipboard, the numbers of the mark points and dashed outlines of
// a list of polylines. It never writes the store: edits go through the edit hub.

#include "base/ovproperty.h"
#include "entity/kentity.h"

#include <QList>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QStringList>

#include <functional>

class KEditingView : public QQuickPaintedItem {
    Q_OBJECT
    OV_PROPERTY(QString, curSelectContains, setCurSelectContains)
    OV_PROPERTY(QStringList, repeatCommand, storeRepeatCommand, QStringList{QString(), QString()})
    OV_PROPERTY(QStringList, repeatCommandType, setRepeatCommandType, QStringList{QString(), QString()})
public:
    static KEditingView* ins();

    void paint(QPainter* painter) override;

    // The mark points in world units, numbered 1..n in list order when painted; the vision
    // side installs its locator's list.
    void setMarkPointSource(std::function<QList<QPointF>()> source) { m_markPoints = std::move(source); }
    bool hasMarkPointSource() const { return bool(m_markPoints); }

    const QList<KEntityHandle>& previewEntities() const { return m_preview; }
    const QList<KEntityHandle>& clipboard() const { return m_clipboard; }
    const QList<KEntityHandle>& splitEntities() const { return m_split; }

public slots:
    bool drawContains(QPointF p1);
    void translatePaint(QPointF pt);
    void scaledPaint(QPointF ref, double sx, double sy);
    void rotatedPaint(QPointF ref, double angle);
    void shearedPaint(QPointF ref, double ax, double ay);
    void clearView();
    void copyEntity();
    void cutEntity();
    void pasteEntity(double pasteOffsetX, double pasteOffsetY);
    // Polylines only; entries of other kinds are skipped.
    void setSplitEnts(QList<KEntityHandle> ents);
    void clearSplitEnts();
    void viewUpdate();
    void setRepeatCommand(QString type);

private:
    explicit KEditingView(QQuickItem* parent = nullptr);
    template <class Make>
    void buildPreview(Make make);

    QList<KEntityHandle> m_preview;
    QList<KEntityHandle> m_clipboard;
    QList<KEntityHandle> m_split;
    std::function<QList<QPointF>()> m_markPoints;
};
