// The curve point model: start values, roles, the editing rules of the dialog, the warnings,
// the administrator gate, units and scales, and the exchange with the curve tables.
#include "document/kdrawingview.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kprocessparameter.h"

#include <QSignalSpy>

#include <cmath>
#include <gtest/gtest.h>

namespace {

using Points = QList<QPointF>;

// The manager and the model are single objects shared by all tests, so SetUp puts back the curves,
// selection, gate and point limit. Scales and the absolute or percent display are not reset; a
// test that needs them sets them itself.
class CurseModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m = KCurseManager::ins();
        model = KCurseDataModel::ins();
        // Each layer has two curves: true picks frequency, false picks power.
        for (int i = 0; i < KCurseManager::LayerCount; ++i) {
            m->curseData(i, true) = KCurseData();
            m->curseData(i, false) = KCurseData();
        }
        {
            // No listener hears of the new selection while it is half set. The block ends the
            // silence before the test starts, and show() then loads the curve.
            const QSignalBlocker quiet(m);
            m->setLayerIndex(1);
            m->setFreqOrPower(false);
        }
        s_admin = true;
        // The gate reads s_admin at each call, so a test can flip the flag without installing a
        // new gate. Setting it here also undoes a test that removed it.
        model->setEditGate([] { return s_admin; });
        model->setMaxPointCount(256);
    }
    // Layer 1's power curve with these points, loaded into the editor.
    void show(const Points& points, int showType = 2, int currentIndex = 1)
    {
        KCurseData& d = m->curseData(1, false);
        d.points = points;
        d.showType = showType;
        d.currentIndex = currentIndex;
        // The editor works on its own copy of the points; without this it would still show those
        // of the previous test.
        model->download();
    }
    // The table's points, not the editor's, so comparing with them shows whether an edit was
    // written through.
    const Points& stored() { return m->curseData(1, false).points; }

    static inline bool s_admin = true;
    KCurseManager* m = nullptr;
    KCurseDataModel* model = nullptr;
};

// On the diagonal, so a value read between two points on a straight line has y equal to x.
const Points kThree{{0.2, 0.2}, {0.5, 0.5}, {0.8, 0.8}};

} // namespace

// First in the binary: the values of a model nothing has touched yet.
TEST(CurseModelStart, StartValuesAndRoles)
{
    KCurseDataModel* model = KCurseDataModel::ins();
    EXPECT_EQ(model->currentIndex(), 1);
    EXPECT_EQ(model->maxXValue(), 20.0);
    EXPECT_EQ(model->maxYValue(), 20.0);
    EXPECT_TRUE(model->isAbsShow());
    EXPECT_EQ(model->showType(), 2);
    EXPECT_EQ(model->xUnitString(), "Speed(mm/s)");
    EXPECT_EQ(model->yUnitString(), "Frequency(Hz)");
    EXPECT_EQ(model->maxPointCount(), 256);
    EXPECT_EQ(model->curseType(), 0);
    EXPECT_EQ(model->currentCount(), 0);
    EXPECT_EQ(model->rowCount(), 0);
    // 257 and 258 are Qt::UserRole + 1 and + 2, the numbers that data() is asked for below.
    const QHash<int, QByteArray> roles = model->roleNames();
    EXPECT_EQ(roles, (QHash<int, QByteArray>{{257, "x"}, {258, "y"}}));

    // Every notifying property compares before it stores.
    QSignalSpy spy(model, &KCurseDataModel::maxXValueChanged);
    model->setMaxXValue(20.0);
    EXPECT_EQ(spy.count(), 0);
    model->setMaxXValue(21.0);
    EXPECT_EQ(spy.count(), 1);
    // Puts the shared model back to its start value, after the one change that had to signal.
    model->setMaxXValue(20.0);
}

TEST_F(CurseModelTest, DataGivesXAndYOnlyAndValueChangesRefreshAllRows)
{
    show(kThree);
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->currentCount(), 3);
    EXPECT_EQ(model->data(model->index(1), 257).toDouble(), 0.5);
    EXPECT_EQ(model->data(model->index(2), 258).toDouble(), 0.8);
    EXPECT_FALSE(model->data(model->index(1), Qt::DisplayRole).isValid());
    // Row 3 is past the last of three rows and gives no value, just like an invalid index.
    EXPECT_FALSE(model->data(model->index(3), 257).isValid());
    EXPECT_FALSE(model->data(QModelIndex(), 257).isValid());

    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    model->setAt(1, 0.4, 0.45);
    ASSERT_EQ(changed.count(), 1);
    // Two invalid indexes stand for all rows, since one moved point can change the curve around
    // it. A listener must not take them as a range of rows.
    EXPECT_FALSE(changed[0][0].value<QModelIndex>().isValid());
    EXPECT_FALSE(changed[0][1].value<QModelIndex>().isValid());
    EXPECT_EQ(stored()[1], QPointF(0.4, 0.45)); // uploaded
}

TEST_F(CurseModelTest, ActSetAtKeepsTheCurveRisingAndWritesThrough)
{
    struct Case {
        int index;
        double x, y;
        Points expected;
        bool result;
    };
    // x and y are judged separately and the result is true if either was taken. In the first case
    // x = 0.6 lies between 0.2 and 0.8 and is stored, while y = 0.9 is above 0.8 and stays 0.5.
    // With x = 0.9 and y = 0.95 both pass the right neighbour, so nothing changes.
    const Case cases[] = {
        {1, 0.6, 0.9, {{0.2, 0.2}, {0.6, 0.5}, {0.8, 0.8}}, true},    // y above the right neighbour
        {0, 0.0, 0.0, {{0.0, 0.0}, {0.5, 0.5}, {0.8, 0.8}}, true},    // onto the border
        {0, 0.0008, 0.1, {{0.2, 0.1}, {0.5, 0.5}, {0.8, 0.8}}, true}, // x too near the border
        {2, 1.0, 1.0, {{0.2, 0.2}, {0.5, 0.5}, {1.0, 1.0}}, true},
        {1, 0.9, 0.95, kThree, false},
        {5, 0.5, 0.5, kThree, false},
        {1, 0.2005, 0.35, {{0.2, 0.2}, {0.5, 0.35}, {0.8, 0.8}}, true}, // within 0.001 of the left
        {1, std::nan(""), std::nan(""), kThree, false},
    };
    for (const Case& c : cases) {
        // Reloaded for each case, because an accepted edit changes both the editor and the table.
        show(kThree);
        EXPECT_EQ(model->actSetAt(c.index, c.x, c.y), c.result) << c.index << " " << c.x;
        EXPECT_EQ(model->points(), c.expected) << c.index << " " << c.x;
        EXPECT_EQ(stored(), c.expected) << c.index << " " << c.x;
    }
}

TEST_F(CurseModelTest, AddButtonPutsThePointOnTheCurveAndSelectsIt)
{
    show({{0.1, 0.3}, {0.5, 0.6}, {0.9, 0.9}}, 2, 0);
    model->actBtnAdd();
    ASSERT_EQ(model->rowCount(), 4);
    // Halfway between the selected point and the next: (0.1 + 0.5) / 2 = 0.3.
    EXPECT_EQ(model->points()[1].x(), 0.3);
    // Read from the smooth curve; the straight line would give 0.45. The comparison allows next to
    // no rounding, so even a reordered calculation can fail here.
    EXPECT_EQ(model->points()[1].y(), 0.3937478905400378);
    EXPECT_EQ(model->currentIndex(), 1);
    EXPECT_EQ(model->currentCount(), 4);
    EXPECT_EQ(stored(), model->points());

    // The last point selected: the point goes before it. A selection outside counts as 0.
    show(kThree, 1, 2);
    // The last point has no right neighbour, so the segment before it is used: (0.5 + 0.8) / 2 =
    // 0.65, at index 2.
    model->actBtnAdd();
    EXPECT_EQ(model->points()[2], QPointF(0.65, 0.65));
    // Counts as point 0, so the new one lands at (0.2 + 0.5) / 2 = 0.35.
    show(kThree, 1, -3);
    model->actBtnAdd();
    EXPECT_EQ(model->points()[1], QPointF(0.35, 0.35));
}

TEST_F(CurseModelTest, AddingWarnsAtTheLimitAndInNarrowSegments)
{
    QSignalSpy warnings(KDrawingView::ins(), &KDrawingView::notifyWarning);
    Points many;
    for (int i = 0; i < 256; ++i)
        many << QPointF(i / 256.0, i / 256.0);
    show(many);
    // These points are only 1 / 256 = 0.0039 apart, too close to insert between as well, yet the
    // limit is what gets reported: it is checked before the spacing.
    model->actBtnAdd();
    model->actTouchAdd(0.5001);
    EXPECT_EQ(model->rowCount(), 256);
    ASSERT_EQ(warnings.count(), 2);
    // The space at the end belongs to the message.
    EXPECT_EQ(warnings[0][0].toString(), QStringLiteral("点数过多，最多256个点 "));
    EXPECT_EQ(warnings[0][1].toInt(), 0);
    warnings.clear();

    // The first segment is 0.005 wide, which is too narrow for both the button and a touch inside
    // it.
    show({{0.2, 0.2}, {0.205, 0.3}, {0.8, 0.8}}, 2, 0);
    model->actBtnAdd();
    model->actTouchAdd(0.202);
    EXPECT_EQ(model->rowCount(), 3);
    ASSERT_EQ(warnings.count(), 2);
    EXPECT_EQ(warnings[0][0].toString(), QStringLiteral("间距太小，无法插入 "));
    EXPECT_EQ(warnings[1][0].toString(), QStringLiteral("间距太小，无法插入 "));
}

TEST_F(CurseModelTest, TouchAddInsertsOnTheCurveBetweenTwoPoints)
{
    QSignalSpy warnings(KDrawingView::ins(), &KDrawingView::notifyWarning);
    show(kThree, 1, 0);
    // Touches on the x of a point, outside 0 to 1, or before the first and after the last point do
    // nothing. They give no warning either: the count at the end is 1, from the narrow segment
    // alone.
    for (double x : {0.5, 0.2, 1.2, -0.1, 0.1, 0.9})
        model->actTouchAdd(x);
    EXPECT_EQ(model->points(), kThree);

    model->actTouchAdd(0.6);
    EXPECT_EQ(model->points(), Points({{0.2, 0.2}, {0.5, 0.5}, {0.6, 0.6}, {0.8, 0.8}}));
    // The new point is selected, at its place in the order of x.
    EXPECT_EQ(model->currentIndex(), 2);
    EXPECT_EQ(stored(), model->points());
    show({{0.2, 0.2}, {0.5, 0.5}, {0.504, 0.6}, {0.8, 0.8}}, 1, 0);
    model->actTouchAdd(0.502);
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(warnings.count(), 1);
}

TEST_F(CurseModelTest, DeleteSparesTheEndsAndTheLastTwoPoints)
{
    // Both ends, then one index past the list and one before it.
    for (int selected : {0, 2, 5, -1}) {
        show(kThree, 2, selected);
        model->actDelete();
        EXPECT_EQ(model->points(), kThree) << selected;
    }
    show({{0.2, 0.2}, {0.8, 0.8}}, 2, 1);
    model->actDelete();
    EXPECT_EQ(model->rowCount(), 2);

    show({{0.1, 0.1}, {0.3, 0.3}, {0.5, 0.5}, {0.9, 0.9}}, 2, 1);
    // The selected index stays 1 and now means the point at 0.5, which moved up.
    model->actDelete();
    EXPECT_EQ(model->points(), Points({{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}}));
    EXPECT_EQ(model->currentIndex(), 1); // selects the next point
    EXPECT_EQ(model->currentCount(), 3);
    EXPECT_EQ(stored(), model->points());

    // Clearing leaves a line of two points and not an empty list, so there is still a curve to
    // edit.
    model->actClear();
    EXPECT_EQ(model->points(), Points({{0.2, 0.2}, {0.8, 0.8}}));
    EXPECT_EQ(model->currentIndex(), 0);
    EXPECT_EQ(stored(), model->points());
}

TEST_F(CurseModelTest, EditingIsRefusedWithoutTheAdministrator)
{
    show(kThree, 2, 1);
    // Takes effect at once, because the gate is asked on each action. Loading was done before and
    // does not count as an edit.
    s_admin = false;
    EXPECT_FALSE(model->actSetAt(1, 0.4, 0.4));
    model->actBtnAdd();
    model->actTouchAdd(0.3);
    model->actDelete();
    model->actClear();
    EXPECT_EQ(model->points(), kThree);
    // A refused action must not write to the table either.
    EXPECT_EQ(stored(), kThree);
    model->setEditGate(nullptr); // no gate: nothing may be edited either
    EXPECT_FALSE(model->actSetAt(1, 0.4, 0.4));
    model->actClear();
    EXPECT_EQ(model->points(), kThree);
}

TEST_F(CurseModelTest, PlainEditsIgnoreIndexesOutsideTheList)
{
    show(kThree, 2, 0);
    // setAt, insert, remove, append and clear skip the gate and the rules on neighbours that the
    // act calls apply, but they still check the index.
    model->setAt(3, 0.9, 0.9);
    model->setAt(-1, 0.9, 0.9);
    model->insert(3, 0.9, 0.9); // never at the end
    model->insert(-1, 0.1, 0.1);
    model->remove(3);
    EXPECT_EQ(model->points(), kThree);
    model->insert(0, 0.1, 0.1);
    // The list has four points now, so index 3 is the last one. Unlike actDelete, a plain remove
    // may take an end.
    model->remove(3);
    EXPECT_EQ(model->points(), Points({{0.1, 0.1}, {0.2, 0.2}, {0.5, 0.5}}));
    model->remove(0);
    model->remove(0); // two points stay
    EXPECT_EQ(model->rowCount(), 2);

    // append and clear refit the curve function; the smooth value follows the new points.
    model->append(0.9, 0.95);
    // At a point's own x the curve gives that point's y, so this shows the refit without depending
    // on the smoothing.
    EXPECT_EQ(model->getCurseY(0.9), 0.95);
    EXPECT_EQ(stored().size(), 3);
    model->clear();
    EXPECT_EQ(model->getCurseY(0.8), 0.8);
    // -1 marks an x outside the curve, here left of the first point at 0.2.
    EXPECT_EQ(model->getCurseY(0.1), -1.0);
}

TEST_F(CurseModelTest, UnorderedPointsNeverGiveNaN)
{
    // Points out of order give negative widths between neighbours, which the curve function must
    // survive without dividing into NaN.
    show({{0.8, 0.8}, {0.2, 0.2}, {0.5, 0.9}}, 2, 0);
    for (double x = 0.0; x <= 1.0; x += 0.05)
        EXPECT_FALSE(std::isnan(model->getCurseY(x))) << x;
    for (const QPointF& p : model->curvePolygon())
        EXPECT_FALSE(std::isnan(p.y()));
    model->setAt(1, 0.2, std::nan("")); // unchecked: the straight reading skips it
    // The NaN was uploaded by setAt; loading it again makes the curve function start from the
    // damaged table.
    model->download();
    EXPECT_FALSE(std::isnan(model->getCurseY(0.6)));
}

TEST_F(CurseModelTest, UnitsCaptionsAndScales)
{
    KProcessParameter* pp = KProcessParameter::ins();
    model->init();
    model->setIsAbsShow(true);
    model->setMaxXValue(400);
    // Points are stored as shares from 0 to 1 and turned into units by the maximum: 0.3 x 400 =
    // 120.
    EXPECT_EQ(model->getXValueString(0.3), "120.00mm/s");
    EXPECT_EQ(model->getXValueString(0.3, false), "120.00");
    // The other way round: 100 / 400 = 0.25. The share is returned, and the caller decides where
    // to store it.
    EXPECT_EQ(model->setXValueString("100"), 0.25);
    model->setMaxYValue(30);
    EXPECT_EQ(model->getYValueString(0.5), "15.00W");
    EXPECT_EQ(model->yUnitString(), "Power(W)");
    EXPECT_EQ(model->xUnitString(), "Speed(mm/s)");
    m->setFreqOrPower(true);
    EXPECT_EQ(model->yUnitString(), "Frequency(Hz)");
    // Set again, because switching between frequency and power takes the maximum from the layer's
    // settings.
    model->setMaxYValue(30);
    EXPECT_EQ(model->getYValueString(0.5), "15.00Hz");
    model->setIsAbsShow(false);
    // In percent the maximum plays no part: 0.3 is 30 % with a maximum of 400 too.
    EXPECT_EQ(model->getXValueString(0.3), "30.00%");
    EXPECT_EQ(model->getYValueString(0.25, false), "25.00");
    EXPECT_EQ(model->setXValueString("50"), 0.5);
    EXPECT_EQ(model->setYValueString("50"), 0.5);
    EXPECT_EQ(model->xUnitString(), "Speed(%)");
    EXPECT_EQ(model->yUnitString(), "Frequency(%)");
    m->setFreqOrPower(false);
    EXPECT_EQ(model->yUnitString(), "Power(%)");

    // Scales: the layer's speed; its frequency, or its power share of the source's maximum.
    QList<double> speed = pp->lineSpeed(), freq = pp->laserFreq(), power = pp->laserPower();
    // The getters gave copies of the lists. Only entry 3 is changed and the whole list is set
    // again, so other layers keep their values.
    speed[3] = 250;
    freq[3] = 45000;
    power[3] = 50;
    pp->setLineSpeed(speed);
    pp->setLaserFreq(freq);
    pp->setLaserPower(power);
    KDeviceConfig::ins()->setMaxPower(40);
    m->setLayerIndex(3);
    EXPECT_EQ(model->maxXValue(), 250);
    // Power is a percentage of the source's maximum: 50 % of 40 is 20. The speed and frequency are
    // taken as they are.
    EXPECT_EQ(model->maxYValue(), 20);
    m->setFreqOrPower(true);
    EXPECT_EQ(model->maxYValue(), 45000);
    m->setFreqOrPower(false);
    power[3] = 80;
    pp->setLaserPower(power);
    KDeviceConfig::ins()->setMaxPower(30);
    // 80 % of 30: the scale follows both settings while the layer stays selected.
    EXPECT_EQ(model->maxYValue(), 24);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    speed[3] = 300;
    pp->setLineSpeed(speed);
    EXPECT_EQ(model->maxXValue(), 300);
    // At least one, as the number of refreshes for a single change is not fixed.
    EXPECT_GE(changed.count(), 1);
    // These settings are shared too; the maximum and the layer are set for whatever runs next.
    KDeviceConfig::ins()->setMaxPower(3000);
    m->setLayerIndex(1);
}

TEST_F(CurseModelTest, DownloadAndUploadExchangeTheWholeCurve)
{
    // Differs from the loaded curve in points, selection and display type, so a field that was not
    // copied would show.
    m->curseData(7, true) = [] {
        KCurseData d;
        d.currentIndex = 2;
        d.isAbsShow = true;
        d.showType = 0;
        d.points = {{0.1, 0.1}, {0.4, 0.6}, {0.7, 0.65}};
        return d;
    }();
    show(kThree);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    model->download(7, true);
    // The rows are replaced as one block, not point by point, so a view is told once of each step.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model->points(), m->curseData(7, true).points);
    EXPECT_EQ(model->currentIndex(), 2);
    EXPECT_EQ(model->showType(), 0);
    EXPECT_TRUE(model->isAbsShow());
    EXPECT_EQ(model->currentCount(), 3);

    // Changed after loading, so the upload must take these from the editor and not from curve 7.
    model->setCurrentIndex(1);
    model->setShowType(1);
    model->upload(9, false);
    const KCurseData& up = m->curseData(9, false);
    EXPECT_EQ(up.points, m->curseData(7, true).points);
    EXPECT_EQ(up.currentIndex, 1);
    EXPECT_EQ(up.showType, 1);
    EXPECT_TRUE(up.isAbsShow);

    model->setCurrentIndex(0);
    // The points came from curve 7, but the target is the selected curve, so the three points
    // shown at first are overwritten.
    model->deInit(); // uploads into the curve on show (layer 1, power)
    EXPECT_EQ(m->curseData(1, false).points, m->curseData(7, true).points);
    EXPECT_EQ(m->curseData(1, false).currentIndex, 0);
}

TEST_F(CurseModelTest, HitTestFindsTheBracketingPointFirst)
{
    show(kThree);
    struct Case {
        QPointF pt;
        bool hit;
        int index;
    };
    // The reach is 0.05 on either side of a point. (0.17, 0.2) is 0.03 left of the first point and
    // still hits it, while (0.35, 0.35) is 0.15 away from its neighbours on both axes and misses.
    const Case cases[] = {
        {{0.21, 0.21}, true, 0}, {{0.49, 0.5}, true, 1},   {{0.52, 0.49}, true, 1}, {{0.35, 0.35}, false, -1},
        {{0.79, 0.8}, true, 2},  {{0.95, 0.8}, false, -1}, {{0.1, 0.2}, false, -1}, {{0.17, 0.2}, true, 0},
    };
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(model->isPtInControlPts(c.pt, 0.05, index), c.hit) << c.pt.x();
        EXPECT_EQ(index, c.index) << c.pt.x();
    }
    show({{0.5, 0.5}});
    int index = -1;
    // A single point is not found even when hit exactly, so a caller cannot pick it this way.
    EXPECT_FALSE(model->isPtInControlPts(QPointF(0.5, 0.5), 0.05, index));
}
