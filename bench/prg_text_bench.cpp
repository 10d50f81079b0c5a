// Speed of the Hex View and BASIC texts for a full-size PRG file of mixed BASIC, code and data,
// of hostile BASIC link chains, and of whole runs of the command-line companion dorvanefe-prg.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "prg/basic_listing.h"
#include "prg/hex_dump.h"

extern char **environ;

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

// A BASIC program of the given number of lines (up to about 2,400) and nothing after it.
std::vector<std::uint8_t> basic_lines(std::size_t count)
{
    std::vector<std::uint8_t> file = mixed_prg(60 * 1024);
    // Its lines follow one another from the load address: cut after the first count of them.
    std::size_t end = 2;
    for (std::size_t line = 0; line < count; ++line)
        end = (file[end] | (static_cast<std::size_t>(file[end + 1]) << 8)) - 0x0801 + 2;
    file.resize(end);
    put_word(file, 0);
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

// The hex dump as dorvanefe-prg builds it: rows of 16 KiB pieces, each written away before the next.
void bm_hex_dump_in_pieces(benchmark::State &state)
{
    const auto file = mixed_prg(24 * 1024);
    const auto data = std::span<const std::uint8_t>(file).subspan(2);
    const hex_dump_texts texts = hex_dump_catalogue_texts();
    constexpr std::size_t piece = 16 * 1024;
    for (auto _ : state) {
        std::string out;
        for (std::size_t k = 0; k < data.size(); k += piece) {
            out.clear();
            hex_dump_rows(data.subspan(k, std::min(piece, data.size() - k)),
                          0x0801 + static_cast<unsigned>(k), false, out, texts);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(bm_hex_dump_in_pieces)->Unit(benchmark::kMicrosecond);

// Hostile BASIC: the second line links to its own start and holds a quote and 65,000 bytes of
// $8D, each listed as "{SHIFT+RETURN}"; listed once, the link back ends the listing as invalid.
// Arg 1 also lists through the flush overload, which first checks the whole file.
std::vector<std::uint8_t> link_loop_prg()
{
    std::vector<std::uint8_t> file;
    put_word(file, 0x0801);
    put_word(file, 0x0807);
    put_word(file, 10);
    file.insert(file.end(), {'A', 0});
    put_word(file, 0x0807);
    put_word(file, 20);
    file.push_back('"');
    file.insert(file.end(), 65000, 0x8D);
    file.push_back(0);
    return file;
}

void bm_basic_listing_link_loop(benchmark::State &state)
{
    const auto file = link_loop_prg();
    const bool pieces = state.range(0) != 0;
    for (auto _ : state) {
        std::string out;
        const bool valid = pieces ? basic_listing(file, out, [](std::string &text) { text.clear(); })
                                  : basic_listing(file, out);
        if (valid)
            state.SkipWithError("a link back into a listed line must make no listing");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(bm_basic_listing_link_loop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Whole runs of dorvanefe-prg, as a script would start it: most of the time is the process
// start-up, not the listing. The program sits beside the bench folder in the build tree.
std::string companion_path()
{
    char exe[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, length > 0 ? static_cast<std::size_t>(length) : 0);
    path.resize(path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    return path + "/../dorvanefe-prg";
}

// A folder of the runs' input files, removed when the benchmarks end.
struct run_files {
    std::string folder;
    std::string basic, hex, dasm;

    run_files()
    {
        char name[] = "/tmp/dorvanefe-prg-bench-XXXXXX";
        if (mkdtemp(name) == nullptr)
            return;
        folder = name;
        // 1,000 lines of BASIC; 64 KiB of mixed data; 60 KB of it for the disassembly.
        std::vector<std::uint8_t> program = mixed_prg(24 * 1024);
        basic = write("basic-1000-lines.prg", basic_lines(1000));
        hex = write("mixed-64k.prg", program);
        program.resize(60000 + 2);
        dasm = write("mixed-60k.prg", program);
    }
    ~run_files()
    {
        for (const auto &path : {basic, hex, dasm})
            if (!path.empty())
                std::remove(path.c_str());
        if (!folder.empty())
            rmdir(folder.c_str());
    }

    std::string write(const char *name, const std::vector<std::uint8_t> &bytes) const
    {
        const std::string path = folder + "/" + name;
        FILE *f = std::fopen(path.c_str(), "wb");
        if (f == nullptr)
            return {};
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && written ? path : std::string();
    }
};

const run_files &files()
{
    static const run_files made;
    return made;
}

// Runs dorvanefe-prg with standard output on /dev/null; false unless it exits 0.
bool run_companion(const std::string &tool, const char *command, const std::string &file)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string name = tool, verb = command, path = file;
    char *argv[] = {name.data(), verb.data(), path.data(), nullptr};
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void bm_companion_run(benchmark::State &state, const char *command, std::string run_files::*file)
{
    const std::string tool = companion_path();
    const std::string &input = files().*file;
    if (access(tool.c_str(), X_OK) != 0 || input.empty()) {
        state.SkipWithError("dorvanefe-prg or its input file is missing");
        return;
    }
    for (auto _ : state)
        if (!run_companion(tool, command, input)) {
            state.SkipWithError("dorvanefe-prg failed");
            break;
        }
}
// Goal: 3 ms or less for each whole run (the listing itself takes a fraction of a millisecond).
BENCHMARK_CAPTURE(bm_companion_run, basic_1000_lines, "basic", &run_files::basic)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bm_companion_run, hex_64k, "hex", &run_files::hex)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(bm_companion_run, dasm_60k, "dasm", &run_files::dasm)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
