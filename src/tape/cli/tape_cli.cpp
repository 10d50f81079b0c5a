// Reading a subcommand's options, shared by every subcommand of dorvanefe-tape.
#include "tape/cli/tape_cli.h"

#include <algorithm>

const std::string *tape_cli_line::option(std::string_view name) const
{
    for (const auto &[key, value] : options)
        if (key == name)
            return &value;
    return nullptr;
}

bool tape_cli_parse(int argc, char **argv, std::initializer_list<std::string_view> valued,
                    std::initializer_list<std::string_view> flags, tape_cli_line &line)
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
