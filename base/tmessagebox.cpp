/*
 * Shows message boxes through the prompt service, directly or posted. A post call queues a slot on
 * the application's thread; the slot calls the matching static function with the stored texts,
 * then deletes the object. Posted objects must therefore come from new.
 */
#include "base/tmessagebox.h"

#include "base/kpromptservice.h"

#include <QCoreApplication>
#include <QTimer>

TMessageBox::TMessageBox(const QString& title, const QString& text) : m_title(title), m_text(text) {}

TMessageBox::TMessageBox(const QString& title, const QString& text, int buttons)
    : m_title(title), m_text(text), m_buttons(buttons)
{}

void TMessageBox::information(const QString& title, const QString& text)
{
    KPromptService::ins()->box(KPrompt::Information, title, text, QMessageBox::Ok);
}

void TMessageBox::warning(const QString& title, const QString& text)
{
    KPromptService::ins()->box(KPrompt::Warning, title, text, QMessageBox::Ok);
}

// Zero buttons, as the two-argument constructor leaves them, become Ok.
int TMessageBox::critical(const QString& title, const QString& text, int buttons)
{
    // The answer is this call's own value, taken before anything is deleted.
    return KPromptService::ins()->box(KPrompt::Critical, title, text, buttons ? buttons : int(QMessageBox::Ok));
}

void TMessageBox::post(const char* slot)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        deleteLater();
        return;
    }
    // Qt moves an object only from the thread it lives in, so post from there.
    if (thread() != app->thread())
        moveToThread(app->thread());
    // Queued even on the same thread, so posting returns before the box opens. The slot is found
    // by its exact name, hence "oncritical".
    QMetaObject::invokeMethod(this, slot, Qt::QueuedConnection);
}

void TMessageBox::postInformation() { post("onInformation"); }
void TMessageBox::postWarning() { post("onWarning"); }
void TMessageBox::postCritical() { post("oncritical"); }

void TMessageBox::onInformation()
{
    information(m_title, m_text);
    deleteLater();
}

void TMessageBox::onWarning()
{
    warning(m_title, m_text);
    deleteLater();
}

void TMessageBox::oncritical()
{
    critical(m_title, m_text, m_buttons);
    deleteLater();
}
