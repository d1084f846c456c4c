/*
 * Exercises the Z compensation from the four diagonal profiles to the files, the square table of Z
 * values and the test marks. A profile lists integer entries from the centre of the field
 * outwards, and zValue() turns an entry into a height between the two compensation limits. The
 * tests build the set "Z1", fill its profiles through the object's methods or directly in
 * m_curData, and then read back the files, the table or the entities to be marked. Expected table
 * cells are worked out separately with a spline along each diagonal.
 */
#include "base/kcallrecorder.h"
#include "calibfixture.h"
#include "calibration/cubicsplineinterpolator.h"
#include "calibration/kgalvocali.h"
#include "entity/kentitypolyline.h"
#include "marking/kcutter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

using ZCompensation = GalvoFixture;

// The set "Z1" of galvo 0, field 100, with Z count `count`.
void makeSet(int count)
{
    // The order matters: adding a set also loads it, which would overwrite a count or flag set
    // earlier. The recorder is cleared last so that a test sees only the calls it causes itself.
    KGalvoCali* g = KGalvoCali::ins();
    g->addGalvoCali(QStringLiteral("Z1"));
    g->m_curData.setZCount(count);
    g->m_curData.m_bUseZValue = true;
    g->loadZValue();
    KCallRecorder::ins()->clear();
}

// The diagonal's value at the abscissa of a cell, as a spline through its knots.
double profileAt(const QVector<int>& p, int h, double g, double L, double x)
{
    // Knot i lies on the diagonal at (i * g, i * g), a distance of sqrt(2) * i * g from the
    // centre. Knot 0 is the centre with the minimum limit, and knot i takes entry i - 1, so h
    // entries give h + 1 knots. With g 10 and L 100, knot 5 has the abscissa sqrt(5000 + 10000) -
    // 100, about 22.47.
    const KGalvoCali* gc = KGalvoCali::ins();
    std::vector<double> xs, ys;
    for (int i = 0; i <= h; ++i) {
        xs.push_back(std::sqrt(2 * (i * g) * (i * g) + L * L) - L);
        ys.push_back(i == 0 ? gc->fZCompensationMin() : gc->zValue(p[i - 1]));
    }
    double v = 0;
    EXPECT_TRUE(CubicSplineInterpolator(xs.data(), ys.data(), h + 1).evaluate(x, &v));
    return v;
}

double abscissa(int row, int col, int h, double g, double L)
{
    // Rows count downwards from the top, so y is h - row steps. For row 5, column 6 with h 5, g 10
    // and L 100 the distance is 10 and the result about 0.50, between the knots at 0 and about
    // 0.995.
    const double r = std::hypot((col - h) * g, (h - row) * g);
    return std::sqrt(r * r + L * L) - L;
}

TEST_F(ZCompensation, InitialProfilesFollowTheFieldCornerValue)
{
    makeSet(10);
    KGalvoCali* g = KGalvoCali::ins();
    // 10 equals the minimum limit, which is entry 0, so all five entries are 0. The value -10 used
    // next equals the maximum limit and puts 65535 at the corner.
    g->setCurZMaxComp(10);
    g->onBnClickedInitZValue();
    EXPECT_EQ(g->z1ValueList(), QVector<int>(5, 0));
    EXPECT_EQ(g->z4ValueList(), QVector<int>(5, 0));

    g->setCurZMaxComp(-10);
    g->onBnClickedInitZValue();
    const QVector<int> p = g->z2ValueList();
    ASSERT_EQ(p.size(), 5);
    EXPECT_EQ(p.last(), 65535);
    // Entries must rise strictly from the centre to the corner.
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(p[i], p[i - 1]);
    EXPECT_EQ(g->z3ValueList(), p);
    // Saved: the Z file, then the card's table, then the set file.
    EXPECT_TRUE(read("Z1.zvt").startsWith(QByteArray("10,1\r\n1,") + QByteArray::number(p[0])));
    EXPECT_TRUE(read("Z1.zvt").contains("5,65535,65535,65535,65535\r\n"));
    QFile table(m_app.dataDir() + QStringLiteral("/MarkGalvo1.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    EXPECT_TRUE(table.readAll().contains("[Z]\r\n"));
    EXPECT_EQ(QJsonDocument::fromJson(read("Z1.ovm")).object()["curZMaxComp"].toDouble(), -10);
    EXPECT_TRUE(m_prompts.isEmpty());
}

TEST_F(ZCompensation, ValuesOutsideTheLimitsOrEqualLimitsAreRefused)
{
    makeSet(10);
    KGalvoCali* g = KGalvoCali::ins();
    // Recognisable entries that a refused call must leave alone, in the property as well as in the
    // file.
    g->setZ1ValueList({1, 2, 3, 4, 5});
    const QByteArray zvt = read("Z1.zvt");
    struct Case {
        double lo, hi, want;
    };
    // The first two cases lie just outside either end of falling limits, the next two outside
    // rising ones. In the last case the value equals both limits and is still refused, because a
    // span of 0 gives no scale for the entries.
    const Case cases[] = {{10, -10, 11}, {10, -10, -10.5}, {-10, 10, -11}, {0, 5, 6}, {3, 3, 3}};
    for (const Case& c : cases) {
        m_prompts.clear();
        g->setFZCompensationMin(c.lo);
        g->setFZCompensationMax(c.hi);
        g->setCurZMaxComp(c.want);
        g->onBnClickedInitZValue();
        ASSERT_EQ(m_prompts.size(), 1) << c.want;
        EXPECT_EQ(m_prompts[0].icon, KPrompt::Warning);
        EXPECT_EQ(m_prompts[0].title, QString());
        EXPECT_EQ(m_prompts[0].text, QStringLiteral("设置的当前Z轴补偿最大值不在Z轴补偿值范围内！"));
        EXPECT_EQ(m_prompts[0].buttons, int(QMessageBox::Ok));
        EXPECT_EQ(g->z1ValueList(), (QVector<int>{1, 2, 3, 4, 5}));
        EXPECT_EQ(read("Z1.zvt"), zvt);
    }
    // None of the five refusals may cause a recorded call.
    EXPECT_TRUE(KCallRecorder::ins()->calls().isEmpty());

    g->setFZCompensationMin(10);
    g->setFZCompensationMax(-10);
    // The last case left curZMaxComp at 3. This call takes it to 10, which equals the minimum
    // limit here, so the rebuilt profiles are all 0.
    g->modifyZCompensation();
    EXPECT_EQ(g->curZMaxComp(), 10);
    EXPECT_EQ(g->z1ValueList(), QVector<int>(5, 0));
}

TEST_F(ZCompensation, SaveTakesTheDialogsProfilesAndFlag)
{
    makeSet(4);
    KGalvoCali* g = KGalvoCali::ins();
    g->setZ1ValueList({7, 8});
    g->setZ2ValueList({1, 2});
    g->setZ3ValueList({3, 4});
    g->setZ4ValueList({5, 6});
    g->setBUseZValue(false);
    g->setXOffset(2.5);
    EXPECT_FALSE(g->onClickSaveZValue()); // the table is written, but no card takes it
    // The header is the Z count and the flag, now 0. Each property list has become one column
    // after the row number, so the first row takes 7, 1, 3 and 5 from the four lists.
    EXPECT_EQ(read("Z1.zvt"), QByteArray("4,0\r\n1,7,1,3,5\r\n2,8,2,4,6\r\n"));
    EXPECT_FALSE(g->m_curData.m_bUseZValue);
    EXPECT_TRUE(QFile::exists(m_app.dataDir() + QStringLiteral("/MarkGalvo1.txt")));
    // A false result does not mean that nothing was saved: the set file has been written with the
    // new offset too.
    EXPECT_EQ(QJsonDocument::fromJson(read("Z1.ovm")).object()["xOffset"].toDouble(), 2.5);
}

class ZTable : public ZCompensation {
protected:
    // count 10 on a 100 mm field with four different profiles
    void SetUp() override
    {
        // The override hides the base SetUp(), so it has to be called here, before a set is made.
        ZCompensation::SetUp();
        makeSet(10);
        CorGridData& d = KGalvoCali::ins()->m_curData;
        // Written straight into m_curData, where getZTable() takes its profiles from. The four
        // lists differ clearly, so a diagonal read from the wrong profile shows up in the checks.
        d.m_zValues1 = {100, 400, 900, 1600, 2500};
        d.m_zValues2 = {3000, 9000, 18000, 30000, 45000};
        d.m_zValues3 = {50, 60, 70, 80, 90};
        d.m_zValues4 = {6000, 12000, 24000, 40000, 65535};
    }
};

// Z count 10 gives 11 by 11 cells with the centre at row 5, column 5. Profile 1 runs to the upper
// right, 2 to the upper left, 3 to the lower left and 4 to the lower right.
TEST_F(ZTable, CornersCentreAndAxesComeFromTheirProfiles)
{
    KGalvoCali* g = KGalvoCali::ins();
    ArrayFloat t;
    ASSERT_TRUE(g->getZTable(t));
    ASSERT_EQ(t.size(), 11);
    for (const auto& row : t)
        ASSERT_EQ(row.size(), 11);
    const CorGridData& d = g->m_curData;
    EXPECT_DOUBLE_EQ(t[5][5], g->fZCompensationMin());
    EXPECT_DOUBLE_EQ(t[0][0], g->zValue(d.m_zValues2[4]));
    EXPECT_DOUBLE_EQ(t[0][10], g->zValue(d.m_zValues1[4]));
    EXPECT_DOUBLE_EQ(t[10][10], g->zValue(d.m_zValues4[4]));
    EXPECT_DOUBLE_EQ(t[10][0], g->zValue(d.m_zValues3[4]));
    // On a diagonal a cell takes its entry directly: one step from the centre is entry 0 and two
    // steps, as in row 7, column 3, is entry 1.
    EXPECT_DOUBLE_EQ(t[4][4], g->zValue(d.m_zValues2[0]));
    EXPECT_DOUBLE_EQ(t[7][3], g->zValue(d.m_zValues3[1]));

    // This cell lies on the +X axis, midway between the diagonals of profiles 1 and 4, so it is
    // the plain mean of both at that distance.
    const double x = abscissa(5, 6, 5, 10, 100);
    EXPECT_NEAR(t[5][6], (profileAt(d.m_zValues1, 5, 10, 100, x) + profileAt(d.m_zValues4, 5, 10, 100, x)) / 2, 1e-9);
    // On the +Y axis: the mean of the two upper diagonals.
    EXPECT_NEAR(t[2][5],
                (profileAt(d.m_zValues1, 5, 10, 100, abscissa(2, 5, 5, 10, 100))
                 + profileAt(d.m_zValues2, 5, 10, 100, abscissa(2, 5, 5, 10, 100)))
                    / 2,
                1e-9);

    // Beside a diagonal the cell takes mostly that diagonal's profile.
    struct Beside {
        int row, col;
        const QVector<int>* own;
        const QVector<int>* other;
    };
    const Beside beside[] = {
        {0, 1, &d.m_zValues2, &d.m_zValues3}, {1, 0, &d.m_zValues2, &d.m_zValues1},
        {0, 9, &d.m_zValues1, &d.m_zValues4}, {10, 9, &d.m_zValues4, &d.m_zValues1},
        {9, 0, &d.m_zValues3, &d.m_zValues4},
    };
    for (const Beside& b : beside) {
        const double bx = abscissa(b.row, b.col, 5, 10, 100);
        const double own = profileAt(*b.own, 5, 10, 100, bx);
        const double other = profileAt(*b.other, 5, 10, 100, bx);
        // The cell may differ from its own diagonal's profile by less than a fifth of the gap
        // between the two profiles at the same distance from the centre.
        EXPECT_LT(std::abs(t[b.row][b.col] - own), 0.2 * std::abs(other - own)) << b.row << "," << b.col;
    }
}

TEST_F(ZTable, EqualProfilesGiveATableSymmetricAboutBothAxes)
{
    KGalvoCali* g = KGalvoCali::ins();
    CorGridData& d = g->m_curData;
    // With one profile on all diagonals only the distance from the centre counts, so mirrored rows
    // and mirrored columns must agree.
    d.m_zValues2 = d.m_zValues3 = d.m_zValues4 = d.m_zValues1;
    ArrayFloat t;
    ASSERT_TRUE(g->getZTable(t));
    for (int r = 0; r <= 10; ++r) {
        for (int c = 0; c <= 10; ++c) {
            EXPECT_NEAR(t[r][c], t[10 - r][c], 1e-9) << r << "," << c;
            EXPECT_NEAR(t[r][c], t[r][10 - c], 1e-9) << r << "," << c;
        }
    }
}

TEST_F(ZTable, WithoutZOrWithoutEntriesEveryCellIsTheCentreValue)
{
    KGalvoCali* g = KGalvoCali::ins();
    ArrayFloat t;
    // An ASSERT inside a lambda leaves only the lambda, so the test goes on with its next case
    // after a failure.
    auto allCentre = [&](int n) {
        ASSERT_EQ(t.size(), n);
        for (const auto& row : t)
            for (double v : row)
                ASSERT_DOUBLE_EQ(v, g->fZCompensationMin());
    };
    // The flag switches the compensation off but not the table: it keeps its 11 rows.
    g->m_curData.m_bUseZValue = false;
    ASSERT_TRUE(g->getZTable(t));
    allCentre(11);

    // A new set: count 2, one zero entry per profile.
    g->m_curData.initWithZ(100, 500, 3, 3, 2);
    ASSERT_TRUE(g->getZTable(t));
    allCentre(3);

    // Count 0 still gives a table, made of the single centre cell.
    g->m_curData.setZCount(0);
    ASSERT_TRUE(g->getZTable(t));
    allCentre(1);

    g->m_curData.setZCount(10);
    // A field of 0 makes the call return false, yet the table is filled with centre values at full
    // size.
    g->setGalvoCaliRange(0);
    EXPECT_FALSE(g->getZTable(t));
    allCentre(11);
}

TEST_F(ZTable, SmallOddAndShortCountsReadNothingPastAProfile)
{
    KGalvoCali* g = KGalvoCali::ins();
    CorGridData& d = g->m_curData;
    ArrayFloat t;

    // Count 3: two knots per diagonal, a line between them.
    d.m_nCorGridCount = 3;
    // The count was set directly instead of through setZCount(), so the test decides the profile
    // lengths itself. Half of 3 rounds down to 1, which puts the centre at row 1, column 1 of a 4
    // by 4 table, with one cell before it and two after it.
    d.m_zValues1 = {65535};
    d.m_zValues2 = d.m_zValues3 = d.m_zValues4 = {65535};
    ASSERT_TRUE(g->getZTable(t));
    ASSERT_EQ(t.size(), 4);
    EXPECT_DOUBLE_EQ(t[1][1], g->fZCompensationMin());
    EXPECT_DOUBLE_EQ(t[0][2], g->zValue(65535));
    EXPECT_DOUBLE_EQ(t[3][3], g->zValue(65535)); // the last row's diagonal: one entry past, the last
    // With a step of 100 / 3 the cell's abscissa is about 5.41 and the outer knot's about 10.55,
    // so the line has come about 51 percent of the way from 10 to -10, to roughly -0.25.
    EXPECT_GT(t[1][2], g->zValue(65535));        // between centre (10) and -10, on the line
    EXPECT_LT(t[1][2], g->fZCompensationMin());

    // Count 11 with profiles of five entries, one of them empty.
    d.m_nCorGridCount = 11;
    // Half of 11 rounds down to 5, so row 11 is six steps from the centre, one more than five
    // entries can serve.
    d.m_zValues1 = {1000, 2000, 3000, 4000, 5000};
    d.m_zValues2 = d.m_zValues1;
    d.m_zValues3 = {};
    d.m_zValues4 = {7, 8};
    ASSERT_TRUE(g->getZTable(t));
    ASSERT_EQ(t.size(), 12);
    EXPECT_DOUBLE_EQ(t[5][5], g->fZCompensationMin());
    // Profile 4 ends after two entries, so cells further out take its last one, 8. The empty
    // profile 3 gives the centre value instead.
    EXPECT_DOUBLE_EQ(t[11][11], g->zValue(8));
    EXPECT_DOUBLE_EQ(t[11][0], g->fZCompensationMin());
    for (const auto& row : t)
        for (double v : row)
            EXPECT_TRUE(std::isfinite(v));
}

TEST_F(ZCompensation, ZTestsFillTheListAndStartOneRun)
{
    makeSet(10);
    KGalvoCali* g = KGalvoCali::ins();
    g->setZTestRectWidth(8);
    // An entity of another type yields an empty list, so the comparison fails instead of using a
    // null pointer.
    auto vertices = [&](int i) {
        const auto* p = dynamic_cast<const KEntityPolyline*>(g->m_testEntities[i].data());
        return p ? p->vertices() : QList<KPolylineVertex>();
    };
    // The outline starts at the lower left, runs anticlockwise and repeats its first corner to
    // close, which makes five vertices.
    auto isSquare = [&](int i, double cx, double cy, double half) {
        const QList<KPolylineVertex> v = vertices(i);
        const QList<KPolylineVertex> want = {{cx - half, cy - half, 0},
                                             {cx + half, cy - half, 0},
                                             {cx + half, cy + half, 0},
                                             {cx - half, cy + half, 0},
                                             {cx - half, cy - half, 0}};
        return v == want;
    };

    // The width of 8 gives a square reaching 4 to each side of the origin. This first call also
    // starts the marking and sets testRunning, which the later calls depend on.
    g->testCenter();
    ASSERT_EQ(g->m_testEntities.size(), 1);
    EXPECT_TRUE(isSquare(0, 0, 0, 4));
    EXPECT_EQ(KCutter::ins()->markMode(), "testZValue");
    EXPECT_TRUE(g->testRunning());
    EXPECT_EQ(KCallRecorder::ins()->calls(), QStringList{"KMarkProcess::start testZValue"});

    // While it runs only the list and the mode change.
    KCutter::ins()->setMarkMode(QStringLiteral("idle"));
    // Row 2 is the third grid step, 30 from the centre on both axes, and column 1 is the upper
    // left diagonal, hence (-30, 30).
    g->testSelect(2, 1);
    ASSERT_EQ(g->m_testEntities.size(), 1);
    EXPECT_TRUE(isSquare(0, -30, 30, 4));
    EXPECT_EQ(KCutter::ins()->markMode(), "testZValue");
    // One square for each grid step, all centred on the origin, with half sides from 10 to 50; the
    // last one lies on the edge of the field.
    g->testAll();
    ASSERT_EQ(g->m_testEntities.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(isSquare(i, 0, 0, 10 * (i + 1))) << i;
    EXPECT_EQ(KCallRecorder::ins()->calls().size(), 1);

    // Columns 0 to 3 follow the diagonals of profiles 1 to 4. Column 4 lands in the same quadrant
    // as column 0.
    const double signs[][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    for (int col = 0; col < 5; ++col) {
        g->testSelect(0, col);
        EXPECT_TRUE(isSquare(0, signs[col][0] * 10, signs[col][1] * 10, 4)) << col;
    }

    // Without a Z count there are no grid steps to mark, so both calls leave the list as it is,
    // with the square at (10, 10) from column 4.
    g->m_curData.setZCount(0);
    g->testSelect(0, 0);
    g->testAll();
    EXPECT_TRUE(isSquare(0, 10, 10, 4));
}

} // namespace
