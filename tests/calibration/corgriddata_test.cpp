/*
 * Checks the correction grid, the Z values kept beside it, the text files of both and the cubic
 * spline. The file tests save or write text into the temporary galvo folder, load it and compare
 * the resulting members, after failed loads too, because what remains then is part of the
 * behaviour. Golden files fix the exact bytes of newly made files, while the grid round trip
 * allows for the digits lost in the text.
 */
#include "calibfixture.h"
#include "calibration/corgriddata.h"
#include "calibration/cubicsplineinterpolator.h"

#include <cmath>
#include <functional>

namespace {

using GridFiles = GalvoFixture;

// Node i lies in column i % 3 and row i / 3 and carries the number i + 1. A range of 100 puts the
// lines at -50, 0 and 50, and the actual positions start out equal to the theoretical ones.
TEST(CorGridData, InitLaysRowZeroAtTheSmallestY)
{
    CorGridData g;
    g.init(100, 500, 3, 3);
    ASSERT_EQ(g.m_nodes.size(), 9);
    const double at[] = {-50, 0, 50};
    for (int i = 0; i < 9; ++i) {
        const CorGridNode& n = g.m_nodes[i];
        EXPECT_EQ(n.no, i + 1);
        EXPECT_DOUBLE_EQ(n.theoryX, at[i % 3]);
        EXPECT_DOUBLE_EQ(n.theoryY, at[i / 3]);
        EXPECT_DOUBLE_EQ(n.actualX, n.theoryX);
        EXPECT_DOUBLE_EQ(n.actualY, n.theoryY);
    }
    EXPECT_TRUE(g.m_zValues1.isEmpty()); // Z data untouched

    g.init(100, 500, 3, 1); // one column: no division by zero, the column on the centre line
    ASSERT_EQ(g.m_nodes.size(), 3);
    EXPECT_DOUBLE_EQ(g.m_nodes[0].theoryX, 0);
    EXPECT_DOUBLE_EQ(g.m_nodes[2].theoryY, 50);
    // Without rows the old nodes must go as well, not stay from the previous layout.
    g.init(100, 500, 0, 3);
    EXPECT_TRUE(g.m_nodes.isEmpty());
}

TEST(CorGridData, InterpolateBlendsClampsAndRefusesBadGrids)
{
    CorGridData g;
    g.init(100, 500, 3, 3);
    // Each node gets a different shift, so a result taken from the wrong node or with swapped
    // weights cannot match by chance.
    for (CorGridNode& n : g.m_nodes) {
        n.actualX = n.theoryX + n.no * 0.1;
        n.actualY = n.theoryY - n.no * 0.2;
    }
    double ax = 0, ay = 0;
    for (const CorGridNode& n : g.m_nodes) {
        ASSERT_TRUE(g.interpolate(n.theoryX, n.theoryY, &ax, &ay));
        EXPECT_NEAR(ax, n.actualX, 1e-12);
        EXPECT_NEAR(ay, n.actualY, 1e-12);
    }
    // A point outside the grid is held at its edge. Here that is node 9, whose actual position is
    // (50 + 0.9, 50 - 1.8) = (50.9, 48.2).
    ASSERT_TRUE(g.interpolate(1000, 1000, &ax, &ay));
    EXPECT_DOUBLE_EQ(ax, g.m_nodes[8].actualX);
    EXPECT_DOUBLE_EQ(ay, g.m_nodes[8].actualY);
    // Halfway between nodes 1, 2, 4 and 5: the mean of their actual positions.
    ASSERT_TRUE(g.interpolate(-25, -25, &ax, nullptr));
    // The shifts of the four nodes average (0.1 + 0.2 + 0.4 + 0.5) / 4 = 0.3, so x becomes -24.7.
    // The null pointer shows that a caller may ask for one coordinate only.
    EXPECT_NEAR(ax, (g.m_nodes[0].actualX + g.m_nodes[1].actualX + g.m_nodes[3].actualX + g.m_nodes[4].actualX) / 4,
                1e-12);

    struct Bad {
        const char* what;
        std::function<void(CorGridData&)> spoil;
    };
    const Bad bad[] = {
        {"one row", [](CorGridData& d) { d.init(100, 500, 1, 3); }},
        {"one column", [](CorGridData& d) { d.init(100, 500, 3, 1); }},
        {"node missing", [](CorGridData& d) { d.m_nodes.removeLast(); }},
        {"empty", [](CorGridData& d) { d = CorGridData(); }},
    };
    for (const Bad& b : bad) {
        CorGridData d = g;
        b.spoil(d);
        // The 7 serves as a mark: a refused interpolation must leave the caller's values alone.
        ax = ay = 7;
        EXPECT_FALSE(d.interpolate(0, 0, &ax, &ay)) << b.what;
        EXPECT_EQ(ax, 7) << b.what;
        EXPECT_EQ(ay, 7) << b.what;
    }
}

TEST_F(GridFiles, SaveWritesTheFormatAndLoadsItBack)
{
    CorGridData g;
    g.init(100, 500, 3, 3);
    ASSERT_TRUE(g.save(galvo("a.txt")));
    EXPECT_EQ(read("a.txt"), golden("new.txt"));

    // The header keeps three significant digits, so 1234 is written as 1.23e+03 and comes back as
    // 1230, and 655.35 comes back as 655. The node positions are kept more closely, to within half
    // a thousandth.
    g.init(1234, 655.35, 5, 5);
    g.m_nodes[7].actualX = 1.23456;
    g.m_nodes[7].actualY = -0.0004;
    ASSERT_TRUE(g.save(galvo("b.txt")));
    EXPECT_TRUE(read("b.txt").startsWith("1.23e+03,655,5,5\r\n"));
    CorGridData back;
    ASSERT_TRUE(back.load(galvo("b.txt")));
    EXPECT_EQ(back.m_fRange, 1230);
    EXPECT_EQ(back.m_fScale, 655);
    ASSERT_EQ(back.m_nodes.size(), 25);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(back.m_nodes[i].no, i + 1);
        EXPECT_NEAR(back.m_nodes[i].theoryX, g.m_nodes[i].theoryX, 5e-4);
        EXPECT_NEAR(back.m_nodes[i].actualX, g.m_nodes[i].actualX, 5e-4);
        EXPECT_NEAR(back.m_nodes[i].actualY, g.m_nodes[i].actualY, 5e-4);
    }
}

TEST_F(GridFiles, LoadReadsHeadersAndNodeLinesByTheRules)
{
    // The header holds range, scale, rows and columns, and a node line holds number, theory x and
    // y, then actual x and y. With a row or column count of zero the loader falls back to a
    // default layout and ignores the node lines: four zeros give 3 x 3 with range 100, and rows
    // alone give a square grid.
    struct Case {
        const char* what;
        QByteArray text;
        bool ok;
        int rows, cols;
        double range, scale;
        std::function<void(const CorGridData&)> more;
    };
    const Case cases[] = {
        {"four zeros", "0,0,0,0\r\n1,9,9,9,9\r\n", true, 3, 3, 100, 655.35,
         [](const CorGridData& g) { EXPECT_DOUBLE_EQ(g.m_nodes[0].actualX, -50); }},
        {"rows only", "100,500,5,0\r\n1,9,9,9,9\r\n", true, 5, 5, 100, 500,
         [](const CorGridData& g) { EXPECT_DOUBLE_EQ(g.m_nodes[0].theoryX, -50); }},
        {"three fields", "100,500,3\r\n", false, 0, 0, 0, 0, nullptr},
        {"header alone", "100,500,3,3\r\n", true, 3, 3, 100, 500,
         [](const CorGridData& g) { EXPECT_DOUBLE_EQ(g.m_nodes[8].actualY, 50); }},
        {"blank line", "100,500,3,3\r\n1,1,2,3,4\r\n\r\n2,5,6,7,8\r\n", false, 3, 3, 100, 500,
         [](const CorGridData& g) {
             // A blank line makes the load fail, but the grid and the nodes read before it remain.
             EXPECT_DOUBLE_EQ(g.m_nodes[0].actualY, 4);
             EXPECT_DOUBLE_EQ(g.m_nodes[1].actualX, 0); // after the blank line: not read
         }},
        {"numbers 0 and 10 skipped", "100,500,3,3\r\n0,1,1,1,1\r\n10,1,1,1,1\r\n9,1,2,3,4\r\n", true, 3, 3, 100, 500,
         [](const CorGridData& g) {
             // A node line is placed by its number and not by its position in the file. Numbers
             // outside 1 to 9 are skipped without failing the load, and number 9 fills index 8,
             // theory position included.
             EXPECT_DOUBLE_EQ(g.m_nodes[0].actualX, -50);
             EXPECT_EQ(g.m_nodes[8].no, 9);
             EXPECT_DOUBLE_EQ(g.m_nodes[8].theoryX, 1);
             EXPECT_DOUBLE_EQ(g.m_nodes[8].actualY, 4);
         }},
        {"102 rows", "100,500,102,102\r\n", false, 0, 0, 0, 0, nullptr},
        {"one row", "100,500,1,1\r\n", false, 0, 0, 0, 0, nullptr},
        {"negative rows", "100,500,-3,3\r\n", false, 0, 0, 0, 0, nullptr},
        {"huge rows, no columns", "100,500,1e12,0\r\n", false, 0, 0, 0, 0, nullptr},
        {"101 columns", "100,500,101,101\r\n", true, 101, 101, 100, 500, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write("g.txt", c.text));
        CorGridData g;
        g.setZCount(4);
        // A refused header leaves no nodes and zeros for range and scale. The limits are visible
        // in the cases: 101 rows and columns load, 102 do not, and neither does a single row.
        EXPECT_EQ(g.load(galvo("g.txt")), c.ok) << c.what;
        EXPECT_EQ(g.m_nRows, c.rows) << c.what;
        EXPECT_EQ(g.m_nCols, c.cols) << c.what;
        EXPECT_EQ(g.m_nodes.size(), c.rows * c.cols) << c.what;
        EXPECT_DOUBLE_EQ(g.m_fRange, c.range) << c.what;
        EXPECT_DOUBLE_EQ(g.m_fScale, c.scale) << c.what;
        // setZCount(4) gives 4 / 2 = 2 entries per profile, and loading a grid must not touch
        // them.
        EXPECT_EQ(g.m_zValues1.size(), 2) << c.what; // the Z data are not the grid's
        if (c.more)
            c.more(g);
    }
}

TEST_F(GridFiles, MissingGridFileLeavesTheDefaultGridAndLogs)
{
    LogCapture log;
    CorGridData g;
    const QString path = galvo("none.txt");
    EXPECT_FALSE(g.load(path));
    // A file that cannot be opened leaves a usable 3 x 3 grid, unlike a refused header, which
    // leaves none.
    EXPECT_EQ(g.m_nodes.size(), 9);
    EXPECT_EQ(g.m_fRange, 100);
    EXPECT_EQ(g.m_fScale, 500);
    EXPECT_EQ(log.lines(QtInfoMsg), QStringList{QStringLiteral("打开失败:") + path});
    EXPECT_EQ(log.lines(QtDebugMsg), QStringList{QStringLiteral("open failed:") + path});
}

TEST_F(GridFiles, ZFileFormatCountsAndFlag)
{
    CorGridData g;
    g.initWithZ(100, 500, 3, 3, 2);
    ASSERT_TRUE(g.saveZValue(galvo("n.zvt")));
    EXPECT_EQ(read("n.zvt"), golden("new.zvt"));

    // The flag is switched off first to show that a new count does not switch it on again. The
    // count 11 gives 11 / 2 = 5 entries, rounded down, and a refused count of 201 leaves the old
    // one in place.
    g.m_bUseZValue = false;
    ASSERT_TRUE(g.setZCount(11));
    EXPECT_EQ(g.m_nCorGridCount, 11);
    EXPECT_EQ(g.m_zValues4, QVector<int>(5, 0));
    EXPECT_FALSE(g.m_bUseZValue);
    EXPECT_FALSE(g.setZCount(201));
    EXPECT_EQ(g.m_nCorGridCount, 11);

    // Four different profiles, each back in its own place.
    g.m_zValues1 = {1, 2, 3, 4, 5};
    g.m_zValues2 = {6, 10, 11, 12, 13};
    g.m_zValues3 = {65535, 0, 7, 8, 9};
    g.m_zValues4 = {20, 21, 22, 23, 24};
    g.m_bUseZValue = true;
    ASSERT_TRUE(g.saveZValue(galvo("z.zvt")));
    // Each line holds the entry number and then one value from each of the four profiles, so the
    // first line takes the first element of every vector.
    EXPECT_TRUE(read("z.zvt").startsWith("11,1\r\n1,1,6,65535,20\r\n2,2,10,0,21\r\n"));
    CorGridData back;
    ASSERT_TRUE(back.loadZValue(galvo("z.zvt")));
    EXPECT_EQ(back.m_nCorGridCount, 11);
    EXPECT_TRUE(back.m_bUseZValue);
    EXPECT_EQ(back.m_zValues1, g.m_zValues1);
    EXPECT_EQ(back.m_zValues2, g.m_zValues2);
    EXPECT_EQ(back.m_zValues3, g.m_zValues3);
    EXPECT_EQ(back.m_zValues4, g.m_zValues4);

    struct Case {
        const char* what;
        QByteArray text;
        bool ok;
        int count;
        bool inUse;
        int entries;
    };
    const Case cases[] = {
        {"flag 2 is off", "10,2\r\n1,1,1,1,1\r\n", true, 10, false, 1},
        {"short header", "10\r\n", false, 0, false, 0},
        {"short entry line", "10,1\r\n1,1,1,1,1\r\n1,1\r\n1,1,1,1,1\r\n", false, 10, true, 1},
        {"count 201", "201,1\r\n1,1,1,1,1\r\n", false, 0, false, 0},
        {"negative count", "-2,1\r\n", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write("c.zvt", c.text));
        CorGridData d;
        // The grid is filled beforehand to show that neither a good nor a bad Z file changes its
        // 25 nodes.
        d.init(50, 500, 5, 5);
        EXPECT_EQ(d.loadZValue(galvo("c.zvt")), c.ok) << c.what;
        EXPECT_EQ(d.m_nCorGridCount, c.count) << c.what;
        EXPECT_EQ(d.m_bUseZValue, c.inUse) << c.what;
        // The number of entries follows the lines read and not the count in the header: a count of
        // 10 with one line gives one entry. A short line ends the reading there, keeps what came
        // before and leaves the line after it unread.
        EXPECT_EQ(d.m_zValues2.size(), c.entries) << c.what;
        EXPECT_EQ(d.m_nodes.size(), 25) << c.what;
    }
}

TEST_F(GridFiles, MissingZFileResetsOnlyTheZData)
{
    CorGridData g;
    g.init(60, 400, 5, 5);
    g.m_nodes[3].actualX = 1.5;
    EXPECT_FALSE(g.loadZValue(galvo("none.zvt")));
    // The defaults after a failed open are a count of 10, five zeros in each profile and the flag
    // switched on.
    EXPECT_EQ(g.m_nCorGridCount, 10);
    EXPECT_EQ(g.m_zValues1, QVector<int>(5, 0));
    EXPECT_EQ(g.m_zValues4, QVector<int>(5, 0));
    EXPECT_TRUE(g.m_bUseZValue);
    EXPECT_EQ(g.m_nodes.size(), 25);
    EXPECT_EQ(g.m_fRange, 60);
    EXPECT_EQ(g.m_nodes[3].actualX, 1.5);
}

TEST_F(GridFiles, UnwritableFilesReportFailure)
{
    CorGridData g;
    g.initWithZ(100, 500, 3, 3, 2);
    LogCapture log;
    // Opening a file for writing does not create its folder, so both saves fail, with one warning
    // each.
    EXPECT_FALSE(g.save(galvo("no/such/dir.txt")));
    EXPECT_FALSE(g.saveZValue(galvo("no/such/dir.zvt")));
    EXPECT_EQ(log.lines(QtWarningMsg).size(), 2);
}

TEST(CubicSpline, PassesKnotsReproducesLinesAndExtrapolates)
{
    const double x[] = {0, 1, 2.5, 4, 7};
    const double y[] = {1, 3, -2, 0.5, 4};
    const CubicSplineInterpolator s(x, y, 5);
    double v = 0;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(s.evaluate(x[i], &v));
        EXPECT_NEAR(v, y[i], 1e-12);
    }
    // Natural ends: the second derivative vanishes at the first and last knot.
    auto at = [&](double t) {
        double r = 0;
        s.evaluate(t, &r);
        return r;
    };
    const double e = 1e-4;
    // The end piece continues past the knot, so the central difference over a step of 1e-4 gives
    // the second derivative of that one cubic. Only rounding separates it from zero.
    EXPECT_NEAR((at(e) - 2 * at(0) + at(-e)) / (e * e), 0, 1e-2);
    EXPECT_NEAR((at(7 + e) - 2 * at(7) + at(7 - e)) / (e * e), 0, 1e-2);

    const double ly[] = {1, 3, 6, 9, 15}; // y = 2x + 1
    const CubicSplineInterpolator line(x, ly, 5);
    for (double t : {-3.0, 0.4, 1.7, 3.3, 6.0, 10.0}) {
        ASSERT_TRUE(line.evaluate(t, &v));
        EXPECT_NEAR(v, 2 * t + 1, 1e-9) << t;
    }
    // Beyond the knots the end piece goes on: a cubic continues, not a constant or a line.
    const double qy[] = {0, 1, 6.25, 16, 49}; // x^2 sampled
    const CubicSplineInterpolator q(x, qy, 5);
    double left = 0, right = 0;
    ASSERT_TRUE(q.evaluate(8, &right));
    ASSERT_TRUE(q.evaluate(-1, &left));
    EXPECT_GT(right, 49);
    EXPECT_NE(left, 0);

    // Bad input does not show in the constructor but in evaluate(), which returns false and leaves
    // the result at 42. Two knots are too few, a null array is refused, and so are knots that do
    // not ascend.
    const double x2[] = {0, 1};
    v = 42;
    EXPECT_FALSE(CubicSplineInterpolator(x2, x2, 2).evaluate(0.5, &v));
    EXPECT_FALSE(CubicSplineInterpolator(x, nullptr, 5).evaluate(0.5, &v));
    const double unsorted[] = {0, 2, 1};
    EXPECT_FALSE(CubicSplineInterpolator(unsorted, y, 3).evaluate(0.5, &v));
    EXPECT_EQ(v, 42);
}

} // namespace
