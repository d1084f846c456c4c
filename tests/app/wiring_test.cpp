// The program wired as it starts: every seam that a folder declares is held once the services
// have started as main starts them, and what the seams carry reaches the objects behind them.
#include "app/ovshell.h"
#include "base/kpromptservice.h"
#include "base/servicetable.h"
#include "common/testsupport.h"
#include "document/kactiondispatch.h"
#include "document/kdrawingdocument.h"
#include "document/kdrawingview.h"
#include "document/keditingview.h"
#include "drilling/kgalvodrillparameterexchange.h"
#include "entity/kentityarc.h"
#include "marking/kmarkaction.h"
#include "settings/kworkparamsettings.h"
#include "vision/kmarklocationmodel.h"
#include "vision/kmarklocatoraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// A temporary application directory; file dialogs take the queued names, questions are
// answered No (a changed drawing is let go).
class Wiring : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_cwd = QDir::currentPath();
        ASSERT_TRUE(m_dir.writeFile(QStringLiteral("data/users.init"),
                                    R"({"admin":"admin-pw","technician":"tech-pw","operator":"op-pw"})"));
        qputenv("QT_QUICK_BACKEND", "software");
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            KPromptAnswer a;
            if (p.kind == KPrompt::SaveFile || p.kind == KPrompt::OpenFile) {
                a.text = m_files.isEmpty() ? QString() : m_files.takeFirst();
                a.accepted = !a.text.isEmpty();
            } else {
                a.button = QMessageBox::No;
            }
            return a;
        });
    }
    void TearDown() override
    {
        KPromptService::ins()->clearResponder();
        QDir::setCurrent(m_cwd);
    }

    // "另存为..." as the File menu does it.
    void saveAs(const QString& file)
    {
        m_files << file;
        ASSERT_TRUE(KMarkAction::ins()->newSaveFile());
        KMarkAction::ins()->saveCurrentFileName_WriteContent();
    }

    ov::test::TempAppDir m_dir;
    QString m_cwd;
    QStringList m_files;
};

KGalvoDrillParameterExchange* drill() { return KGalvoDrillParameterExchange::ins(); }
KMarkLocatorAction* locator() { return KMarkLocatorAction::ins(); }
QString cell(int row, int role)
{
    KMarkLocationModel* m = KMarkLocationModel::ins();
    return m->data(m->index(row), role).toString();
}

// The seams as their owners' headers declare them: a setter or installer that takes a port, a
// sink, a hook, a provider or a function, named Class::function ("ov::" outside a class).
QStringList declaredSeams()
{
    static const QRegularExpression decl(QStringLiteral(
        R"(^(\s*)(?:static\s+)?void\s+((?:set|install)\w*)\s*\()"
        R"((?:std::function|const\s+\w*Sources\s*&|\w+(?:Port|Sink|Machine|Environment)\s*\*|\w+(?:Hook|Provider)\s))"));
    static const QRegularExpression classLine(QStringLiteral(R"(^(?:class|struct)\s+(\w+)\b[^;]*$)"));
    QStringList out;
    const QString src = ov::test::sourceDir();
    for (const char* folder : {"base", "settings", "entity", "document", "motion", "marking", "drilling", "calibration",
                               "locator", "camera", "vision", "line", "app"}) {
        QDirIterator it(src + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            QString owner;
            for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                if (const auto c = classLine.match(line); c.hasMatch())
                    owner = c.captured(1);
                else if (line.startsWith(QLatin1String("};")))
                    owner.clear();
                if (const auto m = decl.match(line); m.hasMatch())
                    out << (m.captured(1).isEmpty() || owner.isEmpty() ? QStringLiteral("ov") : owner)
                            + QStringLiteral("::") + m.captured(2);
            }
        }
    }
    // Each entry of the marking runs' hooks is a seam of its own.
    QFile hooks(src + QStringLiteral("/marking/kmarkrunhooks.h"));
    EXPECT_TRUE(hooks.open(QIODevice::ReadOnly));
    static const QRegularExpression entry(QStringLiteral(R"(^\s+std::function<.*>\s+(\w+);)"),
                                          QRegularExpression::MultilineOption);
    for (auto m = entry.globalMatch(QString::fromUtf8(hooks.readAll())); m.hasNext();)
        out << QStringLiteral("KMarkRunHooks::") + m.next().captured(1);
    out.removeDuplicates();
    return out;
}

} // namespace

TEST_F(Wiring, EverySeamIsHeldByTheProgramOnceItHasStarted)
{
    OvShell shell;
    shell.startUp();
    ov::ServiceTable& table = ov::ServiceTable::ins();
    // A seam nobody entered cannot be checked: every one the headers declare is in the table.
    const QStringList declared = declaredSeams();
    ASSERT_GT(declared.size(), 20);
    QStringList missing;
    for (const QString& s : declared)
        if (!table.seams().contains(s))
            missing << s;
    EXPECT_TRUE(missing.isEmpty()) << "not entered: " << missing.join(QStringLiteral(", ")).toStdString();
    // Only the program's start-up has run in this process: whatever holds a seam is its own.
    const QStringList empty = table.emptySeams();
    EXPECT_TRUE(empty.isEmpty()) << "left empty: " << empty.join(QStringLiteral(", ")).toStdString();
    shell.shutDown(0);
}

TEST_F(Wiring, DrillingValuesAndMarksOfADrawingComeBackAfterAnotherWasOpened)
{
    OvShell shell;
    shell.startUp();
    const QString first = m_dir.file(QStringLiteral("first.ovc"));
    const QString second = m_dir.file(QStringLiteral("second.ovc"));

    // The first drawing: one mark with its template, drilling values of layer 5, head 3.
    KEntityHandle circle(new KEntityCircle(3, 4, 0.5, 0, false));
    circle->setLayer(0);
    KDrawingDocument::ins()->addEntity(circle);
    KDrawingDocument::ins()->setEntityFlag(circle, KEntity::Selected, true);
    locator()->addMarkPoint();
    locator()->addTemplate(0, QStringLiteral("A1"));
    drill()->setMarkSpeed(5, 2, 123.5);
    drill()->setZFeedCount(5, 2, 7);
    drill()->setPenOn(5, 0, true);
    saveAs(first);

    // The second drawing: new, no marks, other drilling values.
    KMarkAction::ins()->newFile();
    EXPECT_EQ(locator()->getMarkCount(), 0);
    drill()->setMarkSpeed(5, 2, 9);
    drill()->setZFeedCount(5, 2, 1);
    drill()->setPenOn(5, 0, false);
    saveAs(second);

    KMarkAction::ins()->newOpenFile(false, first);
    QCoreApplication::processEvents();
    EXPECT_EQ(drill()->markSpeed(5, 2), 123.5);
    EXPECT_EQ(drill()->zFeedCount(5, 2), 7);
    EXPECT_TRUE(drill()->penOn(5, 0));
    ASSERT_EQ(locator()->CoorVec(), (QList<MarkPoint>{{3, 4}}));
    EXPECT_EQ(locator()->templateList().value(0), QStringLiteral("A1"));
    EXPECT_EQ(cell(0, KMarkLocationModel::Theory), QStringLiteral("(3.000,4.000)"));
    EXPECT_EQ(cell(0, KMarkLocationModel::formwork), QStringLiteral("A1"));

    KMarkAction::ins()->newOpenFile(false, second);
    EXPECT_EQ(drill()->markSpeed(5, 2), 9);
    EXPECT_FALSE(drill()->penOn(5, 0));
    EXPECT_EQ(locator()->getMarkCount(), 0);

    // "另存为..." of the first drawing over its own files keeps what its side file held.
    KMarkAction::ins()->newOpenFile(false, first);
    saveAs(first);
    const QSettings ini(m_dir.file(QStringLiteral("first.ini")), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("markSpeed/markSpeed6_3")).toString(), QStringLiteral("123.500"));
    EXPECT_EQ(ini.value(QStringLiteral("zFeedCount/zFeedCount6_3")).toString(), QStringLiteral("7"));
    EXPECT_EQ(ini.value(QStringLiteral("penOn/penOn6_4")).toString(), QStringLiteral("1"));
    EXPECT_EQ(ini.value(QStringLiteral("MarkLocator/MarkLocato1")).toStringList().join(QLatin1Char(',')),
              QStringLiteral("3.000000,4.000000,0.000000,0.000000,A1"));

    KMarkAction::ins()->newFile();
    KWorkParamSettings::ins()->setStrCurrentFileName(QString());
    shell.shutDown(0);
}

TEST_F(Wiring, TheCanvasNumbersTheLocatorsMarks)
{
    OvShell shell;
    shell.startUp();
    KEntityHandle circle(new KEntityCircle(-2, 6, 0.5, 0, false));
    circle->setLayer(0);
    KDrawingDocument::ins()->addEntity(circle);
    KDrawingDocument::ins()->setEntityFlag(circle, KEntity::Selected, true);
    locator()->addMarkPoint();
    ASSERT_EQ(locator()->getMarkCount(), 1);

    // What the editing view paints: a red number where the mark is on the canvas.
    const KDrawingView* view = KDrawingView::ins();
    const QPointF at(view->factor() * -2 + view->offset().x(), -view->factor() * 6 + view->offset().y());
    QImage canvas(100, 100, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.translate(QPointF(50, 50) - at);
        KEditingView::ins()->paint(&p);
    }
    int red = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            const QColor c = canvas.pixelColor(x, y);
            red += c.red() > c.green() + 60 && c.red() > c.blue() + 60;
        }
    EXPECT_GT(red, 0);

    KMarkAction::ins()->newFile();
    shell.shutDown(0);
}
