#pragma once
// Every modal box, question, text input and file dialog asked for by C++ code goes through
// here. The prompt is always answered on the GUI thread: by a real dialog in production, or
// by the responder a test installs. Callers on other threads wait for the answer.
// Non-modal notices (showNotice) are shown on the GUI thread too; nobody waits for them.

#include <QColor>
#include <QHash>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct KPrompt {
    enum Kind { Box, Question, Text, SaveFile, OpenFile, Color, Directory };
    enum Icon { NoIcon, Information, Warning, Critical, Ask };

    Kind kind = Box;
    Icon icon = Information;
    QString title;
    QString text;        // box text, or the label of a text input
    QString initialText; // text input: the text it starts with
    int buttons = QMessageBox::Ok;
    int defaultButton = QMessageBox::NoButton;
    // Boxes and questions: own texts for standard buttons, where the box must not show Qt's.
    QHash<int, QString> buttonTexts;
    bool masked = false; // text input shows no characters
    QString directory;   // file dialogs
    QString filter;      // file dialogs
    QColor color;        // colour dialog: the start colour
};

struct KPromptAnswer {
    int button = QMessageBox::NoButton; // boxes and questions
    bool accepted = false;              // text input and file dialogs
    QString text;                       // typed text or chosen file
    QColor color;                       // chosen colour (invalid when cancelled)
};

class KPromptService : public QObject {
    Q_OBJECT
public:
    using Responder = std::function<KPromptAnswer(const KPrompt&)>;

    static KPromptService* ins();

    // Blocks the caller until the prompt was answered on the GUI thread. Once the GUI
    // event loop has ended, returns an empty answer at once and logs a warning.
    KPromptAnswer ask(const KPrompt& prompt);

    int box(KPrompt::Icon icon, const QString& title, const QString& text, int buttons = QMessageBox::Ok,
            int defaultButton = QMessageBox::NoButton);
    int question(const QString& title, const QString& text, int buttons = QMessageBox::Yes | QMessageBox::No,
                 int defaultButton = QMessageBox::NoButton);
    // False when cancelled; *text holds the typed text otherwise. The input starts with *text.
    bool getText(const QString& title, const QString& label, QString* text, bool masked = false);
    // Empty when cancelled.
    QString getSaveFileName(const QString& caption, const QString& directory, const QString& filter);
    QString getOpenFileName(const QString& caption, const QString& directory, const QString& filter);
    // A file dialog's filter as the dialog shows it: each file kind's name in the interface
    // language ("All files (*.dxf)" -> "所有文件 (*.dxf)"), the patterns as they are.
    static QString shownFilter(const QString& filter);
    // A folder dialog showing folders only; empty when cancelled.
    QString getExistingDirectory(const QString& caption, const QString& directory);
    // An invalid colour when cancelled.
    QColor getColor(const QColor& initial, const QString& title);

    // A non-modal information box: no icon, an empty title, the text as plain text, only the
    // box's own confirmation button, no parent, the frame of a fixed-size dialog. Returns at
    // once from any thread; the box is shown on the GUI thread. An owner has at most one box:
    // a new one deletes, and so closes, the owner's previous box, and the box goes with its
    // owner. Nothing is shown without a QApplication or once the GUI loop has ended. The
    // responder is not asked: there is no answer to script.
    void showNotice(const QObject* owner, const QString& text);
    // Deletes the owner's box, if there is one.
    void closeNotice(const QObject* owner);
    // Test seam: the owner's box while it exists (also after the user closed it), else
    // nullptr. GUI thread.
    QMessageBox* notice(const QObject* owner) const;

    // Test seam: answers every prompt on the GUI thread instead of a dialog.
    void setResponder(Responder responder);
    void clearResponder();

    // After this, prompts get no answer (the GUI loop is gone) and the notices are deleted,
    // as widgets must go before the application object. Also set by aboutToQuit.
    void setGuiEnded(bool ended);
    bool guiEnded() const;

    // The message box the GUI path shows for a box or question (texts as plain text).
    static QMessageBox* makeMessageBox(const KPrompt& prompt);

signals:
    // The GUI is ending: widgets kept by others must go now, before the application object.
    void guiEnding();

private:
    struct Pending;
    KPromptService();
    KPromptAnswer answerOnGui(const KPrompt& prompt);
    void watchApplication();
    void showNoticeOnGui(const QObject* owner, const QString& text);
    void closeNoticeOnGui(const QObject* owner);
    void closeAllNotices();
    void ownerGone(const QObject* owner);

    mutable std::mutex m_mutex;
    Responder m_responder;
    bool m_guiEnded = false;
    bool m_watching = false;
    std::vector<std::weak_ptr<Pending>> m_pending;
    // GUI thread only.
    QHash<const QObject*, QPointer<QMessageBox>> m_notices;
    QSet<const QObject*> m_noticeOwners;
};
