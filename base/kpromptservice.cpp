/*
 * Lets code on any thread put a question to the user and get the answer as a return value. The
 * typed helpers fill a KPrompt and call ask, which runs answerOnGui directly on the GUI thread or
 * queues it there and blocks the caller on a Pending record. When the application is about to
 * quit, setGuiEnded releases the blocked callers with a default answer, and later prompts are
 * refused. Notices are a separate path: non-modal boxes, one per owner, which return nothing.
 * m_mutex guards the responder, the flags and the list of waiting callers, while notice boxes are
 * created and deleted on the GUI thread.
 */
#include "base/kpromptservice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QThread>

#include <condition_variable>

namespace {

// The file kinds the program's file dialogs name, as their callers write them; the
// catalogues give each in the interface language (English gives the callers' text back).
struct FileKind {
    // Compared exactly, including case, with the name part of a filter.
    const char* asWritten;
    // The catalogue key; it is also what the user sees when the catalogue has no entry.
    const char* source;
};
const FileKind kFileKinds[] = {
    {"All files", QT_TRANSLATE_NOOP("FileFilters", "所有文件")},
    {"files", QT_TRANSLATE_NOOP("FileFilters", "文件")},
    {"OVCut files", QT_TRANSLATE_NOOP("FileFilters", "OVCut文件")},
    {"DXF files", QT_TRANSLATE_NOOP("FileFilters", "DXF文件")},
    {"OVCut CursePoints", QT_TRANSLATE_NOOP("FileFilters", "OVCut曲线点文件")},
    {"OVCut Store", QT_TRANSLATE_NOOP("FileFilters", "OVCut工艺库文件")},
    {"csv File", QT_TRANSLATE_NOOP("FileFilters", "csv文件")},
};

} // namespace

// Translates only the names in a filter list and keeps the patterns, which the dialog uses to
// select files. "DXF files (*.dxf)" splits into an empty lead, "DXF files" and " (*.dxf)"; the
// middle part is looked up in kFileKinds and the three are joined again. An unknown name is left
// as written.
QString KPromptService::shownFilter(const QString& filter)
{
    // "<blanks><name><blanks>(<patterns>)"; a part of another form stays as it is.
    static const QRegularExpression part(QStringLiteral("^(\\s*)(.*?)(\\s*\\(.*)$"));
    QStringList parts = filter.split(QStringLiteral(";;"));
    for (QString& p : parts) {
        const QRegularExpressionMatch m = part.match(p);
        if (!m.hasMatch())
            continue;
        for (const FileKind& k : kFileKinds) {
            if (m.captured(2) == QLatin1String(k.asWritten)) {
                p = m.captured(1) + QCoreApplication::translate("FileFilters", k.source) + m.captured(3);
                break;
            }
        }
    }
    return parts.join(QStringLiteral(";;"));
}

// The meeting point of one blocked caller and the GUI thread. The caller and the queued call share
// ownership, so it outlives whichever of them ends first; m_pending holds only weak references.
struct KPromptService::Pending {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    KPromptAnswer answer;

    void finish(const KPromptAnswer& a)
    {
        {
            std::lock_guard<std::mutex> l(mutex);
            // The first answer wins. A dialog may still be open when setGuiEnded releases the
            // caller, and its later result is ignored here.
            if (done)
                return;
            answer = a;
            done = true;
        }
        cv.notify_all();
    }
};

KPromptService* KPromptService::ins()
{
    static KPromptService* service = new KPromptService; // lives to the end of the process
    return service;
}

KPromptService::KPromptService()
{
    // Watch for the end of the GUI loop from the start, not only from the first prompt.
    watchApplication();
}

// Connects to the application's quit signal once. Without an application object it does nothing
// and leaves m_watching false, so a later prompt or notice tries again.
void KPromptService::watchApplication()
{
    QCoreApplication* app = QCoreApplication::instance();
    {
        std::lock_guard<std::mutex> l(m_mutex);
        if (m_watching || !app)
            return;
        m_watching = true;
    }
    // Queued calls run in the thread this object belongs to, so a service first used on a worker
    // thread has to move to the GUI thread.
    if (thread() != app->thread())
        moveToThread(app->thread());
    // Direct, so that the callers are released while the signal is being emitted; a queued call
    // might never run once the loop has ended.
    connect(
        app, &QCoreApplication::aboutToQuit, this, [this] { setGuiEnded(true); }, Qt::DirectConnection);
}

// While a responder is set it answers the prompts in place of the dialogs; an empty one brings the
// dialogs back.
void KPromptService::setResponder(Responder responder)
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_responder = std::move(responder);
}

void KPromptService::clearResponder() { setResponder(Responder()); }

// Passing false only lowers the flag, so that prompts are accepted again; callers already released
// stay released.
void KPromptService::setGuiEnded(bool ended)
{
    std::vector<std::weak_ptr<Pending>> waiting;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_guiEnded = ended;
        // The list is taken in the same locked step that raises the flag, and the callers are
        // finished after the lock is gone, so m_mutex is not held while a Pending mutex is taken.
        if (ended)
            waiting.swap(m_pending);
    }
    // Nobody will answer these any more: release their callers with no answer.
    for (auto& w : waiting)
        if (auto p = w.lock())
            p->finish(KPromptAnswer());
    if (ended) {
        closeAllNotices();
        emit guiEnding();
    }
}

bool KPromptService::guiEnded() const
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_guiEnded;
}

KPromptAnswer KPromptService::ask(const KPrompt& prompt)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Nobody can answer without a running interface, so the prompt's title is logged and the
    // caller gets a default answer instead of blocking.
    if (!app || QCoreApplication::closingDown() || guiEnded()) {
        qWarning("提示框无法显示: %s", qUtf8Printable(prompt.title));
        return KPromptAnswer();
    }
    watchApplication();
    if (QThread::currentThread() == app->thread())
        return answerOnGui(prompt); // a modal dialog nests its own loop: no deadlock

    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // Checked again under the lock that also registers the caller. The interface may have
        // ended since the first check; a caller registered before that is released by setGuiEnded,
        // and one that comes after returns here, so none is left waiting.
        if (m_guiEnded)
            return KPromptAnswer();
        // Forget callers that have been answered.
        std::vector<std::weak_ptr<Pending>> live;
        for (auto& w : m_pending)
            if (!w.expired())
                live.push_back(w);
        live.push_back(pending);
        m_pending.swap(live);
    }
    // The prompt is captured by value because a released caller may have returned, and its prompt
    // gone, before this runs.
    QMetaObject::invokeMethod(
        this,
        [this, prompt, pending] {
            // A caller released by the end of the GUI loop gets no late box.
            {
                // Held only for the check. Keeping it while the dialog is open would block
                // setGuiEnded when it tries to finish this record.
                std::lock_guard<std::mutex> l(pending->mutex);
                if (pending->done)
                    return;
            }
            pending->finish(answerOnGui(prompt));
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> l(pending->mutex);
    // There is no time limit: the caller waits for an answer or for the end of the interface. The
    // condition also covers an answer given before the wait began.
    pending->cv.wait(l, [&] { return pending->done; });
    return pending->answer;
}

// Runs on the GUI thread, either called directly by ask or through its queued call, and blocks
// there until the dialog closes.
KPromptAnswer KPromptService::answerOnGui(const KPrompt& prompt)
{
    Responder responder;
    {
        std::lock_guard<std::mutex> l(m_mutex);
        // Copied so that the call below runs without the lock; a responder may then replace itself
        // or call back into the service.
        responder = m_responder;
    }
    if (responder)
        return responder(prompt);

    KPromptAnswer a;
    switch (prompt.kind) {
    case KPrompt::Box:
    case KPrompt::Question: {
        QMessageBox* box = makeMessageBox(prompt);
        a.button = box->exec();
        // Accepted means that some button answered, No and Cancel included; which one it was
        // stands in button.
        a.accepted = a.button != QMessageBox::NoButton;
        delete box;
        break;
    }
    case KPrompt::Text: {
        QInputDialog dialog;
        dialog.setWindowTitle(prompt.title);
        dialog.setLabelText(prompt.text);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setTextEchoMode(prompt.masked ? QLineEdit::Password : QLineEdit::Normal);
        dialog.setTextValue(prompt.initialText);
        a.accepted = dialog.exec() == QDialog::Accepted;
        // The text is taken only on acceptance, so accepted tells an empty entry from a cancelled
        // dialog.
        if (a.accepted)
            a.text = dialog.textValue();
        break;
    }
    case KPrompt::SaveFile:
        a.text = QFileDialog::getSaveFileName(nullptr, prompt.title, prompt.directory, shownFilter(prompt.filter));
        // The file dialogs report a cancel as an empty name.
        a.accepted = !a.text.isEmpty();
        break;
    case KPrompt::OpenFile:
        a.text = QFileDialog::getOpenFileName(nullptr, prompt.title, prompt.directory, shownFilter(prompt.filter));
        a.accepted = !a.text.isEmpty();
        break;
    case KPrompt::Directory:
        a.text = QFileDialog::getExistingDirectory(nullptr, prompt.title, prompt.directory, QFileDialog::ShowDirsOnly);
        a.accepted = !a.text.isEmpty();
        break;
    case KPrompt::Color:
        a.color = QColorDialog::getColor(prompt.color, nullptr, prompt.title);
        // A cancelled colour dialog returns an invalid colour.
        a.accepted = a.color.isValid();
        break;
    }
    return a;
}

namespace {

// False as well when there is no application object.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void KPromptService::showNotice(const QObject* owner, const QString& text)
{
    // Message boxes are widgets and need a QApplication; under a plain QCoreApplication the notice
    // is silently skipped.
    if (!owner || !qobject_cast<QApplication*>(QCoreApplication::instance()) || guiEnded())
        return;
    watchApplication();
    if (onGuiThread())
        showNoticeOnGui(owner, text);
    else
        QMetaObject::invokeMethod(
            this, [this, owner, text] { showNoticeOnGui(owner, text); }, Qt::QueuedConnection);
}

void KPromptService::showNoticeOnGui(const QObject* owner, const QString& text)
{
    // Queued calls may arrive after the loop ended or the owner went.
    if (guiEnded() || QCoreApplication::closingDown())
        return;
    // The set remembers which owners are already connected. Without it each further notice of an
    // owner would add another connection.
    if (!m_noticeOwners.contains(owner)) {
        m_noticeOwners.insert(owner);
        // Direct, so ownerGone hears of the end at once, on the thread that destroys the owner.
        connect(
            owner, &QObject::destroyed, this, [this, owner] { ownerGone(owner); }, Qt::DirectConnection);
    }
    auto* box = new QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::NoButton, nullptr,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Text that looks like markup is shown literally.
    box->setTextFormat(Qt::PlainText);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    // The owner's earlier box must go before the insert overwrites the only pointer to it. For an
    // owner without a box the pointer is null and the delete does nothing.
    delete m_notices.value(owner).data();
    m_notices.insert(owner, box);
    box->show();
}

// A worker's show and close are both queued to the same object, so they run in the order they were
// called.
void KPromptService::closeNotice(const QObject* owner)
{
    if (onGuiThread())
        closeNoticeOnGui(owner);
    else
        QMetaObject::invokeMethod(
            this, [this, owner] { closeNoticeOnGui(owner); }, Qt::QueuedConnection);
}

void KPromptService::closeNoticeOnGui(const QObject* owner)
{
    // The entry leaves the map even when the box cannot be deleted.
    const QPointer<QMessageBox> box = m_notices.take(owner);
    // Past the application object a widget cannot be deleted any more; the process ends anyway.
    if (box && qobject_cast<QApplication*>(QCoreApplication::instance()))
        delete box.data();
}

// The pointer serves only as a key here, since the object is being destroyed. While the
// application exists the work is passed on to the GUI thread, because the two containers have no
// lock.
void KPromptService::ownerGone(const QObject* owner)
{
    if (!QCoreApplication::instance()) {
        // Past the application object: the box is left to the end of the process.
        m_noticeOwners.remove(owner);
        m_notices.remove(owner);
        return;
    }
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            this, [this, owner] { ownerGone(owner); }, Qt::QueuedConnection);
        return;
    }
    m_noticeOwners.remove(owner);
    closeNoticeOnGui(owner);
}

void KPromptService::closeAllNotices()
{
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(
            this, [this] { closeAllNotices(); }, Qt::QueuedConnection);
        return;
    }
    // A copy of the keys, because closeNoticeOnGui removes entries from the map during the loop.
    const QList<const QObject*> owners = m_notices.keys();
    for (const QObject* owner : owners)
        closeNoticeOnGui(owner);
}

QMessageBox* KPromptService::notice(const QObject* owner) const { return m_notices.value(owner).data(); }

// Builds the box without showing it. The caller owns the result; answerOnGui deletes it after
// exec.
QMessageBox* KPromptService::makeMessageBox(const KPrompt& prompt)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (prompt.icon) {
    case KPrompt::NoIcon: icon = QMessageBox::NoIcon; break;
    case KPrompt::Information: icon = QMessageBox::Information; break;
    case KPrompt::Warning: icon = QMessageBox::Warning; break;
    case KPrompt::Critical: icon = QMessageBox::Critical; break;
    case KPrompt::Ask: icon = QMessageBox::Question; break;
    }
    // A prompt that names no buttons gets OK.
    auto* box = new QMessageBox(icon, prompt.title, prompt.text,
                                QMessageBox::StandardButtons(prompt.buttons ? prompt.buttons : int(QMessageBox::Ok)));
    box->setTextFormat(Qt::PlainText);
    for (auto it = prompt.buttonTexts.constBegin(); it != prompt.buttonTexts.constEnd(); ++it) {
        // Texts for buttons the box does not have are skipped.
        if (QAbstractButton* button = box->button(QMessageBox::StandardButton(it.key())))
            button->setText(it.value());
    }
    if (prompt.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(QMessageBox::StandardButton(prompt.defaultButton));
    return box;
}

namespace {

// The chosen file, empty when cancelled.
QString askFile(KPromptService& service, KPrompt::Kind kind, const QString& caption, const QString& directory,
                const QString& filter)
{
    KPrompt p;
    p.kind = kind;
    p.icon = KPrompt::NoIcon;
    p.title = caption;
    p.directory = directory;
    p.filter = filter;
    const KPromptAnswer a = service.ask(p);
    return a.accepted ? a.text : QString();
}

// A box or question answered by one of its buttons.
KPrompt buttonPrompt(KPrompt::Kind kind, KPrompt::Icon icon, const QString& title, const QString& text, int buttons,
                     int defaultButton)
{
    KPrompt p;
    p.kind = kind;
    p.icon = icon;
    p.title = title;
    p.text = text;
    p.buttons = buttons;
    p.defaultButton = defaultButton;
    return p;
}

} // namespace

// When the prompt could not be shown, the result is the button of a default answer, so callers
// should test for the button they want.
int KPromptService::box(KPrompt::Icon icon, const QString& title, const QString& text, int buttons, int defaultButton)
{
    return ask(buttonPrompt(KPrompt::Box, icon, title, text, buttons, defaultButton)).button;
}

// The dialog is built as for box; the separate kind lets a responder tell the two apart.
int KPromptService::question(const QString& title, const QString& text, int buttons, int defaultButton)
{
    return ask(buttonPrompt(KPrompt::Question, KPrompt::Ask, title, text, buttons, defaultButton)).button;
}

// text is both input and output: its value fills the field first and is replaced only on
// acceptance, so a cancel leaves it unchanged. It may be null, and then only the result tells what
// happened.
bool KPromptService::getText(const QString& title, const QString& label, QString* text, bool masked)
{
    KPrompt p;
    p.kind = KPrompt::Text;
    p.icon = KPrompt::NoIcon;
    p.title = title;
    p.text = label;
    p.masked = masked;
    if (text)
        p.initialText = *text;
    const KPromptAnswer a = ask(p);
    if (!a.accepted)
        return false;
    if (text)
        *text = a.text;
    return true;
}

QString KPromptService::getSaveFileName(const QString& caption, const QString& directory, const QString& filter)
{
    return askFile(*this, KPrompt::SaveFile, caption, directory, filter);
}

QString KPromptService::getOpenFileName(const QString& caption, const QString& directory, const QString& filter)
{
    return askFile(*this, KPrompt::OpenFile, caption, directory, filter);
}

QString KPromptService::getExistingDirectory(const QString& caption, const QString& directory)
{
    return askFile(*this, KPrompt::Directory, caption, directory, QString());
}

// Returns an invalid colour on cancel, not the initial one, so the caller must check isValid()
// before using it.
QColor KPromptService::getColor(const QColor& initial, const QString& title)
{
    KPrompt p;
    p.kind = KPrompt::Color;
    p.icon = KPrompt::NoIcon;
    p.title = title;
    p.color = initial;
    const KPromptAnswer a = ask(p);
    return a.accepted ? a.color : QColor();
}
