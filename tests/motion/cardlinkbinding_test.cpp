// Binding of libcardlink.so from the application directory or the library path.
#include "motion/cardlinkbinding.h"
#include "motionfixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

#include <algorithm>
#include <thread>

using motiontest::LinkDirTest;

namespace {
// Reads seven of the entries as a sample of the table, so true means that these seven are null. A
// new entry in the table is not covered until it is added here.
bool tableEmpty()
{
    const CardLinkApi& t = CardLinkApi::ins();
    return !t.mcc_config && !t.mcc_open && !t.mcc_get_response && !t.mcc_gpout_write && !t.mcc_l32exout_read
        && !t.mcc_gm_load_corfile && !t.mcc_data_free;
}
} // namespace

// Each test begins with nothing bound and no library file in the application directory, so a test
// that wants a bind calls installLibrary() first. The library name is set for the whole process
// and outlives a test, hence the reset in TearDown().
class CardLinkBinding : public LinkDirTest {
protected:
    void SetUp() override
    {
        LinkDirTest::SetUp();
        // A good load clears what an earlier test told; each test then starts without the library.
        ASSERT_TRUE(installLibrary());
        // Exactly 0 also shows that the test before left nothing bound, since a load on a bound
        // table gives -2.
        ASSERT_EQ(loadCardLinkLibrary(), 0);
        unloadCardLinkLibrary();
        ASSERT_TRUE(QFile::remove(m_app->file(QStringLiteral("libcardlink.so"))));
    }
    void TearDown() override
    {
        setCardLinkLibraryName(QStringLiteral("libcardlink.so"));
        // A test that ended between hold and release would otherwise leave the notice held for the
        // next one.
        releaseCardLinkNotice();
        LinkDirTest::TearDown();
    }
    // A name found nowhere, not even on the library path: the failure path.
    static void lookForMissing() { setCardLinkLibraryName(QStringLiteral("libcardlink-missing.so")); }
};

// Walks through the results of a load: 0 for a fresh bind, -2 while the table is bound, and 0
// again after the unload.
TEST_F(CardLinkBinding, BindsOnceUntilReleased)
{
    ASSERT_TRUE(installLibrary());
    EXPECT_TRUE(tableEmpty());
    EXPECT_EQ(loadCardLinkLibrary(), 0);
    EXPECT_TRUE(CardLinkApi::ins().bound());
    EXPECT_EQ(loadCardLinkLibrary(), -2);
    EXPECT_EQ(loadCardLinkLibrary(), -2);

    // The upload block goes back through the library's own free call.
    void* block = nullptr;
    int size = 0;
    EXPECT_NE(CardLinkApi::ins().mcc_data_upload(40, &block, &size, 1, nullptr, nullptr), 0); // invalid slot
    CardLinkApi::ins().mcc_data_free(block);

    unloadCardLinkLibrary();
    EXPECT_TRUE(tableEmpty()) << "no entry may point into a released library";
    EXPECT_EQ(loadCardLinkLibrary(), 0);
    EXPECT_TRUE(prompts().empty());
}

// Either thread may win the race: the one that binds gets 0 and the other -2, so the checks
// compare the minimum and maximum of the pair, not a and b by name.
TEST_F(CardLinkBinding, TwoThreadsAtOnceLoadOnce)
{
    ASSERT_TRUE(installLibrary());
    for (int round = 0; round < 20; ++round) {
        unloadCardLinkLibrary();
        // A thread that stored no result would leave its 1 behind, and the maximum would then be 1
        // instead of 0.
        int a = 1, b = 1;
        std::thread t1([&] { a = loadCardLinkLibrary(); });
        std::thread t2([&] { b = loadCardLinkLibrary(); });
        t1.join();
        t2.join();
        EXPECT_EQ(std::min(a, b), -2);
        EXPECT_EQ(std::max(a, b), 0);
        EXPECT_TRUE(CardLinkApi::ins().bound());
    }
}

TEST_F(CardLinkBinding, MissingLibraryWarnsOnceAndChannelsStayClosed)
{
    bool returned = false;
    int promptsBeforeReturn = -1;
    // This responder has to push each prompt into m_prompts itself, under the mutex, because
    // prompts() is read further down.
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        std::lock_guard<std::mutex> g(m_promptMx);
        m_prompts.push_back(p);
        // While the load has not returned, this stores the number of boxes, 1 for the first. A box
        // shown after the return would store -1 and fail the check below.
        promptsBeforeReturn = returned ? -1 : int(m_prompts.size());
        KPromptAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    lookForMissing();
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    returned = true;
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(promptsBeforeReturn, 1) << "-1 comes after the box was closed";
    const KPrompt p = prompts().front();
    EXPECT_EQ(p.kind, KPrompt::Box);
    EXPECT_EQ(p.icon, KPrompt::Warning);
    EXPECT_EQ(p.title, QString());
    // It names the file and every folder looked in, the library path last.
    EXPECT_TRUE(p.text.startsWith(QStringLiteral("libcardlink-missing.so加载失败"))) << qPrintable(p.text);
    EXPECT_TRUE(p.text.contains(QStringLiteral("LD_LIBRARY_PATH"))) << qPrintable(p.text);
    EXPECT_TRUE(p.text.contains(m_app->path())) << qPrintable(p.text);
    EXPECT_EQ(p.buttons, int(QMessageBox::Ok));

    // A channel without a library gives the results of a closed one: false, a reply of one space,
    // and a buffer count of 0. None of these calls may bring up a second box.
    UserAxisControlManager channel(1, 1, "127.0.0.1", 5000);
    EXPECT_FALSE(channel.configLink());
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(channel.sendCardCommand(QStringLiteral("a")), QStringLiteral(" "));
    EXPECT_EQ(channel.getGalvoBufferCount1(), 0);
    EXPECT_FALSE(channel.openBuffer());
    EXPECT_EQ(prompts().size(), 1u) << "the operator is told once";
    EXPECT_TRUE(tableEmpty());

    // Once the library is there, it binds.
    setCardLinkLibraryName(QStringLiteral("libcardlink.so"));
    ASSERT_TRUE(installLibrary());
    EXPECT_EQ(loadCardLinkLibrary(), 0);
}

TEST_F(CardLinkBinding, AMovedApplicationDirectoryDoesNotBindTheExecutablesLibrary)
{
    // The tests' own folder holds the real library; a test that gave itself none must not reach the
    // cards of the default settings through it.
    ASSERT_FALSE(QFile::exists(m_app->file(QStringLiteral("libcardlink.so"))));
    // Both halves of the set-up are asserted: no library in the application directory, but one
    // beside the test binary. Without the second, the -1 below would prove nothing.
    ASSERT_TRUE(QFile::exists(ov::test::binDir() + QStringLiteral("/libcardlink.so")));
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    EXPECT_TRUE(tableEmpty());
}

TEST_F(CardLinkBinding, AFileThatDoesNotLoadIsNamedWithItsReason)
{
    setCardLinkLibraryName(QStringLiteral("libcardlink-broken.so"));
    // The file is found but is plain text, so the failure comes from loading it and not from the
    // search. The message therefore starts with the full path.
    ASSERT_TRUE(m_app->writeFile(QStringLiteral("libcardlink-broken.so"), "not a library"));
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts().front().text.startsWith(m_app->file(QStringLiteral("libcardlink-broken.so"))
                                                  + QStringLiteral("加载失败：")))
        << qPrintable(prompts().front().text);
}

// Two failures under a hold become one box. The translator goes in after the failures and before
// the release, so an English text proves that the message is translated when it is shown, not when
// the load fails.
TEST_F(CardLinkBinding, AHeldFailureIsToldOnceOnReleaseInTheLanguageThenInstalled)
{
    lookForMissing();
    holdCardLinkNotice();
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    EXPECT_TRUE(prompts().empty()) << "nothing is shown before the language is in";

    struct English : QTranslator {
        // A QTranslator with no loaded file counts as empty, so the override declares that this
        // one has texts.
        bool isEmpty() const override { return false; }
        QString translate(const char* context, const char* source, const char*, int) const override
        {
            if (QByteArray(context) == "CardLink"
                && QString::fromUtf8(source).startsWith(QStringLiteral("%1加载失败：在")))
                return QStringLiteral("Loading %1 failed: not found in these folders nor on the library path "
                                      "(LD_LIBRARY_PATH).\n%2");
            return QString();
        }
    } english;
    QCoreApplication::installTranslator(&english);
    releaseCardLinkNotice();
    QCoreApplication::removeTranslator(&english);
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_TRUE(prompts().front().text.startsWith(QStringLiteral("Loading libcardlink-missing.so failed")))
        << qPrintable(prompts().front().text);
    releaseCardLinkNotice();
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    EXPECT_EQ(prompts().size(), 1u) << "told once";
}

TEST_F(CardLinkBinding, MissingExportReleasesAndLeavesNoTable)
{
    // With true, the installed library opens but lacks an export, so the bind breaks off part of
    // the way through. Unlike a missing file, this failure shows no box.
    ASSERT_TRUE(installLibrary(true));
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    EXPECT_TRUE(tableEmpty()) << "the entries before the missing one are cleared too";
    EXPECT_EQ(loadCardLinkLibrary(), -1) << "the next call starts afresh, never -2";
    EXPECT_TRUE(prompts().empty());

    UserAxisControlManager channel(1, 1, "127.0.0.1", 5000);
    EXPECT_FALSE(channel.isOpen());

    // The complete library takes the same file name. Had the failed load kept its handle, the
    // loader could give back the old image for that path.
    ASSERT_TRUE(installLibrary(false));
    EXPECT_EQ(loadCardLinkLibrary(), 0);
    EXPECT_TRUE(CardLinkApi::ins().bound());
}
