// dorvanefe-prg: prints the Hex View, DASM or BASIC text of a PRG file, as the front end shows it.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <glib.h>
#include <libintl.h>

#include "prg/basic_listing.h"
#include "prg/dasm_listing.h"
#include "prg/hex_dump.h"
#include "shell/i18n.h"
#include "shell/shell_logic.h"

namespace
{

// Goes to stdout for a help request and to stderr for a usage error. It is not passed through the
// message catalogue, so it stays in English.
const char usage_text[] = "Usage: dorvanefe-prg hex [--convert] FILE\n"
                          "       dorvanefe-prg dasm [--no-exclude-header] [--comment] FILE\n"
                          "       dorvanefe-prg basic FILE\n"
                          "\n"
                          "Prints the listing the Prg Files page would show for FILE.\n"
                          "  hex      hex dump; --convert shows CBM screen codes as letters\n"
                          "  dasm     6502 disassembly; --no-exclude-header also disassembles the CBM file\n"
                          "           header area, --comment adds the automatic comments\n"
                          "  basic    CBM BASIC listing\n"
                          "Exit status: 0 when the listing was printed, 1 when FILE cannot be read,\n"
                          "2 on a usage error.\n";

// Returns the exit status so that main can leave with it directly.
int usage_error()
{
    std::fputs(usage_text, stderr);
    return 2;
}

void print(const std::string &text)
{
    // Writes by length, so percent signs or zero bytes in the listing go out unchanged.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Flags keep their leading dashes, order and repeats. Whether they suit the command is only
// decided in main, once the command is known.
struct command_line {
    std::string command;
    std::vector<std::string> flags;
    std::string file;
};

// Splits argv into the command, its flags and the one file name; false on anything else.
bool parse(int argc, char **argv, command_line &line)
{
    if (argc < 2)
        return false;
    line.command = argv[1];
    bool only_file = false;
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (!only_file && arg == "--") {
            // From here on every argument is a file name, so "hex -- -x.prg" opens a file called
            // -x.prg. A second "--" would itself count as a file name.
            only_file = true;
        } else if (!only_file && arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to be a flag and falls through to the file name.
            line.flags.push_back(arg);
        } else if (line.file.empty()) {
            // An empty name stands for "no file yet", so an empty argument is passed over and the
            // final check rejects a line without a real name.
            line.file = arg;
        } else {
            return false;
        }
    }
    return !line.file.empty();
}

// Compares whole flags, so abbreviations fail. An empty allowed list accepts only a command line
// without flags.
bool flags_allowed(const command_line &line, std::initializer_list<const char *> allowed)
{
    for (const auto &flag : line.flags) {
        bool known = false;
        for (const char *a : allowed)
            known = known || flag == a;
        if (!known)
            return false;
    }
    return true;
}

bool has_flag(const command_line &line, const char *flag)
{
    for (const auto &f : line.flags)
        if (f == flag)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to run before the first translated text is fetched, or messages stay in the default "C"
    // locale.
    std::setlocale(LC_ALL, "");
    // The same catalogue as the window uses, also when run from the build tree.
    gchar *exe = g_file_read_link("/proc/self/exe", nullptr);
    // When the link cannot be read, exe is null and an empty path is passed instead, since a
    // std::string must not be built from null.
    const std::string locale_dir =
        catalogue_dir(exe ? exe : "", DORVANEFE_BUILD_LOCALEDIR, DORVANEFE_INSTALL_LOCALEDIR);
    g_free(exe);
    bindtextdomain("dorvanefe", locale_dir.c_str());
    bind_textdomain_codeset("dorvanefe", "UTF-8");
    textdomain("dorvanefe");

    // Help counts only as the sole argument; beside others, "--help" is taken as the command and
    // ends as a usage error.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage_text, stdout);
        return 0;
    }
    command_line line;
    if (!parse(argc, argv, line))
        return usage_error();

    bool load_failed = false;
    // Records the failure as well as printing it, because a false result from basic_listing can
    // also mean a readable file that is no listing.
    auto report = [&](const std::string &message) {
        load_failed = true;
        std::fprintf(stderr, "%s\n", message.c_str());
    };
    std::string out;
    if (line.command == "hex") {
        if (!flags_allowed(line, {"--convert"}))
            return usage_error();
        out.reserve(0x4A000);
        hex_dump(line.file, has_flag(line, "--convert"), out, nullptr, report);
    } else if (line.command == "dasm") {
        if (!flags_allowed(line, {"--no-exclude-header", "--comment"}))
            return usage_error();
        out.reserve(0x100000);
        // The DASM page's check buttons start with the header excluded and comments off.
        dasm_options options;
        options.exclude_header = !has_flag(line, "--no-exclude-header");
        options.auto_comment = has_flag(line, "--comment");
        dasm_listing(line.file, options, out, nullptr, report);
    } else if (line.command == "basic") {
        if (!flags_allowed(line, {}))
            return usage_error();
        out.reserve(0x100000);
        // After a read failure this text is set too but never printed, as load_failed ends the run
        // first. For a readable file that is no listing it is printed and the exit status is 0.
        if (!basic_listing(line.file, out, report))
            out = basic_listing_invalid_text();
    } else {
        return usage_error();
    }
    if (load_failed)
        return 1;
    print(out);
    // Flushing here lets buffered text that cannot be written turn into exit status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
