// The command-tail splitter on any 256-byte PSP, length byte included,
// held to properties rather than to a second splitter:
// - at most 19 words, each inside the tail and ended there, in order;
//   nothing outside the tail changes;
// - a word that does not begin with a quote is the run of the tail at its
//   place up to a blank or the end; one that does is the text up to the
//   closing quote, a quote inside it escaped by a backslash;
// - between the words, and after the last when fewer than 19, only blanks;
// - the words written back, each quoted, split into the same words;
// - command_tail_has_word says whether there is any.
// The relations are checked on the tail with any NUL made a letter (a NUL
// ends the word as the program sees it); the rest on the tail as given.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "startup/command_line.h"

namespace {

struct split_result {
    std::vector<std::string> words;
    std::vector<size_t> starts;   // each word's offset in the text
};

// Splits a copy of the PSP, checking what holds for any bytes.
split_result split_checked(const std::vector<uint8_t> &original)
{
    std::vector<uint8_t> psp = original;   // on the heap, exactly 256 bytes
    uint8_t *tail = psp.data() + 0x80;
    char *argv[max_words + 1];
    for (char *&a : argv)
        a = nullptr;
    const uint8_t argc = split_command_tail(tail, argv);
    FUZZ_CHECK(argc >= 1 && argc <= max_words + 1, "argc %u", argc);
    FUZZ_CHECK(argv[0] != nullptr && argv[0][0] == '\0', "argv[0] not empty");
    FUZZ_CHECK(command_tail_has_word(original.data() + 0x80) == (argc > 1), "has a word: %u words", argc - 1u);

    const size_t length = tail[0] > max_tail_length ? (size_t)max_tail_length : tail[0];
    const char *text = (const char *)tail + 1;
    const char *previous_end = text;
    split_result r;
    for (uint8_t i = 1; i < argc; ++i) {
        const char *w = argv[i];
        FUZZ_CHECK(w >= previous_end && w <= text + length, "word %u starts outside the tail", i);
        // The end is written in place: at the latest on the CR after the text.
        const char *nul = (const char *)std::memchr(w, '\0', (size_t)(text + length + 1 - w));
        FUZZ_CHECK(nul != nullptr, "word %u not ended inside the tail", i);
        r.words.emplace_back(w, nul);
        r.starts.push_back((size_t)(w - text));
        previous_end = nul + 1;
    }
    for (size_t at = 0; at < 256; ++at) {
        bool in_tail = at >= 0x81 && at <= 0x81 + length;
        FUZZ_CHECK(in_tail || psp[at] == original[at], "PSP byte %02zX changed", at);
    }
    return r;
}

std::string escaped(const std::string &word)
{
    std::string text;
    for (char c : word)
        text += c == '"' ? std::string("\\\"") : std::string(1, c);
    return text;
}

bool only_blanks(const std::string &text, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (text[i] != ' ')
            return false;
    return true;
}

std::vector<uint8_t> psp_with_tail(const std::string &text)
{
    std::vector<uint8_t> psp(256, 0xEE);
    psp[0x80] = (uint8_t)text.size();
    std::memcpy(psp.data() + 0x81, text.data(), text.size());
    return psp;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256)
        return -1;
    std::vector<uint8_t> psp(256, 0xEE);
    std::memcpy(psp.data(), data, size);
    split_checked(psp);

    // The same tail without NULs, for the relations.
    const size_t length = psp[0x80] > max_tail_length ? (size_t)max_tail_length : psp[0x80];
    for (size_t at = 0x81; at < 0x81 + length; ++at)
        if (psp[at] == 0)
            psp[at] = 'N';
    const std::string text((const char *)psp.data() + 0x81, length);
    const split_result r = split_checked(psp);

    size_t end = 0;   // where the text of the words before ends
    for (size_t i = 0; i < r.words.size(); ++i) {
        const std::string &w = r.words[i];
        const size_t at = r.starts[i];
        const bool quoted = at > end && text[at - 1] == '"' && only_blanks(text, end, at - 1);
        if (quoted) {
            const std::string written = escaped(w);
            FUZZ_CHECK(text.compare(at, written.size(), written) == 0, "word %zu \"%s\" is not the quoted text", i + 1,
                       w.c_str());
            end = at + written.size();
            FUZZ_CHECK(end == length || text[end] == '"', "word %zu ends before its closing quote", i + 1);
            end += end < length;
        } else {
            FUZZ_CHECK(only_blanks(text, end, at) && (at == end ? i == 0 || text[at - 1] == '"' : true),
                       "word %zu: more than blanks before it", i + 1);
            FUZZ_CHECK(text.compare(at, w.size(), w) == 0, "word %zu \"%s\" is not the text at its place", i + 1,
                       w.c_str());
            FUZZ_CHECK(w.find(' ') == std::string::npos, "word %zu holds a blank", i + 1);
            end = at + w.size();
            FUZZ_CHECK(end == length || text[end] == ' ', "word %zu stops before a blank", i + 1);
        }
    }
    FUZZ_CHECK(r.words.size() == max_words || only_blanks(text, end, length), "%zu words, and more than blanks after",
               r.words.size());

    // Written back quoted, one blank apart, the words split again alike
    // (but for a word that ends in a backslash, which quoted would escape
    // its closing quote).
    std::string again;
    bool writable = true;
    for (const std::string &w : r.words) {
        again += " \"" + escaped(w) + "\"";
        writable = writable && (w.empty() || w.back() != '\\');
    }
    if (writable && again.size() <= max_tail_length) {
        const split_result back = split_checked(psp_with_tail(again));
        FUZZ_CHECK(back.words == r.words, "%zu words quoted back split into %zu", r.words.size(), back.words.size());
    }
    return 0;
}
