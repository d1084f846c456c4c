// The five dialogs against the program's own settings objects, vision switch and drilling mode:
// every name they bind to exists there (a QML warning fails the test).
#include "drilling/kgalvodrillmode.h"
#include "marksetting_fixture.h"
#include "settings/kmarkdocument.h"
#include "settings/kmarkparameter.h"
#include "settings/kmarksetting.h"
#include "settings/systemparameter.h"
#include "vision/kvisionproxy.h"

#include <functional>

namespace {

// Visible items that stick out of the dialog (the popups of drop-downs are not its children).
QStringList outside(QQuickItem* dialog)
{
    QStringList out;
    // Both boxes are in scene coordinates. Only the top left corner is mapped and the size is
    // taken as it is, so the comparison holds for items that are neither scaled nor rotated.
    const QRectF box(dialog->mapToScene({0, 0}), QSizeF(dialog->width(), dialog->height()));
    // A std::function, because the lambda has to call itself by name. It captures by reference and
    // is used only while these locals live.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        for (QQuickItem* c : item->childItems()) {
            // An item that is hidden or has no area is skipped together with everything below it,
            // since the jump also passes over the recursive call.
            if (!c->isVisible() || c->width() <= 0 || c->height() <= 0)
                continue;
            const QRectF r(c->mapToScene({0, 0}), QSizeF(c->width(), c->height()));
            // Half a unit of slack absorbs rounding: in a dialog 500 wide, a right edge at 500.4
            // passes and one at 500.6 is reported.
            if (!box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
                out << QStringLiteral("%1 %2").arg(QLatin1String(c->metaObject()->className()), c->objectName());
            // Children are visited even when their parent fits, because a Qt Quick item may draw
            // beyond its parent.
            walk(c);
        }
    };
    walk(dialog);
    return out;
}

class ParamLibraryProgramQml : public MarkSysDialogQml {
protected:
    void SetUp() override
    {
        MarkSysDialogQml::SetUp();
        // The names have to be in place before a test calls load(), as the bindings are evaluated
        // while the dialog is created.
        expose("markSetting", KMarkSetting::ins());
        expose("systemParameter", SystemParameter::ins());
        expose("markParameter", KMarkParameter::ins());
        expose("markDocument", KMarkDocument::ins());
        expose("visionProxy", KVisionProxy::ins());
        expose("galvoDrillMode", KGalvoDrillMode::ins());
    }
};

} // namespace

TEST_F(ParamLibraryProgramQml, DialogsBindToTheProgramsObjects)
{
    for (const char* type : {"DatumSettingDialog", "DeviationSetting", "PowerMappingDialog", "SystemParameterDialog"}) {
        SCOPED_TRACE(type);
        QQuickItem* dialog = load(type);
        show(dialog);
        // Compared with an empty list instead of a count, so that a failure prints the class and
        // object name of each item that sticks out.
        EXPECT_EQ(outside(dialog), QStringList());
        if (QByteArray(type) == "PowerMappingDialog") {
            QQuickItem* last = named("power10");
            // Index 10 is the eleventh power, so the settings must hold at least eleven; at() does
            // not tolerate a shorter list.
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->property("editText").toString(), QString::number(KMarkSetting::ins()->powerList().at(10)));
        }
    }
}

TEST_F(ParamLibraryProgramQml, LibraryDialogFollowsTheLayersDefaultSwitch)
{
    KMarkParameter* params = KMarkParameter::ins();
    const QList<bool> saved = params->useDefaultParameter();
    const QStringList names = KMarkDocument::ins()->libraryName();
    KMarkDocument::ins()->setLibraryName({QStringLiteral("Default"), QStringLiteral("P1")});
    // The current layer comes from the fixture's markAction while the default flags come from the
    // program's parameters; both have to speak of index 5 for the switch below to matter.
    markAction.curLayerIndex = 5;

    QQuickItem* dialog = load("ParameterLibraryDialog");
    show(dialog);
    EXPECT_EQ(outside(dialog), QStringList());
    EXPECT_EQ(dialog->property("selectedName").toString(), "Default");
    QList<bool> follows = saved;
    // The flag is flipped both ways with the dialog open, so the button has to follow the change
    // itself and not just the state at loading.
    follows[5] = true;
    params->setUseDefaultParameter(follows);
    EXPECT_FALSE(named("libraryExport")->isEnabled());
    follows[5] = false;
    params->setUseDefaultParameter(follows);
    EXPECT_TRUE(named("libraryExport")->isEnabled());

    params->setUseDefaultParameter(saved);
    KMarkDocument::ins()->setLibraryName(names);
}
