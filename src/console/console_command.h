// The console command line: option values and scanner rows in, the exact text out.
#pragma once

#include <string>
#include <vector>

#include "options/console_options.h"
#include "options/scanner_list.h"

// Program path and option switches for operation op, each switch followed by one blank (the
// switches of console_options that op takes, in table order, after "-tol"; then the scanner
// switches). The operation appends its additional parameters and tail.
std::string console_command_compose(const console_command_options &options,
                                    const std::vector<scanner_row> &scanners, console_op op);
// The same for Batch (batch true), Record (sine true) or any other operation.
std::string console_command_compose(const console_command_options &options,
                                    const std::vector<scanner_row> &scanners, bool batch, bool sine);

// A path as one single-quoted argument ('...', a quote inside written '\''), as the program path is given.
std::string console_quote_single(const std::string &path);
// A path as one double-quoted argument ("...", with \ before every ", \, $ and `), as the
// operations give the tape file or batch folder: "-t " + console_quote_double(file).
std::string console_quote_double(const std::string &path);
