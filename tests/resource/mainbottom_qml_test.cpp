// The bottom panel: its three tabs bound to the marking controller and the drawing view, and
// the rotation cursor the controller gives to QML items.
#include "document/kdrawingview.h"
#include "marking/kmarkaction.h"
#include "qmltestsupport.h"
#include "settings/systemparameter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTranslator>

#include <gtest/gtest.h>
#include <memory>

namespace {

class MainBottomQml : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine.rootContext()->setContextProperty(QStringLiteral("markAction"), KMarkAction::ins());
        m_engine.rootContext()->setContextProperty(QStringLiteral("drawingView"), KDrawingView::ins());
        QQmlComponent c(&m_engine, QUrl(QStringLiteral("qrc:/src/resource/MainBottom.qml")));
        m_root.reset(qobject_cast<QQuickItem*>(c.create()));
        ASSERT_TRUE(m_root) << c.errorString().toStdString();
        m_language = SystemParameter::ins()->languageIndex();
    }
    void TearDown() override
    {
        SystemParameter::ins()->setLanguageIndex(m_language);
        m_root.reset();
    }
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
    qmltest::MessageCollector messages;
    QStringList tabs;
    for (const char* name : {"drawTab", "systemTab", "alarmTab"})
        tabs << m_root->findChild<QObject*>(QString::fromLatin1(name))->property("text").toString();
    EXPECT_EQ(tabs, (QStringList{"绘图", "系统", "报警"}));

    SystemParameter::ins()->setLanguageIndex(0);
    emit KDrawingView::ins()->notifyMessage(QStringLiteral("振镜就绪"));
    EXPECT_EQ(tab(), 1);
    EXPECT_TRUE(text("systemText").endsWith(QStringLiteral(" >> 振镜就绪"))) << text("systemText").toStdString();
    emit KDrawingView::ins()->notifyWarning(QStringLiteral("急停"), 2);
    EXPECT_EQ(tab(), 2);
    EXPECT_TRUE(text("alarmText").endsWith(QStringLiteral(" >> 急停")));
    emit KDrawingView::ins()->notifyDrawInfo(QStringLiteral("完成"));
    EXPECT_EQ(tab(), 0);

    // A refused text appends nothing and stays on the tab.
    SystemParameter::ins()->setLanguageIndex(1);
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
    const struct {
        int language;
        const char* catalogue;
        const char* known;
    } cases[] = {{1, ":/en_US.qm", "Outside the cutting range"}, {2, ":/zh_TW.qm", "超出切割範圍"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        QTranslator t;
        ASSERT_TRUE(t.load(QString::fromLatin1(c.catalogue)));
        QCoreApplication::installTranslator(&t);
        m_engine.retranslate();
        SystemParameter::ins()->setLanguageIndex(c.language);
        emit KDrawingView::ins()->notifyMessage(QStringLiteral("超出切割范围"));
        EXPECT_TRUE(text("systemText").endsWith(QStringLiteral(" >> ") + QString::fromUtf8(c.known)))
            << text("systemText").toStdString();
        emit KDrawingView::ins()->notifyWarning(QStringLiteral("平台移动未到位 X 3"), 0);
        EXPECT_EQ(tab(), 2);
        EXPECT_TRUE(text("alarmText").endsWith(QStringLiteral(" >> 平台移动未到位 X 3")))
            << text("alarmText").toStdString();
        QCoreApplication::removeTranslator(&t);
    }
}

TEST_F(MainBottomQml, ATabPastItsLimitKeepsItsTextFromCharacterOneThousand)
{
    SystemParameter::ins()->setLanguageIndex(0);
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
        EXPECT_GT(grown.size(), whole - 1000 + 100) << c.area;
        EXPECT_LT(grown.size(), whole - 1000 + 200) << c.area;
    }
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
    KMarkAction::ins()->setMyCursor(nullptr);
    KMarkAction::ins()->setMyCursor(&plain);
    EXPECT_EQ(item.cursor().shape(), Qt::ArrowCursor);
    KMarkAction::ins()->setMyCursor(&item);
    EXPECT_EQ(item.cursor().shape(), Qt::BitmapCursor);
    const QPixmap pic = item.cursor().pixmap();
    ASSERT_FALSE(pic.isNull());
    EXPECT_EQ(item.cursor().hotSpot(), QPoint(pic.width() / 2, pic.height() / 2));
}
