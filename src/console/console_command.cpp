// Composition of the console command line; display-free so that it can be checked whole.
#include "console/console_command.h"

#include <glib.h>

#include <cmath>
#include <cstdio>

namespace {

// Identifiers made only of these characters are written as they stand; any other scanner
// switch is quoted so that an identifier read from scanners.txt stays one argument.
bool word_is_plain(const std::string &word)
{
    // The test ignores the locale: a byte of a non-ASCII letter is not plain and gets the whole
    // word quoted.
    for (unsigned char c : word) {
        if (!(g_ascii_isalnum(c) || c == '_' || c == '-' || c == '+' || c == '.' || c == ',' ||
              c == '/' || c == '=' || c == '@' || c == '%' || c == '^'))
            return false;
    }
    return true;
}

// Prefix and identifier are quoted together as one word: "-no" with the identifier "my id" gives
// '-nomy id'.
void append_switch(std::string &line, const char *prefix, const std::string &loader_id)
{
    std::string word = std::string(prefix) + loader_id;
    line += word_is_plain(word) ? word : console_quote_single(word);
    line += ' ';
}

// Writes the shorter description of the choice. Of five rows with three included, the two others
// each get "-no"; with every row included nothing is written.
void append_scanner_switches(std::string &line, const std::vector<scanner_row> &scanners)
{
    std::size_t included = 0;
    for (const scanner_row &row : scanners)
        included += row.include ? 1 : 0;

    // The CBM ROM loader and exactly one other: ask for that one alone.
    if (included == 2) {
        for (const scanner_row &row : scanners) {
            if (row.include && !scanner_id_protected(row.loader_id)) {
                append_switch(line, "-do", row.loader_id);
                break;
            }
        }
        return;
    }
    for (const scanner_row &row : scanners) {
        if (!row.include)
            append_switch(line, "-no", row.loader_id);
    }
}

}  // namespace

// Nothing is special to the shell between single quotes, so only the quote itself needs care: the
// string is closed, an escaped quote added and the string reopened.
std::string console_quote_single(const std::string &path)
{
    std::string quoted = "'";
    for (char c : path) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string console_quote_double(const std::string &path)
{
    std::string quoted = "\"";
    for (char c : path) {
        // These four stay special to the shell inside double quotes; a$b.tap becomes "a\$b.tap".
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string console_command_compose(const console_command_options &options,
                                    const std::vector<scanner_row> &scanners, console_op op)
{
    gchar *program = g_build_filename(options.console_dir.c_str(), "dorvane", nullptr);
    std::string line = console_quote_single(program);
    g_free(program);
    line += ' ';

    // The untruncated value is compared, but the switch carries the whole number: 7.9 is written
    // as "-tol 7".
    if (options.tolerance != console_tolerance_default) {
        char text[32];
        std::snprintf(text, sizeof text, "-tol %d ", static_cast<int>(std::trunc(options.tolerance)));
        line += text;
    }
    for (const console_option &option : console_options) {
        if (!(option.operations & console_op_bit(op)))
            continue;
        // An option that depends on another is left out while that other one is off, whatever its
        // own value.
        const console_option *required = console_option_required(option);
        if (required && !(options.*required->value))
            continue;
        // A switch is written only when the value differs from its silent state. With
        // switch_when_cleared true, a ticked option adds nothing and a cleared one adds its key.
        if (options.*option.value != option.switch_when_cleared) {
            line += '-';
            line += option.key;
            line += ' ';
        }
    }

    // Stands in for all scanner switches, so the rows are not looked at; the option switches above
    // are kept.
    if (options.excludeall) {
        line += "-doc64 ";
        return line;
    }
    append_scanner_switches(line, scanners);
    return line;
}

// batch is tested first, so it wins when both flags are true.
std::string console_command_compose(const console_command_options &options,
                                    const std::vector<scanner_row> &scanners, bool batch, bool sine)
{
    return console_command_compose(options, scanners,
                                   batch ? console_op::batch : sine ? console_op::record : console_op::test);
}
