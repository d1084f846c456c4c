// Both interface catalogues hold every text of the sources, each one translated.
#include "base/kmessagesink.h"
#include "base/kpromptservice.h"
#include "common/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

struct Entry {
    QString translation;
    bool unfinished = false;
};

// (context, source) -> the entry's translation.
QHash<QPair<QString, QString>, Entry> readCatalogue(const QString& path)
{
    QHash<QPair<QString, QString>, Entry> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&f);
    QString context, source;
    Entry e;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            e.unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
            e.translation = xml.readElementText();
            out.insert({context, source}, e);
        }
    }
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return out;
}

TEST(Catalogues, EveryTextOfTheSourcesIsTranslatedInBothInterfaceCatalogues)
{
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("lupdate")).isEmpty())
        << "lupdate (qttools5-dev-tools) missing";
    const QString source = ov::test::sourceDir();
    ASSERT_FALSE(source.isEmpty());
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString fresh = tmp.filePath(QStringLiteral("fresh.ts"));

    // The same scan that refreshes the catalogues, into a catalogue of its own.
    QProcess lupdate;
    lupdate.start(QStringLiteral("bash"), {source + QStringLiteral("/scripts/update-translations"), fresh});
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const auto texts = readCatalogue(fresh);
    ASSERT_GT(texts.size(), 100) << "the scan found the interface texts";

    for (const char* name : {"en_US", "zh_TW"}) {
        SCOPED_TRACE(name);
        const auto catalogue =
            readCatalogue(source + QStringLiteral("/src/resource/translations/%1.ts").arg(QLatin1String(name)));
        QStringList missing, unfinished;
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
            const QString where = it.key().first + QStringLiteral(": ") + it.key().second;
            const auto found = catalogue.constFind(it.key());
            if (found == catalogue.constEnd())
                missing << where;
            else if (found->unfinished || found->translation.isEmpty())
                unfinished << where;
        }
        EXPECT_TRUE(missing.isEmpty()) << "missing: " << missing.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(unfinished.isEmpty()) << "unfinished: " << unfinished.join(QLatin1Char('\n')).toStdString();
    }
}

// Every message the program's C++ issues as a plain text, as a printf form with values, or
// streamed as a text and one value, reaches the System and Alarm tabs in English when English
// is the interface language.
TEST(Catalogues, EveryPlainPrintfOrStreamedMessageOfTheSourcesReadsInEnglish)
{
    const QString source = ov::test::sourceDir();
    ASSERT_FALSE(source.isEmpty());
    static const QRegularExpression issued(QStringLiteral("q(?:Info|Warning|Critical)\\((?:\"([^\"%\\\\]+)\"\\)|\\)\\."
                                                          "noquote\\(\\) << QStringLiteral\\(\"([^\"%\\\\]+)\"\\);)"));
    // A printf form, its values filled in as the program would.
    static const QRegularExpression printfForm(QStringLiteral("q(?:Info|Warning|Critical)\\(\"([^\"\\\\]+)\","));
    static const QRegularExpression conversion(QStringLiteral("%[dsf]"));
    // A text and one value: "text" + v reads "text7", "text" << v reads "text 7".
    static const QRegularExpression streamed(
        QStringLiteral("q(?:Info|Warning|Critical)\\(\\)\\.noquote\\(\\) << QStringLiteral\\(\"([^\"%\\\\]+)\"\\) "
                       "(\\+|<<) [^;<\"]+;"));
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fa5}]"));
    QSet<QString> messages;
    // A message formed in one text, "text %1".arg(v), read with its values filled in. In the folders
    // whose messages are all formed so, a Chinese message streamed in parts (QDebug spaces them, and
    // the pane gets no one text to look up) is refused.
    static const QRegularExpression statement(QStringLiteral("q(?:Info|Warning|Critical)\\(\\)[^;]*;"));
    static const QRegularExpression formed(QStringLiteral("QStringLiteral\\(\"([^\"\\\\]*%[1-9][^\"\\\\]*)\"\\)"));
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    static const QRegularExpression oneText(QStringLiteral("^q(?:Info|Warning|Critical)\\(\\)\\.noquote\\(\\)\\s*<< "
                                                           "(?!.*<<)(?!.*(?:\"\\) \\+|\\+ \"|\\+ QStringLiteral))"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QStringList formedFolders{"drilling"};
    QStringList inParts;
    const QStringList skipped{"tests", "bench", "cmake", "scripts", "cardlink", "flyscan", "src"};
    for (const QFileInfo& dir : QDir(source).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (skipped.contains(dir.fileName()) || dir.fileName().startsWith(QLatin1String("build"))
            || dir.fileName().startsWith(QLatin1Char('.')))
            continue;
        QDirIterator files(dir.filePath(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile f(files.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            for (auto it = issued.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString message = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
                if (message.contains(han))
                    messages.insert(message);
            }
            for (auto it = streamed.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                if (m.captured(1).contains(han))
                    messages.insert(
                        m.captured(1)
                        + (m.captured(2) == QLatin1String("+") ? QStringLiteral("7") : QStringLiteral(" 7")));
            }
            for (auto it = printfForm.globalMatch(text); it.hasNext();) {
                QString message = it.next().captured(1);
                if (message.contains(han))
                    messages.insert(message.replace(conversion, QStringLiteral("7")));
            }
            if (!formedFolders.contains(dir.fileName()))
                continue;
            for (auto it = statement.globalMatch(text); it.hasNext();) {
                const QString issue = it.next().captured();
                if (!issue.contains(han))
                    continue;
                if (!oneText.match(issue).hasMatch() && !streamed.match(issue).hasMatch())
                    inParts << issue;
                for (auto f = formed.globalMatch(issue); f.hasNext();) {
                    QString message = f.next().captured(1);
                    if (message.contains(han))
                        messages.insert(message.replace(marker, QStringLiteral("7")));
                }
            }
        }
    }
    ASSERT_GT(messages.size(), 400) << "the scan found the program's messages";
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/en_US.qm")));
    QCoreApplication::installTranslator(&english);
    QStringList chinese;
    for (const QString& m : messages) {
        if (KMessageSink::paneText(m).contains(han))
            chinese << m;
    }
    QCoreApplication::removeTranslator(&english);
    chinese.sort();
    EXPECT_TRUE(chinese.isEmpty()) << "in Chinese in English:\n" << chinese.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(inParts.isEmpty()) << "streamed in parts:\n" << inParts.join(QLatin1Char('\n')).toStdString();
}

// What the program shows from C++ reads in the interface language: the file kinds of its file
// dialogs (their patterns as they are) and the cards' messages of the System and Alarm tabs.
TEST(Catalogues, FileKindsAndCardMessagesReadInTheInterfaceLanguage)
{
    const QString filter = QStringLiteral("All files (*.ovc *.dxf);; files (*.ovc);;DXF files (*.dxf)");
    const struct {
        const char* catalogue; // none: the sources' own language
        const char* filter;
        const char* cardTwoMissing;
        const char* cardOneConnected;
        const char* started;
    } cases[] = {
        {nullptr, "所有文件 (*.ovc *.dxf);; 文件 (*.ovc);;DXF文件 (*.dxf)", "板卡2未连接", "板卡1已连接", "失败"},
        {":/en_US.qm", "All files (*.ovc *.dxf);; files (*.ovc);;DXF files (*.dxf)", "Card 2 is not connected",
         "Card 1 is connected", "Not connected"},
        {":/zh_TW.qm", "所有檔案 (*.ovc *.dxf);; 檔案 (*.ovc);;DXF檔案 (*.dxf)", "板卡2未連接", "板卡1已連接", "失敗"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalogue ? c.catalogue : "zh_CN");
        QTranslator t;
        if (c.catalogue) {
            ASSERT_TRUE(t.load(QString::fromLatin1(c.catalogue)));
            QCoreApplication::installTranslator(&t);
        }
        EXPECT_EQ(KPromptService::shownFilter(filter), QString::fromUtf8(c.filter));
        EXPECT_TRUE(KPromptService::shownFilter(QStringLiteral("csv File(*.csv)")).endsWith(QLatin1String("(*.csv)")));
        EXPECT_EQ(KMessageSink::paneText(QStringLiteral("板卡2未连接")), QString::fromUtf8(c.cardTwoMissing));
        EXPECT_EQ(KMessageSink::paneText(QStringLiteral("板卡1已连接")), QString::fromUtf8(c.cardOneConnected));
        EXPECT_EQ(KMessageSink::paneText(QStringLiteral("失败")), QString::fromUtf8(c.started));
        // The machine buttons' and the windows' own reports.
        const char* const said[][3] = {
            {"轴3回零超时...", "Axis 3 homing timed out...", "軸3回零逾時..."},
            {"当前选择轴:1", "Selected axis:1", "當前選擇軸:1"},
            {"试刻...", "Test marking...", "試刻..."},
            {"回零: 板卡2未连接, 不移动", "回零: card 2 is not connected, no move", "回零: 板卡2未連接, 不移動"},
            // Drilling's messages with values, formed in one text.
            {"振镜回零超时, 振镜头 2", "Galvo homing timed out, galvo head 2", "振鏡回零逾時, 振鏡頭 2"},
            {"需加工次数 4 抬升次数 2 第 1 次抬升", "Passes needed 4 lifts 2 lift 1",
             "需加工次數 4 抬升次數 2 第 1 次抬升"},
        };
        const int column = !c.catalogue ? 0 : QByteArray(c.catalogue).contains("en_US") ? 1 : 2;
        for (const auto& m : said)
            EXPECT_EQ(KMessageSink::paneText(QString::fromUtf8(m[0])), QString::fromUtf8(m[column])) << m[0];
        if (c.catalogue)
            QCoreApplication::removeTranslator(&t);
    }
    // A filter of another form is left as it is.
    EXPECT_EQ(KPromptService::shownFilter(QStringLiteral("*.txt")), QStringLiteral("*.txt"));
}

// Messages formed of a text and several values read in the interface language, each value in its
// place; a message whose text holds a shorter one's takes its own entry.
TEST(Catalogues, MessagesOfSeveralValuesReadInTheInterfaceLanguage)
{
    const char* const said[][3] = {
        {"平台:1,工位:2", "Platform: 1, station: 2", "平台:1,工位:2"},
        {"第:2个工位抓靶结束！", "Target search of station 2 done!", "第:2個工位抓靶結束！"},
        {"第3个mark点识别失败", "Recognition of mark 3 failed", "第3個mark點識別失敗"},
        {"第3mark点识别失败", "Recognition of mark 3 failed", "第3mark點識別失敗"},
        {"抓到的mark点偏移：(30.1,5.2)", "Offset of the mark found: (30.1,5.2)", "抓到的mark點偏移：(30.1,5.2)"},
        {"\n-----------------开始抓第:2个mark点--------------------------",
         "\n-----------------Seeking mark 2--------------------------",
         "\n-----------------開始抓第:2個mark點--------------------------"},
        {"图形序号:2,图层:2不加工", "Figure number 2, layer 2: not processed", "圖形序號:2,圖層:2不加工"},
        {"输入点 (0,0) (1,0) (1,1) (0,1)", "Input points (0,0) (1,0) (1,1) (0,1)", "輸入點 (0,0) (1,0) (1,1) (0,1)"},
        {"平台一继续抓靶", "Platform 1: target search continues", "平台一繼續抓靶"},
    };
    for (int column : {1, 2}) {
        QTranslator t;
        ASSERT_TRUE(t.load(QString::fromLatin1(column == 1 ? ":/en_US.qm" : ":/zh_TW.qm")));
        QCoreApplication::installTranslator(&t);
        for (const auto& m : said)
            EXPECT_EQ(KMessageSink::paneText(QString::fromUtf8(m[0])), QString::fromUtf8(m[column])) << m[0];
        QCoreApplication::removeTranslator(&t);
    }
}

} // namespace
