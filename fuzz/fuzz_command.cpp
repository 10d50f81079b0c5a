// The console command line from any options, any scanners.txt and any paths: split as the
// worker splits it, it gives the program, the switches, each scanner identifier and the tape
// path as the arguments they stand for, each one whole.
//
// Input: console folder NUL tape path NUL scanners.txt [NUL an identifier the user typed],
// then control bytes at the end.
#include "fuzz_targets.h"
#include "harness_support.h"

#include <glib.h>

#include <cmath>

#include "console/console_command.h"
#include "options/scanner_list.h"

namespace
{

constexpr std::string_view nul("\0", 1);

// The arguments the options and scanners stand for, worked out from the option table.
std::vector<std::string> expected_switches(const console_command_options &o,
                                           const std::vector<scanner_row> &rows, bool batch, bool sine)
{
    std::vector<std::string> a;
    if (o.tolerance != 10) {
        a.push_back("-tol");
        a.push_back(std::to_string(static_cast<int>(std::trunc(o.tolerance))));
    }
    const std::pair<bool, const char *> flags[] = {
        {o.debug, "-debug"},
        {!o.noid, "-noid"},
        {!o.noc64eof, "-noc64eof"},
        {!o.docyberfault, "-docyberfault"},
        {o.boostclean, "-boostclean"},
        {!o.noaddpause, "-noaddpause"},
        {o.doprg, "-doprg"},
        {o.doprg && o.prgunite, "-prgunite"},
        {o.extvisipatch, "-extvisipatch"},
        {batch && o.incsubdirs, "-incsubdirs"},
        {batch && o.sortbycrc, "-sortbycrc"},
        {sine && o.sine, "-sine"},
        {o.preserve, "-preserve"},
    };
    for (const auto &[on, text] : flags)
        if (on)
            a.push_back(text);
    if (o.excludeall) {
        a.push_back("-doc64");
        return a;
    }
    std::size_t included = 0;
    for (const scanner_row &row : rows)
        included += row.include ? 1 : 0;
    if (included == 2) {
        for (const scanner_row &row : rows)
            if (row.include && !scanner_id_protected(row.loader_id)) {
                a.push_back("-do" + row.loader_id);
                break;
            }
        return a;
    }
    for (const scanner_row &row : rows)
        if (!row.include)
            a.push_back("-no" + row.loader_id);
    return a;
}

std::string shown(const std::vector<std::string> &args)
{
    std::string text;
    for (const std::string &a : args)
        text += "[" + a + "] ";
    return text;
}

} // namespace

int fuzz_command(const std::uint8_t *data, std::size_t size)
{
    fuzz_input in(data, size);
    const std::uint32_t switches = in.take_u32();
    const std::uint32_t includes = in.take_u32();
    const std::uint8_t operation = in.take_byte();
    const std::uint8_t tolerance = in.take_byte();

    console_command_options options;
    const auto [folder, after_folder] = fuzz_split(in.rest_text(), nul);
    const auto [tape, after_tape] = fuzz_split(after_folder.value_or(""), nul);
    const auto [list, typed_id] = fuzz_split(after_tape.value_or(""), nul);
    options.console_dir = std::string(folder);

    // The scale holds 0 to 15 in steps of one; a file may set any value in between.
    options.tolerance = std::min(15.0, (tolerance & 0x0F) + ((tolerance & 0x10) ? 0.5 : 0.0));
    bool *flags[] = {&options.debug,        &options.noid,       &options.noc64eof,  &options.docyberfault,
                     &options.boostclean,   &options.noaddpause, &options.doprg,     &options.prgunite,
                     &options.extvisipatch, &options.incsubdirs, &options.sortbycrc, &options.sine,
                     &options.preserve,     &options.excludeall};
    for (std::size_t i = 0; i < std::size(flags); ++i)
        *flags[i] = ((switches >> i) & 1) != 0;

    // The scanner list as its model holds it: the built-in row first, texts as C strings, any
    // row included or not; and perhaps an identifier the user typed into a new row.
    std::vector<scanner_row> rows = {{true, scanner_cbm_rom_freq, scanner_cbm_rom_id, "CBM ROM loader"}};
    for (scanner_row row : scanner_text_parse(list)) {
        row.loader_id = fuzz_c_string(row.loader_id);
        row.loader_name = fuzz_c_string(row.loader_name);
        row.include = ((includes >> (rows.size() % 32)) & 1) != 0;
        rows.push_back(std::move(row));
    }
    if (typed_id)
        rows.push_back({((includes >> 31) & 1) != 0, 0, fuzz_c_string(*typed_id), "Description"});

    // The operations' tails: Test, Batch, Clean, Convert to v0 or v1, Record as AU or WAV.
    const int op = operation % 7;
    const bool batch = op == 1;
    const bool sine = op >= 5;
    std::string line = console_command_compose(options, rows, batch, sine);
    std::vector<std::string> expected;
    {
        gchar *program = g_build_filename(options.console_dir.c_str(), "dorvane", nullptr);
        expected.push_back(program);
        g_free(program);
    }
    for (std::string &a : expected_switches(options, rows, batch, sine))
        expected.push_back(std::move(a));
    const char *tails[] = {"-t", "-b", "-o", "-ct0", "-ct1", "-au", "-wav"};
    line += std::string(tails[op]) + " " + console_quote_double(std::string(tape));
    if (op == 1 || op >= 3)
        line += " ";
    expected.push_back(tails[op]);
    expected.emplace_back(tape);

    gchar **argv = nullptr;
    GError *error = nullptr;
    if (!FUZZ_CHECK(g_shell_parse_argv(line.c_str(), nullptr, &argv, &error),
                    line + (error ? ": " + std::string(error->message) : ""))) {
        g_clear_error(&error);
        return 0;
    }
    std::vector<std::string> got;
    for (gchar **a = argv; *a; ++a)
        got.push_back(*a);
    g_strfreev(argv);
    FUZZ_CHECK(got == expected,
               "command line " + line + " gives " + shown(got) + " instead of " + shown(expected));
    return 0;
}
