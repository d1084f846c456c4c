// The drilling process and origin dialogs inside the real main window.
#include "app/adminlogin.h"
#include "document/kdrawingdocument.h"
#include "entity/kentitygroup.h"
#include "entity/kentitypoint.h"
#include "mainwindow_fixture.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/extendedparameter.h"
#include "settings/kmarkparameter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace mwtest;

namespace {

// Works the drilling dialog and the origin dialog through their fields and buttons, then reads
// back the parameter objects, the recorded calls and the saved file. The drilling tests first put
// a drawing in the document with open(), because the dialog derives its layer choice from the
// entities when it is shown. Field edits then go to the layer, head and step selected at that
// moment, so a test sets the selection before it types. Parameters, document and card state are
// shared, so TearDown hides the dialog and clears the drawing, and tests put back some of the
// values they switch.
class DrillingDialogQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        AdminLogin::ins()->setUsers({true, false, false});
        m_dialog = dialog("id_MultipleProcessing");
        ASSERT_TRUE(m_dialog);
    }
    void TearDown() override
    {
        m_dialog->setVisible(false);
        KDrawingDocument::ins()->clear();
        MainWindowTest::TearDown();
    }
    QObject* field(const char* name) { return findObject(m_dialog, QString::fromLatin1(name)); }
    // Opens the dialog over a drawing of these entities.
    void open(const QList<KEntityHandle>& drawing)
    {
        KDrawingDocument::ins()->clear();
        for (const KEntityHandle& e : drawing)
            KDrawingDocument::ins()->addEntity(e);
        // Setting visible to true on a dialog that is already shown changes nothing, so it is
        // hidden first to make it read the new drawing.
        m_dialog->setVisible(false);
        m_dialog->setVisible(true);
        QCoreApplication::processEvents();
    }
    int layer() const { return m_dialog->property("curLayer").toInt(); }
    // The box works with positions, not layer numbers, so the number is looked up first: in a list
    // of 1, 4 and 7, layer 7 is position 2.
    void chooseLayer(int n)
    {
        const QVariantList list = m_dialog->property("layerList").toList();
        const int i = list.indexOf(n);
        ASSERT_GE(i, 0) << n;
        ASSERT_TRUE(QMetaObject::invokeMethod(field("layer"), "activated", Q_ARG(int, i)));
        QCoreApplication::processEvents();
    }
    QQuickItem* m_dialog = nullptr;
};

KEntityHandle pointOn(int layer)
{
    KEntityHandle e(new KEntityPoint(0, 0));
    e->setLayer(layer);
    return e;
}

// n points on each layer given.
QList<KEntityHandle> counts(std::initializer_list<std::pair<int, int>> layers)
{
    QList<KEntityHandle> drawing;
    for (const auto& [layer, n] : layers) {
        for (int i = 0; i < n; ++i)
            drawing << pointOn(layer);
    }
    return drawing;
}

// "保存" keeps the values on this machine; the dialog says so, and that a drawing keeps its
// own beside it and brings them back when it is opened.
TEST_F(DrillingDialogQml, SaysWhatSaveKeepsAndWhatTheDrawingKeeps)
{
    open(counts({{2, 1}}));
    auto* note = qobject_cast<QQuickItem*>(field("keptWhere"));
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->property("text").toString(),
              QStringLiteral("“保存”把参数存入本机的设置, 下次启动仍在。图纸的参数在保存图纸时 (文件 › 另存为...) "
                             "存入图纸旁的 .ini 文件, 打开图纸时读回, 取代本机的参数。"));
    // The note's rectangle in the dialog's coordinates, so that a text too long for the space
    // shows up as running over the dialog's edge.
    const QRectF inDialog = note->mapRectToItem(m_dialog, QRectF(0, 0, note->width(), note->height()));
    EXPECT_LE(inDialog.bottom(), m_dialog->height());
    EXPECT_LE(inDialog.right(), m_dialog->width());
}

TEST_F(DrillingDialogQml, OpeningSelectsTheFirstUsedLayerAndOffersOnlyUsedOnes)
{
    open(counts({{0, 9}, {4, 2}, {7, 1}}));
    // The nine points on layer 0 do not count; 4 is the lowest used layer from 1 up. Layer 1 is
    // offered below although nothing is drawn on it.
    EXPECT_EQ(layer(), 4);
    EXPECT_EQ(m_dialog->property("layerList").toList(), (QVariantList{1, 4, 7}));

    // No used layer from 1 up: the choice stays. A group of two on layer 0 is one entity
    // but two counted on layer 0, so layer 1 is not counted as used.
    open({KEntityHandle(new KEntityGroup({pointOn(0), pointOn(0)}))});
    EXPECT_EQ(layer(), 4);
    EXPECT_EQ(m_dialog->property("layerList").toList(), QVariantList{1});

    // Everything on layer 0: layer 1 counts as used.
    open(counts({{0, 3}}));
    EXPECT_EQ(layer(), 1);
    EXPECT_EQ(m_dialog->property("layerList").toList(), QVariantList{1});
}

TEST_F(DrillingDialogQml, StepFieldsWriteOneElementOfTheShownLayerHeadAndStep)
{
    open(counts({{3, 1}}));
    ASSERT_TRUE(QMetaObject::invokeMethod(field("processIndex"), "activated", Q_ARG(int, 1)));
    QCoreApplication::processEvents();
    EXPECT_EQ(ExtendedParameter::ins()->processIndex().at(3), 1);
    // Process 1 has two steps. It must be chosen before the step, since position 1 of the step box
    // is needed next.
    EXPECT_EQ(field("step")->property("count").toInt(), 2);
    field("step")->setProperty("currentIndex", 1);
    field("head")->setProperty("currentIndex", 2);
    QCoreApplication::processEvents();

    // A copy of the complete table. Comparing all of it shows not only that one element changed
    // but that the others did not.
    auto expected = ExtendedParameter::ins()->speed();
    typeInto(field("speed"), QStringLiteral("abc"));
    EXPECT_EQ(ExtendedParameter::ins()->speed(), expected);
    typeInto(field("speed"), QStringLiteral("12.5"));
    // The order is layer, head, step. The layer number is used as the index as it stands, while
    // head and step are the box positions set above.
    expected[3][2][1] = 12.5;
    EXPECT_EQ(ExtendedParameter::ins()->speed(), expected);

    // The shown head's values of the shown step go to every head of this layer only.
    const auto before = ExtendedParameter::ins()->speed();
    CallMark mark;
    clickIn(m_dialog, "applyAllHeads");
    const auto after = ExtendedParameter::ins()->speed();
    // All four heads of layer 3 now hold 12.5 for step 1, though it was typed for head 2 only.
    for (int head = 0; head < 4; ++head)
        EXPECT_DOUBLE_EQ(after[3][head][1], 12.5) << head;
    EXPECT_EQ(after[4], before[4]);
}

TEST_F(DrillingDialogQml, ModeAndSpiralSwitchesEnableTheirBoxes)
{
    open({});
    // Each mode adds to the one before: 0 enables neither box, 1 the stage box, 2 both.
    const struct {
        int mode;
        bool stage;
        bool circle;
    } modes[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    for (const auto& m : modes) {
        UserCardControlManager::ins()->setProperty("cardCuttingMode", m.mode);
        QCoreApplication::processEvents();
        EXPECT_EQ(field("stageBox")->property("enabled").toBool(), m.stage) << m.mode;
        EXPECT_EQ(field("circleBox")->property("enabled").toBool(), m.circle) << m.mode;
    }
    UserCardControlManager::ins()->setProperty("cardCuttingMode", 0);

    // The strategy height and Z speed fields follow the switch and marks2 is its opposite. Running
    // true before false leaves the switch off at the end.
    for (bool spiral : {true, false}) {
        ExtendedParameter::ins()->setUseZAxisMark2(spiral);
        QCoreApplication::processEvents();
        EXPECT_EQ(field("stratHeight")->property("enabled").toBool(), spiral);
        EXPECT_EQ(field("zAxisSpeed")->property("enabled").toBool(), spiral);
        EXPECT_EQ(field("marks2")->property("enabled").toBool(), !spiral);
    }
}

TEST_F(DrillingDialogQml, CopyAndPasteCarryTheSixteenFieldsToAnotherLayer)
{
    ExtendedParameter::ins()->setZStepMode(true);
    open(counts({{2, 1}, {6, 1}}));
    ASSERT_EQ(layer(), 2);
    field("step")->setProperty("currentIndex", 0);
    field("head")->setProperty("currentIndex", 0);
    const char* const names[] = {"speed",         "power",       "freq",           "pulseWidth",
                                 "fFocusPosList", "fHeightList", "nWorkTimesList", "repeatCnt",
                                 "stratAngle",    "stepAngle",   "laserOnDelay",   "laserOffDelay",
                                 "markDelay",     "polyDelay",   "jumpSpeed",      "maxJumpDelay"};
    int n = 0;
    // The fields get 11 to 26 in the order of names, all different, so a value pasted into the
    // wrong field is noticed.
    for (const char* name : names)
        typeInto(field(name), QString::number(11 + n++));
    // Nothing has been copied yet, so there is nothing to paste; the copy is what enables the
    // button.
    EXPECT_FALSE(field("pasteParams")->property("enabled").toBool());
    clickIn(m_dialog, "copyParams");
    EXPECT_TRUE(field("pasteParams")->property("enabled").toBool());

    chooseLayer(6);
    clickIn(m_dialog, "pasteParams");
    ExtendedParameter* e = ExtendedParameter::ins();
    KMarkParameter* m = KMarkParameter::ins();
    // Expected values follow from the position in names: pulseWidth is at 3, so 11 + 3 = 14.
    // Values in ExtendedParameter are found by layer, head and step, those in KMarkParameter by
    // layer alone.
    EXPECT_DOUBLE_EQ(e->speed()[6][0][0], 11);
    EXPECT_DOUBLE_EQ(e->pulseWidth()[6][0][0], 14);
    EXPECT_DOUBLE_EQ(m->fFocusPosList().at(6), 15);
    EXPECT_EQ(m->nWorkTimesList().at(6), 17);
    EXPECT_EQ(m->repeatCnt().at(6), 18);
    EXPECT_DOUBLE_EQ(m->laserOnDelay().at(6), 21);
    EXPECT_DOUBLE_EQ(m->maxJumpDelay().at(6), 26);
    // The fields must show the pasted values too, not just the parameters behind them.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(field(names[i])->property("editText").toString(), QString::number(11 + i)) << names[i];
    // The setting is shared, so it is switched off again for other tests.
    ExtendedParameter::ins()->setZStepMode(false);
}

class OriginDialogQml : public MainWindowTest {};

TEST_F(OriginDialogQml, TakesPositionsMovesAndSaves)
{
    QQuickItem* d = dialog("id_MachineSetting");
    ASSERT_TRUE(d);
    d->setVisible(true);
    UserCardControlManager* cards = UserCardControlManager::ins();
    // The buttons count from 1 and the lists from 0: "setCurrent2" takes the second x and y,
    // "zGet3" the third z, 3.25.
    cards->setProperty("xPos", QVariantList{1.0, 21.5});
    cards->setProperty("yPos", QVariantList{2.0, -7.0});
    cards->setProperty("zPos", QVariantList{0.0, 0.0, 3.25, 0.0});
    QCoreApplication::processEvents();

    clickIn(d, "setCurrent2");
    EXPECT_DOUBLE_EQ(ExtendedParameter::ins()->x2StartPoint(), 21.5);
    EXPECT_DOUBLE_EQ(ExtendedParameter::ins()->y2StartPoint(), -7);
    clickIn(d, "zGet3");
    EXPECT_DOUBLE_EQ(ExtendedParameter::ins()->z3OriginalPoint(), 3.25);
    typeInto(findObject(d, QStringLiteral("x1StartPoint")), QStringLiteral("40"));
    // Not a number, so the stored y stays as it was. That value is not fixed here, which is why
    // the first expected move reads it from the settings.
    typeInto(findObject(d, QStringLiteral("y1StartPoint")), QStringLiteral("4x"));

    CallMark moves;
    clickIn(d, "moveTo1");
    clickIn(d, "moveTo2");
    clickIn(d, "zMove3");
    // Compared as a whole list, so order matters and an extra call would fail. The last argument
    // of moveXY is the button's number less one.
    EXPECT_EQ(
        moves.since(),
        (QStringList{QString("UserCardControlManager::moveXY(40,%1,0)").arg(ExtendedParameter::ins()->y1StartPoint()),
                     "UserCardControlManager::moveXY(21.5,-7,1)", "UserCardControlManager::qmlMoveTo(2,3.25,2)"}));

    clickIn(d, "apply");
    QFile f(s_dir->dataDir() + QStringLiteral("/OVMarkConfig.json"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    QJsonObject section;
    // The section is found by a key it holds, not by its name. If no section has the key, the
    // object stays empty, the value reads as 0 and the check fails.
    for (const QString& key : root.keys()) {
        if (root.value(key).toObject().contains(QLatin1String("x2StartPoint")))
            section = root.value(key).toObject();
    }
    EXPECT_DOUBLE_EQ(section.value(QLatin1String("x2StartPoint")).toDouble(), 21.5);
    ASSERT_TRUE(ov::test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !d->isVisible();
        },
        2000));
    cards->setProperty("xPos", QVariantList{0.0, 0.0});
    cards->setProperty("yPos", QVariantList{0.0, 0.0});
    cards->setProperty("zPos", QVariantList{0.0, 0.0, 0.0, 0.0});
}

} // namespace
