/*
 * Drives the style window's colour choice without a real dialog: a scripted prompt supplies the
 * answer, and the tests compare the stored colour, the current colour and the change signal.
 */
#include "app/kstylewindow.h"
#include "settings/process_fixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

TEST(StyleWindow, ColourDialogChoosesTheWindowColour)
{
    struct Case {
        const char* what;
        QColor answer; // invalid: cancelled
        const char* stored;
        int notified;
    };
    // Black leaves the default in place, just as a cancel does. Choosing the default itself still
    // counts as a change, because the text goes from "#F2F4FC" to "#f2f4fc", so one signal is
    // expected.
    const Case cases[] = {
        {"cancel", QColor(), "#F2F4FC", 0},
        {"black", QColor(Qt::black), "#F2F4FC", 0},
        {"default itself", QColor("#F2F4FC"), "#f2f4fc", 1},
        {"red", QColor(Qt::red), "#ff0000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KStyleWindow w;
        EXPECT_EQ(w.strWindowStyleColor1(), "#F2F4FC");
        EXPECT_EQ(w.getCurrentWindowStyleColor(), "#F2F4FC");
        QSignalSpy spy(&w, &KStyleWindow::strWindowStyleColor1Changed);
        proctest::ScriptedPrompts prompts;
        // The answer has to be queued before openColorDialog() asks for it.
        prompts.color(c.answer);
        w.openColorDialog();
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked.at(0).kind, KPrompt::Color);
        EXPECT_EQ(prompts.asked.at(0).title, "select color");
        EXPECT_EQ(prompts.asked.at(0).color, QColor("#F2F4FC"));
        EXPECT_EQ(w.strWindowStyleColor1(), c.stored);
        EXPECT_EQ(w.getCurrentWindowStyleColor(), c.stored);
        EXPECT_EQ(spy.count(), c.notified);
    }
}

TEST(StyleWindow, CurrentColourIsSetApartAndShown)
{
    KStyleWindow w;
    QSignalSpy spy(&w, &KStyleWindow::strWindowStyleColor1Changed);
    // A null string is ignored, so the default stays. A real value then changes the current colour
    // alone and leaves the stored one unsignalled.
    w.setCurrentWindowStyleColor(QString());
    EXPECT_EQ(w.getCurrentWindowStyleColor(), "#F2F4FC");
    w.setCurrentWindowStyleColor(QStringLiteral("#123456"));
    EXPECT_EQ(w.getCurrentWindowStyleColor(), "#123456");
    EXPECT_EQ(w.strWindowStyleColor1(), "#F2F4FC");
    EXPECT_EQ(spy.count(), 0);

    proctest::CapturedMessages messages;
    w.showCurrentColor();
    EXPECT_EQ(messages.infos, QStringList{"#123456"});
}
