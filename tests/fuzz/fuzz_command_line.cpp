// The command-tail splitter on any 256-byte PSP, length byte included:
// the words it takes are those that the splitting rules give, at most 19,
// each inside the tail and ended there; nothing outside the tail changes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "startup/command_line.h"

namespace {

// The rules written out plainly, on a copy of the text.
std::vector<std::string> expected_words(const uint8_t *tail)
{
    size_t length = tail[0] > max_tail_length ? (size_t)max_tail_length : tail[0];
    const char *text = (const char *)tail + 1;
    std::vector<std::string> words;
    size_t i = 0;
    while (words.size() < max_words) {
        while (i < length && text[i] == ' ')
            ++i;
        if (i == length)
            break;
        std::string word;
        if (text[i] == '"') {
            for (++i; i < length && text[i] != '"'; ++i) {
                if (text[i] == '\\' && i + 1 < length && text[i + 1] == '"')
                    ++i;
                word += text[i];
            }
            if (i < length)
                ++i;
        } else {
            for (; i < length && text[i] != ' '; ++i)
                word += text[i];
        }
        // A NUL byte in the tail ends the word as the program sees it.
        words.push_back(word.substr(0, word.find('\0')));
    }
    return words;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256)
        return -1;
    // Exactly the PSP on the heap, so that the sanitizer sees any access
    // past its end.
    std::vector<uint8_t> psp(256, 0xEE);
    std::memcpy(psp.data(), data, size);
    const std::vector<uint8_t> before = psp;
    uint8_t *tail = psp.data() + 0x80;
    std::vector<std::string> want = expected_words(tail);

    char *argv[max_words + 1];
    for (char *&a : argv)
        a = nullptr;
    uint8_t argc = split_command_tail(tail, argv);

    FUZZ_CHECK(argc >= 1 && argc <= max_words + 1, "argc %u", argc);
    FUZZ_CHECK(argc - 1u == want.size(), "%u words, expected %zu", argc - 1u, want.size());
    FUZZ_CHECK(argv[0] != nullptr && argv[0][0] == '\0', "argv[0] not empty");

    size_t length = tail[0] > max_tail_length ? (size_t)max_tail_length : tail[0];
    const char *text = (const char *)tail + 1;
    const char *previous_end = text;
    for (uint8_t i = 1; i < argc; ++i) {
        const char *w = argv[i];
        FUZZ_CHECK(w >= previous_end && w <= text + length, "word %u starts outside the tail", i);
        // The end is written in place: at the latest on the CR after the text.
        const char *nul = (const char *)std::memchr(w, '\0', (size_t)(text + length + 1 - w));
        FUZZ_CHECK(nul != nullptr, "word %u not ended inside the tail", i);
        FUZZ_CHECK(std::string(w, nul) == want[i - 1], "word %u is \"%s\", expected \"%s\"", i,
                   std::string(w, nul).c_str(), want[i - 1].c_str());
        previous_end = nul + 1;
    }
    for (size_t at = 0; at < 256; ++at) {
        bool in_tail = at >= 0x81 && at <= 0x81 + length;
        FUZZ_CHECK(in_tail || psp[at] == before[at], "PSP byte %02zX changed", at);
    }
    return 0;
}
