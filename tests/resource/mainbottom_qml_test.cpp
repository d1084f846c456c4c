// The bottom panel: its three tabs bound to the marking controller and the drawing view, and
// the rotation cursor the controller gives to QML items.
#include "base/kmessagesink.h"
#include "document/kdrawingview.h"
#include "marking/kmarkaction.h"
#include "qmltestsupport.h"
#include "settings/systemparameter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QLocale>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTranslator>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Loads the bottom panel alone in its own QML engine, with the real controller and drawing view
// behind it. Tests emit the drawing view's signals and then read which tab is current and what its
// text area holds. Each test gets a fresh panel, so the areas start without lines from earlier
// tests.
class MainBottomQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both names must be in the context before the component is created, because the panel's
        // bindings look them up while it is being built.
        m_engine.rootContext()->setContextProperty(QStringLiteral("markAction"), KMarkAction::ins());
        m_engine.rootContext()->setContextProperty(QStringLiteral("drawingView"), KDrawingView::ins());
        QQmlComponent c(&m_engine, QUrl(QStringLiteral("qrc:/src/resource/MainBottom.qml")));
        // The created object has no parent, so the fixture owns it. The cast gives null both when
        // loading fails and when the root is not a visual item; the assertion then prints the
        // component's errors.
        m_root.reset(qobject_cast<QQuickItem*>(c.create()));
        ASSERT_TRUE(m_root) << c.errorString().toStdString();
        m_language = SystemParameter::ins()->languageIndex();
    }
    void TearDown() override
    {
        SystemParameter::ins()->setLanguageIndex(m_language);
        // The panel goes before the engine it runs in.
        m_root.reset();
    }
    // The area must be the objectName of an object inside the panel, as the lookup result is used
    // directly.
    QString text(const char* area) const
    {
        return m_root->findChild<QObject*>(QString::fromLatin1(area))->property("text").toString();
    }
    int tab() const { return m_root->property("currentIndex").toInt(); }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickItem> m_root;
    int m_language = 0;
};

} // namespace

TEST_F(MainBottomQml, ThreeTabsShowAcceptedTextsOnTheirOwnTab)
{
    // Set up before the first signal so that QML warnings raised anywhere in the test are gathered
    // for the check at its end.
    qmltest::MessageCollector messages;
    QStringList tabs;
    for (const char* name : {"drawTab", "systemTab", "alarmTab"})
        tabs << m_root->findChild<QObject*>(QString::fromLatin1(name))->property("text").toString();
    EXPECT_EQ(tabs, (QStringList{"绘图", "系统", "报警"}));

    SystemParameter::ins()->setLanguageIndex(0);
    emit KDrawingView::ins()->notifyMessage(QStringLiteral("振镜就绪"));
    EXPECT_EQ(tab(), 1);
    // Only the end of the area is compared, because each line starts with a date that changes from
    // run to run.
    EXPECT_TRUE(text("systemText").endsWith(QStringLiteral(" >> 振镜就绪"))) << text("systemText").toStdString();
    emit KDrawingView::ins()->notifyWarning(QStringLiteral("急停"), 2);
    EXPECT_EQ(tab(), 2);
    EXPECT_TRUE(text("alarmText").endsWith(QStringLiteral(" >> 急停")));
    emit KDrawingView::ins()->notifyDrawInfo(QStringLiteral("完成"));
    EXPECT_EQ(tab(), 0);

    // A refused text appends nothing and stays on the tab.
    SystemParameter::ins()->setLanguageIndex(1);
    // The draw message above left tab 0 current, so an accepted system message would show twice:
    // as longer text and as a move to tab 1.
    const QString before = text("systemText");
    emit KDrawingView::ins()->notifyMessage(QStringLiteral("Retrying to obtain clipboard."));
    EXPECT_EQ(text("systemText"), before);
    EXPECT_EQ(tab(), 0);
    EXPECT_TRUE(messages.qmlWarnings().isEmpty()) << messages.qmlWarnings().join('\n').toStdString();
}

// Messages are Chinese; in another language each still reaches its tab, translated where the
// catalogue holds it.
TEST_F(MainBottomQml, EveryMessageReachesItsTabInEveryLanguage)
{
    // The known text is translated as a whole, while the moved one keeps its two numbers inside a
    // translated sentence. The warning sent later in the loop has no entry in either catalogue, so
    // it must arrive as written and still bring up the alarm tab.
    const struct {
        int language;
        const char* catalogue;
        const char* known;
        const char* moved;
    } cases[] = {{1, ":/en_US.qm", "Outside the cutting range", "XY move 20 20"},
                 {2, ":/zh_TW.qm", "超出切割範圍", "XY移動 20 20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        QTranslator t;
        ASSERT_TRUE(t.load(QString::fromLatin1(c.catalogue)));
        QCoreApplication::installTranslator(&t);
        // Re-evaluates the panel's translated bindings, which has to come after the translator is
        // installed.
        m_engine.retranslate();
        SystemParameter::ins()->setLanguageIndex(c.language);
        emit KDrawingView::ins()->notifyMessage(QStringLiteral("超出切割范围"));
        EXPECT_TRUE(text("systemText").endsWith(QStringLiteral(" >> ") + QString::fromUtf8(c.known)))
            << text("systemText").toStdString();
        emit KDrawingView::ins()->notifyMessage(QStringLiteral("XY移动 20 20"));
        EXPECT_TRUE(text("systemText").endsWith(QStringLiteral(" >> ") + QString::fromUtf8(c.moved)))
            << text("systemText").toStdString();
        emit KDrawingView::ins()->notifyWarning(QStringLiteral("目录外的消息 X 3"), 0);
        EXPECT_EQ(tab(), 2);
        EXPECT_TRUE(text("alarmText").endsWith(QStringLiteral(" >> 目录外的消息 X 3")))
            << text("alarmText").toStdString();
        // Each pass has its own translator, taken out before the next is installed so that two
        // catalogues never answer together.
        QCoreApplication::removeTranslator(&t);
    }
}

// Each line's date is written as the interface's language writes dates, whatever the system's
// locale.
TEST_F(MainBottomQml, LinesAreDatedInTheInterfaceLanguage)
{
    for (const char* locale : {"zh_CN", "en_US", "zh_TW"}) {
        SCOPED_TRACE(locale);
        m_engine.setUiLanguage(QString::fromLatin1(locale));
        const QLocale l(QString::fromLatin1(locale));
        // The clock may turn to the next minute while the message is handled, so the time is
        // formatted on both sides of the signal and either form is accepted. With 10:59 before and
        // 11:00 after, a line dated with either passes.
        const QString before = l.toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        emit KDrawingView::ins()->notifyMessage(QStringLiteral("振镜就绪"));
        const QString after = l.toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
        const QString shown = text("systemText");
        EXPECT_TRUE(shown.endsWith(before + QStringLiteral(" >> 振镜就绪"))
                    || shown.endsWith(after + QStringLiteral(" >> 振镜就绪")))
            << shown.right(40).toStdString() << " is not dated like " << after.toStdString();
    }
}

// A message that carries values reads in the language with its values exactly as written; the
// log's Chinese stays as it is without a catalogue.
TEST(PaneText, AMessageWithValuesIsTranslatedAroundThem)
{
    // Each row holds the Chinese source, then its English and traditional forms. Patterns must
    // match in full: "XY移动 -0.5 1e+06" has the two values its pattern needs, while "XY移动 20" has
    // one and comes back unchanged. With several values each keeps its own place, as 12 and 3 do
    // in the head message.
    const struct {
        const char* text;
        const char* english;
        const char* traditional;
    } cases[] = {
        {"开始钻孔,加工孔数： 3", "Drilling started, holes: 3", "開始鑽孔,加工孔數： 3"},
        {"XY移动 -0.5 1e+06", "XY move -0.5 1e+06", "XY移動 -0.5 1e+06"},
        {"加工完成 3 00:00:02", "Processing complete 3 00:00:02", "加工完成 3 00:00:02"},
        // The longer message takes its own entry, not a shorter one's.
        {"头 1 加工完成", "Head 1 processing complete", "頭 1 加工完成"},
        {"头 1 加工完成...", "Head 1 processing complete...", "頭 1 加工完成..."},
        {"头 12 加工完成第 3 次加工", "Head 12 completed pass 3", "頭 12 加工完成第 3 次加工"},
        {"单次时间： 0.0587214 加工数： 1 总时间： 4", "Pass time: 0.0587214 processed: 1 total time: 4",
         "單次時間： 0.0587214 加工數： 1 總時間： 4"},
        // A value holding %1 stays as written.
        {"打开文件/tmp/a%1b.dxf", "Open file /tmp/a%1b.dxf", "打開文件/tmp/a%1b.dxf"},
        {"文件\"/w/first.ini\"不存在", "File \"/w/first.ini\" does not exist", "文件\"/w/first.ini\"不存在"},
        // A whole entry goes before a pattern that would also take it.
        {"打开文件失败", "Opening the file failed", "打開文件失敗"},
        {"超出切割范围", "Outside the cutting range", "超出切割範圍"},
        {"Mcc回应 <= OK\nG01", "Mcc reply <= OK\nG01", "Mcc回應 <= OK\nG01"},
        // Held by no entry: as it came.
        {"目录外的消息 X 3", "目录外的消息 X 3", "目录外的消息 X 3"},
        {"XY移动 20", "XY移动 20", "XY移动 20"},
    };
    // Runs before any catalogue is installed, when the text must come back exactly as given.
    for (const auto& c : cases)
        EXPECT_EQ(KMessageSink::paneText(QString::fromUtf8(c.text)), QString::fromUtf8(c.text)) << c.text;
    for (const char* catalogue : {":/en_US.qm", ":/zh_TW.qm"}) {
        QTranslator t;
        ASSERT_TRUE(t.load(QString::fromLatin1(catalogue)));
        QCoreApplication::installTranslator(&t);
        const bool english = QByteArray(catalogue).contains("en_US");
        for (const auto& c : cases)
            EXPECT_EQ(KMessageSink::paneText(QString::fromUtf8(c.text)),
                      QString::fromUtf8(english ? c.english : c.traditional))
                << catalogue << " " << c.text;
        // Qt falls back to translators installed earlier when the latest has no entry, so a
        // leftover English catalogue could answer for a gap in the traditional one.
        QCoreApplication::removeTranslator(&t);
    }
}

TEST_F(MainBottomQml, ATabPastItsLimitKeepsItsTextFromCharacterOneThousand)
{
    SystemParameter::ins()->setLanguageIndex(0);
    // The pointer to the signal lets one loop drive both areas. The warning signal takes an extra
    // argument and does not fit this type, so the alarm area is checked separately below.
    const struct {
        const char* area;
        int limit;
        void (KDrawingView::*signal)(const QString&);
    } cases[] = {{"drawText", 10000, &KDrawingView::notifyDrawInfo},
                 {"systemText", 50000, &KDrawingView::notifyMessage}};
    for (const auto& c : cases) {
        // Just under the limit: kept whole.
        const QString under(c.limit - 60, QLatin1Char('u'));
        emit(KDrawingView::ins()->*c.signal)(under);
        const int whole = text(c.area).size();
        EXPECT_LE(whole, c.limit) << c.area;
        EXPECT_TRUE(text(c.area).endsWith(under)) << c.area;
        // Past it: the text from character 1000 on.
        const QString full = text(c.area) + QLatin1Char('\n');
        const QString over(100, QLatin1Char('o'));
        emit(KDrawingView::ins()->*c.signal)(over);
        const QString grown = text(c.area);
        EXPECT_TRUE(grown.endsWith(QStringLiteral(" >> ") + over)) << c.area;
        EXPECT_EQ(grown.left(200), full.mid(1000, 200)) << c.area;
        // The old text loses 1000 characters and gains a line break, the date prefix and 100 new
        // ones. If it was 9960 long, the result must lie between 9060 and 9160, which leaves up to
        // 99 for the break and prefix.
        EXPECT_GT(grown.size(), whole - 1000 + 100) << c.area;
        EXPECT_LT(grown.size(), whole - 1000 + 200) << c.area;
    }
    // A single warning is enough to pass the alarm area's limit. The cut removes the first 1000
    // characters, date included, so only the letter y remains: 19000 plus as many as the prefix
    // was long.
    emit KDrawingView::ins()->notifyWarning(QString(20000, QLatin1Char('y')), 1);
    const QString alarm = text("alarmText");
    EXPECT_EQ(alarm, QString(alarm.size(), QLatin1Char('y')));
    EXPECT_GT(alarm.size(), 19000);
    EXPECT_LT(alarm.size(), 19100);
}

TEST(MarkActionCursor, RotationCursorGoesToVisualItemsOnly)
{
    QQuickItem item;
    QObject plain;
    // Null and an object that is not a visual item must both be accepted without effect. The item
    // has not been passed yet, so it still shows the default arrow.
    KMarkAction::ins()->setMyCursor(nullptr);
    KMarkAction::ins()->setMyCursor(&plain);
    EXPECT_EQ(item.cursor().shape(), Qt::ArrowCursor);
    KMarkAction::ins()->setMyCursor(&item);
    EXPECT_EQ(item.cursor().shape(), Qt::BitmapCursor);
    const QPixmap pic = item.cursor().pixmap();
    ASSERT_FALSE(pic.isNull());
    // The hot spot is the picture's centre, rounded down by integer division: a picture 33 wide
    // gives 16.
    EXPECT_EQ(item.cursor().hotSpot(), QPoint(pic.width() / 2, pic.height() / 2));
}
