// Reading a subcommand's options, shared by every subcommand of dorvanefe-tape.
#include "tape/cli/tape_cli.h"

#include <algorithm>
#include <vector>

#include "common/cli_output.h"

const std::string *tape_cli_line::option(std::string_view name) const
{
    for (const auto &[key, value] : options)
        if (key == name)
            return &value;
    return nullptr;
}

bool tape_cli_parse(int argc, char **argv, std::initializer_list<std::string_view> valued,
                    std::span<const std::string_view> flags, tape_cli_line &line)
{
    bool only_operands = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (only_operands || arg.size() < 2 || arg[0] != '-') {
            line.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            only_operands = true;
            continue;
        }
        const bool takes_value = std::find(valued.begin(), valued.end(), arg) != valued.end();
        const bool is_flag = std::find(flags.begin(), flags.end(), arg) != flags.end();
        if ((!takes_value && !is_flag) || line.has(arg))
            return false;
        if (takes_value) {
            if (i + 1 >= argc)
                return false;
            line.options.emplace_back(arg, argv[++i]);
        } else {
            line.options.emplace_back(arg, std::string());
        }
    }
    return true;
}

int tape_cli_misused(const std::string &message)
{
    cli_fail(message);
    return cli_usage_error(tape_cli_usage());
}

std::optional<int> tape_cli_options(int argc, char **argv, std::initializer_list<std::string_view> valued,
                                    tape_cli_line &line)
{
    return tape_cli_options(argc, argv, valued, {}, line);
}

std::optional<int> tape_cli_options(int argc, char **argv, std::initializer_list<std::string_view> valued,
                                    std::span<const std::string_view> flags, tape_cli_line &line)
{
    std::vector<std::string_view> all_flags(flags.begin(), flags.end());
    all_flags.push_back("--help");
    if (!tape_cli_parse(argc, argv, valued, all_flags, line))
        return cli_usage_error(tape_cli_usage());
    if (line.has("--help")) {
        cli_output out;
        out.text() = tape_cli_usage();
        return out.finish();
    }
    return std::nullopt;
}
