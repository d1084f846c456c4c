// Every pane and dialog of the main window as a user sees it, in each interface language, at
// the window's smallest size and maximised: no visible control lies outside the visible area
// of its group box, dialog, pane or window, none covers a sibling, and no text is cut off.
// Panes and dialogs are found through the main window's loaders, so each one that lands is
// covered; the one list below adds the states a dialog shows only after a switch. Every menu
// is opened once, and the panes are seen on a full-HD screen as well, where nothing of
// theirs may need scrolling, and so on the operator's screens in each state the operator meets.
#include "app/adminlogin.h"
#include "app/ovshell.h"
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "marking/kcutter.h"
#include "motion/usercardcontrolmanager.h"
#include "qmltestsupport.h"

#include <QDate>
#include <QFontMetricsF>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Dialog states beyond the one a dialog opens in: a QML statement run in the dialog's own
// context before its check, and one that puts it back afterwards.
struct ExtraState {
    const char* loader;
    const char* enter;
    const char* leave;
};
const ExtraState kExtraStates[] = {
    {"id_MultipleProcessing", "extendedParameter.zStepMode = true", "extendedParameter.zStepMode = false"},
    {"id_SystemParameterDialog", "id_tabs.currentIndex = 1", "id_tabs.currentIndex = 0"},
    {"id_cardConfig", "id_tabs.currentIndex = 1", "id_tabs.currentIndex = 0"},
    {"id_cardConfig", "userCardManager.cardConnect = [true, true]", "userCardManager.cardConnect = [false, false]"},
    {"id_SystemParameterDialog", "id_tabs.currentIndex = 2", "id_tabs.currentIndex = 0"},
    {"id_cutRangeDialog", "id_body.children[2].visible = true", "id_body.children[2].visible = false"},
    {"id_adminDialog", "root.showMessage(qsTr(\"用户密码修改成功，请重新登录！\"))", "id_message.close()"},
    {"id_cameraDialog", "id_tabs.currentIndex = 1", "id_tabs.currentIndex = 0"},
    // The property panel's pages, checked with the window.
    {"leftLoader", "markAction.selectModel = 4", "markAction.selectModel = 0"},
    {"leftLoader", "markAction.selectModel = 5", "markAction.selectModel = 0"},
    {"leftLoader", "markAction.selectModel = 8", "markAction.selectModel = 0"},
    {"leftLoader", "markAction.selectModel = 9", "markAction.selectModel = 0"},
    {"leftLoader", "markAction.selectModel = 10", "markAction.selectModel = 0"},
    {"leftLoader", "markAction.selectModel = 11", "markAction.selectModel = 0"},
    {"leftLoader", "markAction.selectModel = 12", "markAction.selectModel = 0"},
    // The marking window's pause text.
    {"id_markingDialog", "id_text.text = qsTr(\"当前图形加工完成将暂停\")", "id_text.text = qsTr(\"标刻中\")"},
};

// The operator's screens, and the states of the main window the operator meets on them: who
// is logged in, and a job under way as the panes see it (its time and count, the red light
// on, the automatic positioning running, the marking process running). The cards' alarm summary
// shows in every state: no card answers here.
const QSize kOperatorScreens[] = {{1600, 900}, {1280, 1024}};
struct OperatorView {
    const char* name;
    QList<bool> users;
    const char* enter;
    const char* leave;
};
const OperatorView kOperatorViews[] = {
    {"logged out", {false, false, false}, nullptr, nullptr},
    {"administrator", {true, false, false}, nullptr, nullptr},
    {"operator", {false, false, true}, nullptr, nullptr},
    {"during a job",
     {false, false, true},
     "jogMotion.bStartTime = true; galvoCali.bRedLight = true; markLocator.testName = \"停止\";"
     " markSetting.completeCnt = 123456",
     "jogMotion.bStartTime = false; galvoCali.bRedLight = false; markLocator.testName = \"自动定位\";"
     " markSetting.completeCnt = 0"},
};

constexpr qreal kTolerance = 0.5;
// Waits for a state end only with the test's own time-out: under load a dialog may take long
// to open, which is no fault of its layout.
constexpr int kStateWaitMs = 300000;
// A full-HD screen's maximised window: the task bar and the title bar take 70 rows.
const QSize kFullHd(1920, 1010);

QRectF sceneRect(const QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }

QString textOf(const QQuickItem* i) { return i->property("text").toString(); }

bool isText(const QQuickItem* i)
{
    return i->inherits("QQuickText") || i->inherits("QQuickTextEdit") || i->inherits("QQuickTextInput");
}

bool inheritsQmlType(const QObject* o, const char* prefix)
{
    for (const QMetaObject* m = o->metaObject(); m; m = m->superClass()) {
        if (qstrncmp(m->className(), prefix, qstrlen(prefix)) == 0)
            return true;
    }
    return false;
}

bool holdsView(const QQuickItem* i)
{
    for (const QQuickItem* c : i->childItems()) {
        if (c->inherits("QQuickItemView") || c->inherits("QQuickTableView") || inheritsQmlType(c, "TableView_QMLTYPE")
            || holdsView(c))
            return true;
    }
    return false;
}

// Model-driven views: their delegates are laid out by the view, not by the dialog.
bool isView(const QQuickItem* i)
{
    return i->inherits("QQuickItemView") || i->inherits("QQuickTableView") || i->inherits("QQuickPathView")
        || inheritsQmlType(i, "TableView_QMLTYPE") || (inheritsQmlType(i, "ScrollView_QMLTYPE") && holdsView(i));
}

// A scroll view around plain controls is a frame around its flickable, whose content is
// checked like a dialog's; one around a model-driven view belongs to that view.
bool isScrollView(const QQuickItem* i) { return inheritsQmlType(i, "ScrollView_QMLTYPE") && !holdsView(i); }

bool isGroup(const QQuickItem* i) { return i->inherits("QQuickGroupBox"); }
bool isDialog(const QQuickItem* i) { return i->metaObject()->indexOfSignal("closeWindow()") >= 0; }
bool isFlickable(const QQuickItem* i) { return i->inherits("QQuickFlickable") && !isView(i); }
bool isPane(const QQuickItem* i) { return i->parentItem() && i->parentItem()->inherits("QQuickLoader"); }
bool isContainer(const QQuickItem* i)
{
    return isGroup(i) || isDialog(i) || isFlickable(i) || isPane(i) || isScrollView(i);
}

// What the check treats as one control: controls of Qt Quick Controls, texts that show
// something, the views and the containers.
bool isControl(const QQuickItem* i)
{
    if (isText(i))
        return !textOf(i).isEmpty();
    return i->inherits("QQuickControl") || isView(i) || isContainer(i);
}

QString describe(const QQuickItem* i)
{
    QString name = i->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(i->metaObject()->className()).section(QLatin1Char('_'), 0, 0);
    const QString text = textOf(i);
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text.left(40));
    return name;
}

QString rectText(const QRectF& r)
{
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

// The scene area an item and what it shows cover; a clipping item cuts its content off, and
// a scroll view's flickable shows its content only inside itself.
QRectF extent(const QQuickItem* i)
{
    const QRectF own = sceneRect(i);
    if (isFlickable(i) && i->parentItem() && isScrollView(i->parentItem()))
        return own;
    QRectF r = (i->width() > 0 && i->height() > 0) ? own : QRectF();
    for (const QQuickItem* c : i->childItems()) {
        if (!c->isVisible() || c->opacity() <= 0)
            continue;
        if (isText(c) && textOf(c).isEmpty() && c->childItems().isEmpty())
            continue;
        QRectF e = extent(c);
        if (i->clip())
            e = e.intersected(own);
        if (e.isValid() && !e.isEmpty())
            r = r.isValid() ? r.united(e) : e;
    }
    return r;
}

bool inside(const QRectF& area, const QRectF& r)
{
    return r.left() >= area.left() - kTolerance && r.top() >= area.top() - kTolerance
        && r.right() <= area.right() + kTolerance && r.bottom() <= area.bottom() + kTolerance;
}

bool overlap(const QRectF& a, const QRectF& b)
{
    const QRectF x = a.intersected(b);
    return x.width() > kTolerance && x.height() > kTolerance;
}

class LayoutCheck {
public:
    QStringList problems;

    // The controls directly inside a container: found through plain items, not through
    // other controls; the container's own background is its frame.
    void collect(const QQuickItem* container, const QQuickItem* from, QList<QQuickItem*>& out) const
    {
        const QQuickItem* background = container->property("background").value<QQuickItem*>();
        for (QQuickItem* c : from->childItems()) {
            // Popups float above the window; they are checked on their own.
            // Scroll bars lie over what they scroll, by design.
            if (!c->isVisible() || c->opacity() <= 0 || c == background || c->inherits("QQuickOverlay")
                || c->inherits("QQuickScrollBar"))
                continue;
            if (isControl(c))
                out << c;
            else
                collect(container, c, out);
        }
    }

    void container(QQuickItem* c, const QRectF& area, const QString& where)
    {
        QList<QQuickItem*> tops;
        QQuickItem* from = c;
        if (isFlickable(c))
            from = c->property("contentItem").value<QQuickItem*>();
        collect(c, from, tops);
        // A group's content stays off its frame line; its title sits on the line.
        QRectF contentArea = area;
        const QQuickItem* label = isGroup(c) ? c->property("label").value<QQuickItem*>() : nullptr;
        if (isGroup(c)) {
            const QQuickItem* frame = c->property("background").value<QQuickItem*>();
            if (frame)
                contentArea = sceneRect(frame).adjusted(2, 2, -2, -2);
        }
        QVector<QRectF> extents;
        for (QQuickItem* t : tops) {
            extents << extent(t);
            const QRectF& room = (t == label) ? area : contentArea;
            if (!inside(room, extents.last()))
                problems << QStringLiteral("%1: %2 %3 lies outside %4")
                                .arg(where, describe(t), rectText(extents.last()), rectText(room));
        }
        for (int a = 0; a < tops.size(); ++a) {
            for (int b = a + 1; b < tops.size(); ++b) {
                if (overlap(extents[a], extents[b]))
                    problems << QStringLiteral("%1: %2 %3 covers %4 %5")
                                    .arg(where, describe(tops[a]), rectText(extents[a]), describe(tops[b]),
                                         rectText(extents[b]));
            }
        }
        for (QQuickItem* t : tops) {
            if (!isContainer(t))
                continue;
            QRectF inner = sceneRect(t);
            if (isFlickable(t)) {
                // What the flickable scrolls over; an unset content size is its own.
                QQuickItem* content = t->property("contentItem").value<QQuickItem*>();
                const qreal cw = t->property("contentWidth").toReal(), ch = t->property("contentHeight").toReal();
                inner = content->mapRectToScene(QRectF(0, 0, cw < 0 ? t->width() : cw, ch < 0 ? t->height() : ch));
            }
            container(t, inner, where + QLatin1Char('/') + describe(t));
        }
    }

    // Texts that do not fit the room they are given, anywhere below `root`.
    void texts(const QQuickItem* root, const QString& where)
    {
        if (!root->isVisible() || root->opacity() <= 0)
            return;
        const QString text = textOf(root);
        if (root->inherits("QQuickText") && !text.isEmpty()) {
            // An elided text is cut off too, also one that wraps.
            const bool wraps = root->property("wrapMode").toInt() != 0;
            if (root->property("truncated").toBool()
                || (wraps ? root->property("contentHeight").toReal() > root->height() + 1
                          : root->implicitWidth() > root->width() + 1))
                problems << QStringLiteral("%1: text %2 is cut off (%3 of %4)")
                                .arg(where, describe(root))
                                .arg(root->implicitWidth())
                                .arg(root->width());
        }
        if (root->inherits("QQuickTextInput") && !text.isEmpty()
            && root->property("contentWidth").toReal() > root->width() + 1)
            problems << QStringLiteral("%1: field text %2 is cut off").arg(where, describe(root));
        if (root->inherits("QQuickAbstractButton") && !text.isEmpty()) {
            const QQuickItem* content = root->property("contentItem").value<QQuickItem*>();
            if (content && content->implicitWidth() > content->width() + 1)
                problems << QStringLiteral("%1: button %2 is too narrow for its text (%3 of %4)")
                                .arg(where, describe(root))
                                .arg(content->implicitWidth())
                                .arg(content->width());
        }
        if (root->inherits("QQuickComboBox"))
            comboEntries(root, where);
        for (const QQuickItem* c : root->childItems())
            texts(c, where);
    }

    // The controls of every scrolling area below `root` lie in the part it shows unscrolled.
    void unscrolled(QQuickItem* root, const QString& where)
    {
        if (!root->isVisible() || root->opacity() <= 0)
            return;
        // Message panes grow as messages come: they scroll by design.
        const bool messages =
            qmltest::findItem(root, [](QQuickItem* i) { return i->inherits("QQuickTextEdit"); }) != nullptr;
        if (isFlickable(root) && !messages) {
            const QRectF shown = sceneRect(root);
            QList<QQuickItem*> controls;
            collect(root, root->property("contentItem").value<QQuickItem*>(), controls);
            for (QQuickItem* c : controls) {
                if (!inside(shown, extent(c)))
                    problems << QStringLiteral("%1: %2 %3 lies outside what %4 %5 shows without scrolling")
                                    .arg(where, describe(c), rectText(extent(c)), describe(root), rectText(shown));
            }
        }
        for (QQuickItem* c : root->childItems())
            unscrolled(c, where);
    }

    // Every entry of a drop-down fits its box, not only the one shown now.
    void comboEntries(const QQuickItem* combo, const QString& where)
    {
        const QQuickItem* content = combo->property("contentItem").value<QQuickItem*>();
        if (!content)
            return;
        const qreal room =
            content->width() - content->property("leftPadding").toReal() - content->property("rightPadding").toReal();
        const QFontMetricsF fm(combo->property("font").value<QFont>());
        QStringList entries{combo->property("displayText").toString()};
        const int count = combo->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QString t;
            QMetaObject::invokeMethod(const_cast<QQuickItem*>(combo), "textAt", Q_RETURN_ARG(QString, t),
                                      Q_ARG(int, i));
            entries << t;
        }
        for (const QString& e : entries) {
            if (fm.horizontalAdvance(e) > room + 1)
                problems << QStringLiteral("%1: entry \"%2\" of %3 is cut off").arg(where, e, describe(combo));
        }
    }
};

// The real main window, started by the program's own start-up in the language of
// language() in a temporary application directory.
class MainWindowLayout : public ::testing::Test {
protected:
    virtual int language() const = 0;

    void SetUp() override
    {
        QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
        qputenv("QT_QUICK_BACKEND", "software");
        m_cwd = QDir::currentPath();
        m_dir = std::make_unique<ov::test::TempAppDir>();
        m_dir->writeFile(QStringLiteral("data/users.init"),
                         R"({"admin":"admin-pw","technician":"tech-pw","operator":"op-pw"})");
        m_dir->writeFile(QStringLiteral("data/OVMarkConfig.json"),
                         QStringLiteral(R"({"systemParameter": {"languageIndex": %1}})").arg(language()).toUtf8());
        KPromptService::ins()->setGuiEnded(false);
        m_shell = std::make_unique<OvShell>();
        // Without the card link library, start-up tells the operator once.
        KPromptService::ins()->setResponder([](const KPrompt&) { return KPromptAnswer(); });
        m_shell->startUp();
        KPromptService::ins()->clearResponder();
        // The administrator's view: every gated control is enabled.
        AdminLogin::ins()->setUsers({true, false, false});
        ASSERT_TRUE(window());
        // The walk visits every dialog, also those still loading in the background.
        ASSERT_TRUE(QMetaObject::invokeMethod(window(), "loadAllDialogs"));
        ASSERT_TRUE(
            ov::test::waitUntil([&] { return named(QStringLiteral("mainContent"))->opacity() == 1.0; }, kStateWaitMs));
    }

    void TearDown() override
    {
        m_shell->shutDown(0);
        m_shell.reset();
        QDir::setCurrent(m_cwd);
        m_dir.reset();
    }

    QQuickWindow* window() const
    {
        const auto roots = m_shell->engine()->rootObjects();
        return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(roots.first());
    }

    QQuickItem* named(const QString& name) const
    {
        return qmltest::findItem(window()->contentItem(), [&](QQuickItem* i) { return i->objectName() == name; });
    }

    // The items the main window's loaders hold, in the window's order.
    QList<QObject*> loaded() const
    {
        QList<QObject*> items;
        for (QObject* loader : window()->findChildren<QObject*>()) {
            if (loader->inherits("QQuickLoader")) {
                if (QObject* item = loader->property("item").value<QObject*>())
                    items << item;
            }
        }
        return items;
    }

    bool isPaneOfTheWindow(const QObject* item) const
    {
        const QQuickItem* content = named(QStringLiteral("mainContent"));
        for (const QObject* p = item->parent(); p; p = p->parent()) {
            if (p == content)
                return true;
        }
        return false;
    }

    static QString loaderName(const QObject* item)
    {
        const QObject* loader = item->parent();
        return loader ? loader->objectName() : QString();
    }

    static void settle()
    {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(10);
        }
    }

    // Rows and flows place their items when the window polishes, before a frame: one frame
    // drawn after a change shows it placed.
    static void nextFrame(QQuickWindow* w)
    {
        int frames = 0;
        const QMetaObject::Connection c = QObject::connect(w, &QQuickWindow::frameSwapped, [&] { ++frames; });
        w->update();
        ov::test::waitUntil([&] { return frames > 0; }, 5000);
        QObject::disconnect(c);
        settle();
    }

    static bool run(QObject* scope, const char* statement)
    {
        QQmlExpression e(qmlContext(scope), scope, QString::fromUtf8(statement));
        e.evaluate();
        return !e.hasError();
    }

    void checkDialog(LayoutCheck& check, QQuickItem* d, const QString& where)
    {
        d->setVisible(true);
        EXPECT_TRUE(ov::test::waitUntil([&] { return d->scale() == 1.0; }, kStateWaitMs)) << where.toStdString();
        settle();
        const QRectF windowArea(0, 0, window()->width(), window()->height());
        if (!inside(windowArea, extent(d)))
            check.problems << QStringLiteral("%1 %2 does not lie inside the window").arg(where, rectText(extent(d)));
        check.container(d, sceneRect(d), where);
        check.texts(d, where);
        d->setVisible(false);
        settle();
    }

    void checkWindow(LayoutCheck& check, QQuickWindow* w, const QString& where)
    {
        const QRectF area(0, 0, w->width(), w->height());
        check.container(w->contentItem(), area, where);
        check.texts(w->contentItem(), where);
        // Its open popups (message boxes) lie inside it too.
        for (QObject* p : w->findChildren<QObject*>()) {
            if (!p->inherits("QQuickPopup") || !p->property("opened").toBool())
                continue;
            QQuickItem* content = p->property("contentItem").value<QQuickItem*>();
            QQuickItem* popup = content ? content->parentItem() : nullptr;
            if (!popup)
                continue;
            const QString name = where + QLatin1Char('/') + p->objectName();
            if (!inside(area, extent(popup)))
                check.problems
                    << QStringLiteral("%1 %2 does not lie inside its window").arg(name, rectText(extent(popup)));
            check.container(popup, sceneRect(popup), name);
            check.texts(popup, name);
        }
    }

    // Every menu of the window and of the dialogs in windows of their own, opened one by one;
    // a submenu opens from its open parent, as the user opens it.
    void checkMenus(LayoutCheck& check)
    {
        QList<QObject*> scopes{window()};
        for (QObject* o : loaded()) {
            if (qobject_cast<QQuickWindow*>(o))
                scopes << o;
        }
        auto subMenus = [](QObject* m) {
            QList<QObject*> subs;
            const int count = m->property("count").toInt();
            for (int i = 0; i < count; ++i) {
                QQuickItem* item = nullptr;
                QMetaObject::invokeMethod(m, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
                if (QObject* sub = item ? item->property("subMenu").value<QObject*>() : nullptr)
                    subs << sub;
            }
            return subs;
        };
        int opened = 0;
        std::function<void(QObject*)> openAndCheck = [&](QObject* m) {
            // A disabled menu does not open for the user either.
            QMetaObject::invokeMethod(m, "open");
            if (!m->property("visible").toBool())
                return;
            EXPECT_TRUE(ov::test::waitUntil([&] { return m->property("opened").toBool(); }, kStateWaitMs));
            settle();
            QQuickItem* content = m->property("contentItem").value<QQuickItem*>();
            if (QQuickItem* popup = content ? content->parentItem() : nullptr) {
                QString name = m->objectName();
                if (name.isEmpty())
                    name = m->property("title").toString().trimmed();
                check.texts(popup, QStringLiteral("menu ") + name);
                ++opened;
            }
            for (QObject* sub : subMenus(m))
                openAndCheck(sub);
            QMetaObject::invokeMethod(m, "close");
            EXPECT_TRUE(ov::test::waitUntil([&] { return !m->property("visible").toBool(); }, kStateWaitMs));
        };
        for (QObject* scope : scopes) {
            QList<QObject*> menus, subs;
            for (QObject* m : scope->findChildren<QObject*>()) {
                if (m->inherits("QQuickMenu") && m->property("count").toInt() > 0) {
                    menus << m;
                    subs << subMenus(m);
                }
            }
            for (QObject* m : menus) {
                if (!subs.contains(m))
                    openAndCheck(m);
            }
        }
        EXPECT_GT(opened, 12) << "the menu bar's menus, their submenus and the canvas menu";
    }

    void checkStates(QObject* o, const QString& where, const std::function<void(const QString&)>& checkOne)
    {
        checkOne(where);
        for (const ExtraState& s : kExtraStates) {
            if (loaderName(o) != QLatin1String(s.loader))
                continue;
            EXPECT_TRUE(run(o, s.enter)) << s.enter;
            settle();
            checkOne(where + QStringLiteral(" after ") + QString::fromUtf8(s.enter));
            EXPECT_TRUE(run(o, s.leave)) << s.leave;
            settle();
        }
    }

    void checkEverything(LayoutCheck& check, const QString& size)
    {
        QQuickWindow* w = window();
        checkWindow(check, w, size + QStringLiteral(" main window"));
        if (w->size() == kFullHd)
            check.unscrolled(w->contentItem(), size + QStringLiteral(" main window"));
        for (QObject* o : loaded()) {
            if (!isPaneOfTheWindow(o))
                continue;
            for (const ExtraState& s : kExtraStates) {
                if (loaderName(o) != QLatin1String(s.loader))
                    continue;
                EXPECT_TRUE(run(o, s.enter)) << s.enter;
                settle();
                checkWindow(check, w, size + QStringLiteral(" main window after ") + QString::fromUtf8(s.enter));
                EXPECT_TRUE(run(o, s.leave)) << s.leave;
                settle();
            }
        }
        for (QObject* o : loaded()) {
            // Panes are checked with the window; a pane that is not there yet stands in hidden.
            if (isPaneOfTheWindow(o))
                continue;
            const QString where = size + QLatin1Char(' ') + loaderName(o);
            if (auto* d = qobject_cast<QQuickItem*>(o); d && isDialog(d)) {
                checkStates(o, where, [&](const QString& w) { checkDialog(check, d, w); });
            } else if (auto* own = qobject_cast<QQuickWindow*>(o)) {
                // Dialogs in windows of their own.
                const bool wasVisible = own->isVisible();
                own->show();
                settle();
                checkStates(o, where, [&](const QString& w) { checkWindow(check, own, w); });
                if (!wasVisible)
                    own->hide();
            }
        }
    }

    std::unique_ptr<ov::test::TempAppDir> m_dir;
    std::unique_ptr<OvShell> m_shell;
    QString m_cwd;
};

class WindowLayoutQml : public MainWindowLayout, public ::testing::WithParamInterface<int> {
protected:
    int language() const override { return GetParam(); }
};

class KeypadLayoutQml : public MainWindowLayout {
protected:
    int language() const override { return 0; }
};

bool isKeypadField(const QQuickItem* i)
{
    return i->inherits("QQuickComboBox") && i->metaObject()->indexOfMethod("pressKey(QVariant)") >= 0;
}

void keypadFields(QQuickItem* from, QList<QQuickItem*>& out)
{
    if (!from->isVisible())
        return;
    if (isKeypadField(from))
        out << from;
    for (QQuickItem* c : from->childItems())
        keypadFields(c, out);
}

TEST_P(WindowLayoutQml, EveryPaneAndDialogFitsItsFrameAtTheSmallestAndTheMaximisedSize)
{
    QQuickWindow* w = window();
    LayoutCheck check;

    w->showNormal();
    w->resize(w->minimumSize());
    ASSERT_TRUE(ov::test::waitUntil([&] { return w->size() == w->minimumSize(); }, kStateWaitMs));
    settle();
    checkEverything(check, QStringLiteral("640x480"));
    checkMenus(check);

    w->showMaximized();
    ASSERT_TRUE(ov::test::waitUntil([&] { return w->visibility() == QWindow::Maximized; }, kStateWaitMs));
    settle();
    const QSize max = w->size();
    checkEverything(check, QStringLiteral("maximised %1x%2").arg(max.width()).arg(max.height()));

    // The machine's full-HD screen, where the status bar has room for all its items and the
    // panes show all of theirs.
    w->showNormal();
    w->resize(kFullHd);
    ASSERT_TRUE(ov::test::waitUntil([&] { return w->size() == kFullHd; }, kStateWaitMs));
    settle();
    checkEverything(check, QStringLiteral("full HD %1x%2").arg(kFullHd.width()).arg(kFullHd.height()));

    EXPECT_TRUE(check.problems.isEmpty()) << check.problems.size() << " problems:\n"
                                          << check.problems.join(QLatin1Char('\n')).toStdString();
}

// On the operator's screens the main window's panes show every control at once: inside the
// window, covering none of the others, none of them scrolled out of sight, whoever is logged
// in and while a job runs.
TEST_P(WindowLayoutQml, ThePanesShowEveryControlOnTheOperatorsScreens)
{
    QQuickWindow* w = window();
    LayoutCheck check;
    // A machine's cards: two, with the platform's X and Y and four Z axes, so the axis
    // selectors show.
    UserCardControlManager* cards = UserCardControlManager::ins();
    const QList<QList<int>> roles = cards->cardAxisConfig();
    const int cardNum = cards->cardNum();
    cards->setCardNum(1);
    cards->setCardAxisConfig({{1, 2, 3, 3}, {0, 0, 3, 3}});
    cards->updateAxisConfig();
    for (const QSize& size : kOperatorScreens) {
        w->showNormal();
        w->resize(size);
        ASSERT_TRUE(ov::test::waitUntil([&] { return w->size() == size; }, kStateWaitMs));
        settle();
        for (const OperatorView& v : kOperatorViews) {
            const QString where = QStringLiteral("%1x%2 %3").arg(size.width()).arg(size.height()).arg(v.name);
            AdminLogin::ins()->setUsers(v.users);
            if (v.enter) {
                KCutter::ins()->setRunning(true);
                EXPECT_TRUE(run(w, v.enter)) << v.enter;
            }
            settle();
            nextFrame(w);
            checkWindow(check, w, where);
            check.unscrolled(w->contentItem(), where);
            if (v.leave) {
                EXPECT_TRUE(run(w, v.leave)) << v.leave;
                KCutter::ins()->setRunning(false);
            }
        }
    }
    AdminLogin::ins()->setUsers({true, false, false});
    cards->setCardAxisConfig(roles);
    cards->setCardNum(cardNum);
    cards->updateAxisConfig();
    settle();
    EXPECT_TRUE(check.problems.isEmpty()) << check.problems.size() << " problems:\n"
                                          << check.problems.join(QLatin1Char('\n')).toStdString();
}

// What the operator is told in the System and Alarm tabs at start-up (the cards) reads in the
// interface language, dated as that language writes dates; Qt's own reports (an X server's
// error) are not among it. In English no line keeps its Chinese.
TEST_P(WindowLayoutQml, TheTabsSpeakTheInterfaceLanguage)
{
    // Card 2 taking part and not there, as start-up tells it once the window is up.
    UserCardControlManager* cards = UserCardControlManager::ins();
    const int cardNum = cards->cardNum();
    cards->setCardNum(1);
    cards->reportUnconnectedCards();
    cards->setCardNum(cardNum);
    qCWarning(QLoggingCategory("qt.qpa.xcb"), "QXcbConnection: XCB error: 3 (BadWindow), sequence: 9");
    settle();

    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fa5}]"));
    const char* const locales[] = {"zh_CN", "en_US", "zh_TW"};
    const QString today =
        QLocale(QString::fromLatin1(locales[language()])).toString(QDate::currentDate(), QLocale::ShortFormat);
    QStringList lines, wrong;
    for (const char* pane : {"systemText", "alarmText"}) {
        const QString text = named(QString::fromLatin1(pane))->property("text").toString();
        for (const QString& line :
             text.split(QRegularExpression(QStringLiteral("[\\n\\x{2029}]")), Qt::SkipEmptyParts)) {
            const QString where = QString::fromLatin1(pane) + QStringLiteral(": ") + line;
            lines << where;
            if ((language() == 1 && line.contains(han)) || !line.startsWith(today)
                || line.contains(QLatin1String("XCB")))
                wrong << where;
        }
    }
    EXPECT_GE(lines.size(), 2) << "card 1 and card 2 not told";
    EXPECT_TRUE(wrong.isEmpty()) << "not in the language, not dated as " << today.toStdString() << ":\n"
                                 << wrong.join(QLatin1Char('\n')).toStdString();
}

// Each keypad opens beside its own field, inside the window, and holds all its keys, at the
// window's smallest size (the step field of the right panel is 70 wide).
TEST_F(KeypadLayoutQml, KeypadHoldsItsKeysBesideItsFieldInsideTheWindow)
{
    QQuickWindow* w = window();
    w->showNormal();
    w->resize(w->minimumSize());
    ASSERT_TRUE(ov::test::waitUntil([&] { return w->size() == w->minimumSize(); }, kStateWaitMs));
    settle();
    const QRectF windowArea(0, 0, w->width(), w->height());
    QStringList problems;
    int checked = 0;

    auto checkFields = [&](QQuickItem* root, const QString& where) {
        QList<QQuickItem*> fields;
        keypadFields(root, fields);
        for (QQuickItem* field : fields) {
            QObject* popup = field->property("popup").value<QObject*>();
            ASSERT_TRUE(popup);
            QMetaObject::invokeMethod(popup, "open");
            EXPECT_TRUE(ov::test::waitUntil([&] { return popup->property("opened").toBool(); }, kStateWaitMs));
            QQuickItem* keys = popup->property("contentItem").value<QQuickItem*>();
            QQuickItem* pad = keys ? keys->parentItem() : nullptr;
            ASSERT_TRUE(pad);
            const QString name = where + QLatin1Char('/') + describe(field);
            const QRectF padRect = sceneRect(pad);
            const QRectF fieldRect = sceneRect(field);
            int keyCount = 0;
            qmltest::findItem(keys, [&](QQuickItem* k) {
                if (k->inherits("QQuickAbstractButton")) {
                    ++keyCount;
                    if (!inside(padRect, sceneRect(k)))
                        problems << QStringLiteral("%1: key %2 lies outside its keypad %3")
                                        .arg(name, textOf(k), rectText(padRect));
                }
                return false;
            });
            if (keyCount != 15)
                problems << QStringLiteral("%1: %2 keys").arg(name).arg(keyCount);
            if (!inside(windowArea, padRect))
                problems << QStringLiteral("%1: keypad %2 lies outside the window").arg(name, rectText(padRect));
            // Right above or below its own field, over the field's width.
            const bool adjacent =
                qAbs(padRect.top() - fieldRect.bottom()) <= 2 || qAbs(padRect.bottom() - fieldRect.top()) <= 2;
            const bool alongside = padRect.left() < fieldRect.right() && padRect.right() > fieldRect.left();
            if (!adjacent || !alongside)
                problems << QStringLiteral("%1: keypad %2 is not beside its field %3")
                                .arg(name, rectText(padRect), rectText(fieldRect));
            QMetaObject::invokeMethod(popup, "close");
            EXPECT_TRUE(ov::test::waitUntil([&] { return !popup->property("visible").toBool(); }, kStateWaitMs));
            ++checked;
        }
    };

    checkFields(w->contentItem(), QStringLiteral("main window"));
    for (QObject* o : loaded()) {
        auto* d = qobject_cast<QQuickItem*>(o);
        if (!d || !isDialog(d) || isPaneOfTheWindow(o))
            continue;
        d->setVisible(true);
        EXPECT_TRUE(ov::test::waitUntil([&] { return d->scale() == 1.0; }, kStateWaitMs));
        settle();
        checkFields(d, loaderName(o));
        d->setVisible(false);
        settle();
    }
    EXPECT_GT(checked, 30) << "the step field and the dialogs' keypad fields";
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, WindowLayoutQml, ::testing::Values(0, 1, 2), [](const ::testing::TestParamInfo<int>& info) {
        return std::string(info.param == 0 ? "SimplifiedChinese" : info.param == 1 ? "English" : "TraditionalChinese");
    });

} // namespace
