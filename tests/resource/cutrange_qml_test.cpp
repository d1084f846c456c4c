// The cutting range, array and power/frequency dialogs inside the real main window.
#include "app/adminlogin.h"
#include "mainwindow_fixture.h"
#include "motion/usercardcontrolmanager.h"
#include "settings/kdeviceconfig.h"
#include "settings/kworkparamsettings.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>

using namespace mwtest;

namespace {

class CutRangeQml : public MainWindowTest {
protected:
    void SetUp() override
    {
        AdminLogin::ins()->setUsers({true, false, false});
        QCoreApplication::processEvents();
    }
    static QObject* in(QQuickItem* d, const char* name) { return findObject(d, QString::fromLatin1(name)); }
    // Reads the file anew on each call, so a check covers what reached the disk and not what is in
    // memory. A file that cannot be opened gives an empty object, whose values read as 0 or false.
    static QJsonObject storedWorkSettings()
    {
        QFile f(s_dir->dataDir() + QStringLiteral("/OVMarkConfig.json"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("markWorkParamSettings")).toObject();
    }
};

TEST_F(CutRangeQml, PositionFieldsWriteOnlyWholeNumbers)
{
    QQuickItem* d = dialog("id_cutRangeDialog");
    ASSERT_TRUE(d);
    // A start value other than 250 shows that the typed number was really written.
    KWorkParamSettings::ins()->setFUpMaterialPosX(5);
    QObject* upX = in(d, "fUpMaterialPosX");
    typeInto(upX, QStringLiteral("250"));
    EXPECT_DOUBLE_EQ(KWorkParamSettings::ins()->fUpMaterialPosX(), 250);
    // A number with trailing text and an empty field are refused like plain text; 250 stays rather
    // than turning into 25 or 0.
    for (const char* bad : {"x", "25x", ""}) {
        typeInto(upX, QString::fromLatin1(bad));
        EXPECT_DOUBLE_EQ(KWorkParamSettings::ins()->fUpMaterialPosX(), 250) << bad;
    }
}

TEST_F(CutRangeQml, CurrentFillsTheRangeFieldsAndTakesTheLoadingPosition)
{
    QQuickItem* d = dialog("id_cutRangeDialog");
    // The first element of each list is what the buttons below pick up; the second is left at 0.
    UserCardControlManager::ins()->setProperty("xPos", QVariantList{11.5, 0.0});
    UserCardControlManager::ins()->setProperty("yPos", QVariantList{-4.0, 0.0});
    // Remembered because this button fills only the edit fields; neither the work settings nor the
    // device range may move before a save.
    const double left = KWorkParamSettings::ins()->fPlatLeftRange();
    const double deviceLeft = KDeviceConfig::ins()->cutRangeLeft();
    clickIn(d, "rangeCurrent1");
    EXPECT_EQ(in(d, "fPlatLeftRange")->property("editText").toString(), QStringLiteral("11.5"));
    EXPECT_EQ(in(d, "fPlatTopRange")->property("editText").toString(), QStringLiteral("-4"));
    EXPECT_DOUBLE_EQ(KWorkParamSettings::ins()->fPlatLeftRange(), left);
    EXPECT_DOUBLE_EQ(KDeviceConfig::ins()->cutRangeLeft(), deviceLeft);

    // Unlike the range button, this one writes straight into the settings, without a save.
    clickIn(d, "downCurrent");
    EXPECT_DOUBLE_EQ(KWorkParamSettings::ins()->fDownMaterialPosX(), 11.5);
    EXPECT_DOUBLE_EQ(KWorkParamSettings::ins()->fDownMaterialPosY(), -4);
    // The positions belong to a shared object, so they are put back for the tests that follow.
    UserCardControlManager::ins()->setProperty("xPos", QVariantList{0.0, 0.0});
    UserCardControlManager::ins()->setProperty("yPos", QVariantList{0.0, 0.0});
}

TEST_F(CutRangeQml, SaveStoresACompleteRangeOnlyAndReportsTheSetupSave)
{
    QQuickItem* d = dialog("id_cutRangeDialog");
    KWorkParamSettings* w = KWorkParamSettings::ins();
    // With both of these at 0, the device range checked further down equals the typed numbers.
    w->setFRelZeroX(0);
    w->setFRelZeroY(0);
    // The known old value that has to survive the refused save.
    w->setFPlatRightRange(300);

    // A field that is no number: nothing is written, nothing is saved.
    d->setVisible(true);
    // The other fields get valid numbers, so the one bad field is the only possible cause of the
    // refusal.
    for (const char* name : {"fPlatTopRange", "fPlatBottomRange", "fUpMaterialPosX", "fUpMaterialPosY",
                             "fDownMaterialPosX", "fDownMaterialPosY", "fmarkPosX", "fmarkPosY"})
        typeInto(in(d, name), QStringLiteral("1"));
    typeInto(in(d, "fPlatLeftRange"), QStringLiteral("-20"));
    // The middle character is the letter o, so this is no number.
    typeInto(in(d, "fPlatRightRange"), QStringLiteral("4o0"));
    infoMessages().clear();
    // Remembers where the record of calls stands; since() then gives only the calls made after
    // this point.
    CallMark failed;
    clickIn(d, "save");
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("保存失败!")));
    EXPECT_DOUBLE_EQ(w->fPlatRightRange(), 300);
    // The left value was valid but is held back too: the range is written as a whole or not at
    // all.
    EXPECT_NE(w->fPlatLeftRange(), -20);
    EXPECT_FALSE(failed.since().contains(QStringLiteral("KJOGMotion::setWorkRange")));
    // The dialog closes after a refused save as well, so it has to be shown again for the next
    // attempt.
    ASSERT_TRUE(ov::test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !d->isVisible();
        },
        2000));

    d->setVisible(true);
    // Only the bad field is typed again. The -20 from the first attempt is still in its field and
    // is stored by this save.
    typeInto(in(d, "fPlatRightRange"), QStringLiteral("400"));
    infoMessages().clear();
    CallMark saved;
    clickIn(d, "save");
    EXPECT_DOUBLE_EQ(w->fPlatRightRange(), 400);
    EXPECT_DOUBLE_EQ(w->fPlatLeftRange(), -20);
    EXPECT_DOUBLE_EQ(storedWorkSettings().value(QLatin1String("fPlatRightRange")).toDouble(), 400);
    EXPECT_TRUE(QFile::exists(s_dir->dataDir() + QLatin1Char('/') + QCoreApplication::applicationName()
                              + QStringLiteral(".json")));
    EXPECT_TRUE(saved.since().contains(QStringLiteral("KJOGMotion::setWorkRange")));
    EXPECT_DOUBLE_EQ(KDeviceConfig::ins()->cutRangeRight(), 400);
    EXPECT_DOUBLE_EQ(KDeviceConfig::ins()->cutRangeLeft(), -20);
    // Two files are written, but the user gets one message.
    EXPECT_EQ(infoMessages().count(QStringLiteral("保存成功!")), 1);
    EXPECT_FALSE(infoMessages().contains(QStringLiteral("保存失败!")));

    // A setup file that cannot be written: the range is applied, the save reported failed.
    const QString setupPath =
        s_dir->dataDir() + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".json");
    // A folder under the file's own name makes opening it for writing fail without touching access
    // rights.
    ASSERT_TRUE(QFile::remove(setupPath));
    ASSERT_TRUE(QDir().mkdir(setupPath));
    d->setVisible(true);
    typeInto(in(d, "fPlatRightRange"), QStringLiteral("500"));
    infoMessages().clear();
    clickIn(d, "save");
    // The new range is in force in memory although the message says the save failed: applying
    // comes first and is not rolled back.
    EXPECT_DOUBLE_EQ(w->fPlatRightRange(), 500);
    EXPECT_TRUE(infoMessages().contains(QStringLiteral("保存失败!")));
    EXPECT_FALSE(infoMessages().contains(QStringLiteral("保存成功!")));
    // The folder has to go, or later saves of the setup would fail as well.
    ASSERT_TRUE(QDir().rmdir(setupPath));
}

TEST_F(CutRangeQml, RangeAndPowerFrequencyAreForTheAdministratorOnly)
{
    // One flag is set at a time, so each kind of user is tried alone; only the first may edit.
    const struct {
        QList<bool> users;
        bool admin;
    } cases[] = {{{true, false, false}, true}, {{false, true, false}, false}, {{false, false, true}, false}};
    for (const auto& c : cases) {
        AdminLogin::ins()->setUsers(c.users);
        QCoreApplication::processEvents();
        EXPECT_EQ(in(dialog("id_cutRangeDialog"), "save")->property("enabled").toBool(), c.admin);
        EXPECT_EQ(in(dialog("id_cutRangeDialog"), "fUpMaterialPosX")->property("enabled").toBool(), c.admin);
        EXPECT_EQ(in(dialog("id_PowerFreqDialog"), "bEnableFreq")->property("enabled").toBool(), c.admin);
        // The array dialog is the exception: its save button stays enabled for all three users.
        EXPECT_TRUE(in(dialog("id_ArrayProcessingDialog"), "save")->property("enabled").toBool());
    }
}

TEST_F(CutRangeQml, FrequencyNeedsPowerBeforeTheDialogCloses)
{
    QQuickItem* d = dialog("id_PowerFreqDialog");
    KWorkParamSettings* w = KWorkParamSettings::ins();
    w->setBEnablePower(false);
    w->setBEnableFreq(false);
    d->setVisible(true);
    QObject* freq = in(d, "bEnableFreq");
    freq->setProperty("checked", true);
    emitSignal(freq, "toggled");
    // The setting follows the box at once, before "ok"; the button only checks the pair and saves.
    EXPECT_TRUE(w->bEnableFreq());

    clickIn(d, "ok");
    bool warned = false;
    // The warning is a widget message box outside the QML scene, so it is looked for among the
    // application's top-level windows. The click has returned while the box is still open.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(top))
            warned = warned || (box->isVisible() && box->text() == QStringLiteral("启用频率必须同时启用功率!"));
    }
    EXPECT_TRUE(warned);
    // Gives a dialog that was wrongly closing time to vanish; checked at once, it could still be
    // visible while on its way out.
    QTest::qWait(200);
    EXPECT_TRUE(d->isVisible());
    // Power is not switched on for the user; the dialog waits for the choice.
    EXPECT_FALSE(w->bEnablePower());

    QObject* power = in(d, "bEnablePower");
    power->setProperty("checked", true);
    emitSignal(power, "toggled");
    clickIn(d, "ok");
    EXPECT_EQ(storedWorkSettings().value(QLatin1String("bEnablePower")).toBool(), true);
    ASSERT_TRUE(ov::test::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !d->isVisible();
        },
        2000));
    w->releaseInformation();
}

TEST_F(CutRangeQml, ArraySaveChecksTheCountsAndSavesFirst)
{
    QQuickItem* d = dialog("id_ArrayProcessingDialog");
    KWorkParamSettings* w = KWorkParamSettings::ins();
    // None of the cases types 2 as a count, so a 2 afterwards means nothing was written.
    w->setArrayXNum(2);
    // Counts must be whole: 0, 1001 and 2.5 are refused while 1000 passes. The offset may be
    // negative and have a fraction, but a bad offset also holds back valid counts. The accepted
    // case has to stay last, since the refused ones expect the count still to be 2.
    const struct {
        const char* x;
        const char* nx;
        const char* ny;
        bool ok;
    } cases[] = {{"5", "0", "3", false},  {"5", "1001", "3", false}, {"5", "2.5", "3", false},
                 {"5x", "4", "3", false}, {"", "4", "3", false},     {"-7.5", "1000", "1", true}};
    for (const auto& c : cases) {
        typeInto(in(d, "arrayOffsetX"), QString::fromLatin1(c.x));
        typeInto(in(d, "arrayXNum"), QString::fromLatin1(c.nx));
        typeInto(in(d, "arrayYNum"), QString::fromLatin1(c.ny));
        infoMessages().clear();
        clickIn(d, "save");
        if (c.ok) {
            EXPECT_DOUBLE_EQ(w->arrayOffsetX(), -7.5);
            EXPECT_EQ(w->arrayXNum(), 1000);
            EXPECT_EQ(storedWorkSettings().value(QLatin1String("arrayXNum")).toInt(), 1000);
            EXPECT_TRUE(infoMessages().contains(QStringLiteral("阵列加工参数保存完成")));
        } else {
            EXPECT_EQ(w->arrayXNum(), 2) << c.x << " " << c.nx;
            EXPECT_TRUE(infoMessages().contains(QStringLiteral("保存失败!"))) << c.x << " " << c.nx;
        }
    }
}

TEST_F(CutRangeQml, AConfigurationThatCannotBeWrittenIsNotReportedSaved)
{
    // A folder where the main configuration should be: it cannot be written.
    const QString mainPath = s_dir->dataDir() + QStringLiteral("/OVMarkConfig.json");
    // The result is ignored because the file need not exist yet; the mkdir below fails if anything
    // is left under that name.
    QFile::remove(mainPath);
    ASSERT_TRUE(QDir().mkdir(mainPath));
    // With power on, the rule that frequency needs power cannot stop "ok", so that dialog gets as
    // far as writing.
    KWorkParamSettings::ins()->setBEnablePower(true);

    QQuickItem* range = dialog("id_cutRangeDialog");
    // Valid numbers everywhere, so a failure below comes from the file and not from the input
    // check.
    for (const char* name :
         {"fPlatTopRange", "fPlatBottomRange", "fPlatLeftRange", "fPlatRightRange", "fUpMaterialPosX",
          "fUpMaterialPosY", "fDownMaterialPosX", "fDownMaterialPosY", "fmarkPosX", "fmarkPosY"})
        typeInto(in(range, name), QStringLiteral("1"));
    QQuickItem* array = dialog("id_ArrayProcessingDialog");
    typeInto(in(array, "arrayOffsetX"), QStringLiteral("5"));
    typeInto(in(array, "arrayXNum"), QStringLiteral("4"));
    typeInto(in(array, "arrayYNum"), QStringLiteral("3"));

    // Each dialog has its own success text and must not show it; the failure text is the same for
    // all three.
    const struct {
        const char* dialog;
        const char* button;
        const char* success;
    } cases[] = {{"id_cutRangeDialog", "save", "保存成功!"},
                 {"id_PowerFreqDialog", "ok", "保存成功!"},
                 {"id_ArrayProcessingDialog", "save", "阵列加工参数保存完成"}};
    for (const auto& c : cases) {
        QQuickItem* d = dialog(c.dialog);
        d->setVisible(true);
        infoMessages().clear();
        clickIn(d, c.button);
        EXPECT_FALSE(infoMessages().contains(QString::fromUtf8(c.success))) << c.dialog;
        EXPECT_TRUE(infoMessages().contains(QStringLiteral("保存失败!"))) << c.dialog;
        d->setVisible(false);
    }
    // rmdir removes only an empty folder, so this also shows that nothing was written inside it.
    // Left in place, it would block later saves.
    ASSERT_TRUE(QDir().rmdir(mainPath));
}

} // namespace
