// Texts, barcodes and images added and changed through the marking controller: each change of
// the drawing one undoable edit of the edit hub, on new entities.
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "entity/kentitybarcode.h"
#include "entity/kentityimage.h"
#include "entity/kentityline.h"
#include "entity/kentitytext.h"
#include "marking/kmarkaction.h"
#include "markscanfixture.h"

#include <QImage>
#include <QPainterPath>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using marktest::LogCapture;

namespace {

// These three objects are shared by the whole program and keep their state between tests, which is
// why the fixture resets them before and after each one.
KDrawingDocument* doc() { return KDrawingDocument::ins(); }
KMarkAction* action() { return KMarkAction::ins(); }
KActionDispatch* hub() { return KActionDispatch::ins(); }

// The hub's visibility list, which new entities read.
void showAllLayers()
{
    // One flag for each index from 0 to 63. hideLayer writes into this list by layer number, so
    // the entries have to exist first.
    QList<bool> all;
    for (int i = 0; i < 64; ++i)
        all << true;
    hub()->setLayerVisible(all);
}

// Changes one entry of the current list, so layers hidden earlier stay hidden. The layer must be
// within 0 to 63.
void hideLayer(int layer)
{
    QList<bool> v = hub()->layerVisible();
    v[layer] = false;
    hub()->setLayerVisible(v);
}

// The cast is not checked at run time: the caller must already know the entity's type, from type()
// or from having built it. The reference is good only while a handle keeps the entity alive.
template <class E>
E& as(const KEntityHandle& e)
{
    return static_cast<E&>(*e);
}

class MarkActionEntities : public ::testing::Test {
protected:
    // Gives the controller a full set of text and barcode inputs, so that a test sets only the
    // ones it is about.
    void SetUp() override
    {
        doc()->clear();
        hub()->clear();
        showAllLayers();
        action()->setFontStr("AB");
        action()->setFontFamily("DejaVu Sans");
        // The tests below measure both alignments used here: 4 centres the text on (fontX, fontY),
        // 0 anchors it at its bottom left.
        action()->setFontAlign(4);
        action()->setFontX(10);
        action()->setFontY(20);
        action()->setFontHeight(10);
        action()->setFontSpacing(1);
        action()->setCodeStr("OVMark");
        action()->setCodeFormat("QRCode");
        action()->setCodeWidth(20);
        action()->setCodeHeight(20);
    }
    void TearDown() override
    {
        doc()->clear();
        hub()->clear();
        showAllLayers();
    }
    // Goes straight to the document and not through the hub, so the history stays empty and the
    // first edit of the controller counts as 1. The same handle is returned, which lets a test ask
    // later whether that very object is still in the drawing.
    static KEntityHandle addSelected(KEntityHandle e, int order)
    {
        e->setOrderIndex(order);
        e->setFlag(KEntity::Selected, true);
        doc()->addEntity(e);
        return e;
    }
    // Gives a null handle when no entity has the type, so callers assert the result before using
    // it. A second match is reported as a failure but does not stop the test.
    static KEntityHandle only(int type)
    {
        KEntityHandle found;
        for (const KEntityHandle& e : doc()->entities())
            if (e->type() == type) {
                EXPECT_FALSE(found) << "more than one of type " << type;
                found = e;
            }
        return found;
    }
};

} // namespace

TEST_F(MarkActionEntities, DrawTextAddsOneSelectedNumberedTextOnTheFirstVisibleLayer)
{
    // A line is there beforehand so that the numbering shows: with one entity in the drawing, the
    // new text gets number 2.
    doc()->addEntity(KEntityHandle(new KEntityLine(0, 0, 1, 0)));
    QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
    action()->setFontStr(" A ");
    action()->drawText();
    ASSERT_EQ(doc()->count(), 2);
    const KEntityHandle t = only(KEntity::TEXT);
    ASSERT_TRUE(t);
    EXPECT_EQ(as<KEntityText>(t).text(), QStringLiteral(" A ")) << "the blanks are kept";
    EXPECT_EQ(as<KEntityText>(t).fontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(as<KEntityText>(t).alignment(), 4);
    EXPECT_DOUBLE_EQ(as<KEntityText>(t).charSpace(), 1);
    EXPECT_NEAR((t->minX() + t->maxX()) / 2, 10, 1e-6) << "centred on (fontX, fontY)";
    EXPECT_NEAR((t->minY() + t->maxY()) / 2, 20, 1e-6);
    EXPECT_TRUE(t->isSelected());
    // Layer 0 is visible too, yet it is not chosen; the first layer taken is 1.
    EXPECT_EQ(t->layer(), 1);
    EXPECT_EQ(t->orderIndex(), 2);
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info[0][0].toString(), QStringLiteral("完成"));

    // The next one: layer 2 while layer 1 is hidden, number n + 2.
    hideLayer(1);
    action()->setFontStr("B");
    action()->drawText();
    ASSERT_EQ(doc()->count(), 3);
    // Two texts are in the drawing now, so the new one is found by being a text other than t.
    KEntityHandle second;
    for (const KEntityHandle& e : doc()->entities())
        if (e != t && e->type() == KEntity::TEXT)
            second = e;
    ASSERT_TRUE(second);
    EXPECT_EQ(second->layer(), 2);
    EXPECT_EQ(second->orderIndex(), 3);
    // The layer has to reach the glyphs as well as the text that holds them.
    for (const KEntityHandle& g : as<KEntityText>(second).glyphs())
        EXPECT_EQ(g->layer(), 2);

    // Undo takes out exactly that text, redo brings the same object back.
    hub()->undo();
    EXPECT_EQ(doc()->count(), 2);
    EXPECT_FALSE(doc()->entities().contains(second));
    hub()->redo();
    EXPECT_TRUE(doc()->entities().contains(second));
    EXPECT_EQ(doc()->count(), 3);
}

TEST_F(MarkActionEntities, BlankTextAddsNothing)
{
    LogCapture log;
    // Nothing, spaces only, and a tab with a line break all count as blank. Three strings through
    // two calls give the 6 messages expected below. The document is empty, so settingText reports
    // the blank even with no text selected.
    for (const char* blank : {"", "   ", "\t\n"}) {
        action()->setFontStr(blank);
        action()->drawText();
        action()->settingText();
    }
    EXPECT_EQ(doc()->count(), 0);
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(log.lines(QtInfoMsg).count(QStringLiteral("不能全为空格")), 6);
}

TEST_F(MarkActionEntities, DrawQrcodeMakesAWholeMillimetreSymbolAtTheOrigin)
{
    // The fraction is cut off, not rounded: 24.6 becomes 24, where rounding would give 25. With a
    // height of 24 the symbol ends at (24, 24).
    action()->setCodeWidth(24.6);
    action()->setCodeHeight(24);
    action()->drawQrcode();
    const KEntityHandle c = only(KEntity::BARCODE);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->minX(), 0, 1e-6);
    EXPECT_NEAR(c->minY(), 0, 1e-6);
    EXPECT_NEAR(c->maxX(), 24, 1e-6);
    EXPECT_NEAR(c->maxY(), 24, 1e-6);
    EXPECT_EQ(as<KEntityBarcode>(c).codeStr(), QStringLiteral("OVMark"));
    EXPECT_EQ(as<KEntityBarcode>(c).codeFormat(), QStringLiteral("QRCode"));
    EXPECT_TRUE(c->isSelected());
    EXPECT_EQ(c->orderIndex(), 1);
    hub()->undo();
    EXPECT_EQ(doc()->count(), 0);
}

TEST_F(MarkActionEntities, UnencodableContentAddsNothing)
{
    QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
    LogCapture log;
    // The EAN formats encode digits only, so letters are refused; in the last case the content is
    // plain but the format is unknown. With the zero width below, that makes 4 messages.
    const std::pair<const char*, const char*> cases[] = {{"EAN-8", "XYZ"}, {"EAN-13", "ABC"}, {"NoSuchFormat", "1"}};
    for (const auto& c : cases) {
        action()->setCodeFormat(c.first);
        action()->setCodeStr(c.second);
        action()->drawQrcode();
    }
    action()->setCodeFormat("QRCode");
    action()->setCodeWidth(0.9); // truncated to nothing
    action()->drawQrcode();
    EXPECT_EQ(doc()->count(), 0);
    // A refusal must not leave an empty edit in the history, where an undo would appear to do
    // nothing.
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(info.count(), 0);
    EXPECT_EQ(log.lines(QtInfoMsg).count(QStringLiteral("错误条码编码")), 4);
}

TEST_F(MarkActionEntities, SettingTextChangesClonesAsOneEditAndKeepsThePosition)
{
    const KEntityHandle t1 =
        addSelected(KEntityHandle(new KEntityText("old", "DejaVu Sans", 0, 5, 5, 5, 1, 0, 0, false, false)), 1);
    const KEntityHandle t2 =
        addSelected(KEntityHandle(new KEntityText("two", "DejaVu Sans", 0, 50, 5, 5, 1, 0, 0, false, false)), 2);
    // The line is selected as well, to show that only texts are changed: the same object must
    // still be in the drawing afterwards.
    const KEntityHandle other = addSelected(KEntityHandle(new KEntityLine(0, 0, 1, 1)), 3);
    action()->setFontStr("new");
    action()->setFontAlign(0);
    action()->setFontHeight(8);
    action()->setFontSpacing(2);
    action()->setFontX(999); // the position is not written
    action()->settingText();

    // Two texts changed make one edit, so the single undo at the end brings both back.
    EXPECT_EQ(hub()->count(), 1);
    // The change is made on a copy. If t1 itself were altered, undo would put back an object that
    // already reads "new".
    EXPECT_EQ(as<KEntityText>(t1).text(), QStringLiteral("old")) << "the history's entity is untouched";
    ASSERT_EQ(doc()->count(), 3);
    EXPECT_TRUE(doc()->entities().contains(other));
    for (const KEntityHandle& e : doc()->entities()) {
        if (e->type() != KEntity::TEXT)
            continue;
        const auto& t = as<KEntityText>(e);
        EXPECT_EQ(t.text(), QStringLiteral("new"));
        EXPECT_DOUBLE_EQ(t.charHeight(), 8);
        EXPECT_DOUBLE_EQ(t.charSpace(), 2);
        EXPECT_TRUE(t.x() == 5 || t.x() == 50);
        // The outline of a letter need not begin exactly at its anchor point, hence the wide
        // tolerance.
        EXPECT_NEAR(e->minX(), t.x(), 1.5) << "anchored bottom left at its own point";
    }
    hub()->undo();
    EXPECT_TRUE(doc()->entities().contains(t1));
    EXPECT_TRUE(doc()->entities().contains(t2));
}

TEST_F(MarkActionEntities, SettingCodeReplacesEachBarcodeInItsOwnPlace)
{
    // Builds a stand-alone barcode whose outline is just a 6 by 3 rectangle with its lower corner
    // at (x, y). Layer, pen, contour switch and process value are set so that the test can see
    // each of them carried over to the replacement.
    auto barcodeAt = [](double x, double y, int layer, int pen) {
        QPainterPath p;
        p.addRect(x, y, 6, 3);
        auto* b = new KEntityBarcode(p);
        b->setCodeInfo({"old", "Code128"});
        KHatchParam set;
        set.enable = true;
        set.penNo = pen;
        b->setHatchParam(3, set);
        b->hatchEnableContour = false;
        KEntityHandle e(b);
        e->setLayer(layer);
        e->setProcessValue(QStringLiteral("cs"), 1);
        return e;
    };
    const KEntityHandle a = addSelected(barcodeAt(0, 0, 5, 11), 1);
    const KEntityHandle b = addSelected(barcodeAt(100, 40, 6, 12), 2);
    const KEntityHandle other = addSelected(KEntityHandle(new KEntityLine(0, -50, 1, -50)), 3);
    QSignalSpy updated(action(), &KMarkAction::updateList);
    QSignalSpy info(KDrawingView::ins(), &KDrawingView::notifyDrawInfo);
    action()->setCodeStr("NEW");
    action()->setCodeWidth(10);
    action()->setCodeHeight(10);
    action()->settingCode();

    EXPECT_EQ(hub()->count(), 1);
    ASSERT_EQ(doc()->count(), 3);
    EXPECT_TRUE(doc()->entities().contains(other));
    // The barcodes are replaced by new objects and not altered in place, which leaves the old ones
    // unchanged for undo.
    EXPECT_FALSE(doc()->entities().contains(a));
    EXPECT_FALSE(doc()->entities().contains(b));
    for (const KEntityHandle& e : doc()->entities()) {
        if (e->type() != KEntity::BARCODE)
            continue;
        const auto& c = as<KEntityBarcode>(e);
        EXPECT_EQ(c.codeStr(), QStringLiteral("NEW"));
        // The replacements are new objects with no handle here, so the order number, which they
        // must inherit, tells them apart.
        const bool first = e->orderIndex() == 1;
        // The right and lower edges stay where they were while the width grows from 6 to 10. The
        // first barcode covered x from 0 to 6 and now covers -4 to 6; the second goes from 100 to
        // 106 to 96 to 106.
        EXPECT_NEAR(e->maxX(), first ? 6 : 106, 1e-6);
        EXPECT_NEAR(e->minY(), first ? 0 : 40, 1e-6);
        EXPECT_NEAR(e->maxX() - e->minX(), 10, 1e-6);
        EXPECT_EQ(e->layer(), first ? 5 : 6);
        for (const KEntityHandle& o : c.outlines())
            EXPECT_EQ(o->layer(), e->layer());
        // Reading with value() gives a default entry when index 3 is missing, so a lost hatch
        // setting shows up as a wrong pen number.
        EXPECT_EQ(c.hatchParams().value(3).penNo, first ? 11 : 12);
        EXPECT_FALSE(c.hatchEnableContour);
        EXPECT_TRUE(e->isSelected());
        EXPECT_EQ(e->processValue(QStringLiteral("cs")).toInt(), 1);
    }
    // One refresh for the whole change, not one for each barcode.
    EXPECT_EQ(updated.count(), 1);
    ASSERT_EQ(info.count(), 1);
    // Puts a and b back, so the refused change below starts from the original drawing.
    hub()->undo();
    EXPECT_TRUE(doc()->entities().contains(a));
    EXPECT_TRUE(doc()->entities().contains(b));

    // Content the format refuses: no change, the list still refreshes.
    LogCapture log;
    action()->setCodeFormat("EAN-8");
    action()->setCodeStr("XYZ");
    action()->settingCode();
    EXPECT_TRUE(log.has(QtInfoMsg, QStringLiteral("错误条码编码")));
    EXPECT_EQ(updated.count(), 2);
    EXPECT_TRUE(doc()->entities().contains(a));
}

TEST_F(MarkActionEntities, SettingImageReplacesEachImageAndKeepsAnUnreadableOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto picture = [&dir](const char* name) {
        QImage img(8, 4, QImage::Format_RGB32);
        img.fill(Qt::gray);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(img.save(path, "PNG"));
        return path;
    };
    // The placed size of 16 by 8 is twice the picture's 8 by 4 pixels, so a size taken afresh from
    // the file would not pass for the one kept.
    auto image = [](const QString& path, double cx) {
        KImageParam p;
        p.path = path;
        p.cx = cx;
        p.cy = 3;
        p.width = 16;
        p.height = 8;
        p.angle = 0.25;
        return KEntityHandle(new KEntityImage(p));
    };
    const KEntityHandle kept = addSelected(image(picture("a.png"), 0), 1);
    const QString gone = picture("b.png");
    const KEntityHandle vanishing = addSelected(image(gone, 100), 2);
    // The file goes only after its entity has been built, so the image is in the drawing but
    // cannot be read again when the settings are applied.
    ASSERT_TRUE(QFile::remove(gone));
    action()->setImageInvert(true);
    action()->setImageGreyScale(false);
    action()->setImageFlipHori(true);
    action()->setImageFlipVert(false);
    action()->setImageFixed(true);
    action()->setImageHoriRes(300);
    action()->setImageVertRes(150);
    LogCapture log;
    action()->settingImage();

    // One of the two images can be replaced, and that still makes a single edit; the other neither
    // blocks it nor drops out of the drawing.
    EXPECT_EQ(hub()->count(), 1);
    ASSERT_EQ(doc()->count(), 2);
    EXPECT_TRUE(doc()->entities().contains(vanishing)) << "an unreadable file keeps the old image";
    EXPECT_FALSE(log.lines(QtWarningMsg).isEmpty());
    EXPECT_FALSE(doc()->entities().contains(kept));
    KEntityHandle made;
    for (const KEntityHandle& e : doc()->entities())
        if (e != vanishing)
            made = e;
    ASSERT_TRUE(made);
    const KImageParam& p = as<KEntityImage>(made).param();
    // Path, centre, size and angle come from the old image, while the switches and resolutions
    // come from the controller.
    EXPECT_EQ(p.path, as<KEntityImage>(kept).param().path);
    EXPECT_DOUBLE_EQ(p.cx, 0);
    EXPECT_DOUBLE_EQ(p.width, 16);
    EXPECT_DOUBLE_EQ(p.angle, 0.25);
    EXPECT_TRUE(p.invert);
    EXPECT_TRUE(p.flipHori);
    EXPECT_FALSE(p.greyScale);
    EXPECT_EQ(as<KEntityImage>(made).object().value("fixed").toBool(), true);
    EXPECT_DOUBLE_EQ(as<KEntityImage>(made).object().value("horiRes").toDouble(), 300);
    EXPECT_DOUBLE_EQ(as<KEntityImage>(made).object().value("vertRes").toDouble(), 150);
    EXPECT_EQ(made->orderIndex(), 1);
    EXPECT_TRUE(made->isSelected());
    hub()->undo();
    EXPECT_TRUE(doc()->entities().contains(kept));
}
