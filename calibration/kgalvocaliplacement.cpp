// The placement records and transforms per galvo and platform. Worker threads (drilling,
// capture) and the GUI thread use them at once: one lock, and readers get copies.
#include "calibration/kgalvocali.h"

#include <QDebug>
#include <QMutexLocker>

namespace {

// Galvos count from 0 and platforms from 1, hence the plat - 1 in the array accesses below.
bool validSlot(int galvo, int plat)
{
    return galvo >= 0 && galvo < KGalvoCali::kGalvoCount && (plat == 1 || plat == 2);
}

} // namespace

void KGalvoCali::setDstPolygonInfo(int galvoNum, int plat, DstPolygonInfo polyggon)
{
    // The platform is checked by itself first to give its own message; after it, validSlot can
    // fail only because of the galvo number.
    if (plat != 1 && plat != 2) {
        qInfo().noquote() << QStringLiteral("setDstPolygonInfo 中平台无效");
        return;
    }
    if (!validSlot(galvoNum, plat)) {
        qWarning().noquote() << QStringLiteral("setDstPolygonInfo 中振镜号无效:") << galvoNum;
        return;
    }
    QMutexLocker lock(&m_placementLock);
    m_dstPolygon[plat - 1][galvoNum] = polyggon;
}

// A bad slot gives a default record, which the caller cannot tell from a slot that was never
// filled except by the log.
DstPolygonInfo KGalvoCali::getDstPolygonInfo(int galvoNum, int plat) const
{
    if (!validSlot(galvoNum, plat)) {
        qInfo().noquote() << QStringLiteral("m_dstPolygon  的平台参数有误:%1 %2").arg(galvoNum).arg(plat);
        return DstPolygonInfo();
    }
    // The copy to return is made before the lock is released, so a writer cannot change the record
    // halfway through it.
    QMutexLocker lock(&m_placementLock);
    return m_dstPolygon[plat - 1][galvoNum];
}

// Any platform other than 1 yields the list of platform 2, without a message.
QList<DstPolygonInfo> KGalvoCali::getDstPolyg(int plat) const
{
    QMutexLocker lock(&m_placementLock);
    return m_dstPolygon[plat == 1 ? 0 : 1];
}

void KGalvoCali::setQTransform(int galvoNum, int plat, QTransform trans)
{
    if (!validSlot(galvoNum, plat)) {
        qInfo().noquote() << QStringLiteral("setQTransform 中平台无效");
        return;
    }
    QMutexLocker lock(&m_placementLock);
    m_qTransform[plat - 1][galvoNum] = trans;
}

QTransform KGalvoCali::getQTransform(int galvoNum, int plat) const
{
    qDebug() << "getQTransform " << galvoNum << "," << plat;
    if (!validSlot(galvoNum, plat)) {
        qInfo().noquote() << QStringLiteral("getQtransform的平台参数有误:%1 %2").arg(galvoNum).arg(plat);
        // A default QTransform is the identity: with a wrong number, points pass through
        // unchanged.
        return QTransform();
    }
    QMutexLocker lock(&m_placementLock);
    return m_qTransform[plat - 1][galvoNum];
}

QList<QTransform> KGalvoCali::getQTrans(int plat) const
{
    QMutexLocker lock(&m_placementLock);
    return m_qTransform[plat == 1 ? 0 : 1];
}

// Blanks the records of both platforms and leaves the transforms as they are.
void KGalvoCali::clearDstPolyg()
{
    QMutexLocker lock(&m_placementLock);
    // Each list is refilled with four blank records, not left empty, because the setter and getter
    // index it by galvo number without looking at its size.
    for (QList<DstPolygonInfo>& list : m_dstPolygon)
        list = QList<DstPolygonInfo>() << DstPolygonInfo() << DstPolygonInfo() << DstPolygonInfo() << DstPolygonInfo();
}

// Calculates from the arguments and m_visionAlgType alone. The stored records are neither read nor
// changed, so a caller that wants to keep the result passes it to setDstPolygonInfo.
DstPolygonInfo KGalvoCali::calcDstPolygon(QList<QPointF> srcPnts, QList<QPointF> dstPnts) const
{
    return ov::placement::calcDstPolygon(srcPnts, dstPnts, m_visionAlgType);
}

bool KGalvoCali::calcTransform(QList<QPointF> srcPnts, QList<QPointF> dstPnts, QTransform& transform) const
{
    return ov::placement::calcTransform(srcPnts, dstPnts, transform);
}

bool KGalvoCali::pntTransformToLine(QList<QPointF> srcPnts, QList<QPointF> dstPnts, QList<QLineF>& interPnts,
                                    QList<QLineF>& interPnts2) const
{
    return ov::placement::pntTransformToLine(srcPnts, dstPnts, interPnts, interPnts2);
}

bool KGalvoCali::getFourVertexes(QList<QLineF> srcLines, QList<QLineF> dstLines, QList<QPointF>& srcLines2,
                                 QList<QPointF>& dstLines2) const
{
    return ov::placement::getFourVertexes(srcLines, dstLines, srcLines2, dstLines2);
}

bool KGalvoCali::getInterPntsOfFourLine(QList<QPointF> srcPnts, QList<QPointF>& interPnts) const
{
    return ov::placement::getInterPntsOfFourLine(srcPnts, interPnts);
}

bool KGalvoCali::getTransParamsOfFourLine(QList<QPointF> srcPnts, QList<QPointF> dstPnts, QTransform& transform) const
{
    return ov::placement::getTransParamsOfFourLine(srcPnts, dstPnts, transform);
}
