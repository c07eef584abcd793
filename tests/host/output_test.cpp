/*
 * Runs the program on the simulator with standard output as a file or a console, then checks both
 * the text and the recorded DOS calls. A file must get buffered writes, a console single
 * characters, and the text must be complete either way.
 */
#include <gtest/gtest.h>

#include "tests/shared/sim_helpers.h"

namespace {

// Enough groups that the echo overflows the 512-byte buffer several times.
std::string many_groups(int count, std::string *echo)
{
    std::string file;
    for (int i = 0; i < count; ++i) {
        std::string line = "highlighted_word_" + std::to_string(i) + " +bmagenta +white";
        file += line + "\r\n";
        *echo += line + "\n";
    }
    return file;
}

} // namespace

TEST(Output, RedirectedOutputArrivesWholeAndInOrder)
{
    std::string echo;
    sim_config c = config_with(" K.TXT", "K.TXT", many_groups(32, &echo));
    c.stdout_is_console = false;
    sim_result r = sim_run(c);
    ASSERT_EQ(r.end, sim_end::kept);
    EXPECT_EQ(r.output, banner_line + dos_lines(echo));
    // Ten lines of 36 bytes and 22 of 37, LF included, already make 1174, so two 512-byte writes
    // cannot hold the output.
    ASSERT_GT(r.output.size(), 1024u);

    // Buffered in at most 512 bytes, and all of it written before going resident.
    size_t last_write = 0, keep = 0;
    for (size_t i = 0; i < r.calls.size(); ++i) {
        const std::string &call = r.calls[i];
        EXPECT_NE(call, "02") << "a file gets no character-at-a-time output";
        if (call.rfind("40 1 ", 0) == 0) {
            EXPECT_LE(std::stoi(call.substr(5)), 512);
            last_write = i;
        }
        if (call.rfind("31", 0) == 0)
            keep = i;
    }
    // With no "31" call keep stays 0 and this fails too.
    EXPECT_LT(last_write, keep);
}

TEST(Output, ConsoleGetsEachCharacterAtOnce)
{
    sim_result r = sim_run(config_with(" x y"));
    EXPECT_EQ(r.output, banner_line);
    size_t chars = 0;
    for (const std::string &call : r.calls) {
        EXPECT_NE(call.rfind("40", 0), 0u) << "no buffered write to a console";
        chars += call == "02";
    }
    // One "02" call per output byte, CR and LF included.
    EXPECT_EQ(chars, r.output.size());
}

TEST(Output, UsageToAFileIsComplete)
{
    sim_config c = config_with("");
    c.stdout_is_console = false;
    sim_result r = sim_run(c);
    // The console run is the reference: text left in the buffer at exit would make the file's
    // output shorter.
    sim_result console = sim_run(config_with(""));
    EXPECT_EQ(r.output, console.output);
    EXPECT_EQ(r.status, 0);
}
