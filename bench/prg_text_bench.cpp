// Speed of the Hex View and BASIC texts for a full-size PRG file of mixed BASIC, code and data.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "prg/basic_listing.h"
#include "prg/hex_dump.h"

namespace
{

constexpr std::size_t data_size = 65536;

void put_word(std::vector<std::uint8_t> &file, unsigned value)
{
    file.push_back(static_cast<std::uint8_t>(value & 0xFF));
    file.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Loads at $0801: a long BASIC program with keywords, quoted control characters and REMs,
// then 6502 code with KERNAL calls and branches, then tables of data up to 65,536 data bytes.
std::vector<std::uint8_t> mixed_prg(std::size_t basic_bytes)
{
    std::vector<std::uint8_t> file;
    put_word(file, 0x0801);
    const std::vector<std::uint8_t> texts[] = {
        {0x99, 0x22, 0x93, 0x1C, 'S', 'C',  'O',  'R',  'E',  0x9E,
         0x22, ';',  'S',  'C',  ':', 0x99, 0x22, 0x11, 0x11, 0x22},
        {0x81, 'I', 0xB2, '1',  0xA4, '4', '0', ':', 0x97, '1',
         '0',  '2', '4',  0xAA, 'I',  ',', '3', '2', ':',  0x82},
        {0x8F, ' ', 'D', 'R', 'A', 'W', ' ', 'T', 'H', 'E', ' ', 'B', 'O', 'A', 'R', 'D', ' ', 0x99, 0xA4},
        {0x83, ' ', '1', '6', '9', ',', '0', ',', '1', '4', '1',
         ',',  '3', '2', ',', '2', '0', '8', ',', '9', '6'},
        {0x8B, ' ', 'X', 0xB1, '3', '9',  ' ', 0xA7, ' ', 0x89, ' ',
         '1',  '0', '0', '0',  ':', 0x9E, '4', '9',  '1', '5',  '2'},
    };
    unsigned address = 0x0801;
    unsigned number = 10;
    for (std::size_t line = 0; file.size() - 2 < basic_bytes; ++line) {
        const auto &text = texts[line % std::size(texts)];
        address += 4 + static_cast<unsigned>(text.size()) + 1;
        put_word(file, address);
        put_word(file, number);
        for (std::uint8_t b : text)
            file.push_back(b);
        file.push_back(0);
        number += 10;
    }
    put_word(file, 0);
    const std::uint8_t code[] = {
        0xA9, 0x93, 0x20, 0xD2, 0xFF, 0xA2, 0x00, 0xBD, 0x00, 0xC0, 0xF0, 0x06, 0x20, 0xD2, 0xFF,
        0xE8, 0xD0, 0xF5, 0xAD, 0x20, 0xD0, 0x8D, 0x21, 0xD0, 0x20, 0xE4, 0xFF, 0xF0, 0xFB, 0x60,
    };
    while (file.size() - 2 < data_size * 3 / 4)
        for (std::uint8_t b : code)
            file.push_back(b);
    std::mt19937 random(6502);
    while (file.size() - 2 < data_size)
        file.push_back(static_cast<std::uint8_t>(random()));
    file.resize(data_size + 2);
    return file;
}

void bm_hex_dump(benchmark::State &state)
{
    const auto file = mixed_prg(24 * 1024);
    const bool convert = state.range(0) != 0;
    for (auto _ : state) {
        std::string out;
        out.reserve(0x4A000);
        hex_dump(file, convert, out, [](double) {});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(bm_hex_dump)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void bm_basic_listing(benchmark::State &state)
{
    const auto file = mixed_prg(static_cast<std::size_t>(state.range(0)));
    std::size_t length = 0;
    for (auto _ : state) {
        std::string out;
        out.reserve(0x100000);
        if (!basic_listing(file, out))
            state.SkipWithError("the fixture is not a valid listing");
        length = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["listing_bytes"] = static_cast<double>(length);
}
// 24 KiB of BASIC before the code, and a file that is BASIC up to the line limit.
BENCHMARK(bm_basic_listing)->Arg(24 * 1024)->Arg(60 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace
