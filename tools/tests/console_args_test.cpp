// The stand-in's command line: every switch and tail the front end composes, unknown
// switches and errors.
#include "console_args.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Feeds argument lists to console_args_parse and checks the console_options that come back. The
// parser has to sort each argument into its own place: a flag, the operation with its path, the
// two scanner lists, extra for bare numbers, unknown, or errors. The last test hands the parsed
// options on to console_turbotape_enabled, which boils scanner switches and -doc64 down to one yes
// or no.
TEST(console_args, every_switch_and_tail_the_front_end_composes)
{
    // "-tol" takes the argument after it as its value, so "15" must not turn up as a path or in
    // extra. The path holds spaces, quotes and a dollar sign because arguments arrive unquoted and
    // have to pass through unchanged.
    const console_options o = console_args_parse({"-tol",
                                                  "15",
                                                  "-debug",
                                                  "-noid",
                                                  "-noc64eof",
                                                  "-docyberfault",
                                                  "-boostclean",
                                                  "-noaddpause",
                                                  "-doprg",
                                                  "-prgunite",
                                                  "-extvisipatch",
                                                  "-incsubdirs",
                                                  "-sortbycrc",
                                                  "-sine",
                                                  "-preserve",
                                                  "-noturbotape",
                                                  "-novisiload",
                                                  "-doocean",
                                                  "-20",
                                                  "-16",
                                                  "-t",
                                                  "/tapes/a \"b\" $c.tap"});
    EXPECT_EQ(o.operation, console_operation::test);
    EXPECT_EQ(o.path, "/tapes/a \"b\" $c.tap");
    EXPECT_EQ(o.tolerance, 15u);
    EXPECT_TRUE(o.debug && o.noid && o.noc64eof && o.docyberfault && o.boostclean && o.noaddpause &&
                o.doprg && o.prgunite && o.extvisipatch && o.incsubdirs && o.sortbycrc && o.sine &&
                o.preserve);
    // Guards against prefix matching: "-docyberfault", "-doprg" and "-doocean" begin with the same
    // letters as "-doc64" but must not set it.
    EXPECT_FALSE(o.doc64);
    // The scanner name is what remains after "-no" or "-do", in argument order. Comparing the
    // whole list also proves that "-noid", "-noc64eof" and "-noaddpause" are taken as flags and
    // not as scanners.
    EXPECT_EQ(o.scanners_off, (std::vector<std::string>{"turbotape", "visiload"}));
    EXPECT_EQ(o.scanners_on, (std::vector<std::string>{"ocean"}));
    EXPECT_EQ(o.extra, (std::vector<std::string>{"-20", "-16"}));
    EXPECT_TRUE(o.unknown.empty());
    EXPECT_TRUE(o.errors.empty());

    struct row {
        std::vector<std::string> args;
        console_operation operation;
        const char *path;
    };
    const row tails[] = {
        {{"-doc64", "-b", "/tapes"}, console_operation::batch, "/tapes"},
        {{"-o", "x.dmp"}, console_operation::clean, "x.dmp"},
        {{"-ct0", "x.tap"}, console_operation::convert_v0, "x.tap"},
        {{"-ct1", "x.tap"}, console_operation::convert_v1, "x.tap"},
        {{"-au", "x.tap"}, console_operation::record_au, "x.tap"},
        {{"-sine", "-wav", "x.tap"}, console_operation::record_wav, "x.tap"},
    };
    for (const row &r : tails) {
        const console_options t = console_args_parse(r.args);
        EXPECT_EQ(t.operation, r.operation) << r.args[0];
        EXPECT_EQ(t.path, r.path);
        EXPECT_TRUE(t.errors.empty());
    }
}

TEST(console_args, unknown_switches_and_errors)
{
    // Unknown switches are collected in order without becoming errors, and the "-t" after them
    // still counts.
    const console_options unknown = console_args_parse({"-frobnicate", "--help", "-t", "a.tap"});
    EXPECT_EQ(unknown.unknown, (std::vector<std::string>{"-frobnicate", "--help"}));
    EXPECT_TRUE(unknown.errors.empty());
    EXPECT_EQ(unknown.operation, console_operation::test);

    // Three inputs that must give errors: an operation without its path, a tolerance that is no
    // number, and a second operation.
    EXPECT_FALSE(console_args_parse({"-t"}).errors.empty());
    EXPECT_FALSE(console_args_parse({"-tol", "x", "-t", "a.tap"}).errors.empty());
    EXPECT_FALSE(console_args_parse({"-t", "a.tap", "-o", "b.tap"}).errors.empty());
    EXPECT_EQ(console_args_parse({}).operation, console_operation::none);
}

TEST(console_args, scanner_switches_decide_whether_the_turbo_tape_scanner_runs)
{
    struct row {
        std::vector<std::string> args;
        bool runs;
    };
    // With no switches the scanner runs. A "-no" switch takes out just the scanner it names, while
    // "-doocean" picks what may run and so leaves turbotape out.
    const row rows[] = {
        {{}, true},
        {{"-novisiload", "-noocean"}, true},
        {{"-noturbotape"}, false},
        {{"-novisiload", "-noturbotape"}, false},
        {{"-doturbotape"}, true},
        {{"-doocean"}, false},
        {{"-doc64"}, false},
        {{"-noc64eof"}, true},
    };
    for (const row &r : rows) {
        std::vector<std::string> args = r.args;
        args.insert(args.end(), {"-t", "a.tap"});
        EXPECT_EQ(console_turbotape_enabled(console_args_parse(args)), r.runs) << testing::PrintToString(r.args);
    }
}
