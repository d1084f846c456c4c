// Both interface catalogues hold every text of the sources, each one translated.
#include "common/testsupport.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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

} // namespace
