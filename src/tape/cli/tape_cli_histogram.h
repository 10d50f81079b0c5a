// dorvanefe-tape histogram: the pulse-length histogram of the Tape Analysis page as text.
#pragma once

#include "common/cli_parser.h"

// Runs the subcommand with what its command line gave; gives the exit status.
int tape_cli_histogram(const cli_line &line);
