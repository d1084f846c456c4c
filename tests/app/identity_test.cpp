/*
 * Checks how stored settings become what the program calls itself, shows and loads. A software
 * name, a language index and an application folder each go into a function of ov::app, and the
 * strings that come back are compared with fixed values. Where such a string names a resource, a
 * test also loads it, so a picture or catalogue left out of the build fails here and not at
 * start-up.
 */
#include "app/appidentity.h"
#include "common/testsupport.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QTranslator>

#include <gtest/gtest.h>

TEST(AppIdentity, SoftwareNameBecomesTheApplicationNameOnlyWhenBare)
{
    // "x..y" has no separator and still falls back, so two dots are refused anywhere in the name,
    // not just as a whole path part. A control character such as the tab is refused too.
    const std::pair<const char*, const char*> cases[] = {
        {"OVMark", "OVMark"},  {"GlassLine", "GlassLine"}, {"", "OVMark"},
        {"../evil", "OVMark"}, {"a/b", "OVMark"},          {"a\\b", "OVMark"},
        {"..", "OVMark"},      {"x..y", "OVMark"},         {"tab\there", "OVMark"},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(ov::app::applicationNameFor(QString::fromUtf8(stored)), QString::fromUtf8(expected)) << stored;
}

TEST(AppIdentity, LanguageIndexChoosesTheCatalogues)
{
    // Indices outside 0 to 2 act like 0: both 3 and -1 give no catalogue of the program's own and
    // "zh_CN" for Qt.
    const struct {
        int index;
        const char* vision;
        const char* interface;
        const char* qtLocale;
    } cases[] = {
        {0, "", "", "zh_CN"},
        {1, ":/OVVisionLib_zh_CN.qm", ":/en_US.qm", ""},
        {2, ":/OVVisionLib_zh_TW.qm", ":/zh_TW.qm", "zh_TW"},
        {3, "", "", "zh_CN"},
        {-1, "", "", "zh_CN"},
    };
    for (const auto& c : cases) {
        const ov::app::Catalogues cat = ov::app::cataloguesFor(c.index);
        EXPECT_EQ(cat.vision, QString::fromLatin1(c.vision)) << c.index;
        EXPECT_EQ(cat.interface, QString::fromLatin1(c.interface)) << c.index;
        EXPECT_EQ(cat.qtLocale, QString::fromLatin1(c.qtLocale)) << c.index;
    }
    // Index 1 gives an empty Qt locale, which must lead to no file at all.
    EXPECT_TRUE(ov::app::qtCatalogueFiles(QString()).isEmpty());
}

TEST(AppIdentity, CataloguesAreBuiltIntoTheResources)
{
    // Index 0 is left out because its paths are empty and name no resource.
    for (int index : {1, 2}) {
        const ov::app::Catalogues cat = ov::app::cataloguesFor(index);
        for (const QString& file : {cat.vision, cat.interface}) {
            EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
            // Existence alone would let a damaged catalogue pass; load() also has to accept its
            // content.
            QTranslator t;
            EXPECT_TRUE(t.load(file)) << file.toStdString();
        }
    }
}

TEST(AppIdentity, SplashIsTheLocalLogoWhenPresent)
{
    ov::test::TempAppDir dir;
    EXPECT_EQ(ov::app::splashPicture(dir.path()), QString::fromLatin1(ov::app::kBuiltInSplash));
    EXPECT_FALSE(QPixmap(ov::app::splashPicture(dir.path())).isNull());

    // The picture is really written, because the choice depends on what is in the folder at the
    // time of the call.
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(dir.file(QStringLiteral("logo.png"))));
    EXPECT_EQ(ov::app::splashPicture(dir.path()), dir.file(QStringLiteral("logo.png")));
}

TEST(AppIdentity, DisplayVersionCarriesVersionAndBuildStamp)
{
    // The day has no padding: "Dec 9 2026 08:05:03" fits, while "Dec  9" with two spaces or "Dec
    // 09" does not.
    const QRegularExpression form(QStringLiteral(
        "^VTRMarking V20250527-Standard - [A-Z][a-z]{2} [1-9][0-9]? [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$"));
    EXPECT_TRUE(form.match(ov::app::displayVersion()).hasMatch()) << ov::app::displayVersion().toStdString();
}
