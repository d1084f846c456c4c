// The library's text logger.
#include "flyscan/vds2log.h"

#include <gtest/gtest.h>
#include <regex>
#include <thread>

using NS_VEL_VDS2::CTextLogger;

namespace {

// Keeps what the logger hands to a sink, in order of arrival, so that tests can check both the
// pieces and their levels.
struct RecordingSink : NS_VEL_VDS2::ILogSink {
    void OnLog(const std::string& text, int level) override
    {
        // Log calls may come from several threads at once, and growing the vector unguarded would
        // be a data race. The tests read the list without the lock, once the writers are done.
        std::lock_guard<std::mutex> lock(mutex);
        calls.emplace_back(text, level);
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, int>> calls;
};

// The logger is one instance shared by the whole program, so whatever a test sets would carry over
// into the next one unless it is put back.
class FlyLog : public ::testing::Test {
protected:
    CTextLogger& log = CTextLogger::instance();
    RecordingSink sink;
    // Taking the sink out matters most: it is a member of the fixture and dies right after this,
    // while the logger lives on and would keep a dangling pointer.
    void TearDown() override
    {
        log.SetFlags(CTextLogger::kStdout);
        log.SetThreshold(0);
        log.SetSink(nullptr);
    }
    // Google Test allows one capture of standard output at a time, so the function passed in must
    // not start another.
    std::string stdoutOf(const std::function<void()>& f)
    {
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(FlyLog, DefaultLineGoesToStandardOutput)
{
    const std::string out = stdoutOf([&] { log.printLine(2, "drill %d lost", 7); });
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(\[WARNING\]\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\]drill 7 lost\n)")))
        << out;
    // Numbers outside 1 to 4 fall back to TEST, here shown with 0 and 5.
    const char* names[] = {"TEST", "INFO", "WARNING", "ERROR", "FATAL", "TEST"};
    for (int level = 0; level <= 5; ++level)
        EXPECT_STREQ(CTextLogger::levelName(level), names[level]);
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // prefix test. The header shows the fallback name, but the level remembered is the 7 that was
    // passed.
    EXPECT_EQ(stdoutOf([&] { log.printLine(7, "x"); }).rfind("[TEST][", 0), 0u);
    EXPECT_EQ(log.LastLevel(), 7);
}

TEST_F(FlyLog, FlagsOfExactlyOneWriteNothing)
{
    // The sink is installed first, so the silence checked below covers it as well as standard
    // output.
    log.SetSink(&sink);
    log.SetFlags(CTextLogger::kOff);
    EXPECT_EQ(stdoutOf([&] {
                  log.printLine(4, "x");
                  log.print(4, "y");
                  log.printHeader(4);
              }),
              "");
    EXPECT_TRUE(sink.calls.empty());
}

TEST_F(FlyLog, SinkTakesLinesBelowTheThresholdAndLongOnesCut)
{
    log.SetSink(&sink);
    log.SetFlags(CTextLogger::kStdout | CTextLogger::kSink);
    log.SetThreshold(3);
    EXPECT_EQ(stdoutOf([&] { log.printLine(1, "low %s", "line"); }), "");
    // One printLine reaches the sink as two calls, the header and then the text with its newline.
    // Level 1 is below the threshold of 3, which held the line back from standard output but not
    // from the sink.
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[0].first.rfind("[INFO][", 0), 0u);
    EXPECT_EQ(sink.calls[1].first, "low line\n");
    EXPECT_EQ(sink.calls[1].second, 1);

    sink.calls.clear();
    // Longer than the sink's limit: 2047 characters arrive there, and the newline is lost with the
    // cut tail. Level 3 equals the threshold, so standard output gets the line too, 3000
    // characters and a newline.
    const std::string longText(3000, 'x');
    const std::string out = stdoutOf([&] { log.printLine(3, "%s", longText.c_str()); });
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_EQ(sink.calls[1].first, std::string(2047, 'x'));
    EXPECT_EQ(out.substr(out.size() - 3001), longText + "\n"); // standard output is not cut
}

TEST_F(FlyLog, LinesOfManyThreadsStayWhole)
{
    log.SetSink(&sink);
    log.SetFlags(CTextLogger::kSink);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 200; ++i)
                log.printLine(1 + t % 4, "t%d-%d", t, i);
        });
    for (auto& t : threads)
        t.join();
    ASSERT_EQ(sink.calls.size(), 8u * 200u * 2u);
    // Header and text must be neighbours. If another thread got in between, a header would stand
    // where a text starting with t is expected, or the two levels would differ.
    for (std::size_t i = 0; i < sink.calls.size(); i += 2) {
        EXPECT_EQ(sink.calls[i].first[0], '[') << i;
        EXPECT_EQ(sink.calls[i + 1].first[0], 't') << i;
        EXPECT_EQ(sink.calls[i].second, sink.calls[i + 1].second) << i;
    }
}

// A plain test without the fixture, which holds a reference to the instance that this test
// destroys and would use it again in its teardown.
TEST(FlyLogProgram, ExplicitLifeUnformattedTextsAndTheFileStream)
{
    CTextLogger::createInstance();
    CTextLogger& log = CTextLogger::instance();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    log.SetFile(file);
    log.SetFlags(CTextLogger::kFile);
    log.printLine(3, "first");
    // No newline is added either, so the header of the next line follows directly on this text in
    // the expected pattern.
    log.write("100%d as it stands"); // at the last level, not formatted
    EXPECT_EQ(log.LastLevel(), 3);
    log.writeLine(1, "%s plain");
    // The stream is flushed and repositioned before reading, as C requires when a stream changes
    // from writing to reading.
    log.flushFile();
    std::rewind(file);
    char buffer[256] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    const std::string text(buffer, n);
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(\[ERROR\]\[[^\]]+\]first\n100%d as it stands\[INFO\]\[[^\]]+\]%s plain\n)")))
        << text;
    // Closing the stream: nothing more goes to a file, and nothing breaks.
    log.closeFile();
    EXPECT_EQ(log.printLine(2, "after"), 0);
    // Destroying the instance; the next one has the defaults again.
    log.SetFile(std::tmpfile()); // closed by the destruction
    // The reference log is dead from here on, so the instance must be fetched anew. The new one
    // writes to standard output although the old one was set to a file.
    CTextLogger::destroyInstance();
    CTextLogger& fresh = CTextLogger::instance();
    testing::internal::CaptureStdout();
    fresh.writeLine(2, "again");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("]again\n"), std::string::npos);
}

} // namespace
