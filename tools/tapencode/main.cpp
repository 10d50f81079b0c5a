// dorvane-tapencode: records PRG files on a TAP or DMP image the way the Commodore ROM
// routines save them (or as Turbo Tape 250), optionally with faults, for test fixtures and
// sample tapes.
#include "common/file_writer.h"
#include "codec/cbm_rom_encode.h"
#include "codec/tape_format.h"
#include "codec/turbotape_encode.h"

#include <glib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Builds one tape image from the PRG files named on the command line. Arguments are read from left
// to right: tape options go into settings for the whole tape, while file options gather in one
// pending file that the next PRG path completes, queues and resets. The queued files are then
// turned into pulses on a single track in the order given. The speed change comes after that, over
// the whole track, and last the track becomes a TAP or DMP image. A bad argument or unreadable PRG
// file ends the run before the output is written.
void usage()
{
    std::fputs(
        "usage: dorvane-tapencode [tape options] -o OUTPUT [file options] FILE.prg [[file options] FILE.prg "
        "...]\n"
        "tape options:\n"
        "  -v 0|1|2            TAP version (default 1; 2 records every pulse as two half waves)\n"
        "  --dmp               write a DC2N DMP image (C64 PAL) instead of a TAP image\n"
        "  --jitter N          every pulse up to N units off its ideal value\n"
        "  --seed N            seed for jitter and noise (default 1)\n"
        "  --speed PERCENT     a deck that runs PERCENT % fast: every pulse and silence that much\n"
        "                      shorter (negative: slow, longer); -50 to 50, decimals allowed\n"
        "file options, for the PRG file that follows them:\n"
        "  --name NAME         name in the header (default: the file name, upper case)\n"
        "  --type N            header file type: 1 relocatable (default), 3 absolute\n"
        "  --flip COPY:BYTE[:BIT]         flip a bit of a copy after its checkbyte was made;\n"
        "                                 COPY: header-first, header-repeat, data-first, data-repeat;\n"
        "                                 BYTE counts from 0 in the block, the block's size is the "
        "checkbyte\n"
        "  --flip-parity COPY:BYTE[:BIT]  the same with a wrong parity bit too (a read error)\n"
        "  --no-repeat         record the file without its REPEAT copies\n"
        "  --noise N           N pulses of unreadable noise after the file\n"
        "  --pause MS          extra silence of MS milliseconds after the file\n"
        "  --turbo             record the file as Turbo Tape 250 (one copy of each block, no jitter;\n"
        "                      --flip applies to header-first and data-first)\n",
        stderr);
}

std::optional<unsigned long> number(const std::string &text)
{
    // Empty text is refused here because strtoul would stop at once on the terminator and pass it
    // off as 0.
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    // Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, and "010" gives 8. The
    // check after it refuses text with anything left over, such as "12x".
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0')
        return std::nullopt;
    return value;
}

// A percentage such as "3", "-2.5"; none for anything else.
std::optional<double> percentage(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The range is tested in the positive and then negated because strtod also accepts "nan".
    // Every comparison with NaN is false, so this form refuses it, where a test for "below -50 or
    // above 50" would let it through.
    if (*end != '\0' || !(value >= -50.0 && value <= 50.0))
        return std::nullopt;
    return value;
}

// Splits COPY:BYTE[:BIT] at the colons. "data-first:10:3" gives the first data copy, byte 10, bit
// 3. The caller passes true in keep_parity for --flip and false for --flip-parity.
std::optional<cbm_bit_flip> parse_flip(const std::string &text, bool keep_parity)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const std::string copy = text.substr(0, colon);
    std::string rest = text.substr(colon + 1);
    cbm_bit_flip flip;
    flip.keep_parity = keep_parity;
    if (copy == "header-first")
        flip.copy = cbm_copy::header_first;
    else if (copy == "header-repeat")
        flip.copy = cbm_copy::header_repeat;
    else if (copy == "data-first")
        flip.copy = cbm_copy::data_first;
    else if (copy == "data-repeat")
        flip.copy = cbm_copy::data_repeat;
    else
        return std::nullopt;
    const std::size_t second = rest.find(':');
    // Without a second colon, second is npos and substr takes all the rest, so "10" is read whole.
    // The bit then keeps the default of cbm_bit_flip.
    const auto byte = number(rest.substr(0, second));
    if (!byte)
        return std::nullopt;
    flip.byte = *byte;
    if (second != std::string::npos) {
        const auto bit = number(rest.substr(second + 1));
        // Bits run from 0 to 7. A colon with nothing after it is refused too, as number gives no
        // value for empty text.
        if (!bit || *bit > 7)
            return std::nullopt;
        flip.bit = static_cast<unsigned>(*bit);
    }
    return flip;
}

std::string default_name(const std::string &path)
{
    gchar *base = g_path_get_basename(path.c_str());
    std::string name = base;
    g_free(base);
    const std::size_t dot = name.rfind('.');
    // A dot in first place is part of the name, not the start of an extension: "game.prg" becomes
    // "GAME", but ".prg" becomes ".PRG".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    for (char &c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The name field of a ROM tape header holds 16 characters. Only names made from the path are
    // cut here; one given with --name is passed on as typed.
    if (name.size() > 16)
        name.resize(16);
    return name;
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "dorvane-tapencode: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Interrupted while writing: the half-written image is removed, the earlier one stays.
    file_writer_cleanup_on_signals();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string output;
    int version = 1;
    bool dmp = false;
    double speed = 0.0;
    cbm_encode_options options;
    std::vector<cbm_file> files;
    // Runs parallel to files: turbo[i] belongs to files[i], so the two must be pushed together.
    std::vector<bool> turbo; // per file: recorded as Turbo Tape
    // Collects the options for the next PRG path. The flags named and next_turbo belong to it and
    // are reset along with it.
    cbm_file next;
    bool named = false;
    bool next_turbo = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Takes the following argument and moves i past it, so the loop does not read it again as
        // an option. The value may start with a dash, which "--speed -2.5" needs.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        }
        if (arg == "-o" || arg == "-v" || arg == "--jitter" || arg == "--seed" || arg == "--name" ||
            arg == "--type" || arg == "--flip" || arg == "--flip-parity" || arg == "--noise" ||
            arg == "--pause" || arg == "--speed") {
            const auto v = value();
            if (!v) {
                usage();
                return fail(arg + " needs a value");
            }
            // Parsed for every option of this group, but looked at only after the options that
            // take text or decimals have had their turn. Moving the !n branch further up would
            // refuse "-o out.tap".
            const auto n = number(*v);
            if (arg == "-o") {
                output = *v;
            } else if (arg == "--name") {
                next.name = *v;
                named = true;
            } else if (arg == "--speed") {
                const auto p = percentage(*v);
                if (!p)
                    return fail("--speed needs a percentage from -50 to 50: " + *v);
                speed = *p;
            } else if (arg == "--flip" || arg == "--flip-parity") {
                const auto flip = parse_flip(*v, arg == "--flip");
                if (!flip)
                    return fail("bad " + arg + " value: " + *v);
                // Flips add up, so one file can carry several faults by repeating the option.
                next.faults.flips.push_back(*flip);
            } else if (!n) {
                return fail(arg + " needs a number");
            } else if (arg == "-v") {
                if (*n > tap_version_max)
                    return fail("the TAP version must be 0, 1 or 2");
                version = static_cast<int>(*n);
            } else if (arg == "--jitter") {
                // Jitter, like seed, version and speed, holds for the whole tape wherever it
                // stands on the command line, and the last value given wins.
                options.jitter = static_cast<std::uint32_t>(*n);
            } else if (arg == "--seed") {
                options.seed = static_cast<std::uint32_t>(*n);
            } else if (arg == "--type") {
                next.file_type = static_cast<std::uint8_t>(*n);
            } else if (arg == "--noise") {
                next.faults.noise_after = static_cast<std::uint32_t>(*n);
            } else if (arg == "--pause") {
                next.faults.pause_after_ms = static_cast<std::uint32_t>(*n);
            }
            continue;
        }
        if (arg == "--dmp") {
            dmp = true;
            continue;
        }
        if (arg == "--turbo") {
            next_turbo = true;
            continue;
        }
        if (arg == "--no-repeat") {
            next.faults.no_repeat = true;
            continue;
        }
        // Whatever reaches this point with a leading dash is not a known option. A PRG file whose
        // own name starts with a dash has to be given as "./-name.prg".
        if (!arg.empty() && arg[0] == '-') {
            usage();
            return fail("unknown option " + arg);
        }
        std::ifstream in(arg, std::ios::binary);
        if (!in)
            return fail("cannot read " + arg);
        next.prg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Two bytes of load address and one of data make three.
        if (next.prg.size() < 3)
            return fail(arg + " is not a PRG file (a load address and at least one byte)");
        // Tests the flag and not an empty name, so that --name "" records a file with an empty
        // name instead of falling back to the path.
        if (!named)
            next.name = default_name(arg);
        files.push_back(std::move(next));
        turbo.push_back(next_turbo);
        // The moved-from file must be replaced before it is used again. A new one also keeps the
        // type, name and faults of this file from leaking into the next.
        next = cbm_file{};
        named = false;
        next_turbo = false;
    }
    if (output.empty() || files.empty()) {
        usage();
        return fail("an output (-o) and at least one PRG file are needed");
    }
    // Runs of ROM files are recorded in one go, so that their jitter and noise come out as on a
    // tape of ROM files alone.
    cbm_pulse_track track;
    const turbotape_encode_options turbo_options{options.file_gap_ms, options.cpu_clock};
    // Walks the files in stretches. With ROM, ROM, Turbo, ROM the first call encodes files 0 and 1
    // together, then file 2 goes on its own, and a last call encodes file 3.
    for (std::size_t first = 0; first < files.size();) {
        if (turbo[first]) {
            turbotape_encode_file(track, files[first++], turbo_options);
            continue;
        }
        std::size_t last = first;
        // files[first] is known to be a ROM file here, so last moves on by at least one. The span
        // is never empty and the outer loop always advances.
        while (last < files.size() && !turbo[last])
            ++last;
        const cbm_pulse_track part =
            cbm_encode_files(std::span<const cbm_file>(files).subspan(first, last - first), options);
        track.cycles.insert(track.cycles.end(), part.cycles.begin(), part.cycles.end());
        first = last;
    }
    // Comes after all files are on the track, so that ROM and Turbo Tape stretches and the
    // silences between them change by the same percentage.
    if (speed != 0.0)
        cbm_track_speed_change(track, speed);
    // The version matters for TAP output only; with --dmp it is not used.
    const std::vector<std::uint8_t> image =
        dmp ? cbm_track_to_dmp(track) : cbm_track_to_tap(track, static_cast<std::uint8_t>(version));
    std::string reason;
    if (!file_write_whole(output, image, &reason))
        return fail("cannot write " + reason);
    return 0;
}
