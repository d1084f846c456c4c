// The curve tables: defaults, the curve-point JSON form in its three places, malformed files,
// layers outside the tables, the editor switch and the layer follower.
#include "base/kcallrecorder.h"
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kcurvestore.h"
#include "entity/curvesampling.h"
#include "marking/kcsplinefunc.h"
#include "marking/kcursedatamodel.h"
#include "marking/kcursemanager.h"
#include "marking/kcurseview.h"
#include "settings/kprocessparameter.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Collects debug and warning lines while it lives.
class MessageCapture {
public:
    // Installs the handler before emptying the shared list, so lines left by an earlier capture do
    // not count. Until the destructor runs, messages go to the list and are not passed on to the
    // previous handler.
    MessageCapture()
    {
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
        lines().clear();
    }
    // Puts back the handler found at construction. Captures that overlap must therefore end in
    // reverse order, or a dead one's handler comes back.
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    // Static because Qt takes a plain function pointer as handler, which has no object to write
    // to. All captures share this one list.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    // A stored line is the numeric message type, a colon and the text, so a warning starts with
    // "1:" and a debug line with "0:". Each bool test adds 0 or 1 to the sum.
    int count(QtMsgType type, const QString& part) const
    {
        int n = 0;
        for (const QString& l : lines())
            n += l.startsWith(QString::number(type) + QLatin1Char(':')) && l.contains(part);
        return n;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        lines().append(QString::number(type) + QLatin1Char(':') + msg);
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// gtest finds this by argument-dependent lookup, which does not look into an unnamed namespace.
// That is why it stands between the two unnamed blocks; moved inside, failed comparisons would no
// longer print the curve's values.
void PrintTo(const KCurseData& c, std::ostream* os)
{
    *os << "{" << c.currentIndex << ", " << c.isAbsShow << ", " << c.showType << ", [";
    for (const QPointF& p : c.points)
        *os << "(" << p.x() << ", " << p.y() << ")";
    *os << "]}";
}

namespace {

// Sets all four fields, so an expected value never leans on the defaults of KCurseData.
KCurseData curve(int currentIndex, bool isAbsShow, int showType, QList<QPointF> points)
{
    KCurseData c;
    c.currentIndex = currentIndex;
    c.isAbsShow = isAbsShow;
    c.showType = showType;
    c.points = std::move(points);
    return c;
}

// The manager is a singleton, so its state outlives a test. SetUp resets the tables but not the
// selected layer or curve kind: a test that moves them has to return to layer 1 and the power
// curve, which later tests take for granted.
class CurseManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m = KCurseManager::ins();
        for (int i = 0; i < KCurseManager::LayerCount; ++i) {
            // curseData returns a reference into the table, so the assignment replaces the stored
            // curve itself, behind the back of the editor model.
            m->curseData(i, true) = KCurseData();
            m->curseData(i, false) = KCurseData();
        }
        // Cleared so that a test which reads the recorder does not find calls from earlier tests.
        KCallRecorder::ins()->clear();
        KCallRecorder::ins()->setEnabled(true);
    }
    void TearDown() override { KCallRecorder::ins()->setEnabled(false); }
    KCurseManager* m = nullptr;
};

} // namespace

TEST_F(CurseManagerTest, StartsWithDefaultCurvesLayerOneAndThePowerCurve)
{
    EXPECT_EQ(KCurveStore::current(), m);
    // Holds in whatever order the tests run, because the others put layer 1 and the power curve
    // back.
    EXPECT_EQ(m->layerIndex(), 1);
    EXPECT_FALSE(m->freqOrPower());
    // The tables were just filled with KCurseData(), so this pins its default values: index 1, not
    // absolute, show type 2 and two points on the diagonal.
    const KCurseData def = curve(1, false, 2, {{0.2, 0.2}, {0.8, 0.8}});
    for (int i = 0; i < KCurseManager::LayerCount; ++i) {
        EXPECT_EQ(m->curseData(i, true), def) << i;
        EXPECT_EQ(m->curseData(i, false), def) << i;
    }

    QSignalSpy layer(m, &KCurseManager::layerIndexChanged);
    QSignalSpy kind(m, &KCurseManager::freqOrPowerChanged);
    // Setting the value already held must not emit, hence a sum of 0 over both spies.
    m->setLayerIndex(1);
    m->setFreqOrPower(false);
    EXPECT_EQ(layer.count() + kind.count(), 0); // compare first
    {
        // The step to layer 4 is muted, so that the single layer signal counted below comes from
        // the step back to 1.
        const QSignalBlocker quiet(m);
        m->setLayerIndex(4);
    }
    m->setLayerIndex(1);
    m->setFreqOrPower(true);
    EXPECT_EQ(layer.count(), 1);
    EXPECT_EQ(kind.count(), 1);
    // Lives to the end of the test, so the return to the power curve reaches no listener.
    const QSignalBlocker quiet(m);
    m->setFreqOrPower(false);
}

TEST_F(CurseManagerTest, EncodeOneWritesBothCurvesAndKeepsOtherMembers)
{
    // Layer 4's power curve stays at its default, which is where the expected power object below
    // gets 0.2 and 0.8.
    m->curseData(4, true) = curve(2, true, 1, {{0.1, 0.3}, {0.5, 0.6}, {0.9, 0.9}});
    // The extra member shows that encodeOne inserts into the object it is given and does not
    // replace it.
    QJsonObject root{{"other", 7}};
    m->encodeOne(4, root);
    EXPECT_EQ(root.value("other").toInt(), 7);
    const QJsonObject freq{{"currentIndex", 2},
                           {"isAbsShow", true},
                           {"showType", 1},
                           {"vs", QJsonArray{0.1, 0.5, 0.9}},
                           {"fs", QJsonArray{0.3, 0.6, 0.9}}};
    // The x values of both curves go to "vs"; the y values go to "fs" for frequency and "ps" for
    // power. The point (0.1, 0.3) thus becomes the first elements of "vs" and "fs".
    EXPECT_EQ(root.value("freqVelocity").toObject(), freq);
    const QJsonObject power{{"currentIndex", 1},
                            {"isAbsShow", false},
                            {"showType", 2},
                            {"vs", QJsonArray{0.2, 0.8}},
                            {"ps", QJsonArray{0.2, 0.8}}};
    EXPECT_EQ(root.value("powerVelocity").toObject(), power);
    // The earlier member plus the two curves, and nothing else.
    EXPECT_EQ(root.size(), 3);
}

TEST_F(CurseManagerTest, EncodeAppendsSeventeenLayersAndDecodeRestoresAllCurves)
{
    QList<KCurseData> freq, power;
    // The curves differ from layer to layer and between the two kinds, so a swapped index or a
    // swapped kind would show in the comparison.
    for (int i = 0; i < KCurseManager::LayerCount; ++i) {
        // Doubles that do not survive a float or a short decimal form.
        freq << curve(i % 3, i % 2 == 0, i % 3, {{0.0, 0.1 / 3}, {0.1 * i / 7, 1.0 / 7}, {1.0, 2.0 / 3}});
        // The index runs past the single point on purpose: layer 16 stores currentIndex 16 and
        // must get it back, so neither direction may clamp it to the number of points.
        power << curve(i, i % 2 == 1, 2, QList<QPointF>{{0.25, 0.1 + i * 1e-13}});
        m->curseData(i, true) = freq[i];
        m->curseData(i, false) = power[i];
    }
    // Starts with one element to show that encode appends: 1 + 17 gives the 18 below.
    QJsonArray all{"kept"};
    m->encode(all);
    ASSERT_EQ(all.size(), 18);
    EXPECT_EQ(all.first().toString(), "kept");

    // Wiped, so that what the comparison finds can only come from decode.
    for (int i = 0; i < KCurseManager::LayerCount; ++i) {
        m->curseData(i, true) = KCurseData();
        m->curseData(i, false) = KCurseData();
    }
    // decode takes the position in the array as the layer. With the leading text left in, layer
    // 0's curves would land in layer 1, and so on.
    all.removeFirst();
    m->decode(all);
    for (int i = 0; i < KCurseManager::LayerCount; ++i) {
        EXPECT_EQ(m->curseData(i, true), freq[i]) << i;
        EXPECT_EQ(m->curseData(i, false), power[i]) << i;
    }
    // ... and makes the editor reload the curve on show (layer 1, power curve).
    EXPECT_EQ(KCurseDataModel::ins()->points(), power[1].points);
    EXPECT_EQ(KCurseDataModel::ins()->currentIndex(), power[1].currentIndex);
}

TEST_F(CurseManagerTest, DecodeOneReadsMalformedCurvesWithDefaults)
{
    struct Case {
        const char* name;
        QJsonObject layer;
        KCurseData freq;
        KCurseData power;
    };
    // Not the same as KCurseData(): what is absent from the JSON reads as zero, false and no
    // points, and does not fall back to index 1, show type 2 and the two default points.
    const KCurseData empty = curve(0, false, 0, {});
    const QJsonObject goodFreq{{"currentIndex", 3},
                               {"isAbsShow", true},
                               {"showType", 1},
                               {"vs", QJsonArray{0.1, 0.5}},
                               {"fs", QJsonArray{0.2, 0.4}}};
    const KCurseData good = curve(3, true, 1, {{0.1, 0.2}, {0.5, 0.4}});
    // "vs" sets the number of points and the y array is matched by position. In the non-numeric
    // case the text "0.4" and the null read as 0, which gives (0.0, 0.7) and (0.0, 0.0). A
    // currentIndex of "2", an isAbsShow of 1 and a showType of 1.5 fall back to 0, false and 0,
    // since QJsonValue does not convert between types or round.
    const Case cases[] = {
        {"missing powerVelocity", QJsonObject{{"freqVelocity", goodFreq}}, good, empty},
        {"empty object", QJsonObject(), empty, empty},
        {"curves of the wrong type", QJsonObject{{"freqVelocity", QJsonArray{1, 2}}, {"powerVelocity", "text"}}, empty,
         empty},
        {"surplus y ignored",
         QJsonObject{{"freqVelocity", goodFreq},
                     {"powerVelocity",
                      QJsonObject{{"showType", 2}, {"vs", QJsonArray{0.3, 0.6}}, {"ps", QJsonArray{0.1, 0.2, 0.3}}}}},
         good, curve(0, false, 2, {{0.3, 0.1}, {0.6, 0.2}})},
        {"missing y counts as 0",
         QJsonObject{{"powerVelocity", QJsonObject{{"vs", QJsonArray{0.1, 0.2, 0.3}}, {"ps", QJsonArray{0.5, 0.6}}}}},
         empty, curve(0, false, 0, {{0.1, 0.5}, {0.2, 0.6}, {0.3, 0.0}})},
        {"non-numeric elements and members",
         QJsonObject{{"powerVelocity",
                      QJsonObject{{"currentIndex", "2"},
                                  {"isAbsShow", 1},
                                  {"showType", 1.5},
                                  {"vs", QJsonArray{"0.4", 0.5, QJsonValue()}},
                                  {"ps", QJsonArray{0.7, true, QJsonArray{1}}}}}},
         empty, curve(0, false, 0, {{0.0, 0.7}, {0.5, 0.0}, {0.0, 0.0}})},
        {"file order kept, not sorted",
         QJsonObject{
             {"freqVelocity", QJsonObject{{"vs", QJsonArray{0.9, 0.1, 0.5}}, {"fs", QJsonArray{0.3, 0.2, 0.1}}}}},
         curve(0, false, 0, {{0.9, 0.3}, {0.1, 0.2}, {0.5, 0.1}}), empty},
        {"vs not an array", QJsonObject{{"freqVelocity", QJsonObject{{"vs", 0.5}, {"fs", QJsonArray{0.5}}}}}, empty,
         empty},
    };
    // The cases share layer 6 and are not reset in between. The empty object follows a case with a
    // good frequency curve, so decodeOne has to overwrite both curves even when a key is missing.
    for (const Case& c : cases) {
        m->decodeOne(6, c.layer);
        EXPECT_EQ(m->curseData(6, true), c.freq) << c.name;
        EXPECT_EQ(m->curseData(6, false), c.power) << c.name;
    }
    EXPECT_EQ(m->curseData(5, true), KCurseData()); // other layers untouched
}

TEST_F(CurseManagerTest, LayersOutsideTheTablesAreIgnoredAndLogged)
{
    MessageCapture log;
    const QJsonObject layer{{"freqVelocity", QJsonObject{{"vs", QJsonArray{0.5}}, {"fs", QJsonArray{0.5}}}}};

    // A file with 20 layer objects: the first 17 are read, the rest ignored with one warning.
    QJsonArray twenty;
    for (int i = 0; i < 20; ++i)
        twenty.append(layer);
    // Layers 17, 18 and 19 are surplus, yet the single warning counted below covers the three of
    // them.
    m->decode(twenty);
    // Layer 16 is the last one inside the tables; its point shows that the cut is not one layer
    // too early.
    EXPECT_EQ(m->curseData(16, true).points, QList<QPointF>{QPointF(0.5, 0.5)});
    EXPECT_EQ(log.count(QtWarningMsg, "past layer 16"), 1);
    // A snapshot of the whole table, compared after the bad calls to show that none of them wrote
    // anywhere.
    QJsonArray before;
    m->encode(before);

    // One below the range, the first above it, and one far outside.
    for (int bad : {-1, 17, 63}) {
        m->decodeOne(bad, layer);
        QJsonObject out{{"kept", 1}};
        m->encodeOne(bad, out);
        EXPECT_EQ(out, QJsonObject({{"kept", 1}})) << bad;
        // A reference has to come back even for a bad layer. It refers to a default curve outside
        // the tables.
        KCurseData& scratch = m->curseData(bad, true);
        EXPECT_EQ(scratch, KCurseData()) << bad;
        scratch.points.clear(); // not stored anywhere
        // The points cleared through the reference above must not show here: the next bad call
        // again sees a fresh default curve.
        EXPECT_EQ(m->curseData(bad, false), KCurseData()) << bad;
        EXPECT_TRUE(m->curvePolygon(100, bad, true).isEmpty()) << bad;
    }
    // Five calls were made with layer 63: decodeOne, encodeOne, curseData twice and curvePolygon.
    // At least four must have warned.
    EXPECT_GE(log.count(QtWarningMsg, "ignores layer 63"), 4);
    QJsonArray after;
    m->encode(after);
    EXPECT_EQ(after, before);
}

TEST_F(CurseManagerTest, TheThreeTextFormsReadBack)
{
    m->curseData(2, true) = curve(2, true, 1, {{0.1, 0.3}, {0.5, 0.6}, {0.9, 0.9}});
    // 1.0 / 3 has no short decimal form, so the number formatting of the JSON text is tested along
    // with the structure.
    m->curseData(2, false) = curve(0, false, 0, {{0.0, 0.05}, {1.0, 1.0 / 3}});
    const KCurseData freq2 = m->curseData(2, true);
    const KCurseData power2 = m->curseData(2, false);

    // Single-layer ".ocp": the layer object is the document.
    QJsonObject one;
    m->encodeOne(2, one);
    const QByteArray ocp = QJsonDocument(one).toJson(QJsonDocument::Indented);
    // All-layers "cursePoints.ocps": the 17-element array is the document.
    QJsonArray all;
    m->encode(all);
    const QByteArray ocps = QJsonDocument(all).toJson(QJsonDocument::Indented);
    // The document body carries the same array under "cursePoints".
    const QByteArray body = QJsonDocument(QJsonObject{{"cursePoints", all}}).toJson(QJsonDocument::Compact);

    // Emptied before reading, since otherwise a decode that did nothing would pass.
    m->curseData(2, true) = KCurseData();
    m->curseData(2, false) = KCurseData();
    const QJsonDocument ocpDoc = QJsonDocument::fromJson(ocp);
    ASSERT_TRUE(ocpDoc.isObject());
    m->decodeOne(2, ocpDoc.object());
    EXPECT_EQ(m->curseData(2, true), freq2);
    EXPECT_EQ(m->curseData(2, false), power2);

    // Wiped and read once per form, so the second document cannot pass on what the first one left
    // behind.
    for (const QJsonDocument& doc : {QJsonDocument::fromJson(ocps), QJsonDocument::fromJson(body)}) {
        m->curseData(2, true) = KCurseData();
        m->curseData(2, false) = KCurseData();
        // The two all-layers forms differ just in the wrapper: a bare array, or an object holding
        // that array.
        const QJsonArray arr = doc.isArray() ? doc.array() : doc.object().value("cursePoints").toArray();
        ASSERT_EQ(arr.size(), 17);
        m->decode(arr);
        EXPECT_EQ(m->curseData(2, true), freq2);
        EXPECT_EQ(m->curseData(2, false), power2);
        // Layer 3 was never set. Its default curve is written out and read back like the others.
        EXPECT_EQ(m->curseData(3, true), KCurseData());
    }
}

TEST_F(CurseManagerTest, CopyToOtherCopiesOnlyThePoints)
{
    // Selected before the spies exist, so these two changes are not counted. The selection also
    // names the source: frequency is current, hence the layer's power curve is the target.
    m->setLayerIndex(3);
    m->setFreqOrPower(true);
    m->curseData(3, true) = curve(2, true, 1, {{0.1, 0.3}, {0.9, 0.9}});
    m->curseData(3, false) = curve(0, false, 0, {{0.5, 0.5}});
    QSignalSpy layer(m, &KCurseManager::layerIndexChanged);
    QSignalSpy kind(m, &KCurseManager::freqOrPowerChanged);
    m->copyToOther();
    // The target takes over the two points but keeps its own index 0, its percent display and show
    // type 0.
    EXPECT_EQ(m->curseData(3, false), curve(0, false, 0, {{0.1, 0.3}, {0.9, 0.9}}));
    EXPECT_EQ(m->curseData(3, true), curve(2, true, 1, {{0.1, 0.3}, {0.9, 0.9}}));
    // Compares addresses: currentCurseData refers to the table entry itself, and the copy has not
    // moved the selection to the target.
    EXPECT_EQ(&m->currentCurseData(), &m->curseData(3, true));
    EXPECT_EQ(layer.count() + kind.count(), 0);
    // Back to the selection the other tests expect.
    m->setLayerIndex(1);
    m->setFreqOrPower(false);
}

TEST_F(CurseManagerTest, CurvePolygonSamplesTheStoredCurve)
{
    const QList<QPointF> pts{{0.1, 0.3}, {0.5, 0.6}, {0.9, 0.9}};
    // Runs through the show types, since the stored showType decides how the polygon is sampled.
    for (int showType : {0, 1, 2}) {
        m->curseData(8, false) = curve(0, false, showType, pts);
        // The expected polygon comes straight from the sampling function with a spline of its own,
        // so the test checks which points and which type the manager passes on.
        const QPolygonF expected = curveToPolygon(100, pts, KCurveFuncPtr(new KSplineFunc), showType);
        EXPECT_EQ(m->curvePolygon(100, 8, false), expected) << showType;
        // Two empty polygons would also compare equal; this rules that out.
        EXPECT_FALSE(expected.isEmpty());
    }
    // Layer 8's frequency curve was not touched, so it is sampled from the default points with the
    // default show type 2.
    EXPECT_EQ(m->curvePolygon(100, 8, true),
              curveToPolygon(100, KCurseData().points, KCurveFuncPtr(new KSplineFunc), 2));
}

TEST_F(CurseManagerTest, FlashWritesTheEditorBackAndLoadsTheCurveOnShow)
{
    KCurseDataModel* model = KCurseDataModel::ins();
    model->download();         // the editor holds layer 1's power curve, as after start-up
    model->setCurrentIndex(0); // a new selection only: not written back yet
    const KCurseData shown = curve(2, true, 1, {{0.1, 0.3}, {0.5, 0.6}, {0.9, 0.9}});
    m->curseData(4, true) = shown;
    {
        // Muted, so that listeners to the two setters do not switch the editor already and the
        // explicit flash below does the work.
        const QSignalBlocker quiet(m);
        m->setLayerIndex(4);
        m->setFreqOrPower(true);
    }
    // Starts after the set-up steps, so the lines counted come from the flash.
    MessageCapture log;
    // The write-back has to use the remembered curve, not the one now selected, and has to come
    // before the load. Otherwise index 0 would be lost or would end up in layer 4.
    m->flashCurseModel();
    // Written back into the remembered curve (layer 1, power) ...
    EXPECT_EQ(m->curseData(1, false), curve(0, false, 2, {{0.2, 0.2}, {0.8, 0.8}}));
    // ... the one on show loaded ...
    EXPECT_EQ(model->points(), shown.points);
    EXPECT_EQ(model->currentIndex(), 2);
    EXPECT_TRUE(model->isAbsShow());
    EXPECT_EQ(model->showType(), 1);
    // ... and logged.
    EXPECT_EQ(log.count(QtDebugMsg, "layer 1 -> 4"), 1);
    EXPECT_EQ(log.count(QtDebugMsg, "false -> true"), 1);

    // Now layer 4's frequency curve is remembered: the next flash writes into it.
    model->setCurrentIndex(1);
    {
        // Muted again, so the manager's selection and the remembered curve differ until the flash.
        const QSignalBlocker quiet(m);
        m->setLayerIndex(1);
        m->setFreqOrPower(false);
    }
    m->flashCurseModel();
    // Layer 4 takes the edited index 1 in place of 2. Layer 1's power curve keeps the 0 from the
    // first flash, and that is what the editor then shows.
    EXPECT_EQ(m->curseData(4, true).currentIndex, 1);
    EXPECT_EQ(m->curseData(1, false).currentIndex, 0);
    EXPECT_EQ(model->currentIndex(), 0);
}

TEST_F(CurseManagerTest, InitFollowsTheProcessLayerAndSwitchesTheEditor)
{
    EXPECT_TRUE(m->init());
    EXPECT_TRUE(m->init()); // once only: no second set of connections
    KProcessParameter* pp = KProcessParameter::ins();
    KCurseDataModel* model = KCurseDataModel::ins();
    // SetUp replaced the tables without telling the editor. Loading first keeps the flash from
    // writing older editor contents back over them.
    model->download();
    m->flashCurseModel(); // the editor shows layer 1, power curve
    // Layer 5 is not on show yet, so writing its curves straight into the table does not clash
    // with what the editor holds.
    m->curseData(5, false) = curve(0, false, 1, {{0.1, 0.5}, {0.6, 0.7}});
    m->curseData(5, true) = curve(0, false, 0, {{0.3, 0.3}, {0.4, 0.4}, {0.5, 0.9}});

    // Goes the whole way: the process layer moves the manager's layer, and that change makes the
    // editor load the new curve without an explicit flash.
    pp->setLayerCurrentIndex(5);
    EXPECT_EQ(m->layerIndex(), 5);
    EXPECT_EQ(model->points(), m->curseData(5, false).points);
    pp->setLayerCurrentIndex(0);
    EXPECT_EQ(m->layerIndex(), 5); // layer 0 is not followed
    // A change of curve kind switches the editor too.
    m->setFreqOrPower(true);
    EXPECT_EQ(model->points(), m->curseData(5, true).points);
    // Leaving the power curve wrote it back from the editor. It comes through with its points and
    // show type unchanged.
    EXPECT_EQ(m->curseData(5, false), curve(0, false, 1, {{0.1, 0.5}, {0.6, 0.7}}));
    // Leaves deInit as the sole entry, which shows that it makes no other recorded call.
    KCallRecorder::ins()->clear();
    m->deInit(); // nothing to do
    EXPECT_EQ(KCallRecorder::ins()->calls(), QStringList({"KCurseManager::deInit"}));
    // Not muted, so the editor follows back to layer 1's power curve; the process layer is then
    // set to match.
    m->setFreqOrPower(false);
    m->setLayerIndex(1);
    pp->setLayerCurrentIndex(1);
}

TEST(CurseManagerQml, FlashRepaintsTheCurveView)
{
    KCurseManager* m = KCurseManager::ins();
    KCurseDataModel::ins()->download();
    QQuickWindow window;
    window.resize(120, 100);
    KCurseView* view = KCurseView::ins();
    view->setSize(QSizeF(100, 80));
    view->setParentItem(window.contentItem());
    // The view emits notifyUpdate when it paints, which makes the signal a paint counter.
    QSignalSpy painted(view, &KCurseView::notifyUpdate);
    window.show();
    ASSERT_TRUE(ov::test::waitUntil([&] { return painted.count() > 0; }));
    // The condition is never true, so this waits out its time and lets paints that trail the first
    // one pass before the count is cleared.
    ov::test::waitUntil([] { return false; }, 50);
    painted.clear();
    m->flashCurseModel();
    EXPECT_TRUE(ov::test::waitUntil([&] { return painted.count() > 0; }));
    // The view is a singleton and outlives the local window, so it leaves the scene before the
    // window goes.
    view->setParentItem(nullptr);
}

TEST(CurseManager, CurvePointsFileCarriesTheSeventeenLayersAcrossARestart)
{
    KCurseManager* m = KCurseManager::ins();
    // There is no fixture to reset the tables here. This snapshot serves both to wipe layer 5
    // before the reload and to restore everything at the end.
    QJsonArray before;
    m->encode(before);
    ov::test::TempAppDir dir;
    // The working directory belongs to the whole process, so it is kept and put back at the end.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir().mkpath(dir.dataDir()));
    ASSERT_TRUE(QDir::setCurrent(dir.dataDir()));

    const QJsonObject layer5{{"freqVelocity", QJsonObject{{"vs", QJsonArray{10, 20}}, {"fs", QJsonArray{1, 2}}}},
                             {"powerVelocity", QJsonObject{{"vs", QJsonArray{10}}, {"ps", QJsonArray{50}}}}};
    m->decodeOne(5, layer5);
    // The expectation is taken from encodeOne and not from layer5, because encoding adds
    // currentIndex, isAbsShow and showType, which the input lacks.
    QJsonObject stored;
    m->encodeOne(5, stored);
    // Shutting down is what writes the file that is read next.
    EXPECT_TRUE(KActionDispatch::ins()->deInit());
    const QJsonArray written = QJsonDocument::fromJson(dir.readFile(QStringLiteral("data/cursePoints.ocps"))).array();
    ASSERT_EQ(written.size(), 17);
    EXPECT_EQ(written.at(5).toObject(), stored);

    // Takes the test curves out of memory, so that after init they can only have come from the
    // file.
    m->decode(before);
    KActionDispatch::ins()->init();
    QJsonObject back;
    m->encodeOne(5, back);
    EXPECT_EQ(back, stored);

    m->decode(before);
    QDir::setCurrent(cwd);
}
