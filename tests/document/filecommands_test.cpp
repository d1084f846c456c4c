// The hub's file commands through scripted prompts: new, open and save, one-layer curve files,
// the bitmap import and the companion program.
#include "base/kpromptservice.h"
#include "common/testsupport.h"
#include "document/kcurvestore.h"
#include "document/kmodifyentitycommand.h"
#include "entity/kentityimage.h"
#include "hubfixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace doctest;

namespace {

// Records every prompt and answers from a queue (an empty answer once it is used up).
class Prompts {
public:
    // The responder captures this object's address, so a Prompts must stay where it was built for
    // as long as the service can ask. A prompt is recorded before the queue is looked at, so one
    // that finds no answer waiting still shows up in asked.
    Prompts()
    {
        KPromptService::ins()->setResponder([this](const KPrompt& p) {
            asked << p;
            return answers.isEmpty() ? KPromptAnswer{} : answers.takeFirst();
        });
    }
    // The service is shared and would otherwise keep calling into a destroyed object.
    ~Prompts() { KPromptService::ins()->clearResponder(); }
    // Answers are handed out in the order they were queued, so a test queues them in the order the
    // hub will ask.
    void button(int b) { answers << KPromptAnswer{b, false, {}, {}}; }
    // An empty path plays a cancelled dialog: the second field turns false and no path is given.
    void file(const QString& path) { answers << KPromptAnswer{QMessageBox::NoButton, !path.isEmpty(), path, {}}; }

    QList<KPrompt> asked;
    QList<KPromptAnswer> answers;
};

// One layer's curves, and what the hub asked of the curve side, in order.
class RecordingCurves : public KCurveStore {
public:
    // Mutable because encodeOne is const and still has to leave its trace here.
    mutable QStringList calls;
    // decodeOne replaces this object whole and encodeOne hands it out again, so a load followed by
    // a save can be compared with the file that was loaded.
    QJsonObject layer{{"freqVelocity", QJsonObject{{"vs", QJsonArray{1, 2}}}}, {"powerVelocity", QJsonObject{}}};
    void encode(QJsonArray&) const override {}
    void decode(const QJsonArray&) override {}
    void encodeOne(int i, QJsonObject& root) const override
    {
        calls << QStringLiteral("encodeOne %1").arg(i);
        // The keys are inserted one by one, so whatever else the caller already had in root stays
        // there.
        for (auto it = layer.begin(); it != layer.end(); ++it)
            root.insert(it.key(), it.value());
    }
    void decodeOne(int i, const QJsonObject& root) override
    {
        calls << QStringLiteral("decodeOne %1").arg(i);
        layer = root;
    }
    // Both editor calls only leave a mark, which is enough to check their place relative to
    // encodeOne and decodeOne.
    void uploadEditor() override { calls << "upload"; }
    void reloadEditor() override { calls << "reload"; }
};

class FileCommandTest : public HubTest {
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        KUserSetting* u = KUserSetting::ins();
        // The settings object is shared by the tests, so the recent list is kept here and put back
        // in TearDown.
        m_recent = u->recentFile();
        u->setRecentFile({});
        // With the automatic steps off, opening a file adds no edit of its own to the history. The
        // joining test switches its step on again for itself.
        u->setAutoSplineToPolyline(false);
        u->setAutoDropOverlap(false);
        u->setAutoJoin(false);
        u->setAutoDropTiny(false);
        // mkpath also succeeds when the directory is already there, so this fails only if it
        // cannot be made.
        ASSERT_TRUE(QDir().mkpath(dir.dataDir()));
    }
    void TearDown() override
    {
        KUserSetting::ins()->setRecentFile(m_recent);
        // The provider set by the curve test refers to a store on that test's stack, so it must
        // not stay in place after the test.
        KCurveStore::setProvider({});
        HubTest::TearDown();
    }
    // A drawing of one line with one edit in the history.
    KEntityHandle drawingWithHistory()
    {
        const KEntityHandle e = line(0, 0, 10, 10);
        // The first list is what the command takes out, the second what it puts in. Pushing runs
        // the command at once, so the drawing holds the line and the history has one step.
        hub()->push(new KModifyEntityCommand({}, {e}, "x"));
        return e;
    }
    QString dxf(const QString& name)
    {
        const QString path = dir.file(name);
        // QFile::copy refuses to overwrite, so an earlier copy of the same name has to go first.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(ov::test::sourceDir() + "/tests/data/dxf/layers.dxf", path));
        return path;
    }
    // Looks the slot up by its signature text at run time, so a test can skip itself when the hub
    // has no such slot. indexOfSlot gives -1 for an unknown one.
    static bool hasSlot(const char* signature)
    {
        return hub()->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(signature)) >= 0;
    }

    ov::test::TempAppDir dir;
    // googletest builds a new fixture object for each test, so the record and the answer queue
    // start out empty every time.
    Prompts prompts;
    Messages log;

private:
    QStringList m_recent;
};

} // namespace

// The drawing, the history and the name must go together or stay together. They stay after Cancel,
// after a cancelled save dialog and after a save that fails. They go after No and after a save
// that worked.
TEST_F(FileCommandTest, NewFileAsksAndEmptiesOnlyWhenAllowed)
{
    const QString saved = dir.file("saved.ovc");
    struct Case {
        const char* what;
        QString name;    // currentfileName before
        int button;      // answer to the question
        QString dialog;  // answer to a save dialog, if one comes
        bool emptied;    // drawing and history gone
        QString savedAs; // file that must exist afterwards
    } cases[] = {
        {"cancel", saved, QMessageBox::Cancel, {}, false, {}},
        {"no", saved, QMessageBox::No, {}, true, {}},
        {"yes, named", saved, QMessageBox::Yes, {}, true, saved},
        {"yes, unnamed, dialog cancelled", {}, QMessageBox::Yes, {}, false, {}},
        {"yes, unnamed, dialog answered", {}, QMessageBox::Yes, dir.file("chosen.ovc"), true, dir.file("chosen.ovc")},
        {"yes, save fails", dir.file("missing/x.ovc"), QMessageBox::Yes, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed before each case, so the existence check of the named save can be met only by
        // the save under test.
        QFile::remove(saved);
        // The drawing and the undo history are separate stores, and a case that keeps its line
        // leaves one entry in both.
        doc()->clear();
        hub()->clear();
        drawingWithHistory();
        hub()->setCurrentfileName(c.name);
        prompts.asked.clear();
        // The question is answered first and the dialog second. Both unnamed cases answer Yes, so
        // the queued path is used up and does not leak into the next case.
        prompts.button(c.button);
        if (c.name.isEmpty())
            prompts.file(c.dialog);
        hub()->newFile();

        // Stops here when nothing was asked, because the next line indexes the first prompt.
        ASSERT_GE(prompts.asked.size(), 1);
        const KPrompt& q = prompts.asked[0];
        EXPECT_EQ(q.kind, KPrompt::Question);
        EXPECT_EQ(q.title, QString());
        EXPECT_EQ(q.text, "要保存当前文档吗 ");
        EXPECT_EQ(q.buttons, int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
        EXPECT_EQ(q.defaultButton, int(QMessageBox::Cancel));
        // Only Yes without a name leads to a second prompt. The failing save under a known name is
        // expected to bring no further prompt, just the unchanged drawing.
        if (c.name.isEmpty() && c.button == QMessageBox::Yes) {
            ASSERT_EQ(prompts.asked.size(), 2);
            EXPECT_EQ(prompts.asked[1].kind, KPrompt::SaveFile);
            EXPECT_EQ(prompts.asked[1].title, "保存文件");
        } else {
            EXPECT_EQ(prompts.asked.size(), 1);
        }
        EXPECT_EQ(doc()->count(), c.emptied ? 0 : 1);
        EXPECT_EQ(hub()->count(), c.emptied ? 0 : 1);
        // An emptied drawing gets the default name even when it was just saved elsewhere: after
        // the dialog answer chosen.ovc the name is default.ovc, not chosen.ovc.
        EXPECT_EQ(hub()->currentfileName(), c.emptied ? dir.dataDir() + "/default.ovc" : c.name);
        if (!c.savedAs.isEmpty()) {
            EXPECT_TRUE(QFileInfo::exists(c.savedAs));
        }
        EXPECT_FALSE(QFileInfo::exists(dir.dataDir() + "/default.ovc")); // only named
    }
}

TEST_F(FileCommandTest, OpeningAMissingFileDropsItFromTheRecentList)
{
    const QString missing = dir.file("gone.dxf");
    // The missing file is listed twice, so the check shows that every entry of it goes while a and
    // b keep their order.
    KUserSetting::ins()->setRecentFile({"a", missing, "b", missing});
    // Any operation other than select will do here; it makes the return to select visible even
    // though the open fails.
    hub()->setCurrentOperation("drawLine");
    const KEntityHandle e = drawingWithHistory();
    hub()->openFile(missing, false);
    EXPECT_EQ(KUserSetting::ins()->recentFile(), (QStringList{"a", "b"}));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].kind, KPrompt::Box);
    EXPECT_EQ(prompts.asked[0].icon, KPrompt::Information);
    EXPECT_EQ(prompts.asked[0].text, "文件不存在 ");
    // The handles are compared, so the very same entity has to be left in the drawing, not an
    // equal one.
    EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{e});
    EXPECT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->currentOperation(), "select");
}

TEST_F(FileCommandTest, OpeningTakesTheNameClearsTheHistoryAndSelectsNothing)
{
    QStringList recent;
    for (int i = 0; i < 19; ++i)
        recent << QStringLiteral("old%1").arg(i);
    const QString path = dxf("a.dxf");
    // Nineteen old names and the path at index 5 make exactly twenty, so moving the path to the
    // front must not push anything out.
    recent.insert(5, path);
    KUserSetting::ins()->setRecentFile(recent);
    drawingWithHistory();
    hub()->setCurrentOperation("drawLine");
    hub()->openFile(path, false);
    // Moved to the front, no duplicate, at most twenty.
    recent.removeAll(path);
    recent.prepend(path);
    EXPECT_EQ(KUserSetting::ins()->recentFile(), recent);
    // The five entities are those of the file; had the earlier line been kept there would be six.
    EXPECT_EQ(doc()->count(), 5);
    EXPECT_EQ(doc()->selectedCount(), 0);
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(hub()->currentfileName(), path);
    EXPECT_EQ(hub()->currentOperation(), "select");

    // A 21st file pushes the oldest out.
    const QString other = dxf("b.dxf");
    // The list would now hold b.dxf, a.dxf and old0 to old18, which is 21 names. old18 falls off,
    // and old17 becomes the last of twenty.
    hub()->openFile(other, false);
    EXPECT_EQ(KUserSetting::ins()->recentFile().size(), 20);
    EXPECT_EQ(KUserSetting::ins()->recentFile().first(), other);
    EXPECT_EQ(KUserSetting::ins()->recentFile().last(), "old17");
}

TEST_F(FileCommandTest, FailedOpenKeepsDrawingNameAndHistory)
{
    // Each failure is told in a box with its reason, and the file stays out of the recent list
    // (and leaves it, where an earlier open had put it there).
    const struct {
        const char* name;
        QByteArray content;
        const char* reason;
    } cases[] = {
        {"bad.dxf", QByteArray("\x89PNG\r\n", 6), "文件不是可读的DXF文件 (只读文本DXF, 其图形在ENTITIES段中)。"},
        {"bad.ovc", "not a drawing", "文件不是可读的OVC图纸文件。"},
        {"picture.png", QByteArray("\x89PNG\r\n", 6), "只能打开DXF文件 (*.dxf) 和OVC图纸文件 (*.ovc)。"},
    };
    // The first and the last file hold the same six bytes but are refused for different reasons,
    // so the suffix is judged before the content.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dir.writeFile(c.name, c.content));
        const QString path = dir.file(c.name);
        // The path is put in the list beforehand, so the check below can tell removal from merely
        // not being added.
        KUserSetting::ins()->setRecentFile({"a", path});
        prompts.asked.clear();
        doc()->clear();
        hub()->clear();
        // Something to lose: the failed open must leave this entity, its history step and the name
        // set next as they are.
        const KEntityHandle e = drawingWithHistory();
        hub()->setCurrentfileName(dir.file("mine.ovc"));
        EXPECT_FALSE(hub()->openFile(path, true));
        EXPECT_EQ(doc()->entities(), QList<KEntityHandle>{e});
        EXPECT_EQ(hub()->count(), 1);
        EXPECT_EQ(hub()->currentfileName(), dir.file("mine.ovc"));
        EXPECT_TRUE(log.warnings().contains("打开文件失败"));
        EXPECT_EQ(hub()->currentOperation(), "select");
        EXPECT_EQ(KUserSetting::ins()->recentFile(), QStringList{"a"});
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].kind, KPrompt::Box);
        EXPECT_EQ(prompts.asked[0].icon, KPrompt::Warning);
        // The box shows the path with the platform's own separators and gives the reason on a
        // second line.
        EXPECT_EQ(prompts.asked[0].text,
                  QStringLiteral("打开文件失败: %1\n").arg(QDir::toNativeSeparators(path))
                      + QString::fromUtf8(c.reason));
    }
}

TEST_F(FileCommandTest, OpenWithCentringMovesTheDrawingIntoTheCutRange)
{
    if (!hasSlot("translateAll(QPointF)"))
        GTEST_SKIP() << "the whole-drawing move is not built in yet";
    KDeviceConfig* dc = KDeviceConfig::ins();
    // Built from the left and bottom edges with positive extents, so center() is the middle of the
    // range. A bottom of 0 and a top of 100 would give a centre of 50.
    const QRectF range(dc->cutRangeLeft(), dc->cutRangeBottom(), dc->cutRangeRight() - dc->cutRangeLeft(),
                       dc->cutRangeTop() - dc->cutRangeBottom());
    // The second argument is left to its default here; the tests that do not want the drawing
    // moved pass false.
    hub()->openFile(dxf("c.dxf"));
    const QRectF box = entitiesBoundingRect(doc()->entities());
    EXPECT_NEAR(box.center().x(), range.center().x(), 1e-9);
    EXPECT_NEAR(box.center().y(), range.center().y(), 1e-9);
    // The centring belongs to the opening, so it must leave neither an undo step nor the selection
    // it may have needed.
    EXPECT_EQ(hub()->count(), 0);
    EXPECT_EQ(doc()->selectedCount(), 0);
}

TEST_F(FileCommandTest, OpenWithAutomaticJoiningLeavesOneEdit)
{
    if (!hasSlot("mergePolyline()"))
        GTEST_SKIP() << "the joining command is not built in yet";
    // The one automatic step that is switched on; the others stay off from SetUp, so exactly one
    // edit is expected.
    KUserSetting::ins()->setAutoJoin(true);
    hub()->openFile(dxf("d.dxf"), false);
    // A plain open leaves an empty history. Here the joining comes after the clearing and stays as
    // a step of its own.
    ASSERT_EQ(hub()->count(), 1);
    EXPECT_EQ(hub()->text(0), "mergePolyline");
    EXPECT_EQ(doc()->selectedCount(), 0);
}

TEST_F(FileCommandTest, SaveTakesTheNameAndDialogsUseTheirTitlesAndFilters)
{
    doc()->addEntity(line(0, 0, 1, 1));
    // An empty path is no name to take: the current name must still be empty afterwards.
    hub()->saveFile(QString());
    EXPECT_EQ(hub()->currentfileName(), QString());
    EXPECT_TRUE(hub()->saveFile(dir.file("x.dxf")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("x.dxf")));
    EXPECT_EQ(hub()->currentfileName(), dir.file("x.dxf"));
    // A save that fails keeps the name of the file the drawing still belongs to.
    for (const QString& bad : {dir.file("missing/y.ovc"), dir.file("y.txt")}) {
        // The first path fails for its missing directory, the second for its suffix.
        EXPECT_FALSE(hub()->saveFile(bad));
        EXPECT_EQ(hub()->currentfileName(), dir.file("x.dxf"));
    }

    prompts.file(dir.file("y.ovc"));
    hub()->saveFile();
    prompts.file(QString());
    // The overload with only a bool gets its path from a dialog, which is cancelled here by the
    // empty answer queued above.
    hub()->openFile(false);
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].kind, KPrompt::SaveFile);
    EXPECT_EQ(prompts.asked[0].title, "保存文件");
    EXPECT_EQ(prompts.asked[0].directory, dir.file("x")); // the name less four characters
    EXPECT_EQ(prompts.asked[0].filter, "OVCut files (*.ovc);;DXF files (*.dxf);;All files (*.ovc *.dxf)");
    EXPECT_TRUE(QFileInfo::exists(dir.file("y.ovc")));
    EXPECT_EQ(prompts.asked[1].kind, KPrompt::OpenFile);
    EXPECT_EQ(prompts.asked[1].title, "打开文件");
    // The open dialog starts from the full current name, while the save dialog above starts from
    // the name without its suffix.
    EXPECT_EQ(prompts.asked[1].directory, dir.file("y.ovc"));
    EXPECT_EQ(prompts.asked[1].filter, "All files (*.ovc *.dxf);;OVCut files (*.ovc);;DXF files (*.dxf)");
    EXPECT_EQ(hub()->currentfileName(), dir.file("y.ovc")); // the cancelled open changed nothing
}

TEST_F(FileCommandTest, OneLayerCurveFiles)
{
    RecordingCurves curves;
    // The hub now reaches the recording store on this stack; TearDown takes the provider out
    // again.
    KCurveStore::setProvider([&curves]() -> KCurveStore* { return &curves; });
    ASSERT_TRUE(dir.writeFile("bad.ocp", "{ not json"));
    ASSERT_TRUE(dir.writeFile("list.ocp", "[1, 2]"));
    // Differs from the store's starting layer, so a load that changes nothing would be noticed.
    const QJsonObject other{{"freqVelocity", QJsonObject{}}, {"powerVelocity", QJsonObject{{"x", 3}}}};
    ASSERT_TRUE(dir.writeFile("good.ocp", QJsonDocument(other).toJson()));

    // Broken JSON, valid JSON with an array at the top, and a file that does not exist all end in
    // the same warning.
    for (const char* name : {"bad.ocp", "list.ocp", "missing.ocp"}) {
        prompts.asked.clear();
        prompts.file(dir.file(name));
        hub()->loadOneLayerCurse(3);
        ASSERT_EQ(prompts.asked.size(), 2) << name;
        EXPECT_EQ(prompts.asked[0].filter, "OVCut CursePoints (*.ocp);");
        EXPECT_EQ(prompts.asked[1].icon, KPrompt::Warning);
        EXPECT_EQ(prompts.asked[1].text, "格式错误,解析失败 ");
    }
    // None of the failed loads may have reached the store, neither to decode nor to reload.
    EXPECT_TRUE(curves.calls.isEmpty());

    prompts.file(dir.file("good.ocp"));
    hub()->loadOneLayerCurse(3);
    // The layer number is passed through unchanged, and the editor is reloaded only after the
    // store has taken the new curves.
    EXPECT_EQ(curves.calls, (QStringList{"decodeOne 3", "reload"}));
    EXPECT_EQ(curves.layer, other);

    curves.calls.clear();
    prompts.asked.clear();
    prompts.file(dir.file("out.ocp"));
    hub()->saveOneLayerCurse(5);
    // The order matters: the upload has to be asked for before the layer is read out for the file.
    EXPECT_EQ(curves.calls, (QStringList{"upload", "encodeOne 5"}));
    EXPECT_EQ(QJsonDocument::fromJson(dir.readFile("out.ocp")).object(), other);
    // A save that works shows its dialog and nothing after it; the failing one below adds a
    // warning.
    EXPECT_EQ(prompts.asked.size(), 1);

    prompts.asked.clear();
    prompts.file(dir.file("missing/out.ocp"));
    hub()->saveOneLayerCurse(5);
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[1].icon, KPrompt::Warning);
    EXPECT_EQ(prompts.asked[1].text, "保存文件失败");
}

TEST_F(FileCommandTest, ImportedImageTakesItsSizeFromPixelsAndResolution)
{
    QImage img(100, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    // 100 pixels at 10000 per metre are 0.01 m, so the width comes out as 10 mm and the 50 rows as
    // 5 mm.
    img.setDotsPerMeterX(10000); // 254 dots per inch
    img.setDotsPerMeterY(10000);
    ASSERT_TRUE(img.save(dir.file("a.png")));
    ASSERT_TRUE(dir.writeFile("broken.png", "no picture"));
    struct Case {
        const char* name;
        // The unreadable picture still becomes an image entity, only one of zero size.
        QSizeF size;
    } cases[] = {{"a.png", QSizeF(10, 5)}, {"broken.png", QSizeF(0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc()->clear();
        hub()->clear();
        prompts.asked.clear();
        prompts.file(dir.file(c.name));
        hub()->importImage();
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.asked[0].title, "打开文件");
        EXPECT_EQ(prompts.asked[0].filter, "All files (*.jpg *.png *.bmp *.webp);;");
        // The import is one undoable edit, unlike opening a file, which leaves the history empty.
        ASSERT_EQ(hub()->count(), 1);
        EXPECT_EQ(hub()->text(0), "编辑");
        ASSERT_EQ(doc()->count(), 1);
        const KEntityHandle e = doc()->entities().first();
        EXPECT_EQ(e->type(), KEntity::IMAGE);
        EXPECT_NEAR(e->boundingRect().width(), c.size.width(), 0.01);
        EXPECT_NEAR(e->boundingRect().height(), c.size.height(), 0.01);
        // The image is centred on the origin whatever its size, so the 10 by 5 picture reaches
        // from -5 to 5 across.
        EXPECT_NEAR(e->boundingRect().center().x(), 0, 1e-9);
        EXPECT_NEAR(e->boundingRect().center().y(), 0, 1e-9);
    }
    // A cancelled dialog adds nothing.
    hub()->importImage();
    // The answer queue is empty by now, so the dialog got an empty answer. The one step left is
    // that of the last case in the loop.
    EXPECT_EQ(hub()->count(), 1);
}

TEST_F(FileCommandTest, CompanionProgramStartsOnceWhileItRuns)
{
    EXPECT_EQ(KActionDispatch::rzkProgramPath(), dir.file("RZK-4200M-Display/RZK-4200M-Display"));
    ASSERT_TRUE(QDir().mkpath(dir.file("RZK-4200M-Display")));
    const QString log = dir.file("starts.txt");
    ASSERT_TRUE(dir.writeFile(
        "RZK-4200M-Display/RZK-4200M-Display",
        QStringLiteral("#!/bin/sh\necho \"start $#\" >> '%1'\nsleep 1\necho end >> '%1'\n").arg(log).toUtf8()));
    // The script can be started only once its owner may execute it.
    QFile::setPermissions(dir.file("RZK-4200M-Display/RZK-4200M-Display"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    hub()->openRZKProcess();
    // Comes while the first process is still sleeping, so it must not start another.
    hub()->openRZKProcess();
    ASSERT_TRUE(ov::test::waitUntil([&] { return dir.readFile("starts.txt").contains("end"); }, 10000));
    // One start line proves the single run, and its 0 shows that no arguments were passed.
    EXPECT_EQ(dir.readFile("starts.txt"), "start 0\nend\n");
    // Once it has ended, the next call starts it again.
    ASSERT_TRUE(ov::test::waitUntil(
        [&] {
            // The script writes its end line before the shell has exited, so a first call may
            // still find it running. Repeating is harmless, since a call during a run starts
            // nothing.
            hub()->openRZKProcess();
            return dir.readFile("starts.txt").count("start") == 2;
        },
        10000));
    // Lets the second run finish writing before the temporary directory goes away.
    ASSERT_TRUE(ov::test::waitUntil([&] { return dir.readFile("starts.txt").count("end") == 2; }, 10000));
    QTest::qWait(200); // the process object sees the end
}
