// The main window's dialog loaders, as the other QML files reach them.
#include "mainwindow_fixture.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QSet>

using namespace mwtest;

namespace {

// Gathers the window's loaders whose object names start with "id_" and evaluates each name as a
// QML expression in the right pane's context. The result must be that very loader, so a name that
// is unknown there, or hidden by another object, fails.
class DialogLoadersQml : public MainWindowTest {};

// Follows both the visual children and the QObject children, since an item's two parents can
// differ. Objects reached both ways are kept once by the set.
void collectLoaders(QObject* from, QSet<QObject*>& out)
{
    if (!from)
        return;
    if (from->inherits("QQuickLoader") && from->objectName().startsWith(QLatin1String("id_")))
        out.insert(from);
    if (auto* item = qobject_cast<QQuickItem*>(from)) {
        for (QQuickItem* child : item->childItems())
            collectLoaders(child, out);
    }
    for (QObject* child : from->children())
        collectLoaders(child, out);
}

} // namespace

TEST_F(DialogLoadersQml, APaneReachesEveryDialogThroughItsLoaderId)
{
    QObject* right = find(QStringLiteral("rightLoader"))->property("item").value<QObject*>();
    ASSERT_TRUE(right);
    QSet<QObject*> loaders;
    collectLoaders(window(), loaders);
    EXPECT_EQ(loaders.size(), 58);
    for (QObject* loader : loaders) {
        const QString id = loader->objectName();
        QQmlExpression e(qmlContext(right), right, id);
        const QVariant v = e.evaluate();
        EXPECT_FALSE(e.hasError()) << id.toStdString() << ": " << e.error().toString().toStdString();
        EXPECT_EQ(v.value<QObject*>(), loader) << id.toStdString();
    }
}
