/*
 * Hosts one dialog at a time inside a small QML window and drives it with real mouse and key
 * events. A test first exposes the objects the dialog needs, then loads it by type name, shows it
 * and reaches its parts by object name. SetUp starts collecting messages before anything is
 * loaded, and TearDown destroys the window before it reads the warnings, so loading, use and
 * destruction are all covered.
 */
#include "marksetting_fixture.h"

namespace {

QPoint centreOf(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }

// Delegates of repeaters and views are not QObject children of the window: walk the items.
QQuickItem* findItem(QQuickItem* from, const QString& name)
{
    if (!from)
        return nullptr;
    if (from->objectName() == name)
        return from;
    // Depth first, so with duplicate names the first match in child order wins.
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* hit = findItem(child, name))
            return hit;
    }
    return nullptr;
}

} // namespace

void MarkSysDialogQml::SetUp()
{
    m_messages = std::make_unique<qmltest::MessageCollector>();
    expose("markAction", &markAction);
}

void MarkSysDialogQml::TearDown()
{
    m_root.reset();
    const QStringList warnings = m_messages->qmlWarnings();
    m_messages.reset();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

QQuickItem* MarkSysDialogQml::load(const char* type)
{
    QQmlComponent component(&m_engine);
    // The relative import is resolved against the qrc URL given below, which is why the in-memory
    // source needs one.
    component.setData(QByteArray("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport \"src/resource\"\n"
                                 "Window { id: id_mainWindow; width: 1024; height: 768; visible: true\n")
                          + type + " { objectName: \"dialog\" }\n}\n",
                      QUrl("qrc:/ovtest_marksys.qml"));
    m_root.reset(component.create());
    if (!m_root) {
        ADD_FAILURE() << component.errorString().toStdString();
        return nullptr;
    }
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window()));
    return named(QStringLiteral("dialog"));
}

void MarkSysDialogQml::show(QQuickItem* dialog)
{
    ASSERT_NE(dialog, nullptr);
    dialog->setVisible(true);
    // A scale of 1.0 marks the end of the opening animation. Clicks aimed before that could miss
    // their item.
    EXPECT_TRUE(ov::test::waitUntil([dialog] { return dialog->scale() == 1.0; }, 2000));
}

bool MarkSysDialogQml::closes(QQuickItem* dialog) const
{
    return ov::test::waitUntil([dialog] { return !dialog->isVisible(); }, 2000);
}

QQuickItem* MarkSysDialogQml::named(const QString& name) const
{
    QQuickItem* o = m_root ? m_root->findChild<QQuickItem*>(name) : nullptr;
    // The object tree is tried first, and the visual tree then finds delegates.
    if (!o && window())
        o = findItem(window()->contentItem(), name);
    EXPECT_NE(o, nullptr) << name.toStdString();
    return o;
}

void MarkSysDialogQml::click(const QString& name)
{
    QQuickItem* item = named(name);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
}

void MarkSysDialogQml::doubleClick(const QString& name)
{
    QQuickItem* item = named(name);
    ASSERT_NE(item, nullptr);
    QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
}

void MarkSysDialogQml::type(const QString& field, const char* text)
{
    click(field);
    // Select all and delete first, so the typed text replaces the old content instead of joining
    // it.
    QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window(), Qt::Key_Backspace);
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window(), *c);
}

QStringList MarkSysDialogQml::infos() const { return m_messages->infos(); }
