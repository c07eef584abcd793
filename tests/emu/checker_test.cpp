// The real KROMCHK.COM on the emulated PC, through the checker's whole
// table of mistaken files: the same texts and the same status as
// kromalt-check's, as ERRORLEVEL.
#include "machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "tools/host/cp437.h"
#include "tests/shared/checker_cases.h"

using namespace emu;

namespace {

const uint16_t checker_psp = 0x2000, memory_top = 0x9FFF;
const char file_name[] = "K.TXT";

// What KROMCHK wrote as the host tool's terminal shows it: CR LF as LF,
// each finding on one line again, code page 437 as UTF-8.
std::string as_host_text(const std::string &dos)
{
    std::string text;
    for (size_t i = 0; i < dos.size(); ++i) {
        if (dos.compare(i, 4, "\r\n  ") == 0) {
            text += ' ';
            i += 3;
        } else if (dos.compare(i, 2, "\r\n") == 0) {
            text += '\n';
            ++i;
        } else {
            text += utf8_of(cp437_unicode[(uint8_t)dos[i]]);
        }
    }
    return text;
}

struct run_result {
    int status;
    std::string output;   // as sent
};

run_result run_kromchk(const std::string &tail, const std::map<std::string, std::string> &files,
                       Cpu cpu = Cpu::i386)
{
    Machine m("");
    m.cpu = cpu;
    m.files = files;
    m.start_program(KROMCHK_COM, checker_psp, memory_top, tail);
    if (cpu == Cpu::i386)
        m.untrace();
    m.run();
    return {m.exit_status, m.output};
}

class KromchkCases : public ::testing::TestWithParam<checker_table::file_case> {};

TEST_P(KromchkCases, WarningsAndErrorlevel)
{
    const checker_table::file_case &c = GetParam();
    run_result r = run_kromchk(std::string(c.all ? " /A " : " ") + file_name, {{file_name, c.content}});
    std::string out = as_host_text(r.output);
    EXPECT_EQ(r.status, c.status) << out;
    for (std::string w : c.wanted) {
        if (w.compare(0, 5, "host:") == 0)
            continue;
        if (w.compare(0, 4, "dos:") == 0)
            w.erase(0, 4);
        for (size_t at; (at = w.find("KEYWORDS_PATH")) != std::string::npos;)
            w.replace(at, 13, file_name);
        for (size_t at; (at = w.find("\u2013")) != std::string::npos;)
            w.replace(at, 3, "\u2500");
        EXPECT_NE(out.find(w), std::string::npos) << "missing: " << w << "\nin:\n" << out;
    }
    for (const std::string &u : c.unwanted)
        EXPECT_EQ(out.find(u), std::string::npos) << "unwanted: " << u << "\nin:\n" << out;
    // Within 79 columns, and no control byte of the file: the echo too
    // shows them ("^[" for ESC), so nothing reaches ANSI.SYS or moves the
    // cursor.
    size_t column = 0;
    for (size_t i = 0; i < r.output.size(); ++i) {
        const uint8_t b = (uint8_t)r.output[i];
        if (b == '\n' && i > 0 && r.output[i - 1] == '\r') {
            column = 0;
            continue;
        }
        if (b == '\r' && i + 1 < r.output.size() && r.output[i + 1] == '\n')
            continue;
        ++column;
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << (int)b << " at " << i << " in:\n" << out;
        EXPECT_LE(column, 79u) << "at " << i << " in:\n" << out;
    }
}

// kromalt-check's output for the same file under the same name.
std::string run_kromalt_check(const checker_table::file_case &c)
{
    char folder[] = "/tmp/kromchk_test_XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return "";
    const std::string path = std::string(folder) + "/" + file_name;
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(c.content.data(), 1, c.content.size(), f);
    std::fclose(f);
    const std::string command = std::string("cd '") + folder + "' && '" + KROMALT_CHECK + "' --color=never " +
                                (c.all ? "--all " : "") + file_name + " 2>&1";
    std::string out;
    if (std::FILE *p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
            out.append(buffer, n);
        pclose(p);
    }
    std::remove(path.c_str());
    rmdir(folder);
    return out;
}

// The lines of a text, each without the line end that closes it.
std::vector<std::string> lines_of(const std::string &text, const std::string &line_end = "\n")
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(line_end, at);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + line_end.size();
    }
    return lines;
}

// The echo and the report: KROMCHK's whole output; kromalt-check's but for
// its banner and its table of the entries.
struct checker_says {
    std::vector<std::string> echo, report;
};

checker_says what_it_says(const std::vector<std::string> &lines, bool host)
{
    checker_says says;
    const std::string name = std::string(file_name) + ":";
    bool echo = true;
    for (size_t n = host ? 1 : 0; n < lines.size(); ++n) {
        if (lines[n].compare(0, name.size(), name) == 0) {
            says.report.push_back(lines[n]);
            echo = false;
        } else if (!echo && !host && !says.report.empty() && lines[n].compare(0, 2, "  ") == 0) {
            says.report.back() += " " + lines[n].substr(2);   // KROMCHK's wrapped line
        } else if (lines[n].empty()) {
            echo = false;
        } else if (echo) {
            says.echo.push_back(lines[n]);
        }
    }
    return says;
}

// KROMCHK's lines as they were sent, each as the host's terminal shows it.
std::vector<std::string> dos_lines(const std::string &dos)
{
    std::vector<std::string> lines = lines_of(dos, "\r\n");
    for (std::string &line : lines)
        line = as_host_text(line);
    return lines;
}

// Both builds say the same, byte for byte but for the dash between two
// line numbers, each build's own; rows whose advice differs by build (an
// iconv command on Linux) agree in the echo and the summary.
TEST_P(KromchkCases, SaysWhatKromaltCheckSays)
{
    const checker_table::file_case &c = GetParam();
    run_result r = run_kromchk(std::string(c.all ? " /A " : " ") + file_name, {{file_name, c.content}});
    std::string host = run_kromalt_check(c);
    for (size_t at; (at = host.find("\u2013")) != std::string::npos;)
        host.replace(at, 3, "\u2500");
    const checker_says dos_says = what_it_says(dos_lines(r.output), false);
    const checker_says host_says = what_it_says(lines_of(host), true);
    EXPECT_EQ(dos_says.echo, host_says.echo) << host;
    bool per_build = false;
    for (const std::string &w : c.wanted)
        per_build |= w.compare(0, 5, "host:") == 0 || w.compare(0, 4, "dos:") == 0;
    if (per_build) {
        ASSERT_FALSE(dos_says.report.empty());
        ASSERT_FALSE(host_says.report.empty());
        EXPECT_EQ(dos_says.report.back(), host_says.report.back());
        EXPECT_EQ(dos_says.report.size(), host_says.report.size());
    } else {
        EXPECT_EQ(dos_says.report, host_says.report) << host;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KromchkCases, ::testing::ValuesIn(checker_table::file_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Kromchk, UsageOptionsAndUnreadableFiles)
{
    const std::string syntax = "Syntax:  KROMCHK [/A] KEYWORDS.TXT\r\n";
    run_result r = run_kromchk("", {});
    EXPECT_EQ(r.output.rfind(syntax, 0), 0u) << r.output;
    EXPECT_EQ(r.status, 2);
    r = run_kromchk(" /?", {});
    EXPECT_EQ(r.output.rfind(syntax, 0), 0u) << r.output;
    EXPECT_EQ(r.status, 0);
    r = run_kromchk(" /X K.TXT", {{"K.TXT", "A red black\r\n"}});
    EXPECT_EQ(r.output.rfind("KROMCHK: unknown option /X\r\n" + syntax, 0), 0u) << r.output;
    EXPECT_EQ(r.status, 2);
    r = run_kromchk(" A.TXT B.TXT", {});
    EXPECT_EQ(r.output.rfind("KROMCHK: one keyword file at a time\r\n", 0), 0u) << r.output;
    EXPECT_EQ(r.status, 2);
    r = run_kromchk(" MISSING.TXT", {});
    EXPECT_EQ(r.output, "KROMCHK: cannot read MISSING.TXT\r\n");
    EXPECT_EQ(r.status, 2);
    // A device: refused before the loader reads anything of it.
    {
        Machine m("");
        m.files["AUX"] = "A red black\r\n";
        m.device_info["AUX"] = 0x80;
        m.start_program(KROMCHK_COM, checker_psp, memory_top, " AUX");
        m.untrace();
        m.run();
        EXPECT_EQ(m.output, "KROMCHK: cannot read AUX: a device, not a file\r\n");
        EXPECT_EQ(m.exit_status, 2);
        EXPECT_EQ(std::count(m.calls.begin(), m.calls.end(), 0x3F), 0) << "the device was read";
    }
    // The file's name split as KROMALT splits it: quoted, with a blank
    // in it; a tab is part of a word.
    r = run_kromchk(" \"MY FILE.TXT\"", {{"MY FILE.TXT", "A red black\r\n"}});
    EXPECT_EQ(r.output, "A red black\r\nMY FILE.TXT: 1 keyword stored, no warnings\r\n");
    EXPECT_EQ(r.status, 0);
    r = run_kromchk(" K.TXT\t/A", {});
    EXPECT_EQ(r.output, "KROMCHK: cannot read K.TXT^I/A\r\n");   // shown, not sent
    EXPECT_EQ(r.status, 2);
    r = run_kromchk(" /a K.TXT", {{"K.TXT", "INFO +green black\r\nOK +cyan black\r\n"}});
    EXPECT_NE(r.output.find("overlap in \"INFOK\""), std::string::npos) << r.output;
    EXPECT_EQ(r.status, 1);
}

// The example file as KROMALT echoes it, then the verdict.
TEST(Kromchk, TheExampleIsClean)
{
    run_result r = run_kromchk(" KEYWORDS.TXT", {{"KEYWORDS.TXT", file_text(KROMALT_EXAMPLES "/KEYWORDS.TXT")}});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "KROMALT +white red\r\nDOSBox +yellow blue\r\nversion +cyan black\r\n"
                        "<DIR> +green black\r\nCOM +magenta black\r\nBytes yellow black\r\n"
                        "free +bred black\r\nKEYWORDS.TXT: 7 keywords stored, no warnings\r\n");
}

// Below a 386 it says so before any of its C++ code runs, and ends as
// KROMALT does there.
TEST(Kromchk, BelowA386ItStopsAtOnce)
{
    for (Cpu cpu : {Cpu::i8086, Cpu::i286}) {
        Machine m("");
        m.cpu = cpu;
        m.start_program(KROMCHK_COM, checker_psp, memory_top, " K.TXT");
        m.run();
        EXPECT_EQ(m.output, "KROMCHK needs a 386 or later.\r\n");
        EXPECT_EQ(m.exit_status, 1);
        EXPECT_EQ(m.calls, (std::vector<uint8_t>{0x09, 0x4C}));
        EXPECT_FALSE(m.non_8086_opcode_seen) << "an instruction an 8086 lacks ran";
    }
}

} // namespace
