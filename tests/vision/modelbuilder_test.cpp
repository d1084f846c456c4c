// The model builder, its graphics items and the model-creation dialog, as offscreen widgets
// driven by synthetic events, on pictures of the simulated camera.
#include "base/kpromptservice.h"
#include "locator/hslocator.h"
#include "tests/vision/visionfixture.h"
#include "vision/buildmodel.h"
#include "vision/freerectangle.h"
#include "vision/kcontourview.h"
#include "vision/kcreatemodel.h"
#include "vision/kvisionview.h"
#include "vision/visionfolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>

#include <memory>

namespace {

// The event goes straight to the item through the scene, so no view or hit test is involved and a
// point outside the rectangle is delivered as well. `p` is in item coordinates; the scene position
// is derived from the item's transform at that moment.
void hover(QGraphicsScene& scene, FreeRectangle& r, const QPointF& p,
           QEvent::Type type = QEvent::GraphicsSceneHoverMove)
{
    QGraphicsSceneHoverEvent e(type);
    e.setPos(p);
    e.setScenePos(r.mapToScene(p));
    scene.sendEvent(&r, &e);
}

// Same direct delivery as `hover`. Qt distinguishes the button that caused an event from the
// buttons held during it, so a move carries no causing button but the left one held, and a release
// names the left button with none held any more.
void mouse(QGraphicsScene& scene, FreeRectangle& r, QEvent::Type type, const QPointF& p)
{
    QGraphicsSceneMouseEvent e(type);
    e.setPos(p);
    e.setScenePos(r.mapToScene(p));
    e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    scene.sendEvent(&r, &e);
}

// The hover comes first because the handle state is chosen while hovering; the press then acts on
// that state. `from` and `to` are item coordinates and are mapped to the scene anew for each
// event, so a move that shifts or turns the item also changes the scene position of the release.
void drag(QGraphicsScene& scene, FreeRectangle& r, const QPointF& from, const QPointF& to)
{
    hover(scene, r, from);
    mouse(scene, r, QEvent::GraphicsSceneMousePress, from);
    mouse(scene, r, QEvent::GraphicsSceneMouseMove, to);
    mouse(scene, r, QEvent::GraphicsSceneMouseRelease, to);
}

// Prompts answered as scripted, every one recorded.
struct Prompts {
    // The responder captures `this` and reads `button` and `name` when a prompt arrives, so a test
    // can change the answers between two calls. The object has to stay where it was constructed
    // while the responder is installed.
    Prompts()
    {
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            asked.push_back(p);
            KPromptAnswer a;
            a.button = button;
            // Acceptance applies to text prompts with a non-empty scripted name. Message boxes are
            // answered through `button`, and leaving `name` empty therefore acts as cancelling the
            // name dialog.
            a.accepted = p.kind == KPrompt::Text && !name.isEmpty();
            a.text = name;
            return a;
        });
    }
    ~Prompts()
    {
        // The service outlives this object, so the lambda holding `this` is replaced by one that
        // returns a default answer before the members go away.
        KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
    }
    QStringList texts() const
    {
        QStringList out;
        for (const KPrompt& p : asked)
            out << p.text;
        return out;
    }
    std::vector<KPrompt> asked;
    int button = QMessageBox::Ok;
    QString name;
};

} // namespace

TEST(FreeRectangleItem, HoverPicksTheHandleAndDraggingMovesResizesOrTurns)
{
    QGraphicsScene scene;
    // The scene takes ownership with `addItem`, so the item is not deleted here.
    auto* r = new FreeRectangle;
    scene.addItem(r);
    EXPECT_EQ(r->rect(), QRectF(0, 0, 300, 200));
    EXPECT_EQ(r->framePen().color(), QColor(Qt::green));
    EXPECT_EQ(r->framePen().width(), 4);
    EXPECT_EQ(r->axisPen().widthF(), 2);
    struct Case {
        QPointF at;
        int state;
        Qt::CursorShape cursor;
        Qt::GlobalColor frame;
        Qt::GlobalColor axes;
    };
    // The corner points lie 5 to 10 px inside the 300 x 200 rectangle, (160, 110) lies 10 px from
    // the centre (150, 100) on both axes, and (60, 50) is near neither. Opposite corners share a
    // diagonal cursor. Turning is offered on hover even while rotation is still disabled.
    const Case cases[] = {
        {{5, 5}, FreeRectangle::Resize, Qt::SizeFDiagCursor, Qt::red, Qt::darkYellow},
        {{295, 195}, FreeRectangle::Resize, Qt::SizeFDiagCursor, Qt::red, Qt::darkYellow},
        {{290, 10}, FreeRectangle::Resize, Qt::SizeBDiagCursor, Qt::red, Qt::darkYellow},
        {{10, 190}, FreeRectangle::Resize, Qt::SizeBDiagCursor, Qt::red, Qt::darkYellow},
        {{160, 110}, FreeRectangle::Rotate, Qt::PointingHandCursor, Qt::blue, Qt::yellow},
        {{60, 50}, FreeRectangle::Move, Qt::OpenHandCursor, Qt::blue, Qt::darkYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        hover(scene, *r, c.at);
        EXPECT_EQ(r->handleState(), c.state);
        EXPECT_EQ(r->cursor().shape(), c.cursor);
        EXPECT_EQ(r->framePen().color(), QColor(c.frame));
        EXPECT_EQ(r->framePen().width(), 5);
        EXPECT_EQ(r->axisPen().color(), QColor(c.axes));
        EXPECT_EQ(r->axisPen().widthF(), 4);
        EXPECT_EQ(r->framePen().capStyle(), Qt::SquareCap);
        EXPECT_EQ(r->framePen().joinStyle(), Qt::BevelJoin);
    }
    hover(scene, *r, {60, 50}, QEvent::GraphicsSceneHoverLeave);
    EXPECT_EQ(r->handleState(), FreeRectangle::Idle);
    EXPECT_EQ(r->framePen().color(), QColor(Qt::green));

    // Rotation only when enabled; the angle follows the drag right of the centre.
    drag(scene, *r, {150, 100}, {250, 100});
    EXPECT_EQ(r->angle(), 0);
    r->setRotationEnabled(true);
    // Ten pixels of horizontal travel make one degree: from x = 150 to 250 is 100 px, hence 10.
    // The same drag left the angle at 0 while rotation was disabled.
    drag(scene, *r, {150, 100}, {250, 100});
    EXPECT_EQ(r->angle(), 10);
    drag(scene, *r, {150, 100}, {-3400, 100});
    // The drag covers -3550 px, which is -355 degrees, and is added to the 10 already there: -345.
    // `fmod` keeps the sign of its first operand, so the angle stays negative instead of wrapping
    // to 15.
    EXPECT_EQ(r->angle(), int(std::fmod(std::trunc(-355.0 + 10), 360.0)));
    EXPECT_GE(r->angle(), -359);
    // The following drags are written in unrotated coordinates, so the turn is undone before the
    // resizing begins.
    r->setRotation(0);
    r->setRotationEnabled(false);

    // Resizing at the bottom-right corner lays out the lines and labels anew.
    drag(scene, *r, {298, 198}, {98, 98});
    // The corner travels (-200, -100), taking 300 x 200 to 100 x 100. The centre line runs from
    // the bottom edge to the top, and the x axis from the centre to the right edge, where its
    // label sits.
    EXPECT_EQ(r->rect(), QRectF(0, 0, 100, 100));
    EXPECT_EQ(r->centreLine(), QLineF(50, 100, 50, 0));
    EXPECT_EQ(r->xAxis(), QLineF(50, 50, 100, 50));
    EXPECT_EQ(r->xLabelPos(), QPointF(100, 50));
    // The top-left dragged past the bottom-right: 300 x 100.
    drag(scene, *r, {2, 2}, {150, 150});
    EXPECT_EQ(r->rect().size(), QSizeF(300, 100));
    // Small enough that a corner and the centre are both in reach: the corner wins.
    const QPointF corner = r->rect().bottomRight() - QPointF(2, 2);
    // The grab point is 2 px inside the corner and travels (-280, -70), so 300 x 100 becomes 20 x
    // 30. The centre is then only 10 and 15 px from the corner, which makes both handles compete
    // on the next hover.
    drag(scene, *r, corner, corner - QPointF(280, 70));
    EXPECT_EQ(r->rect().size(), QSizeF(20, 30));
    hover(scene, *r, r->centre());
    EXPECT_EQ(r->handleState(), FreeRectangle::Resize);
    // Moving puts the centre under the cursor.
    drag(scene, *r, corner + QPointF(100, 0), corner + QPointF(100, 0));
    // Forty pixels from the centre on both axes is outside such a small rectangle and beyond the
    // reach of its corner and centre handles, which leaves the move state. This works because the
    // event is sent to the item directly.
    const QPointF grab = r->centre() + QPointF(40, 40);
    hover(scene, *r, grab);
    ASSERT_EQ(r->handleState(), FreeRectangle::Move);
    mouse(scene, *r, QEvent::GraphicsSceneMousePress, grab);
    // This event is built by hand because its target is known in scene coordinates, while `mouse`
    // takes item coordinates. The item position is mapped before sending, since handling the event
    // changes the item's transform.
    QGraphicsSceneMouseEvent move(QEvent::GraphicsSceneMouseMove);
    move.setScenePos(QPointF(500, 400));
    move.setPos(r->mapFromScene(QPointF(500, 400)));
    move.setButtons(Qt::LeftButton);
    scene.sendEvent(r, &move);
    EXPECT_EQ(r->mapToScene(r->centre()), QPointF(500, 400));
}

TEST(MarkerItem, TwoSolidLinesOfTheGivenLengthWidthAndColour)
{
    const Marker m(100, 2, Qt::magenta);
    EXPECT_EQ(m.pen().color(), QColor(Qt::magenta));
    EXPECT_EQ(m.pen().width(), 2);
    EXPECT_EQ(m.pen().style(), Qt::SolidLine);
    EXPECT_EQ(m.pen().capStyle(), Qt::SquareCap);
    EXPECT_EQ(m.pen().joinStyle(), Qt::BevelJoin);
    QList<QLineF> lines;
    for (QGraphicsItem* child : m.childItems())
        lines << qgraphicsitem_cast<QGraphicsLineItem*>(child)->line();
    EXPECT_EQ(lines, QList<QLineF>({QLineF(-100, 0, 100, 0), QLineF(0, -100, 0, 100)}));
}

namespace {

// Fixture for the windows that create models. It prepares the vision folder and the contour list,
// and makes sure that the builder opens its database in the folder of the running test.
class ModelWindows : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(ov::visionFolder()));
        KContourView::ins()->initDatabase();
        // The builder's database connection belongs to this application directory.
        if (QSqlDatabase::contains(QStringLiteral("Source"))) {
            // A builder reuses an existing "Source" connection, which would still point at the
            // folder of an earlier test. The handle returned by `database` is a temporary that
            // ends with this statement; `removeDatabase` needs that, because Qt warns about a
            // connection that is still in use when a copy of it exists.
            QSqlDatabase::database(QStringLiteral("Source")).close();
            QSqlDatabase::removeDatabase(QStringLiteral("Source"));
        }
    }
    void TearDown() override
    {
        // The windows are destroyed while the folder and the services set up by the base fixture
        // are still there, so the base's teardown comes last.
        m_builder.reset();
        m_dialog.reset();
        HSCallLog::setEnabled(false);
        VisionTest::TearDown();
    }
    // A 640 x 480 picture with a ring and a dot inside the builder's rectangle.
    static QImage markPicture()
    {
        // At 200 px/mm the ring is 120 px across and centred at (320, 240). The small square is 30
        // px wide and 90 px to the side, so it begins 75 px from the centre, clear of the ring's
        // 60 px radius, and the two give separate contours.
        ov::peer::SimCamera cam(640, 480, 200);
        cam.addCircle(0, 0, 0.6, 0.3);
        cam.addRectangle(0.45, 0.1, 0.15, 0.15);
        return imageOf(cam.render(), 640, 480);
    }
    int tableRows(const QString& table, const QString& where = QString())
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("Source")));
        QString t = table;
        // Doubling the quotes makes any name a valid quoted SQL identifier. The two-argument `arg`
        // replaces both markers in one pass, so a percent sign in the table name is not taken as a
        // marker.
        t.replace('"', "\"\"");
        q.exec(QStringLiteral("select count(*) from \"%1\" %2").arg(t, where));
        // A missing table or a failed query gives -1, which keeps it apart from an existing but
        // empty table.
        return q.next() ? q.value(0).toInt() : -1;
    }

    std::unique_ptr<BuildModel> m_builder;
    std::unique_ptr<KCreateModel> m_dialog;
};

} // namespace

TEST_F(ModelWindows, TheBuilderSetsUpItsLocatorDatabaseAndModelList)
{
    // The list should show plain models alone: the text file is dropped by its suffix, while
    // `Circle.hdb` and the `standardShape` file are model files that recognition generates for
    // itself.
    for (const char* f : {"Circle.hdb", "b.hdb", "A.hdb", "notes.txt", "standardShapeL90.hdb"})
        ASSERT_TRUE(m_dir.writeFile(QStringLiteral("vision/") + f, "x"));
    HSCallLog::setEnabled(true);
    HSCallLog::clear();
    m_builder = std::make_unique<BuildModel>(markPicture());
    const QStringList calls = HSCallLog::entries();
    const QStringList expected = {"AddView(\"EditView\")",
                                  "AddImage(\"GrayImage\")",
                                  "SetDatabase(",
                                  "SetToolUseEntireImage(false)",
                                  "SetInputGreyScaleImage(\"GrayImage\")",
                                  "SetInputGreyScaleImageView(\"EditView\")",
                                  "SetUnitsOrientation(1)"};
    // The expected calls must appear in this order, with any others allowed in between. The index
    // moves forward only, so a call that comes too early is not found, and after one miss the
    // remaining expectations fail too.
    int at = 0;
    for (const QString& e : expected) {
        while (at < calls.size() && !calls[at].contains(e))
            ++at;
        EXPECT_LT(at, calls.size()) << e.toStdString();
    }
    EXPECT_EQ(m_builder->modelFiles(), QStringList({"A.hdb", "b.hdb"}));
    EXPECT_EQ(m_builder->windowTitle(), QStringLiteral("创建模型"));
    // The window takes four fifths of the picture: 640 x 480 becomes 512 x 384.
    EXPECT_EQ(m_builder->size(), QSize(512, 384));
    EXPECT_EQ(m_builder->windowModality(), Qt::ApplicationModal);
    // The tests follow the builder through its modes: 2 after construction, 3 after a successful
    // build, 4 while the origin is picked, 5 while reference points are placed and 1 once a right
    // click ends that.
    EXPECT_EQ(m_builder->builderMode(), 2);
    // A second window reuses the connection; a null picture gives 800 x 600.
    BuildModel second{QImage()};
    EXPECT_EQ(QSqlDatabase::connectionNames().count(QStringLiteral("Source")), 1);
    EXPECT_EQ(second.size(), QSize(800, 600));
}

TEST_F(ModelWindows, AFailedDatabaseOpenIsLoggedAndBuildingStillWorks)
{
    // A plain file takes the place of the folder, so the database inside it can't be opened. The
    // message log is created before the builder because the failure is reported during
    // construction.
    ASSERT_TRUE(QDir(ov::visionFolder()).removeRecursively());
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("vision"), "not a folder"));
    MessageLog messages;
    m_builder = std::make_unique<BuildModel>(markPicture());
    EXPECT_EQ(messages.containing(QStringLiteral("Open db failed!")).size(), 1);
    // Contours come from the locator and not from the database, so the build succeeds although no
    // table can be written.
    m_builder->startBuild();
    EXPECT_TRUE(m_builder->hasContours());
}

TEST_F(ModelWindows, BuildingTicksEveryContourAndPutsTheOriginOnTheLargest)
{
    m_builder = std::make_unique<BuildModel>(markPicture());
    HSCallLog::setEnabled(true);
    HSCallLog::clear();
    m_builder->startBuild();
    ASSERT_TRUE(m_builder->hasContours());
    const auto contours = m_builder->contours();
    ASSERT_GE(contours.size(), 2u);
    // The contours are sorted by rising point count, so the largest is the last one. The table
    // counts the other way round: its index 0 belongs to `contours.back()`, as the point count
    // read below shows.
    for (size_t i = 1; i < contours.size(); ++i)
        EXPECT_LE(contours[i - 1].size(), contours[i].size());
    QListWidget* list = m_builder->contourList();
    ASSERT_EQ(list->count(), int(contours.size()));
    for (int r = 0; r < list->count(); ++r) {
        EXPECT_EQ(list->item(r)->text(), QString::number(r));
        EXPECT_EQ(list->item(r)->checkState(), Qt::Checked);
    }
    EXPECT_EQ(m_builder->selectAllButton()->text(), QStringLiteral("全不选"));
    // A row is 25 px high. Up to six rows are shown in full, so 6 contours give 150 px, but from
    // seven on the list shrinks to five rows, 125 px, and scrolls.
    const int rows = list->count() > 6 ? 5 : list->count();
    EXPECT_EQ(list->height(), 25 * rows);
    EXPECT_EQ(m_builder->builderMode(), 3);
    EXPECT_EQ(m_builder->modelOrigin(), contours.back().boundingRect().center());
    EXPECT_EQ(tableRows("model1"), list->count());
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("Source")));
    ASSERT_TRUE(q.exec(QStringLiteral("select PCount from model1 where CIndex = 0")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), contours.back().size());
    const QStringList calls = HSCallLog::entries();
    for (const char* c : {"SetOriginRotation(0)", "SetAutomaticLevels(true)", "SetFeatureSelection(4)",
                          "SetContrastThresholdMode(0)", "Build()"})
        EXPECT_FALSE(calls.filter(QLatin1String(c)).isEmpty()) << c;
    // The 300 x 200 rectangle is centred on the 640 x 480 picture: its left edge is 320 - 150 =
    // 170 and its top edge 240 - 100 = 140.
    EXPECT_FALSE(calls.filter(QStringLiteral("SetBoundingAreaTop(140)")).isEmpty());
    EXPECT_FALSE(calls.filter(QStringLiteral("SetBoundingAreaLeft(170)")).isEmpty());
}

TEST_F(ModelWindows, AFeaturelessAreaOrTheLineOptionBuildNothing)
{
    // An even grey picture has no edges at all, so the build ends with the message about missing
    // contours.
    m_builder = std::make_unique<BuildModel>(imageOf(std::vector<unsigned char>(640 * 480, 90), 640, 480));
    Prompts prompts;
    m_builder->startBuild();
    EXPECT_FALSE(m_builder->hasContours());
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("没有轮廓!")}));
    m_builder = std::make_unique<BuildModel>(markPicture());
    // With the line option ticked, starting a build makes the rectangle rotatable and extracts no
    // contour. This is not treated as a failure: the prompt count at the end is still the one from
    // the flat picture.
    m_builder->lineOption()->setChecked(true);
    m_builder->startBuild();
    EXPECT_FALSE(m_builder->hasContours());
    EXPECT_TRUE(m_builder->rectangle()->rotationEnabled());
    // "T" without an instance.
    QTest::keyRelease(m_builder.get(), Qt::Key_T);
    EXPECT_EQ(prompts.texts().size(), 1);
}

TEST_F(ModelWindows, DeletingTickedContoursKeepsTheRestByIndex)
{
    m_builder = std::make_unique<BuildModel>(markPicture());
    m_builder->startBuild();
    QListWidget* list = m_builder->contourList();
    const int n = list->count();
    ASSERT_GE(n, 2);
    Prompts prompts;
    // After a build every row is ticked, and the button then offers to deselect, so one click
    // clears them all.
    m_builder->selectAllButton()->click(); // untick all
    EXPECT_TRUE(m_builder->checkedRows().isEmpty());
    m_builder->delContourByIndex();
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("没有轮廓或没有选中!")}));
    // Delete every row but the largest.
    for (int r = 1; r < n; ++r)
        list->item(r)->setCheckState(Qt::Checked);
    // The log is switched on after the build, so that it holds just the calls made by the
    // deletion.
    HSCallLog::setEnabled(true);
    HSCallLog::clear();
    m_builder->delContourByIndex();
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(HSCallLog::entries().filter(QStringLiteral("RemoveModelEdgePath")).size(), n - 1);
    // Deleted contours keep their table rows and are marked with `Exist = 0`. The indexes of the
    // remaining ones therefore do not shift, and index 0 still means the largest contour.
    EXPECT_EQ(tableRows("model1", QStringLiteral("where Exist = 0")), n - 1);
    EXPECT_EQ(m_builder->removedIndexes().size(), n - 1);
    EXPECT_FALSE(m_builder->removedIndexes().contains(0));
    // The remaining row was unticked, so it has to be ticked to reach the check for the last
    // contour; otherwise the message about an empty selection would come instead.
    list->item(0)->setCheckState(Qt::Checked);
    m_builder->delContourByIndex();
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("至少保留一条轮廓!"));

    // The save leaves the deleted contours out, however many points they had.
    prompts.name = QStringLiteral("m1.hdb");
    // The window is shown first, so that its being hidden afterwards proves that the save closed
    // it.
    m_builder->show();
    m_builder->saveModel();
    const QPolygon saved = KContourView::ins()->contour(QStringLiteral("m1.hdb"));
    // The stored polygon holds the points of the kept contour and one extra point. It is shifted
    // so that its bounding box begins at (0, 0), whatever its place in the picture was.
    EXPECT_EQ(saved.size(), m_builder->contours().back().size() + 1);
    EXPECT_EQ(saved.boundingRect().topLeft(), QPoint(0, 0));
    EXPECT_TRUE(QFile::exists(ov::visionFolder() + QStringLiteral("/m1.hdb")));
    EXPECT_FALSE(m_builder->isVisible());

    // The saved file opens again with its kept contour.
    BuildModel reopened(markPicture());
    reopened.loadModel(QStringLiteral("m1.hdb"));
    EXPECT_TRUE(reopened.fromOutside());
    EXPECT_FALSE(reopened.nameField()->isEnabled());
    // The suffix is cut from the name when a model is loaded, and the name field is locked because
    // the name is bound to the file.
    EXPECT_EQ(reopened.modelName(), QStringLiteral("m1"));
    EXPECT_TRUE(reopened.hasContours());
}

TEST_F(ModelWindows, NamesAreQuotedIdentifiersAndSavePathsBareFileNames)
{
    m_builder = std::make_unique<BuildModel>(markPicture());
    // The quotes and the semicolon would end the identifier if the name were pasted into the
    // statement as it is. A single table in the database, carrying the whole name, shows that it
    // was taken as one identifier.
    m_builder->setModelName(QStringLiteral("a \"b\"; drop table model1"));
    m_builder->startBuild();
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("Source")));
    ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from sqlite_master where type = 'table'")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(tableRows(QStringLiteral("a \"b\"; drop table model1")), m_builder->contourList()->count());
    Prompts prompts;
    prompts.name = QStringLiteral("../outside.hdb");
    m_builder->saveModel();
    // The path would have climbed one level above the vision folder, so that is where the file is
    // looked for. The refusal is reported to the user instead of silently using another name.
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("outside.hdb"))));
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("模型名称只能是文件名"));
}

TEST_F(ModelWindows, OriginReferencePointsAndKeys)
{
    m_builder = std::make_unique<BuildModel>(markPicture());
    m_builder->resize(640, 480);
    m_builder->startBuild();
    Prompts prompts;
    m_builder->pickOrigin();
    EXPECT_EQ(m_builder->builderMode(), 4);
    // Mouse events need whole view pixels, so mapping the scene point there and back can lose a
    // fraction. The picked origin is therefore compared within 2 px.
    const QPoint click = m_builder->mapFromScene(QPointF(300, 250));
    QTest::mouseClick(m_builder->viewport(), Qt::LeftButton, {}, click);
    const QPointF origin = m_builder->modelOrigin();
    EXPECT_LT(QLineF(origin, QPointF(300, 250)).length(), 2.0);
    prompts.button = QMessageBox::Yes;
    m_builder->referencePoints();
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("是否启用辅助定位")}));
    EXPECT_EQ(m_builder->builderMode(), 5);
    QTest::mouseClick(m_builder->viewport(), Qt::LeftButton, {}, m_builder->mapFromScene(QPointF(350, 250)));
    EXPECT_EQ(m_builder->rnum(), 1);
    // The model being edited is the last one in the locator, so the click must have reached that
    // model and not just raised the builder's own counter.
    EXPECT_EQ(m_builder->editLocator().GetModel(m_builder->editLocator().GetModelCount() - 1)->GetReferencePointCount(),
              1);
    QTest::mouseClick(m_builder->viewport(), Qt::RightButton, {}, click);
    EXPECT_EQ(m_builder->builderMode(), 1);
    const QPointF before = m_builder->originMarker()->pos();
    QTest::keyRelease(m_builder.get(), Qt::Key_A);
    QTest::keyRelease(m_builder.get(), Qt::Key_Down);
    // A moves one pixel left and the Down key one pixel down, as y grows downwards in the scene.
    // The marker and the stored origin must move together, or the saved model would differ from
    // what is shown.
    EXPECT_EQ(m_builder->originMarker()->pos(), before + QPointF(-1, 1));
    EXPECT_EQ(m_builder->modelOrigin(), before + QPointF(-1, 1));
    QMouseEvent hoverMove(QEvent::MouseMove, click, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_builder->viewport(), &hoverMove);
    EXPECT_TRUE(m_builder->mouseLabel()->text().startsWith(QStringLiteral("(X:")));
    prompts.button = QMessageBox::No;
    m_builder->referencePoints();
    EXPECT_EQ(m_builder->builderMode(), 1);
}

TEST_F(ModelWindows, TheDialogExtractsErasesRestoresAndSaves)
{
    // The circle is 1.0 mm at 100 px/mm, so it is 100 px across around (200, 150). The larger
    // selection used below, 160 px square, surrounds it with a 30 px margin.
    ov::peer::SimCamera cam(400, 300, 100);
    cam.addCircle(0, 0, 1.0);
    m_dialog = std::make_unique<KCreateModel>(imageOf(cam.render(), 400, 300));
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("创建模型"));
    EXPECT_EQ(m_dialog->size(), QSize(800, 600));
    EXPECT_EQ(m_dialog->tabs()->count(), 4);
    EXPECT_EQ(m_dialog->tabs()->tabText(3), QStringLiteral("设置识别点"));
    QWidget* w = m_dialog.get();
    // The arguments are picture points, mapped to the screen on each call because the view can be
    // scaled. The move is built by hand so that it carries the held left button.
    const auto drag = [&](const QPoint& a, const QPoint& b) {
        QTest::mousePress(w, Qt::LeftButton, {}, m_dialog->toScreen(a));
        QMouseEvent held(QEvent::MouseMove, m_dialog->toScreen(b), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &held);
        QTest::mouseRelease(w, Qt::LeftButton, {}, m_dialog->toScreen(b));
    };
    // Too small a selection: nothing.
    drag({100, 100}, {108, 108});
    EXPECT_TRUE(m_dialog->contourPoints().isEmpty());
    drag({120, 70}, {280, 230});
    ASSERT_GT(m_dialog->contourPoints().size(), 20);
    // The points keep clear of the selection's border, so the border itself has not been picked up
    // as a contour.
    for (const QPoint& p : m_dialog->contourPoints()) {
        EXPECT_GT(p.x(), 121);
        EXPECT_LT(p.y(), 229);
    }
    EXPECT_LE((m_dialog->recognitionPoint() - QPoint(200, 150)).manhattanLength(), 2);

    // Erase the points near one spot, then restore them: they come back at the end.
    const QPoint spot = m_dialog->contourPoints().first();
    const int all = m_dialog->contourPoints().size();
    m_dialog->tabs()->setCurrentIndex(1);
    // Press and release on the same spot act as a single dab of the eraser. Tab 1 erases, tab 2
    // restores and tab 3 sets the recognition point.
    drag(spot, spot);
    const QPolygon erasedList = m_dialog->erasedPoints();
    const int erased = erasedList.size();
    EXPECT_GT(erased, 0);
    EXPECT_EQ(m_dialog->contourPoints().size(), all - erased);
    m_dialog->tabs()->setCurrentIndex(2);
    drag(spot, spot);
    EXPECT_TRUE(m_dialog->erasedPoints().isEmpty());
    EXPECT_EQ(m_dialog->contourPoints().size(), all);
    // Restored points are appended in the order in which they were erased. The number of points is
    // as before, but the order within the contour is not.
    EXPECT_EQ(m_dialog->contourPoints().mid(all - erased), erasedList);
    m_dialog->tabs()->setCurrentIndex(3);
    drag({10, 20}, {10, 20});
    // Screen positions are whole pixels, so the point is compared after the same round trip and
    // not with (10, 20) itself.
    EXPECT_EQ(m_dialog->recognitionPoint(), m_dialog->toPicture(m_dialog->toScreen({10, 20})));

    // The zoom stays within 0.1 and 100.
    for (int i = 0; i < 200; ++i) {
        // One event is a single wheel notch of 120 units. Two hundred of them are enough to run
        // into the upper limit.
        QWheelEvent e(QPointF(300, 300), QPointF(300, 300), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    }
    EXPECT_DOUBLE_EQ(m_dialog->viewScale(), 100.0);

    Prompts prompts;
    prompts.button = QMessageBox::No;
    m_dialog->show();
    // Answering No makes the dialog reject the close event, so `close` returns false. No is also
    // the default button, which keeps an accidental Enter from discarding the contour.
    EXPECT_FALSE(m_dialog->close());
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("确定放弃创建吗")}));
    EXPECT_EQ(prompts.asked.back().defaultButton, int(QMessageBox::No));
    prompts.name.clear(); // the name dialog is taken as given
    prompts.asked.clear();
    // The counter is shared by the dialogs of the process, so the test compares with its present
    // value instead of a fixed number.
    const int counter = KCreateModel::modelCounter();
    prompts.name = QStringLiteral("custom%1").arg(counter);
    m_dialog->save();
    EXPECT_EQ(prompts.asked.front().initialText, QStringLiteral("custom%1").arg(counter));
    EXPECT_EQ(KCreateModel::modelCounter(), counter + 1);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(KContourView::ins()->contour(prompts.name).size(), all + 1);

    // Nothing to save: one box, and closing asks nothing.
    KCreateModel empty{QImage()};
    prompts.asked.clear();
    empty.save();
    EXPECT_EQ(prompts.texts(), QStringList({QStringLiteral("没有轮廓")}));
    empty.show();
    EXPECT_TRUE(empty.close());
    EXPECT_EQ(prompts.asked.size(), 1u);
}

TEST_F(ModelWindows, TheViewReplacesItsModelWindowOfTheChosenKind)
{
    KVisionView* v = KVisionView::ins();
    v->setByHexsight(true);
    v->createModel();
    EXPECT_NE(qobject_cast<BuildModel*>(v->modelWindow()), nullptr);
    // A `QPointer` turns null when its object is destroyed, which lets the test see the end of the
    // first window without owning it.
    QPointer<QWidget> first = v->modelWindow();
    v->setByHexsight(false);
    v->createModel();
    EXPECT_NE(qobject_cast<KCreateModel*>(v->modelWindow()), nullptr);
    // The old window is released with a deferred delete, and no event loop runs here to carry it
    // out, so the posted event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // The view is a shared instance, so the chosen kind is put back for later tests.
    v->setByHexsight(true);
}
