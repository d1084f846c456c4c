// Texts, barcodes and images of the marking controller: the two add dialogs and the changes
// the property panel applies to selected ones.
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentitybarcode.h"
#include "entity/kentityimage.h"
#include "entity/kentitytext.h"
#include "entity/ovzxing.h"
#include "marking/kmarkaction.h"

#include <QDebug>
#include <QJsonObject>
#include <QTransform>

#include <cmath>

namespace {

KDrawingDocument* doc() { return KDrawingDocument::ins(); }

void pushEdit(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added)
{
    KActionDispatch::ins()->push(new KModifyEntityCommand(removed, added, QString()));
}

// The symbol of the code properties in (0, 0, w, h), sizes truncated to whole millimetres;
// empty when the library rejects the content or the format.
QPainterPath codePath(const KMarkAction* a)
{
    const double w = std::trunc(a->codeWidth());
    const double h = std::trunc(a->codeHeight());
    KBarcodeOptions options;
    options.moduleStyle = 0;
    options.dotSize = 1.0;
    options.moduleScale = 1;
    options.invert = false;
    options.quietZone = 0;
    options.blankArea = false;
    options.blankWidth = 0;
    options.blankHeight = 0;
    options.qrVersion = 0;
    options.maskPattern = 0;
    options.eccLevel = -1;
    QString error;
    const QPainterPath path = OVzxing::ins()->createPath(a->codeStr(), a->codeFormat(), QRectF(0, 0, w, h), options,
                                                         QStringLiteral("UTF-8"), &error);
    if (!error.isEmpty())
        qDebug().noquote() << error;
    return path;
}

} // namespace

// A new entity of the add dialogs: selected, on the first visible layer, numbered after the
// drawing, one edit.
void KMarkAction::addCreated(const KEntityHandle& e)
{
    e->setFlag(KEntity::Selected, true);
    if (const int layer = firstVisibleLayer())
        e->setLayer(layer);
    e->setOrderIndex(doc()->count() + 1);
    pushEdit({}, {e});
    emit KDrawingView::ins()->notifyDrawInfo(tr("完成"));
}

void KMarkAction::drawText()
{
    if (fontStr().trimmed().isEmpty()) {
        qInfo().noquote() << QStringLiteral("不能全为空格");
        return;
    }
    addCreated(KEntityHandle(new KEntityText(fontStr(), fontFamily(), fontAlign(), fontX(), fontY(), fontHeight(), 1.0,
                                             fontSpacing(), 0.0, false, false)));
    qDebug() << "drawText...";
}

void KMarkAction::drawQrcode()
{
    QPainterPath path = codePath(this);
    if (path.isEmpty()) {
        qInfo().noquote() << QStringLiteral("错误条码编码");
        return;
    }
    // Rows run from the largest y down: mirrored inside the box, the symbol reads upright on
    // the drawing, whose y axis points up.
    const double h = path.boundingRect().height();
    path = QTransform(1, 0, 0, -1, 0, h).map(path);
    auto* code = new KEntityBarcode(path);
    code->setCodeInfo({codeStr(), codeFormat()});
    addCreated(KEntityHandle(code));
}

void KMarkAction::settingText()
{
    if (fontStr().trimmed().isEmpty()) {
        qInfo().noquote() << QStringLiteral("不能全为空格");
        return;
    }
    QJsonObject fields;
    fields.insert(QStringLiteral("text"), fontStr());
    fields.insert(QStringLiteral("fontName"), fontFamily());
    fields.insert(QStringLiteral("alignment"), fontAlign());
    fields.insert(QStringLiteral("charHeight"), fontHeight());
    fields.insert(QStringLiteral("charSpace"), fontSpacing());
    // The history holds the texts it took out: the new fields go into clones.
    QList<KEntityHandle> removed, added;
    for (const KEntityHandle& e : doc()->selectedEntities()) {
        if (e->type() != KEntity::TEXT)
            continue;
        KEntityHandle r = e->clone();
        static_cast<KEntityText&>(*r).setProperties(fields);
        removed << e;
        added << r;
    }
    if (!removed.isEmpty())
        pushEdit(removed, added);
    emit KDrawingView::ins()->notifyUpdate();
}

void KMarkAction::settingCode()
{
    const QPainterPath symbol = codePath(this);
    if (symbol.isEmpty()) {
        qInfo().noquote() << QStringLiteral("错误条码编码");
        emit updateList();
        return;
    }
    const QPainterPath flipped = QTransform::fromScale(1, -1).map(symbol);
    const QRectF fb = flipped.boundingRect();
    QList<KEntityHandle> removed, added;
    for (const KEntityHandle& e : doc()->selectedEntities()) {
        if (e->type() != KEntity::BARCODE)
            continue;
        const auto& old = static_cast<const KEntityBarcode&>(*e);
        // Right edge and smallest y of the barcode it replaces.
        const QRectF box = e->boundingRect();
        auto* code = new KEntityBarcode(flipped.translated(box.right() - fb.right(), box.top() - fb.top()));
        KEntityHandle r(code);
        code->setCodeInfo({codeStr(), codeFormat()});
        const QList<KHatchParam> sets = old.hatchParams();
        for (int i = 0; i < sets.size(); ++i)
            code->setHatchParam(i, sets[i]);
        code->hatchEnableContour = old.hatchEnableContour;
        code->hatchContourFirst = old.hatchContourFirst;
        e->copyAttributesTo(r);
        // The outlines follow the barcode's layer.
        r->setLayer(e->layer());
        removed << e;
        added << r;
    }
    if (!removed.isEmpty())
        pushEdit(removed, added);
    emit updateList();
    if (!removed.isEmpty())
        emit KDrawingView::ins()->notifyDrawInfo(tr("完成"));
}

void KMarkAction::settingImage()
{
    QJsonObject object;
    object.insert(QStringLiteral("fixed"), imageFixed());
    object.insert(QStringLiteral("horiRes"), imageHoriRes());
    object.insert(QStringLiteral("vertRes"), imageVertRes());
    for (const KEntityHandle& e : doc()->selectedEntities()) {
        if (e->type() != KEntity::IMAGE)
            continue;
        KImageParam record = static_cast<const KEntityImage&>(*e).param();
        record.invert = imageInvert();
        record.greyScale = imageGreyScale();
        record.flipHori = imageFlipHori();
        record.flipVert = imageFlipVert();
        auto* image = new KEntityImage(record);
        KEntityHandle r(image);
        // The picture is read again from its file: one that is gone or no picture any more
        // would leave an empty image in the drawing.
        if (image->image().isNull()) {
            qWarning().noquote() << tr("图片文件无法读取，图片未修改:") << record.path;
            continue;
        }
        image->setObject(object);
        e->copyAttributesTo(r);
        pushEdit({e}, {r});
    }
    emit KDrawingView::ins()->notifyUpdate();
}
