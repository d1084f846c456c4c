#pragma once
// Scripted prompts and captured messages for the process-parameter, font and colour tests.

#include "base/kpromptservice.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace proctest {

// Answers every prompt from a queue (an empty answer once it runs dry) and keeps every
// prompt that was asked.
class ScriptedPrompts {
public:
    ScriptedPrompts()
    {
        // Scripted answers stand for a GUI that answers, also after an earlier test's shutdown
        // in this process ended the real one.
        KPromptService::ins()->setGuiEnded(false);
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            asked.append(p);
            return answers.isEmpty() ? KPromptAnswer() : answers.takeFirst();
        });
    }
    ~ScriptedPrompts() { KPromptService::ins()->clearResponder(); }

    void file(const QString& name)
    {
        KPromptAnswer a;
        a.accepted = !name.isEmpty();
        a.text = name;
        answers.append(a);
    }
    void color(const QColor& c)
    {
        KPromptAnswer a;
        a.accepted = c.isValid();
        a.color = c;
        answers.append(a);
    }
    void cancel() { answers.append(KPromptAnswer()); }

    QList<KPrompt> boxes() const
    {
        QList<KPrompt> out;
        for (const KPrompt& p : asked)
            if (p.kind == KPrompt::Box)
                out.append(p);
        return out;
    }

    QList<KPromptAnswer> answers;
    QList<KPrompt> asked;
};

// Collects the messages issued while it lives (debug ones left out).
class CapturedMessages {
public:
    CapturedMessages()
    {
        m_previous = qInstallMessageHandler(&CapturedMessages::handler);
        current() = this;
    }
    ~CapturedMessages()
    {
        current() = nullptr;
        qInstallMessageHandler(m_previous);
    }
    QStringList infos;
    QStringList warnings;

    int countInfo(const QString& text) const { return int(infos.count(text)); }

private:
    static CapturedMessages*& current()
    {
        static CapturedMessages* c = nullptr;
        return c;
    }
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        CapturedMessages* c = current();
        if (!c)
            return;
        if (type == QtInfoMsg)
            c->infos.append(msg);
        else if (type != QtDebugMsg)
            c->warnings.append(msg);
    }
    QtMessageHandler m_previous = nullptr;
};

} // namespace proctest
