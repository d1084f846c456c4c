/*
 * Checks how questions and messages raised on any thread get to the GUI thread and how the answers
 * come back. TMessageBox calls block their caller until KPromptService has an answer, except for
 * the posted form; notices do not wait either. The test body is itself the GUI thread, so it must
 * keep serving events while a worker waits for an answer. In most tests the fixture's answer
 * function replies in place of a dialog and recorded() lists what was asked; the last test uses
 * the real dialogs. setGuiEnded() switches the service to its state after the event loop, where
 * nobody can answer.
 */
#include "base/tmessagebox.h"
#include "db_fixture.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

class PromptTest : public DataDirTest {};

// Runs fn on a worker thread while the GUI thread keeps serving events.
template <typename Fn>
void onWorker(Fn fn)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        fn();
        done = true;
    });
    // Events must be served before join(): a prompt from fn needs this thread, so joining at once
    // would leave each waiting for the other.
    EXPECT_TRUE(ov::test::waitUntil([&] { return done.load(); }, 5000));
    t.join();
}

} // namespace

TEST_F(PromptTest, WorkerWaitsUntilTheGuiThreadAnswered)
{
    std::atomic<bool> returned{false};
    std::atomic<bool> answeredOnGui{false};
    std::atomic<bool> callerWasWaiting{false};
    answer = [&](const KPrompt&) {
        answeredOnGui = QThread::currentThread() == qApp->thread();
        // The worker sets the flag only after warning() has come back, so false here means that it
        // is still inside the call.
        callerWasWaiting = !returned.load();
        QThread::msleep(50);
        KPromptAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    };
    onWorker([&] {
        TMessageBox::warning(QString(), QStringLiteral("规划失败"));
        returned = true;
    });
    EXPECT_TRUE(answeredOnGui);
    EXPECT_TRUE(callerWasWaiting);
    const auto p = recorded();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].icon, KPrompt::Warning);
    EXPECT_EQ(p[0].text, QStringLiteral("规划失败"));
}

TEST_F(PromptTest, GuiThreadCallReturnsWithoutDeadlock)
{
    // This is already the thread that answers. Posting the prompt and waiting for it would block
    // forever, so it has to be handled directly; the second call shows that the first left nothing
    // locked.
    TMessageBox::information(QStringLiteral("t"), QStringLiteral("on the GUI thread"));
    TMessageBox::warning(QStringLiteral("t"), QStringLiteral("again"));
    EXPECT_EQ(recorded().size(), 2u);
}

TEST_F(PromptTest, EachCriticalCallGetsItsOwnAnswer)
{
    answer = [](const KPrompt& p) {
        KPromptAnswer a;
        // The answer depends on the question, so a reply delivered to the wrong caller can be
        // noticed.
        a.button = p.text == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No;
        return a;
    };
    std::atomic<int> yes{0}, no{0};
    std::vector<std::thread> workers;
    std::atomic<int> finished{0};
    for (int i = 0; i < 8; ++i)
        workers.emplace_back([&, i] {
            // Even numbers ask "yes" and odd ones "no", which gives four of each among the eight
            // workers.
            const bool askYes = i % 2 == 0;
            const int b = TMessageBox::critical(QString(), askYes ? QStringLiteral("yes") : QStringLiteral("no"),
                                                QMessageBox::Yes | QMessageBox::No);
            // Only a reply that fits the worker's own question is counted, so swapped answers
            // would lower both totals below four.
            if (b == (askYes ? QMessageBox::Yes : QMessageBox::No))
                ++(askYes ? yes : no);
            ++finished;
        });
    EXPECT_TRUE(ov::test::waitUntil([&] { return finished.load() == 8; }));
    for (auto& t : workers)
        t.join();
    EXPECT_EQ(yes.load(), 4);
    EXPECT_EQ(no.load(), 4);
}

namespace {
std::atomic<int> g_warnings{0};
// Counts warnings instead of printing them. The counter is atomic because a message handler runs
// on whichever thread logs.
void countWarnings(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtWarningMsg)
        ++g_warnings;
}
} // namespace

TEST_F(PromptTest, NoGuiLoopMeansNoButtonAtOnce)
{
    g_warnings = 0;
    QtMessageHandler previous = qInstallMessageHandler(countWarnings);

    // A worker already waiting is released when the loop ends; the GUI thread does not
    // serve events meanwhile, so only the end can release it.
    std::atomic<int> result{-1};
    std::thread t([&] { result = TMessageBox::critical(QString(), QStringLiteral("x"), QMessageBox::Yes); });
    // Gives the worker time to get into its wait. The start value -1 is not an answer, so finding
    // it afterwards means that the call has not returned.
    QThread::msleep(100);
    EXPECT_EQ(result.load(), -1);
    // This alone must wake the worker, which is why join() can follow without serving events.
    KPromptService::ins()->setGuiEnded(true);
    t.join();
    EXPECT_EQ(result.load(), int(QMessageBox::NoButton));

    // Later calls do not wait at all and say so.
    EXPECT_EQ(TMessageBox::critical(QString(), QStringLiteral("y"), QMessageBox::Yes), int(QMessageBox::NoButton));
    qInstallMessageHandler(previous);
    // Only the call made after the end is reported; releasing the one that was already waiting
    // logs nothing.
    EXPECT_EQ(g_warnings.load(), 1);
    QCoreApplication::processEvents(); // the stale posted prompt of the first call
    EXPECT_TRUE(recorded().empty());
}

TEST_F(PromptTest, PostedBoxShowsOnTheGuiThreadAndDeletesItself)
{
    std::atomic<bool> onGui{false};
    answer = [&](const KPrompt&) {
        onGui = QThread::currentThread() == qApp->thread();
        return KPromptAnswer();
    };
    QPointer<TMessageBox> box;
    std::thread t([&] {
        auto* b = new TMessageBox(QStringLiteral("标题"), QStringLiteral("posted"), QMessageBox::Yes);
        // Noted before posting, since the box may be deleted as soon as the GUI thread serves
        // events. The QPointer then turns null by itself.
        box = b;
        b->postCritical(); // returns at once
    });
    // Joining without serving events works only because postCritical() does not wait for an
    // answer.
    t.join();
    EXPECT_TRUE(ov::test::waitUntil([&] { return box.isNull(); }));
    EXPECT_TRUE(onGui);
    const auto p = recorded();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].icon, KPrompt::Critical);
    EXPECT_EQ(p[0].buttons, int(QMessageBox::Yes));
}

TEST_F(PromptTest, NoticesAreNonModalOnePerOwnerAndGoWithTheirOwner)
{
    KPromptService* service = KPromptService::ins();
    // Held by pointer so that the owner can be destroyed in the middle of the test.
    auto owner = std::make_unique<QObject>();
    QObject other;

    // From a worker: returns at once, the box appears on the GUI thread.
    std::thread t([&] { service->showNotice(owner.get(), QStringLiteral("分块数据保存成功!")); });
    t.join();
    ASSERT_TRUE(ov::test::waitUntil([&] { return service->notice(owner.get()) != nullptr; }));
    QPointer<QMessageBox> first = service->notice(owner.get());
    EXPECT_EQ(first->thread(), qApp->thread());
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(recorded().empty()); // nothing to answer: the responder is not asked

    // Another owner's box stays when this owner shows its next one.
    service->showNotice(&other, QStringLiteral("other"));
    QPointer<QMessageBox> others = service->notice(&other);
    service->showNotice(owner.get(), QStringLiteral("next"));
    // No events are served in between: on the GUI thread the old box is deleted within the call
    // that shows the next one.
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(service->notice(owner.get())->text(), QStringLiteral("next"));
    ASSERT_TRUE(others);

    QPointer<QMessageBox> next = service->notice(owner.get());
    // The box must go during the owner's destruction and not at some later event.
    owner.reset();
    EXPECT_TRUE(next.isNull());

    // The end of the GUI loop deletes every box and shows no new one.
    service->setGuiEnded(true);
    EXPECT_TRUE(others.isNull());
    service->showNotice(&other, QStringLiteral("late"));
    EXPECT_EQ(service->notice(&other), nullptr);
    // The service is shared by the tests, so the flag is put back.
    service->setGuiEnded(false);
}

// Without a responder the real dialogs answer; the test plays the operator.
TEST_F(PromptTest, RealDialogsShowPlainTextAndMaskedInput)
{
    // Without this the fixture's answer function would reply and no dialog would open.
    KPromptService::ins()->clearResponder();
    std::atomic<bool> sawPlain{false};
    // Must be set up before question(), which blocks: the timer fires inside the dialog's own
    // event loop and finds it as the active modal widget.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // With automatic text format the tags would be taken as markup and the text shown in bold;
        // as plain text they appear literally.
        sawPlain = box->textFormat() == Qt::PlainText && box->text() == QStringLiteral("<b>不是粗体</b>");
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(KPromptService::ins()->question(QStringLiteral("问"), QStringLiteral("<b>不是粗体</b>")),
              int(QMessageBox::No));
    EXPECT_TRUE(sawPlain);

    std::atomic<bool> masked{false};
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        masked = dialog->textEchoMode() == QLineEdit::Password;
        dialog->setTextValue(QStringLiteral("s3cret"));
        dialog->accept();
    });
    QString text;
    // The last argument asks for hidden input, which the timer sees as the password echo mode.
    EXPECT_TRUE(KPromptService::ins()->getText(QStringLiteral("密码"), QStringLiteral("输入"), &text, true));
    EXPECT_TRUE(masked);
    EXPECT_EQ(text, QStringLiteral("s3cret"));

    QTimer::singleShot(50, [] {
        if (auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    // A cancelled dialog is reported by the return value.
    EXPECT_FALSE(KPromptService::ins()->getText(QStringLiteral("t"), QStringLiteral("l"), &text, false));
}
