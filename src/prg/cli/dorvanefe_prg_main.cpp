// dorvanefe-prg: prints the Hex View, DASM or BASIC text of a PRG file, as the front end shows it.
// It links no shared C++ runtime, and of GLib only what reads its command line: a listing takes
// a fraction of a millisecond, so loading libraries would be most of the run.
#include <clocale>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

#include "prg/basic_listing.h"
#include "prg/dasm_listing.h"
#include "prg/hex_dump.h"
#include "common/cli_input.h"
#include "common/cli_output.h"
#include "common/cli_parser.h"
#include "common/i18n.h"

namespace
{

constexpr const char *program_name = "dorvanefe-prg";

// The hex dump reads the file in pieces of this many data bytes, a multiple of a row's 16; the
// rows of one piece fill a little more than one piece of output.
constexpr std::size_t hex_piece = 16 * 1024;

// A buffer of bytes that are about to be read over: not cleared first, so no page is touched for nothing.
struct read_buffer {
    explicit read_buffer(std::size_t size) : bytes(new std::uint8_t[size]), span(bytes.get(), size) {}
    std::unique_ptr<std::uint8_t[]> bytes;
    std::span<std::uint8_t> span;
};

int load_failed(const std::string &path, const cli_input &in)
{
    return cli_fail(
        text_printf(_("Could not load data from file '%s':\n\n%s"), path.c_str(), in.reason().c_str()));
}

// A file without its two bytes of load address is no PRG file; one with nothing after them is
// a PRG file without data, which the views show as an empty dump or disassembly.
int too_short(const std::string &path)
{
    return cli_fail(text_printf(_("The file '%s' is too short to hold a load address."), path.c_str()));
}

// Reads the file piece by piece and writes each piece's rows before reading the next.
int print_hex(const std::string &path, cli_input &in, bool convert, cli_output &out)
{
    read_buffer buffer(prg_header_size + hex_piece);
    const std::span<std::uint8_t> piece = buffer.span;
    std::ptrdiff_t got = in.read(piece);
    if (got < 0)
        return load_failed(path, in);
    if (static_cast<std::size_t>(got) < prg_header_size)
        return too_short(path);
    const hex_dump_texts texts = hex_dump_catalogue_texts();
    unsigned address = prg_load_address(piece);
    std::span<const std::uint8_t> data(piece.data() + prg_header_size,
                                       static_cast<std::size_t>(got) - prg_header_size);
    const bool any_data = !data.empty();
    for (;;) {
        hex_dump_rows(data, address, convert, out.text(), texts);
        out.write_all();
        if (data.size() < hex_piece || out.failed())
            break;
        address = (address + static_cast<unsigned>(hex_piece)) & 0xFFFF;
        got = in.read(piece.first(hex_piece));
        if (got < 0)
            return load_failed(path, in);
        data = {piece.data(), static_cast<std::size_t>(got)};
    }
    if (any_data)
        out.text() += texts.dump_end;
    return out.finish();
}

// Keeps the load address and the first 64 KiB of data, and counts the rest to learn which of
// those bytes the listing shows.
int print_dasm(const std::string &path, cli_input &in, const dasm_options &options, cli_output &out)
{
    read_buffer buffer(prg_header_size + dasm_data_limit);
    const std::span<std::uint8_t> head = buffer.span;
    const std::ptrdiff_t got = in.read(head);
    if (got < 0)
        return load_failed(path, in);
    if (static_cast<std::size_t>(got) < prg_header_size)
        return too_short(path);
    std::size_t data_length = static_cast<std::size_t>(got) - prg_header_size;
    if (data_length == dasm_data_limit) {
        read_buffer rest(dasm_data_limit);
        std::ptrdiff_t more = 0;
        do {
            more = in.read(rest.span);
            if (more < 0)
                return load_failed(path, in);
            data_length += static_cast<std::size_t>(more);
        } while (static_cast<std::size_t>(more) == rest.span.size());
        // As many data bytes as the whole file's data counts, modulo 65,536; none left over
        // is a listing without data, unlike a file with no data at all.
        data_length %= dasm_data_limit;
        if (data_length == 0)
            data_length = dasm_data_limit;
    }
    const auto file = head.first(prg_header_size + data_length);
    dasm_listing(file, options, out.text(), nullptr, [&](std::string &) { out.write_all(); });
    return out.finish();
}

int print_basic(const std::string &path, cli_input &in, cli_output &out)
{
    std::span<const std::uint8_t> file;
    if (!in.read_all(file))
        return load_failed(path, in);
    if (file.size() < prg_header_size)
        return too_short(path);
    if (!basic_listing(file, out.text(), [&](std::string &) { out.write_all(); }))
        out.text() = basic_listing_invalid_text();
    return out.finish();
}

// The subcommand's one FILE, opened: print is given its path, its reader and the output.
template <typename Print>
int with_file(const cli_line &line, Print print)
{
    if (line.operands.size() != 1 || line.operands.front().empty())
        return cli_misused(line, _("Name one FILE to list."));
    const std::string &path = line.operands.front();
    cli_input in;
    if (!in.open(path.c_str()))
        return load_failed(path, in);
    cli_output out;
    return print(path, in, out);
}

int run_hex(const cli_line &line)
{
    return with_file(line, [&](const std::string &path, cli_input &in, cli_output &out) {
        return print_hex(path, in, line.has("convert"), out);
    });
}

int run_dasm(const cli_line &line)
{
    // The DASM page's check buttons start with the header excluded and comments off.
    dasm_options options;
    options.exclude_header = !line.has("no-exclude-header");
    options.auto_comment = line.has("comment");
    return with_file(line, [&](const std::string &path, cli_input &in, cli_output &out) {
        return print_dasm(path, in, options, out);
    });
}

int run_basic(const cli_line &line)
{
    return with_file(line, print_basic);
}

constexpr cli_option hex_options[] = {
    {"convert", 0, nullptr, N_("Show CBM screen codes as letters")},
};
constexpr cli_option dasm_options_table[] = {
    {"no-exclude-header", 0, nullptr, N_("Disassemble the CBM file header area as well")},
    {"comment", 0, nullptr, N_("Add the automatic comments")},
};

constexpr cli_subcommand commands[] = {
    {{"hex", "[--convert] FILE", N_("hex dump, as the Hex View shows it"), hex_options}, run_hex},
    {{"dasm", "[--no-exclude-header] [--comment] FILE", N_("6502 disassembly, as the DASM view shows it"),
      dasm_options_table},
     run_dasm},
    {{"basic", "FILE", N_("CBM BASIC listing, as the BASIC view shows it")}, run_basic},
};

std::string usage_text()
{
    return cli_program_help(program_name, commands,
                            _("Prints the listing the Prg Files page would show for FILE.\n"
                              "  hex      hex dump; --convert shows CBM screen codes as letters\n"
                              "  dasm     6502 disassembly; --no-exclude-header also disassembles the CBM file\n"
                              "           header area, --comment adds the automatic comments\n"
                              "  basic    CBM BASIC listing\n"
                              "Exit status: 0 when the listing was printed, 1 when FILE cannot be read or\n"
                              "holds no load address or the listing cannot be written, 2 on a usage error.\n"));
}

} // namespace

int main(int argc, char **argv)
{
    // The texts and the system's messages follow the user's language; nothing a listing shows
    // depends on the other locale categories, and loading each of them costs a few file look-ups.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    cli_bind_catalogue();
    return cli_dispatch(program_name, commands, usage_text, argc, argv);
}
