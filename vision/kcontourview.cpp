/*
 * Keeps named contour models in an SQLite file with a copy in memory, and paints the current one.
 * initDatabase fills the copy and must run before models can be stored; painting and lookups then
 * use memory alone. One mutex guards the connection and the points, a second the names and the
 * revision, and where both are needed the database mutex is taken first. Change signals go out
 * after both are released. The last point of a polygon is its reference point, so point order
 * matters from storing to painting.
 */
#include "vision/kcontourview.h"

#include "base/kpromptservice.h"
#include "base/ovpaths.h"
#include "vision/visionfolder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace {

const QString kConnection = QStringLiteral("OVVision");

// The false keeps Qt from opening the connection by itself, so callers can test isOpen and report
// a closed database.
QSqlDatabase database() { return QSqlDatabase::database(kConnection, false); }

// For statements that are expected to succeed. The create statements bypass it, as their failure
// is normal and would only fill the log.
bool run(QSqlQuery& q, const QString& sql)
{
    if (q.exec(sql))
        return true;
    qWarning().noquote() << KContourView::tr("轮廓模型数据库语句失败: ") + sql + QStringLiteral(" ")
            + q.lastError().text();
    return false;
}

} // namespace

KContourView* KContourView::ins()
{
    static KContourView instance;
    return &instance;
}

KContourView::KContourView(QQuickItem* parent) : QQuickPaintedItem(parent) {}

QStringList KContourView::contourNames() const
{
    QMutexLocker l(&m_namesMutex);
    return m_contourNames;
}

void KContourView::setContourNames(const QStringList& value)
{
    {
        QMutexLocker l(&m_namesMutex);
        if (m_contourNames == value)
            return;
        m_contourNames = value;
    }
    // Emitted after the lock's scope ends, so a slot can call contourNames() without meeting a
    // lock still held here.
    emit contourNamesChanged();
}

QString KContourView::currentName() const
{
    QMutexLocker l(&m_namesMutex);
    return m_currentName;
}

void KContourView::setCurrentName(const QString& value)
{
    {
        QMutexLocker l(&m_namesMutex);
        if (m_currentName == value)
            return;
        m_currentName = value;
        // The revision rises only when the name really changes here; assignNames raises it on each
        // call.
        ++m_revision;
    }
    emit currentNameChanged();
}

void KContourView::setModelUpdated(bool value)
{
    // The exchange tests and sets in one step, so when two threads set the same new value only one
    // of them announces it.
    if (m_modelUpdated.exchange(value) == value)
        return;
    // Painting runs on the render thread; the property lives on the GUI thread.
    QMetaObject::invokeMethod(
        this, [this] { emit modelUpdatedChanged(); }, Qt::AutoConnection);
}

KContourView::Revision KContourView::modelRevision() const
{
    QMutexLocker l(&m_namesMutex);
    // Both are read under one lock, so they belong together. The revision shows a model stored
    // again under the same name, which the name alone would not.
    return Revision{m_currentName, m_revision};
}

// Compares before it overwrites and hands the result back through the flags, because its callers
// still hold the database mutex and must not emit yet. The revision rises even for equal names,
// since the points behind a name may be new.
void KContourView::assignNames(const QStringList& names, const QString& current, bool* namesChanged,
                               bool* currentChanged)
{
    QMutexLocker l(&m_namesMutex);
    *namesChanged = m_contourNames != names;
    *currentChanged = m_currentName != current;
    m_contourNames = names;
    m_currentName = current;
    ++m_revision;
}

void KContourView::emitChanges(bool namesChanged, bool currentChanged)
{
    if (namesChanged)
        emit contourNamesChanged();
    if (currentChanged)
        emit currentNameChanged();
}

void KContourView::initDatabase()
{
    bool namesChanged = false;
    bool currentChanged = false;
    {
        QMutexLocker db(&m_databaseMutex);
        if (m_opened)
            return;
        // Set before the open is tried, so a failed open is not repeated by further calls until
        // closeDatabase clears the flag.
        m_opened = true;
        m_contours.clear();
        QDir().mkpath(ov::visionFolder());
        // Reuses a registered connection, as adding the same name again would replace it and make
        // Qt warn.
        QSqlDatabase d = QSqlDatabase::contains(kConnection)
            ? database()
            : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        d.setDatabaseName(ov::dataFile(QStringLiteral("OVVision.db")));
        if (!d.open())
            qWarning().noquote() << tr("轮廓模型数据库打开失败 ");
        QStringList names;
        if (d.isOpen()) {
            QSqlQuery q(d);
            // They fail when the tables exist.
            q.exec(QStringLiteral("create table model ( name varchar(50) )"));
            q.exec(QStringLiteral("create table contour ( name varchar(50), x int, y int )"));
            if (run(q, QStringLiteral("select * from model"))) {
                while (q.next())
                    names << q.value(QStringLiteral("name")).toString();
            }
            // Has to be set before the query runs. The points are read once from front to back, so
            // Qt need not cache the rows.
            q.setForwardOnly(true);
            // The rowid order is the order of insertion, which brings the reference point back as
            // the last one.
            if (run(q, QStringLiteral("select name, x, y from contour order by rowid"))) {
                while (q.next())
                    m_contours[q.value(0).toString()] << QPoint(q.value(1).toInt(), q.value(2).toInt());
            }
        }
        // The first model becomes current, or none when the list is empty or the database did not
        // open.
        assignNames(names, names.isEmpty() ? QString() : names.first(), &namesChanged, &currentChanged);
    }
    emitChanges(namesChanged, currentChanged);
}

void KContourView::closeDatabase()
{
    QMutexLocker db(&m_databaseMutex);
    if (QSqlDatabase::contains(kConnection)) {
        // The handle is a temporary that ends with this statement; one still alive at
        // removeDatabase would make Qt warn that the connection is in use.
        database().close();
        QSqlDatabase::removeDatabase(kConnection);
    }
    // The points go, but the names and the current name stay until initDatabase runs again.
    m_contours.clear();
    m_opened = false;
}

// An unknown name gives an empty polygon. The caller gets its own value and can use it after the
// lock is gone.
QPolygon KContourView::contour(const QString& name) const
{
    QMutexLocker db(&m_databaseMutex);
    return m_contours.value(name);
}

// Both prompts come before the database mutex is taken, so an open dialog does not hold up
// painting, which needs that mutex. A cancelled prompt or an empty name returns false with nothing
// changed.
bool KContourView::storeModel(const QPolygon& points, const QString& suggestedName)
{
    QString name = suggestedName;
    if (!KPromptService::ins()->getText(QString(), tr("模型名称"), &name) || name.isEmpty())
        return false;
    if (contourNames().contains(name)) {
        const int answer = KPromptService::ins()->box(KPrompt::Warning, QString(), tr("将覆盖已经存在该名字的模型哦 "),
                                                      QMessageBox::Ok | QMessageBox::Cancel);
        if (answer != QMessageBox::Ok)
            return false;
    }

    bool namesChanged = false;
    bool currentChanged = false;
    {
        QMutexLocker db(&m_databaseMutex);
        QSqlDatabase d = database();
        // One transaction covers both tables, so a failure cannot leave a name without its points
        // or old points under a new entry.
        bool stored = d.isOpen() && d.transaction();
        if (stored) {
            QSqlQuery q(d);
            const auto bound = [&q, &name](const QString& sql) {
                q.prepare(sql);
                q.addBindValue(name);
                return q.exec();
            };
            // Deleting first makes this serve new and existing names alike, and each step runs
            // only if the one before succeeded. The name moves to the end of the table, as it does
            // in the list below.
            stored = bound(QStringLiteral("delete from model where name = ?"))
                && bound(QStringLiteral("insert into model (name) values (?)"))
                && bound(QStringLiteral("delete from contour where name = ?"));
            if (stored && !points.isEmpty()) {
                QVariantList names, xs, ys;
                for (const QPoint& p : points) {
                    names << name;
                    xs << p.x();
                    ys << p.y();
                }
                // Each bound list is one column, and row i takes entry i of all three, so they
                // need equal length.
                q.prepare(QStringLiteral("insert into contour (name, x, y) values (?, ?, ?)"));
                q.addBindValue(names);
                q.addBindValue(xs);
                q.addBindValue(ys);
                stored = q.execBatch();
            }
            if (stored)
                stored = d.commit();
            if (!stored) {
                qWarning().noquote() << tr("轮廓模型保存失败: ") + name + QStringLiteral(" ") + q.lastError().text();
                d.rollback();
            }
        } else {
            qWarning().noquote() << tr("轮廓模型保存失败: ") + name;
        }
        if (!stored)
            return false;
        // Memory changes only after the commit, so a failed save leaves the earlier model in use.
        m_contours.insert(name, points);
        QStringList names = contourNames();
        names.removeAll(name);
        names.append(name);
        assignNames(names, name, &namesChanged, &currentChanged);
    }
    emitChanges(namesChanged, currentChanged);
    update();
    return true;
}

void KContourView::removeModel(const QString& name)
{
    bool namesChanged = false;
    bool currentChanged = false;
    {
        QMutexLocker db(&m_databaseMutex);
        QSqlDatabase d = database();
        if (d.isOpen()) {
            QSqlQuery q(d);
            for (const QString& sql : {QStringLiteral("delete from model where name = ?"),
                                       QStringLiteral("delete from contour where name = ?")}) {
                q.prepare(sql);
                q.addBindValue(name);
                if (!q.exec())
                    qWarning().noquote() << tr("轮廓模型删除失败: ") + name + QStringLiteral(" ")
                            + q.lastError().text();
            }
        }
        m_contours.remove(name);
        QStringList names = contourNames();
        names.removeAll(name);
        // The first remaining model becomes current, whichever one was removed.
        assignNames(names, names.isEmpty() ? QString() : names.first(), &namesChanged, &currentChanged);
    }
    emitChanges(namesChanged, currentChanged);

    // The model's locator file, when the name can be one.
    const QString file = ov::visionModelFile(name);
    if (file.isEmpty())
        qInfo().noquote() << QStringLiteral("模型文件名无效，未删除: ") + name;
    else
        QFile::remove(file);
    update();
}

// Draws the polylines into a mask and keeps the lit pixels as the model, so the points between the
// corners are included and crossing lines count once. The reference goes in last, where paint
// expects it.
bool KContourView::modelFromPolylines(const QList<QPolygon>& polylines, const QPoint& reference)
{
    QPolygon all;
    for (const QPolygon& p : polylines)
        all << p;
    all << reference;
    // The reference is part of the box, so its shifted position cannot be negative. An integer box
    // counts both edges: x from 100 to 139 is 40 wide, and the largest shifted x, 39, still fits
    // the image.
    const QRect box = all.boundingRect();
    const int side = std::max(box.width(), box.height());
    cv::Mat image = cv::Mat::zeros(side, side, CV_8UC1);
    for (const QPolygon& p : polylines) {
        std::vector<cv::Point> line;
        line.reserve(size_t(p.size()));
        // Coordinates are moved to the box corner: with left 100 and top 50 the point (130, 70)
        // becomes (30, 20).
        for (const QPoint& q : p)
            line.emplace_back(q.x() - box.left(), q.y() - box.top());
        if (!line.empty())
            cv::polylines(image, line, false, cv::Scalar(255), 1, cv::LINE_8);
    }
    QPolygon model;
    for (int y = 0; y < image.rows; ++y) {
        const uchar* row = image.ptr<uchar>(y);
        for (int x = 0; x < image.cols; ++x)
            if (row[x])
                model << QPoint(x, y);
    }
    model << reference - box.topLeft();
    // The number only makes a suggested name the user can change, and it rises even if the prompt
    // is then cancelled.
    return storeModel(model, QStringLiteral("custom%1").arg(++m_customCounter));
}

void KContourView::paint(QPainter* painter)
{
    setModelUpdated(true);
    const QPolygon points = contour(currentName());
    if (points.isEmpty())
        return;
    const QRect box = points.boundingRect();
    const double w = box.width();
    const double h = box.height();
    const double W = width();
    const double H = height();
    // The tighter side decides, and the model fills 80 percent of it. A 200 by 100 box in a 400 by
    // 300 item gives ratio 0.5 and scale 1.6, so it is drawn 320 by 160 with a shift of (40, 70).
    // An item side of 0 is left out of the division.
    const double ratio = std::max(W > 0 ? w / W : 0.0, H > 0 ? h / H : 0.0);
    // A model of one point (or one line of points) has no extent to fit.
    const double s = ratio > 0 ? 0.8 / ratio : 1.0;
    const QPointF shift((W - w * s) / 2, (H - h * s) / 2);
    const auto map = [&](const QPoint& p) { return shift + s * QPointF(p); };

    painter->save();
    painter->setPen(QPen(Qt::green));
    for (const QPoint& p : points)
        painter->drawPoint(map(p));
    // The reference point gets a red cross whose arms are 5 units long at any scale.
    const QPointF last = map(points.last());
    painter->setPen(QPen(Qt::red));
    painter->drawLine(last + QPointF(0, -5), last + QPointF(0, 5));
    painter->drawLine(last + QPointF(-5, 0), last + QPointF(5, 0));
    painter->restore();
}
