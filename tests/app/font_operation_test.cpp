/*
 * Tests how font files are found and sorted into the dot, vector and other lists, how the
 * program's own fonts are registered, and how text becomes outlines. Helper classes redirect the
 * environment and the current directory for one test and restore them on leaving scope. Lists are
 * compared sorted where the order of directory entries could differ.
 */
#include "app/kfontoperation.h"
#include "common/testsupport.h"
#include "settings/process_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The font tests need this file installed; it serves as a real font to copy and register.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Points Qt's standard font locations (home, XDG data home and dirs) into a temporary folder.
class FontHome {
public:
    FontHome()
    {
        for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            m_saved.append({v, qgetenv(v)});
        qputenv("HOME", QFile::encodeName(m_dir.filePath("home")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("xdg")));
        // The colon separates two system folders. The tests never create sys1, so the scan also
        // has to cope with a listed folder that is missing.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir.filePath("sys1") + ':' + m_dir.filePath("sys2")));
    }
    // Runs before m_dir is destroyed, so the variables no longer point into the folder when it is
    // deleted.
    ~FontHome()
    {
        for (const auto& s : m_saved)
            qputenv(s.first, s.second);
    }
    // Makes a font folder (relative to the temporary folder) with empty files in it.
    QString folder(const QString& rel, const QStringList& files = {})
    {
        const QString path = m_dir.filePath(rel);
        QDir().mkpath(path);
        for (const QString& f : files) {
            QFile file(path + '/' + f);
            // Opening for writing creates the file. Empty files are enough, since the system scan
            // goes by the suffix.
            file.open(QIODevice::WriteOnly);
        }
        return path;
    }

private:
    QTemporaryDir m_dir;
    QList<QPair<const char*, QByteArray>> m_saved;
};

// The current directory for the test's lifetime.
class CurrentDir {
public:
    // The old directory is stored in the initialiser list, before the body changes it.
    explicit CurrentDir(const QString& dir) : m_previous(QDir::currentPath()) { QDir::setCurrent(dir); }
    ~CurrentDir() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

TEST(FontOperation, SystemScanSortsFilesBySuffixWithoutSignals)
{
    FontHome home;
    home.folder("home/.fonts", {"A.FON", "b.ttf"});
    home.folder("sys2/fonts/truetype/deep", {"c.OTF", "d.ttc", "e.pfb"});

    KFontOperation fo;
    // Together the three spies show that a scan fills the lists without notifying.
    QSignalSpy dot(&fo, &KFontOperation::DotStringListChanged);
    QSignalSpy vec(&fo, &KFontOperation::VectorStringListChanged);
    QSignalSpy other(&fo, &KFontOperation::OtherStringListChanged);
    proctest::ScriptedPrompts prompts;
    proctest::CapturedMessages messages;
    fo.getFontFileByFindSystemPath();

    // Upper and lower case suffixes count alike: A.FON is a dot font and c.OTF a vector font,
    // while e.pfb falls to the others. The files under sys2 also show that subfolders are
    // searched.
    EXPECT_EQ(fo.DotStringList(), QStringList{"A.FON"});
    EXPECT_EQ(sorted(fo.VectorStringList()), (QStringList{"b.ttf", "c.OTF", "d.ttc"}));
    EXPECT_EQ(fo.OtherStringList(), QStringList{"e.pfb"});
    EXPECT_EQ(dot.count() + vec.count() + other.count(), 0);
    EXPECT_EQ(messages.countInfo("A.FON"), 1);
    EXPECT_TRUE(prompts.asked.isEmpty());

    // The whole dot list, once for every entry of it.
    home.folder("xdg/fonts", {"Z.fon"});
    // Leaves only the second scan's messages. Two dot fonts give two messages, each with both
    // names joined by a comma.
    messages.infos.clear();
    fo.getFontFileByFindSystemPath();
    EXPECT_EQ(sorted(fo.DotStringList()), (QStringList{"A.FON", "Z.fon"}));
    EXPECT_EQ(messages.infos.size(), 2);
    for (const QString& m : messages.infos)
        EXPECT_EQ(sorted(m.split(',')), (QStringList{"A.FON", "Z.fon"}));
}

TEST(FontOperation, SystemScanWithoutFontsShowsABox)
{
    struct Case {
        const char* what;
        bool makeFolder;
        const char* box;
    };
    // A missing folder and one without files give different texts; the second case holds only an
    // empty subfolder.
    const Case cases[] = {
        {"no folder", false, "系统字体目录不存在!"},
        {"empty folder", true, "字体文件为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that no folder of one case is seen by the next.
        FontHome home;
        if (c.makeFolder)
            home.folder("home/.fonts/empty-sub");
        KFontOperation fo;
        // An old entry that must be gone afterwards: the lists are emptied even when the scan
        // finds nothing.
        fo.setDotStringList({"old.fon"});
        proctest::ScriptedPrompts prompts;
        fo.getFontFileByFindSystemPath();
        ASSERT_EQ(prompts.boxes().size(), 1);
        EXPECT_EQ(prompts.boxes().at(0).text, c.box);
        EXPECT_TRUE(prompts.boxes().at(0).title.isEmpty());
        EXPECT_TRUE(fo.DotStringList().isEmpty());
        EXPECT_TRUE(fo.OtherStringList().isEmpty());
    }
}

TEST(FontOperation, OwnFontsAreRegisteredOneByOne)
{
    ASSERT_TRUE(QFile::exists(kDejaVu));
    QTemporaryDir data;
    // Declared after data and therefore destroyed first, so the process has left the folder before
    // it is removed.
    CurrentDir cd(data.path());
    QDir().mkpath(data.filePath("font"));
    ASSERT_TRUE(QFile::copy(kDejaVu, data.filePath("font/DejaVuSans.ttf")));
    ASSERT_TRUE(QFile::copy(kDejaVu, data.filePath("font/UPPER.TTF")));
    // An empty file is no font and must be reported as failed, while notes.txt is passed over
    // without a message.
    QFile(data.filePath("font/bad.ttf")).open(QIODevice::WriteOnly);
    QFile(data.filePath("font/notes.txt")).open(QIODevice::WriteOnly);

    KFontOperation fo;
    fo.clearVessel();
    QSignalSpy other(&fo, &KFontOperation::OtherStringListChanged);
    proctest::CapturedMessages messages;
    fo.getFontFileByFindExePath();

    // Four files, three messages: two successes that name their file and one failure that does
    // not.
    EXPECT_EQ(sorted(messages.infos),
              sorted({"字体加载成功-DejaVuSans.ttf", "字体加载成功-UPPER.TTF", "字体加载失败"}));
    EXPECT_TRUE(fo.OtherStringList().contains("DejaVu Sans"));
    EXPECT_EQ(fo.OtherStringList(), QFontDatabase().families());
    // Two fonts were added, yet the list notifies only once.
    EXPECT_EQ(other.count(), 1);

    // Nothing new: the list is the same and does not notify.
    fo.getFontFileByFindExePath();
    EXPECT_EQ(other.count(), 1);
}

TEST(FontOperation, MissingOwnFolderStillRefreshesTheList)
{
    QTemporaryDir data;
    CurrentDir cd(data.path());
    KFontOperation fo;
    fo.clearVessel();
    proctest::CapturedMessages messages;
    // There is no font folder here, so nothing is loaded or reported, but the list still takes the
    // families Qt knows.
    fo.getFontFileByFindExePath();
    EXPECT_TRUE(messages.infos.isEmpty());
    EXPECT_EQ(fo.OtherStringList(), QFontDatabase().families());
    EXPECT_FALSE(fo.OtherStringList().isEmpty());
}

TEST(FontOperation, DisplayNameDropsTheMatchingSuffix)
{
    struct Case {
        const char* file;
        const char* suffix;
        const char* expected;
    };
    // The case of the suffix argument does not matter, that of the file name does: "TTF" strips
    // simhei.ttf, but Font.TTF stays whole. Both endings of a.ttf.ttf go. An unknown suffix such
    // as woff gives an empty name, and an empty file name leaves the variable as it was.
    const Case cases[] = {
        {"simhei.ttf", "ttf", "simhei"}, {"simhei.ttf", "TTF", "simhei"}, {"Font.TTF", "ttf", "Font.TTF"},
        {"x.woff", "woff", ""},          {"dots.fon", "fon", "dots"},     {"a.ttf.ttf", "ttf", "a"},
        {"", "ttf", "unchanged"},
    };
    KFontOperation fo;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QString name = QStringLiteral("unchanged");
        fo.transformCurrentFileName(name, QFileInfo(QString::fromUtf8(c.file)), QString::fromUtf8(c.suffix));
        EXPECT_EQ(name, c.expected);
    }
}

TEST(FontOperation, ClearingAndTheProgramFolder)
{
    ov::test::TempAppDir app;
    KFontOperation fo;
    fo.setDotStringList({"a.fon"});
    fo.setVectorStringList({"b.ttf"});
    QSignalSpy dot(&fo, &KFontOperation::DotStringListChanged);
    QSignalSpy vec(&fo, &KFontOperation::VectorStringListChanged);
    QSignalSpy other(&fo, &KFontOperation::OtherStringListChanged);
    // Empties all three lists without a signal, just as the system scan fills them.
    fo.clearVessel();
    EXPECT_TRUE(fo.DotStringList().isEmpty() && fo.VectorStringList().isEmpty() && fo.OtherStringList().isEmpty());
    EXPECT_EQ(dot.count() + vec.count() + other.count(), 0);
    EXPECT_EQ(fo.getCurExePath(), app.path());
}

TEST(FontOperation, TextOutlinesStackLinesOrColumns)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(12);
    QFont pixel(QStringLiteral("DejaVu Sans"));
    pixel.setPixelSize(20);
    // A font sized in pixels has no point size, and Qt reports -1, so the line step cannot be
    // taken from it.
    ASSERT_EQ(pixel.pointSize(), -1);

    struct Case {
        const char* text;
        bool row;
        QStringList lines;
        bool pixelFont;
    };
    // With row set, each text line is one outline line and empty lines are dropped, so in "a\n\nb"
    // the b sits one step down, not two. Otherwise line k collects character k of each text line,
    // with a space where a line is too short: "ab" and "cde" give "ac", "bd" and " e". Carriage
    // returns vanish.
    const Case cases[] = {
        {"ab\ncde", false, {"ac", "bd", " e"}, false},
        {"ab\ncde", true, {"ab", "cde"}, false},
        {"a\n\nb", true, {"a", "b"}, false},
        {"a\r\nb", false, {"ab"}, false},
        {"", true, {}, false},
        {"", false, {}, false},
        {"ab\ncde", true, {"ab", "cde"}, true},
    };
    KFontOperation fo;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.row ? " row" : " column") + (c.pixelFont ? " pixel" : ""));
        QFont f = c.pixelFont ? pixel : font;
        // The 12 point font advances 14 units per line; the pixel-sized font uses the line spacing
        // of its metrics.
        const qreal step = c.pixelFont ? QFontMetricsF(f).lineSpacing() : 14.0;
        // Built with the same addText() call, baselines at 0, step, 2 * step and so on, so the two
        // paths can be compared for equality.
        QPainterPath expected;
        for (int k = 0; k < c.lines.size(); ++k)
            expected.addText(QPointF(0, k * step), f, c.lines.at(k));
        QString text = QString::fromUtf8(c.text);
        const QPainterPath got = fo.addTextDate(f, text, c.row);
        EXPECT_TRUE(got == expected);
        EXPECT_EQ(got.isEmpty(), c.lines.isEmpty());
    }
    // Pixel-sized lines do not overlap.
    QString two = QStringLiteral("H\nH");
    const QRectF box = fo.addTextDate(pixel, two, true).boundingRect();
    // Two letters drawn on top of each other would be one cap height tall; more than 1.8 needs a
    // step of over 0.8 cap heights.
    EXPECT_GT(box.height(), 1.8 * QFontMetricsF(pixel).capHeight());
}
