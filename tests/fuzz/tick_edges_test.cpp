// The tick target's guidance: libFuzzer follows the emulated program's
// edges only if they are the pass's own. A seed whose keywords paint must
// light more of them than one whose keywords are scanned for and never
// found, or the fuzzer is blind to the code it exists for.
//
//     tick_edges_test PAINTING_SEED NOT_PAINTING_SEED
#include "fuzz_tick.cpp"

namespace {

std::vector<uint8_t> read_seed(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(!bytes.empty(), "no seed %s", path);
    return bytes;
}

// Whether the literal pass paints any cell of the seed's page.
bool paints(const std::vector<uint8_t> &seed)
{
    pass_input in{seed.data(), seed.size()};
    const int ticks = in.read_table(2);
    uint8_t current = scan_state.current_keyword;
    reference_page page, before;
    in.read_page(page.bytes, page_bytes);
    before = page;
    for (int tick = 0; tick < ticks; ++tick)
        reference_pass(page, current);
    return std::memcmp(page.bytes, before.bytes, page_bytes) != 0;
}

size_t edges_lit(const std::vector<uint8_t> &seed)
{
    std::memset(emulated_edges, 0, sizeof emulated_edges);
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    size_t lit = 0;
    for (uint8_t counter : emulated_edges)
        lit += counter != 0;
    return lit;
}

} // namespace

int main(int argc, char **argv)
{
    FUZZ_CHECK(argc == 3, "usage: %s PAINTING_SEED NOT_PAINTING_SEED", argv[0]);
    const std::vector<uint8_t> painting = read_seed(argv[1]), plain = read_seed(argv[2]);
    FUZZ_CHECK(paints(painting) && !paints(plain), "the seeds do not paint and not paint as named");
    const size_t with_paint = edges_lit(painting), without = edges_lit(plain);
    std::printf("edges lit: %zu painting, %zu not painting\n", with_paint, without);
    FUZZ_CHECK(with_paint > without, "painting lit %zu edges, not painting %zu", with_paint, without);
    return 0;
}
