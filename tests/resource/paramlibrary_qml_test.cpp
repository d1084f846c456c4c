// The parameter library dialog: its list, its buttons' calls and its disabled state, against
// recording stand-ins of the layer parameters and the hub's name list.
#include "marksetting_fixture.h"

namespace {

class ParamLibraryQml : public MarkSysDialogQml {
protected:
    void SetUp() override
    {
        MarkSysDialogQml::SetUp();
        expose("markParameter", &params);
        expose("markDocument", &document);
        markAction.curLayerIndex = 5;
    }
    MsMarkParameter params{&log};
    MsMarkDocument document;
};

} // namespace

TEST_F(ParamLibraryQml, ButtonsCallTheLibraryWithTheSelectedNameAndTheCurrentLayer)
{
    QQuickItem* dialog = load("ParameterLibraryDialog");
    show(dialog);
    EXPECT_EQ(dialog->property("title").toString(), "标刻参数库");
    EXPECT_EQ(dialog->width(), 500);
    EXPECT_EQ(dialog->height(), 575);
    EXPECT_EQ(dialog->property("selectedName").toString(), "Default");

    click("libraryExport");
    click("libraryItem_P2");
    EXPECT_EQ(dialog->property("selectedName").toString(), "P2");
    click("libraryDelete");
    click("libraryDefault");
    click("libraryOk");
    EXPECT_EQ(log.calls, (QStringList{"export L5 5", "delete P2", "import P2 0", "import P2 5"}));
    EXPECT_TRUE(closes(dialog));

    // Each opening starts on "Default"; cancel only closes.
    show(dialog);
    EXPECT_EQ(dialog->property("selectedName").toString(), "Default");
    click("libraryCancel");
    EXPECT_TRUE(closes(dialog));
    EXPECT_EQ(log.calls.size(), 4);
}

TEST_F(ParamLibraryQml, DoubleClickImportsIntoTheCurrentLayerAndCloses)
{
    QQuickItem* dialog = load("ParameterLibraryDialog");
    show(dialog);
    doubleClick("libraryItem_P1");
    EXPECT_EQ(log.calls, QStringList{"import P1 5"});
    EXPECT_TRUE(closes(dialog));
}

TEST_F(ParamLibraryQml, DisabledWhileTheCurrentLayerUsesTheDefaults)
{
    params.useDefaultParameter[5] = true;
    QQuickItem* dialog = load("ParameterLibraryDialog");
    show(dialog);
    EXPECT_FALSE(named("libraryContent")->isEnabled());
    for (const char* b : {"libraryExport", "libraryDelete", "libraryDefault", "libraryOk", "libraryCancel"}) {
        EXPECT_FALSE(named(b)->isEnabled()) << b;
        click(b);
    }
    doubleClick("libraryItem_P1");
    EXPECT_TRUE(log.calls.isEmpty());

    // Another current layer that has its own values enables it again.
    markAction.curLayerIndex = 6;
    emit markAction.curLayerIndexChanged();
    EXPECT_TRUE(named("libraryExport")->isEnabled());
}
