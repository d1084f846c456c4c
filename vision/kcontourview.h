#pragma once
// The named contour models: their points in the SQLite file "OVVision.db", their names and the
// selected one for the interface and the recognition, and a preview of the selected model.
// Locks: the database lock is taken before the names lock, never the other way; signals are
// emitted once both are released. The connection belongs to the thread that opened it, so the
// points are read once when it opens and kept under the database lock: recognitions on worker
// threads and paint on the render thread read them there.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPoint>
#include <QPolygon>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>

#include <atomic>

class KContourView : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QStringList contourNames READ contourNames WRITE setContourNames NOTIFY contourNamesChanged)
    Q_PROPERTY(QString currentName READ currentName WRITE setCurrentName NOTIFY currentNameChanged)
    Q_PROPERTY(bool modelUpdated READ modelUpdated WRITE setModelUpdated NOTIFY modelUpdatedChanged)
public:
    // Which model the recognition should use and whether it changed: the current name and a
    // counter that every store, removal and change of the current name advances.
    struct Revision {
        QString name;
        quint64 counter = 0;
        bool operator==(const Revision& o) const { return counter == o.counter && name == o.name; }
        bool operator!=(const Revision& o) const { return !(*this == o); }
    };

    static KContourView* ins();

    // Copies taken under the names lock: worker threads read them during a job.
    QStringList contourNames() const;
    void setContourNames(const QStringList& value);
    QString currentName() const;
    void setCurrentName(const QString& value);
    bool modelUpdated() const { return m_modelUpdated.load(); }
    void setModelUpdated(bool value);
    Revision modelRevision() const;

    // Opens (and on a first run creates) the database; only the first call after start-up
    // (or after closeDatabase) does anything.
    void initDatabase();
    // Lets the connection go; shutdown calls it before the application object goes.
    void closeDatabase();

    // The points of the named model in stored order; empty when there is no such model. Any thread.
    QPolygon contour(const QString& name) const;
    // Asks for the name (pre-filled with `suggestedName`) and stores the model under it; false
    // when the operator cancelled, refused to overwrite, or the database did not take it.
    bool storeModel(const QPolygon& points, const QString& suggestedName);
    Q_INVOKABLE void removeModel(const QString& name);
    // Draws the polylines and the reference point into a model and stores it as "custom%d".
    bool modelFromPolylines(const QList<QPolygon>& polylines, const QPoint& reference);

    void paint(QPainter* painter) override;

signals:
    void contourNamesChanged();
    void currentNameChanged();
    void modelUpdatedChanged();

private:
    explicit KContourView(QQuickItem* parent = nullptr);
    // Under the names lock: the new list and current name; reports what changed.
    void assignNames(const QStringList& names, const QString& current, bool* namesChanged, bool* currentChanged);
    void emitChanges(bool namesChanged, bool currentChanged);

    mutable QMutex m_databaseMutex;
    bool m_opened = false;
    int m_customCounter = 0;
    QHash<QString, QPolygon> m_contours; // what the table contour holds, by name

    mutable QMutex m_namesMutex;
    QStringList m_contourNames{};
    QString m_currentName;
    quint64 m_revision = 0;

    std::atomic<bool> m_modelUpdated{false};
};
