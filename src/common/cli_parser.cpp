// One command-line parser for the window and the companions, on GLib's option parser.
#include "common/cli_parser.h"

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/cli_output.h"
#include "common/fd_write.h"
#include "common/i18n.h"
#include "common/text_printf.h"

namespace
{

// What the option callbacks fill while GLib reads the words.
struct parse_state {
    const cli_command *command;
    cli_parsed *parsed;
    bool quiet = false; // only looking for the unknown option: nothing is kept
};

// The error a callback gives to stop the reading at --help or --version: no failure.
GQuark stop_quark()
{
    return g_quark_from_static_string("dorvanefe-cli-stop");
}

const cli_option *option_of(const cli_command &command, const char *spelled)
{
    for (const cli_option &o : command.options) {
        const bool by_long = spelled[1] == '-' && std::strcmp(spelled + 2, o.long_name) == 0;
        const bool by_short = spelled[1] != '-' && o.short_name != 0 && spelled[1] == o.short_name;
        if (by_long || by_short)
            return &o;
    }
    return nullptr;
}

gboolean on_option(const gchar *spelled, const gchar *value, gpointer data, GError **error)
{
    auto *state = static_cast<parse_state *>(data);
    if (state->quiet)
        return TRUE;
    cli_parsed &parsed = *state->parsed;
    if (spelled[0] == '\0') { // an operand
        parsed.line.operands.emplace_back(value ? value : "");
        return TRUE;
    }
    const bool help = std::strcmp(spelled, "--help") == 0 || std::strcmp(spelled, "-h") == 0;
    if (help || std::strcmp(spelled, "--version") == 0) {
        parsed.request = help ? cli_request::help : cli_request::version;
        g_set_error_literal(error, stop_quark(), 0, "");
        return FALSE;
    }
    const cli_option *option = option_of(*state->command, spelled);
    if (option == nullptr) // GLib reads only the options it was given
        return TRUE;
    // Two values of one option cannot both be meant; a flag given twice is still one flag.
    if (option->value_name != nullptr && parsed.line.has(option->long_name)) {
        g_set_error_literal(error, G_OPTION_ERROR, G_OPTION_ERROR_FAILED,
                            text_printf(_("option '%s' is given twice"), spelled).c_str());
        return FALSE;
    }
    parsed.line.options.push_back({option->long_name, spelled, value ? value : ""});
    return TRUE;
}

// Reads args with GLib; false with error set when reading stopped early.
bool glib_parse(parse_state &state, const std::vector<std::string> &args, bool stop_at_operand,
                bool ignore_unknown, std::vector<std::string> &left, GError **error)
{
    const cli_command &command = *state.command;
    const auto callback = reinterpret_cast<gpointer>(on_option);
    std::vector<GOptionEntry> entries;
    for (const cli_option &o : command.options) {
        const int flags = o.value_name ? G_OPTION_FLAG_FILENAME : G_OPTION_FLAG_NO_ARG;
        entries.push_back({o.long_name, o.short_name, flags, G_OPTION_ARG_CALLBACK, callback, o.description,
                           o.value_name});
    }
    entries.push_back({"help", command.short_help ? 'h' : '\0', G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK,
                       callback, N_("Show this help and exit"), nullptr});
    if (command.version)
        entries.push_back({"version", 0, G_OPTION_FLAG_NO_ARG, G_OPTION_ARG_CALLBACK, callback,
                           N_("Show the version and exit"), nullptr});
    entries.push_back({G_OPTION_REMAINING, 0, G_OPTION_FLAG_FILENAME, G_OPTION_ARG_CALLBACK, callback, nullptr,
                       nullptr});
    entries.push_back({});

    GOptionContext *context = g_option_context_new(command.arguments);
    // The help is this program's own (cli_help_text), so GLib adds no options of its own.
    g_option_context_set_help_enabled(context, FALSE);
    g_option_context_set_translation_domain(context, "dorvanefe");
    g_option_context_set_strict_posix(context, stop_at_operand);
    g_option_context_set_ignore_unknown_options(context, ignore_unknown);
    GOptionGroup *group = g_option_group_new(command.name ? command.name : "main", command.summary, command.summary,
                                             &state, nullptr);
    g_option_group_set_translation_domain(group, "dorvanefe");
    g_option_group_add_entries(group, entries.data());
    g_option_context_set_main_group(context, group);

    // GLib moves the words it has read out of argv; the strings stay args'.
    std::vector<std::string> words = args;
    std::string name = "dorvanefe";
    std::vector<char *> argv{name.data()};
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(argv.size()) - 1;
    char **argv_data = argv.data();
    const bool read = g_option_context_parse(context, &argc, &argv_data, error) != FALSE;
    g_option_context_free(context);
    left.assign(argv_data + std::min(argc, 1), argv_data + argc);
    return read;
}

// A text of the command table through the catalogue; an empty one stays empty (the catalogue
// would give its header for it).
const char *translated(const char *text)
{
    return text && *text ? _(text) : "";
}

// GLib drops what follows "=" after a flag: "--force=no" would force. The first flag given a
// value that way, or null.
const char *flag_with_value(const cli_command &command, const std::vector<std::string> &args, bool stop_at_operand)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--" || (stop_at_operand && (arg.size() < 2 || arg[0] != '-')))
            return nullptr;
        if (arg.rfind("--", 0) != 0) {
            // A short option that takes a value takes the next word.
            const cli_option *o = arg.size() == 2 && arg[0] == '-' ? option_of(command, arg.c_str()) : nullptr;
            i += o && o->value_name ? 1 : 0;
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const bool builtin = name == "help" || (command.version && name == "version");
        const cli_option *o = option_of(command, ("--" + name).c_str());
        if (equals != std::string::npos && (builtin || (o && !o->value_name)))
            return arg.c_str();
        i += equals == std::string::npos && o && o->value_name ? 1 : 0;
    }
    return nullptr;
}

std::string label_of(const char *long_name, char short_name, const char *value_name)
{
    std::string label;
    if (short_name != 0)
        label = std::string("-") + short_name + ", ";
    label += std::string("--") + long_name;
    if (value_name)
        label += std::string(" ") + value_name;
    return label;
}

} // namespace

const std::string *cli_line::option(std::string_view long_name) const
{
    for (const given &g : options)
        if (g.name == long_name)
            return &g.value;
    return nullptr;
}

cli_parsed cli_parse(const char *program, const cli_command &command, const std::vector<std::string> &args,
                     bool stop_at_operand)
{
    cli_parsed parsed;
    parsed.line.program = program;
    parsed.line.command = command.name;
    if (const char *flag = flag_with_value(command, args, stop_at_operand)) {
        const std::string given(flag);
        parsed.request = cli_request::usage_error;
        parsed.error = text_printf(_("option '%s' takes no value"), given.substr(0, given.find('=')).c_str());
        return parsed;
    }
    parse_state state{&command, &parsed};
    GError *error = nullptr;
    std::vector<std::string> left;
    if (glib_parse(state, args, stop_at_operand, false, left, &error))
        return parsed;
    if (error->domain == stop_quark()) {
        g_error_free(error);
        return parsed;
    }
    parsed.request = cli_request::usage_error;
    if (error->domain == G_OPTION_ERROR && error->code == G_OPTION_ERROR_UNKNOWN_OPTION) {
        // GLib's message names the option in its own words; read again past what is unknown,
        // and what is left over is the unknown option as the user wrote it.
        state.quiet = true;
        GError *again = nullptr;
        glib_parse(state, args, stop_at_operand, true, left, &again);
        if (again)
            g_error_free(again);
        parsed.error = text_printf(_("unknown option '%s'"), left.empty() ? "" : left.front().c_str());
    } else if (error->domain == G_OPTION_ERROR && error->code == G_OPTION_ERROR_BAD_VALUE) {
        // An option that takes a value takes the next word, whatever it is: only the last
        // word can be without one.
        parsed.error = text_printf(_("option '%s' needs a value"), args.empty() ? "" : args.back().c_str());
    } else {
        parsed.error = error->message;
    }
    g_error_free(error);
    return parsed;
}

std::string cli_help_text(const char *program, const cli_command &command)
{
    std::string usage = program;
    if (command.name)
        usage += std::string(" ") + command.name;
    usage += std::string(" ") + translated(command.arguments);
    std::string text = text_printf(_("Usage: %s\n"), usage.c_str());
    text += translated(command.summary);
    text += "\n\n";

    struct row {
        std::string label;
        const char *description;
    };
    std::vector<row> rows;
    for (const cli_row &r : command.operands)
        rows.push_back({r.label, r.description});
    for (const cli_option &o : command.options)
        rows.push_back({label_of(o.long_name, o.short_name, o.value_name), o.description});
    rows.push_back({label_of("help", command.short_help ? 'h' : 0, nullptr), N_("Show this help and exit")});
    if (command.version)
        rows.push_back({label_of("version", 0, nullptr), N_("Show the version and exit")});
    std::size_t width = 11;
    for (const row &r : rows)
        width = std::max(width, r.label.size() + 1);
    for (const row &r : rows)
        text += text_printf("  %-*s %s\n", static_cast<int>(width), r.label.c_str(), translated(r.description));
    if (command.epilogue) {
        text += "\n";
        text += translated(command.epilogue);
    }
    return text;
}

std::string cli_version_text(const char *program)
{
    return std::string(program) + " " DORVANEFE_VERSION "\n";
}

std::string cli_usage_error_text(std::string_view program, const char *command, std::string_view what)
{
    std::string text(program);
    text += ": ";
    text += what;
    text += '\n';
    std::string asked(program);
    if (command)
        asked += std::string(" ") + command;
    text += text_printf(_("Try '%s --help' for more information.\n"), asked.c_str());
    return text;
}

int cli_misused(const cli_line &line, std::string_view what)
{
    return cli_usage_error(cli_usage_error_text(line.program, line.command, what));
}

std::string cli_program_help(const char *program, std::span<const cli_subcommand> commands,
                             std::string_view body)
{
    std::string text;
    const char *lead = "Usage: ";
    for (const cli_subcommand &c : commands) {
        text += lead;
        text += program;
        text += ' ';
        text += c.command.name;
        text += ' ';
        text += c.command.arguments;
        text += '\n';
        lead = "       ";
    }
    text += '\n';
    text += body;
    text += text_printf(_("%s COMMAND --help tells the options of COMMAND; --version prints the version.\n"),
                        program);
    return text;
}

namespace
{

// The status of a program or command that answers without running: its help (help() is made
// only when asked for), the version or the usage error; nothing when it is to run.
template <typename Help>
std::optional<int> answered(const char *program, const cli_parsed &parsed, Help help)
{
    cli_output out;
    switch (parsed.request) {
    case cli_request::help:
        out.text() = help();
        break;
    case cli_request::version:
        out.text() = cli_version_text(program);
        break;
    case cli_request::usage_error:
        return cli_misused(parsed.line, parsed.error);
    case cli_request::run:
        return std::nullopt;
    }
    return out.finish();
}

} // namespace

int cli_dispatch(const char *program, std::span<const cli_subcommand> commands, std::string (*program_help)(),
                 int argc, char **argv)
{
    static constexpr cli_command top = {nullptr, "", "", {}, {}, nullptr, true, true};
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const cli_parsed parsed = cli_parse(program, top, args, true);
    if (const std::optional<int> status = answered(program, parsed, program_help))
        return *status;
    if (parsed.line.operands.empty())
        return cli_misused(parsed.line, _("a command is missing"));
    const std::string &name = parsed.line.operands.front();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const cli_subcommand &c) { return name == c.command.name; });
    if (found == commands.end())
        return cli_misused(parsed.line, text_printf(_("unknown command '%s'"), name.c_str()));

    const std::vector<std::string> rest(parsed.line.operands.begin() + 1, parsed.line.operands.end());
    const cli_parsed own = cli_parse(program, found->command, rest);
    if (const std::optional<int> status =
            answered(program, own, [&] { return cli_help_text(program, found->command); }))
        return *status;
    return found->run(own.line);
}
