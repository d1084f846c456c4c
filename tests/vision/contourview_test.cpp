// The contour model list on a real "OVVision.db" in a temporary data directory.
#include "base/kpromptservice.h"
#include "tests/vision/visionfixture.h"
#include "vision/kcontourview.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Opens the contour view's database in a fresh data folder for each test and plays the operator
// through answer(), which must be called before a store because a store asks for the name. m_asked
// records what was asked, and tableSql() looks into the file independently of the view.
class ContourModels : public VisionTest {
protected:
    void SetUp() override
    {
        VisionTest::SetUp();
        KContourView::ins()->initDatabase();
    }
    void TearDown() override
    {
        // The view is a singleton, so the current name would otherwise carry over into the next
        // test.
        KContourView::ins()->setCurrentName(QString());
        VisionTest::TearDown();
    }

    // The name dialog answers `name` (empty: cancelled), the overwrite box `overwrite`.
    void answer(const QString& name, int overwrite = QMessageBox::Ok)
    {
        // Emptied on each call, so m_asked[0] is the first prompt after the latest answer().
        m_asked.clear();
        // The name and the button are captured by value because the responder runs after answer()
        // has returned.
        KPromptService::ins()->setResponder([this, name, overwrite](const KPrompt& p) {
            m_asked << p;
            KPromptAnswer a;
            // Text prompts get the name; prompts of another kind are taken for the overwrite box
            // and get the button.
            if (p.kind == KPrompt::Text) {
                a.accepted = !name.isEmpty();
                a.text = name;
            } else {
                a.button = overwrite;
            }
            return a;
        });
    }

    // What the database file holds, read through a connection of its own.
    QStringList tableSql() const
    {
        QStringList out;
        {
            // The inner block destroys the query and the connection object before removeDatabase()
            // is called. Qt requires that no object still uses a connection being removed.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            d.setDatabaseName(m_dir.file(QStringLiteral("data/OVVision.db")));
            if (d.open()) {
                // Sorted by name and lowercased, so the comparison depends neither on the order of
                // creation nor on the case of the SQL.
                QSqlQuery q(QStringLiteral("select sql from sqlite_master where type = 'table' order by name"), d);
                while (q.next())
                    out << q.value(0).toString().toLower();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return out;
    }

    QList<KPrompt> m_asked;
};

QPolygon points(std::initializer_list<QPoint> l) { return QPolygon(QVector<QPoint>(l)); }

} // namespace

TEST_F(ContourModels, TheFirstOpenCreatesTheFolderTheFileAndTheTwoTables)
{
    EXPECT_TRUE(QDir(m_dir.file(QStringLiteral("vision"))).exists());
    EXPECT_EQ(tableSql(),
              QStringList({"create table contour ( name varchar(50), x int, y int )",
                           "create table model ( name varchar(50) )"}));
    EXPECT_TRUE(KContourView::ins()->contourNames().isEmpty());
    EXPECT_TRUE(KContourView::ins()->currentName().isEmpty());

    // A second call in the same run reads nothing again.
    answer(QStringLiteral("a"));
    ASSERT_TRUE(KContourView::ins()->storeModel(points({{0, 0}}), QString()));
    // The list is emptied by hand while "a" stays in the database. If the second initDatabase()
    // read the tables again, "a" would reappear.
    KContourView::ins()->setContourNames({});
    KContourView::ins()->initDatabase();
    EXPECT_TRUE(KContourView::ins()->contourNames().isEmpty());
    // After the connection went, the stored names come back.
    KContourView::ins()->closeDatabase();
    KContourView::ins()->initDatabase();
    EXPECT_EQ(KContourView::ins()->contourNames(), QStringList({"a"}));
    EXPECT_EQ(KContourView::ins()->currentName(), QStringLiteral("a"));
    EXPECT_EQ(KContourView::ins()->contour(QStringLiteral("a")), points({{0, 0}}));
}

TEST_F(ContourModels, AFailedOpenIsLoggedAndLeavesAnEmptyList)
{
    KContourView::ins()->closeDatabase();
    ASSERT_TRUE(QFile::remove(m_dir.file(QStringLiteral("data/OVVision.db"))));
    // A folder takes the place of the database file, so SQLite cannot open it. The view was closed
    // first, as initDatabase() does nothing while its connection stands.
    ASSERT_TRUE(QDir().mkpath(m_dir.file(QStringLiteral("data/OVVision.db"))));
    MessageLog messages;
    KContourView::ins()->initDatabase();
    EXPECT_EQ(messages.of(QtWarningMsg).filter(QStringLiteral("轮廓模型数据库打开失败 ")).size(), 1);
    EXPECT_TRUE(KContourView::ins()->contourNames().isEmpty());
    answer(QStringLiteral("a"));
    // A name is given, so the refusal comes from the missing database and not from a cancelled
    // dialog.
    EXPECT_FALSE(KContourView::ins()->storeModel(points({{1, 2}}), QString()));
    EXPECT_TRUE(KContourView::ins()->contourNames().isEmpty());
    EXPECT_TRUE(KContourView::ins()->contour(QStringLiteral("a")).isEmpty());
}

TEST_F(ContourModels, StoringAsksForTheNameAndKeepsThePointOrder)
{
    KContourView* c = KContourView::ins();
    const QPolygon first = points({{5, 1}, {0, 0}, {3, 9}, {2, 2}});
    answer(QStringLiteral("mark"));
    ASSERT_TRUE(c->storeModel(first, QStringLiteral("circle1")));
    // One prompt only: a new name needs no overwrite question. The second argument of storeModel()
    // is just the proposal shown in the dialog, and the answer decides the name.
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].kind, KPrompt::Text);
    EXPECT_EQ(m_asked[0].text, QStringLiteral("模型名称"));
    EXPECT_EQ(m_asked[0].initialText, QStringLiteral("circle1"));
    EXPECT_EQ(c->contour(QStringLiteral("mark")), first);
    EXPECT_EQ(c->currentName(), QStringLiteral("mark"));

    // A quote in the name is only a character.
    const QString quoted = QStringLiteral("it's\"; drop table model; --");
    answer(quoted);
    // The name must be stored as data and never run as SQL: both models can still be read
    // afterwards, so the table has not been dropped.
    ASSERT_TRUE(c->storeModel(points({{7, 7}}), QString()));
    EXPECT_EQ(c->contourNames(), QStringList({"mark", quoted}));
    EXPECT_EQ(c->contour(quoted), points({{7, 7}}));

    // An empty answer means a cancelled dialog, and the two stored models stay as they are.
    answer(QString());
    EXPECT_FALSE(c->storeModel(first, QStringLiteral("x")));
    EXPECT_EQ(c->contourNames().size(), 2);
}

TEST_F(ContourModels, AnExistingNameIsReplacedOnlyAfterConfirmation)
{
    KContourView* c = KContourView::ins();
    answer(QStringLiteral("a"));
    ASSERT_TRUE(c->storeModel(points({{1, 1}, {2, 2}}), QString()));
    answer(QStringLiteral("b"));
    ASSERT_TRUE(c->storeModel(points({{3, 3}}), QString()));

    answer(QStringLiteral("a"), QMessageBox::Cancel);
    EXPECT_FALSE(c->storeModel(points({{9, 9}}), QString()));
    // The name is asked first, then the overwrite question. After Cancel neither the old points
    // nor the current name "b" have changed.
    ASSERT_EQ(m_asked.size(), 2);
    EXPECT_EQ(m_asked[1].text, QStringLiteral("将覆盖已经存在该名字的模型哦 "));
    EXPECT_EQ(m_asked[1].buttons, int(QMessageBox::Ok | QMessageBox::Cancel));
    EXPECT_EQ(c->contour(QStringLiteral("a")), points({{1, 1}, {2, 2}}));
    EXPECT_EQ(c->currentName(), QStringLiteral("b"));

    answer(QStringLiteral("a"), QMessageBox::Ok);
    EXPECT_TRUE(c->storeModel(points({{9, 9}}), QString()));
    EXPECT_EQ(c->contour(QStringLiteral("a")), points({{9, 9}}));
    // The replaced model moves to the end of the list, as if it had been removed and stored anew.
    EXPECT_EQ(c->contourNames(), QStringList({"b", "a"}));
    EXPECT_EQ(c->currentName(), QStringLiteral("a"));
}

TEST_F(ContourModels, RemovingMakesTheFirstNameCurrentAndDeletesOnlyItsOwnModelFile)
{
    KContourView* c = KContourView::ins();
    for (const char* n : {"a", "b", "c"}) {
        answer(QString::fromLatin1(n));
        ASSERT_TRUE(c->storeModel(points({{1, 1}}), QString()));
    }
    // The model file carries the model's name and lies in the vision folder. The file "keep" lies
    // one level above, as the target for the name tried below.
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("vision/c"), "model"));
    ASSERT_TRUE(m_dir.writeFile(QStringLiteral("keep"), "outside"));
    c->removeModel(QStringLiteral("c"));
    EXPECT_EQ(c->contourNames(), QStringList({"a", "b"}));
    // "c" was current as the last one stored, so its removal has to pick another, and that is the
    // first in the list.
    EXPECT_EQ(c->currentName(), QStringLiteral("a"));
    EXPECT_FALSE(QFile::exists(m_dir.file(QStringLiteral("vision/c"))));
    EXPECT_TRUE(c->contour(QStringLiteral("c")).isEmpty());

    // A name that climbs out of the folder reaches no file.
    answer(QStringLiteral("../keep"));
    ASSERT_TRUE(c->storeModel(points({{1, 1}}), QString()));
    // From the vision folder this name would lead to "keep". The entry leaves the list, but the
    // file stays.
    c->removeModel(QStringLiteral("../keep"));
    EXPECT_TRUE(QFile::exists(m_dir.file(QStringLiteral("keep"))));
    EXPECT_EQ(c->contourNames(), QStringList({"a", "b"}));

    c->removeModel(QStringLiteral("a"));
    c->removeModel(QStringLiteral("b"));
    EXPECT_TRUE(c->contourNames().isEmpty());
    EXPECT_TRUE(c->currentName().isEmpty());
}

TEST_F(ContourModels, TheModelRevisionFollowsStoresRemovalsAndTheCurrentName)
{
    KContourView* c = KContourView::ins();
    // A copy to compare with, taken again after each change so that each step is tested by itself.
    KContourView::Revision r = c->modelRevision();
    answer(QStringLiteral("a"));
    ASSERT_TRUE(c->storeModel(points({{1, 1}}), QString()));
    EXPECT_NE(c->modelRevision(), r);
    EXPECT_EQ(c->modelRevision().name, QStringLiteral("a"));
    // The same name stored again is a new model.
    r = c->modelRevision();
    ASSERT_TRUE(c->storeModel(points({{2, 2}}), QString()));
    EXPECT_NE(c->modelRevision(), r);
    r = c->modelRevision();
    // The current name need not be a stored one; the revision follows it all the same.
    c->setCurrentName(QStringLiteral("other"));
    EXPECT_NE(c->modelRevision(), r);
    r = c->modelRevision();
    // Setting the same name again is no change, so the revision stays.
    c->setCurrentName(QStringLiteral("other"));
    EXPECT_EQ(c->modelRevision(), r);
    // "a" is not the current model at this point, but its removal still gives a new revision.
    c->removeModel(QStringLiteral("a"));
    EXPECT_NE(c->modelRevision(), r);
}

TEST_F(ContourModels, PaintFitsTheModelIntoEightTenthsOfTheItem)
{
    KContourView* c = KContourView::ins();
    // A 100 x 50 model: its corners and its reference point.
    answer(QStringLiteral("box"));
    // Coordinates 0 to 99 and 0 to 49 count as 100 and 50 pixels, both ends included. The last
    // point is the reference, drawn as a red cross instead of a green dot.
    ASSERT_TRUE(c->storeModel(points({{0, 0}, {99, 0}, {0, 49}, {99, 49}, {50, 25}}), QString()));
    c->setWidth(200);
    c->setHeight(200);
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::black);
    c->setModelUpdated(false);
    {
        QPainter p(&img);
        c->paint(&p);
    }
    EXPECT_TRUE(c->modelUpdated());
    // s = 0.8 / max(100 / 200, 50 / 200) = 1.6, shifted by (20, 60).
    EXPECT_EQ(img.pixelColor(20, 60), QColor(Qt::green));
    // The far corner: 20 + 158.4 and 60 + 78.4, cut to pixel (178, 138).
    EXPECT_EQ(img.pixelColor(int(20 + 99 * 1.6), int(60 + 49 * 1.6)), QColor(Qt::green));
    // The reference (50, 25) lands at 50 * 1.6 + 20 = 100 and 25 * 1.6 + 60 = 100. The two checks
    // look 5 pixels up and 5 to the right, on the arms of the cross.
    EXPECT_EQ(img.pixelColor(100, 100 - 5), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(100 + 5, 100), QColor(Qt::red));
    // Between the two upper corners nothing is drawn: the model's points are not joined by lines.
    EXPECT_EQ(img.pixelColor(30, 60), QColor(Qt::black));

    // A name without a model leaves the image black, but the update still counts as done.
    c->setCurrentName(QStringLiteral("none"));
    c->setModelUpdated(false);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        c->paint(&p);
    }
    EXPECT_TRUE(c->modelUpdated());
    QImage black(200, 200, QImage::Format_RGB32);
    black.fill(Qt::black);
    EXPECT_EQ(img, black);
}

TEST_F(ContourModels, ModelsFromPolylinesAreProposedAsCustomNames)
{
    KContourView* c = KContourView::ins();
    answer(QStringLiteral("line"));
    ASSERT_TRUE(c->modelFromPolylines({points({{10, 20}, {14, 20}})}, QPoint(12, 22)));
    // The counter starts at 1 in a run (this test may be repeated in one).
    const QString first = m_asked[0].initialText;
    ASSERT_TRUE(first.startsWith(QStringLiteral("custom")));
    const int n = first.mid(6).toInt();
    EXPECT_GE(n, 1);
    // The box (10, 20)-(14, 22) moved to the origin: the line's pixels in row order, then the reference.
    EXPECT_EQ(c->contour(QStringLiteral("line")), points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 2}}));
    answer(QString());
    EXPECT_FALSE(c->modelFromPolylines({points({{0, 0}, {3, 3}})}, QPoint(0, 0)));
    // The number goes up with each proposal, even though the first one was replaced by "line" in
    // the dialog.
    EXPECT_EQ(m_asked[0].initialText, QStringLiteral("custom%1").arg(n + 1));
}
