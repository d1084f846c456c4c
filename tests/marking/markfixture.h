#pragma once
// Fixtures of the marking controller tests: recording stand-ins of the mark locator and the
// drilling parameters, scripted prompts, a temporary application and current directory, and a
// card peer behind card 1 of the card table.

#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "marking/kmarkports.h"
#include "motion/motionfixture.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPointF>
#include <QStringList>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace marktest {

// Every call in one list, shared by the stand-ins and the signal spies of a test.
class Events {
public:
    void add(const QString& e)
    {
        QMutexLocker l(&m_lock);
        m_events << e;
    }
    QStringList list() const
    {
        QMutexLocker l(&m_lock);
        return m_events;
    }
    void clear()
    {
        QMutexLocker l(&m_lock);
        m_events.clear();
    }

private:
    mutable QMutex m_lock;
    QStringList m_events;
};

class RecordingLocator : public MarkLocatorPort {
public:
    explicit RecordingLocator(Events& events) : m_events(events) {}
    void openFileReset() override
    {
        m_events.add(QStringLiteral("openFileReset"));
        m_templates = QStringList{"", "", "", "", "", "", "", "", ""};
        m_coor.clear();
    }
    QList<QPointF> coorVec() const override { return m_coor; }
    void setCoorVec(const QList<QPointF>& marks) override
    {
        m_events.add(QStringLiteral("CoorVecChanged"));
        m_coor = marks;
    }
    QStringList templateList() const override { return m_templates; }
    void setTemplateList(const QStringList& names) override
    {
        m_events.add(QStringLiteral("templateListChanged"));
        m_templates = names;
    }
    QPointF recordTheory(int i) const override { return m_records.value(i).first; }
    void setRecord(int i, const QPointF& theory, const QPointF& measured) override
    {
        m_records[i] = {theory, measured};
    }
    void setRow(int row, const QString& text, int role) override { m_rows[row][role] = text; }

    // Adds a mark as the locator does: its theory point and its record.
    void addMark(const QPointF& p, const QString& name)
    {
        m_records[m_coor.size()] = {p, QPointF()};
        m_templates[m_coor.size()] = name;
        m_coor.append(p);
    }

    QList<QPointF> m_coor;
    QStringList m_templates = QStringList{"", "", "", "", "", "", "", "", ""};
    QHash<int, QPair<QPointF, QPointF>> m_records;
    QHash<int, QHash<int, QString>> m_rows;

private:
    Events& m_events;
};

class RecordingDrill : public DrillParamsPort {
public:
    explicit RecordingDrill(Events& events) : m_events(events) {}
    void loadParams() override { m_events.add(QStringLiteral("loadParams")); }
    QVariant field(int layer, int head, const QString& name) const override
    {
        return m_values.value(key(layer, head, name), QVariant(0));
    }
    void setField(int layer, int head, const QString& name, const QVariant& value) override
    {
        ++m_sets;
        m_values[key(layer, head, name)] = value;
    }
    void saveParam() override { m_events.add(QStringLiteral("saveParam")); }
    void notifyChanged() override { m_events.add(QStringLiteral("galvoDrillParamsChanged")); }

    static QString key(int layer, int head, const QString& name)
    {
        return name == QLatin1String("penOn") ? QStringLiteral("penOn/%1").arg(layer)
                                              : QStringLiteral("%1/%2/%3").arg(name).arg(layer).arg(head);
    }
    QHash<QString, QVariant> m_values;
    int m_sets = 0;

private:
    Events& m_events;
};

// A temporary application and current directory, scripted prompts, the stand-ins installed.
class MarkActionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The prompts asked so far.
    QList<KPrompt> prompts() const;
    // Answers given in order; after them, empty answers.
    void answer(const KPromptAnswer& a) { m_answers.append(a); }
    void answerButton(int button)
    {
        KPromptAnswer a;
        a.button = button;
        answer(a);
    }
    void answerFile(const QString& name)
    {
        KPromptAnswer a;
        a.accepted = !name.isEmpty();
        a.text = name;
        answer(a);
    }
    QString path(const QString& name) const { return m_app->file(name); }

    std::unique_ptr<ov::test::TempAppDir> m_app;
    QString m_previousDir;
    Events m_events;
    RecordingLocator m_locator{m_events};
    RecordingDrill m_drill{m_events};
    mutable QMutex m_promptLock;
    QList<KPrompt> m_prompts;
    QList<KPromptAnswer> m_answers;
};

// The card table's card 1 on a card peer.
class MarkCardTest : public motiontest::ChannelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    MccHandle m_card1;
};

// Card 1 and card 2 of the card table on two card peers with their stages.
class TwoCardTest : public MarkCardTest {
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<std::string> sent2() const;
    std::unique_ptr<ov::peer::CardPeer> m_peer2;
    std::unique_ptr<ov::peer::CardStage> m_stage2;
    MccHandle m_card2;
};

} // namespace marktest
