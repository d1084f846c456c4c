/*
 * Shows each notice as a separate parentless box held by m_current, so replacing or resetting that
 * pointer deletes the box, and the public show methods differ only in icon, title and time.
 */
#include "base/kmessagebox.h"

#include <QCoreApplication>
#include <QTimer>

KMessageBox::KMessageBox(QWidget* parent) : QMessageBox(parent) {}

KMessageBox::~KMessageBox() { release(); }

void KMessageBox::release() { m_current.reset(); }

void KMessageBox::showNotice(QMessageBox::Icon icon, const QString& title, const QString& text, int ms)
{
    auto box = std::make_shared<QMessageBox>(icon, title, text, QMessageBox::NoButton, nullptr,
                                             Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The previous notice is deleted here, which closes it and cancels its timer.
    m_current = box;
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    // A negative ms sets no timer, and the notice stays until it is closed or replaced. accept()
    // only hides the box, so current() still returns it afterwards.
    if (ms >= 0)
        QTimer::singleShot(ms, box.get(), &QMessageBox::accept);
    box->show();
}

void KMessageBox::showInformation(const QString& text, int ms)
{
    showNotice(QMessageBox::Information, tr("OVMark"), text, ms);
}

void KMessageBox::showWarning(const QString& text) { showNotice(QMessageBox::Warning, tr("OVMark"), text, -1); }

void KMessageBox::showWarning(const QString& text, int ms) { showNotice(QMessageBox::Warning, tr("OVMark"), text, ms); }

void KMessageBox::showWarningWithTitle(const QString& title, const QString& text)
{
    // The title is itself the lookup key; without a catalogue entry it is shown as given.
    showNotice(QMessageBox::Warning, QCoreApplication::translate("KMessageBox", title.toUtf8().constData()), text, -1);
}

bool KMessageBox::messageFilter(QString s)
{
    return !s.isEmpty() && s.contains(QLatin1String("'strColor' of null"), Qt::CaseInsensitive);
}
