// The console command line: switch order, spacing, scanner switches and argument quoting.
#include "console/console_command.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the command line that console_command_compose builds from the options, the scanner rows
// and the two flags for Batch and sine. Small helpers make the input, and most results are
// compared as whole strings, so the order of switches and the blank after each one count. Where
// quoting matters, split takes the line apart by shell rules and the separate arguments are
// compared instead. The caller appends -t or -b with the quoted path itself, which is why a
// composed line ends in a blank, as this prefix does.
const std::string program = "'/opt/dv/dorvane' ";

// Sets only the folder; the other fields keep the initial values of the struct, under which -doprg
// and -prgunite are written.
console_command_options defaults()
{
    console_command_options o;
    o.console_dir = "/opt/dv";
    return o;
}

// The id must not be null, as its first character picks the frequency: 10 for any id beginning
// with c, otherwise 5.
scanner_row row(const char *id, bool include)
{
    scanner_row r;
    r.include = include;
    r.freq = id[0] == 'c' ? 10 : 5;
    r.loader_id = id;
    r.loader_name = "name";
    return r;
}

// The built-in row first, as the scanner page always has it.
std::vector<scanner_row> scanners(std::initializer_list<std::pair<const char *, bool>> others)
{
    // c64 is always included here, so a test that includes one more row has two included rows in
    // all.
    std::vector<scanner_row> rows{row("c64", true)};
    for (auto &[id, include] : others)
        rows.push_back(row(id, include));
    return rows;
}

// On a parse error this records a failure and returns an empty list, so callers must assert the
// size before they index the result.
std::vector<std::string> split(const std::string &line)
{
    gint argc = 0;
    gchar **argv = nullptr;
    GError *error = nullptr;
    std::vector<std::string> args;
    // GLib removes quotes and backslashes as a shell does but expands no variables or commands.
    // The backslashes before $ and ` are therefore checked by the exact strings in
    // ordinary_paths_keep_their_plain_form.
    if (!g_shell_parse_argv(line.c_str(), &argc, &argv, &error)) {
        ADD_FAILURE() << "cannot parse: " << line << ": " << error->message;
        g_error_free(error);
        return args;
    }
    for (gint i = 0; i < argc; ++i)
        args.emplace_back(argv[i]);
    g_strfreev(argv);
    return args;
}

}  // namespace

TEST(console_command_compose, default_options_with_two_excluded_scanners)
{
    // Test then appends "-t" and the quoted file, which must close the line exactly.
    std::string line = console_command_compose(defaults(), scanners({{"a", false}, {"b", false}}), false, false);
    line += "-t " + console_quote_double("/tapes/x.tap");
    EXPECT_EQ(line, "'/opt/dv/dorvane' -doprg -prgunite -noa -nob -t \"/tapes/x.tap\"");
}

TEST(console_command_compose, option_switches_in_order)
{
    struct option_case {
        const char *what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*set)(console_command_options &);
        bool batch;
        bool sine;
        std::string switches;  // after the program path
    };
    // Tolerance 10 is the default and writes no switch, while 0 is a real value and does; 12.7 is
    // cut to 12, not rounded to 13. -prgunite depends on doprg and vanishes with it.
    const option_case cases[] = {
        {"defaults", [](console_command_options &) {}, false, false, "-doprg -prgunite "},
        {"tolerance 10", [](console_command_options &o) { o.tolerance = 10; }, false, false, "-doprg -prgunite "},
        {"tolerance 0", [](console_command_options &o) { o.tolerance = 0; }, false, false, "-tol 0 -doprg -prgunite "},
        {"tolerance 15", [](console_command_options &o) { o.tolerance = 15; }, false, false, "-tol 15 -doprg -prgunite "},
        {"tolerance truncated", [](console_command_options &o) { o.tolerance = 12.7; }, false, false,
         "-tol 12 -doprg -prgunite "},
        {"prgunite without doprg", [](console_command_options &o) { o.doprg = false; }, false, false, ""},
        {"doprg without prgunite", [](console_command_options &o) { o.prgunite = false; }, false, false, "-doprg "},
        {"inverted boxes cleared",
         [](console_command_options &o) {
             // These four are inverted: the field holds the state of the box, and the switch is
             // written when it is false, so noid = false gives -noid.
             o.noid = o.noc64eof = o.docyberfault = o.noaddpause = false;
             o.doprg = false;
         },
         false, false, "-noid -noc64eof -docyberfault -noaddpause "},
        {"every box, Test",
         [](console_command_options &o) {
             o.tolerance = 3;
             // incsubdirs, sortbycrc and sine are ticked too but missing from the expected text,
             // because the first two need the batch flag and the last needs the sine flag.
             o.debug = o.boostclean = o.extvisipatch = o.incsubdirs = o.sortbycrc = o.sine = o.preserve = true;
             o.noid = o.noc64eof = o.docyberfault = o.noaddpause = false;
         },
         false, false,
         "-tol 3 -debug -noid -noc64eof -docyberfault -boostclean -noaddpause -doprg -prgunite -extvisipatch "
         "-preserve "},
        {"batch-only boxes in Batch",
         [](console_command_options &o) { o.incsubdirs = o.sortbycrc = o.sine = true; }, true, false,
         "-doprg -prgunite -incsubdirs -sortbycrc "},
        {"sine in Record", [](console_command_options &o) { o.incsubdirs = o.sortbycrc = o.sine = true; }, false,
         true, "-doprg -prgunite -sine "},
        {"batch boxes off in Batch", [](console_command_options &) {}, true, false, "-doprg -prgunite "},
        {"sine box off in Record", [](console_command_options &) {}, false, true, "-doprg -prgunite "},
    };
    for (const option_case &c : cases) {
        // Fresh options for every case, so one case's settings cannot leak into the next.
        console_command_options o = defaults();
        c.set(o);
        EXPECT_EQ(console_command_compose(o, scanners({}), c.batch, c.sine), program + c.switches) << c.what;
    }
}

TEST(console_command_compose, scanner_switches)
{
    struct scanner_case {
        const char *what;
        std::vector<scanner_row> rows;
        std::string switches;
    };
    // With exactly one included row besides c64, a single -do switch replaces the whole list of
    // -no switches: a off, b on, c off gives -dob. With two or none, each excluded row gets its
    // own -no in list order. A row such as c64x adds to the count, so c64x and a together make two
    // and the result is -nob, not -doa.
    const scanner_case cases[] = {
        {"all included", scanners({{"a", true}, {"b", true}, {"c", true}}), ""},
        {"exactly one besides CBM ROM", scanners({{"a", false}, {"b", true}, {"c", false}}), "-dob "},
        {"two besides CBM ROM", scanners({{"a", true}, {"b", false}, {"c", true}, {"d", false}}), "-nob -nod "},
        {"only CBM ROM", scanners({{"a", false}, {"b", false}}), "-noa -nob "},
        {"identifiers beginning c64 count as included rows",
         {row("c64", true), row("c64x", true), row("a", true), row("b", false)}, "-nob "},
        {"empty list", {}, ""},
    };
    for (const scanner_case &c : cases)
        EXPECT_EQ(console_command_compose(defaults(), c.rows, false, false), program + "-doprg -prgunite " + c.switches)
            << c.what;

    // Only the CBM ROM loader and a protected twin are counted: no -do to give.
    std::vector<scanner_row> twins{row("c64", true), row("c64b", true)};
    // Two included rows are the count that gave -dob above, but the second id begins with c64, so
    // there is nothing to name.
    EXPECT_EQ(console_command_compose(defaults(), twins, false, false), program + "-doprg -prgunite ");
}

TEST(console_command_compose, exclude_all_ends_with_doc64)
{
    console_command_options o = defaults();
    // Without this the rows below would give -dob, since b is the only one included besides c64.
    // With it the scanner rows are passed over, and -doc64 comes last, after -preserve.
    o.excludeall = true;
    o.preserve = true;
    std::string line = console_command_compose(o, scanners({{"a", false}, {"b", true}}), false, false);
    EXPECT_EQ(line, program + "-doprg -prgunite -preserve -doc64 ");
    EXPECT_EQ(line.find("-no"), std::string::npos);
    EXPECT_EQ(line.find("-dob"), std::string::npos);
}

TEST(console_command_compose, hostile_paths_stay_one_unchanged_argument)
{
    // Each path serves both as the console folder, which tests the single quoting of the program,
    // and as the tape argument, which tests the double quoting.
    const char *paths[] = {
        "/plain/path.tap",
        "/with blank/and  two  blanks.tap",
        "/it's/a 'quoted' name.tap",
        "/double \"quoted\" name.tap",
        "/cost $HOME ${PATH} $(id).tap",
        "/back`tick`s.tap",
        "/back\\slash\\\\n\\\".tap",
        "/new\nline\n.tap",
        "/tab\there.tap",
        "/latin1 \xe9\xfc\xff and utf8 \xc3\xa9.tap",
        "/glob * ? [a] ~ # ; & | < > ( ) !.tap",
        "/trailing backslash\\",
        "",
    };
    for (const char *path : paths) {
        console_command_options o = defaults();
        o.console_dir = path;
        gchar *program_path = g_build_filename(path, "dorvane", nullptr);
        std::string expected_program = program_path;
        g_free(program_path);

        // Round 0 builds a Test line with -t, round 1 a Batch line with -b and a blank at its end,
        // which must not produce a further argument.
        for (int op = 0; op < 2; ++op) {
            std::string line = console_command_compose(o, scanners({{"a", false}}), op == 1, false);
            line += op == 0 ? "-t " + console_quote_double(path) : "-b " + console_quote_double(path) + " ";
            std::vector<std::string> args = split(line);
            // The six are the program, -doprg, -prgunite, -noa, the -t or -b switch and the path;
            // a path that split at a blank would raise the count.
            ASSERT_EQ(args.size(), 6u) << line;
            EXPECT_EQ(args[0], expected_program) << line;
            EXPECT_EQ(args[1], "-doprg");
            EXPECT_EQ(args[3], "-noa");
            EXPECT_EQ(args[4], op == 0 ? "-t" : "-b");
            EXPECT_EQ(args[5], path) << line;
        }
    }
}

TEST(console_command_compose, ordinary_paths_keep_their_plain_form)
{
    EXPECT_EQ(console_quote_single("/opt/dv/dorvane"), "'/opt/dv/dorvane'");
    EXPECT_EQ(console_quote_double("/tapes/x.tap"), "\"/tapes/x.tap\"");
    // Nothing can be escaped inside single quotes, so the quote is closed, \' is written outside
    // and the quote is opened again.
    EXPECT_EQ(console_quote_single("/it's"), "'/it'\\''s'");
    // Inside double quotes the characters ", \, $ and ` keep a meaning for the shell, so each gets
    // a backslash.
    EXPECT_EQ(console_quote_double("a\"b\\c$d`e"), "\"a\\\"b\\\\c\\$d\\`e\"");
}

TEST(console_command_compose, scanner_identifier_from_the_list_stays_one_switch)
{
    const char *ids[] = {"two words", "x -o /etc/passwd", "it's", "$HOME", "semi;colon"};
    for (const char *id : ids) {
        std::string line = console_command_compose(defaults(), scanners({{id, false}, {"b", false}}), false, false);
        std::vector<std::string> args = split(line);
        // The program, -doprg and -prgunite, then one -no switch for each of the two excluded
        // rows. An id with a blank in it must not add a sixth.
        ASSERT_EQ(args.size(), 5u) << line;
        EXPECT_EQ(args[3], std::string("-no") + id);
        EXPECT_EQ(args[4], "-nob");

        // Now the odd id is the only one included besides c64, so it takes the -do form and b's
        // -no switch disappears, leaving four arguments.
        line = console_command_compose(defaults(), scanners({{id, true}, {"b", false}}), false, false);
        args = split(line);
        ASSERT_EQ(args.size(), 4u) << line;
        EXPECT_EQ(args[3], std::string("-do") + id);
    }
}

// A command made before the page is read starts from the page's initial states.
TEST(console_options, command_defaults_are_the_pages_initial_states)
{
    // This local hides the helper of the same name, so the values compared are the struct's own.
    const console_command_options defaults{};
    // Each table entry holds a pointer to its member in value, so an option added to the table is
    // checked here without a new line.
    for (const console_option &option : console_options)
        EXPECT_EQ(defaults.*option.value, option.ticked) << option.key;
}
