#pragma once
// Shared set-up of the store tests: an empty store, default tables and view transform,
// user settings back at their start values, and captured log lines.

#include "document/kdocumentenvironment.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentityarc.h"
#include "entity/kentitygroup.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "settings/kdeviceconfig.h"
#include "settings/kusersetting.h"

#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace doctest {

// A line whose cutting path runs from its first to its second point, painted as a
// one-pixel stroke in its display colour.
class PathLine : public KEntityLine {
public:
    using KEntityLine::KEntityLine;
    QPointF startPoint() override { return QPointF(x1(), y1()); }
    QPointF endPoint() override { return QPointF(x2(), y2()); }
    KEntityHandle translated(double dx, double dy) const override
    {
        KEntityHandle e(new PathLine(x1() + dx, y1() + dy, x2() + dx, y2() + dy));
        copyAttributesTo(e);
        return e;
    }
    void draw(QPainter* painter) override
    {
        QPen pen(color(), 0);
        pen.setCosmetic(true);
        painter->setPen(pen);
        painter->drawLine(QLineF(x1(), y1(), x2(), y2()));
    }
};

inline KEntityHandle line(double x1, double y1, double x2, double y2, int layer = 1, int order = 0)
{
    KEntityHandle e(new PathLine(x1, y1, x2, y2));
    e->setLayer(layer);
    e->setOrderIndex(order);
    return e;
}

inline KEntityHandle point(double x, double y, int layer = 1, int order = 0)
{
    KEntityHandle e(new KEntityPoint(x, y));
    e->setLayer(layer);
    e->setOrderIndex(order);
    return e;
}

// The process's address space grown by at most `growth` (2 GB) while it lives, as on a machine with little
// memory: an import that allocates what a count announces fails at once instead of paging.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(rlim_t growth = rlim_t(2) << 30)
    {
        getrlimit(RLIMIT_AS, &m_old);
        QFile statm("/proc/self/statm");
        long pages = 0;
        if (statm.open(QIODevice::ReadOnly))
            pages = statm.readAll().split(' ').value(0).toLong();
        rlimit limit = m_old;
        limit.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + growth;
        if (m_old.rlim_max != RLIM_INFINITY)
            limit.rlim_cur = std::min(limit.rlim_cur, m_old.rlim_max);
        setrlimit(RLIMIT_AS, &limit);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_old); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit m_old{};
};

class Messages {
public:
    Messages()
    {
        m_previous = qInstallMessageHandler(&Messages::handler);
        clear();
    }
    ~Messages() { qInstallMessageHandler(m_previous); }
    QStringList infos() const
    {
        QMutexLocker l(&mutex());
        return store()[0];
    }
    QStringList warnings() const
    {
        QMutexLocker l(&mutex());
        return store()[1];
    }
    void clear()
    {
        QMutexLocker l(&mutex());
        store()[0].clear();
        store()[1].clear();
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList* store()
    {
        static QStringList s[2];
        return s;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        QMutexLocker l(&mutex());
        if (type == QtInfoMsg)
            store()[0] << msg;
        else if (type != QtDebugMsg)
            store()[1] << msg;
    }
    QtMessageHandler m_previous;
};

// How many store tests ran in this process before.
inline int& storeSetUps()
{
    static int n = 0;
    return n;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ++storeSetUps();
        KDocumentEnvironment::install(); // as start-up does
        doc()->clear();
        KDocumentEnvironment::ins()->setFrozenTable({});
        KDocumentEnvironment::ins()->setVisibleTable({});
        KDrawingView* v = KDrawingView::ins();
        v->setFactor(1);
        v->setOffset(QPointF());
        v->setOrderVisible(false);
        v->setStartPointVisible(true);
        v->setJumplineVisible(false);
        v->setDragX(0);
        v->setDragY(0);
        v->setWidth(0);
        v->setHeight(0);
        KUserSetting* u = KUserSetting::ins();
        u->setPressOutEntityUnChecked(false);
        u->setCurrentRelativeZero(QPointF(-1000, -1000));
        u->setTagType(0);
        QList<double> far;
        for (int i = 0; i < 11; ++i)
            far << -1000.0;
        u->setTagPointX(far);
        u->setTagPointY(far);
    }
    void TearDown() override { doc()->clear(); }

    static KDrawingDocument* doc() { return KDrawingDocument::ins(); }
    static KDrawingView* view() { return KDrawingView::ins(); }
};

} // namespace doctest
