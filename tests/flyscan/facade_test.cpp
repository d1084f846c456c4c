// The facade without planning: initial state, parameters, drills, transforms and texts.
#include "flyscan/flyscan2d.h"
#include "flyscan/velflyscan2d.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace NS_VEL_VDS2;

namespace {

class RecordingDraw : public ICadDraw {
public:
    void DrawPoint(const TPoint&) override { calls.push_back("point"); }
    void DrawLine(const TPoint&, const TPoint&, unsigned) override { calls.push_back("line"); }
    void DrawPolyline(const std::vector<TPoint>&, unsigned) override { calls.push_back("polyline"); }
    void DrawDrill(const shared_ptr<CDrill>& d) override { drills.push_back(d.get()); }
    void DrawText(const char*, const TPoint&, unsigned) override { calls.push_back("text"); }
    std::vector<std::string> calls;
    std::vector<const CDrill*> drills;
};

shared_ptr<CDrill> drillAround(double x, double y, double half = 1)
{
    shared_ptr<CDrill> d(new CDrill);
    d->AddVertex({x - half, y - half}, TDrillSeg{});
    d->AddVertex({x + half, y + half}, TDrillSeg{});
    return d;
}

TEST(FlyFacade, StartsInItsInitialState)
{
    CVelFlyScan2D lib;
    FlyScan2D& g = lib.engine();
    const TFlyPara fresh;
    EXPECT_EQ(std::memcmp(&g.para, &fresh, sizeof fresh), 0);
    EXPECT_TRUE(g.drills.items.empty());
    EXPECT_TRUE(std::isinf(g.drills.fMinX) && g.drills.fMinX > 0);
    EXPECT_TRUE(std::isinf(g.drills.fMaxY) && g.drills.fMaxY < 0);
    const double user[] = {g.fUserA, g.fUserB, g.fUserC, g.fUserD, g.fUserE, g.fUserF};
    const double want[] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(user[i], want[i]) << i;
    EXPECT_FALSE(g.bUserTrans);
    EXPECT_EQ(g.pUserTrans, nullptr);
    EXPECT_FALSE(g.bTrans);
    EXPECT_EQ(g.strTrans[0], "");
    EXPECT_EQ(g.strTrans[1], "");
}

TEST(FlyFacade, SetInitParaCopiesTheWholeRecord)
{
    TFlyPara p;
    p.scan.nWorkMode = 11;
    p.scan.fBlockSizeX = 100;
    p.device.nCaliFactor = 6000;
    std::strcpy(p.device.szCorFile2, "b.cor");
    p.layers.layer[12].nFreq2 = 42;
    CThread t;
    TFlyProgress progress;
    p.thread = &t;
    p.progress = &progress;
    CVelFlyScan2D lib;
    lib.SetInitPara(p);
    FlyScan2D& g = lib.engine();
    EXPECT_EQ(std::memcmp(&g.para, &p, sizeof p), 0);
    EXPECT_EQ(g.drills.scan.fBlockSizeX, 100); // the drill set's own copy
    EXPECT_EQ(g.drills.scan.nWorkMode, 11);
}

TEST(FlyFacade, DrillsAreSharedAndBoundTheirCentres)
{
    CVelFlyScan2D lib;
    const shared_ptr<CDrill> a = drillAround(5, 7);
    lib.AddDrill(a);
    EXPECT_EQ(a.use_count(), 2);
    const CDrillSet& set = lib.engine().drills;
    EXPECT_EQ(set.fMinX, 5);
    EXPECT_EQ(set.fMinY, 7);
    EXPECT_EQ(set.fMaxX, 5);
    EXPECT_EQ(set.fMaxY, 7);
    const shared_ptr<CDrill> b = drillAround(-1, 20);
    const shared_ptr<CDrill> c = drillAround(3, 0);
    lib.AddDrill(b);
    lib.AddDrill(c);
    EXPECT_EQ(set.fMinX, -1);
    EXPECT_EQ(set.fMinY, 0);
    EXPECT_EQ(set.fMaxX, 5);
    EXPECT_EQ(set.fMaxY, 20);
    EXPECT_EQ(set.items[2].nIndex, 2);
    EXPECT_EQ(set.items[1].fCx, -1.0f);

    RecordingDraw draw;
    lib.ShowDrills(&draw);
    EXPECT_EQ(draw.drills, (std::vector<const CDrill*>{a.get(), b.get(), c.get()}));
    lib.ShowDrills(nullptr);
    lib.ShowPathPlanResult(nullptr);

    lib.ClearDrills();
    EXPECT_EQ(a.use_count(), 1);
    EXPECT_TRUE(set.items.empty());
    EXPECT_TRUE(std::isinf(set.fMinX) && set.fMinX > 0 && std::isinf(set.fMinY) && set.fMinY > 0);
    EXPECT_TRUE(std::isinf(set.fMaxX) && set.fMaxX < 0 && std::isinf(set.fMaxY) && set.fMaxY < 0);
    lib.AddDrill(a);
    EXPECT_EQ(set.fMinX, 5);
    EXPECT_EQ(set.fMaxY, 7);
}

TEST(FlyFacade, TransformsAndTransferTextsAreStored)
{
    struct Trans : ICoordTrans {
        void Transform(double x, double y, double& xo, double& yo) override
        {
            xo = x;
            yo = y;
        }
    } trans;
    CVelFlyScan2D lib;
    FlyScan2D& g = lib.engine();
    lib.SetCsltPara(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(g.fUserB, 2);
    EXPECT_EQ(g.fUserF, 6);
    EXPECT_EQ(lib.SetCsltCallback(&trans), 1);
    EXPECT_EQ(g.pUserTrans, &trans);
    lib.EnableUserCoordTrans(true);
    EXPECT_TRUE(g.bUserTrans);
    lib.Pause();
    lib.Resume();

    lib.TransCsol("M100=1", 1, true);
    lib.TransCsol("M101=2", 2, false);
    EXPECT_EQ(g.strTrans[0], "M100=1");
    EXPECT_EQ(g.strTrans[1], "M101=2");
    EXPECT_FALSE(g.bTrans);
    // Another index, or a text that would split the card frame, stores nothing.
    const std::string refused[] = {"A|B", "A\r", "A\nB", std::string("A\0B", 3)};
    for (const std::string& t : refused) {
        lib.TransCsol(t, 1, true);
        EXPECT_EQ(g.strTrans[0], "M100=1");
        EXPECT_FALSE(g.bTrans);
    }
    for (int index : {0, 3, -1}) {
        lib.TransCsol("X", index, true);
        EXPECT_EQ(g.strTrans[0], "M100=1");
        EXPECT_EQ(g.strTrans[1], "M101=2");
        EXPECT_FALSE(g.bTrans);
    }
}

TFlyPoint point(int laser, double stageX, double galvoX)
{
    TFlyPoint p;
    p.nLaser = laser;
    p.fStageX = stageX;
    p.fStageY = 1;
    p.fGalvoX = galvoX;
    p.fGalvoY = 2;
    return p;
}

TEST(FlySegments, OutsideTheThreeAxisModeOneZeroEntry)
{
    CVelFlyScan2D lib;
    lib.engine().points = {point(1, 0, 0), point(2, 1, 0)};
    const auto v = lib.getAllSegmentInfo();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0].nKind, 0);
    EXPECT_EQ(v[0].fX, 0);
    EXPECT_EQ(v[0].fY, 0);
    EXPECT_EQ(v[0].fTime, 0);
}

TEST(FlySegments, WalkOfAHandMadePointList)
{
    // Travel, a piece from 10 (3 ticks), travel (2), a piece from 20 (1), travel (2), then a
    // piece that never ends: it emits nothing, the travel before it does.
    const std::vector<TFlyPoint> pts = {point(0, 0, 0),  point(0, 0, 0),  point(1, 9, 1), point(0, 0, 0),
                                        point(0, 0, 0),  point(2, 14, 1), point(0, 0, 0), point(1, 19, 1),
                                        point(2, 24, 1), point(0, 0, 0),  point(1, 30, 0)};
    const auto v = FlyScan2D::WalkSegments(pts, 100);
    struct Want {
        int kind;
        double x, time;
    };
    const Want want[] = {{0, 10, 3e-4}, {1, 15, 2e-4}, {0, 20, 1e-4}, {1, 25, 2e-4}};
    ASSERT_EQ(v.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[static_cast<std::size_t>(i)].nKind, want[i].kind) << i;
        EXPECT_EQ(v[static_cast<std::size_t>(i)].fX, want[i].x) << i;
        EXPECT_EQ(v[static_cast<std::size_t>(i)].fY, 3) << i;
        EXPECT_NEAR(v[static_cast<std::size_t>(i)].fTime, want[i].time, 1e-15) << i;
    }
    EXPECT_TRUE(FlyScan2D::WalkSegments({}, 100).empty());
    EXPECT_TRUE(FlyScan2D::WalkSegments({point(1, 0, 0), point(0, 0, 0)}, 100).empty());

    CVelFlyScan2D lib;
    TFlyPara p;
    p.scan.nWorkMode = 11;
    lib.SetInitPara(p);
    lib.engine().points = pts;
    EXPECT_EQ(lib.getAllSegmentInfo().size(), 4u);
}

} // namespace
