// The console command line: option values and scanner rows in, the exact text out.
#pragma once

#include <string>
#include <vector>

#include "options/scanner_list.h"

// The option widgets as the user sees them: every flag is the state of its check button
// (true = ticked), named after the button without its "checkbutton_" prefix. Four buttons
// show the positive form of a negative console switch (noid, noc64eof, docyberfault,
// noaddpause): their switch is added when the box is cleared.
struct console_command_options {
    std::string console_dir;   // folder holding the console program "dorvane"
    double tolerance = 10;     // hscale_tolerance
    bool debug = false;
    bool noid = true;
    bool noc64eof = true;
    bool docyberfault = true;
    bool boostclean = false;
    bool noaddpause = true;
    bool doprg = true;
    bool prgunite = true;
    bool extvisipatch = false;
    bool incsubdirs = false;   // used only by Batch
    bool sortbycrc = false;    // used only by Batch
    bool sine = false;         // used only by Record
    bool preserve = false;
    bool excludeall = false;   // only the CBM ROM scanner runs
};

// Program path and option switches, each switch followed by one blank. batch is true only
// for Batch, sine only for Record. The operation appends its additional parameters and tail.
std::string console_command_compose(const console_command_options &options,
                                    const std::vector<scanner_row> &scanners, bool batch, bool sine);

// A path as one single-quoted argument ('...', a quote inside written '\''), as the program path is given.
std::string console_quote_single(const std::string &path);
// A path as one double-quoted argument ("...", with \ before every ", \, $ and `), as the
// operations give the tape file or batch folder: "-t " + console_quote_double(file).
std::string console_quote_double(const std::string &path);
