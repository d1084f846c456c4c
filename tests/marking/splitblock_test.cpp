// The scan-field split of the drawing: its settings and their file section, the cut as one
// undoable edit, the take-back that undoes only its own cut, and the refusals.
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/keditingview.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentityline.h"
#include "entity/kentitypoint.h"
#include "entity/kentityrectangle.h"
#include "marking/kcutter.h"
#include "marking/kmarksplitblock.h"
#include "motion/motionfixture.h"
#include "settings/configsections.h"
#include "settings/kmarkdocument.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the split-block singleton against a drawing, an undo stack and settings files in a
// temporary directory, and checks what its calls leave behind. A cut pushes one command that swaps
// the drawn shapes for pieces and fills the lists of cells, outlines and pieces; the take-back
// undoes that command and empties those lists. Both ask the edit gate and the running state first.
// These objects are singletons shared between tests, so the fixture brings them to a known state
// before a test and takes back a cut still in effect after it.
KMarkSplitBlock* sb() { return KMarkSplitBlock::ins(); }
KDrawingDocument* doc() { return KDrawingDocument::ins(); }

class SplitBlock : public ::testing::Test {
protected:
    // Leaves default settings, an empty drawing, an empty undo stack and an open gate. The
    // defaults matter for the cut tests, whose cell counts follow from them, and the empty stack
    // lets a test compare command counts with small fixed numbers.
    void SetUp() override
    {
        m_app = std::make_unique<ov::test::TempAppDir>();
        QDir().mkpath(m_app->dataDir());
        m_previousDir = QDir::currentPath();
        QDir::setCurrent(m_app->dataDir());
        KMarkSplitBlock::registerSection();
        sb()->restoreDefaults();
        // The gate reads m_admin when it is called, so a test changes the role by flipping the
        // member and need not install a new gate.
        sb()->setEditGate([this] { return m_admin; });
        doc()->clear();
        KActionDispatch::ins()->clear();
    }
    void TearDown() override
    {
        // Comes before the gate is dropped and the stack is cleared: the take-back needs the role,
        // and it works by undoing the cut's command, which must still be on the stack.
        if (sb()->splitDone())
            sb()->repealSplitBlock();
        // The lambda holds this fixture's address while the singleton lives on into the next test,
        // so it must not stay installed.
        sb()->setEditGate(nullptr);
        KCutter::ins()->setRunning(false);
        doc()->clear();
        KActionDispatch::ins()->clear();
        KEditingView::ins()->clearSplitEnts();
        sb()->restoreDefaults();
        ov::ConfigSections::ins().remove(QLatin1String(KMarkSplitBlock::kSection));
        // The working directory leaves the temporary directory before the object that owns that
        // directory goes.
        QDir::setCurrent(m_previousDir);
        m_app.reset();
    }
    // The 40 × 20 mm rectangle on layer 1 and a mark on layer 0 inside it.
    void drawRectangleAndMark()
    {
        // The width and height arguments are 40 and 20. Both entities are added straight to the
        // document and not through a command, so drawing them leaves the undo count at 0.
        m_rect = KEntityHandle(new KEntityRectangle(100, 100, 40, 20, 0, 0, false, 0));
        m_mark = KEntityHandle(new KEntityPoint(95, 98));
        // Layer 0 is what makes this point a mark: the cut replaces shapes on other layers but
        // leaves this one in the drawing, even though it lies within the rectangle.
        m_mark->setLayer(0);
        doc()->addEntity(m_rect);
        doc()->addEntity(m_mark);
    }
    // Gives the whole top-level object of the file, not just the section. A file that can't be
    // opened or parsed gives an empty object, so callers see missing keys and not an error.
    QJsonObject storedSection() const
    {
        QFile f(m_app->dataDir() + QStringLiteral("/SplitBlock.json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }

    std::unique_ptr<ov::test::TempAppDir> m_app;
    QString m_previousDir;
    // Stands for the user's role; true lets cuts and take-backs through.
    bool m_admin = true;
    KEntityHandle m_rect;
    KEntityHandle m_mark;
};

TEST_F(SplitBlock, SettingsDefaultsSectionAndFile)
{
    const QJsonObject defaults{{"fWidth", 20},
                               {"fHeight", 20},
                               {"fOverLap", 0.02},
                               {"fTopMargin", 20},
                               {"fBottomMargin", 20},
                               {"fLeftMargin", 20},
                               {"fRightMargin", 20},
                               {"fLeftRightCapacity", 4.99},
                               {"fTopBottonCapacity", 4.99},
                               {"bDataCenter", false},
                               {"nCutIndex", 0},
                               {"bPathOptimize", false},
                               {"bSplitBlockAfterCheckError", false},
                               {"bSplitBlockBeforeHeavyLine", true},
                               {"bIntelligenceSplitBlock", true},
                               {"bAvoidJoin", true}};
    EXPECT_EQ(sb()->toJson(), defaults);

    // Only the keys present change, each with its own signal only; a setter that is given the
    // same value stays quiet.
    QStringList emitted;
    const QMetaObject* mo = sb()->metaObject();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    // Starting at propertyOffset() leaves out the properties inherited from QObject. The spies
    // therefore sit at index i minus the offset, which the loop after fromJson() uses to get back
    // from a spy to its property name.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        spies.push_back(std::make_unique<QSignalSpy>(sb(), mo->property(i).notifySignal()));
    // fWidth is present but already 20, so it must not appear among the signals. The names are
    // collected in the order the properties are declared, which puts fOverLap ahead of bAvoidJoin.
    sb()->fromJson(QJsonObject{{"fOverLap", 0.5}, {"bAvoidJoin", false}, {"fWidth", 20}});
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        if (spies[size_t(i - mo->propertyOffset())]->count() > 0)
            emitted << QLatin1String(mo->property(i).name());
    EXPECT_EQ(emitted, (QStringList{"fOverLap", "bAvoidJoin"}));
    EXPECT_DOUBLE_EQ(sb()->fOverLap(), 0.5);
    EXPECT_FALSE(sb()->bAvoidJoin());
    EXPECT_DOUBLE_EQ(sb()->fHeight(), 20);

    // Values of the wrong kind read as 0 or false.
    sb()->fromJson(QJsonObject{{"fHeight", "wide"}, {"bDataCenter", 1}, {"nCutIndex", 3}});
    EXPECT_DOUBLE_EQ(sb()->fHeight(), 0);
    EXPECT_FALSE(sb()->bDataCenter());
    EXPECT_EQ(sb()->nCutIndex(), 3);

    // Written by the hub: the section is the file's only member, with the sixteen keys and
    // their kinds.
    QFile old(m_app->dataDir() + QStringLiteral("/SplitBlock.json"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(R"({"SplitBlockParamer": {"fWidth": 30}, "other": 1})");
    // Closing writes out QFile's buffer; loadPara() could otherwise read an empty file.
    old.close();
    KMarkDocument::ins()->loadPara();
    EXPECT_DOUBLE_EQ(sb()->fWidth(), 30);
    // The file held one key of the section and a foreign member. Saving writes the full section
    // and drops "other".
    KMarkDocument::ins()->savePara();
    const QJsonObject top = storedSection();
    EXPECT_EQ(top.keys(), QStringList{"SplitBlockParamer"});
    const QJsonObject section = top.value(QLatin1String("SplitBlockParamer")).toObject();
    EXPECT_EQ(section.size(), 16);
    EXPECT_EQ(section, sb()->toJson());
    int numbers = 0, bools = 0;
    for (const QString& k : section.keys()) {
        // Adds 1 for each key of that kind. The kinds exclude each other, so 10 numbers and 6
        // bools account for all 16 keys, with nCutIndex counted as a number because JSON has no
        // separate integer kind.
        numbers += section.value(k).isDouble();
        bools += section.value(k).isBool();
    }
    EXPECT_EQ(numbers, 10);
    EXPECT_EQ(bools, 6);
    // The 3 was set through fromJson() above. The loaded file had no nCutIndex, so loading kept
    // the value and saving wrote it out.
    EXPECT_EQ(section.value(QLatin1String("nCutIndex")).toDouble(), 3.0);
}

TEST_F(SplitBlock, CutReplacesTheDrawingByCellPiecesAsOneEditAndKeepsTheMarks)
{
    drawRectangleAndMark();
    const int commandsBefore = KActionDispatch::ins()->count();
    ASSERT_TRUE(sb()->splitBlockByParam());
    EXPECT_TRUE(sb()->splitDone());
    // The grid agrees with the default margins and cell size: (20 + 20 + 20) / 20 = 3 rows and (40
    // + 20 + 20) / 20 = 4 columns, so 12 cells.
    EXPECT_EQ(sb()->rows(), 3);
    EXPECT_EQ(sb()->cols(), 4);
    const auto cells = sb()->cells();
    ASSERT_EQ(cells.size(), 12);
    for (const auto& c : cells) {
        EXPECT_DOUBLE_EQ(c->width, 20);
        EXPECT_DOUBLE_EQ(c->height, 20);
    }
    EXPECT_EQ(KActionDispatch::ins()->count(), commandsBefore + 1);
    EXPECT_EQ(sb()->blockOutlineList().size(), 12);
    EXPECT_EQ(KEditingView::ins()->splitEntities().size(), 12);
    // The source list names the whole drawing before the cut, the mark included, although only the
    // rectangle is replaced.
    EXPECT_EQ(sb()->sourceEntityList().size(), 2);

    // The rectangle left for its pieces; the mark stayed.
    const QList<KEntityHandle> now = doc()->entities();
    EXPECT_FALSE(now.contains(m_rect));
    EXPECT_TRUE(now.contains(m_mark));
    EXPECT_FALSE(sb()->newElementList().isEmpty());
    for (const KEntityHandle& piece : sb()->newElementList())
        EXPECT_TRUE(now.contains(piece));
    // The one extra entity is the mark; a leftover of the rectangle or a stray outline in the
    // drawing would break the sum.
    EXPECT_EQ(now.size(), sb()->newElementList().size() + 1);

    // A second cut takes the first back before it cuts again: one cut in effect.
    const QList<KEntityHandle> firstPieces = sb()->newElementList();
    ASSERT_TRUE(sb()->splitBlockByParam());
    // The count stays one above the start because the first cut is undone before the second is
    // pushed. Stacking the second on top would give two commands, and pieces would be cut again
    // into pieces.
    EXPECT_EQ(KActionDispatch::ins()->count(), commandsBefore + 1);
    EXPECT_EQ(doc()->entities().size(), sb()->newElementList().size() + 1);
    for (const KEntityHandle& piece : firstPieces)
        EXPECT_FALSE(doc()->entities().contains(piece));

    // The interface's undo brings the drawing back.
    KActionDispatch::ins()->undo();
    // Compared as sets because the order after an undo is not part of the check. value() gives an
    // empty handle when an entity is missing, so a short list fails the comparison and doesn't
    // crash; the size check then rules out extra entities.
    EXPECT_EQ(QSet<KEntity*>({m_rect.data(), m_mark.data()}),
              QSet<KEntity*>({doc()->entities().value(0).data(), doc()->entities().value(1).data()}));
    EXPECT_EQ(doc()->entities().size(), 2);
}

TEST_F(SplitBlock, TakeBackUndoesOnlyItsOwnCut)
{
    // Nothing cut: nothing happens.
    drawRectangleAndMark();
    EXPECT_FALSE(sb()->repealSplitBlock());
    EXPECT_EQ(doc()->entities().size(), 2);

    ASSERT_TRUE(sb()->splitBlockByParam());
    ASSERT_TRUE(sb()->repealSplitBlock());
    EXPECT_FALSE(sb()->splitDone());
    EXPECT_EQ(doc()->entities().size(), 2);
    EXPECT_TRUE(doc()->entities().contains(m_rect));
    EXPECT_TRUE(sb()->cells().isEmpty());
    EXPECT_TRUE(sb()->newElementList().isEmpty());
    EXPECT_TRUE(sb()->blockOutlineList().isEmpty());
    EXPECT_TRUE(KEditingView::ins()->splitEntities().isEmpty());
    // Unlike the other lists, the source list outlives the take-back.
    EXPECT_EQ(sb()->sourceEntityList().size(), 2);

    // An edit after the cut: the take-back refuses and keeps it.
    ASSERT_TRUE(sb()->splitBlockByParam());
    const KEntityHandle extra(new KEntityLine(0, 0, 5, 0));
    // The command removes nothing and adds one line. It now lies on top of the cut, so undoing one
    // step would take away the user's line and not the cut.
    KActionDispatch::ins()->push(new KModifyEntityCommand({}, {extra}, QStringLiteral("add")));
    motiontest::LogCapture log;
    EXPECT_FALSE(sb()->repealSplitBlock());
    EXPECT_FALSE(log.warnings().isEmpty());
    EXPECT_TRUE(doc()->entities().contains(extra));
    EXPECT_TRUE(sb()->splitDone());
    // A second cut is refused as well: the first could not be taken back.
    EXPECT_FALSE(sb()->splitBlockByParam());
    // With the line undone, the cut is the latest applied command again and the same take-back
    // succeeds.
    KActionDispatch::ins()->undo();
    EXPECT_TRUE(sb()->repealSplitBlock());
    EXPECT_TRUE(doc()->entities().contains(m_rect));

    // The cut already undone by the interface: the take-back only forgets it.
    ASSERT_TRUE(sb()->splitBlockByParam());
    KActionDispatch::ins()->undo();
    // The drawing is already back, so the take-back returns true and drops its records but must
    // leave the stack position alone. Moving it would touch an edit that isn't its own.
    const int index = KActionDispatch::ins()->index();
    EXPECT_TRUE(sb()->repealSplitBlock());
    EXPECT_EQ(KActionDispatch::ins()->index(), index);
    EXPECT_EQ(doc()->entities().size(), 2);
}

TEST_F(SplitBlock, RefusedCutsAndListHelpers)
{
    drawRectangleAndMark();
    // Each row breaks a single condition of an otherwise allowed cut. The last one shows that a
    // gate that was never set refuses, so a program that forgets to install it can't cut.
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"zero width", [] { sb()->setFWidth(0); }},
        {"negative height", [] { sb()->setFHeight(-5); }},
        {"running", [] { KCutter::ins()->setRunning(true); }},
        {"not the first role", [this] { m_admin = false; }},
        {"no role check", [] { sb()->setEditGate(nullptr); }},
    };
    for (const auto& c : cases) {
        // Every condition is put right before arrange() runs, so a refusal can come only from the
        // row's own change and not from the row before.
        sb()->restoreDefaults();
        m_admin = true;
        sb()->setEditGate([this] { return m_admin; });
        KCutter::ins()->setRunning(false);
        c.arrange();
        motiontest::LogCapture log;
        EXPECT_FALSE(sb()->splitBlockByParam()) << c.name;
        EXPECT_FALSE(log.warnings().isEmpty()) << c.name;
        EXPECT_FALSE(sb()->splitDone()) << c.name;
        EXPECT_EQ(doc()->entities().size(), 2) << c.name;
        EXPECT_EQ(KActionDispatch::ins()->count(), 0) << c.name;
    }
    // The loop resets before a case and not after it, so the last row's empty gate would still
    // refuse the cut that follows.
    KCutter::ins()->setRunning(false);
    sb()->restoreDefaults();
    m_admin = true;
    sb()->setEditGate([this] { return m_admin; });

    // The take-back is refused on a run and without the role too.
    ASSERT_TRUE(sb()->splitBlockByParam());
    KCutter::ins()->setRunning(true);
    EXPECT_FALSE(sb()->repealSplitBlock());
    KCutter::ins()->setRunning(false);
    m_admin = false;
    EXPECT_FALSE(sb()->repealSplitBlock());
    EXPECT_TRUE(sb()->splitDone());
    // Gives the role back, which TearDown() needs to take back the cut that is still in effect.
    m_admin = true;

    // The two helpers empty the outline and piece lists only. The cells stay, and so does the cut
    // itself.
    sb()->popListBack();
    sb()->clearNewElement();
    EXPECT_TRUE(sb()->blockOutlineList().isEmpty());
    EXPECT_TRUE(sb()->newElementList().isEmpty());
    EXPECT_EQ(sb()->cells().size(), 12);
}

TEST_F(SplitBlock, DrawingOfMarksOnlyAndEmptyDrawing)
{
    // An empty drawing is cut without a message.
    motiontest::LogCapture log;
    ASSERT_TRUE(sb()->splitBlockByParam());
    EXPECT_TRUE(log.warnings().isEmpty());
    EXPECT_TRUE(sb()->cells().isEmpty());
    // A cut that found nothing still counts as done, so its take-back returns true, where a
    // take-back with no cut at all returns false.
    ASSERT_TRUE(sb()->repealSplitBlock());

    // Marks only: they stay, no cell holds them.
    const KEntityHandle mark(new KEntityPoint(1, 1));
    mark->setLayer(0);
    doc()->addEntity(mark);
    ASSERT_TRUE(sb()->splitBlockByParam());
    EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{mark});
    EXPECT_TRUE(sb()->newElementList().isEmpty());
}

} // namespace
