#include "app/kstylewindow.h"

#include "base/kpromptservice.h"

#include <QColor>
#include <QDebug>

namespace {
QString defaultColor() { return QStringLiteral("#F2F4FC"); }
} // namespace

KStyleWindow* KStyleWindow::ins()
{
    static KStyleWindow instance;
    return &instance;
}

KStyleWindow::KStyleWindow(QObject* parent) : KSettingsObject(parent) {}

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
