// Command-line parsing of the stand-in console.
#include "console_args.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace
{

// Turns the argument list into a console_options in one left-to-right pass, and answers from the
// result whether the Turbo Tape scanner runs. Each argument is tried against the two tables of
// exact switches first, then against the patterns: -tol, a dash with digits, -do<id> and -no<id>.
// Bad input does not stop the pass; it is collected in errors and unknown for the caller.
struct flag_switch {
    const char *name;
    bool console_options::*field;
};

constexpr std::array<flag_switch, 14> flag_switches = {{
    {"-debug", &console_options::debug},
    {"-noid", &console_options::noid},
    {"-noc64eof", &console_options::noc64eof},
    {"-docyberfault", &console_options::docyberfault},
    {"-boostclean", &console_options::boostclean},
    {"-noaddpause", &console_options::noaddpause},
    {"-doprg", &console_options::doprg},
    {"-prgunite", &console_options::prgunite},
    {"-extvisipatch", &console_options::extvisipatch},
    {"-incsubdirs", &console_options::incsubdirs},
    {"-sortbycrc", &console_options::sortbycrc},
    {"-sine", &console_options::sine},
    {"-preserve", &console_options::preserve},
    {"-doc64", &console_options::doc64},
}};

struct operation_switch {
    const char *name;
    console_operation operation;
};

// Each of these takes the next argument as its file name; operation and path are set together.
constexpr std::array<operation_switch, 7> operation_switches = {{
    {"-t", console_operation::test},
    {"-b", console_operation::batch},
    {"-o", console_operation::clean},
    {"-ct0", console_operation::convert_v0},
    {"-ct1", console_operation::convert_v1},
    {"-au", console_operation::record_au},
    {"-wav", console_operation::record_wav},
}};

bool all_digits(const std::string &text, std::size_t from)
{
    // At least one digit is required: all_digits("-20", 1) holds, all_digits("-", 1) does not.
    if (text.size() <= from)
        return false;
    for (std::size_t i = from; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

// Scanner identifiers are short lower-case words.
bool scanner_id(const std::string &text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) &&
            c != '_')
            return false;
    return true;
}

} // namespace

console_options console_args_parse(const std::vector<std::string> &args)
{
    console_options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg.empty())
            continue;

        bool handled = false;
        // Exact names go first: -doc64 and -noid would otherwise fit the prefix branches below as
        // the scanner ids "c64" and "id".
        for (const flag_switch &flag : flag_switches) {
            if (arg == flag.name) {
                options.*flag.field = true;
                handled = true;
                break;
            }
        }
        if (handled)
            continue;

        for (const operation_switch &op : operation_switches) {
            if (arg != op.name)
                continue;
            handled = true;
            if (i + 1 >= args.size()) {
                options.errors.push_back(arg + " needs a file name");
            } else if (options.operation != console_operation::none) {
                // The first operation stays in force. The file name of the second is stepped over
                // as well, or it would be parsed as an argument of its own.
                options.errors.push_back("only one operation per run: " + arg + " " + args[i + 1]);
                ++i;
            } else {
                options.operation = op.operation;
                options.path = args[++i];
            }
            break;
        }
        if (handled)
            continue;

        if (arg == "-tol") {
            // Only a number is consumed as the value: in "-tol -debug" the error is recorded, the
            // tolerance stays as it was and -debug is still parsed on the next round.
            if (i + 1 < args.size() && all_digits(args[i + 1], 0)) {
                options.tolerance = static_cast<unsigned>(std::strtoul(args[++i].c_str(), nullptr, 10));
            } else {
                options.errors.push_back("-tol needs a number");
            }
        } else if (arg[0] == '-' && all_digits(arg, 1)) {
            options.extra.push_back(arg);
        } else if (arg.rfind("-do", 0) == 0 && scanner_id(arg.substr(3))) {
            // The id starts after the three characters of the prefix. A bare -do leaves an empty
            // id, which scanner_id refuses, so it ends up in unknown.
            options.scanners_on.push_back(arg.substr(3));
        } else if (arg.rfind("-no", 0) == 0 && scanner_id(arg.substr(3))) {
            options.scanners_off.push_back(arg.substr(3));
        } else {
            options.unknown.push_back(arg);
        }
    }
    return options;
}

bool console_turbotape_enabled(const console_options &options)
{
    const auto named = [](const std::vector<std::string> &ids) {
        return std::find(ids.begin(), ids.end(), console_turbotape_id) != ids.end();
    };
    // Switching off wins: with both -doturbotape and -noturbotape the answer is false.
    if (options.doc64 || named(options.scanners_off))
        return false;
    return options.scanners_on.empty() || named(options.scanners_on);
}
