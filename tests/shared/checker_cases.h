// The checker's table of mistaken files: each file with what the output
// must hold and the exit status (the ERRORLEVEL on DOS). Both builds run
// every row: kromalt-check directly (tests/tools), KROMCHK.COM in the
// emulator (tests/emu). A wanted text that begins "host:" is looked for
// only in kromalt-check's output, "dos:" only in KROMCHK's; "KEYWORDS_PATH"
// stands for the file's name as given, and the en dash for the dash each
// build prints between two line numbers.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace checker_table {

inline std::string groups(unsigned count)
{
    std::string text;
    for (unsigned i = 0; i < count; ++i)
        text += "K" + std::to_string(i) + " +white red\r\n";
    return text;
}

struct file_case {
    const char *name;
    std::string content;
    int status;
    std::vector<std::string> wanted;     // each must be in the output
    std::vector<std::string> unwanted = {};   // none may be
    bool all = false;                         // --all, /A on DOS
};

inline std::string utf16(const std::string &ascii, bool big_endian, bool marked)
{
    std::string text = !marked ? "" : big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii)
        text += big_endian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    return text;
}

inline const file_case file_cases[] = {
    {"clean", "ERROR +red black\r\nOK\t+green   black\n\n  Volume +bwhite blue", 0,
     {"ERROR +red black\nOK +green black\nVolume +bwhite blue\n",
      "host:    1    1  ERROR", "host:0Ch  black       00h  0Ch   light red on black",
      "host:    3    4  Volume", "host:8Fh  blue        01h  9Fh   white on blue, blinking",
      "3 keywords stored, no warnings"}},
    {"misspelt_colour", "ERROR +rde black\n", 1,
     {":1: warning: foreground \"+rde\" is no colour name: it counts as black"}},
    {"invisible", "ok black black\nPASSED green green\n", 1,
     {":2: warning: keyword \"PASSED\" is invisible: green on green (attribute 22h)",
      ":1: warning: keyword \"ok\" is invisible: black on black (attribute 00h)"}},
    {"bright_on_plain_is_visible", "A +green green\nB bred blue\nC white bblack\n", 0,
     {"no warnings"}},
    {"blinking_black_on_black", "A bblack black\n", 1,
     {"is invisible: black on black, blinking (attribute 80h)"}},
    {"invisible_with_16_backgrounds", "A +red +red\n", 1,
     {":1: warning: background \"+red\" makes the text blink (attribute CCh) or, on an adapter set to 16 "
      "background colours, gives it a bright background, on which keyword \"A\" is invisible; the plain "
      "form is \"red\"\n", "1 warning\n"}},
    {"stored_twice", "A red black\nB red black\nA +red black\n", 1,
     {":3: warning: keyword \"A\" is stored twice (first on line 1): its cells change colour"}},
    {"cut_keyword", "ABCDEFGHIJKLMNOPQRSTUVW red black\n", 1,
     {"ABCDEFGHIJKLMNOPQRSTU red black\n",
      "\"ABCDEFGHIJKLMNOPQRSTUVW\" is longer than 21 characters: KROMALT keeps the first 21, "
      "\"ABCDEFGHIJKLMNOPQRSTU\", and drops \"VW\"; it still finds the cut keyword where the whole one "
      "stands, and paints only its first 21 characters\n"}},
    {"longest_keyword_fits", "ABCDEFGHIJKLMNOPQRSTU red black\n", 0, {"no warnings"}},
    {"cut_colour_name", "A red +bmagentaXYZ\n", 1,
     {":1: warning: background name \"+bmagentaXYZ\" is longer than 11 characters: it is cut to "
      "\"+bmagentaXY\", which is no colour name: it counts as black\n", "1 warning\n"}},
    {"past_capacity", groups(33), 1,
     {"keyword table full, rest of file ignored\n",
      ":33: warning: 1 group past the 32nd is ignored (line 33)\n", "32 keywords stored, 1 warning"}},
    {"forty_groups", groups(40), 1,
     {":33: warning: 8 groups past the 32nd are ignored (lines 33\u201340)\n",
      "32 keywords stored, 1 warning\n"}},
    {"words_past_the_table", groups(32) + "A red\nB +red black\n", 1,
     {":33: warning: 5 words past the 32nd group are ignored (lines 33\u201334)\n"}},
    {"full_table_then_ctrl_z", groups(32) + "\x1A", 0, {"32 keywords stored, no warnings"}},
    {"short_last_group", "A red black\nB red\n", 1,
     {"incomplete last group ignored: B red\n",
      ":2: warning: the last group has only 2 words and is dropped", "1 keyword stored, 1 warning\n"}},
    {"ctrl_z_after_last_line", "A red black\r\n\x1A", 0, {"1 keyword stored, no warnings"}},
    {"utf8_keyword", "Gr\xC3\xB6\xC3\x9F" "e +white blue\n", 1,
     {"keyword \"Gr\u251C\u2562\u251C\u0192e\" is UTF-8 text (\"Gr\u00F6\u00DFe\")",
      "host:saved in code page 437 it would match \"Gr\u00F6\u00DFe\": iconv -f UTF-8 -t CP437 ",
      "dos:saved in code page 437 it would match \"Gr\u00F6\u00DFe\": save it again as plain DOS text "
      "(code page 437), as EDIT saves it\n"}},
    {"utf8_without_cp437", "\xE2\x82\xAC" "5 red black\n", 1,
     {"code page 437 cannot show all of it"}},
    {"cp437_keyword", "Gr\x94\xE1" "e +white blue\n\xC4\xC4 red black\n", 0,
     {"Gr\u00F6\u00DFe +white blue\n", "no warnings"}},
    {"byte_order_mark", "\xEF\xBB\xBFKROMALT red black\n", 1,
     {"warning: the file begins with a UTF-8 byte-order mark", "host:without it: tail -c +4 ",
      "dos:which can never match; save it again without it, as plain DOS text (code page 437)\n"},
     {"iconv"}},
    {"byte_order_mark_and_utf8", "\xEF\xBB\xBFGr\xC3\xB6\xC3\x9F" "e red black\n", 1,
     {"host:| iconv -f UTF-8 -t CP437 > NEW.TXT", "dos:save it again as plain DOS text"}},
    {"control_byte", "A\x1B" "B red black\n", 1,
     {"A^[B red black\n",
      ":1: warning: keyword \"A^[B\" holds the control byte 1Bh (ESC, shown here as ^[): KROMALT's echo "
      "sends it to the console as it is, where ANSI.SYS takes an ESC for the start of a command; and few "
      "programs put such a byte on the screen for the keyword to match; written without it, the keyword "
      "is \"AB\"\n"}},
    {"nul_in_keyword", std::string("ab\0cd red black\n", 16), 1,
     {"ab red black\n", "keyword \"ab\" is followed by a NUL byte"}},
    {"nul_first", std::string("\0x red black\n", 12), 1, {"it is stored empty and paints nothing"}},
    {"empty_file", "", 1, {"no keyword in the file"}},
    {"white_space_only", " \r\n\t\f\v\r\n", 1, {"0 keywords stored, 1 warning"}},

    // The colour probably meant.
    {"suggest_one_slip", "A +yelow blue\n", 1,
     {":1: warning: foreground \"+yelow\" is no colour name: it counts as black; "
      "did you mean \"+yellow\" (yellow)?"}},
    {"suggest_swapped_letters", "A +rde blak\n", 1,
     {"foreground \"+rde\" is no colour name: it counts as black, so keyword \"A\" is invisible: black on "
      "black (attribute 00h); did you mean \"+red\" (light red)?",
      "background \"blak\" is no colour name: it counts as black; did you mean \"black\" (black)?\n",
      "2 warnings\n"}},
    {"suggest_two_slips_in_a_long_name", "A megneta black\n", 1, {"did you mean \"magenta\" (magenta)?"}},
    {"suggest_ties", "A +bed black\n", 1,
     {"did you mean \"+red\" (light red) or \"+bred\" (light red, blinking)?"}},
    {"suggest_ignoring_case_dashes_and_underscores", "A +Yel_low Bright-Red\n", 1,
     {"foreground \"+Yel_low\" is no colour name: it counts as black, so keyword \"A\" is invisible: black "
      "on black (attribute 00h); did you mean \"+yellow\" (yellow)?",
      "background \"Bright-Red\" is no colour name: it counts as black; "
      "did you mean \"+red\" (red, the text blinking)?"}},
    {"suggest_for_brown", "A brown black\n", 1, {"did you mean \"yellow\" (brown)?"}},
    {"suggest_for_grey", "A grey blue\nB Gray blue\nC lightgray blue\nD silver blue\n", 1,
     {":1: warning: foreground \"grey\" is no colour name: it counts as black; did you mean \"white\" (light grey)?",
      ":2: warning: foreground \"Gray\" is no colour name: it counts as black; did you mean \"white\" (light grey)?",
      ":3: warning: foreground \"lightgray\" is no colour name: it counts as black; did you mean \"white\" (light grey)?",
      ":4: warning: foreground \"silver\" is no colour name: it counts as black; did you mean \"white\" (light grey)?"}},
    {"suggest_for_dark_grey", "A darkgray blue\nB dark-grey blue\n", 1,
     {":1: warning: foreground \"darkgray\" is no colour name: it counts as black; "
      "did you mean \"+black\" (dark grey)?",
      ":2: warning: foreground \"dark-grey\" is no colour name: it counts as black; "
      "did you mean \"+black\" (dark grey)?"}},
    {"suggest_for_light_and_bright", "A lightblue red\nB BrightWhite blue\n", 1,
     {"\"lightblue\" is no colour name: it counts as black; did you mean \"+blue\" (light blue)?",
      "\"BrightWhite\" is no colour name: it counts as black; did you mean \"+white\" (white)?"}},
    {"suggest_for_blinking", "A blinking_red black\nB blinkinglightgreen black\n", 1,
     {"did you mean \"bred\" (red, blinking)?", "did you mean \"+bgreen\" (light green, blinking)?"}},
    {"suggest_for_web_and_console_names", "A purple navy\nB teal maroon\nC darkred blue\n", 1,
     {"\"purple\" is no colour name: it counts as black, so keyword \"A\" is invisible: black on black "
      "(attribute 00h); did you mean \"magenta\" (magenta)?",
      "\"navy\" is no colour name: it counts as black; did you mean \"blue\" (blue)?",
      "\"teal\" is no colour name: it counts as black, so keyword \"B\" is invisible: black on black "
      "(attribute 00h); did you mean \"cyan\" (cyan)?",
      "\"maroon\" is no colour name: it counts as black; did you mean \"red\" (red)?",
      "\"darkred\" is no colour name: it counts as black; did you mean \"red\" (red)?"}},
    {"suggest_from_the_whole_word_before_the_cut", "A lightmagenta black\n", 1,
     {":1: warning: foreground name \"lightmagenta\" is longer than 11 characters: it is cut to "
      "\"lightmagent\", which is no colour name: it counts as black, so keyword \"A\" is invisible: black on "
      "black (attribute 00h); did you mean \"+magenta\" (light magenta)?\n",
      "1 warning\n"}},
    {"suggest_nothing_far_off", "A orange blue\nB yelo blue\n", 1,
     {"foreground \"orange\" is no colour name: it counts as black\n",
      "foreground \"yelo\" is no colour name: it counts as black\n"},
     {"did you mean"}},

    // Keywords that share cells.
    {"keyword_inside_a_later_one", "ERR +red black\nERROR +yellow black\n", 1,
     {":2: warning: keyword \"ERROR\" (attribute 0Eh) holds \"ERR\" (line 1, attribute 0Ch): "
      "the cells they share change colour from tick to tick"}},
    {"keyword_inside_an_earlier_one", "ERROR +yellow black\nOK green black\nOR +red black\n", 1,
     {":3: warning: keyword \"OR\" (attribute 0Ch) lies inside \"ERROR\" (line 1, attribute 0Eh): "
      "the cells they share change colour from tick to tick"}},
    // The pass does not find "ROR" inside "ERROR" (it never backs up), but
    // it does where the two run together.
    {"keywords_overlapping_where_inside_is_missed", "ERROR +yellow black\nROR +red black\n", 1,
     {":2: warning: keyword \"ROR\" (attribute 0Ch) and \"ERROR\" (line 1, attribute 0Eh) overlap in "
      "\"ERROROR\""}, {}, true},
    {"keywords_overlapping", "XAB red black\nABY blue black\n", 1,
     {":2: warning: keyword \"ABY\" (attribute 01h) and \"XAB\" (line 1, attribute 04h) overlap in "
      "\"XABY\": the cells they share change colour from tick to tick"}, {}, true},
    {"keywords_sharing_one_character", "C:\\DOS red black\nSYSTEM\\C: blue black\n", 1,
     {"keyword \"SYSTEM\\C:\" (attribute 01h) and \"C:\\DOS\" (line 1, attribute 04h) overlap in "
      "\"SYSTEM\\C:\\DOS\""}, {}, true},
    // Keywords that meet only where they abut: with --all alone.
    {"abutting_keywords", "INFO +green black\nOK +cyan black\nERROR +red black\nREM +cyan black\n", 0,
     {"4 keywords stored, no warnings\n"}, {"overlap"}},
    {"abutting_keywords_with_all", "INFO +green black\nOK +cyan black\nERROR +red black\nREM +cyan black\n",
     1,
     {":2: warning: keyword \"OK\" (attribute 0Bh) and \"INFO\" (line 1, attribute 0Ah) overlap in \"INFOK\"",
      ":4: warning: keyword \"REM\" (attribute 0Bh) and \"ERROR\" (line 3, attribute 0Ch) overlap in "
      "\"ERROREM\"",
      "2 warnings\n"}, {}, true},
    {"keyword_inside_another_without_all", "ERR +red black\nERROR +yellow black\n", 1,
     {"keyword \"ERROR\" (attribute 0Eh) holds \"ERR\"", "1 warning\n"}},
    {"keyword_inside_another_of_the_same_colour", "ERR +red black\nERROR +red black\n", 0, {"no warnings"}},
    {"keyword_the_pass_never_finds_inside_another", "ab red black\naab blue black\n", 0, {"no warnings"}},

    // A bright background: bit 7.
    {"blinking_background", "ERROR red +black\n", 1,
     {":1: warning: background \"+black\" makes the text blink (attribute 84h) or, on an adapter set to 16 "
      "background colours, gives it a bright background; the plain form is \"black\""}},
    {"blinking_background_with_b", "ERROR white +BRed\n", 1, {"(attribute C7h)", "the plain form is \"red\""}},
    {"b_background_is_plain", "ERROR white bred\n", 0, {"no warnings"}},

    // A line that shifts the groups after it.
    {"line_of_two_words", "ERROR +red\nWARNING +yellow black\nOK +green black\n", 1,
     {":1: warning: line 1 has 2 words, not 3: the groups after it are shifted by one word: "
      "line 2's \"+yellow\" is read as a keyword; each later line is checked here as the group written on it\n",
      ": 2 keywords stored, 1 warning\n"},
     {"is no colour name", "dropped"}},
    {"line_of_four_words", "ERROR +red black black\nWARNING +yellow black\nOK +green black\n", 1,
     {":1: warning: line 1 has 4 words, not 3: the groups after it are shifted by one word: "
      "line 2's \"black\" is read as a keyword; each later line is checked here as the group written on it\n",
      "1 warning\n"}},
    {"lines_back_in_step", "A red\nB red black\nC red black x\nD red black\nE red\nF red black\n", 1,
     {":1: warning: line 1 has 2 words, not 3: the groups after it are shifted by one word: "
      "line 2's \"red\" is read as a keyword; each later line is checked here as the group written on it\n",
      ":3: warning: line 3 has 4 words, not 3: the groups after it are in step again\n",
      ":5: warning: line 5 has 2 words, not 3: the groups after it are shifted by one word; each later line is "
      "checked here as the group written on it\n",
      "3 warnings\n"}},
    {"shifted_groups_said_once", "ERROR +red black\nWARN +yellow black\nINFO +cyan\nOK +red black\n"
                                 "DONE +green black\nEND white blue\n", 1,
     {":3: warning: line 3 has 2 words, not 3: the groups after it are shifted by one word: line 4's "
      "\"+red\" is read as a keyword; each later line is checked here as the group written on it\n",
      ": 5 keywords stored, 1 warning\n"},
     {"no colour name", "dropped"}},
    {"groups_on_one_line", "A red black B +red black C +green black\n", 0, {"no warnings"}},
    {"a_word_a_line", "A\nred\nblack\nB\n+red\nblack\n", 0, {"no warnings"}},

    // No comments, no quotes.
    {"comment_with_hash", "# my keywords\nERROR +red black\n", 1,
     {":1: warning: line 1 begins like a comment, but a keyword file has no comments: its words are read "
      "as keyword \"#\", foreground \"my\", background \"keywords\""}},
    {"comment_with_semicolon", "; errors\nERROR +red black\n", 1,
     {":1: warning: line 1 begins like a comment, but a keyword file has no comments: its words are read "
      "as keyword \";\", foreground \"errors\"; the groups after it are shifted by one word; each later line is "
      "checked here as the group written on it\n",
      "1 warning\n"}},
    {"comment_with_slashes", "ERROR +red black\n//DOS words:\nDIR +green black\n", 1,
     {":2: warning: line 2 begins like a comment, but a keyword file has no comments: its words are read "
      "as keyword \"//DOS\", foreground \"words:\"; the groups after it are shifted by one word; each later "
      "line is checked here as the group written on it\n",
      "1 warning\n"}},
    {"comment_with_rem", "rem the colours of my DOS words\nERROR +red\n", 1,
     {"line 1 begins like a comment, but a keyword file has no comments: its words are read as keyword "
      "\"rem\", foreground \"the\", background \"colours\", keyword \"of\", foreground \"my\", "
      "background \"DOS\", and 1 word more"}},
    {"keyword_that_begins_like_a_comment", "#include +cyan black\n;; red black\nREM green black\n", 0,
     {"no warnings"}},
    {"phrase_in_quotes", "\"File not found\" +red black\n", 1,
     {":1: warning: a keyword cannot contain a blank, and quotes do not make it one word: "
      "'\"File not found\"' is read as keyword '\"File', foreground \"not\", background 'found\"', "
      "and 2 words more; for the phrase, give each word a line of its own: \"File +red black\", "
      "\"not +red black\", \"found +red black\"\n",
      "1 warning\n"}},
    {"blank_in_a_keyword", "Disk full +red black\n", 1,
     {":1: warning: a keyword cannot contain a blank: \"Disk full\" is read as keyword \"Disk\", "
      "foreground \"full\", background \"+red\", and 1 word more; for the phrase, give each word a line of its "
      "own: \"Disk +red black\", \"full +red black\"\n",
      "1 keyword stored, 1 warning\n"}},
    {"blank_in_a_quoted_keyword", "ERROR +red black\n\"Disk full\" +red black\nOK +green black\n", 1,
     {":2: warning: a keyword cannot contain a blank, and quotes do not make it one word: '\"Disk full\"' "
      "is read as keyword '\"Disk', foreground 'full\"', background \"+red\", keyword \"black\"; for the phrase, "
      "give each word a line of its own: \"Disk +red black\", \"full +red black\"; the groups after it are "
      "shifted by one word; each later line is checked here as the group written on it\n",
      "1 warning\n"}},
    {"word_in_quotes", "\"ERROR\" +red black\n", 1,
     {":1: warning: keyword '\"ERROR\"' is in double quotes, but a keyword file has no quotes: they are "
      "part of the keyword, which matches only where the screen shows them too"}},
    {"quote_at_the_end", "ERROR\" +red black\n", 1,
     {"keyword 'ERROR\"' ends with a double quote, but a keyword file has no quotes: the quote is part "
      "of the keyword, which matches only where the screen shows it too"}},

    // After a shift, each later line is still checked, as written.
    {"mistakes_after_a_shift",
     "OK +green black\nERROR + red black\nW1 +yelow black\nW2 grey blue\nW3 purple blue\nW4 +rde blue\n"
     "W5 megneta blue\nW6 +cyan blak\nW7 +whte blue\n", 1,
     {":2: warning: a blank splits the colour name \"+ red\"",
      "the groups after it are shifted by one word: line 3's \"black\" is read as a keyword; each later line "
      "is checked here as the group written on it\n",
      ":3: warning: foreground \"+yelow\" is no colour name: it counts as black, so keyword \"W1\" is "
      "invisible: black on black (attribute 00h); did you mean \"+yellow\" (yellow)?\n",
      ":4: warning: foreground \"grey\" is no colour name: it counts as black; did you mean \"white\" (light grey)?\n",
      ":5: warning: foreground \"purple\" is no colour name: it counts as black; did you mean \"magenta\" (magenta)?\n",
      ":6: warning: foreground \"+rde\" is no colour name: it counts as black; did you mean \"+red\" (light red)?\n",
      ":7: warning: foreground \"megneta\" is no colour name: it counts as black; did you mean \"magenta\" (magenta)?\n",
      ":8: warning: background \"blak\" is no colour name: it counts as black; did you mean \"black\" (black)?\n",
      ":9: warning: foreground \"+whte\" is no colour name: it counts as black; did you mean \"+white\" (white)?\n",
      "9 keywords stored, 8 warnings\n"}},
    {"shifted_back_by_a_line_with_its_own_mistake", "A red\nB red black\nC light red black\nD red black\n", 1,
     {":3: warning: a blank splits the colour name \"light red\", which KROMALT reads as separate words: written "
      "\"+red\" (light red), the line is one group, \"C +red black\"",
      "; the groups after it are in step again\n", "2 warnings\n"}},

    // Out of step, every later line is the group written on it: a line of
    // four words gets the finding it gets alone, one of three its colours;
    // what only follows from the shift is not said again.
    {"own_mistakes_of_four_word_lines_after_a_shift", "A b red black\nB bright white blue\nBytes free +red black\n", 1,
     {":1: warning: a blank splits the colour name \"b red\"",
      "keyword \"black\"; the groups after it are shifted by one word: line 2's \"white\" is read as a keyword; "
      "each later line is checked here as the group written on it\n",
      ":2: warning: a blank splits the colour name \"bright white\", which KROMALT reads as separate words: "
      "written \"+white\" (white), the line is one group, \"B +white blue\"",
      "as it stands, the line's own group is read as keyword \"B\", foreground \"bright\", background \"white\", "
      "and 1 word more\n",
      ":3: warning: a keyword cannot contain a blank: \"Bytes free\" is read in the line's own group as keyword "
      "\"Bytes\", foreground \"free\", background \"+red\", and 1 word more; for the phrase, give each word a "
      "line of its own: \"Bytes +red black\", \"free +red black\"\n",
      "4 keywords stored, 3 warnings\n"},
     {"is no colour name", "last group", "in step again"}},
    {"a_line_of_five_words_in_a_shift", "A red\nB red black x y\nC +rde black\nD red black\n", 1,
     {":1: warning: line 1 has 2 words, not 3: the groups after it are shifted by one word",
      ":2: warning: line 2 has 5 words, not 3: the groups after it stay shifted\n",
      ":3: warning: foreground \"+rde\" is no colour name: it counts as black, so keyword \"C\" is invisible",
      "4 keywords stored, 3 warnings\n"},
     {"dropped", "keyword \"+rde\""}},
    {"commas_in_a_shift", "ERROR + red black\nA,+red,black\nB red black\n", 1,
     {":2: warning: commas do not separate words here; blanks and tabs do: written \"A +red black\", the line "
      "is one group; as it stands, the line's own group is read as keyword \"A,+red,black\", short of 2 words\n",
      "2 warnings\n"}},
    {"blank_in_a_keyword_after_a_shift_on_line_2", "OK red black\nB bright white blue\nBytes free +red black\n", 1,
     {":2: warning: a blank splits the colour name \"bright white\"",
      "keyword \"blue\"; the groups after it are shifted by one word; each later line is checked here as the "
      "group written on it\n",
      ":3: warning: a keyword cannot contain a blank: \"Bytes free\" is read in the line's own group as keyword "
      "\"Bytes\"",
      "3 keywords stored, 2 warnings\n"},
     {"is no colour name", "invisible", "last group has only"}},
    {"blank_in_a_keyword_after_a_group_in_a_shift", "A b red black\nC red black\nBytes free +red black\n", 1,
     {":1: warning: a blank splits the colour name \"b red\"",
      "keyword \"black\"; the groups after it are shifted by one word: line 2's \"black\" is read as a keyword; "
      "each later line is checked here as the group written on it\n",
      ":3: warning: a keyword cannot contain a blank: \"Bytes free\" is read in the line's own group as keyword "
      "\"Bytes\", foreground \"free\", background \"+red\", and 1 word more",
      "3 keywords stored, 2 warnings\n"},
     {"foreground \"Bytes\"", "background \"free\"", "invisible", ":2: warning", "last group has only"}},
    {"a_shift_then_five_lines_of_their_own_mistakes",
     "OK red black\nERROR + red black\nDisk full +red black\nNOTE light red bright white\nWARN +yelow black\n"
     "FAIL ; +red black\nINFO grey black\n", 1,
     {":2: warning: a blank splits the colour name \"+ red\"",
      "the groups after it are shifted by one word: line 3's \"+red\" is read as a keyword; "
      "each later line is checked here as the group written on it\n",
      ":3: warning: a keyword cannot contain a blank: \"Disk full\" is read in the line's own group as keyword "
      "\"Disk\"",
      ":4: warning: blanks split the colour names \"light red\" and \"bright white\"",
      "the line is one group, \"NOTE +red +white\"; as it stands, the line's own group is read as keyword "
      "\"NOTE\", foreground \"light\", background \"red\", and 2 words more\n",
      ":5: warning: foreground \"+yelow\" is no colour name: it counts as black, so keyword \"WARN\" is "
      "invisible: black on black (attribute 00h); did you mean \"+yellow\" (yellow)?\n",
      ":6: warning: semicolons do not separate words here; blanks and tabs do: written \"FAIL +red black\"",
      ":7: warning: foreground \"grey\" is no colour name",
      "8 keywords stored, 6 warnings\n"},
     {"in step again", "last group has only", "foreground \"Disk\"", "foreground \"WARN\"", "background \"+yelow\""}},

    // A blank inside a colour name, not in the keyword.
    {"blank_splits_a_colour_name", "WARNING light red black\nOK +green black\n", 1,
     {":1: warning: a blank splits the colour name \"light red\", which KROMALT reads as separate words: written "
      "\"+red\" (light red), the line is one group, \"WARNING +red black\" (if \"WARNING light\" is meant as "
      "the keyword: a keyword cannot contain a blank); as it stands, the line is read as keyword \"WARNING\", "
      "foreground \"light\", background \"red\", keyword \"black\"; the groups after it are shifted by one word",
      "1 warning\n"}},
    {"plus_apart_from_its_colour", "A + red black\n", 1,
     {":1: warning: a blank splits the colour name \"+ red\", which KROMALT reads as separate words: written "
      "\"+red\" (light red), the line is one group, \"A +red black\"; as it stands, the line is read as keyword "
      "\"A\", foreground \"+\", background \"red\", and 1 word more\n",
      "1 warning\n"},
     {"meant as the keyword", "dropped"}},
    {"b_apart_from_its_colour", "A b red +white\n", 1, {"the colour name \"b red\"", "\"bred\" (red, blinking)"}},
    {"bright_apart_from_its_colour", "A red bright white\n", 1,
     {"the colour name \"bright white\"", "written \"+white\" (light grey, the text blinking), the line is one "
      "group, \"A red +white\""}},
    {"two_colour_names_split", "A light red light blue\n", 1,
     {"blanks split the colour names \"light red\" and \"light blue\"", "\"A +red +blue\"", "1 warning\n"}},
    {"blank_in_the_keyword_not_in_a_colour", "Bytes free +red black\n", 1,
     {":1: warning: a keyword cannot contain a blank: \"Bytes free\" is read as"}, {"splits"}},

    // One mistake, one finding.
    {"unknown_name_and_invisible_one_finding", "WARNING +yelow black\n", 1,
     {":1: warning: foreground \"+yelow\" is no colour name: it counts as black, so keyword \"WARNING\" is "
      "invisible: black on black (attribute 00h); did you mean \"+yellow\" (yellow)?\n",
      "1 warning\n"}},
    {"five_unknown_names_five_findings", "A grey black\nB orange black\nC purple black\nD brown black\nE pink black\n",
     1, {":2: warning: foreground \"orange\" is no colour name: it counts as black, so keyword \"B\" is invisible",
         ":5: warning: foreground \"pink\" is no colour name", "5 warnings\n"},
     {": warning: keyword"}},
    {"long_colour_name_one_finding", "A lightmagentaXYZ black\n", 1,
     {":1: warning: foreground name \"lightmagentaXYZ\" is longer than 11 characters: it is cut to "
      "\"lightmagent\", which is no colour name: it counts as black, so keyword \"A\" is invisible",
      "1 warning\n"}},
    {"invisible_with_the_pair_that_shows_it", "A green green\nB red +red\n", 1,
     {":1: warning: keyword \"A\" is invisible: green on green (attribute 22h); with foreground \"+green\" it "
      "shows light green on green\n",
      ":2: warning: keyword \"B\" is invisible: red on red, blinking (attribute C4h); with \"+red\" on \"red\" it "
      "shows light red on red\n"}},

    // Commas, semicolons, "=" and ":" are no separators.
    {"commas_between_words", "ERROR,+red,black\nOK +green black\n", 1,
     {":1: warning: commas do not separate words here; blanks and tabs do: written \"ERROR +red black\", the line "
      "is one group; as it stands, the line is read as keyword \"ERROR,+red,black\"; the groups after it are "
      "shifted by one word",
      "1 warning\n"}},
    {"commas_after_words", "ERROR, +red, black\n", 1,
     {":1: warning: commas do not separate words here; blanks and tabs do: written \"ERROR +red black\"",
      "1 warning\n"}},
    {"equals_sign_between_words", "ERROR = +red black\n", 1,
     {":1: warning: equals signs do not separate words here; blanks and tabs do: written \"ERROR +red black\"",
      "1 warning\n"},
     {"cannot contain a blank"}},
    {"semicolons_and_colons", "A;red:black\n", 1,
     {"semicolons and colons do not separate words here; blanks and tabs do: written \"A red black\", the line is "
      "one group; as it stands, KROMALT drops the line, a last group short of a word\n"}},
    {"colons_in_keywords_are_fine", "C:\\DOS red black\nERROR: +red black\nA:B +red black\n", 0, {"no warnings"}},

    // Control bytes are shown, never sent.
    {"escape_sequences", "\x1B[2J\x1B[1;1H +red black\n", 1,
     {"^[[2J^[[1;1H +red black\n",
      "keyword \"^[[2J^[[1;1H\" holds the control byte 1Bh (ESC, shown here as ^[)",
      "where ANSI.SYS takes an ESC for the start of a command",
      "written without it, the keyword is \"[2J[1;1H\"\n"}},
    {"control_bytes_in_the_echo", "BEL\x07 red black\nA b\x01lue\n", 1,
     {"BEL^G red black\nincomplete last group ignored: A b^Alue\n",
      "keyword \"BEL^G\" holds the control byte 07h (shown here as ^G): KROMALT's echo sends it to the console as "
      "it is; and few programs"}},

    // One mistake on each of ten lines: ten findings, each naming the fix.
    {"ten_lines_ten_mistakes",
     "ERROR + red black\nWARNING +yelow black\nINFO grey blue\nOK,+green,black\nDONE light red black\n"
     "FAIL red red\nPASS green +black\nNOTE =+white blue\nESC\x1B[2J +red black\nSAVED +cyan bleu\n", 1,
     {":1: warning: a blank splits the colour name \"+ red\"", "written \"+red\" (light red)",
      ":2: warning: foreground \"+yelow\" is no colour name", "did you mean \"+yellow\" (yellow)?",
      ":3: warning: foreground \"grey\" is no colour name", "did you mean \"white\" (light grey)?",
      ":4: warning: commas do not separate words here", "written \"OK +green black\"",
      ":5: warning: a blank splits the colour name \"light red\"", "\"DONE +red black\"",
      ":6: warning: keyword \"FAIL\" is invisible", "with foreground \"+red\" it shows light red on red",
      ":7: warning: background \"+black\" makes the text blink", "the plain form is \"black\"",
      ":8: warning: equals signs do not separate words here", "written \"NOTE +white blue\"",
      ":9: warning: keyword \"ESC^[[2J\" holds the control byte 1Bh", "the keyword is \"ESC[2J\"",
      ":10: warning: background \"bleu\" is no colour name", "did you mean \"blue\" (blue)?",
      ": 10 keywords stored, 10 warnings\n"}},

    // The longest finding there is, whole: a split colour name that could
    // be a blank in the keyword, on a line that shifts what follows.
    {"longest_finding_whole",
     "ERROR +red black\nWARNING_OF_21_LETTERS light red black\nERROR,+red,black\nFAIL = +red black\n"
     "INFO +yelow black\nTHISISAVERYLONGKEYWORDOFMANYCHARS +red black\nOK + red black\nX grey black\n", 1,
     {":2: warning: a blank splits the colour name \"light red\"",
      "line 4's \"=\" is read as a keyword; each later line is checked here as the group written on it\n"},
     {"...\n"}},

    // And with every word at the longest the checker keeps of it.
    {"longest_finding_of_the_longest_words",
     "ERROR +red black\n" + std::string(48, 'W') + " " + std::string(48, 'V') + " light red black\nAB red black\n", 1,
     {":2: warning: a keyword cannot contain a blank",
      std::string(48, 'V') + " red black\", \"light red black\"; the groups after it are shifted by one word; "
      "each later line is checked here as the group written on it\n"},
     {"...\n"}},

    // UTF-16: one warning says it all.
    {"utf16_little_endian", utf16("ERROR +red black\r\nOK +green black\r\n", false, true), 1,
     {":1: warning: the file is UTF-16 (little-endian, with a byte-order mark), as Windows Notepad saves "
      "\"Unicode\": DOS takes its bytes as code page 437, and the NUL beside every character ends the "
      "words it stores; ",
      "host:words it stores; convert it to code page 437 with: iconv -f UTF-16 -t CP437 KEYWORDS_PATH > NEW.TXT\n",
      "dos:words it stores; save it again as plain DOS text (code page 437), as EDIT saves it\n",
      "1 warning\n"}},
    {"utf16_big_endian", utf16("ERROR +red black\r\n", true, true), 1,
     {"UTF-16 (big-endian, with a byte-order mark), as Windows Notepad saves \"Unicode big endian\"",
      "host:iconv -f UTF-16 -t CP437 KEYWORDS_PATH > NEW.TXT", "1 warning\n"}},
    {"utf16_without_a_mark", utf16("ERROR +red black\r\nOK +green black\r\n", false, false), 1,
     {"the file is UTF-16 (little-endian), as", "host:iconv -f UTF-16LE -t CP437 KEYWORDS_PATH > NEW.TXT",
      "1 warning\n"}},
    {"utf16_big_endian_without_a_mark", utf16("ERROR +red black\r\n", true, false), 1,
     {"the file is UTF-16 (big-endian), as", "host:iconv -f UTF-16BE -t CP437 KEYWORDS_PATH > NEW.TXT",
      "1 warning\n"}},
};

inline void PrintTo(const file_case &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace checker_table
