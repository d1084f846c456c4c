// Binding of libcardlink.so from the application directory.
#include "motion/cardlinkbinding.h"
#include "motionfixture.h"

#include <QFile>

#include <algorithm>
#include <thread>

using motiontest::LinkDirTest;

namespace {
bool tableEmpty()
{
    const CardLinkApi& t = CardLinkApi::ins();
    return !t.mcc_config && !t.mcc_open && !t.mcc_get_response && !t.mcc_gpout_write && !t.mcc_l32exout_read
        && !t.mcc_gm_load_corfile && !t.mcc_data_free;
}
} // namespace

using CardLinkBinding = LinkDirTest;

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

TEST_F(CardLinkBinding, TwoThreadsAtOnceLoadOnce)
{
    ASSERT_TRUE(installLibrary());
    for (int round = 0; round < 20; ++round) {
        unloadCardLinkLibrary();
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
    KPromptService::ins()->setResponder([&](const KPrompt& p) {
        std::lock_guard<std::mutex> g(m_promptMx);
        m_prompts.push_back(p);
        promptsBeforeReturn = returned ? -1 : int(m_prompts.size());
        KPromptAnswer a;
        a.button = QMessageBox::Ok;
        return a;
    });
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    returned = true;
    ASSERT_EQ(prompts().size(), 1u);
    EXPECT_EQ(promptsBeforeReturn, 1) << "-1 comes after the box was closed";
    const KPrompt p = prompts().front();
    EXPECT_EQ(p.kind, KPrompt::Box);
    EXPECT_EQ(p.icon, KPrompt::Warning);
    EXPECT_EQ(p.title, QString());
    EXPECT_EQ(p.text, QStringLiteral("cardlink.dll加载失败 "));
    EXPECT_EQ(p.buttons, int(QMessageBox::Ok));

    UserAxisControlManager channel(1, 1, "127.0.0.1", 5000);
    EXPECT_FALSE(channel.configLink());
    EXPECT_FALSE(channel.isOpen());
    EXPECT_EQ(channel.sendCardCommand(QStringLiteral("a")), QStringLiteral(" "));
    EXPECT_EQ(channel.getGalvoBufferCount1(), 0);
    EXPECT_FALSE(channel.openBuffer());
    EXPECT_EQ(prompts().size(), 1u) << "the operator is told once";
    EXPECT_TRUE(tableEmpty());

    // Once the library is there, it binds.
    ASSERT_TRUE(installLibrary());
    EXPECT_EQ(loadCardLinkLibrary(), 0);
}

TEST_F(CardLinkBinding, MissingExportReleasesAndLeavesNoTable)
{
    ASSERT_TRUE(installLibrary(true));
    EXPECT_EQ(loadCardLinkLibrary(), -1);
    EXPECT_TRUE(tableEmpty()) << "the entries before the missing one are cleared too";
    EXPECT_EQ(loadCardLinkLibrary(), -1) << "the next call starts afresh, never -2";
    EXPECT_TRUE(prompts().empty());

    UserAxisControlManager channel(1, 1, "127.0.0.1", 5000);
    EXPECT_FALSE(channel.isOpen());

    ASSERT_TRUE(installLibrary(false));
    EXPECT_EQ(loadCardLinkLibrary(), 0);
    EXPECT_TRUE(CardLinkApi::ins().bound());
}
