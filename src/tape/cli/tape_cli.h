// The subcommands of dorvanefe-tape and what they share. Each subcommand lives in a file of its
// own beside this one and has one row in the table of dorvanefe_tape_main.cpp.
#pragma once

#include <string>

#include "common/cli_parser.h"

// The usage text of the whole program, built from the table.
std::string tape_cli_usage();

// Tells that a tape cannot be read (message says which and why) and gives the status for it:
// like a usage error's, as what was asked cannot be done with this input at all.
int tape_cli_cannot_read(const std::string &message);
