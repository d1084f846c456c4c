#include "app/kstylewindow.h"

#include "base/kpromptservice.h"

#include <QColor>
#include <QDebug>
#include <QIcon>
#include <QStandardPaths>

namespace {
QString defaultColor() { return QStringLiteral("#F2F4FC"); }
} // namespace

KStyleWindow* KStyleWindow::ins()
{
    static KStyleWindow instance;
    return &instance;
}

KStyleWindow::KStyleWindow(QObject* parent) : KSettingsObject(parent) {}

void KStyleWindow::chooseIconTheme()
{
    // One standard name stands for the set; a theme without it (none on a bare X server,
    // symbolic-only ones) would leave the bars as text.
    const QString probe = QStringLiteral("document-open");
    if (!QIcon::themeName().isEmpty() && QIcon::hasThemeIcon(probe))
        return;
    // Platforms without a desktop theme (offscreen, a bare X server) search no system folder.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& dir : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                        QStandardPaths::LocateDirectory)) {
        if (!paths.contains(dir))
            paths.append(dir);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QStringLiteral("breeze"));
    if (!QIcon::hasThemeIcon(probe))
        qWarning().noquote() << QStringLiteral("图标主题 breeze 不可用");
}

bool KStyleWindow::hasIcon(const QString& name) const { return !name.isEmpty() && QIcon::hasThemeIcon(name); }

QString KStyleWindow::getCurrentWindowStyleColor() { return m_currentColor; }

void KStyleWindow::setCurrentWindowStyleColor(QString str)
{
    if (!str.isEmpty())
        m_currentColor = str;
}

void KStyleWindow::showCurrentColor() { qInfo().noquote() << m_currentColor; }

void KStyleWindow::openColorDialog()
{
    QColor c = KPromptService::ins()->getColor(QColor(defaultColor()), tr("select color"));
    // A cancelled dialog gives black, and black stands for the default colour.
    if (!c.isValid())
        c = Qt::black;
    QString text = QString::asprintf("#%02x%02x%02x", c.red(), c.green(), c.blue());
    if (text == QLatin1String("#000000"))
        text = defaultColor();
    if (text == defaultColor())
        return;
    m_currentColor = text;
    setStrWindowStyleColor1(text);
}
